#include "dsp/composition/FilterChain.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/FilterProperties.h"

#include <algorithm>

namespace Orvel::Audio::DSP
{

CFilterChain::CFilterChain(const CFilterChain& other)
    : IFilter(), CAggregateFilter(other), m_dryInPlace(other.m_dryInPlace),
      m_settledBypass(other.m_dryInPlace.size(), 0), m_hasOutputs(other.m_hasOutputs), m_widest(other.m_widest),
      m_firstPassThrough(other.m_firstPassThrough), m_latency(other.m_latency), m_latencyStale(other.m_latencyStale)
{
}

void CFilterChain::OnChildProcess(int) {}

void CFilterChain::Init(double sampleRate, const CFilterInitConfig& config)
{
    CAggregateFilter::Init(sampleRate, config);
    const int inputs = GetInputChannels();
    const int outputs = GetOutputChannels();
    m_widest = std::max(inputs, outputs);
    int laterInputs = 0;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        m_widest = std::max({m_widest, GetChildInputChannels(child), GetChildOutputChannels(child)});
        if (child > 0)
            laterInputs = std::max(laterInputs, GetChildInputChannels(child));
    }
    m_firstPassThrough = std::min(inputs, laterInputs);

    const int capacity = config.maxBlockSize >= 0 ? config.maxBlockSize : 256;
    auto& scratch = m_scratch.GetVector();
    const int count = std::max(0, m_widest - std::min(inputs, outputs));
    scratch.SetCount(count, false);
    for (int c = 0; c < count; ++c)
    {
        scratch[c].SetSamplesCount(capacity, false);
        scratch[c].SetSamplesCount(0, false);
    }
    m_inputMap.GetItems().SetCount(m_widest, false);
    m_inputMap.GetItems().SetCount(0, false);
    m_outputMap.GetItems().SetCount(m_widest, false);
    m_outputMap.GetItems().SetCount(0, false);
    const auto children = static_cast<std::size_t>(GetChildCount());
    m_dryInPlace.assign(children, 0);
    m_settledBypass.assign(children, 0);
    m_hasOutputs.assign(children, 0);
    for (int child = 0; child < GetChildCount(); ++child)
    {
        m_dryInPlace[static_cast<std::size_t>(child)] = IsDryPathInPlace(child) ? 1 : 0;
        m_hasOutputs[static_cast<std::size_t>(child)] = HasOutputs(child) ? 1 : 0;
    }
    m_latencyStale = true;
}

void CFilterChain::Reset()
{
    CAggregateFilter::Reset();
    std::fill(m_settledBypass.begin(), m_settledBypass.end(), 0);
}

bool CFilterChain::IsDryPathInPlace(int child) const
{
    const IFilter* filter = GetChild(child);
    if (filter == nullptr || GetChildBypassManager(child) == nullptr)
        return false;
    // The bypass manager's dry mapping (without delay) over the child's
    // mapped inputs: the mono input spread over several outputs, or outputs
    // beyond the mapped channels (which it clears), change the streams.
    const IIOConfiguration& configuration = filter->GetCurrentIOConfiguration();
    const auto& inputBuses = configuration.GetInputBuses();
    const auto& outputBuses = configuration.GetOutputBuses();
    const int mappedInputs =
        inputBuses.GetCount() > 0 ? inputBuses.GetAt(0).GetChannelCount() : configuration.GetInputs().GetCount();
    const int mappedOutputs =
        outputBuses.GetCount() > 0 ? outputBuses.GetAt(0).GetChannelCount() : configuration.GetOutputs().GetCount();
    if (mappedInputs == 1 && mappedOutputs > 1)
        return false;
    int channels = GetChildInputChannels(child);
    if (inputBuses.GetCount() > 0)
        channels = std::min(channels, mappedInputs);
    if (outputBuses.GetCount() > 0)
        channels = std::min(channels, mappedOutputs);
    return GetChildOutputChannels(child) <= channels;
}

bool CFilterChain::HasOutputs(int child) const
{
    const IFilter* filter = GetChild(child);
    if (filter == nullptr)
        return false;
    return GetChildOutputChannels(child) > 0 || filter->GetCurrentIOConfiguration().GetOutputs().GetCount() > 0;
}

std::int32_t CFilterChain::GetTailSize() const
{
    std::int32_t sum = 0;
    std::int32_t result = 0;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        const IFilter* filter = GetChild(child);
        if (filter == nullptr)
            continue;
        const std::int32_t tail = filter->GetTailSize();
        if (tail < 0)
            return -1;
        // Whether a child has outputs is fixed by its configuration at Init;
        // the audio thread asks for the tail at every silent block.
        const auto index = static_cast<std::size_t>(child);
        const bool outputs = index < m_hasOutputs.size() ? m_hasOutputs[index] != 0 : HasOutputs(child);
        // A child without outputs (a meter) rings on its own: its tail is not
        // heard through the children after it.
        if (outputs)
        {
            sum += tail;
            result = std::max(result, sum);
        }
        else
        {
            result = std::max(result, tail);
        }
    }
    return result;
}

std::int32_t CFilterChain::GetLatency() const
{
    if (m_latencyStale)
    {
        int latency = 0;
        for (int child = 0; child < GetChildCount(); ++child)
            if (const IFilter* filter = GetChild(child))
                latency += filter->GetLatency();
        m_latency = latency;
        m_latencyStale = false;
    }
    return m_latency;
}

const IAudioStream& CFilterChain::InputStream(const Core::IConstVector<IAudioStream>& source, int count, int j)
{
    if (j < count)
        return source.GetAt(j);
    const int scratch = j - count;
    if (scratch < m_scratch.GetCount())
        return m_scratch.GetAt(scratch);
    return m_silence.GetAt(0);
}

IAudioStream& CFilterChain::OutputStream(Core::IVector<IAudioStream>* outputs, int j)
{
    const int count = outputs != nullptr ? std::min(GetOutputChannels(), outputs->GetCount()) : 0;
    if (j < count)
        return outputs->GetAt(j);
    const int scratch = j - count;
    if (scratch < m_scratch.GetCount())
        return m_scratch.GetVector()[scratch];
    return m_silence.GetAt(0);
}

// The maps are written item by item into room sized at Init (count <= widest).
void CFilterChain::MapInputs(const Core::IConstVector<IAudioStream>* source, int sourceCount, int count)
{
    auto& items = m_inputMap.GetItems();
    if (source == nullptr)
    {
        items.SetCount(0, false);
        return;
    }
    items.SetCount(std::max(count, 0), false);
    const int scratch = m_scratch.GetCount();
    for (int j = 0; j < count; ++j)
    {
        if (j < sourceCount)
            items[j] = {source, j};
        else if (j - sourceCount < scratch)
            items[j] = {&m_scratch, j - sourceCount};
        else
            items[j] = {&m_silence, 0};
    }
}

void CFilterChain::MapOutputs(Core::IVector<IAudioStream>* outputs, int count)
{
    auto& items = m_outputMap.GetItems();
    items.SetCount(std::max(count, 0), false);
    const int own = outputs != nullptr ? std::min(GetOutputChannels(), outputs->GetCount()) : 0;
    const int scratch = m_scratch.GetCount();
    for (int j = 0; j < count; ++j)
    {
        if (j < own)
            items[j] = {outputs, j};
        else if (j - own < scratch)
            items[j] = {&m_scratch, j - own};
        else
            items[j] = {&m_silence, 0};
    }
}

void CFilterChain::PrepareScratch(int n)
{
    auto& scratch = m_scratch.GetVector();
    for (int c = 0; c < scratch.GetCount(); ++c)
    {
        scratch[c].SetSamplesCount(n, false);
        scratch[c].SetSilent(true);
    }
    m_silence.SetSamplesCount(n);
}

const IConstFilterPropertiesVariations* CFilterChain::MapVariations(int child, const CAudioBlock& block)
{
    if (block.variations != nullptr && MapChildVariations(child, *block.variations, GetScratchVariations()))
        return &GetScratchVariations();
    return nullptr;
}

CAudioBlock CFilterChain::MakeChildBlock(const CAudioBlock& block, int latency)
{
    CAudioBlock child = block;
    child.inputs = nullptr;
    child.outputs = &m_outputMap;
    if (latency != 0 && block.transport != nullptr)
    {
        // The audio reaching this child is `latency` samples older than the host's position.
        m_transport.SetInner(block.transport);
        m_transport.SetOffset(-static_cast<std::int64_t>(latency), GetSampleRate());
        child.transport = &m_transport;
    }
    return child;
}

bool CFilterChain::SkipsSettledBypass(int child, const CAudioBlock& block,
                                      const IConstFilterPropertiesVariations* variations)
{
    const auto index = static_cast<std::size_t>(child);
    if (index >= m_dryInPlace.size() || m_dryInPlace[index] == 0)
        return false;
    CFilterBypassManager* manager = GetChildBypassManager(child);
    IFilter* filter = GetChild(child);
    bool quiet = manager != nullptr && filter != nullptr && variations == nullptr && manager->IsFullyBypassed() &&
                 manager->GetLatency() == 0 && (block.midiInput == nullptr || block.midiInput->GetCount() == 0);
    if (quiet)
    {
        // What the manager would hand the processor: the block without input.
        CAudioBlock silent = block;
        silent.inputs = nullptr;
        quiet = filter->GetLatency() == 0 && !filter->IsProcessingRequired(silent);
    }
    if (!quiet)
    {
        m_settledBypass[index] = 0;
        return false;
    }
    if (m_settledBypass[index] == 0)
    {
        // Once more through the manager: the processor takes its first silent
        // block past its tail (which may reset its state) before it is left out.
        m_settledBypass[index] = 1;
        return false;
    }
    if (block.sampleCount > 0)
        manager->started = true;
    return true;
}

void CFilterChain::RunChild(int child, CAudioBlock& block, const Core::IConstVector<IAudioStream>* source,
                            int sourceCount, int latency)
{
    const int n = block.sampleCount;
    const IConstFilterPropertiesVariations* variations = MapVariations(child, block);
    // From the second child on the chain works in place: a settled bypass
    // there changes nothing, and its own channels pass through themselves.
    const bool inPlace = child > 0 && source != nullptr && source == block.outputs;
    if (inPlace && SkipsSettledBypass(child, block, variations))
    {
        if (block.variations != nullptr)
            ReleaseFilterSlotValueRefs(GetScratchVariations());
        return;
    }
    if (inPlace)
    {
        // In place, every child sees a prefix of the same two maps: they are
        // built once a block at the widest count and cut to each child's.
        if (!m_inPlaceMaps)
        {
            MapInputs(source, sourceCount, m_widest);
            MapOutputs(block.outputs, m_widest);
            m_inPlaceMaps = true;
        }
        m_inputMap.GetItems().SetCount(GetChildInputChannels(child), false);
        m_outputMap.GetItems().SetCount(GetChildOutputChannels(child), false);
    }
    else
    {
        MapInputs(source, sourceCount, GetChildInputChannels(child));
        MapOutputs(block.outputs, GetChildOutputChannels(child));
        m_inPlaceMaps = false;
    }
    CAudioBlock childBlock = MakeChildBlock(block, latency);
    childBlock.inputs = nullptr;
    if (source != nullptr)
        childBlock.inputs = &m_inputMap;
    childBlock.variations = variations;
    OnChildProcess(child);
    ProcessFilterItem(child, childBlock);
    if (block.variations != nullptr)
        ReleaseFilterSlotValueRefs(GetScratchVariations());

    // Channels this child does not produce but the next stage reads pass
    // through; in place they already are where the next stage reads them.
    if (source == nullptr || inPlace)
        return;
    const int last = GetChildCount() - 1;
    const int need = child == 0 ? m_firstPassThrough : (child < last ? GetChildInputChannels(child + 1) : 0);
    const int end = std::min(need, m_widest);
    for (int j = std::max(GetChildOutputCount(child), 0); j < end; ++j)
        CopyAudioStream(InputStream(*source, sourceCount, j), OutputStream(block.outputs, j), n);
}

void CFilterChain::Process(CAudioBlock& block)
{
    PrepareScratch(block.sampleCount);
    m_inPlaceMaps = false;
    const int inputs = block.inputs != nullptr ? std::min(GetInputChannels(), block.inputs->GetCount()) : 0;
    const int outputs = block.outputs != nullptr ? std::min(GetOutputChannels(), block.outputs->GetCount()) : 0;
    int latency = 0;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        if (GetChild(child) == nullptr)
            continue;
        // From the second child on the chain works in place on the outputs.
        const bool first = child == 0;
        const Core::IConstVector<IAudioStream>* source = first ? block.inputs : block.outputs;
        RunChild(child, block, source, first ? inputs : outputs, latency);
        latency += GetFilterItemLatency(child);
    }
    m_latencyStale = true;
}

bool CFilterChain::ProcessSilentInput(CAudioBlock& block)
{
    const int n = block.sampleCount;
    if (!IsProcessingRequired(block))
    {
        if (block.variations != nullptr)
        {
            if (const IConstFilterProperties* start = block.variations->GetStartValues())
                UpdateInputs(*start);
            if (const IConstFilterProperties* end = block.variations->GetEndValues())
                UpdateInputs(*end);
        }
        if (block.outputs != nullptr)
            ClearAudioStreams(*block.outputs, n);
        return false;
    }

    PrepareScratch(n);
    m_inPlaceMaps = false;
    const int outputs = block.outputs != nullptr ? std::min(GetOutputChannels(), block.outputs->GetCount()) : 0;
    bool produced = false;
    bool active = false;
    int latency = 0;
    int child = 0;
    const int inputs = block.inputs != nullptr ? std::min(GetInputChannels(), block.inputs->GetCount()) : 0;
    // Silent phase: each quiet child gets the block's own (silent) inputs.
    for (; child < GetChildCount() && !active; ++child)
    {
        IFilter* filter = GetChild(child);
        if (filter == nullptr)
            continue;
        const IConstFilterPropertiesVariations* variations = MapVariations(child, block);
        MapInputs(block.inputs, inputs, GetChildInputChannels(child));
        MapOutputs(block.outputs, GetChildOutputChannels(child));
        m_inPlaceMaps = false;
        CAudioBlock childBlock = MakeChildBlock(block, latency);
        childBlock.inputs = nullptr;
        if (block.inputs != nullptr)
            childBlock.inputs = &m_inputMap;
        childBlock.variations = variations;
        OnChildProcess(child);
        const bool output = ProcessFilterItemSilent(child, childBlock);
        if (block.variations != nullptr)
            ReleaseFilterSlotValueRefs(GetScratchVariations());
        produced = produced || output;
        // A child that worked but left its outputs silent (a meter falling, a
        // branch whose only work is such a fall) hands on silence: what follows
        // stays on the silent path rather than processing zeros, which would
        // wake its own tails.
        active = output && GetChildOutputChannels(child) > 0 && !AreStreamsSilent(m_outputMap);
        latency += GetFilterItemLatency(child);
        if (child == 0)
            for (int j = std::max(GetChildOutputCount(0), 0); j < m_widest; ++j)
                ClearAudioStream(OutputStream(block.outputs, j), n);
    }
    // Active phase: in place on the outputs, with the host's own transport.
    for (; child < GetChildCount(); ++child)
        if (GetChild(child) != nullptr)
            RunChild(child, block, block.outputs, outputs, 0);
    m_latencyStale = true;
    return produced;
}

} // namespace Orvel::Audio::DSP
