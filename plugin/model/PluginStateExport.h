#pragma once

// What a skin sees of the running plug-in: named objects of its skin model
// under "dsp." (sample rate, block size, I/O configuration, channel and bus
// counts, latency, the engine's running state and transport, the CPU load, the
// DSP state, and every DSP input and output as "dsp.input<i>" and so on) and
// under "midi." (the last message received and every MIDI CC assignment).
// Each is a timer proxy on the model's timer provider that mirrors a source of
// the plug-in or the engine, so the skin never calls audio-side objects from
// its own thread; writable ones pass the skin's writes to their source at once.

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::AppEngine
{
class ISkinModel;
class ISkinModelExposure;
} // namespace Orvel::AppEngine

namespace Orvel::Audio::Plugin
{

class IPluginGUIConnections;
class CConstMIDICCMessageTimerProxy;

// Creates and registers the objects whose identifier the filter (when given)
// accepts and whose source exists; everything created belongs to the model.
// The callbacks (each may be null) run when the skin changes a MIDI CC
// assignment of an input or an output parameter. `polling` is handed to every
// parameter proxy (proxies over sources without change events always poll).
// The sources must outlive the model. Nothing when the model has no timer
// provider.
void ExportPluginState(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                       AppEngine::ISkinModelExposure* filter, Core::ICommand* inputSettingsCallback,
                       Core::ICommand* outputSettingsCallback, bool polling);

// Hands the proxy to the model, which deletes it with itself.
void AdoptMIDICCMessageProxy(AppEngine::ISkinModel& model, CConstMIDICCMessageTimerProxy* proxy);

} // namespace Orvel::Audio::Plugin
