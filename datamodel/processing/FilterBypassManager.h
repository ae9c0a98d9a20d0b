#pragma once

// Stands between a composer and one processor and turns the processor's bypass
// switch into a click-free transition: a linear gain ramp between the
// processed (wet) and the unprocessed (dry) signal over a fade time. The dry
// signal is delayed by the processor's latency, so bypassing never changes the
// latency. While bypassed the processor keeps receiving silence, so its tail
// rings out into the output or is dropped, as it asks; MIDI input may pass
// straight to the MIDI output.
//
// Calling order: construct; SetBypass at any time; Init after the processor's
// own Init (and after each re-initialisation); SetFadeTime; then per block
// SetBypass with the current switch position and Process or
// ProcessSilentInput; Reset whenever the composer resets.
//
// Threads: every operation runs on the thread that processes the composer's
// blocks. After Init with a maximum block size, blocks up to that size
// allocate nothing (unless the processor's latency grows), take no lock and
// log nothing.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/MIDIEvent.h"

namespace Orvel::Audio::DSP
{

class IFilter;
class IIOConfiguration;
struct CAudioBlock;

class CFilterBypassManagerBase
{
public:
    CFilterBypassManagerBase& operator=(const CFilterBypassManagerBase&) = delete;
    virtual ~CFilterBypassManagerBase() = default;

    // Binds the processor (not owned), tells it its bypass state and sizes the
    // buffers for blocks of up to maxBlockSize samples; ends steady in the
    // state given by the last SetBypass.
    void Init(IFilter* filter, double sampleRate, int maxBlockSize);
    // Binds another processor of the same configuration without preparing
    // anything (for copies of a composer whose children were cloned).
    void BindFilter(IFilter* filter) { m_filter = filter; }
    // Fade duration in ms. Not positive (or no sample rate yet): transitions are
    // instantaneous, and a running one ends at once. A fade lasts at least as
    // many samples as the latency.
    void SetFadeTime(double ms);
    // Forwards the state to the processor each time. Once a non-empty block has
    // been processed, a change starts a fade (or reverses the running one from
    // its current gain); before that it takes effect at once.
    void SetBypass(bool bypassed);
    // When true the dry path is silence, so a bypassed processor contributes nothing.
    void SetSilentDryPath(bool silentDry) { m_silentDry = silentDry; }
    // Ends any fade in the steady state of the current switch position; the
    // delay lines keep their content.
    void Reset();

    // In place of the processor's Process. block.inputs must be set (it may
    // hold no streams); blocks without input go through ProcessSilentInput.
    void Process(CAudioBlock& block);
    // In place of the processor's ProcessSilentInput; the processor's last
    // silent result as seen by the manager.
    bool ProcessSilentInput(CAudioBlock& block);

    // The processor's latency as read at Init or at the last block.
    int GetLatency() const { return m_latency; }
    bool KeepsTailWhenBypassed() const;
    // Steady bypassed and nothing of the processor left to hear.
    bool IsFullyBypassed() const;

    bool IsBypassed() const { return !m_active; }
    // No fade in progress.
    bool IsSteady() const { return m_steady != 0; }
    // Steady, running, and without a dry history to keep (no latency, or a
    // silent dry path): blocks go straight to the processor and the manager
    // keeps nothing of them, so its output is the processor's own.
    bool IsPassingThrough() const { return m_steady == 1 && m_active && (m_latency == 0 || m_silentDry); }
    // A fade of the manager's own is running, or the bound processor reports a
    // change of its own (IFilter::IsTransitionActive).
    bool IsTransitionActive() const;
    // Ramp position: 1 fully processed, 0 fully bypassed.
    float GetGain() const { return m_gain; }
    // Gain change per sample; positive while active, negative while bypassed.
    float GetStep() const { return m_step; }

    // A block with samples went through Process since Init or Reset. The
    // parallel filter sets it itself before each block of its own manager.
    bool started = false;

protected:
    // The work buffers belong to the derived class.
    explicit CFilterBypassManagerBase(CDynamicAudioStreams& workBuffers);
    // Copies the state, the delay lines and the mapping; uses other work buffers.
    CFilterBypassManagerBase(const CFilterBypassManagerBase& other, CDynamicAudioStreams& workBuffers);

    // The dry signal of n samples: the source (or silence) delayed by the
    // latency and mapped to the processor's channel layout.
    const Core::IConstVector<IAudioStream>& GetDryInput(const Core::IConstVector<IAudioStream>* source, int n);

private:
    struct CPrepared;

    CPrepared Prepare(CAudioBlock& block, const Core::IConstVector<IAudioStream>* drySource);
    // Reads the processor's latency; a change re-derives the fade step.
    void RefreshLatency();
    void SizeWorkBuffers(int count, int n, bool silent);
    // The dry input to the outputs (plus the tail when kept) while steady bypassed.
    void OutputBypassed(CAudioBlock& block, CPrepared& prepared);
    const Core::IConstVector<IAudioStream>& MapDryInput(const IIOConfiguration& configuration,
                                                        const Core::IConstVector<IAudioStream>* source,
                                                        int n);
    void OutputTransition(CAudioBlock& block, const Core::IConstVector<IAudioStream>& dry, bool tailMode);
    void DelaySource(const Core::IConstVector<IAudioStream>* source, int inputs, int n);

    CDynamicAudioStreams* m_workBuffers;
    double m_sampleRate = 0.0;
    int m_steady = 1;
    float m_gain = 0.0f;
    float m_step = 0.0f;
    double m_fadeTimeMs = 0.0;
    bool m_active = true;
    IFilter* m_filter = nullptr;
    CEmptyStreams m_silence{1, 1};
    CDynamicAudioStreams m_delayLines;
    Core::TConstVectorMapper<IAudioStream, Core::IConstVector<IAudioStream>> m_dryMapper;
    int m_latency = 0;
    bool m_silentDry = false;
    bool m_lastSilentResult = false;

    // What a bypassed processor receives in place of the block's MIDI.
    MIDI::CMIDIEventCollection m_noMIDIEvents;
    MIDI::CDummyMidiTarget m_dropMIDI;
};

// The manager with its own work buffers.
class CFilterBypassManager : public Core::THolder<CDynamicAudioStreams>, public CFilterBypassManagerBase
{
public:
    CFilterBypassManager() : CFilterBypassManagerBase(GetHeld()) {}
    // Starts with empty work buffers of its own and a copy of everything else
    // (the processor binding included).
    CFilterBypassManager(const CFilterBypassManager& other)
        : THolder(), CFilterBypassManagerBase(other, GetHeld())
    {
    }
    ~CFilterBypassManager() override = default;
};

} // namespace Orvel::Audio::DSP
