/*
 * Three entries create the same skin editor class and differ only in the interface returned; the
 * record argument has no effect.
 */
#include "plugingui/editor/PluginGUIFactory.h"

#include "plugingui/editor/AudioPluginSkinGUI.h"

namespace Orvel::Audio::Plugin
{

ICustomPluginGUI* CreateCustomPluginSkinGUI()
{
    return new CAudioPluginSkinGUI;
}

IPluginGUI* CreatePluginSkinGUI()
{
    return new CAudioPluginSkinGUI;
}

IPluginGUI* CreatePluginSkinGUIForRecord(const PluginFromCoreSettings&)
{
    return new CAudioPluginSkinGUI;
}

} // namespace Orvel::Audio::Plugin
