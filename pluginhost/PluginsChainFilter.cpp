/*
 * Runs audio blocks through a row of plug-in slots, one per input property, then delays the
 * outputs so that all channels come out equally late. Plug-ins reach the slots through
 * UpdateInputs, which ProcessBlock also calls with the block's start and end values.
 * OnIOConfigurationChanged has to come before processing: it sizes the streams and the delay, and
 * UpdateInputs leaves the slots alone while the sample rate is 0. The slots hold the latencies;
 * their sum is handed to the base class whenever it may have changed.
 */
#include "pluginhost/PluginsChainFilter.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/interfaces/AudioProcessRecords.h"
#include "pluginhost/StreamsPrefix.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace Orvel::Audio::PluginHost
{

namespace
{
// Atomic, so the hook can be set on one thread while filters are being built on another.
std::atomic<PluginFileLoadersHook> g_fileLoadersHook{nullptr};
}

void SetPluginFileLoadersHook(PluginFileLoadersHook hook)
{
    g_fileLoadersHook.store(hook);
}

PluginFileLoadersHook GetPluginFileLoadersHook()
{
    return g_fileLoadersHook.load();
}

using DataModel::Objects::CCustomPropertyInfo;

CPluginsChainFilter::CPluginsChainFilter(const DSP::IProcessInfo& processInfo,
                                         const CPluginsChainSettings& settings)
    : m_slotCount(std::max(settings.slotCount, 0)),
      m_slots(std::make_unique<CPluginChainSlot[]>(static_cast<std::size_t>(m_slotCount))),
      m_processInfo(processInfo)
{
    BuildDescriptions(settings);
}

// Slots cannot be copied, so the copy gets the same number of fresh ones. The property
// descriptions are not built again here.
CPluginsChainFilter::CPluginsChainFilter(const CPluginsChainFilter& other)
    : IFilter(), CBaseCoreDSPFilter(other), m_slotCount(other.m_slotCount),
      m_slots(std::make_unique<CPluginChainSlot[]>(static_cast<std::size_t>(m_slotCount))),
      m_processInfo(other.m_processInfo), m_scratch(other.m_scratch), m_extraOutputs(other.m_extraOutputs),
      m_mapper(other.m_mapper)
{
    // The context is not taken over from the source; its scratch pointer must name this object's
    // own streams, not those of a filter that may be gone sooner.
    m_context.scratch = &m_scratch;
    // The copy's slots are empty until its plug-ins arrive.
    SetLatency(0);
}

void CPluginsChainFilter::BuildDescriptions(const CPluginsChainSettings& settings)
{
    // Every slot's property is a shared, read-only reference to a plug-in
    // whose channels the host maps automatically.
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddReadOnlyParam();
    metadata.AddIsReferenceParam();
    metadata.AddNamedObjectsFactory(DSP::CAutoAudioIOMappingFactory());
    // The hook is loaded once into a local, so the pointer tested is the pointer called even if it
    // is replaced meanwhile.
    if (PluginFileLoadersHook hook = GetPluginFileLoadersHook())
        hook(metadata);

    auto& properties = InputProperties().GetVector();
    properties.SetCount(m_slotCount, true);
    for (int i = 0; i < m_slotCount; ++i)
    {
        // Names count from 1 while slots count from 0: slot 0 is "Plugin 1".
        const std::string name = "Plugin " + std::to_string(i + 1);
        CCustomPropertyInfo info(name.c_str(), nullptr, &metadata);
        if (settings.sharedValue != nullptr)
            info.SetDefaultValue(*settings.sharedValue);
        properties[i].CopyFrom(info);
    }
    m_context.scratch = &m_scratch;
}

const DSP::IConstFilterProductInfo& CPluginsChainFilter::GetProductInfo() const
{
    static const DSP::CFilterProductInfo info(DSP::kBuiltInFilterVendor, "Plugins Chainer", "2",
                                              DSP::kBuiltInFilterCopyright, "", DSP::kCategoryNotSpecified);
    return info;
}

int CPluginsChainFilter::GetChannelLatency(int channel) const
{
    // Channels outside the table, or asked for before the first SizeStreams, count as having no
    // latency.
    return channel >= 0 && channel < m_context.latencies.GetCount() ? m_context.latencies[channel] : 0;
}

// Prepares everything whose size depends on the channel counts, ahead of processing. With 6 inputs
// and 2 outputs there are 6 scratch streams, 4 extra outputs and 6 latencies.
void CPluginsChainFilter::SizeStreams(int capacity)
{
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    const int widest = std::max(inputs, outputs);
    auto& scratch = m_scratch.GetVector();
    scratch.SetCount(widest, false);
    for (int c = 0; c < widest; ++c)
        scratch[c].SetSamplesCount(capacity, false);
    auto& extra = m_extraOutputs.GetVector();
    // The chain works in place on its outputs, so input channels beyond the host's outputs need
    // streams of their own to live in.
    const int extraCount = std::max(inputs - outputs, 0);
    extra.SetCount(extraCount, false);
    for (int c = 0; c < extraCount; ++c)
        extra[c].SetSamplesCount(capacity, false);
    const int old = m_context.latencies.GetCount();
    m_context.latencies.SetCount(widest, false);
    // Only added channels are cleared: growing from 2 to 6 sets entries 2 to 5, and shrinking sets
    // none.
    for (int c = old; c < widest; ++c)
        m_context.latencies[c] = 0;
    // The map is brought to its full size and emptied again, since ProcessBlock refills it with
    // this many items for each block.
    m_outputMap.GetItems().SetCount(outputs + extraCount, false);
    m_outputMap.GetItems().SetCount(0, false);
}

void CPluginsChainFilter::OnIOConfigurationChanged(const DSP::CFilterInitConfig& config, bool changed)
{
    CBaseCoreDSPFilter::OnIOConfigurationChanged(config, changed);
    // Processors are started before the latency is read at the end, so the published sum is what
    // they report once started.
    for (int i = 0; i < m_slotCount; ++i)
        if (Plugin::IAudioProcessor* processor = m_slots[static_cast<std::size_t>(i)].GetProcessor())
            processor->Start();
    m_delay.Init(512, GetOutputChannelCount());
    // A negative block size means none was given, and 256 samples are used instead.
    SizeStreams(config.maxBlockSize >= 0 ? config.maxBlockSize : 256);
    RefreshLatency();
}

void CPluginsChainFilter::OnResetState()
{
    m_delay.Clear();
}

void CPluginsChainFilter::UpdateInputs(const DSP::IConstFilterProperties& inputs)
{
    CBaseCoreDSPFilter::UpdateInputs(inputs);
    if (GetSampleRate() == 0.0)
        return;
    const auto& values = inputs.GetPropertiesValues();
    const auto& changed = inputs.GetChanged(DSP::kInputProperties);
    // The three lists may differ in length; the shortest bounds the loop so that no index runs
    // past any of them.
    const int count = std::min({m_slotCount, values.GetCount(), changed.GetCount()});
    const int hostInputs = GetInputChannelCount();
    const int hostOutputs = GetOutputChannelCount();
    for (int i = 0; i < count; ++i)
    {
        // An unchanged property keeps its plug-in, channel limits and channel count.
        if (!changed.GetAt(i).IsDirty())
            continue;
        CPluginChainSlot& slot = m_slots[static_cast<std::size_t>(i)];
        slot.SetPlugin(&values.GetAt(i));
        if (Plugin::IAudioProcessor* processor = slot.GetProcessor())
        {
            DSP::CProcessingSettings request;
            request.inputChannels = hostInputs;
            request.outputChannels = hostOutputs;
            DSP::CProcessingSettings result;
            // The plug-in's own process info is matched against the host's channel counts, and the
            // outcome caps what the slot uses on each side.
            m_mapper.AdaptSettings(result, processor->GetProcessInfo(), request);
            slot.SetChannelLimits(result.inputChannels, result.outputChannels);
        }
        // A mono plug-in then feeds that many channels.
        slot.SetChannelCount(std::min(hostOutputs, hostInputs));
    }
    // Attaching a plug-in sets its slot's latency to 0, so the sum has to be read again after the
    // loop.
    RefreshLatency();
}

// Const for the filter, yet it updates the latency stored in each slot. The slots run one after
// another, so their latencies add up: 64 and 32 samples give 96.
std::int32_t CPluginsChainFilter::ReadSlotLatencies() const
{
    std::int32_t total = 0;
    for (int i = 0; i < m_slotCount; ++i)
    {
        CPluginChainSlot& slot = m_slots[static_cast<std::size_t>(i)];
        slot.UpdateLatency();
        if (IsPluginChainSlotUsed(slot))
            total += slot.GetLatency();
    }
    return total;
}

void CPluginsChainFilter::RefreshLatency()
{
    SetLatency(ReadSlotLatencies());
}

std::int32_t CPluginsChainFilter::GetLatency() const
{
    // A running chain is read afresh on each call, while a bypassed one leaves the answer to the
    // base class.
    return IsBypassed() ? CBaseCoreDSPFilter::GetLatency() : ReadSlotLatencies();
}

void CPluginsChainFilter::SetBypassed(bool bypassed)
{
    CBaseCoreDSPFilter::SetBypassed(bypassed);
    // Must follow the base call, so that the latency is published with the new bypass state in
    // force.
    RefreshLatency();
}

std::int32_t CPluginsChainFilter::GetTailSize() const
{
    std::int32_t total = 0;
    for (int i = 0; i < m_slotCount; ++i)
    {
        const int tail = m_slots[static_cast<std::size_t>(i)].GetTailSize();
        // One endless tail makes the whole chain endless. Otherwise tails add up, as each slot
        // feeds the next: 100 and 200 samples give 300.
        if (tail == -1)
            return -1;
        total += std::max(tail, 0);
    }
    return total;
}

void CPluginsChainFilter::SetSuspended(bool suspended)
{
    for (int i = 0; i < m_slotCount; ++i)
    {
        Plugin::IAudioProcessor* processor = m_slots[static_cast<std::size_t>(i)].GetProcessor();
        if (processor == nullptr)
            continue;
        if (suspended)
            processor->Stop();
        else
            processor->Start();
    }
}

bool CPluginsChainFilter::IsProcessingAlwaysRequired() const
{
    // One self-generating plug-in is enough, since it can sound while the chain's input is silent.
    for (int i = 0; i < m_slotCount; ++i)
        if (m_slots[static_cast<std::size_t>(i)].IsSelfGenerating())
            return true;
    return false;
}

bool CPluginsChainFilter::IsMIDIInputHandled() const
{
    for (int i = 0; i < m_slotCount; ++i)
        if (IsPluginChainSlotUsed(m_slots[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

// Applies the start values, runs the slots, evens out the channel latencies and then applies the
// end values, so a plug-in that arrives with the end values is first heard in the next block.
void CPluginsChainFilter::ProcessBlock(DSP::CAudioBlock& block)
{
    if (block.variations != nullptr && block.variations->GetStartValues() != nullptr)
        UpdateInputs(*block.variations->GetStartValues());
    // Comes after the start values, which may have attached other plug-ins.
    RefreshLatency();
    // Read from the base class, so the delay below works with the published figure instead of
    // asking the slots a second time.
    const int total = CBaseCoreDSPFilter::GetLatency();
    const int n = block.sampleCount;

    for (int c = 0; c < m_scratch.GetCount(); ++c)
        m_scratch.GetVector()[c].SetSamplesCount(n, false);
    auto& items = m_outputMap.GetItems();
    items.SetCount(0, false);
    if (block.outputs != nullptr)
    {
        // Host outputs come first and the extra streams after them, so chain channel c is host
        // output c wherever the host has one. What ends up in the extra streams is not passed on.
        for (int c = 0; c < block.outputs->GetCount(); ++c)
            m_outputMap.AddItem(*block.outputs, c);
        for (int c = 0; c < m_extraOutputs.GetCount(); ++c)
        {
            m_extraOutputs.GetVector()[c].SetSamplesCount(n, false);
            m_outputMap.AddItem(m_extraOutputs, c);
        }
    }

    // The face needs a list to wrap even when the block has no inputs; work.inputs then stays
    // null, so the empty list is not presented as input.
    DSP::CEmptyStreams none;
    CConstStreamsFace inputs(block.inputs != nullptr ? *block.inputs : none);
    Plugin::CAudioProcessData work;
    work.inputs = block.inputs != nullptr ? &inputs : nullptr;
    if (block.outputs != nullptr)
        work.outputs = &m_outputMap;
    work.sampleCount = n;
    work.midiInput = block.midiInput;
    work.transport = block.transport;
    work.offline = block.offline;
    ProcessPluginChainSlots(m_context, m_slots.get(), 0, m_slotCount, work, block.midiInput, GetSampleRate());

    // With no plug-in in any slot the input is copied to the output, so an empty chain passes
    // audio through.
    bool any = false;
    for (int i = 0; i < m_slotCount && !any; ++i)
        any = IsPluginChainSlotUsed(m_slots[static_cast<std::size_t>(i)]);
    if (!any && block.inputs != nullptr && block.outputs != nullptr)
        DSP::CopyAudioStreamsTo(*block.inputs, *block.outputs, n);

    if (block.outputs != nullptr)
    {
        // Every channel ends up late by the whole chain's latency.
        m_delay.SetDelay(total);
        // Each channel gets only the delay it still lacks. If one slot adds 64 samples on channels
        // 0 and 1 and another 32 on channel 0 alone, the total is 96: channel 0 is delayed by 0
        // and channel 1 by 32.
        for (int c = 0; c < m_delay.GetChannelCount(); ++c)
            m_delay.SetChannelDelay(c, total - GetChannelLatency(c));
        m_delay.Process(*block.outputs, n);
    }

    if (block.variations != nullptr && block.variations->GetEndValues() != nullptr)
        UpdateInputs(*block.variations->GetEndValues());
    // A plug-in may publish a new latency as it processes: a chain fading
    // into bypass reports it before the next block (a running chain reads
    // its slots whenever asked).
    if (IsBypassed())
        RefreshLatency();
}

} // namespace Orvel::Audio::PluginHost
