#include "hosting/common/PluginFolders.h"

#include "core/FileSystem.h"
#include "core/FolderList.h"
#include "core/NamedObjectsFactory.h"
#include "core/ShellFolders.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

#include <algorithm>
#include <cstdlib>

namespace Orvel::Audio::Hosting
{

namespace
{

// The user's folder `name` (null without $HOME), then the two system ones.
std::vector<std::string> PluginFoldersUnderPrefixes(const char* name)
{
    std::vector<std::string> folders;
    const std::string suffix = std::string("/") + name;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        Core::SplitFolderList(folders, (std::string(home) + "/." + name).c_str());
    Core::SplitFolderList(folders, ("/usr/local/lib" + suffix + ";/usr/lib" + suffix).c_str());
    return folders;
}

} // namespace

std::vector<std::string> GetDefaultVSTFolders()
{
    if (const char* env = std::getenv("VST_PATH"); env != nullptr && env[0] != '\0')
    {
        // Items split at ':' as in other search paths, and at ';' as in ours.
        std::string items(env);
        std::replace(items.begin(), items.end(), ':', ';');
        std::vector<std::string> folders;
        Core::SplitFolderList(folders, items.c_str());
        return folders;
    }
    return PluginFoldersUnderPrefixes("vst");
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

std::string FindDefaultVST2Folder()
{
    for (const std::string& folder : GetDefaultVSTFolders())
    {
        if (!System::IsDirectoryPath(folder.c_str()))
            continue;
        char* absolute = System::GetAbsolutePathName(folder.c_str());
        const std::string result = absolute != nullptr ? absolute : folder;
        delete[] absolute;
        return result;
    }
    return std::string();
}

const char* GetDefaultVST2Folder()
{
    static const std::string folder = FindDefaultVST2Folder();
    return folder.c_str();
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
