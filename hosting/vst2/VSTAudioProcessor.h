#pragma once

// The processing face of a hosted VST 2 effect: speaker arrangements, rate
// and block size negotiated at Init, the host's streams handed to the
// effect's single-precision replacing process function (directly when
// contiguous), MIDI in through the event list and out through the host
// callback, the effect's time information kept current, and a bypass
// delayed by the effect's latency for effects that cannot bypass themselves.
//
// Threads: Process on the audio thread; Init, Start, Stop and SetBypass from
// the owner. The effect may send MIDI from any thread: events sent outside a
// block wait in a pending buffer and reach the next block's MIDI output.
// Parameter values set on another thread while audio runs wait for the top of
// the next block, so that setParameter never meets processReplacing; when no
// block ran for a while (or the processor is stopped) they are given at once,
// under the lock that every block holds.

#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/filters/LatencyDelayLines.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "hosting/vst2/VSTHostParams.h"
#include "hosting/vst2/VSTMIDITarget.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Orvel::Audio::VSTHost
{

class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor, private IVSTParamGate
{
public:
    // Slices of blocks when no maximum block size was configured.
    static constexpr int kDefaultBlockSize = 1024;
    // How long after the start of the last block the audio counts as running.
    // Past it a value goes to the effect at once; only the rare block that
    // starts meanwhile waits for that call.
    static constexpr double kAudioIdleNanoseconds = 250e6;

    CVSTAudioProcessor(AEffect* effect, VSTHostCallbackProc host);
    ~CVSTAudioProcessor() override;
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;

    const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_currentConfiguration; }
    // The effect's answer: 0 (unknown) gives -1, 1 (none) gives 0.
    int GetTailSize() const override;
    int GetLatency() const override;
    void Init(double sampleRate, const Plugin::CAudioInitSettings& settings) override;
    void Start() override;
    void Process(Plugin::CAudioProcessData& block) override;
    void Reset() override {}
    void Stop() override;
    void SetBypass(bool bypass) override;
    bool IsBypassed() const override;
    // Null when the effect bypasses itself: the host must then not delay it.
    Core::IEventProvider* GetBypassChangedEvent() override;
    Plugin::CParamObjects& GetParams() override { return m_params; }
    const Plugin::CConstParamObjects& GetConstParams() const override { return m_params; }
    Plugin::CStringObjects* GetStrings() override { return nullptr; }
    const Plugin::CConstStringObjects* GetConstStrings() const override { return nullptr; }
    void SetParamValue(int index, double value) override;

    // For the adapter and the host callback.
    CVSTHostParamsAdapter& GetParamsAdapter() { return m_params; }
    void SetExtensionsVersion(int version) { m_extensionsVersion = version; }
    // The effect asked for the time: from now on it is kept current.
    Platform::VST2::CVSTTimeInfo* GetTimeInfoRecord();
    // Events the effect sends (host opcode 8); true when every one was delivered.
    bool OnEffectEvents(const Platform::VST2::CVSTEvents* events);
    // The block size told to the effect: 1024 when none was configured.
    int GetBlockSizeForEffect() const;
    int GetProcessLevel() const { return m_processLevel.load(); }
    double GetSampleRate() const { return m_sampleRate.load(); }
    bool BypassesItself() const { return m_effectBypasses; }
    bool WantsTimeInfo() const { return m_wantsTimeInfo.load(); }

private:
    bool OpenDirect(bool wait) override;
    void CloseDirect() override;
    bool AudioRecentlyRunning() const;
    void ApplyPendingValuesLocked();
    void ProcessLocked(Plugin::CAudioProcessData& block);
    void PrepareChannelPointers(bool resetDelays);
    void UpdateTimeInfo(const Plugin::CAudioProcessData& block);
    void SetMIDIOutput(MIDI::IMIDITarget* output, bool inProcess);
    void CallEffect(int frames);
    void NegotiateArrangement(const Plugin::CAudioInitSettings& settings);

    CVSTHostParamsAdapter m_params;
    AEffect* m_effect;
    DSP::CProcessInfo m_processInfo;
    DSP::CIOConfiguration m_currentConfiguration;
    std::atomic<double> m_sampleRate{44100.0};
    DSP::CLatencyDelayLines m_bypassDelays;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    std::vector<DSP::CDynamicAudioStream> m_scratch;
    std::vector<char> m_outputInScratch;
    int m_blockSize = -1;
    CVSTEventList m_eventList;
    CVSTMIDITarget m_midiTarget;
    bool m_started = false;
    mutable std::atomic<bool> m_bypassed{false};
    System::CMTEventProvider m_bypassEvent;
    std::atomic<int> m_processLevel{0};
    System::CCriticalSection m_midiOutputLock;
    MIDI::IMIDITarget* m_midiOutput = nullptr;
    MIDI::CBufferMIDITarget m_pendingMIDI;
    bool m_inProcess = false;
    bool m_effectBypasses = false;
    std::atomic<bool> m_wantsTimeInfo{false};
    Platform::VST2::CVSTTimeInfo m_timeInfo{};
    int m_extensionsVersion = 0;
    // Held by every block, and by a value given to the effect off the audio thread.
    System::CCriticalSection m_processLock;
    // The thread of the last block and when it started (0: none since Start).
    std::atomic<std::thread::id> m_audioThread{};
    std::atomic<double> m_lastBlockStart{0.0};
    // The play, record and cycle states the effect last saw (kVstTransport* bits).
    int m_lastTransportState = 0;
};

} // namespace Orvel::Audio::VSTHost
