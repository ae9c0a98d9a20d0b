/*
 * Opens a target with the desktop or a given program, and deletes a folder, each as an action set
 * up from attributes. Create copies the attributes, Connect looks up the named strings and the
 * index parameter, and Execute reads their current values over the copied ones. Both then resolve
 * the path under the root folders and refuse what they must not touch before the System call. The
 * log fetched in Connect is kept for the refusals in Execute.
 */
#include "actions/dialogs/ShellActions.h"

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "core/system/Process.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine::GUIActions
{

namespace
{

using DataModel::Objects::IConstCaptureParam;
using DataModel::Objects::IConstCaptureString;

// The program name with which a skin asks for the file manager.
constexpr char kFileBrowserProgram[] = "explorer.exe";

// Shown for a refused folder as well as for a failed deletion; which rule refused it is written to
// the log alone.
constexpr char kRemovalErrorText[] =
    "Could not delete directory. Please check file system rights on this directory.";
constexpr char kRemovalErrorCaption[] = "Directory Removal Error";

std::string ShellActionAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

std::string NormalizedShellPath(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    return text.GetString();
}

// A null `string` leaves the field alone, so the attribute's preset, or the value read last, stays
// in force. A string that is there but has a null value empties the field.
void ReadShellString(const IConstCaptureString* string, std::string& field)
{
    if (string == nullptr)
        return;
    const char* value = string->GetValue();
    field = value != nullptr ? value : "";
}

void LogShellProblem(Core::IMessageLog* log, const std::string& text)
{
    if (log != nullptr)
        log->LogMessage(0, text.c_str(), 0);
}

} // namespace

// "OpenUrl" --------------------------------------------------------------------------------------

COpenURLAction* COpenURLAction::Create(const Core::IConstNamedAttributes& attributes)
{
    auto* action = new COpenURLAction();
    action->m_target = ShellActionAttribute(attributes, "url");
    action->m_application = ShellActionAttribute(attributes, "application");
    action->m_targetStringId = ShellActionAttribute(attributes, "url_string_id");
    action->m_applicationStringId = ShellActionAttribute(attributes, "application_string_id");
    action->m_rootIndexParamId = ShellActionAttribute(attributes, "root_path_index_param_id");
    Core::SplitFolderList(action->m_roots, attributes.GetValue("root_path"), ';');
    return action;
}

bool COpenURLAction::Connect(IAppModelConnect& model)
{
    m_runLog = GetMessageLog();
    // Clears the pointers of an earlier connection first, since an id that is empty is skipped
    // below and would otherwise leave its pointer untouched.
    Disconnect();
    if (!m_targetStringId.empty())
        m_targetString = GetAppModelObject<IConstCaptureString>(model, m_targetStringId.c_str(),
                                                                GetMessageLog(), "string");
    if (!m_applicationStringId.empty())
        m_applicationString = GetAppModelObject<IConstCaptureString>(model, m_applicationStringId.c_str(),
                                                                     GetMessageLog(), "string");
    if (!m_rootIndexParamId.empty())
        m_rootIndexParam = GetAppModelObject<IConstCaptureParam>(model, m_rootIndexParamId.c_str(),
                                                                 GetMessageLog(), "parameter");
    return true;
}

void COpenURLAction::Disconnect()
{
    m_targetString = nullptr;
    m_applicationString = nullptr;
    m_rootIndexParam = nullptr;
}

void COpenURLAction::Execute()
{
    ReadShellString(m_targetString, m_target);
    ReadShellString(m_applicationString, m_application);
    // Nothing is set at all, so it ends without a message. An application without a target goes on
    // and is refused and logged below.
    if (m_target.empty() && m_application.empty())
        return;
    const std::string application = NormalizedShellPath(m_application);
    std::string target = m_target;
    // With root folders every target is normalised as a path, web addresses included; without them
    // it is passed on untouched.
    if (!m_roots.empty())
    {
        target = NormalizedShellPath(target);
        // -1 means no preference, so the roots are tried in their order.
        const int preferred =
            m_rootIndexParam != nullptr ? Core::FolderIndexFromValue(m_rootIndexParam->GetValue()) : -1;
        Core::ResolvePathInFolderList(m_roots, target, true, preferred);
    }
    // The target is the opener's only argument: one starting with '-' would be
    // read as an option, and an empty one opens nothing meaningful.
    if (target.empty() || target[0] == '-')
    {
        LogShellProblem(m_runLog, "OpenUrl: the target \"" + target +
                                      "\" is refused: a target may be neither empty nor start with '-'.");
        return;
    }
    // The comparison is exact and includes case: any other spelling, or a path to the program, is
    // passed to OpenWithShell as an ordinary application.
    if (application == kFileBrowserProgram)
        System::ShowPathInFileManager(target.c_str());
    else
        System::OpenWithShell(target.c_str(), application.c_str());
}

// "RemoveDirectory" ------------------------------------------------------------------------------

CRemoveDirectoryAction* CRemoveDirectoryAction::Create(const Core::IConstNamedAttributes& attributes)
{
    auto* action = new CRemoveDirectoryAction();
    action->m_folder = ShellActionAttribute(attributes, "url");
    action->m_folderStringId = ShellActionAttribute(attributes, "url_string_id");
    action->m_recursive = Skin::GetBoolAttribute(attributes, "recursive");
    Core::SplitFolderList(action->m_roots, attributes.GetValue("root_path"), ';');
    return action;
}

bool CRemoveDirectoryAction::Connect(IAppModelConnect& model)
{
    m_runLog = GetMessageLog();
    m_folderString = nullptr;
    if (!m_folderStringId.empty())
        m_folderString = GetAppModelObject<IConstCaptureString>(model, m_folderStringId.c_str(),
                                                                GetMessageLog(), "string");
    return true;
}

// Narrows the path down step by step and returns at the first rule it breaks; nothing is deleted
// before all have passed. Keep the checks ahead of the confirmation, so the user is not asked
// about a folder that would be refused anyway.
void CRemoveDirectoryAction::Execute()
{
    ReadShellString(m_folderString, m_folder);
    std::string path = NormalizedShellPath(m_folder);
    // Must run before the test for an absolute path, as it is what turns a relative path into an
    // absolute one.
    Core::ResolvePathInFolderList(m_roots, path, true);
    if (path.empty())
        return;
    // A relative path that no root folder holds is nothing of the skin's: it
    // would be taken from the working directory, so there is nothing to delete.
    if (!Core::IsAbsolutePath(Core::CCharString(path.c_str())))
        return;
    // With root folders, the string or preset that names the folder may only
    // reach inside them ("a/../.." included); a root itself stays.
    std::string inside = path;
    // Works on the copy because the call cuts it down to the part below the root, while `path`
    // must stay whole for the deletion. With root "/data", "/data/old" gives index 0 and "old",
    // "/data" gives 0 and an empty text, and "/etc" gives -1. Without root folders the 0 lets both
    // checks below pass.
    const int rootIndex = m_roots.empty() ? 0 : Core::FindContainingFolderIndex(m_roots, inside);
    if (!m_roots.empty() && rootIndex >= 0 && inside.empty())
    {
        LogShellProblem(m_runLog, "RemoveDirectory: " + path + " is one of its root folders; it is not deleted.");
        GUI::ShowErrorMessageBox(nullptr, kRemovalErrorText, kRemovalErrorCaption);
        return;
    }
    if (rootIndex < 0)
    {
        LogShellProblem(m_runLog,
                        "RemoveDirectory: " + path + " is not inside its root folders; it is not deleted.");
        GUI::ShowErrorMessageBox(nullptr, kRemovalErrorText, kRemovalErrorCaption);
        return;
    }
    // Needed with root folders too: a root such as "/" would hold the home folder and let it
    // through the checks above.
    if (System::IsProtectedFolder(path.c_str()))
    {
        LogShellProblem(m_runLog, "RemoveDirectory: " + path +
                                      " is the root or the home folder, or holds it; it is never deleted.");
        GUI::ShowErrorMessageBox(nullptr, kRemovalErrorText, kRemovalErrorCaption);
        return;
    }
    bool done = false;
    if (m_recursive)
    {
        const std::string text = "Are you sure you want to permanently delete this directory?\n" + path;
        GUI::SCustomMessageBoxDescription box;
        box.caption = "Confirm Directory Removal";
        box.text = text.c_str();
        box.buttons[0] = "Yes";
        box.buttons[1] = "No";
        box.buttonCount = 2;
        box.icon = 3;
        // The answer is the button's position, so 0 is "Yes"; any other answer leaves the folder
        // as it is.
        if (GUI::ShowCustomMessageBox(box) != 0)
            return;
        done = System::DeleteFolderRecursive(path.c_str());
    }
    else
    {
        // Asks nothing, since a folder that still holds something is not deleted this way.
        done = System::DeleteEmptyDirectory(path.c_str());
    }
    // The goal is that the folder is gone: if it was not there to begin with, the failed deletion
    // shows no error.
    if (!done && System::PathExists(path.c_str()))
        GUI::ShowErrorMessageBox(nullptr, kRemovalErrorText, kRemovalErrorCaption);
}

} // namespace Orvel::AppEngine::GUIActions
