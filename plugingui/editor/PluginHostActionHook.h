#pragma once

// The hook through which the plug-in host adds its custom action factories
// ("load_plugin_action" and the "PluginHost::" actions) to every editor when
// the editor's connections are set. The hosting code installs it once; until
// then editors register none of these factories.

namespace Orvel::Core
{
class ICapture;
class ICommand;
} // namespace Orvel::Core

namespace Orvel::AppEngine
{
class ICustomAppModel;
}

namespace Orvel::Audio::Plugin
{

// Registers the host's factories on `target` (the editor's registry, which
// owns what it is given). `skinCapture` is the capture face of the skin's data
// object and `hostedPluginChanged` the command to run when a hosted plug-in
// changes; both outlive the factories' use by the editor's skins.
using PluginHostActionFactoriesHook = void (*)(AppEngine::ICustomAppModel& target, Core::ICapture& skinCapture,
                                              Core::ICommand& hostedPluginChanged);

// Null removes the hook. Any thread; the editors read it when connections are set.
void SetPluginHostActionFactoriesHook(PluginHostActionFactoriesHook hook);
PluginHostActionFactoriesHook GetPluginHostActionFactoriesHook();


} // namespace Orvel::Audio::Plugin
