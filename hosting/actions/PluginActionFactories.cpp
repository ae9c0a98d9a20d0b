/*
 * Puts the factories for the skin's hosted plug-in actions on an editor's action registry. The
 * editor side receives one function as a hook; when that function runs, it registers the slot
 * factory under two names and then walks a name table for the helper actions. The table and the
 * switch that makes the factories are joined by position alone, so they have to change together.
 */
#include "hosting/actions/PluginActionFactories.h"

#include "hosting/actions/PluginLearnActions.h"
#include "hosting/actions/PluginListActions.h"
#include "hosting/actions/PluginParamActions.h"
#include "hosting/scan/ScanPluginsAction.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "plugingui/editor/PluginHostActionHook.h"
#include "skin/factory/ActionFactoryRegistry.h"

#include <memory>

namespace Orvel::Audio::PluginHost
{

// A name's position is the number the switch below receives: position 6, TogglePluginParamLearn,
// gives CLearnPluginParameterActionFactory. The null entry ends the registration loop, so new
// names go before it.
const char* const kPluginHelperActionTypes[] = {
    "PluginHost::LoadPluginPreset",
    "PluginHost::ListPluginParameters",
    "PluginHost::PluginParameterDisplayChangedCallback",
    "PluginHost::GetPluginParameterPositionsCount",
    "PluginHost::PluginParameterStringToPosition",
    "PluginHost::PluginParameterPositionToString",
    "PluginHost::TogglePluginParamLearn",
    "PluginHost::TogglePluginParamsAssign",
    "PluginHost::ScanPlugins",
    nullptr,
};

namespace
{

AppEngine::ICustomActionFactory* NewPluginHelperActionFactory(int which)
{
    switch (which)
    {
    case 0:
        return new CLoadPluginPresetActionFactory();
    case 1:
        return new CListPluginParametersActionFactory();
    case 2:
        return new CPluginParameterDisplayChangedCallbackActionFactory();
    case 3:
        return new CPluginParameterGetPositionsCountActionFactory();
    case 4:
        return new CPluginParameterStringToValueActionFactory();
    case 5:
        return new CPluginParameterValueToStringActionFactory();
    case 6:
        return new CLearnPluginParameterActionFactory();
    case 7:
        return new CAssignPluginParametersActionFactory();
    case 8:
        return new CScanPluginsActionFactory();
    // A table name without a case of its own would end up here and be registered with a null
    // factory.
    default:
        return nullptr;
    }
}

} // namespace

int RegisterPluginHelperActionFactories(AppEngine::ICustomAppModel& target)
{
    int taken = 0;
    for (int i = 0; kPluginHelperActionTypes[i] != nullptr; ++i)
    {
        // A refused name is left out of the count and the loop goes on, so the result lies between
        // 0 and 9.
        if (target.RegisterActionFactory(kPluginHelperActionTypes[i], NewPluginHelperActionFactory(i), true))
        {
            ++taken;
        }
    }
    return taken;
}

void RegisterPluginHostActionFactories(AppEngine::ICustomAppModel& target, Core::ICapture& skinCapture,
                                       Core::ICommand& hostedPluginChanged)
{
    // Both slot names make the same slot with the same host objects.
    auto hostObjects = std::make_shared<CSlotHostObjects>(skinCapture, hostedPluginChanged);
    target.RegisterActionFactory("load_plugin_action", new CLoadAudioPluginActionFactory(hostObjects), true);
    target.RegisterActionFactory("PluginHost::ShowPluginMenu", new CLoadAudioPluginActionFactory(hostObjects), true);
    RegisterPluginHelperActionFactories(target);
}

void InstallPluginHostActionFactoriesHook()
{
    // Only the function's address is handed over here; registration waits until the hook is
    // called.
    Plugin::SetPluginHostActionFactoriesHook(&RegisterPluginHostActionFactories);
}

} // namespace Orvel::Audio::PluginHost
