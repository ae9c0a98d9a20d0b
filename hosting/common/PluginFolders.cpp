#include "hosting/common/PluginFolders.h"

#include "core/CharString.h"
#include "core/Paths.h"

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
        AppendPluginFolders(std::string(home) + "/." + name, ";", folders);
    AppendPluginFolders("/usr/local/lib" + suffix + ";/usr/lib" + suffix, ";", folders);
    return folders;
}

} // namespace

void AppendPluginFolders(const std::string& text, const char* separators, std::vector<std::string>& folders)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        Core::CCharString item(text.substr(start, end - start).c_str());
        Core::NormalizePath(item);
        if (item.GetLength() > 0)
            folders.emplace_back(item.GetString());
        start = end + 1;
    }
}

std::vector<std::string> GetDefaultVSTFolders()
{
    if (const char* env = std::getenv("VST_PATH"); env != nullptr && env[0] != '\0')
    {
        std::vector<std::string> folders;
        AppendPluginFolders(env, ":;", folders);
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
