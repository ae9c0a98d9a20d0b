/*
 * Checks how CProcessorIOMap routes host channels to a processor's inputs and outputs, and how its
 * counts, mappings and mute flag behave when stored and read back. The cases that run audio fill a
 * CAudioProcessData with host streams and pass it to the map's Process together with a
 * CTestProcessor. That processor adds 100 x (j + 1) to what output j reads, so a result names both
 * ends of the route: 102 is host channel 1, which holds 2, arriving at output 0. The forward maps
 * are set by the test, while the reverse maps are queried to show that they follow.
 */
#include "pluginhost/ProcessorIOMap.h"

#include "serialization/MemDataObject.h"
#include "tests/pluginhost/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Tests;
using Orvel::Serialization::CMemDataObject;

// Stream length and block length both come from this constant, so comparing whole streams also
// proves that no sample of the block was left out.
constexpr int kIOMapSamples = 4;

std::vector<float> IOMapFilled(float value)
{
    return std::vector<float>(kIOMapSamples, value);
}

// Host channel c holds c + 1 in every sample.
CDynamicAudioStreams HostInputs(int channels)
{
    // Starting at 1 rather than 0 keeps host channel 0 distinguishable from silence.
    return MakeStreams(channels, kIOMapSamples, [](int c, int) { return static_cast<float>(c + 1); });
}

TEST(ProcessorIOMap, ANewMapIsNotMappedAndStoresOnlyItsCountsAndFlag)
{
    CProcessorIOMap map;
    EXPECT_FALSE(map.IsMapped());
    EXPECT_EQ(map.GetInputMapping(0), -1);
    CMemDataObject stored;
    ASSERT_TRUE(map.Serialize(stored));
    // Starts at a value other than the expected -1, so the check passes only if the read really
    // wrote to it; mute below starts true for the same reason.
    int count = 0;
    EXPECT_TRUE(stored.ReadInt("inputsCount", count));
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(stored.ReadInt("outputsCount", count));
    EXPECT_EQ(count, -1);
    bool mute = true;
    EXPECT_TRUE(stored.ReadBool("muteUnusedChannels", mute));
    EXPECT_FALSE(mute);
    EXPECT_FALSE(stored.Contains("inputsMap"));
    EXPECT_FALSE(stored.Contains("outputsMap"));
}

TEST(ProcessorIOMap, CountsAndMappingsKeepTheReverseMapsCurrent)
{
    CProcessorIOMap map;
    // The first count set on an unmapped map gives the identity, 0 to 0 and 1 to 1.
    map.SetInputsCount(2);
    EXPECT_TRUE(map.IsMapped());
    EXPECT_EQ(map.GetInputMapping(0), 0);
    EXPECT_EQ(map.GetInputMapping(1), 1);
    EXPECT_EQ(map.GetPluginInputOfChannel(1), 1);
    // Growing a map that already exists differs from creating one: the added input 2 starts
    // unconnected at -1 instead of taking channel 2.
    map.SetInputsCount(3);
    EXPECT_EQ(map.GetInputMapping(2), -1);
    EXPECT_EQ(map.GetPluginInputOfChannel(2), -1);

    // Moving input 0 from channel 0 to 5 has to clear the old reverse entry as well as write the
    // new one, and must leave input 1 alone.
    map.SetInputMapping(0, 5);
    EXPECT_EQ(map.GetPluginInputOfChannel(5), 0);
    EXPECT_EQ(map.GetPluginInputOfChannel(0), -1);
    EXPECT_EQ(map.GetPluginInputOfChannel(1), 1);
    map.SetInputMapping(7, 2); // beyond the map: ignored
    EXPECT_EQ(map.GetInputMapping(7), -1);

    // Two inputs on one host channel: the reverse entry is the higher.
    map.SetInputMapping(0, 1);
    EXPECT_EQ(map.GetPluginInputOfChannel(1), 1);
    map.SetInputsCount(-1);
    EXPECT_EQ(map.GetInputMapping(0), -1);
    EXPECT_FALSE(map.IsMapped());
}

TEST(ProcessorIOMap, InputsReadTheirMappedHostChannels)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    // Input 1 keeps its identity mapping, so both inputs now read host channel 1, which holds 2:
    // the outputs become 2 + 100 and 2 + 200.
    map.SetInputMapping(0, 1);
    CTestProcessor processor(2, 2);
    CDynamicAudioStreams in = HostInputs(2);
    CDynamicAudioStreams out = MakeStreams(2, kIOMapSamples, [](int, int) { return 0.0f; });
    CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kIOMapSamples;
    map.Process(processor, block, nullptr, -1, -1);
    EXPECT_EQ(SamplesOf(out.GetAt(0)), IOMapFilled(102.0f));
    EXPECT_EQ(SamplesOf(out.GetAt(1)), IOMapFilled(202.0f));
    EXPECT_EQ(map.GetPluginInputOfChannel(1), 1);
}

TEST(ProcessorIOMap, UnfedHostOutputsPassTheirInputOrGoSilent)
{
    struct Case
    {
        const char* name;
        bool mute;
        int hostInputs;
        float expectedThird;
    };
    // Host output 2 carries host input 2, value 3, when unmuted. With two host inputs there is no
    // such channel to pass on, so it is silent even though muting is off.
    for (const Case c : {Case{"pass through", false, 3, 3.0f}, Case{"muted", true, 3, 0.0f},
                         Case{"no host input of that index", false, 2, 0.0f}})
    {
        SCOPED_TRACE(c.name);
        // A 2-out processor: output 0 -> host 1, output 1 discarded; host 0 and 2 unfed.
        CProcessorIOMap map;
        map.SetOutputsCount(2);
        map.SetOutputMapping(0, 1);
        map.SetOutputMapping(1, -1);
        map.SetMuteUnusedChannels(c.mute);
        CTestProcessor processor(2, 2);
        CDynamicAudioStreams in = HostInputs(c.hostInputs);
        // The prefill of 9 matches no expected result, so a host output that the map forgot to
        // write would show.
        CDynamicAudioStreams out = MakeStreams(3, kIOMapSamples, [](int, int) { return 9.0f; });
        CAudioProcessData block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = kIOMapSamples;
        map.Process(processor, block, nullptr, -1, -1);
        EXPECT_EQ(SamplesOf(out.GetAt(0)), IOMapFilled(c.mute ? 0.0f : 1.0f));
        EXPECT_EQ(SamplesOf(out.GetAt(1)), IOMapFilled(101.0f));
        EXPECT_EQ(SamplesOf(out.GetAt(2)), IOMapFilled(c.expectedThird));
        // Discarding output 1 doesn't hide it from the processor, which still gets two streams to
        // write.
        EXPECT_EQ(processor.seenOutputs, 2);
    }
}

TEST(ProcessorIOMap, AnOutputThatWouldSpoilAnInputStillToBeReadGoesThroughScratch)
{
    // In place (inputs and outputs are the same streams), inputs swapped.
    CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetInputMapping(0, 1);
    // Output 0 is written first, into the stream that input 1 still has to read. Written directly,
    // output 1 would become 102 + 200 = 302; through scratch it is 1 + 200 = 201.
    map.SetInputMapping(1, 0);
    map.SetOutputsCount(2);
    CTestProcessor processor(2, 2);
    CDynamicAudioStreams streams = HostInputs(2);
    CDynamicAudioStreams scratch = MakeStreams(2, kIOMapSamples, [](int, int) { return 0.0f; });
    CAudioProcessData block;
    block.inputs = &streams;
    block.outputs = &streams;
    block.sampleCount = kIOMapSamples;
    map.Process(processor, block, &scratch, -1, -1);
    EXPECT_EQ(SamplesOf(streams.GetAt(0)), IOMapFilled(102.0f));
    EXPECT_EQ(SamplesOf(streams.GetAt(1)), IOMapFilled(201.0f));
}

TEST(ProcessorIOMap, ChannelLimitsNarrowAnUnmappedProcessor)
{
    CProcessorIOMap map;
    map.SetMuteUnusedChannels(true);
    CTestProcessor processor(2, 2);
    CDynamicAudioStreams in = HostInputs(4);
    CDynamicAudioStreams out = MakeStreams(4, kIOMapSamples, [](int, int) { return 9.0f; });
    CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kIOMapSamples;
    // The last two arguments limit inputs and outputs, with -1 for no limit. One input remains, so
    // output 1 reads it too and gives 1 + 200 = 201; host output 2 is unfed and muted.
    map.Process(processor, block, nullptr, 1, -1);
    EXPECT_EQ(processor.seenInputs, 1);
    EXPECT_EQ(processor.seenOutputs, 2);
    EXPECT_EQ(SamplesOf(out.GetAt(1)), IOMapFilled(201.0f));
    EXPECT_EQ(SamplesOf(out.GetAt(2)), IOMapFilled(0.0f));
}

TEST(ProcessorIOMap, StoredMapsReadBackEqual)
{
    CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetInputMapping(1, 3);
    map.SetOutputsCount(3);
    map.SetOutputMapping(2, -1);
    map.SetMuteUnusedChannels(true);
    CMemDataObject stored;
    ASSERT_TRUE(map.Serialize(stored));
    CProcessorIOMap read;
    ASSERT_TRUE(read.DeSerialize(stored));
    EXPECT_EQ(read, map);
    // Equality alone wouldn't show that reading also rebuilds the reverse maps, so they are
    // queried here.
    EXPECT_EQ(read.GetPluginInputOfChannel(3), 1);
    EXPECT_EQ(read.GetPluginOutputOfChannel(1), 1);
    const CProcessorIOMap copy(read);
    EXPECT_EQ(copy, map);
    CProcessorIOMap other;
    EXPECT_NE(other, map);
}

TEST(ProcessorIOMap, ReadingTakesTheStreamsElementCountAndResetsAMissingFlag)
{
    CMemDataObject stored;
    stored.WriteInt("inputsCount", 2);
    stored.WriteInt("outputsCount", -1);
    CMemDataObject inputs;
    // The stored map has three entries against a count of 2. The third stays readable through
    // GetInputMapping but takes no part in the reverse map or in the processor's inputs.
    inputs.WriteInt("inCount", 3);
    inputs.WriteInt("in0", 2);
    inputs.WriteInt("in1", 0);
    inputs.WriteInt("in2", 1);
    stored.WriteObject("inputsMap", Orvel::Serialization::CMemDataObjectWriter(inputs));
    CProcessorIOMap map;
    map.SetMuteUnusedChannels(true);
    ASSERT_TRUE(map.DeSerialize(stored));
    EXPECT_FALSE(map.GetMuteUnusedChannels());
    EXPECT_EQ(map.GetInputMapping(2), 1);
    EXPECT_EQ(map.GetPluginInputOfChannel(1), -1) << "only the first two entries are used";

    CTestProcessor processor(2, 2);
    CDynamicAudioStreams in = HostInputs(3);
    CDynamicAudioStreams out = MakeStreams(2, kIOMapSamples, [](int, int) { return 0.0f; });
    CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kIOMapSamples;
    map.Process(processor, block, nullptr, -1, -1);
    EXPECT_EQ(processor.seenInputs, 2);
    // Input 0 reads host channel 2, so 3 + 100; input 1 reads channel 0, so 1 + 200.
    EXPECT_EQ(SamplesOf(out.GetAt(0)), IOMapFilled(103.0f));
    EXPECT_EQ(SamplesOf(out.GetAt(1)), IOMapFilled(201.0f));
}

TEST(ProcessorIOMap, HostileStoredValuesStayInsideTheBlock)
{
    CMemDataObject stored;
    stored.WriteInt("inputsCount", 2000000000);
    stored.WriteInt("outputsCount", 3);
    CMemDataObject outputs;
    outputs.WriteInt("outCount", -7);
    stored.WriteObject("outputsMap", Orvel::Serialization::CMemDataObjectWriter(outputs));
    CMemDataObject inputs;
    inputs.WriteInt("inCount", 2);
    inputs.WriteInt("in0", 2000000000);
    inputs.WriteInt("in1", -5);
    stored.WriteObject("inputsMap", Orvel::Serialization::CMemDataObjectWriter(inputs));
    CProcessorIOMap map;
    // The return value is left open, since either answer is acceptable here; what counts is that
    // the count is bounded and the map can still process a block.
    map.DeSerialize(stored);
    EXPECT_LE(map.GetInputsCount(), 4096);
    EXPECT_EQ(map.GetPluginInputOfChannel(2000000000), -1);

    CTestProcessor processor(2, 2);
    CDynamicAudioStreams in = HostInputs(2);
    CDynamicAudioStreams out = MakeStreams(2, kIOMapSamples, [](int, int) { return 9.0f; });
    CAudioProcessData block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kIOMapSamples;
    map.Process(processor, block, nullptr, -1, -1);
    // Nothing feeds the host outputs: they carry their inputs.
    EXPECT_EQ(SamplesOf(out.GetAt(0)), IOMapFilled(1.0f));
    EXPECT_EQ(SamplesOf(out.GetAt(1)), IOMapFilled(2.0f));
}

} // namespace
