#pragma once

// The processing face of a hosted VST 2 effect: speaker arrangements, rate
// and block size negotiated at Init, the host's streams handed to the
// effect's single-precision replacing process function (directly when
// contiguous), MIDI in through the event list and out through the host
// callback, the effect's time information kept current, and a bypass
// delayed by the effect's latency for effects that cannot bypass themselves.
//
// Threads: Process on the audio thread; Init, Start and Stop from the owner,
// SetBypass from any thread. The effect may send MIDI from any thread: events sent outside a
// block wait in a pending buffer and reach the next block's MIDI output.
// Nothing that changes the effect meets processReplacing. Every block holds
// one lock, which a change from another thread holds too:
// - Parameter values set on another thread while audio runs wait for the top
//   of the next block; when no block ran for a while (or the processor is
//   stopped) they are given at once, under the lock.
// - Every other change of the effect's state (IVSTEffectChanges: programs,
//   names, chunks, the values of program images; the effect's own bypass)
//   waits for a block in progress and then holds the lock until it is done;
//   with no block running it is made at once. Values that waited go to the
//   effect as a change takes the lock and again as it lets it go.
// The audio thread never waits for another thread: a real-time block that
// finds the lock held (or a change waiting for it) passes its input through
// as the bypass does (silence for an effect that bypasses itself), and its
// MIDI input waits for the effect's next block, at the block's start. An
// offline block (block.offline) waits instead: for the changes waiting to
// take the lock, then for the change in progress.
// The outermost change of a thread is one state change: each parameter value
// it moved fires its value-changed event once, on that thread, after the
// change lets the lock go (Hosting::CStateChangeReport); a program's new name
// alone moves no value and is none. A bypass
// the audio thread sets between blocks while a change holds the lock goes to
// the effect as the change lets it go (or at the top of the next block).

#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/filters/LatencyDelayLines.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "hosting/vst2/VSTEffectChanges.h"
#include "hosting/vst2/VSTHostParams.h"
#include "hosting/vst2/VSTMIDITarget.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Orvel::Audio::VSTHost
{

class CVSTAudioProcessor : public virtual Plugin::IAudioProcessor,
                           public virtual IVSTEffectChanges,
                           private IVSTParamGate
{
public:
    // Slices of blocks when no maximum block size was configured.
    static constexpr int kDefaultBlockSize = 1024;
    // How long after the start of the last block the audio counts as running.
    // Past it a value goes to the effect at once; only the rare block that
    // starts meanwhile passes through.
    static constexpr double kAudioIdleNanoseconds = 250e6;

    CVSTAudioProcessor(AEffect* effect, VSTHostCallbackProc host);
    ~CVSTAudioProcessor() override;
    CVSTAudioProcessor(const CVSTAudioProcessor&) = delete;
    CVSTAudioProcessor& operator=(const CVSTAudioProcessor&) = delete;

    // Waits for a block in progress on another thread, as the plug-in ends: before its
    // effect closes (a listener may destroy the plug-in from a change a block handed over,
    // while that block still runs).
    void EndProcessing();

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

    // IVSTEffectChanges, from threads other than the audio thread, which
    // never waits for them (each change on its own is one group).
    void BeginChanges() override;
    void EndChanges() override;
    void SetProgram(int program) override;
    void SetProgramName(char* name) override;
    void SetChunk(bool program, void* data, intptr_t size) override;
    void SetParameter(int index, float value) override;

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
    bool IsAudioThread() const override { return m_audioThread.load() == std::this_thread::get_id(); }
    bool AudioRecentlyRunning() const;
    // Takes the lock (waiting for a block in progress, with `wait`, else only
    // when it is free); true: the caller owes one Leave. Re-entrant.
    bool Enter(bool wait);
    void Leave();
    // Leave at the end of the outermost state change: the change, ended (its
    // moved values read back after what waited reached the effect), to be
    // left by the caller once the lock is free.
    std::unique_ptr<Hosting::CStateChangeScope> LeaveStateChange();
    // Off the audio thread, the outermost holder gives the effect what waited.
    void ApplyBeforeLeaving();
    void Unlock();
    // Gives the effect what waited for the lock: a bypass, then parameter values.
    void ApplyPendingLocked();
    void NoteBlock();
    void PassBlock(Plugin::CAudioProcessData& block);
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
    // Held by every block, by a value given to the effect off the audio
    // thread and by a change of the effect's state.
    System::CCriticalSection m_processLock;
    // The thread that holds it and how often (written only by that thread).
    std::atomic<std::thread::id> m_holder{};
    int m_holderDepth = 0;
    // Changes waiting for the lock: real-time blocks meanwhile pass through
    // instead of taking it first; offline blocks wait until they took it.
    std::atomic<int> m_changesWaiting{0};
    std::mutex m_offlineWaitMutex;
    std::condition_variable m_changeTookLock;
    // Nested changes of the thread that holds the lock, and its outermost change while it runs.
    int m_changeDepth = 0;
    std::unique_ptr<Hosting::CStateChangeScope> m_stateChange;
    // A bypass set on the audio thread while a change held the lock (-1: none).
    std::atomic<int> m_pendingBypass{-1};
    CVSTDirectEffectChanges m_effectCalls;
    // The thread of the last block and when it started (0: none since Start).
    std::atomic<std::thread::id> m_audioThread{};
    std::atomic<double> m_lastBlockStart{0.0};
    // The play, record and cycle states the effect last saw (kVstTransport* bits).
    int m_lastTransportState = 0;
};

} // namespace Orvel::Audio::VSTHost
