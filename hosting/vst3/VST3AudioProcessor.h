#pragma once

// The processing face of a hosted VST 3 plug-in. At construction it discovers
// the I/O configurations of the class (cached per class) and finds the bypass
// and program-change parameters; Init applies a configuration's speaker
// arrangements and activates buses; Process runs blocks in sub-blocks (1024
// samples when no maximum block size was given) with the parameters that
// changed since the last block, MIDI in as events or (controllers, pitch bend,
// channel pressure, program changes) as parameter points, MIDI and parameter
// changes out, and the transport as the process context. A plug-in without
// its own bypass parameter is bypassed through latency delay lines.
//
// Threads: build (and destroy) on the GUI thread only: the update invoker
// attaches to the building thread, and parameter values reach the controller
// on it (at once there, else through a refresh posted every 20 ms at most).
// Process runs on the audio thread under the processing lock. The processors
// share one message-loop thread whose tick (every 150 ms) fires the tick
// event and, after 1.5 s without a block, sends parameter edits to the
// plug-in in zero-sample process calls (never waiting for the audio thread).

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "datamodel/processing/AudioStream.h"
#include "dsp/filters/LatencyDelayLines.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "hosting/vst3/VST3HostParams.h"
#include "hosting/vst3/VST3IODiscovery.h"
#include "hosting/vst3/VST3MIDIEvents.h"
#include "platform/vst3/VST3Controller.h"
#include "platform/vst3/VST3EventList.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <atomic>
#include <string>
#include <vector>

namespace Orvel::System
{
class CMessageLoopThread;
}

namespace Orvel::Audio::VST3Host
{

class CVST3AudioProcessor : public virtual Plugin::IAudioProcessor, public virtual IThreadUpdateNotifier
{
public:
    // Sub-blocks when no maximum block size was configured.
    static constexpr int kDefaultBlockSize = 1024;
    static constexpr int kTickPeriodMs = 150;
    static constexpr int kRefreshPeriodMs = 20;
    // Ticks without a block after which edits go out in zero-sample calls.
    static constexpr int kIdleTicks = 10;

    // Takes a reference of each interface (the controller may be null).
    // GUI thread only (asserted).
    CVST3AudioProcessor(Platform::VST3::IAudioProcessor* processor, Platform::VST3::IComponent* component,
                        Platform::VST3::IEditController* controller, const char* classIdText);
    ~CVST3AudioProcessor() override;
    CVST3AudioProcessor(const CVST3AudioProcessor&) = delete;
    CVST3AudioProcessor& operator=(const CVST3AudioProcessor&) = delete;

    const DSP::IProcessInfo& GetProcessInfo() const override { return m_description->GetProcessInfo(); }
    // The configuration chosen by Init, else the main one.
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
    int GetTailSize() const override;
    int GetLatency() const override;
    void Init(double sampleRate, const Plugin::CAudioInitSettings& settings) override;
    void Start() override;
    void Process(Plugin::CAudioProcessData& block) override;
    void Reset() override;
    void Stop() override;
    // Through the plug-in's bypass parameter when it has one (its maximum or
    // minimum), else through the delay lines; the event fires once per change.
    void SetBypass(bool bypass) override;
    bool IsBypassed() const override { return m_bypassed.load(); }
    Core::IEventProvider* GetBypassChangedEvent() override { return &m_bypassChanged; }
    Plugin::CParamObjects& GetParams() override { return m_params; }
    const Plugin::CConstParamObjects& GetConstParams() const override { return m_params; }
    Plugin::CStringObjects* GetStrings() override { return nullptr; }
    const Plugin::CConstStringObjects* GetConstStrings() const override { return nullptr; }
    // A plain value for the parameter at that index; refused (nothing reaches
    // the plug-in) for a read-only one.
    void SetParamValue(int index, double value) override;
    // After the plug-in took a state (a record, a preset file) on the update
    // thread: every parameter takes the controller's value, dropping pending
    // ones; a value the state changed counts as sent (the processing side has it
    // from the state), so that setting a parameter back to its value before the
    // restore reaches the plug-in. Value-changed fires for the exposed ones
    // that changed.
    void TakeRestoredValues();

    bool IsUpdateThread() const override;
    int RequestUpdate() override;

    // Stops the timers, detaches the parameters and releases the plug-in's
    // interfaces (the adapter calls it before the plug-in goes; destruction too).
    void Shutdown();
    // Fired on the message-loop thread at every tick.
    Core::IEventProvider& GetTickEvent() { return m_tickEvent; }
    CVST3HostParamsAdapter& GetParamsAdapter() { return m_params; }
    const CVST3ProcessDescription& GetDescription() const { return *m_description; }
    int GetBypassParamIndex() const { return m_bypassIndex; }

private:
    void ScanUnitsAndParameters();
    void UpdateBypassFromController();
    bool CollectChangedParameters();
    void AddParameterPoint(Platform::VST3::ParamID id, int offset, double value);
    bool ConvertMIDIInput(const MIDI::IConstMIDIEvent& event, int offset);
    void BuildContext(const Plugin::CAudioProcessData& block);
    void AdvanceContext(int samples);
    void SendMIDIOutput(MIDI::IMIDITarget* output, int blockOffset);
    void TakeParameterOutput();
    void CallWithZeroSamples();
    void OnTick();
    void OnRefreshTimer();
    void OnRefresh();

    CVST3HostParamsAdapter m_params;
    Platform::VST3::TVST3Ptr<Platform::VST3::IAudioProcessor> m_processor;
    Platform::VST3::TVST3Ptr<Platform::VST3::IComponent> m_component;
    Platform::VST3::TVST3Ptr<Platform::VST3::IEditController> m_controller;
    Platform::VST3::TVST3Ptr<Platform::VST3::IMidiMapping> m_midiMapping;
    Platform::VST3::TVST3Ptr<Platform::VST3::CVST3EventList> m_inputEvents;
    CVST3MIDITarget m_midiTarget; // fills m_inputEvents
    Platform::VST3::TVST3Ptr<Platform::VST3::CVST3EventList> m_outputEvents;
    Platform::VST3::TVST3Ptr<Platform::VST3::CVST3ParameterChanges> m_inputChanges;
    Platform::VST3::TVST3Ptr<Platform::VST3::CVST3ParameterChanges> m_outputChanges;

    // Buses as Init arranged them: channel counts, and per channel the pointer
    // handed to the plug-in (advanced sub-block by sub-block).
    std::vector<Platform::VST3::AudioBusBuffers> m_inputBuses;
    std::vector<Platform::VST3::AudioBusBuffers> m_outputBuses;
    std::vector<Platform::VST3::AudioBusBuffers> m_zeroInputBuses;
    std::vector<Platform::VST3::AudioBusBuffers> m_zeroOutputBuses;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::vector<float*> m_zeroPointers;
    std::vector<char> m_outputDirect; // per output channel: the host's buffer was used
    std::vector<DSP::CDynamicAudioStream> m_streams;
    int m_eventInputBuses = 0;
    int m_eventOutputBuses = 0;

    const CVST3ProcessDescription* m_description = nullptr;
    int m_configurationIndex = -1; // of the description, -1 the main one
    int m_bypassIndex = -1;
    int m_programParams[16];
    std::vector<double> m_lastSent;
    double m_sampleRate = 44100.0;
    int m_maxBlockSize = 0;
    int m_processMode = Platform::VST3::kRealtime;
    Platform::VST3::ProcessContext m_context{};

    DSP::CLatencyDelayLines m_bypassDelays;
    bool m_started = false;
    std::atomic<bool> m_bypassed{false};
    System::CMTEventProvider m_bypassChanged;
    Core::TCommand<CVST3AudioProcessor> m_bypassListener{this, &CVST3AudioProcessor::UpdateBypassFromController};
    bool m_bypassListening = false;
    std::atomic<bool> m_settingBypass{false};

    System::CCriticalSection m_processLock;
    std::atomic<bool> m_audioActive{true};
    std::atomic<bool> m_processedSinceTick{false};
    int m_idleTicks = 0;
    std::atomic<bool> m_initialised{false};

    System::CMessageLoopThread* m_loop = nullptr;
    Core::TCommand<CVST3AudioProcessor> m_tickCommand{this, &CVST3AudioProcessor::OnTick};
    Core::TCommand<CVST3AudioProcessor> m_refreshTimerCommand{this, &CVST3AudioProcessor::OnRefreshTimer};
    bool m_timersRunning = false;
    System::CMTEventProvider m_tickEvent;
    GUI::CMainThreadInvoker m_updateInvoker;
    std::atomic<int> m_updateRequested{0};
    std::atomic<int> m_updatePosted{0};
    Core::TCommand<CVST3AudioProcessor> m_refreshCommand{this, &CVST3AudioProcessor::OnRefresh};
};

} // namespace Orvel::Audio::VST3Host
