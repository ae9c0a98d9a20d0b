#pragma once

// The distortion filter as a built-in plug-in: one run-time factory per
// process, registered on first demand under kFraymaxPluginId in the category
// of built-in plug-ins, and unregistered at process exit. Each plug-in holds a
// stereo CFraymax built without meters, in a "Builtin" plug-in model whose
// settings all instances share (key "Zentrik's Pentrel/Zentrik's Fraymax";
// "global.pref" in the user settings folder under "Components/Zentrik's
// Fraymax/"). The plug-in has no editor of its own.
//
// Threads: registration is a thread-safe one-time initialisation.

#include "datamodel/description/PackageInfo.h"

namespace Orvel::PluginsFilters
{

inline constexpr char kFraymaxPluginId[] = "{8300D5A8-377C-4401-B116-976C041C3835}";

// Maker "Zentrik", package "Zentrik's Pentrel", component "Zentrik's Fraymax".
const Audio::Plugin::IPackageInfo& FraymaxPackage();

// Registers the factory the first time; kFraymaxPluginId, or null when the
// registry refused it (another factory holds the identifier).
const char* RegisterFraymaxPlugin();

} // namespace Orvel::PluginsFilters
