/*
 * Runs a plug-in's processor at a multiple of the host's sample rate while the host goes on
 * counting in its own samples. Init settles the ratio, initialises the wrapped processor, then
 * builds the converters and sizes the streams from the channel counts that processor reports.
 * Process relies on what the last Init left: it converts the inputs up, moves the MIDI events to
 * inner time, runs the wrapped processor and brings audio and events back down. Events that fall
 * past the end of a block stay buffered for the next one. At a ratio of 1 there are no converters
 * and the host's block goes straight through.
 */
#include "pluginhost/AudioPluginWrapper.h"

#include "audiodata/AudioStreams.h"
#include "audiodata/MultiChannelResampler.h"
#include "core/base/NumericCast.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/composition/TransportInfoAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::Audio::PluginHost
{

namespace
{

// Stored ratios come from presets: beyond this the inner blocks would only
// waste memory (a 16x plug-in already runs at 768 kHz behind a 48 kHz host).
constexpr double kMaxWrapperRatio = 16.0;
// Host block length assumed when the host gives no maximum.
constexpr int kWrapperDefaultBlock = 512;
// Caps the space reserved up front, not the number of events, since the buffers may grow. It is
// long long to match the 64-bit product it is compared with in Init.
constexpr long long kWrapperMaxMIDIEvents = 2048;

// For latency and tail, where the nearest whole sample is wanted: 52.75 gives 53.
int RoundWrapperSamples(double value)
{
    return Core::SaturatingCast<int>(std::round(value));
}

// For buffer and block sizes, where a fraction of a sample still needs a whole one: 441 frames at
// ratio 1.5 are 661.5 and give 662.
int CeilWrapperSamples(double value)
{
    return Core::SaturatingCast<int>(std::ceil(value));
}

// Views `count` samples of a contiguous host buffer.
void ViewWrapperStream(DSP::CAudioStream& view, float* samples, int count)
{
    view.Set(samples, 0, count, 1, false);
}

} // namespace

// Processor wrapper --------------------------------------------------------------------------

CAudioPluginWrapper::CAudioProcessorWrapper::CAudioProcessorWrapper(Plugin::IAudioProcessor& inner, double ratio,
                                                                    int quality)
    : m_inner(inner), m_ratio(ratio), m_quality(quality)
{
}

// Defined here because the header only forward-declares CMultiChannelResampler, and destroying the
// unique_ptr members needs the complete type.
CAudioPluginWrapper::CAudioProcessorWrapper::~CAudioProcessorWrapper() = default;

void CAudioPluginWrapper::CAudioProcessorWrapper::SetOfflineSettings(double offlineRatio, int offlineQuality)
{
    m_offlineRatio = offlineRatio;
    m_offlineQuality = offlineQuality;
}

double CAudioPluginWrapper::CAudioProcessorWrapper::GetEffectiveRatio() const
{
    // An offline ratio of 0 falls back to the real-time one. With ratio 2 and offline ratio 4 this
    // gives 2 in real time and 4 offline; a stored 20 is limited to 16.
    const double r = m_offline && m_offlineRatio != 0.0 ? m_offlineRatio : m_ratio;
    return r > 1.0 ? std::min(r, kMaxWrapperRatio) : 1.0; // NaN counts as 1
}

int CAudioPluginWrapper::CAudioProcessorWrapper::GetEffectiveQuality() const
{
    // The test is >= 0 rather than != 0 because quality 0 is a real choice (the fastest), so only
    // a negative value falls back to the real-time quality.
    const int q = m_offline && m_offlineQuality >= 0 ? m_offlineQuality : m_quality;
    return std::max(q, 0);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Init(double sampleRate, const Plugin::CAudioInitSettings& settings)
{
    // Kept so that Process can run Init again with the same settings when the offline state flips.
    // The offline flag must be stored before GetEffectiveRatio is called, which reads it.
    m_settings = settings;
    m_offline = settings.offline;
    m_sampleRate = sampleRate;
    const double r = GetEffectiveRatio();

    Plugin::CAudioInitSettings inner = settings;
    if (settings.maxBlockSize >= 0)
        inner.maxBlockSize = CeilWrapperSamples(static_cast<double>(settings.maxBlockSize) * r);
    // A negative block size reaches the wrapped processor unscaled, so it still reads as not
    // given.
    m_inner.Init(sampleRate * r, inner);

    // Read only after the wrapped Init, so that the converters and streams match the channel
    // counts which that call left in force.
    const DSP::IIOConfiguration& config = m_inner.GetCurrentIOConfiguration();
    const int inputs = std::max(config.GetInputs().GetCount(), 0);
    const int outputs = std::max(config.GetOutputs().GetCount(), 0);
    // Process takes null converters as the sign to pass blocks through, so those of an earlier
    // Init must go even when the new ratio is 1.
    m_up.reset();
    m_down.reset();
    m_upLatency = 0.0;
    m_downLatency = 0.0;
    if (r > 1.0)
    {
        const int quality = GetEffectiveQuality();
        m_up = std::make_unique<CMultiChannelResampler>(inputs, quality);
        m_down = std::make_unique<CMultiChannelResampler>(outputs, quality);
        // A converter that cannot run reports -1: it adds no delay then.
        m_upLatency = std::max(m_up->MeasureLatency(r) / r, 0.0);
        // The up converter's delay is measured in inner samples and divided by the ratio, so 40
        // samples at ratio 2 count as 20. This one is measured at the host rate already and needs
        // no division.
        m_downLatency = std::max(m_down->MeasureLatency(1.0 / r), 0.0);
    }

    // Streams for the largest block, so that processing allocates nothing.
    const int hostFrames = settings.maxBlockSize >= 0 ? settings.maxBlockSize : kWrapperDefaultBlock;
    const int innerFrames = CeilWrapperSamples(static_cast<double>(hostFrames) * r);
    auto size = [](DSP::CDynamicAudioStreams& streams, int count, int frames)
    {
        streams.GetVector().SetCount(count, false);
        for (int i = 0; i < count; ++i)
            streams.GetVector()[i].SetSamplesCount(frames, false);
    };
    size(m_innerInputs, inputs, innerFrames);
    size(m_innerOutputs, outputs, innerFrames);
    // Inputs and outputs share the scratch streams, one after the other within a block, so the
    // larger of the two channel counts is enough.
    size(m_scratch, std::max(inputs, outputs), hostFrames);
    if (m_up != nullptr && m_down != nullptr)
    {
        m_up->Reserve(hostFrames, r);
        m_down->Reserve(innerFrames, 1.0 / r);
    }
    // Only the number of entries is fixed here. Process points them at host or scratch memory anew
    // for each block, so their pointers mean nothing between blocks.
    m_inputEntries.streams.resize(static_cast<std::size_t>(inputs));
    m_outputEntries.streams.resize(static_cast<std::size_t>(outputs));

    // Four events per host sample, up to the cap: 256 samples reserve 1024, 512 or more reserve
    // 2048. The product is taken in 64 bits so that a huge block size cannot overflow; a zero or
    // negative size reserves nothing.
    const long long events = std::min(4LL * settings.maxBlockSize, kWrapperMaxMIDIEvents);
    for (MIDI::CBufferMIDITarget* buffer : {&m_midiIn, &m_midiOut})
    {
        // Events still waiting carry times at the previous inner rate, which would be wrong under
        // a new ratio, so they are dropped.
        buffer->Clear();
        if (events > 0)
            buffer->Reserve(static_cast<int>(events));
        buffer->SetGrowable(true);
    }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::SetupInputs(const Plugin::CAudioProcessData& block, int frames)
{
    const int hostCount = block.inputs != nullptr ? block.inputs->GetCount() : 0;
    for (int i = 0; i < m_inputEntries.GetCount(); ++i)
    {
        DSP::CAudioStream& entry = m_inputEntries.streams[static_cast<std::size_t>(i)];
        const DSP::IAudioStream* host = i < hostCount ? &block.inputs->GetAt(i) : nullptr;
        // Only a contiguous stream that covers the whole block can be used in place; the entries
        // are plain views with a stride of 1.
        if (host != nullptr && host->GetConstBuffer() != nullptr && host->GetStride() == 1 &&
            host->GetSamplesCount() >= frames)
        {
            ViewWrapperStream(entry, const_cast<float*>(host->GetConstBuffer()), frames);
            continue;
        }
        // Strided, short or missing: a copy, silence where the host has nothing.
        DSP::CDynamicAudioStream& scratch = m_scratch.GetVector()[i];
        // Never shrinks the stream, but grows it when a block is longer than the size Init
        // prepared.
        scratch.SetSamplesCount(std::max(frames, scratch.GetSamplesCount()), false);
        ViewWrapperStream(entry, scratch.GetBuffer(), frames);
        // A stream shorter than the block gives what it has and the rest becomes silence: 300
        // samples in a block of 512 leave 212 zeros.
        const int copied = host != nullptr ? std::clamp(host->GetSamplesCount(), 0, frames) : 0;
        if (copied > 0)
            DSP::CopyAudioStream(*host, entry, copied);
        std::fill(entry.GetBuffer() + copied, entry.GetBuffer() + frames, 0.0f);
    }
}

// Called only after the up conversion has consumed the inputs. That lets it reuse their scratch
// streams, and lets a host pass the same buffer as input and output.
void CAudioPluginWrapper::CAudioProcessorWrapper::SetupOutputs(Plugin::CAudioProcessData& block, int frames)
{
    const int hostCount = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    for (int i = 0; i < m_outputEntries.GetCount(); ++i)
    {
        DSP::CAudioStream& entry = m_outputEntries.streams[static_cast<std::size_t>(i)];
        DSP::IAudioStream* host = i < hostCount ? &block.outputs->GetAt(i) : nullptr;
        if (host != nullptr && host->GetConstBuffer() != nullptr && host->GetStride() == 1 &&
            host->GetSamplesCount() >= frames)
        {
            // The down converter writes straight into the host's buffer here, so Process has
            // nothing to copy for this channel.
            ViewWrapperStream(entry, host->GetBuffer(), frames);
            continue;
        }
        DSP::CDynamicAudioStream& scratch = m_scratch.GetVector()[i];
        scratch.SetSamplesCount(std::max(frames, scratch.GetSamplesCount()), false);
        ViewWrapperStream(entry, scratch.GetBuffer(), frames);
    }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::PassMIDIIn(const Plugin::CAudioProcessData& block, double ratio,
                                                             int innerFrames)
{
    if (block.midiInput != nullptr)
    {
        for (int i = 0; i < block.midiInput->GetCount(); ++i)
        {
            const MIDI::IConstMIDIEvent& event = block.midiInput->GetAt(i);
            MIDI::CMIDIEvent scaled(event);
            // The converter's delay is added so that an event still meets the audio it arrived
            // with. With ratio 2 and a delay of 10, an event at 100 goes to 220. One at 510 in a
            // block of 512 goes to 1040, past the 1024 inner frames, and waits for the next block.
            scaled.SetTime((event.GetTime() + m_upLatency) * ratio);
            m_midiIn.AddEvent(scaled);
        }
    }
    m_midiIn.SeekTime(static_cast<double>(innerFrames));
}

void CAudioPluginWrapper::CAudioProcessorWrapper::PassMIDIOut(Plugin::CAudioProcessData& block, double ratio,
                                                              int innerFrames)
{
    // An inner event at t leaves at t / r + down latency: those before the
    // host block's end leave now, the rest wait with their times moved back by
    // this inner block.
    const double limit = static_cast<double>(innerFrames) - ratio * m_downLatency;
    // The loop below stops at the first event at or past the limit, so it needs them in time
    // order.
    m_midiOut.SortEvents();
    Core::IVector<MIDI::IMIDIEvent>& events = m_midiOut.GetAllEvents();
    if (block.midiOutput != nullptr)
    {
        for (int i = 0; i < events.GetCount() && events.GetAt(i).GetTime() < limit; ++i)
        {
            MIDI::CMIDIEvent scaled(events.GetAt(i));
            scaled.SetTime(events.GetAt(i).GetTime() / ratio + m_downLatency);
            block.midiOutput->AddEvent(scaled);
        }
    }
    // Done even without a MIDI output, so that old events do not surface in a later block.
    m_midiOut.RemoveEventsBefore(limit);
    // The removal accounts for `limit`, so only the remainder is taken off to move the times back
    // by the full inner block. With ratio 2, a down delay of 10 and 1024 inner frames the limit is
    // 1004: an event at 1010 is due at host time 515, waits as -14 and leaves the next block of
    // 512 at -14 / 2 + 10 = 3. Negative times are therefore normal here.
    const double rest = static_cast<double>(innerFrames) - limit;
    for (int i = 0; i < events.GetCount(); ++i)
        events.GetAt(i).SetTime(events.GetAt(i).GetTime() - rest);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Process(Plugin::CAudioProcessData& block)
{
    const bool offline = block.offline;
    if (offline != m_offline)
    {
        m_offline = offline;
        // The unset values -1 and 0 mean "as in real time" and so never count as a difference,
        // which spares the costly Init when offline rendering changes nothing.
        const bool qualityDiffers = m_offlineQuality != -1 && m_offlineQuality != m_quality;
        const bool ratioDiffers = m_offlineRatio != 0.0 && m_offlineRatio != m_ratio;
        if (qualityDiffers || ratioDiffers)
        {
            // Init takes the offline state from the settings, so they must carry the new flag or
            // it would restore the old one.
            m_settings.offline = offline;
            Init(m_sampleRate, m_settings);
        }
    }
    if (m_up == nullptr || m_down == nullptr)
    {
        m_inner.Process(block);
        return;
    }

    const double r = GetEffectiveRatio();
    const int frames = std::max(block.sampleCount, 0);
    const DSP::COversampledTransportInfo transport(block.transport, r, m_upLatency, m_sampleRate);
    // Starts as a copy so that the fields not replaced below reach the wrapped processor as the
    // host gave them. The replacements point at locals and members of this wrapper and hold for
    // this call only.
    Plugin::CAudioProcessData inner = block;
    if (block.transport != nullptr)
        inner.transport = &transport;

    // Room for the most a block can yield: 3 frames at ratio 1.5 make 4.5, so one block may give 4
    // and another 5. The converter's return value, not this capacity, is the length the plug-in
    // processes.
    const int capacity = CeilWrapperSamples(static_cast<double>(frames) * r);
    for (DSP::CDynamicAudioStreams* streams : {&m_innerInputs, &m_innerOutputs})
        for (int i = 0; i < streams->GetCount(); ++i)
            streams->GetVector()[i].SetSamplesCount(capacity, false);

    // Every configured input is converted, silence for what the block lacks,
    // so the converters' histories stay continuous; without inputs the
    // converter only counts frames, carrying fractions between blocks.
    SetupInputs(block, frames);
    const int innerFrames = m_up->Process(m_inputEntries, m_innerInputs, frames, r);
    inner.inputs = &m_innerInputs;
    inner.outputs = &m_innerOutputs;
    inner.sampleCount = innerFrames;

    PassMIDIIn(block, r, innerFrames);
    // Events held over from an earlier block are delivered even when this block brings no MIDI
    // input.
    if (block.midiInput != nullptr || m_midiIn.GetEvents().GetCount() > 0)
        inner.midiInput = &m_midiIn.GetEvents();
    inner.midiOutput = block.midiOutput != nullptr ? &m_midiOut : nullptr;

    m_inner.Process(inner);

    PassMIDIOut(block, r, innerFrames);
    // Must follow the wrapped Process, which reads this list. What remains belongs to the next
    // block.
    m_midiIn.RemoveEventsBefore(static_cast<double>(innerFrames));

    // Outputs the block lacks are converted into scratch and dropped.
    SetupOutputs(block, frames);
    // A failed or short conversion counts as what it did produce, at least 0, and the loop below
    // fills the rest of each channel with silence.
    const int produced = std::clamp(m_down->Process(m_innerOutputs, m_outputEntries, innerFrames, 1.0 / r), 0, frames);
    const int hostCount = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    for (int i = 0; i < m_outputEntries.GetCount(); ++i)
    {
        DSP::CAudioStream& entry = m_outputEntries.streams[static_cast<std::size_t>(i)];
        std::fill(entry.GetBuffer() + produced, entry.GetBuffer() + frames, 0.0f);
        // Equal buffers mean the converter wrote into the host's stream directly. Otherwise the
        // result sits in scratch and is copied, as far as the host's stream reaches.
        if (i < hostCount && entry.GetConstBuffer() != block.outputs->GetAt(i).GetConstBuffer())
            DSP::CopyAudioStream(entry, block.outputs->GetAt(i), std::min(frames, block.outputs->GetAt(i).GetSamplesCount()));
    }
}

int CAudioPluginWrapper::CAudioProcessorWrapper::GetLatency() const
{
    // For example, an inner latency of 64 at ratio 2 with delays of 10.25 and 10.5 gives 32 +
    // 20.75 = 52.75, reported as 53.
    return RoundWrapperSamples(static_cast<double>(m_inner.GetLatency()) / GetEffectiveRatio() + m_upLatency +
                               m_downLatency);
}

int CAudioPluginWrapper::CAudioProcessorWrapper::GetTailSize() const
{
    const int tail = m_inner.GetTailSize();
    // Must come before the division: -1 at ratio 4 would round to 0 and turn an endless tail into
    // none.
    if (tail < 0)
        return tail;
    const double r = m_ratio > 1.0 ? std::min(m_ratio, kMaxWrapperRatio) : 1.0;
    return RoundWrapperSamples(static_cast<double>(tail) / r);
}

const DSP::IProcessInfo& CAudioPluginWrapper::CAudioProcessorWrapper::GetProcessInfo() const
{
    return m_inner.GetProcessInfo();
}

const DSP::IIOConfiguration& CAudioPluginWrapper::CAudioProcessorWrapper::GetCurrentIOConfiguration() const
{
    return m_inner.GetCurrentIOConfiguration();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Start()
{
    m_inner.Start();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Reset()
{
    m_inner.Reset();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Stop()
{
    m_inner.Stop();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::SetBypass(bool bypass)
{
    // Bypass happens inside the wrapped processor, so the audio still runs through both converters
    // and their delay stays the same.
    m_inner.SetBypass(bypass);
}

bool CAudioPluginWrapper::CAudioProcessorWrapper::IsBypassed() const
{
    return m_inner.IsBypassed();
}

Core::IEventProvider* CAudioPluginWrapper::CAudioProcessorWrapper::GetBypassChangedEvent()
{
    return m_inner.GetBypassChangedEvent();
}

Plugin::CParamObjects& CAudioPluginWrapper::CAudioProcessorWrapper::GetParams()
{
    return m_inner.GetParams();
}

const Plugin::CConstParamObjects& CAudioPluginWrapper::CAudioProcessorWrapper::GetConstParams() const
{
    return m_inner.GetConstParams();
}

Plugin::CStringObjects* CAudioPluginWrapper::CAudioProcessorWrapper::GetStrings()
{
    return m_inner.GetStrings();
}

const Plugin::CConstStringObjects* CAudioPluginWrapper::CAudioProcessorWrapper::GetConstStrings() const
{
    return m_inner.GetConstStrings();
}

void CAudioPluginWrapper::CAudioProcessorWrapper::SetParamValue(int index, double value)
{
    m_inner.SetParamValue(index, value);
}

// Plug-in wrapper ----------------------------------------------------------------------------

CAudioPluginWrapper::CAudioPluginWrapper(Plugin::IAudioPlugin* plugin, double ratio, int quality)
    : m_plugin(plugin), m_processor(*plugin->GetAudioProcessor(), ratio, quality)
{
}

// The processor wrapper refers to a processor obtained from the plug-in. Members are destroyed in
// reverse order, so `m_plugin` must stay declared before `m_processor` to outlive it.
CAudioPluginWrapper::~CAudioPluginWrapper() = default;

void CAudioPluginWrapper::SetOfflineSettings(double offlineRatio, int offlineQuality)
{
    m_processor.SetOfflineSettings(offlineRatio, offlineQuality);
}

const DataModel::Objects::IConstProductInfo& CAudioPluginWrapper::GetProductInfo() const
{
    return m_plugin->GetProductInfo();
}

const char* CAudioPluginWrapper::GetFormatName() const
{
    return m_plugin->GetFormatName();
}

Plugin::IAudioProcessor* CAudioPluginWrapper::GetAudioProcessor()
{
    // Returns the wrapper, not the plug-in's own processor, which expects blocks at the raised
    // rate.
    return &m_processor;
}

Plugin::IPluginEditor* CAudioPluginWrapper::GetEditor()
{
    return m_plugin->GetEditor();
}

const Core::IConstVector<Plugin::IPreset>* CAudioPluginWrapper::GetFactoryPresets()
{
    return m_plugin->GetFactoryPresets();
}

DataModel::IFileLoader* CAudioPluginWrapper::GetPresetFileLoader()
{
    return m_plugin->GetPresetFileLoader();
}

DataModel::IFileSaver* CAudioPluginWrapper::GetPresetFileSaver()
{
    return m_plugin->GetPresetFileSaver();
}

Plugin::IPresetsManager* CAudioPluginWrapper::GetPresetsManager()
{
    return m_plugin->GetPresetsManager();
}

Plugin::IObjectStateLock* CAudioPluginWrapper::GetStateLock()
{
    return m_plugin->GetStateLock();
}

Core::IEventProvider* CAudioPluginWrapper::GetParamsChangedEvent()
{
    return m_plugin->GetParamsChangedEvent();
}

const Core::IConstCapture* CAudioPluginWrapper::GetEditCapture()
{
    return m_plugin->GetEditCapture();
}

bool CAudioPluginWrapper::Serialize(Serialization::IWriteDataStream& out) const
{
    // The ratio and quality are not written, so the state has the same form as that of the plug-in
    // without a wrapper.
    return m_plugin->Serialize(out);
}

bool CAudioPluginWrapper::DeSerialize(const Serialization::IReadDataStream& in)
{
    return m_plugin->DeSerialize(in);
}

} // namespace Orvel::Audio::PluginHost
