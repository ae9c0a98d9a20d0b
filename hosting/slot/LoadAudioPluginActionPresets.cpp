// The slot's preset commands ("Load Preset...", "Save Preset As..."), the
// relocation of a moved module, the editor toggle with its load-error report,
// and the slot's own preset files: a save dialog, a load action and a "Select"
// menu shared by every slot whose folders are described alike.
//
// Unlike the plug-in's own report, a preset file that cannot be read or
// written is never passed over in silence: the user gets an error box and the
// remembered path moves only after a success.

#include "hosting/slot/LoadAudioPluginAction.h"

#include "actions/folders/DirectoryMenuBuilder.h"
#include "actions/dialogs/FileDialogActions.h"
#include "actions/objects/ObjectFileActions.h"
#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "hosting/common/PluginFolders.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"
#include "hosting/windows/PluginEditorWindow.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "skin/SkinAttributes.h"

#include <map>
#include <memory>

namespace Orvel::Audio::PluginHost
{

// One menu and the builder that fills it, held for the slots that share a key. CreatePresetFiles
// finds or makes the entry and stores a plain pointer to it in the slot; that pointer holds until
// the slot calls ReleaseSharedPresetMenu, since the table owns the struct through a unique_ptr and
// inserting other keys does not move it.
struct SSharedPresetMenu
{
    // The builder is given the address of `menu`, so `menu` must be constructed first and the
    // struct must stay at one address for its whole life.
    SSharedPresetMenu() : menu("Select"), builder(&menu) {}

    GUI::CMenu menu;
    // Declared after the menu, so it lets go of the menu before the menu goes.
    AppEngine::CDirectoryMenuBuilder builder;
    // Raised in CreatePresetFiles and lowered in ReleaseSharedPresetMenu. It is 0 just between the
    // making of the entry and its first user.
    int users = 0;
};

namespace
{

constexpr char kPresetLoadErrorCaption[] = "Load Preset Error";
constexpr char kPresetLoadErrorText[] = "Could not load preset file. Invalid preset file.";
constexpr char kPresetSaveErrorCaption[] = "Save Preset Error";
constexpr char kPresetSaveErrorText[] = "Could not save preset file.";
constexpr char kRelocateErrorCaption[] = "Error Relocating the Plug-In";
// Added to the plug-in name and to the filter label when relocating, so a plug-in "Foo" gives the
// title "Locate Foo (64-bit)".
constexpr char kBitnessSuffix[] = " (64-bit)";

// The shared "Select" menus by key. GUI thread only; the table itself is never
// destroyed (its entries go with their last slot), so no static teardown order
// can reach a menu after the windowing layer.
std::map<std::string, std::unique_ptr<SSharedPresetMenu>>& SlotPresetMenuTable()
{
    static auto* table = new std::map<std::string, std::unique_ptr<SSharedPresetMenu>>;
    return *table;
}

// What the plug-in's preset loader or saver tells the dialog (null when nothing).
const DataModel::IFileDialogHints* PresetFileHints(const DataModel::IFileLoader* loader)
{
    // The cast gives null both for a null loader and for one without the hints interface, so
    // callers need a single null check.
    return dynamic_cast<const DataModel::IFileDialogHints*>(loader);
}

const DataModel::IFileDialogHints* PresetFileHints(const DataModel::IFileSaver* saver)
{
    return dynamic_cast<const DataModel::IFileDialogHints*>(saver);
}

// Where a preset dialog opens: on the remembered file while it exists, else in
// the loader's or saver's folder; with its patterns as the only filter.
void PreparePresetDialog(GUI::Dialogs::CFileDialog& dialog, const std::string& lastPath,
                         const DataModel::IFileDialogHints* hints)
{
    // The check on disk matters because the file may have been moved or deleted since it was
    // remembered; the folder from the hints is then the fallback.
    if (!lastPath.empty() && System::PathExists(lastPath.c_str()))
    {
        dialog.SetInitialFile(lastPath.c_str());
    }
    else if (hints != nullptr && hints->GetDefaultFolder() != nullptr && *hints->GetDefaultFolder() != '\0')
    {
        dialog.SetInitialFolder(hints->GetDefaultFolder());
    }
    // Null hints, a null pattern and an empty pattern are treated alike: the dialog gets no
    // filter. Otherwise the pattern text serves as its own label.
    const char* filter = hints != nullptr ? hints->GetFileFilter() : nullptr;
    if (filter != nullptr && *filter != '\0')
    {
        dialog.AddFilter(filter, filter);
    }
}

// Takes ownership of the buffer the dialog hands out and frees it with delete[] on return. A null
// pointer gives an empty string, which the load and save methods ignore.
std::string TakePresetDialogPath(char* path)
{
    const std::unique_ptr<char[]> owned(path);
    return owned ? std::string(owned.get()) : std::string();
}

WinUi::HWND PresetBoxOwner(GUI::IWidget* widget)
{
    return widget != nullptr ? widget->GetNativeHandle() : nullptr;
}

// The first non-empty folder of a ';' list, or "" when it names none.
std::string FirstPresetListFolder(const char* text)
{
    std::vector<std::string> folders;
    Core::SplitFolderList(folders, text, ';');
    // A list without folders yields a null entry. It becomes "", which RelocateSlotPlugin reads as
    // "set no initial folder".
    const char* first = Core::GetFolderListEntry(folders, 0);
    return first != nullptr ? first : "";
}

// A value that does not offer the pending interface counts as not pending. ShowEditorOrReportError
// relies on this to tell a plug-in that is still to be loaded from one that failed.
bool PresetValueLoadPending(const IAudioPluginPropertyValue& value)
{
    const auto* pending = Runtime::GetConstInterfaceAs<DataModel::IPendingPropertyValueLoad>(&value);
    return pending != nullptr && pending->IsLoadPending();
}

} // namespace

// Own preset files -----------------------------------------------------------------------------

void CLoadAudioPluginAction::CreatePresetFiles(const Core::IConstNamedAttributes& attributes,
                                               Core::IMessageLog* log)
{
    // This attribute switches the feature on. Without it the slot makes no actions and no menu
    // here, and the other preset-file methods cope with the null pointers that remain.
    if (attributes.GetValue("load_save_object_id") == nullptr)
    {
        return;
    }
    // One set feeds the save dialog, the load action, the menu key and the menu builder, so they
    // all work from the same description.
    Core::CNamedAttributes set;
    Skin::CopyPrefixedAttributes(attributes, set, "load_save_");

    AppEngine::GUIActions::CLaunchObjectSaveDialogActionFactory saveFactory;
    saveFactory.SetMessageLog(log);
    m_presetSaveDialog.reset(saveFactory.CreateAction(set));
    AppEngine::GUIActions::CLoadObjectActionFactory loadFactory;
    loadFactory.SetMessageLog(log);
    m_presetLoad.reset(loadFactory.CreateAction(set));
    for (AppEngine::ICustomAction* action : {m_presetSaveDialog.get(), m_presetLoad.get()})
    {
        if (action != nullptr)
        {
            action->SetMessageLog(log);
        }
    }

    // The key is made from the attributes alone, so slots described alike arrive at the same table
    // entry.
    std::string key;
    AppEngine::CDirectoryMenuBuilder::MakeKey(key, set);
    // Gives back a menu held from an earlier call before taking the next. Without this the old
    // entry's count would stay one too high and the entry would not be erased.
    ReleaseSharedPresetMenu();
    auto& table = SlotPresetMenuTable();
    auto found = table.find(key);
    // The first slot with this key builds the entry; later ones take it as it is. With two such
    // slots `users` reaches 2, and the menu goes at the second release.
    if (found == table.end())
    {
        auto shared = std::make_unique<SSharedPresetMenu>();
        shared->builder.SetAttributes(set);
        shared->builder.checkMarks = false;
        found = table.emplace(key, std::move(shared)).first;
    }
    ++found->second->users;
    m_presetMenu = found->second.get();
    m_presetMenuKey = key;
}

// Gives up this slot's share of the menu. Calling it without a menu does nothing, so it may be
// called repeatedly.
void CLoadAudioPluginAction::ReleaseSharedPresetMenu()
{
    if (m_presetMenu == nullptr)
    {
        return;
    }
    // Must come before the count drops: the erase below may destroy the builder that unbinding
    // still has to disconnect.
    BindSharedPresetMenu(false);
    if (--m_presetMenu->users <= 0)
    {
        // The erase needs the stored key, which is why the key is cleared afterwards. From here
        // the menu and builder are gone, and `m_presetMenu` dangles until it is reset below.
        SlotPresetMenuTable().erase(m_presetMenuKey);
    }
    m_presetMenu = nullptr;
    m_presetMenuKey.clear();
}

// Gives 0 for an unknown key. The lookup uses find, so asking does not create an entry.
int CLoadAudioPluginAction::CountSharedPresetMenuUsers(const std::string& key)
{
    const auto& table = SlotPresetMenuTable();
    const auto found = table.find(key);
    return found != table.end() ? found->second->users : 0;
}

// Passes the log on to the two owned actions first, then lets the base class store it and supply
// the return value.
Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log)
{
    for (AppEngine::ICustomAction* action : {m_presetSaveDialog.get(), m_presetLoad.get()})
    {
        if (action != nullptr)
        {
            action->SetMessageLog(log);
        }
    }
    return CBaseCustomAction::SetMessageLog(log);
}

bool CLoadAudioPluginAction::ConnectPresetFiles(AppEngine::IAppModelConnect& model)
{
    bool connected = true;
    for (AppEngine::ICustomAction* action : {m_presetSaveDialog.get(), m_presetLoad.get()})
    {
        if (action != nullptr)
        {
            // Connect stands on the left of && so that it runs even after an earlier failure. If
            // the save dialog fails and the load action succeeds, both have been tried and the
            // result is false. With neither action present the result is true.
            connected = action->Connect(model) && connected;
        }
    }
    return connected;
}

void CLoadAudioPluginAction::DisconnectPresetFiles()
{
    // The menu is unbound first, so a choice made in it can no longer start the load action once
    // that is disconnected.
    BindSharedPresetMenu(false);
    for (AppEngine::ICustomAction* action : {m_presetSaveDialog.get(), m_presetLoad.get()})
    {
        if (action != nullptr)
        {
            action->Disconnect();
        }
    }
}

// Null when the slot has no preset files. The menu belongs to the shared table, so callers must
// not delete it or keep the pointer past ReleaseSharedPresetMenu.
GUI::CMenu* CLoadAudioPluginAction::GetSharedPresetMenu() const
{
    return m_presetMenu != nullptr ? &m_presetMenu->menu : nullptr;
}

AppEngine::CDirectoryMenuBuilder* CLoadAudioPluginAction::GetSharedPresetBuilder() const
{
    return m_presetMenu != nullptr ? &m_presetMenu->builder : nullptr;
}

// Null when no save dialog action was made or when the action is of another type.
// GetPresetLoadAction follows the same rule, and OnSlotPresetChosen depends on it.
AppEngine::GUIActions::CLaunchObjectSaveDialogAction*
CLoadAudioPluginAction::GetPresetSaveDialogAction() const
{
    return dynamic_cast<AppEngine::GUIActions::CLaunchObjectSaveDialogAction*>(m_presetSaveDialog.get());
}

AppEngine::GUIActions::CLoadObjectAction* CLoadAudioPluginAction::GetPresetLoadAction() const
{
    return dynamic_cast<AppEngine::GUIActions::CLoadObjectAction*>(m_presetLoad.get());
}

// Links the builder to this slot's `m_presetChoice`, or undoes that. `m_presetMenuBound` makes
// repeated calls with the same argument harmless, so the listener is not added twice.
void CLoadAudioPluginAction::BindSharedPresetMenu(bool bind)
{
    if (m_presetMenu == nullptr || bind == m_presetMenuBound)
    {
        return;
    }
    AppEngine::CDirectoryMenuBuilder& builder = m_presetMenu->builder;
    if (bind)
    {
        // Emptied first, so that choosing the file chosen last time is a change too.
        m_presetChoice.SetValue("");
        builder.Refresh();
        builder.SetFilePathString(&m_presetChoice);
        // The listener goes on last, so neither the emptying above nor the linking of the builder
        // is taken for a choice by the user.
        m_presetChoice.GetValueChangedEvent().AddListener(&m_presetChosen);
    }
    else
    {
        // Undone in the opposite order: the listener leaves before the builder disconnects, so a
        // change made during that step does not load a file.
        m_presetChoice.GetValueChangedEvent().Disconnect(&m_presetChosen);
        builder.Disconnect();
    }
    m_presetMenuBound = bind;
}

// Runs when the choice string changes: loads the file through the load action, drops the slot's
// mappings, lifts the bypass and brings up the editor.
void CLoadAudioPluginAction::OnSlotPresetChosen()
{
    AppEngine::GUIActions::CLoadObjectAction* load = GetPresetLoadAction();
    const char* path = m_presetChoice.GetValue();
    // An empty path is no choice; it is the value BindSharedPresetMenu puts in before linking.
    if (m_presetMenu == nullptr || load == nullptr || path == nullptr || *path == '\0')
    {
        return;
    }
    load->SetFilePath(path);
    load->Execute();
    // Index -1 stands for the whole slot: its records are taken out of every mapping in the table.
    // Without a mapping property the call returns false, which needs no handling here.
    AssignParameter(-1);
    if (m_bound.bypass != nullptr && IsAlive())
    {
        SetParamGesture(m_bound.bypass, 0.0);
    }
    // An editor that is already open is left alone. Otherwise ShowEditor opens it and also writes
    // the show-editor parameter.
    if (!IsEditorNativeOpen())
    {
        ShowEditor(true, true);
    }
}

// Plug-in preset files -------------------------------------------------------------------------

const IAudioPluginPropertyValue* CLoadAudioPluginAction::GetPluginValue() const
{
    // Reads through the const property, so it works where the slot has no writable one. Null means
    // that no property is bound or that its value is not a plug-in value; callers test for both at
    // once.
    if (m_bound.constPluginProperty == nullptr)
    {
        return nullptr;
    }
    return Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&m_bound.constPluginProperty->GetValue());
}

void CLoadAudioPluginAction::OnLoadPreset()
{
    // The plug-in is asked for only while the property holds a plug-in value; otherwise the
    // command ends without showing a dialog.
    Plugin::IAudioPlugin* plugin = GetPluginValue() != nullptr ? GetPlugin() : nullptr;
    DataModel::IFileLoader* loader = plugin != nullptr ? plugin->GetPresetFileLoader() : nullptr;
    if (loader == nullptr)
    {
        return;
    }
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Open Preset File");
    dialog.SetFileMustExist(true);
    PreparePresetDialog(dialog, m_presetPath, PresetFileHints(loader));
    char* chosen = nullptr;
    if (dialog.Show(m_bound.widget, &chosen) && chosen != nullptr)
    {
        OnLoadPresetFile(TakePresetDialogPath(chosen));
    }
}

void CLoadAudioPluginAction::OnLoadPresetFile(const std::string& path)
{
    // Looks up the plug-in and loader afresh instead of taking them from OnLoadPreset, so no
    // pointer obtained before the modal dialog is used after it.
    Plugin::IAudioPlugin* plugin = GetPluginValue() != nullptr ? GetPlugin() : nullptr;
    DataModel::IFileLoader* loader = plugin != nullptr ? plugin->GetPresetFileLoader() : nullptr;
    if (loader == nullptr || path.empty())
    {
        return;
    }
    if (!loader->LoadFile(path.c_str()))
    {
        GUI::ShowErrorMessageBox(PresetBoxOwner(m_bound.widget), kPresetLoadErrorText,
                                 kPresetLoadErrorCaption);
        return;
    }
    // Saving uses the same remembered path, so after loading a preset the save dialog opens on
    // that file, and the other way round.
    m_presetPath = path;
}

void CLoadAudioPluginAction::OnSavePresetAs()
{
    Plugin::IAudioPlugin* plugin = GetPluginValue() != nullptr ? GetPlugin() : nullptr;
    DataModel::IFileSaver* saver = plugin != nullptr ? plugin->GetPresetFileSaver() : nullptr;
    if (saver == nullptr)
    {
        return;
    }
    const DataModel::IFileDialogHints* hints = PresetFileHints(saver);
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset File");
    // Saving may name a new file, unlike the open dialog, which insists on an existing one.
    dialog.SetFileMustExist(false);
    // The extension comes from the saver's own filter pattern. The string is a temporary that
    // lives until this call returns.
    dialog.SetDefaultExtension(AppEngine::GUIActions::GetDefaultExtensionOfFileTypes(
                                   hints != nullptr ? hints->GetFileFilter() : nullptr)
                                   .c_str());
    PreparePresetDialog(dialog, m_presetPath, hints);
    char* chosen = nullptr;
    if (dialog.Show(m_bound.widget, &chosen) && chosen != nullptr)
    {
        SavePresetFile(TakePresetDialogPath(chosen));
    }
}

void CLoadAudioPluginAction::SavePresetFile(const std::string& path)
{
    Plugin::IAudioPlugin* plugin = GetPluginValue() != nullptr ? GetPlugin() : nullptr;
    DataModel::IFileSaver* saver = plugin != nullptr ? plugin->GetPresetFileSaver() : nullptr;
    if (saver == nullptr || path.empty())
    {
        return;
    }
    if (!saver->SaveFile(path.c_str()))
    {
        GUI::ShowErrorMessageBox(PresetBoxOwner(m_bound.widget), kPresetSaveErrorText,
                                 kPresetSaveErrorCaption);
        return;
    }
    m_presetPath = path;
}

// Relocation -----------------------------------------------------------------------------------

namespace
{

// Asks for the module's new file until the copy takes one (stored into the
// property as one gesture) or the user cancels. `Value` answers Relocate.
template <class Value>
void RelocateSlotPlugin(DataModel::Objects::ICaptureCustomProperty& property, const Value& current,
                        GUI::IWidget* widget, const std::string& initialFolder, const char* filterName,
                        const char* pattern)
{
    // Relocate changes the value it is called on, so it runs on a clone. A failed try or a cancel
    // leaves the property's own value untouched.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(current.Clone());
    auto* copy = dynamic_cast<Value*>(clone.get());
    if (copy == nullptr)
    {
        return;
    }
    const std::string name = current.GetPluginName() + kBitnessSuffix;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(("Locate " + name).c_str());
    dialog.SetFileMustExist(true);
    // A folder that is not there would only end up in the name box.
    if (!initialFolder.empty() && System::PathExists(initialFolder.c_str()))
    {
        dialog.SetInitialFolder(initialFolder.c_str());
    }
    dialog.AddFilter((std::string(filterName) + kBitnessSuffix).c_str(), pattern);
    const std::string error =
        "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.";
    // A refused file shows the error and reopens the same dialog. The loop ends when the copy
    // accepts a file, or when the dialog is cancelled or returns no path.
    for (;;)
    {
        char* chosen = nullptr;
        if (!dialog.Show(widget, &chosen) || chosen == nullptr)
        {
            return;
        }
        if (copy->Relocate(TakePresetDialogPath(chosen)))
        {
            // Capture and Release frame the write, so listeners see one complete gesture. It
            // happens after Relocate succeeded, never for a rejected file.
            property.Capture();
            property.SetValue(*copy);
            property.Release();
            return;
        }
        GUI::ShowErrorMessageBox(PresetBoxOwner(widget), error.c_str(), kRelocateErrorCaption);
    }
}

} // namespace

void CLoadAudioPluginAction::OnRelocate()
{
    const IAudioPluginPropertyValue* value = GetPluginValue();
    // The concrete type of the value picks the dialog's filter and folder. Values of neither type,
    // or no value at all, end here without a dialog.
    if (Runtime::GetConstInterfaceAs<VST3Host::CVST3PluginPropertyValue>(value) != nullptr)
    {
        RelocateVST3Plugin();
    }
    else if (Runtime::GetConstInterfaceAs<VSTHost::CVSTPluginPropertyValue>(value) != nullptr)
    {
        RelocateVSTPlugin();
    }
}

void CLoadAudioPluginAction::RelocateVSTPlugin()
{
    const auto* value = Runtime::GetConstInterfaceAs<VSTHost::CVSTPluginPropertyValue>(GetPluginValue());
    // The value is read through the const property but written through `pluginProperty`, so both
    // must be there.
    if (m_bound.pluginProperty == nullptr || value == nullptr)
    {
        return;
    }
    // A bound path string wins even when it is null or empty; the default list is used only when
    // none is bound. With "/a;/b" the dialog opens in /a, if that exists.
    const std::string folders =
        m_bound.vstPath != nullptr
            ? std::string(m_bound.vstPath->GetValue() != nullptr ? m_bound.vstPath->GetValue() : "")
            : Hosting::GetDefaultVST2FolderList();
    RelocateSlotPlugin(*m_bound.pluginProperty, *value, m_bound.widget,
                       FirstPresetListFolder(folders.c_str()), "VST Plug-In", "*.so");
}

void CLoadAudioPluginAction::RelocateVST3Plugin()
{
    const auto* value = Runtime::GetConstInterfaceAs<VST3Host::CVST3PluginPropertyValue>(GetPluginValue());
    if (m_bound.pluginProperty == nullptr || value == nullptr)
    {
        return;
    }
    const std::vector<std::string> folders = Hosting::GetDefaultVST3Folders();
    // Uses the first default folder. An empty list passes "", and RelocateSlotPlugin checks that
    // the folder exists.
    RelocateSlotPlugin(*m_bound.pluginProperty, *value, m_bound.widget,
                       folders.empty() ? "" : folders.front(), "VST3 Plug-In", "*.vst3");
}

// Editor toggle and load errors ----------------------------------------------------------------

bool CLoadAudioPluginAction::IsEditorNativeOpen() const
{
    // The window object can exist without its native window, so both are checked.
    return m_editorWindow != nullptr && m_editorWindow->IsCreated();
}

// Opens or closes the editor and, if `updateParam` is set, brings the show-editor parameter into
// line. Without a plug-in no window is touched.
void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParam)
{
    const bool attached = GetPlugin() != nullptr;
    if (attached)
    {
        if (show && m_bound.widget != nullptr)
        {
            OpenEditorWindow();
        }
        else if (m_editorWindow != nullptr)
        {
            CloseEditorNative();
        }
    }
    if (m_bound.showEditor != nullptr && updateParam)
    {
        // The reaction is switched off while the slot writes its own parameter, so the write does
        // not come back as a request to show or hide. The former value is restored rather than
        // true, which keeps an outer suppression in force.
        const bool reaction = m_showEditorReaction;
        m_showEditorReaction = false;
        // The parameter tells whether an editor can be shown, not just what was asked: show = true
        // without a plug-in writes 0.0.
        SetParamGesture(m_bound.showEditor, show && attached ? 1.0 : 0.0);
        m_showEditorReaction = reaction;
    }
}

void CLoadAudioPluginAction::ShowEditorOrReportError(bool show, bool updateParam)
{
    ShowEditor(show, updateParam);
    const IAudioPluginPropertyValue* value = GetPluginValue();
    // A load error is a plug-in value that is not pending and yet has no plug-in. The box also
    // needs a widget as its owner, so without one nothing is reported.
    if (value == nullptr || PresetValueLoadPending(*value) || GetPlugin() != nullptr ||
        m_bound.widget == nullptr)
    {
        return;
    }
    std::string caption;
    std::string text;
    // The VST type is tested first because its message can name the file path; the general type
    // offers just the plug-in name here. Values of other types give no report.
    if (const auto* vst = Runtime::GetConstInterfaceAs<VSTHost::CVSTPluginPropertyValue>(value))
    {
        caption = "Error Loading " + vst->GetPluginName();
        text = "Could not load the following plug-in:\n" + vst->GetPluginPath() +
               "\n\nPlease check that your VST plug-in is properly installed and " + "64-bit " + "Intel " +
               "compatible.\n\nYou may also want to verify your VST plug-ins directory in the preferences.";
    }
    else if (const auto* other = Runtime::GetConstInterfaceAs<CAudioPluginPropertyValue>(value))
    {
        caption = "Error Loading " + other->GetPluginName();
        text = "Could not load the following plug-in:\n" + other->GetPluginName() +
               "\n\nPlease check that your plug-in is properly installed and " + "64-bit " + "Intel " +
               "compatible.\n";
    }
    else
    {
        return;
    }
    GUI::ShowInfoMessageBox(PresetBoxOwner(m_bound.widget), text.c_str(), caption.c_str());
}

void CLoadAudioPluginAction::OnMoreInfo()
{
    // The bound parameter decides when there is one, otherwise the window does. A parameter at 1.0
    // means shown, so the command hides the editor.
    const bool shown =
        m_bound.showEditor != nullptr ? m_bound.showEditor->GetValue() != 0.0 : IsEditorNativeOpen();
    ShowEditorOrReportError(!shown, true);
}

} // namespace Orvel::Audio::PluginHost
