/*
 * Runs plug-in slots, singly and in chains, against a test plug-in whose processor records what it
 * was given, such as channel counts, sample position and number of MIDI events. A CPluginChainSlot
 * holds a plug-in value and its channel setup; ProcessPluginChainSlots passes one block through a
 * range of slots and adds up the latency of each channel in a PluginChainRunContext. A slot's
 * latency is a stored figure that reads 0 after SetPlugin until UpdateLatency is called. The
 * expected samples rest on the test plug-in adding 100 on its first output and 200 on its second.
 */
#include "pluginhost/PluginChainSlot.h"

#include "datamodel/processing/TransportInfo.h"
#include "plugin/interfaces/AudioProcessRecords.h"
#include "tests/pluginhost/TestPluginValue.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::CMIDIEventCollection;

constexpr int kSamples = 4;
constexpr double kSlotRate = 48000.0;

std::vector<float> Filled(float value)
{
    return std::vector<float>(kSamples, value);
}

// Host channel c holds c + 1.
CDynamicAudioStreams Channels(int count)
{
    return MakeStreams(count, kSamples, [](int c, int) { return static_cast<float>(c + 1); });
}

// Inputs and outputs are the same streams, so a channel that no slot writes simply keeps its
// input. The block only points at the streams, which must outlive it.
CAudioProcessData InPlace(CDynamicAudioStreams& streams)
{
    CAudioProcessData block;
    block.inputs = &streams;
    block.outputs = &streams;
    block.sampleCount = kSamples;
    return block;
}

struct CTransport : public Orvel::Audio::ITransportInfo
{
    double GetTempo() const override { return 120.0; }
    std::int32_t GetTimeSigNumerator() const override { return 4; }
    std::int32_t GetTimeSigDenominator() const override { return 4; }
    bool IsPlaying() const override { return true; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    // The transport value the latency test follows: the first slot must see 10000, and later slots
    // a position moved back by the latency before them.
    std::int64_t GetSamplePosition() const override { return 10000; }
    double GetTimePosition() const override { return 0.0; }
    double GetPPQPosition() const override { return 0.0; }
    double GetBarStartPPQPosition() const override { return 0.0; }
    double GetCycleStartPPQPosition() const override { return 0.0; }
    double GetCycleEndPPQPosition() const override { return 0.0; }
    std::int32_t GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

TEST(PluginChainSlot, HoldsOneReferenceOnItsPluginValue)
{
    auto plugin = std::make_shared<CTestPlugin>(2, 2, 64);
    CTestValueItem* first = MakePluginItem(plugin);
    CTestValueItem* second = MakePluginItem(plugin);
    {
        CPluginChainSlot slot;
        EXPECT_FALSE(IsPluginChainSlotUsed(slot));
        EXPECT_EQ(slot.GetProcessor(), nullptr);
        // The value has one reference from its creation, and the slot's own makes two. SetPlugin
        // returns false for the value it already holds and must not count it again, or a reference
        // would be left over when the slot lets go.
        EXPECT_TRUE(slot.SetPlugin(first));
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_FALSE(slot.SetPlugin(first));
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_EQ(slot.GetProcessor(), &plugin->processor);
        EXPECT_EQ(slot.GetLatency(), 0) << "until the owner updates it";
        slot.UpdateLatency();
        EXPECT_EQ(slot.GetLatency(), 64);

        // Replacing the value gives the first one's reference back and also drops the stored
        // latency of 64 to 0, so the owner has to call UpdateLatency again.
        EXPECT_TRUE(slot.SetPlugin(second));
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(second->GetRefCount(), 2);
        EXPECT_EQ(slot.GetLatency(), 0);
    }
    EXPECT_EQ(second->GetRefCount(), 1) << "the slot gives its reference back when destroyed";
    first->Release();
    second->Release();
}

TEST(PluginChainSlot, AMonoPluginFeedsEveryChannelOfTheSlot)
{
    auto plugin = std::make_shared<CTestPlugin>(1, 1, 32);
    CTestValueItem* item = MakePluginItem(plugin);
    CPluginChainSlot slot;
    slot.SetPlugin(item);
    // Gives up the creator's reference. This must come after SetPlugin, since from here on the
    // slot's reference is what keeps the value alive.
    item->Release();
    // With two channels the single output is copied to both: 1 + 100 = 101 on each. Channel 1 does
    // not become 102, because its own input of 2 is never fed to the plug-in.
    slot.SetChannelCount(2);
    slot.UpdateLatency();
    CDynamicAudioStreams streams = Channels(2);
    CAudioProcessData block = InPlace(streams);
    slot.Process(block, nullptr);
    EXPECT_EQ(plugin->processor.seenInputs, 1);
    EXPECT_EQ(SamplesOf(streams.GetAt(0)), Filled(101.0f));
    EXPECT_EQ(SamplesOf(streams.GetAt(1)), Filled(101.0f));
    EXPECT_EQ(slot.GetChannelLatency(1), 32);

    // Channel 1 no longer gets the plug-in's output, so it carries none of its latency.
    slot.SetChannelCount(1);
    EXPECT_EQ(slot.GetChannelLatency(1), 0);
    EXPECT_EQ(slot.GetChannelLatency(0), 32);
}

TEST(PluginChainSlot, MuteUnusedChannelsSilencesWhatThePluginDoesNotWrite)
{
    auto plugin = std::make_shared<CTestPlugin>(1, 1);
    CTestPluginValue* value = nullptr;
    CTestValueItem* item = MakePluginItem(plugin, &value);
    // The map belongs to the plug-in value and is set before the value is attached. With muting
    // on, channel 1 is neither given a copy of the mono output nor left with its input of 2: it
    // becomes silent.
    value->ioMap = std::make_unique<CProcessorIOMap>();
    value->ioMap->SetMuteUnusedChannels(true);
    CPluginChainSlot slot;
    slot.SetPlugin(item);
    item->Release();
    slot.SetChannelCount(2);
    CDynamicAudioStreams streams = Channels(2);
    CAudioProcessData block = InPlace(streams);
    slot.Process(block, nullptr);
    EXPECT_EQ(SamplesOf(streams.GetAt(0)), Filled(101.0f));
    EXPECT_EQ(SamplesOf(streams.GetAt(1)), Filled(0.0f));
}

TEST(PluginChainSlot, ChannelLimitsNarrowThePluginAndTheRestPassesThrough)
{
    auto plugin = std::make_shared<CTestPlugin>(2, 2);
    CTestValueItem* item = MakePluginItem(plugin);
    CPluginChainSlot slot;
    slot.SetPlugin(item);
    item->Release();
    // One input at most, and -1 sets no limit on the outputs, so the plug-in runs with 1 input and
    // 2 outputs.
    slot.SetChannelLimits(1, -1);
    CDynamicAudioStreams inputs = Channels(4);
    // Outputs are separate from the inputs here and start at 9, so a channel the slot forgot to
    // copy would show up as 9 instead of 3 or 4.
    CDynamicAudioStreams streams = MakeStreams(4, kSamples, [](int, int) { return 9.0f; });
    CAudioProcessData block;
    block.inputs = &inputs;
    block.outputs = &streams;
    block.sampleCount = kSamples;
    slot.Process(block, nullptr);
    EXPECT_EQ(plugin->processor.seenInputs, 1);
    EXPECT_EQ(plugin->processor.seenOutputs, 2);
    EXPECT_EQ(SamplesOf(streams.GetAt(0)), Filled(101.0f));
    // Both outputs draw on the one remaining input: 1 + 200, not 2 + 200.
    EXPECT_EQ(SamplesOf(streams.GetAt(1)), Filled(201.0f));
    EXPECT_EQ(SamplesOf(streams.GetAt(2)), Filled(3.0f));
    EXPECT_EQ(SamplesOf(streams.GetAt(3)), Filled(4.0f));
    EXPECT_TRUE(slot.UsesInputChannel(0));
    EXPECT_FALSE(slot.UsesInputChannel(1));
    EXPECT_TRUE(slot.UsesOutputChannel(1));
    EXPECT_FALSE(slot.UsesOutputChannel(2));
}

TEST(PluginChainSlot, TailLatencyOverrideAndSelfGeneratingKinds)
{
    struct Case
    {
        int category;
        bool generating;
    };
    // Categories 1, 2 and 12 count as self-generating; 13 and 0 do not.
    for (const Case c : {Case{1, true}, Case{2, true}, Case{12, true}, Case{13, false}, Case{0, false}})
    {
        auto plugin = std::make_shared<CTestPlugin>(2, 2, 10, c.category);
        CTestValueItem* item = MakePluginItem(plugin);
        CPluginChainSlot slot;
        slot.SetPlugin(item);
        item->Release();
        EXPECT_EQ(slot.IsSelfGenerating(), c.generating) << c.category;
    }
    // The answer is taken when a plug-in is attached: one slot follows each
    // plug-in it is given, and its release.
    {
        CPluginChainSlot slot;
        for (const Case c : {Case{2, true}, Case{0, false}, Case{12, true}})
        {
            CTestValueItem* item = MakePluginItem(std::make_shared<CTestPlugin>(2, 2, 10, c.category));
            slot.SetPlugin(item);
            item->Release();
            EXPECT_EQ(slot.IsSelfGenerating(), c.generating) << c.category;
        }
        slot.SetPlugin(nullptr);
        EXPECT_FALSE(slot.IsSelfGenerating());
        CTestValueItem* item = MakePluginItem(std::make_shared<CTestPlugin>(2, 2, 10, 1));
        slot.SetPlugin(item);
        item->Release();
        // Release must clear the answer just as SetPlugin(nullptr) does, or the emptied slot would
        // still pass for a generator.
        slot.Release();
        EXPECT_FALSE(slot.IsSelfGenerating());
    }

    auto plugin = std::make_shared<CTestPlugin>(2, 2, 10);
    plugin->processor.tail = 300;
    CTestPluginValue* value = nullptr;
    CTestValueItem* item = MakePluginItem(plugin, &value);
    // Fresh options override nothing: tail 300 and latency 10 still come from the processor.
    value->options = std::make_unique<CTestOptions>();
    CPluginChainSlot slot;
    EXPECT_EQ(slot.GetTailSize(), 0);
    EXPECT_FALSE(slot.IsSelfGenerating());
    slot.SetPlugin(item);
    item->Release();
    EXPECT_EQ(slot.GetTailSize(), 300);
    slot.UpdateLatency();
    EXPECT_EQ(slot.GetLatency(), 10);
    // Changed while the plug-in is attached. GetTailSize follows at once, with -1 for an endless
    // tail, but the latency goes from 10 to 0 only at the next UpdateLatency.
    value->options->endless = true;
    value->options->latency = 0;
    EXPECT_EQ(slot.GetTailSize(), -1);
    slot.UpdateLatency();
    EXPECT_EQ(slot.GetLatency(), 0);
}

// Two slots on a stereo chain: a stereo plug-in (latency 64), then a mono one (latency 32).
struct CTwoSlots
{
    std::shared_ptr<CTestPlugin> stereo = std::make_shared<CTestPlugin>(2, 2, 64);
    std::shared_ptr<CTestPlugin> mono = std::make_shared<CTestPlugin>(1, 1, 32);
    // Declared after the plug-ins, so the slots are destroyed first, while the plug-ins they refer
    // to still exist.
    CPluginChainSlot slots[2];

    CTwoSlots()
    {
        CTestValueItem* first = MakePluginItem(stereo);
        CTestValueItem* second = MakePluginItem(mono);
        slots[0].SetPlugin(first);
        slots[1].SetPlugin(second);
        first->Release();
        second->Release();
        // Needed after SetPlugin: without it both slots would report latency 0 and the chain would
        // add up nothing.
        for (CPluginChainSlot& slot : slots)
            slot.UpdateLatency();
    }
};

TEST(ProcessPluginChainSlots, ChannelsAccumulateTheLatencyOfTheSlotsThatFeedThem)
{
    struct Case
    {
        int monoChannels;
        int left;
        int right;
        float rightSample;
    };
    // One channel: the right channel keeps the stereo plug-in's output; two: the mono output is spread.
    for (const Case c : {Case{1, 96, 64, 202.0f}, Case{2, 96, 96, 201.0f}})
    {
        CTwoSlots chain;
        // On the left, 64 + 32 = 96. With one mono channel the right channel skips the second
        // slot: latency 64, sample 2 + 200 = 202. With two it takes the mono output, so latency 96
        // and sample 101 + 100 = 201.
        chain.slots[1].SetChannelCount(c.monoChannels);
        PluginChainRunContext context;
        context.latencies.SetCount(2, false);
        CDynamicAudioStreams streams = Channels(2);
        CAudioProcessData block = InPlace(streams);
        CTransport host;
        block.transport = &host;
        ProcessPluginChainSlots(context, chain.slots, 0, 2, block, nullptr, kSlotRate);
        EXPECT_EQ(context.latencies[0], c.left);
        EXPECT_EQ(context.latencies[1], c.right);
        EXPECT_EQ(chain.stereo->processor.seenPosition, 10000);
        // The mono plug-in hears audio that is already 64 samples late, so its transport position
        // is moved back to 9936 to match what it hears.
        EXPECT_EQ(chain.mono->processor.seenPosition, 10000 - 64);
        EXPECT_EQ(SamplesOf(streams.GetAt(0)), Filled(101.0f + 100.0f));
        EXPECT_EQ(SamplesOf(streams.GetAt(1)), Filled(c.rightSample));
        // The block must still point at the caller's streams after the run.
        EXPECT_EQ(block.inputs, &streams);
    }
}

TEST(ProcessPluginChainSlots, EmptySlotsAreSkippedAndEverySlotGetsTheBlocksMIDI)
{
    CTwoSlots chain;
    CPluginChainSlot slots[3];
    // Slot 0 is given null and slot 1 is given nothing; both count as empty and are skipped.
    slots[0].SetPlugin(nullptr);
    CTestValueItem* item = MakePluginItem(chain.mono);
    slots[2].SetPlugin(item);
    item->Release();
    CMIDIEventCollection events(3);
    // No MIDI routing is set, and then the block's events go to the slot whole. The latencies are
    // left unsized too.
    PluginChainRunContext context;
    CDynamicAudioStreams streams = Channels(1);
    CAudioProcessData block = InPlace(streams);
    ProcessPluginChainSlots(context, slots, 0, 3, block, &events, kSlotRate);
    EXPECT_EQ(chain.mono->processor.processCount, 1);
    EXPECT_EQ(chain.mono->processor.seenMIDI, 3);
}

CMIDIEvent Message(std::initializer_list<unsigned char> bytes, double time)
{
    CMIDIEvent event;
    // The size has to be set before the bytes are written through GetData.
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (unsigned char byte : bytes)
        event.GetData()[i++] = byte;
    event.SetTime(time);
    return event;
}

TEST(ProcessPluginChainSlots, ARouteOfOneChannelPassesThatChannelAndSystemMessages)
{
    auto plugin = std::make_shared<CTestPlugin>(1, 1);
    CPluginChainSlot slots[1];
    CTestValueItem* item = MakePluginItem(plugin);
    slots[0].SetPlugin(item);
    item->Release();

    // The low four bits of a channel message's status byte count channels from 0, so 0x92 is
    // channel 3 and 0x93 channel 4. 0xF0 starts a system message, which has no channel.
    const CMIDIEvent source[] = {Message({0x92, 60, 100}, 0), Message({0xF0, 0x7E, 0x00, 0x09}, 1),
                                 Message({0x93, 62, 100}, 2)};
    CMIDIEventCollection events(3, source);
    CPluginChainMIDIRouting routing(1);
    // From pool buffer 0 to slot 0, channel 3 only. The route counts channels from 1, which leaves
    // 0 free to mean every channel.
    routing.routes.push_back({kMIDIPool, 0, kMIDISlot, 0, 3});
    PluginChainRunContext context;
    context.midi = &routing;
    CDynamicAudioStreams streams = Channels(1);
    CAudioProcessData block = InPlace(streams);
    ProcessPluginChainSlots(context, slots, 0, 1, block, &events, kSlotRate);
    ASSERT_EQ(plugin->processor.seenMIDI, 2);
    const auto& delivered = routing.merge.GetEvents();
    // The filtered events are collected in the routing's merge buffer in their original order; the
    // one on channel 4 is gone.
    EXPECT_EQ(delivered.GetAt(0).GetData()[0], 0x92);
    EXPECT_EQ(delivered.GetAt(1).GetData()[0], 0xF0);

    // Every channel: the block's events are handed over as they are.
    routing.routes[0].channel = 0;
    ProcessPluginChainSlots(context, slots, 0, 1, block, &events, kSlotRate);
    EXPECT_EQ(plugin->processor.seenMIDI, 3);
    // No route to the slot: no MIDI at all.
    routing.routes[0].destinationIndex = 1;
    ProcessPluginChainSlots(context, slots, 0, 1, block, &events, kSlotRate);
    EXPECT_EQ(plugin->processor.seenMIDI, -1);
}

TEST(ProcessPluginChainSlots, ASlotsMIDIOutputReachesItsPoolBuffer)
{
    CPluginChainMIDIRouting routing(2);
    // Takes whatever slot 0 sends, on every channel, to pool buffer 1.
    routing.routes.push_back({kMIDISlot, 0, kMIDIPool, 1, 0});
    CAudioProcessData block;
    block.sampleCount = kSamples;
    RoutePluginChainSlotMIDI(routing, 0, nullptr, block);
    ASSERT_NE(block.midiOutput, nullptr);
    EXPECT_TRUE(block.midiOutput->AddEvent(Message({0x90, 1, 2}, 0)));
    EXPECT_EQ(routing.pool[1].GetCount(), 1);
    EXPECT_EQ(routing.pool[0].GetCount(), 0);
    // The same block is used again on purpose: slot 1 has no route, so the output left over from
    // slot 0 must be cleared, or slot 1 would write into slot 0's buffer.
    RoutePluginChainSlotMIDI(routing, 1, nullptr, block);
    EXPECT_EQ(block.midiOutput, nullptr);
}

} // namespace
