/*
 * Drives one processor's blocks along a path chosen from a small ramp state: the steady flag, the
 * target state, the gain and a signed step per sample. Steady and active blocks reach the
 * processor directly, or through Prepare when a delayed dry history must be kept; steady bypassed
 * blocks go to OutputBypassed, and the rest are mixed in OutputTransition. SetBypass only arms or
 * reverses the ramp, and the block calls advance it until it hits 0 or 1. Init has to bind the
 * processor before the dry path can be built, because the channel layout and latency are read from
 * it. The work buffers, delay lines and dry mapper are shared by these paths and overwritten from
 * block to block.
 */
#include "datamodel/processing/FilterBypassManager.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/ProcessInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvel::Audio::DSP
{

namespace
{
using CConstStreams = Core::IConstVector<IAudioStream>;

// 1 / (sampleRate x ms x 0.001) with 0.001 taken in single precision.
constexpr double kMsToStepNumerator = 999.999952502551;

// Reads n samples of a stream into target; silence past its end or when it has no buffer.
void ReadSamples(const IAudioStream& stream, float* target, int n)
{
    const float* source = stream.GetConstBuffer();
    // A silent stream counts as having no samples, so its buffer content is ignored and the target
    // is zero-filled. With n = 512 and a stream of 200 samples, 200 are copied and 312 are zeroed.
    const int available = source != nullptr && !stream.IsSilent() ? std::min(n, stream.GetSamplesCount()) : 0;
    const int stride = stream.GetStride();
    // Stride 1 means contiguous samples and one block copy; otherwise sample k is read at k *
    // stride. The count is clamped at 0 because a negative one would turn into a huge size_t.
    if (stride == 1)
        std::memcpy(target, source, sizeof(float) * static_cast<std::size_t>(std::max(available, 0)));
    else
        for (int k = 0; k < available; ++k)
            target[k] = source[static_cast<std::ptrdiff_t>(k) * stride];
    std::fill(target + std::max(available, 0), target + n, 0.0f);
}
} // namespace

// What Prepare works out for one block. It is valid for that block only, since dry may point to
// the caller's streams or to members that the next Prepare rewrites.
struct CFilterBypassManagerBase::CPrepared
{
    // A shallow copy: its stream pointers and MIDI ends can be redirected for the processor while
    // the host's block stays as it was.
    CAudioBlock copy;
    const CConstStreams* dry = nullptr;
    bool tailMode = false;
    // The processor's configuration, looked up once for the block.
    const IIOConfiguration* configuration = nullptr;
};

CFilterBypassManagerBase::CFilterBypassManagerBase(CDynamicAudioStreams& workBuffers) : m_workBuffers(&workBuffers)
{
}

// A fade in progress is copied with its gain and step, so the copy continues from the same point.
// The processor pointer is copied too and refers to the same processor until BindFilter replaces
// it.
CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& other,
                                                   CDynamicAudioStreams& workBuffers)
    : started(other.started), m_workBuffers(&workBuffers), m_sampleRate(other.m_sampleRate),
      m_steady(other.m_steady), m_gain(other.m_gain), m_step(other.m_step), m_fadeTimeMs(other.m_fadeTimeMs),
      m_active(other.m_active), m_filter(other.m_filter), m_silence(other.m_silence),
      m_delayLines(other.m_delayLines), m_dryMapper(other.m_dryMapper), m_latency(other.m_latency),
      m_silentDry(other.m_silentDry), m_lastSilentResult(other.m_lastSilentResult)
{
    // Mapped channels of the other's own streams become this copy's.
    auto& items = m_dryMapper.GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        if (items[i].source == &other.m_delayLines)
            items[i].source = &m_delayLines;
        else if (items[i].source == &other.m_silence)
            items[i].source = &m_silence;
    }
}

void CFilterBypassManagerBase::Init(IFilter* filter, double sampleRate, int maxBlockSize)
{
    m_filter = filter;
    m_sampleRate = sampleRate;
    if (filter != nullptr)
    {
        // Sent even when the state has not changed, as the processor may have been bound just now.
        filter->SetBypassed(!m_active);
        m_latency = filter->GetLatency();
        const IIOConfiguration& configuration = filter->GetCurrentIOConfiguration();
        const int inputs = configuration.GetInputs().GetCount();
        const int outputs = configuration.GetOutputs().GetCount();
        const int widest = std::max(inputs, outputs);

        m_workBuffers->GetVector().SetCount(widest, false);
        m_delayLines.GetVector().SetCount(inputs, true);
        m_dryMapper.GetItems().SetCount(widest, true);
        for (int i = 0; i < m_delayLines.GetCount(); ++i)
        {
            CDynamicAudioStream& line = m_delayLines.GetVector()[i];
            // Each line holds the latency's history followed by one block: a latency of 64 and
            // blocks of up to 512 give 576 samples. Reserving the full length here keeps
            // DelaySource from having to grow the line during processing.
            line.SetSamplesCount(maxBlockSize < 1 ? m_latency : maxBlockSize + m_latency, false);
            line.ZeroSamples();
        }
        if (maxBlockSize >= 1)
            for (int i = 0; i < widest; ++i)
                m_workBuffers->GetVector()[i].SetSamplesCount(maxBlockSize, false);
    }
    MarkStreamsSilent(m_silence);
    // Must follow the latency reading, which limits the step, and precede Reset, which then sets
    // the gain to the end point of the current state.
    SetFadeTime(m_fadeTimeMs);
    Reset();
}

void CFilterBypassManagerBase::SetFadeTime(double ms)
{
    m_fadeTimeMs = ms;
    // NaN needs its own test because every ordered comparison with it is false.
    if (m_sampleRate <= 0.0 || ms <= 0.0 || std::isnan(ms))
    {
        m_steady = 1;
        m_step = 0.0f;
        return;
    }
    // Step size for a ramp over the whole fade time: 10 ms at 48000 Hz gives about 1/480 per
    // sample. A latency of 960 samples would lower that to 1/960, so the fade then takes 960
    // samples.
    m_step = static_cast<float>(kMsToStepNumerator / (m_sampleRate * ms));
    if (m_latency > 0)
        m_step = std::min(m_step, 1.0f / static_cast<float>(m_latency));
    // The step is derived as a positive number; its sign carries the direction, falling towards 0
    // while bypassed.
    if (!m_active)
        m_step = -m_step;
}

void CFilterBypassManagerBase::SetBypass(bool bypassed)
{
    if (m_filter != nullptr)
        m_filter->SetBypassed(bypassed);
    // Composers may call this with the same state for each block. Without this return, a repeated
    // call would flip the step and turn a running fade round.
    if (m_active == !bypassed)
        return;
    // During a fade this sign change is the whole reversal: a fade-in that has reached 0.4 falls
    // from 0.4 back to 0, without a jump.
    m_step = -m_step;
    m_active = !bypassed;
    // With a zero step, or before any samples were processed, the switch is immediate: the state
    // stays steady and the next block takes the other path.
    if (m_step != 0.0f && m_steady == 1 && started)
    {
        // A fade starts from its end point; a running one just turned round.
        m_gain = m_active ? 0.0f : 1.0f;
        m_step = m_active ? std::fabs(m_step) : -std::fabs(m_step);
        m_steady = 0;
    }
}

void CFilterBypassManagerBase::Reset()
{
    m_steady = 1;
    started = false;
    m_lastSilentResult = false;
    m_gain = m_active ? 1.0f : 0.0f;
}

bool CFilterBypassManagerBase::KeepsTailWhenBypassed() const
{
    return m_filter != nullptr && m_filter->KeepsTailWhenBypassed();
}

bool CFilterBypassManagerBase::IsTransitionActive() const
{
    return m_steady == 0 || (m_filter != nullptr && m_filter->IsTransitionActive());
}

bool CFilterBypassManagerBase::IsFullyBypassed() const
{
    // A kept tail counts as finished only once the processor's latest silent block returned false;
    // until then its output still has to be added.
    return !m_active && m_steady == 1 &&
           (m_filter == nullptr || !m_filter->KeepsTailWhenBypassed() || !m_lastSilentResult);
}

// Shifts each line so that its first samples are the last latency samples received, then appends
// the new block behind them. Read from the start, the line is the input delayed by the latency.
// With a latency of 64 and a previous block of 512, samples 512 to 575 move to the front and the
// new input begins at index 64.
void CFilterBypassManagerBase::DelaySource(const CConstStreams* source, int inputs, int n)
{
    const int latency = m_latency;
    for (int i = 0; i < inputs && i < m_delayLines.GetCount(); ++i)
    {
        CDynamicAudioStream& line = m_delayLines.GetVector()[i];
        const int length = line.GetSamplesCount();
        if (latency < length)
        {
            float* samples = line.GetBuffer();
            // Has to run before the resize, while the old length still tells where the newest
            // samples are. memmove is needed because the two ranges overlap when the latency
            // exceeds half the length.
            std::memmove(samples, samples + (length - latency), sizeof(float) * static_cast<std::size_t>(latency));
        }
        line.SetSamplesCount(latency + n, false);
        float* samples = line.GetBuffer();
        const int missing = latency - length;
        // Happens when the latency has grown beyond the stored length: with 40 samples stored and
        // a latency of 100, the 40 move to index 60 and the first 60 become zero.
        if (missing > 0)
        {
            // The line was shorter than the latency: the history not yet received is silence.
            std::memmove(samples + missing, samples, sizeof(float) * static_cast<std::size_t>(latency - missing));
            std::fill(samples, samples + missing, 0.0f);
        }
        if (source != nullptr && source->GetCount() > i)
            ReadSamples(source->GetAt(i), samples + latency, n);
        else
            std::fill(samples + latency, samples + latency + n, 0.0f);
    }
}

// Needs a bound processor, and uses the latency last read by Init or a block rather than asking
// for it again.
const CConstStreams& CFilterBypassManagerBase::GetDryInput(const CConstStreams* source, int n)
{
    return MapDryInput(m_filter->GetCurrentIOConfiguration(), source, n);
}

// Delays first and maps afterwards, so the lines hold the history of all input channels, including
// those the mapping drops. The result refers to the source, the silence, the delay lines or the
// mapper, and holds only until one of them changes.
const CConstStreams& CFilterBypassManagerBase::MapDryInput(const IIOConfiguration& configuration,
                                                           const CConstStreams* source, int n)
{
    const int inputs = configuration.GetInputs().GetCount();
    const int outputs = configuration.GetOutputs().GetCount();

    const CConstStreams* dry = source != nullptr ? source : &m_silence;
    // Silence needs no delay, so the lines are neither read nor fed while the dry path is silent.
    if (m_silentDry)
        dry = &m_silence;
    else if (m_latency > 0)
    {
        DelaySource(source, inputs, n);
        dry = &m_delayLines;
    }

    const Core::IVector<IBusInfo>& inputBuses = configuration.GetInputBuses();
    const Core::IVector<IBusInfo>& outputBuses = configuration.GetOutputBuses();
    // Only the first bus on each side takes part in the dry path. Four input channels with a
    // two-channel first bus yield dry channels 0 and 1; without buses the total channel counts are
    // used.
    const int mappedInputs = inputBuses.GetCount() > 0 ? inputBuses.GetAt(0).GetChannelCount() : inputs;
    const int mappedOutputs = outputBuses.GetCount() > 0 ? outputBuses.GetAt(0).GetChannelCount() : outputs;
    int channels = dry->GetCount();
    if (inputBuses.GetCount() > 0)
        channels = std::min(channels, mappedInputs);
    if (outputBuses.GetCount() > 0)
        channels = std::min(channels, mappedOutputs);

    auto& items = m_dryMapper.GetItems();
    if (mappedInputs == 1 && mappedOutputs > 1)
    {
        // The mono input feeds every output; without any input stream, silence does.
        const CConstStreams* mono = dry->GetCount() > 0 ? dry : &m_silence;
        items.SetCount(mappedOutputs, false);
        for (int i = 0; i < mappedOutputs; ++i)
            items[i] = {mono, 0};
        return m_dryMapper;
    }
    // Nothing has to be cut off, so the streams are handed on without the mapper.
    if (channels == dry->GetCount())
        return *dry;
    items.SetCount(channels, false);
    for (int i = 0; i < channels; ++i)
        items[i] = {dry, i};
    return m_dryMapper;
}

void CFilterBypassManagerBase::RefreshLatency()
{
    const int latency = m_filter->GetLatency();
    if (latency != m_latency)
    {
        m_latency = latency;
        // The step's upper limit depends on the latency. A running fade keeps its gain and goes on
        // with the new step.
        SetFadeTime(m_fadeTimeMs);
    }
}

// Calls the processor's queries and builds the dry signal, which also feeds the delay lines. It
// must therefore run exactly once per block: a second call would push the same input into the
// history again.
CFilterBypassManagerBase::CPrepared CFilterBypassManagerBase::Prepare(CAudioBlock& block,
                                                                      const CConstStreams* drySource)
{
    CPrepared prepared;
    prepared.tailMode = m_filter->KeepsTailWhenBypassed();
    RefreshLatency();

    prepared.copy = block;
    // Tests the target state, so MIDI is rerouted from the first block of a fade-out and returns
    // to the processor from the first block of a fade-in.
    if (block.midiOutput != nullptr && !m_active && m_filter->PassesMIDIWhenBypassed())
    {
        if (block.midiInput != nullptr)
            block.midiOutput->AddEvents(*block.midiInput);
        // The events have already reached the real output. An empty input and a discarding target
        // keep the processor from answering them or sending them a second time.
        prepared.copy.midiInput = &m_noMIDIEvents;
        prepared.copy.midiOutput = &m_dropMIDI;
    }

    const IIOConfiguration& configuration = m_filter->GetCurrentIOConfiguration();
    prepared.configuration = &configuration;
    // Sized before the mapping, which may return this object as the dry signal of the block.
    m_silence.SetCount(configuration.GetInputs().GetCount());
    m_silence.SetSamplesCount(block.sampleCount);
    const CConstStreams* source = drySource != nullptr ? drySource : &m_silence;
    prepared.dry = &MapDryInput(configuration, source, block.sampleCount);
    return prepared;
}

void CFilterBypassManagerBase::SizeWorkBuffers(int count, int n, bool silent)
{
    m_workBuffers->GetVector().SetCount(count, false);
    for (int i = 0; i < count; ++i)
    {
        CDynamicAudioStream& buffer = m_workBuffers->GetVector()[i];
        buffer.SetSamplesCount(n, false);
        if (silent)
            buffer.SetSilent(true);
    }
}

void CFilterBypassManagerBase::OutputBypassed(CAudioBlock& block, CPrepared& prepared)
{
    const int n = block.sampleCount;
    CAudioBlock& copy = prepared.copy;
    const CConstStreams& dry = *prepared.dry;
    const bool tailMode = prepared.tailMode;
    SizeWorkBuffers(prepared.configuration->GetOutputs().GetCount(), n, false);
    copy.inputs = nullptr;
    copy.outputs = m_workBuffers;
    // Runs even when there is nothing to write to, so the processor's tail keeps advancing. Its
    // output goes to the work buffers and is heard only in tail mode.
    m_lastSilentResult = m_filter->ProcessSilentInput(copy);
    if (block.outputs == nullptr)
        return;
    // The copy overwrites the outputs, so the tail has to be added after it.
    CopyAudioStreamsTo(dry, *block.outputs, n);
    if (tailMode)
        AddAudioStreams(*m_workBuffers, *block.outputs, n);
}

void CFilterBypassManagerBase::OutputTransition(CAudioBlock& block, const CConstStreams& dry, bool tailMode)
{
    const int n = block.sampleCount;
    bool running = false;
    if (block.outputs == nullptr)
    {
        // Nothing to write; the ramp still advances.
        for (int k = 0; k < n; ++k)
            m_gain = std::max(std::min(m_gain + m_step, 1.0f), 0.0f);
        running = m_gain > 0.0f && m_gain < 1.0f;
    }
    else if (tailMode)
    {
        // The processed signal is not scaled again: its own fade or tail goes on undisturbed.
        running = CrossfadeAudioStreams(dry, m_silence, *block.outputs, n, m_gain, m_step, -1);
        AddAudioStreams(*m_workBuffers, *block.outputs, n);
    }
    else
        running = MixWetDryAudioStreams(dry, *m_workBuffers, *block.outputs, n, m_gain, m_step, -1);
    // The ramp has reached its end, so the next block takes a steady path.
    if (!running)
        m_steady = 1;
}

void CFilterBypassManagerBase::Process(CAudioBlock& block)
{
    // Empty blocks do not count: as long as no samples have been processed, a switch needs no
    // fade.
    started = started || block.sampleCount != 0;
    if (m_filter == nullptr)
        return;
    // After a block with input the processor is assumed to have something left to sound, until a
    // silent block answers otherwise.
    m_lastSilentResult = true;
    // Such a processor gets the host's block untouched, without fade, dry mix or MIDI rerouting.
    if (m_filter->IsExtendedModeSupported())
    {
        m_filter->Process(block);
        return;
    }

    if (m_steady == 1 && m_active)
    {
        // Steady and running without a dry history to keep (no latency, or a
        // silent dry): the block goes straight through, unprepared.
        RefreshLatency();
        if (m_latency == 0 || m_silentDry)
        {
            m_filter->Process(block);
            return;
        }
    }

    // Also needed while steady and active with latency: the delay lines must already hold recent
    // input when a later switch starts a fade.
    CPrepared prepared = Prepare(block, block.inputs);
    if (m_steady == 1 && m_active)
    {
        m_filter->Process(prepared.copy);
        return;
    }
    if (m_steady == 1)
    {
        OutputBypassed(block, prepared);
        return;
    }

    // Transition: the processor sees its input faded by the ramp, in place in the work buffers.
    const IIOConfiguration& configuration = *prepared.configuration;
    const int n = block.sampleCount;
    // The buffers serve as input and output in turn, so the wider side decides the count. Marking
    // them silent covers channels that the faded input does not fill.
    SizeWorkBuffers(std::max(configuration.GetInputs().GetCount(), configuration.GetOutputs().GetCount()), n,
                    true);
    // A copy of the gain, so that fading the input leaves the ramp where it is; OutputTransition
    // then starts the same block from the same gain and advances it once.
    float inputGain = m_gain;
    if (block.inputs != nullptr)
        CrossfadeAudioStreams(m_silence, *block.inputs, *m_workBuffers, n, inputGain, m_step, -1);
    prepared.copy.inputs = m_workBuffers;
    prepared.copy.outputs = m_workBuffers;
    m_filter->Process(prepared.copy);
    OutputTransition(block, *prepared.dry, prepared.tailMode);
}

bool CFilterBypassManagerBase::ProcessSilentInput(CAudioBlock& block)
{
    // Without a processor nothing is written, and the last stored answer is repeated.
    if (m_filter == nullptr)
        return m_lastSilentResult;
    if (m_filter->IsExtendedModeSupported())
    {
        m_lastSilentResult = m_filter->ProcessSilentInput(block);
        return m_lastSilentResult;
    }

    if (m_steady == 1 && m_active)
    {
        // As in Process: steady and running without a dry history to keep, the
        // preparation would change nothing (its tail and MIDI answers serve the
        // bypass and the fades only, and a dry path without delay keeps no
        // state), so the silent block goes straight through. This is a silent
        // chain's usual block, and the preparation asks the whole subtree.
        RefreshLatency();
        if (m_latency == 0 || m_silentDry)
        {
            m_lastSilentResult = m_filter->ProcessSilentInput(block);
            return m_lastSilentResult;
        }
    }

    // A null source stands for silence, but the delay lines are still shifted, so with latency the
    // last real input samples can still come out as the dry signal.
    CPrepared prepared = Prepare(block, nullptr);
    if (m_steady == 0)
    {
        // The input is silent and needs no fade, so only the output channels are sized here,
        // unlike in Process.
        SizeWorkBuffers(prepared.configuration->GetOutputs().GetCount(), block.sampleCount, false);
        prepared.copy.outputs = m_workBuffers;
        m_lastSilentResult = m_filter->ProcessSilentInput(prepared.copy);
        OutputTransition(block, *prepared.dry, prepared.tailMode);
    }
    else if (!m_active)
        OutputBypassed(block, prepared);
    else
        m_lastSilentResult = m_filter->ProcessSilentInput(prepared.copy);
    return m_lastSilentResult;
}

} // namespace Orvel::Audio::DSP
