/*
 * Checks a composite filter that feeds one input block to several branches and sums their outputs.
 * Branches with less latency are held back in delay lines so that the copies line up, and a branch
 * may sit behind a bypass manager that fades it in and out. Most tests add branches, call Init and
 * then run blocks, comparing whole sample buffers exactly. Others follow silent blocks, which may
 * be answered without running the branches, provided that delayed samples and tails still come
 * out.
 */
#include "dsp/composition/FilterParallelizer.h"
#include "dsp/filters/CombFilter.h"

#include "tests/dsp/ComposedFilterTestHelpers.h"
#include "tests/dsp/DSPTestStreams.h"
#include "tests/dsp/FilterTestRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Orvel::Tests;

constexpr double kParallelRate = 48000.0;
// Longer than the 64 samples of latency used below, so a delayed impulse still lands in the block
// that was fed in.
constexpr int kParallelBlock = 128;

// The tests pass the returned pointer to AddFilter and never delete it themselves, but keep using
// it to change or inspect the branch while the parallelizer exists.
CTestFilter* MakeBranch(int inputs, int outputs, int latency)
{
    auto* branch = new CTestFilter(inputs, outputs);
    branch->SetLatency(latency);
    return branch;
}

TEST(FilterParallelizer, BranchesOfDifferentLatenciesLineUpWithTheLargest)
{
    CFilterParallelizer parallel;
    parallel.AddFilter(MakeBranch(2, 2, 64), true);
    parallel.AddFilter(MakeBranch(2, 2, 0), true);
    parallel.Init(kParallelRate, MakeInitConfig(2, 2, kParallelBlock));
    EXPECT_EQ(parallel.GetLatency(), 64);

    const auto out = RunBlock(parallel, {Impulse(kParallelBlock, 0), Impulse(kParallelBlock, 10, 0.5f)}, 2, kParallelBlock);
    // Both branches' copies of each impulse arrive together, 64 samples late.
    std::vector<float> left = Impulse(kParallelBlock, 64, 2.0f);
    // The right impulse starts at sample 10 with height 0.5, so it arrives at 10 + 64 = 74, and
    // the two branches add up to 1.0.
    std::vector<float> right = Impulse(kParallelBlock, 74, 1.0f);
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[1], right);
}

TEST(FilterParallelizer, ALatencyBeyondTheLinesResizesTheSiblingsLinesFromSilence)
{
    CFilterParallelizer parallel;
    auto* slow = MakeBranch(1, 1, 64);
    parallel.AddFilter(slow, true);
    parallel.AddFilter(MakeBranch(1, 1, 0), true);
    parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
    for (int block = 0; block < 4; ++block)
        RunBlock(parallel, {Constant(kParallelBlock, 1.0f)}, 1, kParallelBlock);
    // Child 1 is the fast branch. Four blocks of ones have filled its line, so any old sample that
    // survived the resize would show up in the output.
    EXPECT_EQ(parallel.GetProcessCommand(1)->GetDelay().GetChannelCapacity(0), 512);

    slow->SetLatency(1000);
    // Only the branch is initialised again, not the parallelizer, which has to pick up the new
    // latency by itself.
    slow->Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
    EXPECT_EQ(parallel.GetLatency(), 1000) << "refreshed after the last block";
    const auto out = RunBlock(parallel, {Constant(kParallelBlock, 0.0f)}, 1, kParallelBlock);
    const CMultiChannelDelay& sibling = parallel.GetProcessCommand(1)->GetDelay();
    EXPECT_EQ(sibling.GetChannelCapacity(0), 1024);
    // The delay makes up the difference to the slowest branch: 1000 - 0 for the sibling and 1000 -
    // 1000 = 0 for the slow one. 1000 samples do not fit in 512, hence the capacity of 1024.
    EXPECT_EQ(sibling.GetChannelDelay(0), 1000);
    EXPECT_EQ(parallel.GetProcessCommand(0)->GetDelay().GetChannelDelay(0), 0);
    // The sibling's old samples went with the old line.
    EXPECT_EQ(out[0], Constant(kParallelBlock, 0.0f));
}

TEST(FilterParallelizer, AMonoBranchFeedsBothChannels)
{
    CFilterParallelizer parallel;
    // The only branch is one channel wide, so the two-channel layout is stated explicitly.
    parallel.SetProcessInfo(CProcessInfo(2, 2));
    parallel.AddFilter(MakeBranch(1, 1, 0), true);
    parallel.Init(kParallelRate, MakeInitConfig(2, 2, kParallelBlock));
    const auto out = RunBlock(parallel, {Constant(kParallelBlock, 0.75f), Constant(kParallelBlock, 0.25f)}, 2, kParallelBlock);
    EXPECT_EQ(out[0], Constant(kParallelBlock, 0.75f));
    // The right input of 0.25 is not heard: the branch reads the first channel, and its single
    // output goes to both sides.
    EXPECT_EQ(out[1], Constant(kParallelBlock, 0.75f));
}

TEST(FilterParallelizer, ABypassedBranchAddsNothingAndItsFadeIsATransition)
{
    CFilterParallelizer parallel;
    auto* bypassed = MakeBranch(1, 1, 0);
    parallel.AddFilter(bypassed, true);
    // Applies to the child added last, so it has to come before the next AddFilter. The child
    // starts out bypassed, without a call to SetBypass.
    parallel.EnableBypassManager();
    parallel.AddFilter(MakeBranch(1, 1, 0), true);
    parallel.SetBypassFadeTime(5.0); // 240 samples
    parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));

    auto out = RunBlock(parallel, {Constant(kParallelBlock, 0.5f)}, 1, kParallelBlock);
    EXPECT_EQ(out[0], Constant(kParallelBlock, 0.5f));
    EXPECT_FALSE(parallel.IsChildEnabled(0));
    EXPECT_FALSE(parallel.IsTransitionActive());

    EXPECT_EQ(bypassed->processCount + bypassed->silentCount, 0) << "a branch nobody hears is not run";

    parallel.GetChildBypassManager(0)->SetBypass(false);
    out = RunBlock(parallel, {Constant(kParallelBlock, 0.5f)}, 1, kParallelBlock);
    EXPECT_EQ(bypassed->processCount, 1);
    EXPECT_TRUE(parallel.IsTransitionActive());
    // The fade covers 240 samples and this block only 128, so the last sample lies between one
    // branch (0.5) and both (1.0). Three more blocks bring the total to 512, well past the end of
    // the fade.
    EXPECT_GT(out[0].back(), 0.5f);
    EXPECT_LT(out[0].back(), 1.0f);
    for (int block = 0; block < 3; ++block)
        out = RunBlock(parallel, {Constant(kParallelBlock, 0.5f)}, 1, kParallelBlock);
    EXPECT_FALSE(parallel.IsTransitionActive());
    EXPECT_EQ(out[0], Constant(kParallelBlock, 1.0f));
}

// A child's own change (a processor cross-fading inside) makes the
// parallelizer's transition, asked through the child's bypass manager when it
// has one, and through a nested parallelizer's own answer.
TEST(FilterParallelizer, AChildsOwnChangeIsATransition)
{
    // How the leaf is attached: directly, behind a bypass manager that is active or bypassed, or
    // inside another parallelizer.
    enum EChild
    {
        kPlain,
        kManagedActive,
        kManagedBypassed,
        kNested
    };
    // The expected answer equals the leaf's own state in every row, even when the leaf is bypassed
    // and not heard.
    const struct
    {
        EChild child;
        bool changing;
        bool expected;
    } cases[] = {
        {kPlain, false, false},          {kPlain, true, true},           {kManagedActive, false, false},
        {kManagedActive, true, true},    {kManagedBypassed, true, true}, {kManagedBypassed, false, false},
        {kNested, false, false},         {kNested, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "child kind " << c.child << " changing " << c.changing);
        CFilterParallelizer parallel;
        CTestFilter* leaf = MakeBranch(1, 1, 0);
        if (c.child == kNested)
        {
            auto* nested = new CFilterParallelizer();
            nested->AddFilter(leaf, true);
            parallel.AddFilter(nested, true);
        }
        else
        {
            parallel.AddFilter(leaf, true);
        }
        if (c.child == kManagedActive || c.child == kManagedBypassed)
        {
            parallel.EnableBypassManager();
            // Set before Init, so no bypass fade is running after the first block that could be
            // mistaken for the leaf's own change.
            parallel.GetChildBypassManager(0)->SetBypass(c.child == kManagedBypassed);
        }
        parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
        RunBlock(parallel, {Constant(kParallelBlock, 0.5f)}, 1, kParallelBlock);

        // Changed after the block has run, so the answer has to come from asking the child now and
        // not from a value stored during processing.
        leaf->SetInTransition(c.changing);
        EXPECT_EQ(parallel.IsTransitionActive(), c.expected);
        EXPECT_FALSE(parallel.IsReady());
    }
}

TEST(FilterParallelizer, ABranchThatIsNotRunStillTakesTheBlocksInputChanges)
{
    CFilterParallelizer parallel;
    auto* bypassed = MakeBranch(1, 1, 0);
    bypassed->AddInputParam("Gain", 0.0, 1.0, 1.0);
    parallel.AddFilter(bypassed, true);
    // Makes the branch's Gain reachable as parameter 0 of the parallelizer, which is the index the
    // ramp below addresses.
    parallel.PublishInputParams();
    parallel.EnableBypassManager();
    // Without a fade the branch is at full level from the first sample after the switch, so the
    // last check can compare a constant block.
    parallel.SetBypassFadeTime(0.0);
    parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));

    CFilterPropertiesVariations ramp;
    MakeRamp(ramp, parallel, 0, 1.0, 0.25, kParallelBlock);
    CDynamicAudioStreams in;
    FillStreams(in, 1, kParallelBlock, [](int, int) { return 1.0f; });
    CDynamicAudioStreams out;
    // The outputs start at 7 so that the zeros checked below must have been written by Process.
    FillStreams(out, 1, kParallelBlock, [](int, int) { return 7.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kParallelBlock;
    block.variations = &ramp;
    parallel.Process(block);
    EXPECT_EQ(bypassed->processCount, 0);
    EXPECT_EQ(Samples(out.GetAt(0)), Constant(kParallelBlock, 0.0f));

    parallel.GetChildBypassManager(0)->SetBypass(false);
    const auto result = RunBlock(parallel, {Constant(kParallelBlock, 1.0f)}, 1, kParallelBlock);
    // 0.25 is the end of the ramp from the block in which the branch was not run. Had that change
    // been dropped, the gain would still be 1.0.
    EXPECT_EQ(result[0], Constant(kParallelBlock, 0.25f));
}

TEST(FilterParallelizer, TailIsTheLongestAndEndlessWins)
{
    struct Case
    {
        std::vector<int> tails;
        int expected;
    };
    // A tail of -1 means endless and must beat the larger number 100, so a plain maximum would not
    // do. No branches give 0.
    for (const Case& c : {Case{{}, 0}, Case{{100, 50}, 100}, Case{{100, -1, 50}, -1}})
    {
        CFilterParallelizer parallel;
        for (int tail : c.tails)
        {
            auto* branch = MakeBranch(1, 1, 0);
            branch->SetTailLength(tail);
            parallel.AddFilter(branch, true);
        }
        parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
        EXPECT_EQ(parallel.GetTailSize(), c.expected);
    }
}

TEST(FilterParallelizer, NoChildrenGiveSilence)
{
    CFilterParallelizer parallel;
    parallel.SetProcessInfo(CProcessInfo(2, 2));
    parallel.Init(kParallelRate, MakeInitConfig(2, 2, kParallelBlock));
    const auto out = RunBlock(parallel, {Constant(kParallelBlock, 1.0f), Constant(kParallelBlock, 1.0f)}, 2, kParallelBlock);
    EXPECT_EQ(out[0], Constant(kParallelBlock, 0.0f));
    EXPECT_EQ(out[1], Constant(kParallelBlock, 0.0f));
    EXPECT_EQ(parallel.GetLatency(), 0);
    EXPECT_EQ(parallel.GetTailSize(), 0);
}

TEST(FilterParallelizer, ASilentBlockThatNoChildRequiresIsNotProcessed)
{
    CFilterParallelizer parallel;
    auto* first = MakeBranch(1, 1, 0);
    parallel.AddFilter(first, true);
    parallel.AddFilter(MakeBranch(1, 1, 0), true);
    parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
    RunBlock(parallel, {Constant(kParallelBlock, 1.0f)}, 1, kParallelBlock);

    // Starts as true, so the false below must come from the call. The preceding block of ones
    // makes sure that the silence follows real signal.
    bool result = true;
    const auto out = RunBlock(parallel, {}, 1, kParallelBlock, nullptr, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(out[0], Constant(kParallelBlock, 0.0f));
    EXPECT_EQ(first->silentCount, 0);
}

TEST(FilterParallelizer, ASilentBlockLetsTheDelayedRemainderOfABranchOut)
{
    // A muted slow branch: only the fast branch's delay line holds signal.
    CFilterParallelizer parallel;
    auto* slow = MakeBranch(1, 1, 64);
    slow->AddInputParam("Gain", 0.0, 1.0, 0.0);
    parallel.AddFilter(slow, true);
    parallel.AddFilter(MakeBranch(1, 1, 0), true);
    // The block size equals the slow branch's latency, so the fast branch's delayed remainder
    // fills exactly one block: the first silent block carries it and the second has nothing left.
    parallel.Init(kParallelRate, MakeInitConfig(1, 1, 64));
    RunBlock(parallel, {Constant(64, 0.5f)}, 1, 64);

    bool result = false;
    auto out = RunBlock(parallel, {}, 1, 64, nullptr, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(out[0], Constant(64, 0.5f)) << "the fast branch's last block, delayed";
    out = RunBlock(parallel, {}, 1, 64, nullptr, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(out[0], Constant(64, 0.0f));
}

// One mono block through `filter`: with `silent` the input streams are flagged
// silent and go through ProcessSilentInput (its answer in `produced`), as a
// host hands a block whose inputs are all silent; else through Process.
std::vector<float> RunParallelMonoBlock(IFilter& filter, const std::vector<float>& input, bool silent,
                                        bool* produced = nullptr)
{
    const int n = static_cast<int>(input.size());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 1, n, [&](int, int k) { return input[static_cast<std::size_t>(k)]; });
    FillStreams(out, 1, n, [](int, int) { return 7.0f; });
    // Flagged after filling, so the stream holds zeros and is also marked as silent.
    in.GetVector()[0].SetSilent(silent);
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = n;
    if (silent)
    {
        const bool result = filter.ProcessSilentInput(block);
        if (produced != nullptr)
            *produced = result;
    }
    else
    {
        filter.Process(block);
    }
    // A stream flagged silent is read as zeros whatever its buffer holds, because the 7s from
    // above may still be in it.
    return out.GetAt(0).IsSilent() ? Constant(n, 0.0f) : Samples(out.GetAt(0));
}

TEST(FilterParallelizer, SilentInputReachesTheBranchesAsSilenceSoTheirTailsEnd)
{
    // The same comb branch twice: one parallelizer is handed the silence as
    // silent input, the other processes every block of zeros.
    using Orvel::Audio::DSP::Filters::CCombFilter;
    constexpr int n = 64;
    CFilterParallelizer skipping;
    CFilterParallelizer reference;
    auto* comb = new CCombFilter(1);
    auto* referenceComb = new CCombFilter(1);
    skipping.AddFilter(comb, true);
    reference.AddFilter(referenceComb, true);
    for (CFilterParallelizer* parallel : {&skipping, &reference})
    {
        parallel->Init(kParallelRate, MakeInitConfig(1, 1, n));
        // Set on the child after Init, with the same values on both sides, so the two combs differ
        // only in how silence reaches them.
        SetParams(*parallel->GetChild(0), {{0, 1000.0}, {1, 50.0}});
    }

    // A second of tone settles the comb's gliding delay, then silence, then tone again.
    const int toneBlocks = static_cast<int>(kParallelRate) / n;
    std::vector<float> tone(n);
    int skipped = 0;
    // 48000 / 64 gives 750 tone blocks, followed by 8 silent ones (750 to 757) and 4 more of tone.
    // The last four would reveal any state that went wrong while blocks were skipped.
    for (int b = 0; b < toneBlocks + 8 + 4; ++b)
    {
        const bool silent = b >= toneBlocks && b < toneBlocks + 8;
        for (int k = 0; k < n; ++k)
            tone[static_cast<std::size_t>(k)] =
                silent ? 0.0f : static_cast<float>(0.5 * std::sin(0.03 * (b * n + k)));
        bool produced = true;
        const std::vector<float> out = RunParallelMonoBlock(skipping, tone, silent, &produced);
        const std::vector<float> expected = RunParallelMonoBlock(reference, tone, false);
        ASSERT_EQ(out, expected) << "block " << b;
        if (silent && !produced)
            ++skipped;
    }
    // Precondition for the count below: with a tail shorter than one block, only the first of the
    // 8 silent blocks has work to do, which leaves 7.
    ASSERT_LT(comb->GetTailSize(), n);
    // The comb's tail (under a block) rings out in the first silent block; the
    // others are left out, and the tone after them is processed as before.
    EXPECT_EQ(skipped, 7);
}

TEST(FilterParallelizer, EveryBranchSeesTheBlocksTransportAndRequest)
{
    CFilterParallelizer parallel;
    auto* first = new CTransportProbe(1, 1);
    first->SetLatency(8);
    auto* second = new CTransportProbe(1, 1);
    parallel.AddFilter(first, true);
    parallel.AddFilter(second, true);
    parallel.Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
    CFixedTransport host;
    RunBlock(parallel, {Constant(kParallelBlock, 1.0f)}, 1, kParallelBlock, &host, nullptr, 0);
    for (const CTransportProbe* branch : {first, second})
    {
        // Branches run side by side, so the first one's latency of 8 does not shift the position
        // the second one sees.
        EXPECT_EQ(branch->seenPosition, 48000);
        EXPECT_EQ(branch->seenRequest, 0);
    }
}

TEST(FilterParallelizer, ACloneProcessesLikeTheOriginal)
{
    CFilterParallelizer parallel;
    parallel.AddFilter(MakeBranch(1, 1, 16), true);
    parallel.AddFilter(MakeBranch(1, 1, 0), true);
    std::unique_ptr<IFilter> clone(parallel.Clone());
    // The clone was taken before any Init and is initialised on its own, so its latency and its
    // alignment come from its own branches.
    clone->Init(kParallelRate, MakeInitConfig(1, 1, kParallelBlock));
    EXPECT_EQ(clone->GetLatency(), 16);
    const auto out = RunBlock(*clone, {Impulse(kParallelBlock, 0)}, 1, kParallelBlock);
    EXPECT_EQ(out[0], Impulse(kParallelBlock, 16, 2.0f));
}

} // namespace
