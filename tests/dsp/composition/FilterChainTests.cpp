#include "dsp/composition/FilterChain.h"

#include "datamodel/processing/FilterProperties.h"

#include "tests/dsp/ComposedFilterTestHelpers.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using namespace Orvel::Tests;

constexpr double kChainRate = 48000.0;
constexpr int kBlock = 64;

TEST(FilterChain, LatenciesAddUpAndEachChildSeesTheTransportOfItsInput)
{
    CFilterChain chain;
    auto* first = new CTransportProbe(1, 1);
    first->SetLatency(10);
    auto* second = new CTransportProbe(1, 1);
    second->SetLatency(20);
    auto* third = new CTransportProbe(1, 1);
    chain.AddFilter(first, true);
    chain.AddFilter(second, true);
    chain.AddFilter(third, true);
    chain.Init(kChainRate, MakeInitConfig(1, 1, kBlock));
    EXPECT_EQ(chain.GetLatency(), 30);

    CFixedTransport host;
    const auto out = RunBlock(chain, {Impulse(kBlock, 0)}, 1, kBlock, &host, nullptr, 0);
    EXPECT_EQ(third->seenRequest, 0) << "the block's fields reach every child";
    EXPECT_EQ(first->seenPosition, 48000);
    EXPECT_EQ(second->seenPosition, 48000 - 10);
    EXPECT_EQ(third->seenPosition, 48000 - 30);
    EXPECT_EQ(out[0], Impulse(kBlock, 30));
}

TEST(FilterChain, ChannelsAChildDoesNotProducePassThrough)
{
    // A mono stage at half gain, then a stereo stage.
    CFilterChain chain;
    chain.SetProcessInfo(CProcessInfo(2, 2));
    auto* mono = new CTestFilter(1, 1);
    mono->AddInputParam("Gain", 0.0, 1.0, 0.5);
    chain.AddFilter(mono, true);
    chain.AddFilter(new CTestFilter(2, 2), true);
    chain.Init(kChainRate, MakeInitConfig(2, 2, kBlock));
    const auto out = RunBlock(chain, {Constant(kBlock, 1.0f), Constant(kBlock, 0.8f)}, 2, kBlock);
    EXPECT_EQ(out[0], Constant(kBlock, 0.5f));
    EXPECT_EQ(out[1], Constant(kBlock, 0.8f));

    // The same stage in the middle, where the chain works in place.
    CFilterChain middle;
    middle.SetProcessInfo(CProcessInfo(2, 2));
    middle.AddFilter(new CTestFilter(2, 2), true);
    auto* inner = new CTestFilter(1, 1);
    inner->AddInputParam("Gain", 0.0, 1.0, 0.5);
    middle.AddFilter(inner, true);
    middle.AddFilter(new CTestFilter(2, 2), true);
    middle.Init(kChainRate, MakeInitConfig(2, 2, kBlock));
    const auto through = RunBlock(middle, {Constant(kBlock, 1.0f), Constant(kBlock, 0.8f)}, 2, kBlock);
    EXPECT_EQ(through[0], Constant(kBlock, 0.5f));
    EXPECT_EQ(through[1], Constant(kBlock, 0.8f));
}

TEST(FilterChain, TailAddsUpOverChildrenWithOutputs)
{
    struct Stage
    {
        int tail;
        int outputs;
    };
    struct Case
    {
        const char* name;
        std::vector<Stage> stages;
        int expected;
    };
    const Case cases[] = {
        {"two stages", {{100, 1}, {50, 1}}, 150},
        {"a meter at the end", {{100, 1}, {500, 0}}, 500},
        {"a meter in the middle", {{100, 1}, {500, 0}, {30, 1}}, 500},
        {"an endless stage", {{100, 1}, {-1, 1}, {30, 1}}, -1},
        {"no stages", {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilterChain chain;
        chain.SetProcessInfo(CProcessInfo(1, 1));
        for (const Stage& stage : c.stages)
        {
            auto* child = new CTestFilter(1, stage.outputs);
            child->SetTailLength(stage.tail);
            chain.AddFilter(child, true);
        }
        chain.Init(kChainRate, MakeInitConfig(1, 1, kBlock));
        EXPECT_EQ(chain.GetTailSize(), c.expected);
    }

    // What the chain keeps from Init (which children have outputs) leaves the
    // tails themselves live: a stage's tail that changes afterwards is seen, and
    // so is a stage added after Init.
    CFilterChain chain;
    chain.SetProcessInfo(CProcessInfo(1, 1));
    auto* first = new CTestFilter(1, 1);
    first->SetTailLength(100);
    chain.AddFilter(first, true);
    auto* meter = new CTestFilter(1, 0);
    meter->SetTailLength(50);
    chain.AddFilter(meter, true);
    chain.Init(kChainRate, MakeInitConfig(1, 1, kBlock));
    EXPECT_EQ(chain.GetTailSize(), 100);
    meter->SetTailLength(300);
    EXPECT_EQ(chain.GetTailSize(), 300);
    first->SetTailLength(400);
    EXPECT_EQ(chain.GetTailSize(), 400);
    auto* late = new CTestFilter(1, 1);
    late->SetTailLength(20);
    chain.AddFilter(late, true);
    EXPECT_EQ(chain.GetTailSize(), 420);
    auto* lateMeter = new CTestFilter(1, 0);
    lateMeter->SetTailLength(1000);
    chain.AddFilter(lateMeter, true);
    EXPECT_EQ(chain.GetTailSize(), 1000);
}

TEST(FilterChain, ASilentBlockSkipsQuietChildrenUntilOneRings)
{
    CFilterChain chain;
    auto* quiet = new CTransportProbe(1, 1);
    auto* ringing = new CTransportProbe(1, 1);
    ringing->SetLatency(7);
    ringing->SetTailLength(1000000);
    auto* last = new CTransportProbe(1, 1);
    chain.AddFilter(quiet, true);
    chain.AddFilter(ringing, true);
    chain.AddFilter(last, true);
    chain.Init(kChainRate, MakeInitConfig(1, 1, kBlock));
    CFixedTransport host;
    RunBlock(chain, {Constant(kBlock, 1.0f)}, 1, kBlock, &host);
    EXPECT_EQ(last->seenPosition, 48000 - 7);
    const int quietProcessed = quiet->processCount;
    const int lastProcessed = last->processCount;

    bool result = false;
    const auto out = RunBlock(chain, {}, 1, kBlock, &host, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(quiet->processCount, quietProcessed);
    EXPECT_EQ(quiet->silentCount, 1);
    EXPECT_EQ(ringing->silentCount, 1);
    EXPECT_EQ(last->processCount, lastProcessed + 1);
    EXPECT_EQ(last->silentCount, 0);
    EXPECT_EQ(last->seenPosition, 48000) << "the active phase runs on the host's transport";
    // The ringing stage's delayed block plus its ring, through the last stage.
    EXPECT_EQ(out[0][0], 1.25f);
    EXPECT_EQ(out[0][7], 0.25f);
}

// A child that works on a silent block but leaves its outputs silent (here a
// branch whose meter is still falling) hands on silence: the stages after it
// stay on the silent path, where processing its zeros would start their own
// tails and keep the host from resting long after the meter has settled.
TEST(FilterChain, AChildThatWorksButStaysSilentLeavesTheRestOnTheSilentPath)
{
    auto* branch = new CFilterChain();
    branch->AddFilter(new CTestFilter(1, 1), true);
    auto* meter = new CTestFilter(1, 0);
    meter->SetTailLength(1000000);
    branch->AddFilter(meter, true);
    CFilterChain chain;
    chain.AddFilter(branch, true);
    auto* last = new CTransportProbe(1, 1);
    last->SetTailLength(1000000);
    chain.AddFilter(last, true);
    chain.Init(kChainRate, MakeInitConfig(1, 1, kBlock));
    RunBlock(chain, {Constant(kBlock, 1.0f)}, 1, kBlock);
    // The last stage's ring from that block has to end before the test can
    // tell a processed block of zeros from its own tail.
    last->Reset();
    const int lastProcessed = last->processCount;

    bool result = false;
    const auto out = RunBlock(chain, {}, 1, kBlock, nullptr, &result);
    EXPECT_TRUE(result) << "the meter's fall is work the host must not rest over";
    EXPECT_EQ(meter->silentCount, 1);
    EXPECT_EQ(last->processCount, lastProcessed) << "the branch's silence was processed as sound";
    EXPECT_EQ(last->silentCount, 1);
    EXPECT_EQ(out[0], Constant(kBlock, 0.0f));
}

TEST(FilterChain, ASilentBlockThatNoChildRequiresClearsTheOutputs)
{
    CFilterChain chain;
    auto* child = new CTestFilter(1, 1);
    chain.AddFilter(child, true);
    chain.AddFilter(new CTestFilter(1, 1), true);
    chain.Init(kChainRate, MakeInitConfig(1, 1, kBlock));
    RunBlock(chain, {Constant(kBlock, 1.0f)}, 1, kBlock);
    bool result = true;
    const auto out = RunBlock(chain, {}, 1, kBlock, nullptr, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(out[0], Constant(kBlock, 0.0f));
    EXPECT_EQ(child->silentCount, 0);
}

// A stage behind a bypass switch, in place (after a plain child) and, as the
// reference, first (where every block goes through its bypass manager): the
// outputs agree sample for sample while the stage runs, fades out, sits
// bypassed past its tail (left out of the blocks) and fades back in.
TEST(FilterChain, ASettledBypassIsLeftOutWithoutChangingASample)
{
    // Mono and stereo; switched off after 10 blocks, or bypassed from the start
    // (its manager has then never processed a block of its own).
    for (const auto& [n, startsOn] : {std::pair{1, true}, std::pair{2, true}, std::pair{1, false}})
    {
        SCOPED_TRACE(testing::Message() << n << " channels, starting " << (startsOn ? "on" : "bypassed"));
        const auto makeStage = [&]
        {
            auto* stage = new CTestFilter(n, n);
            stage->AddInputParam("Gain", 0.0, 1.0, 0.5);
            stage->SetTailLength(3 * kBlock);
            return stage;
        };
        CFilterChain inPlace;
        inPlace.SetProcessInfo(CProcessInfo(n, n));
        inPlace.AddFilter(new CTestFilter(n, n), true);
        CTestFilter* stage = makeStage();
        inPlace.AddFilter(stage, true);
        const int inPlaceSwitch = inPlace.AddBypassParam("On", startsOn);
        CFilterChain first;
        first.SetProcessInfo(CProcessInfo(n, n));
        CTestFilter* reference = makeStage();
        first.AddFilter(reference, true);
        const int firstSwitch = first.AddBypassParam("On", startsOn);
        first.AddFilter(new CTestFilter(n, n), true);
        inPlace.Init(kChainRate, MakeInitConfig(n, n, kBlock));
        first.Init(kChainRate, MakeInitConfig(n, n, kBlock));

        const auto setSwitch = [](CFilterChain& chain, int index, double value)
        {
            CFilterProperties inputs;
            inputs.InitFromFilter(chain);
            inputs.ClearChangedFlags();
            inputs.GetParamsValues().SetAt(index, value);
            inputs.GetChanged(kInputParams).GetAt(index).SetDirty();
            chain.UpdateInputs(inputs);
        };
        // 20 ms fades are 15 blocks; the bypass lasts 60 blocks, well past the stage's tail.
        int silentAtSettle = -1;
        int silentBeforeReset = -1;
        for (int b = 0; b < 120; ++b)
        {
            SCOPED_TRACE(b);
            if (b == 50)
            {
                // After a reset the settled stage takes one more block through its manager.
                silentBeforeReset = stage->silentCount;
                inPlace.Reset();
                first.Reset();
            }
            if ((b == 10 && startsOn) || b == 90)
            {
                setSwitch(inPlace, inPlaceSwitch, b == 10 ? 0.0 : 1.0);
                setSwitch(first, firstSwitch, b == 10 ? 0.0 : 1.0);
            }
            std::vector<std::vector<float>> input;
            for (int c = 0; c < n; ++c)
                input.push_back(Constant(kBlock, 0.1f * static_cast<float>((b + c) % 7 + 1)));
            const auto out = RunBlock(inPlace, input, n, kBlock);
            const auto expected = RunBlock(first, input, n, kBlock);
            ASSERT_EQ(out, expected);
            if (b == 60)
                silentAtSettle = stage->silentCount;
        }
        EXPECT_GT(reference->silentCount, 60) << "the reference stage took every bypassed block";
        EXPECT_EQ(stage->silentCount, silentAtSettle) << "settled, the stage was left out";
        EXPECT_EQ(silentAtSettle, silentBeforeReset + 1);
        EXPECT_EQ(stage->processCount, reference->processCount);
    }
}

// A bypassed stage whose dry path changes the streams (its mono input feeds
// both of its outputs) still runs through its manager in every block.
TEST(FilterChain, ABypassThatSpreadsItsInputIsNeverLeftOut)
{
    CFilterChain chain;
    chain.SetProcessInfo(CProcessInfo(2, 2));
    chain.AddFilter(new CTestFilter(2, 2), true);
    auto* spread = new CTestFilter(1, 2);
    chain.AddFilter(spread, true);
    chain.AddBypassParam("On", false);
    chain.Init(kChainRate, MakeInitConfig(2, 2, kBlock));
    constexpr int kBlocks = 40;
    for (int b = 0; b < kBlocks; ++b)
    {
        const auto out = RunBlock(chain, {Constant(kBlock, 0.5f), Constant(kBlock, 0.25f)}, 2, kBlock);
        ASSERT_EQ(out[1], Constant(kBlock, 0.5f)) << b;
    }
    EXPECT_EQ(spread->silentCount, kBlocks);
}

TEST(FilterChain, ACloneKeepsItsChildrenAndWidths)
{
    CFilterChain chain;
    chain.SetProcessInfo(CProcessInfo(2, 2));
    auto* mono = new CTestFilter(1, 1);
    mono->SetLatency(3);
    chain.AddFilter(mono, true);
    chain.AddFilter(new CTestFilter(2, 2), true);
    std::unique_ptr<IFilter> clone(chain.Clone());
    clone->Init(kChainRate, MakeInitConfig(2, 2, kBlock));
    EXPECT_EQ(clone->GetLatency(), 3);
    const auto out = RunBlock(*clone, {Impulse(kBlock, 0), Constant(kBlock, 0.5f)}, 2, kBlock);
    EXPECT_EQ(out[0], Impulse(kBlock, 3));
    EXPECT_EQ(out[1], Constant(kBlock, 0.5f));
}

} // namespace
