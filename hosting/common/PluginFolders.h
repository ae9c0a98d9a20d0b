#pragma once

// Where hosted plug-in modules are installed on this system, as folder lists.

#include <string>
#include <vector>

namespace Orvel::Audio::Hosting
{

// The VST 2 folders: $VST_PATH (items split at ':' or ';') when set, else
// ~/.vst, /usr/local/lib/vst and /usr/lib/vst.
std::vector<std::string> GetDefaultVSTFolders();
// The VST 3 folders: ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3.
std::vector<std::string> GetDefaultVST3Folders();
// The folders joined with ';', the form of the plug-in folder preferences.
std::string JoinPluginFolders(const std::vector<std::string>& folders);

} // namespace Orvel::Audio::Hosting
