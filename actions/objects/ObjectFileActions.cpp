/*
 * Loads a model object from a file or saves it to one, at a path taken from settings or the model,
 * or at one the user picks in a dialog. The factories turn named attributes into settings, Connect
 * looks up the model objects by id, Execute resolves the path and does the file work, and
 * Disconnect drops the pointers. Connect has to run first, because Execute works on the pointers
 * it stored. The dialog actions own an embedded load or save action, whose own path sources are
 * blanked, and hand it the chosen path before running it.
 */
#include "actions/objects/ObjectFileActions.h"

#include <memory>

#include "actions/dialogs/FileDialogActions.h"
#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "datamodel/persistence/ObjectFiles.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine::GUIActions
{

namespace
{

using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCaptureParam;
using DataModel::Objects::IConstCaptureString;

constexpr char kLoadErrorText[] = "Could not load data from file.";
constexpr char kLoadErrorCaption[] = "Load File Error";
constexpr char kSaveErrorText[] = "Could not save data to file.";
constexpr char kSaveErrorCaption[] = "Save File Error";

// Makes a missing attribute equal to an empty one; the code further down tests for empty to decide
// that an id was not named.
std::string ObjectFileAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

std::string NormalizedObjectFilePath(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

// The path of a run: the string's value when connected, else the stored path;
// a relative one resolved in the root folders, the parameter's folder first.
std::string ResolveObjectFilePath(const SObjectFileSettings& settings, const IConstCaptureString* pathString,
                                  const IConstCaptureParam* rootIndexParam, bool mustExist)
{
    // A connected string replaces the stored path even when its value is null or empty; there is
    // no fallback to settings.filePath in that case.
    std::string path = settings.filePath;
    if (pathString != nullptr)
    {
        const char* value = pathString->GetValue();
        path = value != nullptr ? value : "";
    }
    path = NormalizedObjectFilePath(path);
    // -1 stands for no preferred folder when no index parameter is connected.
    const int preferred = rootIndexParam != nullptr ? Core::FolderIndexFromValue(rootIndexParam->GetValue()) : -1;
    // Rewrites path in place. Loading passes mustExist as true, saving passes false because the
    // target may not have been created yet.
    Core::ResolvePathInFolderList(settings.roots, path, mustExist, preferred);
    return path;
}

// Steps shared by the load and save connections: the object, then the named
// string and parameter. True only when everything named was found.
bool ConnectObjectFileLookups(IAppModelConnect& model, const SObjectFileSettings& settings,
                              Core::IMessageLog* log, Runtime::IDynamicObject*& object,
                              IConstCaptureString*& pathString, IConstCaptureParam*& rootIndexParam)
{
    // A missing object does not end the function: the other lookups still run, so one connection
    // attempt reports all that is missing and both output pointers are assigned in every case.
    object = model.GetObject(settings.objectId.c_str());
    bool found = object != nullptr;
    if (!found && log != nullptr)
        log->LogMessage(0, (settings.objectId + ": Unknown identifier (object does not exist).").c_str(), 0);
    // Cleared before the test, so that connecting again without an id does not keep a pointer from
    // an earlier model.
    pathString = nullptr;
    if (!settings.filePathStringId.empty())
    {
        pathString =
            GetAppModelObject<IConstCaptureString>(model, settings.filePathStringId.c_str(), log, "object");
        found = found && pathString != nullptr;
    }
    rootIndexParam = nullptr;
    if (!settings.rootIndexParamId.empty())
    {
        rootIndexParam =
            GetAppModelObject<IConstCaptureParam>(model, settings.rootIndexParamId.c_str(), log, "parameter");
        found = found && rootIndexParam != nullptr;
    }
    return found;
}

// The result parameter is optional, so null is accepted and nothing is written.
void SetObjectDialogResult(ICaptureParam* result, bool chosen)
{
    if (result != nullptr)
        result->SetValue(chosen ? 1.0 : 0.0);
}

} // namespace

// Settings ---------------------------------------------------------------------------------------

SObjectFileSettings SObjectFileSettings::Read(const Core::IConstNamedAttributes& attributes,
                                              const char* contextName)
{
    SObjectFileSettings settings;
    settings.objectId = ObjectFileAttribute(attributes, "object_id");
    settings.filePathStringId = ObjectFileAttribute(attributes, "file_path_string_id");
    settings.applicativeType = ObjectFileAttribute(attributes, "applicative_type");
    // The one attribute whose name differs by direction: the factories pass "load_context" or
    // "save_context".
    settings.context = ObjectFileAttribute(attributes, contextName);
    settings.rootIndexParamId = ObjectFileAttribute(attributes, "root_path_index_param_id");
    settings.filePath = NormalizedObjectFilePath(ObjectFileAttribute(attributes, "file_path"));
    // One attribute can name several root folders, as in "A;B" for two.
    Core::SplitFolderList(settings.roots, attributes.GetValue("root_path"), ';');
    return settings;
}

SObjectDialogSettings SObjectDialogSettings::Read(const Core::IConstNamedAttributes& attributes)
{
    SObjectDialogSettings settings;
    // A negated test, so bundles are opened unless the attribute reads as false.
    settings.openBundles = !Skin::IsValueFalse(attributes, "open_bundles");
    settings.title = ObjectFileAttribute(attributes, "title");
    settings.defaultFolder = NormalizedObjectFilePath(ObjectFileAttribute(attributes, "default_path"));
    settings.resultParamId = ObjectFileAttribute(attributes, "result_param_id");
    // Unlike the attributes above, a missing "file_types" leaves the member's own default in place
    // instead of emptying it.
    if (const char* types = attributes.GetValue("file_types"))
        settings.fileTypes = types;
    return settings;
}

// "LoadObject" -----------------------------------------------------------------------------------

CLoadObjectAction::CLoadObjectAction(SObjectFileSettings settings)
    : m_settings(std::move(settings)), m_loader(m_settings.applicativeType, m_settings.context)
{
}

bool CLoadObjectAction::Connect(IAppModelConnect& model)
{
    Runtime::IDynamicObject* object = nullptr;
    const bool found = ConnectObjectFileLookups(model, m_settings, GetMessageLog(), object, m_filePathString,
                                                m_rootIndexParam);
    // Passed on even when null: LoadFile then returns false, and running the action shows the load
    // error.
    m_loader.SetObject(object);
    // The skin's liveness parameter: listeners tell a load from an edit by it.
    m_loader.SetAliveParam(GetAppModelObject<ICaptureParam>(model, "alive", GetMessageLog(), "object"));
    // The liveness parameter does not count towards the result, so a model without "alive" still
    // connects.
    return found;
}

// The pointers refer to objects of the model, so they are forgotten here and not deleted.
void CLoadObjectAction::Disconnect()
{
    m_loader.Disconnect();
    m_filePathString = nullptr;
    m_rootIndexParam = nullptr;
}

void CLoadObjectAction::Execute()
{
    const std::string path = ResolveObjectFilePath(m_settings, m_filePathString, m_rootIndexParam, true);
    if (!m_loader.LoadFile(path.c_str()))
        GUI::ShowErrorMessageBox(nullptr, kLoadErrorText, kLoadErrorCaption);
}

// "SaveObject" -----------------------------------------------------------------------------------

bool CSaveObjectAction::Connect(IAppModelConnect& model)
{
    // Keeps the log that is in force while connecting. For an embedded action
    // ConnectEmbeddedObjectFileAction puts the previous log back straight afterwards, so a later
    // GetMessageLog could give a different one.
    m_runLog = GetMessageLog();
    return ConnectObjectFileLookups(model, m_settings, GetMessageLog(), m_object, m_filePathString,
                                    m_rootIndexParam);
}

void CSaveObjectAction::Disconnect()
{
    m_object = nullptr;
    m_filePathString = nullptr;
    m_rootIndexParam = nullptr;
}

// Reports a failure twice: to the given log, if there is one, and in a message box. Callers
// therefore need not show an error of their own.
bool CSaveObjectAction::Save(Core::IMessageLog* log)
{
    // Without an object there is nothing to save and this counts as success, with no message box;
    // the failed lookup was already logged on connecting. The load action differs and shows its
    // error in this case.
    if (m_object == nullptr)
        return true;
    const std::string path = ResolveObjectFilePath(m_settings, m_filePathString, m_rootIndexParam, false);
    if (DataModel::SaveObjectToFile(*m_object, path.c_str(), m_settings.applicativeType.c_str(),
                                    m_settings.context.c_str()))
        return true;
    // The log line carries the object id and the resolved path, which the message box leaves out.
    // For an id "preset" and a path "a.dat" it reads "preset: Could not save data to file.
    // (a.dat)".
    if (log != nullptr)
        log->LogMessage(0, (m_settings.objectId + ": " + kSaveErrorText + " (" + path + ")").c_str(), 0);
    GUI::ShowErrorMessageBox(nullptr, kSaveErrorText, kSaveErrorCaption);
    return false;
}

// The dialogs ------------------------------------------------------------------------------------

namespace
{

// The embedded action works on the path the dialog chose.
SObjectFileSettings EmbeddedObjectFileSettings(SObjectFileSettings file)
{
    // Clearing the string id is essential: a connected string would override the chosen path in
    // ResolveObjectFilePath. The settings arrive by value, so the caller's copy is not changed,
    // and object id, type, context and roots carry over.
    file.filePathStringId.clear();
    file.rootIndexParamId.clear();
    file.filePath.clear();
    return file;
}

// The embedded action reports its lookups to the dialog's log, so that a
// dialog bound to a missing object says so.
template <class Embedded>
bool ConnectEmbeddedObjectFileAction(Embedded& embedded, IAppModelConnect& model, Core::IMessageLog* log)
{
    // SetMessageLog returns the log it replaces, which is put back after Connect whether or not
    // that succeeded.
    Core::IMessageLog* previous = embedded.SetMessageLog(log);
    const bool connected = embedded.Connect(model);
    embedded.SetMessageLog(previous);
    return connected;
}

// Connects a dialog action: its embedded file action, then the parameter that
// receives the dialog's result when one is named. False when either is missing.
template <class Embedded>
bool ConnectObjectDialogAction(Embedded& embedded, const SObjectDialogSettings& dialog, IAppModelConnect& model,
                               Core::IMessageLog* log, ICaptureParam*& resultParam)
{
    // The result is held back until the parameter has been looked up as well, so that both lookups
    // report to the log even if the first fails.
    bool connected = ConnectEmbeddedObjectFileAction(embedded, model, log);
    resultParam = nullptr;
    if (!dialog.resultParamId.empty())
    {
        resultParam = GetAppModelObject<ICaptureParam>(model, dialog.resultParamId.c_str(), log, "writable parameter");
        connected = connected && resultParam != nullptr;
    }
    return connected;
}

} // namespace

CLaunchObjectLoadDialogAction::CLaunchObjectLoadDialogAction(SObjectDialogSettings dialog,
                                                             SObjectFileSettings file)
    : m_dialog(std::move(dialog)), m_load(EmbeddedObjectFileSettings(std::move(file)))
{
}

bool CLaunchObjectLoadDialogAction::Connect(IAppModelConnect& model)
{
    return ConnectObjectDialogAction(m_load, m_dialog, model, GetMessageLog(), m_resultParam);
}

void CLaunchObjectLoadDialogAction::Disconnect()
{
    m_load.Disconnect();
    m_resultParam = nullptr;
}

void CLaunchObjectLoadDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    SetFileDialogInitialFolder(dialog, m_dialog.defaultFolder);
    dialog.SetFileMustExist(true);
    const std::string chosen = RunFileDialog(dialog, m_dialog.title, m_dialog.fileTypes);
    // An empty string means that the dialog was closed without a choice; the embedded action is
    // then not run and keeps its earlier path.
    if (!chosen.empty())
    {
        m_load.SetFilePath(chosen.c_str());
        m_load.Execute();
    }
    // Written last, so that a listener reacting to 1 finds the load already done. It tells that a
    // file was chosen, not that loading worked, and a cancelled dialog sets it to 0.
    SetObjectDialogResult(m_resultParam, !chosen.empty());
}

// The extension is taken from m_dialog, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_dialog has to stay declared
// before m_defaultExtension.
CLaunchObjectSaveDialogAction::CLaunchObjectSaveDialogAction(SObjectDialogSettings dialog,
                                                             SObjectFileSettings file)
    : m_dialog(std::move(dialog)), m_save(EmbeddedObjectFileSettings(std::move(file))),
      m_defaultExtension(GetDefaultExtensionOfFileTypes(m_dialog.fileTypes.c_str()))
{
}

bool CLaunchObjectSaveDialogAction::Connect(IAppModelConnect& model)
{
    // Execute hands this log to Save explicitly, because the embedded action has the dialog's log
    // only while it connects.
    m_runLog = GetMessageLog();
    return ConnectObjectDialogAction(m_save, m_dialog, model, GetMessageLog(), m_resultParam);
}

void CLaunchObjectSaveDialogAction::Disconnect()
{
    m_save.Disconnect();
    m_resultParam = nullptr;
}

void CLaunchObjectSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    SetFileDialogInitialFolder(dialog, m_dialog.defaultFolder);
    SetFileDialogDefaultExtension(dialog, m_dialog.fileTypes);
    // Lets the user type the name of a file that does not exist yet, where the load dialog insists
    // on an existing one.
    dialog.SetFileMustExist(false);
    const std::string chosen = RunFileDialog(dialog, m_dialog.title, m_dialog.fileTypes);
    if (!chosen.empty())
    {
        m_save.SetFilePath(chosen.c_str());
        // The result says a file was chosen; a failed save is reported by Save.
        m_save.Save(m_runLog);
    }
    SetObjectDialogResult(m_resultParam, !chosen.empty());
}

// Factories --------------------------------------------------------------------------------------

ICustomAction* CLoadObjectActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // The action is created with new and passed to the caller, as in the other factories.
    return new CLoadObjectAction(SObjectFileSettings::Read(attributes, "load_context"));
}

ICustomAction* CSaveObjectActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CSaveObjectAction(SObjectFileSettings::Read(attributes, "save_context"));
}

ICustomAction*
CLaunchObjectLoadDialogActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // Both settings are read from one attribute set. Their keys do not overlap: the dialog's start
    // folder is "default_path", while "file_path" belongs to the file settings and is blanked for
    // the embedded action.
    return new CLaunchObjectLoadDialogAction(SObjectDialogSettings::Read(attributes),
                                             SObjectFileSettings::Read(attributes, "load_context"));
}

ICustomAction*
CLaunchObjectSaveDialogActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    return new CLaunchObjectSaveDialogAction(SObjectDialogSettings::Read(attributes),
                                             SObjectFileSettings::Read(attributes, "save_context"));
}

} // namespace Orvel::AppEngine::GUIActions
