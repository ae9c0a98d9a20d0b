#pragma once

// Registration of the skin's plug-in helper actions under their type names
// ("PluginHost::LoadPluginPreset" and the seven others), for the plug-in
// editor's host-action hook.

namespace Orvel::AppEngine
{
class ICustomAppModel;
}

namespace Orvel::Audio::PluginHost
{

// The type names, in registration order; null-terminated.
extern const char* const kPluginHelperActionTypes[];

// Registers one new factory per type name on `target`, which owns them from
// then on (a name already taken keeps its factory); answers how many were taken.
int RegisterPluginHelperActionFactories(AppEngine::ICustomAppModel& target);

} // namespace Orvel::Audio::PluginHost
