#pragma once

// The product's GUI factory entries: a new skin editor per plug-in instance,
// owned by the caller (the plug-in model). The plug-in factory asks for one
// only when the product's default skin exists.

#include "datamodel/description/PluginFromCoreSettings.h"
#include "plugingui/editor/PluginGUIInterfaces.h"

namespace Orvel::Audio::Plugin
{

ICustomPluginGUI* CreateCustomPluginSkinGUI();
IPluginGUI* CreatePluginSkinGUI();
// The editor creator of a built-in component's shared factory.
IPluginGUI* CreatePluginSkinGUIForRecord(const PluginFromCoreSettings& record);

} // namespace Orvel::Audio::Plugin
