#include "hosting/common/PluginFolders.h"

#include "core/FolderList.h"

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

} // namespace Orvel::Audio::Hosting
