/*
 * Drives CPluginsChainFilter, which puts a chain of plug-in slots behind the general filter
 * interface with one input property for each slot. Init comes first, because a plug-in handed over
 * earlier is ignored; Attach then sends plug-ins in through UpdateInputs, and Process runs the
 * chain and delays the channels with less latency until they line up. The test plug-in reports a
 * latency without delaying its samples, so only the delay lines move anything in time. The last
 * test puts two such filters side by side in a parallelizer and switches between them.
 */
#include "pluginhost/PluginsChainFilter.h"

#include "datamodel/processing/FilterProperties.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/composition/FilterParallelizer.h"
#include "tests/pluginhost/TestPluginValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::MIDI::CMIDIEventCollection;

// At this rate and block size one block is well under a millisecond, which matters for the count
// of settling blocks in the last test.
constexpr double kChainFilterRate = 48000.0;
constexpr int kChainFilterBlock = 32;

CFilterInitConfig MakeConfig(int channels)
{
    CFilterInitConfig config;
    config.maxBlockSize = kChainFilterBlock;
    config.inputChannels = channels;
    config.outputChannels = channels;
    return config;
}

// Hands the filter a new value around each listed plug-in, each set up by `setup` first.
void Attach(IFilter& filter, std::initializer_list<std::pair<int, std::shared_ptr<CTestPlugin>>> plugins,
            const std::function<void(CTestPluginValue&)>& setup = nullptr)
{
    CFilterProperties properties;
    // The property set has to be sized to the filter's own inputs before its slots can be
    // addressed.
    properties.Resize(CFilterInputDescriptions::Of(filter));
    // Starts with nothing marked, so that only the listed slots are marked below. The filter
    // leaves the others alone, which lets a second Attach add a plug-in and keep the first.
    properties.ClearChangedFlags();
    for (const auto& [slot, plugin] : plugins)
    {
        CTestPluginValue* value = nullptr;
        CTestValueItem* item = MakePluginItem(plugin, &value);
        // Options and maps are put in place before the filter sees the value.
        if (setup)
            setup(*value);
        properties.GetPropertiesValues().SetAt(slot, *item);
        item->Release();
        // Storing the value is not enough: the flag is what tells the filter that this slot has
        // changed.
        properties.GetChanged(kInputProperties).GetAt(slot).SetDirty();
    }
    filter.UpdateInputs(properties);
}

struct CRun
{
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    // Points at the two stream members of the same object, so a copy of a CRun would still refer
    // to the streams of the original.
    CAudioBlock block;

    explicit CRun(int channels)
        : in(MakeStreams(channels, kChainFilterBlock,
                         [](int c, int k) { return k == 0 ? static_cast<float>(c + 1) : 0.0f; })),
          out(MakeStreams(channels, kChainFilterBlock, [](int, int) { return 9.0f; }))
    {
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = kChainFilterBlock;
    }
};

TEST(PluginsChainFilter, DescribesOneSharedReferencePropertyPerSlot)
{
    CPluginsChainSettings settings;
    settings.slotCount = 3;
    CPluginsChainFilter filter(CProcessInfo(2, 2), settings);
    ASSERT_EQ(filter.GetInputProperties().GetCount(), 3);
    EXPECT_EQ(filter.GetInputParams().GetCount(), 0);
    EXPECT_STREQ(filter.GetProductInfo().GetName(), "Plugins Chainer");
    EXPECT_STREQ(filter.GetProductInfo().GetVersion(), "2");
    EXPECT_EQ(filter.GetProductInfo().GetCategory(), kCategoryNotSpecified);
    const auto* metadata = filter.GetInputProperties().GetAt(1).GetUserData();
    ASSERT_NE(metadata, nullptr);
    const char* id = Orvel::Runtime::TypeIdOf<IAudioInitConfig>();
    void* mapper = metadata->GetObject("AudioInitConfig", id, nullptr);
    EXPECT_NE(mapper, nullptr);
    metadata->ServesInterface(mapper, id);
    bool readOnly = false;
    bool reference = false;
    // The caller owns the iterator. The loop gathers both names in one pass, whatever their order
    // and whatever other names are there.
    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
    ASSERT_NE(names, nullptr);
    for (names->First(); !names->IsEnd(); names->Next())
    {
        readOnly = readOnly || std::strcmp(names->GetCurrent(), "read_only") == 0;
        reference = reference || std::strcmp(names->GetCurrent(), "is_reference") == 0;
    }
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(reference);
}

TEST(PluginsChainFilter, WithoutPluginsItCopiesItsInputs)
{
    CPluginsChainSettings settings;
    settings.slotCount = 2;
    CPluginsChainFilter filter(CProcessInfo(2, 2), settings);
    // Before the first Init a plug-in is ignored.
    Attach(filter, {{0, std::make_shared<CTestPlugin>(2, 2, 64)}});
    EXPECT_FALSE(IsPluginChainSlotUsed(filter.GetSlot(0)));
    // Init does not bring back the plug-in offered before it: the latency stays 0 rather than 64,
    // and the outputs, filled with 9 at first, end up as plain copies of the inputs.
    filter.Init(kChainFilterRate, MakeConfig(2));
    EXPECT_EQ(filter.GetLatency(), 0);
    EXPECT_EQ(filter.GetTailSize(), 0);
    CRun run(2);
    filter.Process(run.block);
    EXPECT_EQ(SamplesOf(run.out.GetAt(0)), SamplesOf(run.in.GetAt(0)));
    EXPECT_EQ(SamplesOf(run.out.GetAt(1)), SamplesOf(run.in.GetAt(1)));
}

TEST(PluginsChainFilter, ChannelsEndUpLateByTheWholeChainsLatency)
{
    CPluginsChainSettings settings;
    settings.slotCount = 2;
    CPluginsChainFilter filter(CProcessInfo(2, 2), settings);
    filter.Init(kChainFilterRate, MakeConfig(2));
    auto stereo = std::make_shared<CTestPlugin>(2, 2, 64);
    auto mono = std::make_shared<CTestPlugin>(1, 1, 32);
    Attach(filter, {{0, stereo}, {1, mono}});
    EXPECT_EQ(filter.GetSlot(1).GetChannelCount(), 2) << "a stereo place spreads a mono plug-in";
    // 64 + 32. Both channels pass through both plug-ins, so each already carries the full 96 and
    // neither needs a delay line.
    EXPECT_EQ(filter.GetLatency(), 96);

    CRun run(2);
    filter.Process(run.block);
    EXPECT_EQ(filter.GetChannelLatency(0), 96);
    EXPECT_EQ(filter.GetChannelLatency(1), 96);
    EXPECT_EQ(filter.GetDelayLines().GetChannelDelay(0), 0);
    EXPECT_EQ(filter.GetDelayLines().GetChannelDelay(1), 0);
    EXPECT_EQ(SamplesOf(run.out.GetAt(1)), SamplesOf(run.out.GetAt(0)));
    // The impulse of 1 gains 100 in each plug-in and stays at sample 0. Channel 1 equals channel 0
    // because the mono plug-in's output is spread over both.
    EXPECT_EQ(run.out.GetAt(0).GetConstBuffer()[0], 1.0f + 100.0f + 100.0f);
}

// An offline render reaches every plug-in of the chain block by block.
TEST(PluginsChainFilter, EachBlocksOfflineFlagReachesEveryPlugin)
{
    CPluginsChainSettings settings;
    settings.slotCount = 2;
    CPluginsChainFilter filter(CProcessInfo(2, 2), settings);
    filter.Init(kChainFilterRate, MakeConfig(2));
    auto first = std::make_shared<CTestPlugin>(2, 2);
    auto second = std::make_shared<CTestPlugin>(2, 2);
    Attach(filter, {{0, first}, {1, second}});
    CRun run(2);
    // Going on, off and on again catches a flag that is only taken once or never cleared.
    for (bool offline : {true, false, true})
    {
        run.block.offline = offline;
        filter.Process(run.block);
        EXPECT_EQ(first->processor.seenOffline, offline ? 1 : 0);
        EXPECT_EQ(second->processor.seenOffline, offline ? 1 : 0);
    }
}

TEST(PluginsChainFilter, AChannelAPluginDoesNotWriteIsDelayedToLineUp)
{
    // Stereo chain: a mono-in, mono-out plug-in limited to one channel by a map.
    CPluginsChainSettings settings;
    settings.slotCount = 1;
    CPluginsChainFilter filter(CProcessInfo(2, 2), settings);
    filter.Init(kChainFilterRate, MakeConfig(2));
    // The value carries a map with two outputs, the second mapped to -1. Channel 1 therefore gets
    // nothing from the plug-in and has latency 0 while the chain reports 5.
    Attach(filter, {{0, std::make_shared<CTestPlugin>(2, 2, 5)}},
           [](CTestPluginValue& value)
           {
               value.ioMap = std::make_unique<CProcessorIOMap>();
               value.ioMap->SetOutputsCount(2);
               value.ioMap->SetOutputMapping(1, -1); // output 1 discarded: host channel 1 passes through
           });
    EXPECT_EQ(filter.GetLatency(), 5);
    CRun run(2);
    filter.Process(run.block);
    EXPECT_EQ(filter.GetChannelLatency(1), 0);
    EXPECT_EQ(filter.GetDelayLines().GetChannelDelay(1), 5);
    // Channel 1's input impulse comes out 5 samples late, lined up with channel 0.
    std::vector<float> expected(kChainFilterBlock, 0.0f);
    // Channel 1 starts with 2 at sample 0, and 0 + 5 still lies within the block of 32, so one
    // Process call is enough to see it.
    expected[5] = 2.0f;
    EXPECT_EQ(SamplesOf(run.out.GetAt(1)), expected);
}

TEST(PluginsChainFilter, TailsGeneratorsAndMIDI)
{
    CPluginsChainSettings settings;
    settings.slotCount = 2;
    CPluginsChainFilter filter(CProcessInfo(1, 1), settings);
    filter.Init(kChainFilterRate, MakeConfig(1));
    auto effect = std::make_shared<CTestPlugin>(1, 1, 0, kCategoryEffect);
    effect->processor.tail = 100;
    auto generator = std::make_shared<CTestPlugin>(1, 1, 0, 2);
    generator->processor.tail = 50;
    CAudioBlock silent;
    silent.sampleCount = kChainFilterBlock;
    // Nothing is attached yet, so a block without inputs needs no work. Adding the effect does not
    // change that, even with its tail of 100.
    EXPECT_FALSE(filter.IsProcessingRequired(silent));
    Attach(filter, {{0, effect}});
    EXPECT_FALSE(filter.IsProcessingRequired(silent));
    Attach(filter, {{1, generator}});
    EXPECT_TRUE(filter.IsProcessingRequired(silent)) << "a generator keeps silent blocks processed";
    // The effect from the earlier Attach is still in slot 0, and the tails add up: 100 + 50.
    EXPECT_EQ(filter.GetTailSize(), 150);
    Attach(filter, {{1, generator}},
           [](CTestPluginValue& value)
           {
               value.options = std::make_unique<CTestOptions>();
               value.options->endless = true;
           });
    // One endless plug-in makes the whole chain endless; -1 is not added to the other tail of 100.
    EXPECT_EQ(filter.GetTailSize(), -1);

    CMIDIEventCollection events(2);
    CRun run(1);
    run.block.midiInput = &events;
    filter.Process(run.block);
    EXPECT_EQ(effect->processor.seenMIDI, 2);
    EXPECT_EQ(generator->processor.seenMIDI, 2);

    // Suspending the filter has to reach the plug-in's processor, and resuming has to start it
    // again.
    filter.SetSuspended(true);
    EXPECT_FALSE(effect->processor.running);
    filter.SetSuspended(false);
    EXPECT_TRUE(effect->processor.running);
}

} // namespace

namespace
{

TEST(PluginsChainFilter, AClonesPluginsArriveWithItsOwnInputs)
{
    CPluginsChainSettings settings;
    settings.slotCount = 2;
    CPluginsChainFilter filter(CProcessInfo(2, 2), settings);
    filter.Init(kChainFilterRate, MakeConfig(2));
    auto plugin = std::make_shared<CTestPlugin>(2, 2, 16);
    Attach(filter, {{1, plugin}});
    // The clone takes over the input descriptions but not the plug-ins: its slot 1 is empty and
    // its latency 0. It needs its own Init and its own inputs before it processes anything.
    std::unique_ptr<IFilter> clone(filter.Clone());
    auto& copy = dynamic_cast<CPluginsChainFilter&>(*clone);
    EXPECT_EQ(copy.GetInputProperties().GetCount(), 2);
    EXPECT_STREQ(copy.GetInputProperties().GetAt(1).GetName(),
                 filter.GetInputProperties().GetAt(1).GetName());
    EXPECT_FALSE(IsPluginChainSlotUsed(copy.GetSlot(1)));
    EXPECT_EQ(copy.GetLatency(), 0);
    copy.Init(kChainFilterRate, MakeConfig(2));
    // A new value around the same plug-in, so the original filter's value is not shared.
    Attach(copy, {{1, plugin}});
    EXPECT_EQ(copy.GetLatency(), 16);
    CRun run(2);
    copy.Process(run.block);
    EXPECT_EQ(run.out.GetAt(0).GetConstBuffer()[0], 101.0f);
}

TEST(PluginsChainFilter, ABranchWhosePluginsLatencyChangedWhileBypassedLinesUpWhenSelected)
{
    // Two parallel branches: branch 0 runs a plug-in without latency, branch 1
    // rests bypassed while its plug-in's latency goes from 8 to 24.
    CFilterParallelizer parallel;
    parallel.SetProcessInfo(CProcessInfo(2, 2));
    CPluginsChainSettings settings;
    settings.slotCount = 1;
    std::vector<CPluginsChainFilter*> branches;
    for (int b = 0; b < 2; ++b)
    {
        branches.push_back(new CPluginsChainFilter(CProcessInfo(2, 2), settings));
        parallel.AddFilter(branches.back(), true);
        // Takes no index, so it is called right after each AddFilter; both children have a bypass
        // manager when they are switched below.
        parallel.EnableBypassManager();
    }
    CFilterInitConfig config = MakeConfig(2);
    // Initializes the branches too, so it has to run before the plug-ins are attached.
    parallel.Init(kChainFilterRate, config);
    auto still = std::make_shared<CTestPlugin>(2, 2, 0);
    auto late = std::make_shared<CTestPlugin>(2, 2, 8);
    Attach(*branches[0], {{0, still}});
    Attach(*branches[1], {{0, late}});
    parallel.GetChildBypassManager(0)->SetBypass(false);

    CRun run(2);
    // 2 * 48000 / 50 is 1920 samples, or 40 ms; divided by 32 that is 60 blocks, and 2 more leave
    // a margin, 62 in all. It gives a bypass switch time to finish before results are read.
    const int settle = 2 * static_cast<int>(kChainFilterRate) / 50 / kChainFilterBlock + 2;
    for (int k = 0; k < settle; ++k)
        parallel.Process(run.block);
    // Branch 0 is the one heard and has no latency, but the resting branch's 8 already counts for
    // the whole.
    EXPECT_EQ(parallel.GetLatency(), 8);
    late->processor.SetLatency(24);

    parallel.GetChildBypassManager(0)->SetBypass(true);
    parallel.GetChildBypassManager(1)->SetBypass(false);
    // A single block after the switch must be enough to pick up the new latency. Branch 0 then
    // waits 24 - 0 = 24 samples and branch 1 waits 24 - 24 = 0.
    parallel.Process(run.block);
    EXPECT_EQ(parallel.GetProcessCommand(0)->GetDelay().GetChannelDelay(0), 24)
        << "the resting branch waits for it";
    EXPECT_EQ(parallel.GetProcessCommand(1)->GetDelay().GetChannelDelay(0), 0);
    for (int k = 0; k < settle; ++k)
        parallel.Process(run.block);
    EXPECT_EQ(parallel.GetLatency(), 24);
    EXPECT_EQ(branches[1]->GetLatency(), 24);
    // Only branch 1 is heard: its plug-in's output, not delayed further.
    EXPECT_EQ(run.out.GetAt(0).GetConstBuffer()[1], 100.0f);
    EXPECT_EQ(run.out.GetAt(1).GetConstBuffer()[1], 200.0f);
}

} // namespace
