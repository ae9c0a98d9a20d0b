#pragma once

// Registration of the skin's plug-in slot ("load_plugin_action",
// "PluginHost::ShowPluginMenu") and helper actions ("PluginHost::LoadPluginPreset"
// and the eight others) for the plug-in editor's host-action hook.

namespace Orvel::AppEngine
{
class ICustomAppModel;
}
namespace Orvel::Core
{
class ICapture;
class ICommand;
} // namespace Orvel::Core

namespace Orvel::Audio::PluginHost
{

// The type names, in registration order; null-terminated.
extern const char* const kPluginHelperActionTypes[];

// Registers one new factory per type name on `target`, which owns them from
// then on (a name already taken keeps its factory); answers how many were taken.
int RegisterPluginHelperActionFactories(AppEngine::ICustomAppModel& target);

// The plug-in editor's host-action hook: registers the slot under both names
// (the skin's capture as its host lock, the change command as its host
// notifier) and the helper actions on the editor's registry.
void RegisterPluginHostActionFactories(AppEngine::ICustomAppModel& target, Core::ICapture& skinCapture,
                                       Core::ICommand& hostedPluginChanged);
// Installs RegisterPluginHostActionFactories as the editors' hook (any thread).
void InstallPluginHostActionFactoriesHook();

} // namespace Orvel::Audio::PluginHost
