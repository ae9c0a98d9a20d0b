/*
 * Builds the lists of folders where VST 2 and VST 3 modules are looked for, from environment
 * variables and fixed places under the home and system prefixes. The VST 2 list is made in two
 * stages: GetDefaultVSTFolders gathers candidates by their text alone, then FindDefaultVST2Folders
 * asks the file system which of them exist and are distinct. GetDefaultVST2FolderList turns the
 * outcome into one ';' string. No result is kept between calls, so a changed environment shows at
 * the next call.
 */
#include "hosting/common/PluginFolders.h"

#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/files/ShellFolders.h"
#include "core/files/VisitedFolders.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace Orvel::Audio::Hosting
{

namespace
{

// The user's folder `name` (null without $HOME), then the two system ones.
std::vector<std::string> PluginFoldersUnderPrefixes(const char* name)
{
    std::vector<std::string> folders;
    const std::string suffix = std::string("/") + name;
    // An empty HOME counts as unset; otherwise "vst3" would give "/.vst3" at the root of the file
    // system. With HOME=/home/me it gives "/home/me/.vst3".
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        Core::SplitFolderList(folders, (std::string(home) + "/." + name).c_str());
    Core::SplitFolderList(folders, ("/usr/local/lib" + suffix + ";/usr/lib" + suffix).c_str());
    return folders;
}

} // namespace

std::vector<std::string> GetDefaultVSTFolders()
{
    std::vector<std::string> folders;
    // Linux hosts look in the "lxvst" folders and the environment's lists first.
    for (const char* name : {"LXVST_PATH", "VST_PATH"})
        if (const char* env = std::getenv(name); env != nullptr && env[0] != '\0')
        {
            // Items split at ':' as in other search paths, and at ';' as in ours.
            std::string items(env);
            // "/a:/b;/c" becomes "/a;/b;/c", so one split handles both separators.
            std::replace(items.begin(), items.end(), ':', ';');
            Core::SplitFolderList(folders, items.c_str());
        }
    for (const char* name : {"lxvst", "vst"})
        for (std::string& folder : PluginFoldersUnderPrefixes(name))
            folders.push_back(std::move(folder));
    // Compares spelling only and keeps the first occurrence: "/usr/lib/vst" listed in VST_PATH
    // stays at that early place and the built-in entry is dropped.
    std::vector<std::string> unique;
    for (std::string& folder : folders)
        if (std::find(unique.begin(), unique.end(), folder) == unique.end())
            unique.push_back(std::move(folder));
    return unique;
}

std::vector<std::string> GetDefaultVST3Folders()
{
    return PluginFoldersUnderPrefixes("vst3");
}

std::string JoinPluginFolders(const std::vector<std::string>& folders)
{
    std::string joined;
    for (const std::string& folder : folders)
    {
        if (!joined.empty())
            joined += ';';
        joined += folder;
    }
    return joined;
}

std::vector<std::string> FindDefaultVST2Folders()
{
    std::vector<std::string> existing;
    std::set<Core::CFileIdentity> found;
    for (const std::string& folder : GetDefaultVSTFolders())
    {
        // The test order matters: an identity enters `found` only once the path is known to exist
        // and to be a folder.
        Core::CFileIdentity identity;
        bool isFolder = false;
        // A folder reached before by another path (a link) is the same folder.
        if (!Core::GetFileIdentity(folder, identity, &isFolder) || !isFolder ||
            !found.insert(identity).second)
            continue;
        // The returned array is ours to delete; when it is null, the folder's own spelling is
        // used.
        char* absolute = System::GetAbsolutePathName(folder.c_str());
        existing.push_back(absolute != nullptr ? absolute : folder);
        delete[] absolute;
    }
    return existing;
}

std::string GetDefaultVST2FolderList()
{
    const std::vector<std::string> existing = FindDefaultVST2Folders();
    return JoinPluginFolders(existing.empty() ? GetDefaultVSTFolders() : existing);
}

const char* GetVST2ModuleExtension()
{
    return "so";
}

CPluginFoldersPreference* FindVSTPluginsFolderObject(const Runtime::INamedObjectsFactory& global)
{
    if (auto* paths = Runtime::GetNamedObject<CPluginFoldersPreference>(global, "vst_plugins_paths_x64"))
        return paths;
    return Runtime::GetNamedObject<CPluginFoldersPreference>(global, "vst_plugins_path");
}

} // namespace Orvel::Audio::Hosting
