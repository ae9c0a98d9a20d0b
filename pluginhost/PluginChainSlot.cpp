/*
 * Runs a chain's plug-ins one after another over an audio block, each working on the output of the
 * one before. A slot keeps a counted reference to its value item and caches the plug-in, channel
 * map and options found in it, so those pointers depend on that reference. Before each slot runs,
 * the runner collects its MIDI from the routes and moves the transport back by the latency
 * gathered so far on the channels it uses. That latency is the one last stored by UpdateLatency,
 * which has to follow SetPlugin because SetPlugin resets it to zero. MIDI pools carry events from
 * earlier slots to later ones, so the slot order matters for them too.
 */
#include "pluginhost/PluginChainSlot.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/composition/TransportInfoAdapter.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/midi/MIDIMessage.h"
#include "pluginhost/ProcessorIOMap.h"
#include "pluginhost/StreamsPrefix.h"

#include <algorithm>

namespace Orvel::Audio::PluginHost
{

using DSP::IAudioStream;

namespace
{

bool IsSelfGeneratingPlugin(const Plugin::IAudioPlugin* plugin)
{
    if (plugin == nullptr)
        return false;
    // The product information need not offer a category; a plug-in without one counts as not
    // self-generating.
    const auto* info = dynamic_cast<const DSP::IConstFilterProductInfo*>(&plugin->GetProductInfo());
    if (info == nullptr)
        return false;
    const int category = info->GetCategory();
    return category == 1 || category == 2 || category == 12;
}

} // namespace

// Slot --------------------------------------------------------------------------------

bool CPluginChainSlot::SetPlugin(CPluginValueItem* holder)
{
    // The same holder changes nothing, so a plug-in exchanged inside it is not picked up by
    // calling this again.
    if (holder == m_holder)
        return false;
    // The old holder is released last, after the new one has its reference and the cached pointers
    // have moved on. Released earlier, it could destroy something the two share, or leave the slot
    // pointing at a destroyed plug-in.
    CPluginValueItem* previous = m_holder;
    m_holder = holder;
    m_plugin = nullptr;
    m_ioMap = nullptr;
    m_options = nullptr;
    if (holder != nullptr)
    {
        holder->AddRef();
        const DataModel::Objects::IDynamicPropertyValue& value = holder->GetConstItem();
        // The value shares its plug-in with the slot, which processes through it.
        m_plugin = const_cast<Plugin::IAudioPlugin*>(
            static_cast<const Plugin::IAudioPlugin*>(value.GetConstInterface(kAudioPluginInterfaceId)));
        // The map and the options are optional. When null, channels go straight through by number
        // and the plug-in's own latency and tail apply.
        m_ioMap = const_cast<DSP::CProcessorIOMap*>(Runtime::GetConstInterfaceAs<DSP::CProcessorIOMap>(&value));
        m_options = Runtime::GetConstInterfaceAs<IAudioProcessingOptions>(&value);
    }
    m_selfGenerating = IsSelfGeneratingPlugin(m_plugin);
    m_latency = 0;
    if (previous != nullptr)
        previous->Release();
    return true;
}

void CPluginChainSlot::Release()
{
    if (m_holder != nullptr)
        m_holder->Release();
    m_holder = nullptr;
    m_plugin = nullptr;
    m_ioMap = nullptr;
    m_selfGenerating = false;
}

Plugin::IAudioProcessor* CPluginChainSlot::GetProcessor() const
{
    // Null for an empty slot and for a plug-in that gives no processor; the methods below treat
    // both alike.
    return m_plugin != nullptr ? m_plugin->GetAudioProcessor() : nullptr;
}

// A negative limit means no limit; 0 allows no channel at all.
void CPluginChainSlot::SetChannelLimits(int maxInputs, int maxOutputs)
{
    m_maxInputs = maxInputs;
    m_maxOutputs = maxOutputs;
}

int CPluginChainSlot::GetProcessorInputs() const
{
    const Plugin::IAudioProcessor* processor = GetProcessor();
    if (processor == nullptr)
        return 0;
    const int count = processor->GetCurrentIOConfiguration().GetInputs().GetCount();
    // A processor with 8 inputs and a limit of 2 counts as 2; with a limit of -1 it counts as 8.
    return m_maxInputs >= 0 ? std::min(count, m_maxInputs) : count;
}

int CPluginChainSlot::GetProcessorOutputs() const
{
    const Plugin::IAudioProcessor* processor = GetProcessor();
    if (processor == nullptr)
        return 0;
    const int count = processor->GetCurrentIOConfiguration().GetOutputs().GetCount();
    return m_maxOutputs >= 0 ? std::min(count, m_maxOutputs) : count;
}

bool CPluginChainSlot::UsesInputChannel(int channel) const
{
    if (GetProcessor() == nullptr)
        return false;
    // A count of 0 or more means the map assigns the inputs explicitly and alone decides. With a
    // negative count the first channels are used in order.
    if (m_ioMap != nullptr && m_ioMap->GetInputsCount() >= 0)
        return m_ioMap->GetPluginInputOfChannel(channel) >= 0;
    return channel < GetProcessorInputs();
}

bool CPluginChainSlot::UsesOutputChannel(int channel) const
{
    if (GetProcessor() == nullptr)
        return false;
    if (m_ioMap != nullptr && m_ioMap->GetOutputsCount() >= 0)
        return m_ioMap->GetPluginOutputOfChannel(channel) >= 0;
    return channel < GetProcessorOutputs();
}

void CPluginChainSlot::UpdateLatency()
{
    // An override of 0 counts too and hides the plug-in's latency; a negative one leaves the
    // choice to the processor, whose negative answers are raised to 0.
    if (m_options != nullptr && m_options->GetLatencyOverride() >= 0)
        m_latency = m_options->GetLatencyOverride();
    else if (const Plugin::IAudioProcessor* processor = GetProcessor())
        m_latency = std::max(processor->GetLatency(), 0);
    else
        m_latency = 0;
}

int CPluginChainSlot::GetChannelLatency(int channel) const
{
    if (m_plugin == nullptr || m_latency == 0)
        return m_latency;
    // A channel that the map gives no plug-in output is not delayed by the plug-in, so it reports
    // 0.
    if (m_ioMap != nullptr && m_ioMap->GetOutputsCount() >= 0)
        return m_ioMap->GetPluginOutputOfChannel(channel) >= 0 ? m_latency : 0;
    const int outputs = GetProcessorOutputs();
    if (outputs == 1)
        // A mono plug-in's output is spread over the slot's channels.
        return channel < m_channelCount ? m_latency : 0;
    // With a latency of 64 and two outputs, channels 0 and 1 report 64 and channel 2 reports 0.
    return channel < outputs ? m_latency : 0;
}

int CPluginChainSlot::GetTailSize() const
{
    // -1 stands for a tail without end and wins over the processor's own answer.
    if (m_options != nullptr && m_options->IsTailEndless())
        return -1;
    const Plugin::IAudioProcessor* processor = GetProcessor();
    return processor != nullptr ? processor->GetTailSize() : 0;
}



void CPluginChainSlot::Process(Plugin::CAudioProcessData& block, Core::IVector<IAudioStream>* scratch)
{
    Plugin::IAudioProcessor* processor = GetProcessor();
    if (processor == nullptr)
        return;
    const bool mute = m_ioMap != nullptr && m_ioMap->GetMuteUnusedChannels();
    const int n = block.sampleCount;
    // A map in effect does the whole routing, including the channel limits, so the views below are
    // not needed.
    if (m_ioMap != nullptr && m_ioMap->IsMapped())
    {
        m_ioMap->Process(*processor, block, scratch, m_maxInputs, m_maxOutputs);
    }
    else
    {
        const DSP::IIOConfiguration& configuration = processor->GetCurrentIOConfiguration();
        int inputs = configuration.GetInputs().GetCount();
        int outputs = configuration.GetOutputs().GetCount();
        if (m_maxInputs >= 0)
            inputs = std::min(inputs, m_maxInputs);
        if (m_maxOutputs >= 0)
            outputs = std::min(outputs, m_maxOutputs);
        // The plug-in must not be handed more channels than the block has, so the smallest of its
        // own count, the limit and the block's count is used.
        if (block.inputs != nullptr)
            inputs = std::min(inputs, block.inputs->GetCount());
        if (block.outputs != nullptr)
            outputs = std::min(outputs, block.outputs->GetCount());
        // Only gives the views something to refer to when the block has no streams; such a view is
        // not passed on, and the plug-in sees the null pointer.
        DSP::CEmptyStreams none;
        CStreamsPrefix inputView(block.inputs != nullptr ? *block.inputs : none, inputs);
        CStreamsPrefix outputView(block.outputs != nullptr ? *block.outputs : none, outputs);
        // A copy, because the views live only during this call and must not remain in the caller's
        // block.
        Plugin::CAudioProcessData local = block;
        if (block.inputs != nullptr)
            local.inputs = &inputView;
        if (block.outputs != nullptr)
            local.outputs = &outputView;
        processor->Process(local);
        // The plug-in passes the channels it does not handle.
        if (block.outputs != nullptr)
            for (int j = outputs; j < block.outputs->GetCount(); ++j)
            {
                // With two outputs on a block of six channels, channels 2 to 5 take their inputs,
                // or become silent when the map mutes unused channels or no such input exists.
                IAudioStream& output = block.outputs->GetAt(j);
                if (block.inputs != nullptr && block.inputs->GetCount() > j && !mute)
                    DSP::CopyAudioStream(block.inputs->GetAt(j), output, n);
                else
                    DSP::MarkStreamSilent(output);
            }
    }
    // Outputs assigned explicitly are already in place; spreading a mono output would overwrite
    // them.
    if (m_ioMap != nullptr && m_ioMap->GetOutputsCount() >= 0)
        return;
    if (processor->GetCurrentIOConfiguration().GetOutputs().GetCount() == 1 && !mute && block.outputs != nullptr)
    {
        // A mono plug-in feeds every channel of the slot.
        const int last = std::min(block.outputs->GetCount(), m_channelCount);
        // Replaces what was passed through above: on a stereo block, channel 1 first took input 1
        // and now takes the plug-in's output from channel 0.
        for (int j = 1; j < last; ++j)
            DSP::CopyAudioStream(block.outputs->GetAt(0), block.outputs->GetAt(j), n);
    }
}

// MIDI routing ---------------------------------------------------------------------

CPluginChainMIDIRouting::CPluginChainMIDIRouting(int poolCount, int maxOutputs)
    : pool(static_cast<std::size_t>(std::max(poolCount, 1))), m_outputs(static_cast<std::size_t>(std::max(maxOutputs, 0)))
{
}

bool CPluginChainMIDIRouting::AddOutput(MIDI::CBufferMIDITarget& buffer)
{
    // The list got its size in the constructor and does not grow here, so adding an output
    // allocates nothing; a full list refuses.
    if (m_outputCount >= static_cast<int>(m_outputs.size()))
        return false;
    m_outputs[static_cast<std::size_t>(m_outputCount++)] = &buffer;
    return true;
}

bool CPluginChainMIDIRouting::CTarget::AddEvent(const MIDI::IConstMIDIEvent& event)
{
    bool all = true;
    // Every output receives the event even after one has refused it; without outputs the answer is
    // true.
    for (int i = 0; i < m_owner.m_outputCount; ++i)
        all = m_owner.m_outputs[static_cast<std::size_t>(i)]->AddEvent(event) && all;
    return all;
}

bool CPluginChainMIDIRouting::CTarget::AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    bool all = true;
    for (int i = 0; i < m_owner.m_outputCount; ++i)
        all = m_owner.m_outputs[static_cast<std::size_t>(i)]->AddEvents(events) && all;
    return all;
}

void AppendMIDIEventsOfChannel(MIDI::IMIDITarget& target, const Core::IConstVector<MIDI::IConstMIDIEvent>& events,
                               int channel)
{
    // Channel 0 as the filter means no filtering.
    if (channel == 0)
    {
        target.AddEvents(events);
        return;
    }
    for (int i = 0; i < events.GetCount(); ++i)
    {
        const MIDI::IConstMIDIEvent& event = events.GetAt(i);
        const int eventChannel = MIDI::GetMIDIChannel(event);
        // Events reported as channel 0 pass every filter: a route for channel 3 takes those and
        // channel 3, and drops channel 5.
        if (eventChannel == 0 || eventChannel == channel)
            target.AddEvent(event);
    }
}

void RoutePluginChainSlotMIDI(CPluginChainMIDIRouting& routing, int slot,
                              const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInput,
                              Plugin::CAudioProcessData& block)
{
    // Outputs and merged events belong to one slot and are cleared for the next. The pools are
    // left alone, since they hold what earlier slots sent.
    routing.ClearOutputs();
    routing.merge.Clear();
    // A slot that no route names gets neither MIDI input nor output, rather than those of the slot
    // before.
    block.midiInput = nullptr;
    block.midiOutput = nullptr;
    const int poolCount = static_cast<int>(routing.pool.size());
    const double n = block.sampleCount;
    bool anyInput = false;
    bool merged = false;
    const Core::IConstVector<MIDI::IConstMIDIEvent>* direct = nullptr;

    for (const CPluginChainMIDIRoute& route : routing.routes)
    {
        const int j = route.sourceIndex;
        if (route.sourceKind == kMIDIPool && j >= 0 && j < poolCount && route.destinationKind == kMIDISlot &&
            route.destinationIndex == slot)
        {
            MIDI::CBufferMIDITarget& buffer = routing.pool[static_cast<std::size_t>(j)];
            // A first route that takes all channels from time 0 can hand over its source without
            // copying. A channel filter, a later start, the copy flag or a second source needs the
            // merge buffer.
            if (!anyInput && route.channel == 0 && routing.startTime == 0.0 && !routing.copy)
            {
                // Pool 0 stands for the chain's own MIDI input; the others are filled by slots.
                if (j == 0)
                {
                    direct = midiInput;
                }
                else
                {
                    // Several slots may have appended to this pool in turn, so its events must be
                    // put in order before use.
                    buffer.SortEvents();
                    buffer.SeekTime(n);
                    direct = &buffer.GetEvents();
                }
                block.midiInput = direct;
            }
            else
            {
                // A second source has arrived, so the events handed over directly so far go into
                // the merge first. With routes from pools 0 and 2, pool 0 is set directly, then
                // copied here, and pool 2 is appended after it.
                if (!merged && direct != nullptr)
                    routing.merge.AddEvents(*direct);
                merged = true;
                // Cleared so that a third source does not add the first one's events again.
                direct = nullptr;
                const Core::IConstVector<MIDI::IConstMIDIEvent>* source =
                    j == 0 && midiInput != nullptr ? midiInput : &buffer.GetEvents();
                AppendMIDIEventsOfChannel(routing.merge, *source, route.channel);
            }
            anyInput = true;
        }
        if (route.sourceKind == kMIDISlot && route.sourceIndex == slot && route.destinationKind == kMIDIPool &&
            route.destinationIndex >= 0 && route.destinationIndex < poolCount)
        {
            // One target passes events to all the outputs added, so a slot may feed several pools
            // at once.
            block.midiOutput = &routing.GetEventTarget();
            routing.AddOutput(routing.pool[static_cast<std::size_t>(route.destinationIndex)]);
        }
    }
    if (merged)
    {
        // The sources were appended one after another, so they need sorting. The start time is
        // applied only here, because a direct source is used only when it is 0.
        routing.merge.SortEvents();
        routing.merge.RemoveEventsBefore(routing.startTime);
        routing.merge.SeekTime(n);
        block.midiInput = &routing.merge.GetEvents();
    }
}

// Runner ------------------------------------------------------------------------------

void ProcessPluginChainSlots(PluginChainRunContext& context, CPluginChainSlot* slots, int first, int end,
                             Plugin::CAudioProcessData& block,
                             const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInput, double sampleRate,
                             int strideOffset, int strideStep)
{
    Core::TDynamicVector<int>& latencies = context.latencies;
    // The context is used again from block to block, so the sums must restart; their count sets
    // how many channels are followed.
    for (int i = 0; i < latencies.GetCount(); ++i)
        latencies[i] = 0;
    int total = 0;
    Plugin::CAudioProcessData work = block;
    // Without routing every slot hears the same MIDI input; with it, the input is set anew for
    // each slot below.
    if (context.midi == nullptr)
        work.midiInput = midiInput;
    DSP::CTransportInfoAdapter moved;

    for (int k = first; k < end; ++k)
    {
        // Lets several chains lie interleaved in one array: with step 2 and offset 1, k = 3
        // reaches slot 7. Routes number slots from the context's own offset, added below.
        const int index = k * strideStep + strideOffset;
        CPluginChainSlot& slot = slots[index];
        // A skipped slot adds no latency and leaves the streams as they are, so the next one reads
        // what this one would have read.
        if (!IsPluginChainSlotUsed(slot))
            continue;
        if (context.midi != nullptr)
            RoutePluginChainSlotMIDI(*context.midi, index + context.slotIndexOffset, midiInput, work);

        // Set back for each slot, since the one before may have been given the moved transport.
        work.transport = block.transport;
        if (total != 0 && block.transport != nullptr)
        {
            int delay = 0;
            // The most delayed channel the slot uses decides. If channels 0 and 1 are 64 samples
            // late, a slot on 1 and 2 is moved by 64 and one on 2 and 3 not at all.
            for (int c = 0; c < latencies.GetCount(); ++c)
                if (slot.UsesInputChannel(c) || slot.UsesOutputChannel(c))
                    delay = std::max(delay, latencies[c]);
            if (delay != 0)
            {
                // The audio reaching this slot is that many samples older than the host's position.
                moved.SetInner(block.transport);
                moved.SetOffset(-static_cast<std::int64_t>(delay), sampleRate);
                work.transport = &moved;
            }
        }

        slot.Process(work, context.scratch);

        // Added only after the slot has run: its own latency delays what follows it, not what it
        // receives.
        if (slot.GetLatency() != 0)
        {
            total += slot.GetLatency();
            for (int c = 0; c < latencies.GetCount(); ++c)
                latencies[c] += slot.GetChannelLatency(c);
        }
        // The next slot works on this one's output, in place.
        work.inputs = work.outputs;
    }
    // Tells the caller where the result lies: the output streams once a slot has run, still the
    // original inputs when none did.
    block.inputs = work.inputs;
}

} // namespace Orvel::Audio::PluginHost
