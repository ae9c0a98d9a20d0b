/*
 * Lets the user pick a file to open, a file to save or a folder, and writes the choice into
 * strings and parameters of the model. A factory copies the attributes into an action, Connect
 * turns the ids into object pointers, and Execute prepares a dialog, shows it and stores the
 * result. The open and save actions share ShowDialog and differ in the dialog they pass and in
 * whether the file must exist. Root folders work in both directions: a stored relative path is
 * searched under them, and a choice is stored as a root index plus a path.
 */
#include "actions/dialogs/FileDialogActions.h"

#include <cmath>
#include <memory>

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "gui/dialogs/FileDialogs.h"
#include "skin/SkinAttributes.h"

namespace Orvel::AppEngine::GUIActions
{

namespace Obj = DataModel::Objects;

namespace
{

// Null counts as an empty path, so callers can pass a model string's value unchecked.
std::string FileDialogNormalizedPath(const char* path)
{
    Core::CCharString text(path != nullptr ? path : "");
    Core::NormalizePath(text);
    return text.GetString();
}

// A new[] text of the path functions as a string.
std::string FileDialogTakeText(char* text)
{
    // Takes ownership, so the caller must not free or read `text` afterwards. Null gives an empty
    // string.
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

// Tests the folder, not the file: a path to a file that does not exist yet still counts as found
// when its folder is there.
bool FileDialogFolderOfPathExists(const std::string& path)
{
    return System::PathExists(FileDialogTakeText(Core::GetPathDirectory(path.c_str())).c_str());
}

} // namespace

// Looks at the first type alone: "*.wav;*.aif" gives "wav". "*.*" gives "*", which is no usable
// extension, so callers have to check for wildcards.
std::string GetDefaultExtensionOfFileTypes(const char* fileTypes)
{
    std::string first(fileTypes != nullptr ? fileTypes : "");
    first = first.substr(0, first.find(';'));
    // Searches from the start after each removal, since erasing can join a new "*.": "**.."
    // becomes "*." and then empty.
    for (std::size_t at = first.find("*."); at != std::string::npos; at = first.find("*."))
        first.erase(at, 2);
    return first;
}

// An empty name leaves the dialog's own starting folder. A missing folder is created before the
// dialog opens, so it can exist afterwards even if the user cancels.
void SetFileDialogInitialFolder(GUI::Dialogs::CFileDialog& dialog, const std::string& folder)
{
    if (folder.empty())
        return;
    if (!System::PathExists(folder.c_str()))
        System::CreateFolderRecursive(folder.c_str());
    dialog.SetInitialFolder(folder.c_str());
}

void SetFileDialogDefaultExtension(GUI::Dialogs::CFileSaveDialog& dialog, const std::string& fileTypes)
{
    const std::string extension = GetDefaultExtensionOfFileTypes(fileTypes.c_str());
    // Types such as "*" or "*.*" leave a wildcard here; the dialog then gets no default extension.
    if (!extension.empty() && extension.find_first_of("*?") == std::string::npos)
        dialog.SetDefaultExtension(extension.c_str());
}

// Answers the chosen path, or an empty string when nothing was chosen; callers test for empty
// instead of a separate flag. The type list serves as both the filter's label and its pattern.
std::string RunFileDialog(GUI::Dialogs::CFileDialog& dialog, const std::string& title,
                          const std::string& fileTypes)
{
    dialog.AddFilter(fileTypes.c_str(), fileTypes.c_str());
    dialog.SetTitle(title.c_str());
    char* chosen = nullptr;
    const bool shown = dialog.Show(static_cast<GUI::IWindow*>(nullptr), &chosen);
    // Owns the text before the result is looked at, so it is freed even if Show answers false.
    const std::unique_ptr<char[]> owned(chosen);
    return shown && chosen != nullptr ? std::string(chosen) : std::string();
}

// The file dialogs ---------------------------------------------------------------------

CLaunchFileDialogAction::CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes)
    : m_filePathStringId(filePathStringId != nullptr ? filePathStringId : ""),
      m_fileTypes(fileTypes != nullptr ? fileTypes : "*")
{
}

// An id that was not given is no error: its pointer stays null and the steps that use it are
// skipped. An id that was given but not found makes the answer false, yet the remaining ids are
// still looked up.
bool CLaunchFileDialogAction::Connect(IAppModelConnect& model)
{
    Core::IMessageLog* log = GetMessageLog();
    bool found = true;
    // The type to look up is deduced from the member itself, so a string member asks for a string
    // and a parameter member for a parameter; `kind` is just the wording for the log.
    auto find = [&](auto*& member, const std::string& id, const char* kind)
    {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = nullptr;
        if (id.empty())
            return;
        member = GetAppModelObject<T>(model, id.c_str(), log, kind);
        found = found && member != nullptr;
    };
    find(m_filePathString, m_filePathStringId, "writable string");
    find(m_fileNameString, m_fileNameStringId, "writable string");
    find(m_resultParam, m_resultParamId, "writable parameter");
    find(m_rootIndexParam, m_rootIndexParamId, "writable parameter");
    return found;
}

void CLaunchFileDialogAction::Disconnect()
{
    m_filePathString = nullptr;
    m_fileNameString = nullptr;
    m_resultParam = nullptr;
    m_rootIndexParam = nullptr;
}

int CLaunchFileDialogAction::GetPreferredRootIndex() const
{
    if (m_rootIndexParam == nullptr)
        return -1;
    // Compared as a double first: a huge or NaN value never reaches the cast.
    const double index = std::trunc(m_rootIndexParam->GetValue());
    return index >= 0.0 && index < static_cast<double>(m_rootFolders.size()) ? static_cast<int>(index) : -1;
}

// Sets where the dialog starts, in up to three steps: the stored path if its folder exists, else
// the default or root folder, and for saving also a proposed file name. Needs `m_filePathString`,
// which ShowDialog checks before the call.
void CLaunchFileDialogAction::PrepareInitialPath(GUI::Dialogs::CFileDialog& dialog, int preferred,
                                                 const std::string& defaultName)
{
    std::string path = FileDialogNormalizedPath(m_filePathString->GetValue());
    bool found = false;
    if (!path.empty())
    {
        if (Core::IsAbsolutePath(Core::CCharString(path.c_str())))
            found = FileDialogFolderOfPathExists(path);
        else
        {
            // The preferred root goes first and comes up again in its normal place: with three
            // roots and preferred 2 the order is 2, 0, 1, 2. The repeat changes nothing, because
            // the loop stops at the first hit.
            std::vector<int> order;
            if (preferred >= 0)
                order.push_back(preferred);
            for (int index = 0; index < static_cast<int>(m_rootFolders.size()); ++index)
                order.push_back(index);
            for (int index : order)
            {
                Core::CCharString candidate(path.c_str());
                Core::MakePathAbsolute(candidate, m_rootFolders[static_cast<std::size_t>(index)].c_str());
                if (FileDialogFolderOfPathExists(candidate.GetString()))
                {
                    path = candidate.GetString();
                    found = true;
                    break;
                }
            }
        }
        if (found)
            dialog.SetInitialFile(path.c_str());
    }

    // Stays empty when the stored path was found, so the call below leaves the starting folder
    // alone and the file set above decides.
    std::string folder;
    if (!found)
    {
        folder = m_defaultFolder;
        // Root folders are used only when no default folder is set.
        if (folder.empty() && !m_rootFolders.empty())
            folder = Core::GetFolderListEntry(m_rootFolders, preferred);
    }
    SetFileDialogInitialFolder(dialog, folder);

    // Saving only: keeps the file name although its folder was not found. A stored "old/take.wav"
    // with default folder "/audio" proposes "/audio/take.wav"; without a stored name,
    // `defaultName` takes its place.
    if (!found && !m_mustExist && (!path.empty() || !defaultName.empty()))
    {
        std::string name = FileDialogTakeText(Core::GetPathFileName(path.c_str()));
        if (name.empty())
            name = defaultName;
        Core::CCharString file(folder.c_str());
        Core::AppendPathComponent(file, name.c_str());
        Core::NormalizePath(file);
        dialog.SetInitialFile(file.GetString());
    }
}

// Called only after a choice was made, so a cancelled dialog leaves the strings and the root index
// as they were.
void CLaunchFileDialogAction::StoreChoice(const char* chosen)
{
    if (m_filePathString != nullptr || m_rootIndexParam != nullptr)
    {
        std::string stored(chosen);
        // The call can rewrite `stored` to the part below the root that holds it, so the index and
        // the path belong together. The index is written first; when the path changes, the index
        // already matches it.
        const int index = Core::FindContainingFolderIndex(m_rootFolders, stored);
        if (m_rootIndexParam != nullptr)
        {
            m_rootIndexParam->Capture();
            m_rootIndexParam->SetValue(static_cast<double>(index));
            m_rootIndexParam->Release();
        }
        if (m_filePathString != nullptr)
            m_filePathString->SetValue(stored.c_str());
    }
    // Uses the full `chosen` path, not the possibly shortened `stored`.
    if (m_fileNameString != nullptr)
        m_fileNameString->SetValue(FileDialogTakeText(Core::GetPathFileTitle(chosen)).c_str());
}

// The common run of both file dialogs. `m_mustExist` must be set before, as it is read here and in
// PrepareInitialPath.
void CLaunchFileDialogAction::ShowDialog(GUI::Dialogs::CFileDialog& dialog)
{
    dialog.SetFileMustExist(m_mustExist);
    const int preferred = GetPreferredRootIndex();
    std::string defaultName;
    if (m_fileNameString != nullptr)
    {
        const char* name = m_fileNameString->GetValue();
        defaultName = name != nullptr ? name : "";
    }
    // The default name is used only through this call; without a path string the dialog opens with
    // no proposal.
    if (m_filePathString != nullptr)
        PrepareInitialPath(dialog, preferred, defaultName);
    const std::string chosen = RunFileDialog(dialog, m_title, m_fileTypes);
    const bool success = !chosen.empty();
    if (success)
        StoreChoice(chosen.c_str());
    // Written after a cancel too, as 0.0, and after StoreChoice, so the path is in place by the
    // time the parameter turns 1.0.
    if (m_resultParam != nullptr)
    {
        m_resultParam->Capture();
        m_resultParam->SetValue(success ? 1.0 : 0.0);
        m_resultParam->Release();
    }
}

void CLaunchFileOpenDialogAction::Execute()
{
    GUI::Dialogs::CFileOpenDialog dialog;
    m_mustExist = true;
    ShowDialog(dialog);
}

bool CLaunchFileSaveDialogAction::Connect(IAppModelConnect& model)
{
    m_defaultExtension = GetDefaultExtensionOfFileTypes(GetFileTypes().c_str());
    return CLaunchFileDialogAction::Connect(model);
}

void CLaunchFileSaveDialogAction::Execute()
{
    GUI::Dialogs::CFileSaveDialog dialog;
    // Has to come before ShowDialog, which also runs the dialog and stores its result.
    SetFileDialogDefaultExtension(dialog, GetFileTypes());
    ShowDialog(dialog);
}

// The folder dialog --------------------------------------------------------------------

CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(const char* filePathStringId,
                                                                 std::vector<std::string> rootFolders)
    : m_rootFolders(std::move(rootFolders)),
      m_filePathStringId(filePathStringId != nullptr ? filePathStringId : "")
{
}

// Without an id this succeeds with a null string; Execute then still shows the dialog but stores
// nothing.
bool CLaunchFolderSelectDialogAction::Connect(IAppModelConnect& model)
{
    m_filePathString = nullptr;
    if (m_filePathStringId.empty())
        return true;
    m_filePathString = GetAppModelObject<Obj::ICaptureString>(model, m_filePathStringId.c_str(),
                                                              GetMessageLog(), "writable string");
    return m_filePathString != nullptr;
}

void CLaunchFolderSelectDialogAction::Execute()
{
    GUI::Dialogs::CFolderSelectDialog dialog;
    if (m_filePathString != nullptr)
    {
        std::string folder = FileDialogNormalizedPath(m_filePathString->GetValue());
        // Only the path matters here, which is replaced by the joined one when a root holds it;
        // the answered index is dropped.
        Core::ResolvePathInFolderList(m_rootFolders, folder, true);
        dialog.SetInitialFolder(folder.c_str());
    }
    char* chosen = nullptr;
    const bool confirmed = dialog.Show(static_cast<GUI::IWindow*>(nullptr), &chosen);
    // Frees the dialog's text, also after a cancel. From here on `folder` holds the text, and
    // `chosen` only tells whether there was one.
    std::string folder = FileDialogTakeText(chosen);
    if (confirmed && chosen != nullptr && m_filePathString != nullptr)
    {
        // Called for its effect on `folder`, which becomes relative to its root. The index is
        // dropped, since this action has no root index parameter.
        Core::FindContainingFolderIndex(m_rootFolders, folder);
        m_filePathString->SetValue(folder.c_str());
    }
}

// Factories ----------------------------------------------------------------------------

ICustomAction* CLaunchFileDialogActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    const char* fileTypes = attributes.GetValue("file_types");
    // The derived factory decides between open and save; everything after this is set the same way
    // for both. A missing "file_types" means all files.
    CLaunchFileDialogAction* action = CreateDialogAction(
        attributes, attributes.GetValue("file_path_string_id"), fileTypes != nullptr ? fileTypes : "*");
    // Compares against false, so the option is on unless the attribute turns it off.
    action->SetOpenBundles(!Skin::IsValueFalse(attributes, "open_bundles"));
    action->SetFileNameStringId(attributes.GetValue("file_name_string_id"));
    action->SetTitle(attributes.GetValue("title"));
    action->SetResultParamId(attributes.GetValue("result_param_id"));
    action->SetRootIndexParamId(attributes.GetValue("root_path_index_param_id"));
    if (const char* folder = attributes.GetValue("default_path"))
        action->SetDefaultFolder(FileDialogNormalizedPath(folder).c_str());
    std::vector<std::string> roots;
    Core::SplitFolderList(roots, attributes.GetValue("root_path"), ';');
    action->SetRootFolders(std::move(roots));
    return action;
}

CLaunchFileDialogAction*
CLaunchFileOpenDialogActionFactory::CreateDialogAction(const Core::IConstNamedAttributes&,
                                                       const char* filePathStringId, const char* fileTypes)
{
    return new CLaunchFileOpenDialogAction(filePathStringId, fileTypes);
}

CLaunchFileDialogAction*
CLaunchFileSaveDialogActionFactory::CreateDialogAction(const Core::IConstNamedAttributes&,
                                                       const char* filePathStringId, const char* fileTypes)
{
    return new CLaunchFileSaveDialogAction(filePathStringId, fileTypes);
}

// A missing "file_path_string_id" arrives as null and becomes an empty id in the constructor.
ICustomAction*
CLaunchFolderSelectDialogActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    std::vector<std::string> roots;
    Core::SplitFolderList(roots, attributes.GetValue("root_path"), ';');
    return new CLaunchFolderSelectDialogAction(attributes.GetValue("file_path_string_id"), std::move(roots));
}

} // namespace Orvel::AppEngine::GUIActions
