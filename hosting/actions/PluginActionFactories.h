#pragma once

// Registration of the skin's plug-in helper actions under their type names
// ("PluginHost::LoadPluginPreset" and the seven others), for the plug-in
// editor's host-action hook.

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

// The plug-in editor's host-action hook: registers the helper actions on the
// editor's registry (they need neither the skin's capture nor the change command).
void RegisterPluginHostActionFactories(AppEngine::ICustomAppModel& target, Core::ICapture& skinCapture,
                                       Core::ICommand& hostedPluginChanged);
// Installs RegisterPluginHostActionFactories as the editors' hook (any thread).
void InstallPluginHostActionFactoriesHook();

} // namespace Orvel::Audio::PluginHost
