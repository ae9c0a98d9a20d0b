/*
 * Runs numbered ramps and impulses through the delay and compares each output sample with the
 * input sample that is due. RunDelay cuts a signal into blocks and keeps using the same delay
 * object, so consecutive calls form one continuous signal. Init comes first and sets the least
 * capacity and the channel count, then the delays are set, and after that the streams are
 * processed in place. Further tests cover when stored samples survive a change of delay and how
 * silent blocks bring out the rest.
 */
#include "dsp/filters/MultiChannelDelay.h"

#include "tests/dsp/DSPTestStreams.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Orvel::Tests;

// Runs `signal` through channel 0 of the delay in blocks of `block` samples.
std::vector<float> RunDelay(CMultiChannelDelay& delay, const std::vector<float>& signal, int block)
{
    std::vector<float> out;
    for (std::size_t start = 0; start < signal.size(); start += static_cast<std::size_t>(block))
    {
        // The last block may be shorter: 300 samples in blocks of 48 make six full blocks and one
        // of 12.
        const int n = std::min(block, static_cast<int>(signal.size() - start));
        CDynamicAudioStreams streams;
        FillStreams(streams, 1, n, [&](int, int k) { return signal[start + static_cast<std::size_t>(k)]; });
        delay.Process(streams, n);
        const std::vector<float> samples = Samples(streams.GetAt(0));
        out.insert(out.end(), samples.begin(), samples.end());
    }
    return out;
}

// Starts at 1 so that a 0 in the output means silence and any other value names its position.
std::vector<float> DelayRamp(int length)
{
    std::vector<float> signal(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k)
        signal[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
    return signal;
}

TEST(MultiChannelDelay, DelaysByExactlyTheDelayAcrossBlocks)
{
    struct Case
    {
        int minimum;
        int delay;
        int capacity;
    };
    // The capacity is the larger of minimum and delay, rounded up to a power of two and at least
    // 2. In the case of 64 the ring is no longer than the delay, so the old sample has to be read
    // before the new one takes its slot.
    for (const Case c : {Case{0, 0, 2}, Case{0, 1, 2}, Case{64, 64, 64}, Case{0, 100, 128}, Case{512, 3, 512}})
    {
        SCOPED_TRACE(c.delay);
        CMultiChannelDelay delay;
        delay.Init(c.minimum, 1);
        delay.SetDelay(c.delay);
        EXPECT_EQ(delay.GetChannelCapacity(0), c.capacity);
        const std::vector<float> signal = DelayRamp(300);
        const std::vector<float> out = RunDelay(delay, signal, 48);
        for (std::size_t k = 0; k < out.size(); ++k)
        {
            const float expected = k < static_cast<std::size_t>(c.delay) ? 0.0f : signal[k - c.delay];
            ASSERT_EQ(out[k], expected) << k;
        }
    }
}

TEST(MultiChannelDelay, ChannelsKeepTheirOwnDelaysAndStreamsBeyondTheChannelsAreLeftAlone)
{
    CMultiChannelDelay delay;
    delay.Init(16, 2);
    delay.SetDelay(5);
    // SetDelay applies to both channels, so the delay of a single channel is set after it or it
    // would be overwritten.
    delay.SetChannelDelay(1, 2);
    delay.SetChannelDelay(7, 9); // no such channel
    EXPECT_EQ(delay.GetChannelDelay(0), 5);
    EXPECT_EQ(delay.GetChannelDelay(1), 2);
    EXPECT_EQ(delay.GetChannelDelay(7), 0);

    CDynamicAudioStreams streams;
    // The impulses have heights 1, 2 and 3, so a swapped channel shows. The third stream has no
    // line and must come out as it went in.
    FillStreams(streams, 3, 8, [](int c, int k) { return k == 0 ? static_cast<float>(c + 1) : 0.0f; });
    delay.Process(streams, 8);
    EXPECT_EQ(Samples(streams.GetAt(0)), (std::vector<float>{0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(Samples(streams.GetAt(1)), (std::vector<float>{0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Samples(streams.GetAt(2)), (std::vector<float>{3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MultiChannelDelay, GrowingPastTheCapacityRestartsFromSilence)
{
    CMultiChannelDelay delay;
    delay.Init(0, 1);
    delay.SetDelay(64);
    // Fills the ring of 64 with ones, which makes kept history easy to tell from the 0.5 that
    // follows.
    RunDelay(delay, std::vector<float>(256, 1.0f), 64);
    delay.SetDelay(40); // fits: kept
    EXPECT_EQ(delay.GetChannelCapacity(0), 64);
    // The shorter delay reads 40 samples back into the kept ones. A cleared ring would give 0
    // here, and an undelayed input 0.5.
    EXPECT_EQ(RunDelay(delay, std::vector<float>(8, 0.5f), 8), std::vector<float>(8, 1.0f));

    // 100 exceeds the ring of 64, so a new one of 128 starts empty: 100 zeros, then the first 0.5.
    delay.SetDelay(100);
    EXPECT_EQ(delay.GetChannelCapacity(0), 128);
    const std::vector<float> out = RunDelay(delay, std::vector<float>(128, 0.5f), 64);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ(out[static_cast<std::size_t>(k)], k < 100 ? 0.0f : 0.5f) << k;
}

TEST(MultiChannelDelay, SilentBlocksEmitTheStoredRemainderAndSayWhenItIsOut)
{
    CMultiChannelDelay delay;
    delay.Init(0, 1);
    delay.SetDelay(100);
    const std::vector<float> signal = DelayRamp(64);
    // The signal is shorter than the delay, so nothing has come out yet and all 64 samples are
    // still stored.
    RunDelay(delay, signal, 64);

    std::vector<float> out;
    std::vector<bool> pending;
    for (int block = 0; block < 4; ++block)
    {
        CDynamicAudioStreams streams;
        FillStreams(streams, 1, 64, [](int, int) { return 9.0f; }); // overwritten
        // The result says whether this block brought out stored signal. The remainder ends at
        // sample 100, inside the second block, so the third and fourth report false.
        pending.push_back(delay.ProcessSilent(streams, 64));
        const std::vector<float> samples = Samples(streams.GetAt(0));
        out.insert(out.end(), samples.begin(), samples.end());
    }
    EXPECT_EQ(pending, (std::vector<bool>{true, true, false, false}));
    // The delayed signal continues without a gap: sample k of the first block
    // comes out at 100 + k, that is at 36 + k of the silent blocks.
    for (int k = 0; k < 256; ++k)
    {
        const float expected = k >= 36 && k < 100 ? signal[static_cast<std::size_t>(k - 36)] : 0.0f;
        ASSERT_EQ(out[static_cast<std::size_t>(k)], expected) << k;
    }
    EXPECT_FALSE(delay.HasPendingSignal());
}

TEST(MultiChannelDelay, LinesThatHoldNothingReportNothingAndLeaveSilentStreamsFlagged)
{
    CMultiChannelDelay delay;
    delay.Init(0, 2);
    delay.SetDelay(10);
    CDynamicAudioStreams streams;
    FillStreams(streams, 2, 16, [](int, int) { return 0.0f; });
    // The streams are flagged as well as zeroed. With empty lines the delay has nothing to add, so
    // the flag must survive Process and spare later stages the work.
    MarkStreamsSilent(streams);
    delay.Process(streams, 16);
    EXPECT_TRUE(streams.GetAt(0).IsSilent());
    EXPECT_FALSE(delay.HasPendingSignal());
    EXPECT_FALSE(delay.ProcessSilent(streams, 16));

    // A zero delay passes the stream unchanged and stores nothing.
    delay.SetDelay(0);
    FillStreams(streams, 2, 4, [](int, int k) { return static_cast<float>(k); });
    delay.Process(streams, 4);
    EXPECT_EQ(Samples(streams.GetAt(1)), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_FALSE(delay.ProcessSilent(streams, 4));
}

} // namespace
