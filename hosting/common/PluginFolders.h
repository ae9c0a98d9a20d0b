#pragma once

// Where hosted plug-in modules are installed on this system, as folder lists.

#include "datamodel/capture/base/CaptureInterfaces.h"

#include <string>
#include <vector>

namespace Orvel::Runtime
{
class INamedObjectsFactory;
}

namespace Orvel::Audio::Hosting
{

using CPluginFoldersPreference = DataModel::Objects::IConstCaptureString;

// The VST 2 folders, each once, in this order: the items of $LXVST_PATH, then
// of $VST_PATH (split at ':' or ';'), then ~/.lxvst, /usr/local/lib/lxvst,
// /usr/lib/lxvst, ~/.vst, /usr/local/lib/vst and /usr/lib/vst.
std::vector<std::string> GetDefaultVSTFolders();
// The VST 3 folders: ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3.
std::vector<std::string> GetDefaultVST3Folders();
// The folders joined with ';', the form of the plug-in folder preferences.
std::string JoinPluginFolders(const std::vector<std::string>& folders);

// The folders of GetDefaultVSTFolders that exist, made absolute, each once,
// in that order: a folder that a path before reaches already (a link, as
// when a distribution links /usr/lib/lxvst to /usr/lib/vst) is left out.
// Worked out afresh at each call (a package may have been installed since
// the last).
std::vector<std::string> FindDefaultVST2Folders();
// What stands for the VST 2 folders preference when there is none: the
// existing default folders joined with ';', or all of them when none exists.
std::string GetDefaultVST2FolderList();
// The extension of VST 2 module files, without the dot ("so").
const char* GetVST2ModuleExtension();
// The VST 2 folders preference of the host's named objects: the read-only
// string "vst_plugins_paths_x64", else "vst_plugins_path"; null when the
// factory has neither. The caller deletes the answer.
CPluginFoldersPreference* FindVSTPluginsFolderObject(const Runtime::INamedObjectsFactory& global);

} // namespace Orvel::Audio::Hosting
