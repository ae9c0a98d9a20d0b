/*
 * Numbers the samples of its test signals so that an output value tells which input sample came
 * out, and how late. RampAt and Block make the input of a given block, and Expected gives the
 * value due at the same position after a delay. The lines keep their history between calls, so
 * blocks are passed in order, either stored by Feed without output or run through ProcessBypassed.
 * The tests then check that the two join without a gap, that a larger delay starts from silence,
 * and that the stored rest can be flushed.
 */
#include "dsp/filters/LatencyDelayLines.h"

#include "tests/dsp/DSPTestStreams.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Orvel::Tests;

// Sample k of block b of channel c: a ramp that runs on across blocks.
float RampAt(int c, int b, int k, int n)
{
    // The ramp starts at 1, so 0 can only mean silence. Channels lie 1000 apart, more than the 288
    // samples of the longest run, so their values do not overlap.
    return static_cast<float>(1 + c * 1000 + b * n + k);
}

CDynamicAudioStreams Block(int channels, int b, int n)
{
    CDynamicAudioStreams streams;
    FillStreams(streams, channels, n, [&](int c, int k) { return RampAt(c, b, k, n); });
    return streams;
}

// The samples a delay of d gives at block b, sample k (0 before the signal began).
float Expected(int c, int b, int k, int n, int d)
{
    // With d 64 and blocks of 48, sample 0 of block 3 is 144 - 64 = 80, which channel 0 carries as
    // 81.
    const int t = b * n + k - d;
    return t < 0 ? 0.0f : static_cast<float>(1 + c * 1000 + t);
}

TEST(LatencyDelayLines, BypassContinuesTheFedSignalWithoutAGap)
{
    struct Case
    {
        int latency;
        int capacity;
    };
    // Capacities are powers of two: 64 stays 64, 100 becomes 128, and a delay of 1 still gets 2.
    for (const Case c : {Case{64, 64}, Case{100, 128}, Case{1, 2}})
    {
        SCOPED_TRACE(c.latency);
        constexpr int n = 48;
        CLatencyDelayLines lines;
        lines.Reset(c.latency, 2);
        lines.SetAllDelays(c.latency);
        EXPECT_EQ(lines.GetCapacity(1), c.capacity);
        // Three blocks are 144 samples, more than the longest delay of 100, so the first bypassed
        // sample already has real history behind it.
        for (int b = 0; b < 3; ++b)
        {
            CDynamicAudioStreams in = Block(2, b, n);
            lines.Feed(&in, n);
        }
        for (int b = 3; b < 6; ++b)
        {
            CDynamicAudioStreams in = Block(2, b, n);
            CDynamicAudioStreams out;
            FillStreams(out, 2, n, [](int, int) { return -1.0f; });
            lines.ProcessBypassed(&in, &out, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < n; ++k)
                    ASSERT_EQ(out.GetAt(ch).GetConstBuffer()[k], Expected(ch, b, k, n, c.latency)) << b << " " << k;
        }
    }
}

TEST(LatencyDelayLines, ANewLatencyResizesAndRestartsFromSilence)
{
    constexpr int n = 32;
    CLatencyDelayLines lines;
    lines.Reset(64, 1);
    lines.SetAllDelays(64);
    for (int b = 0; b < 4; ++b)
    {
        CDynamicAudioStreams in = Block(1, b, n);
        lines.Feed(&in, n);
    }
    // A delay of 100 does not fit the ring of 64, so it grows and loses its content. Had the
    // history survived, the first sample out would be 29. The block of 32 is shorter than the
    // delay and therefore silent throughout.
    lines.SetAllDelays(100);
    EXPECT_EQ(lines.GetCapacity(0), 128);
    CDynamicAudioStreams in = Block(1, 4, n);
    CDynamicAudioStreams out;
    FillStreams(out, 1, n, [](int, int) { return -1.0f; });
    lines.ProcessBypassed(&in, &out, n);
    EXPECT_EQ(Samples(out.GetAt(0)), std::vector<float>(n, 0.0f));
}

TEST(LatencyDelayLines, AZeroDelayCopiesAndOutputsPastTheInputsAreSilent)
{
    constexpr int n = 8;
    CLatencyDelayLines lines;
    // Three channels meet two inputs, and no delay is set after the reset, so the samples pass
    // straight through.
    lines.Reset(0, 3);
    CDynamicAudioStreams in = Block(2, 0, n);
    CDynamicAudioStreams out;
    FillStreams(out, 3, n, [](int, int) { return -1.0f; });
    lines.ProcessBypassed(&in, &out, n);
    EXPECT_EQ(Samples(out.GetAt(0)), Samples(in.GetAt(0)));
    EXPECT_EQ(Samples(out.GetAt(1)), Samples(in.GetAt(1)));
    // The extra output is flagged as silent and its samples are zeroed too, so a reader that
    // ignores the flag gets silence as well.
    EXPECT_TRUE(out.GetAt(2).IsSilent());
    EXPECT_EQ(Samples(out.GetAt(2)), std::vector<float>(n, 0.0f));
}

TEST(LatencyDelayLines, TheTailIsFlushedForAsLongAsTheDelay)
{
    constexpr int n = 64;
    CLatencyDelayLines lines;
    lines.Reset(100, 1);
    lines.SetAllDelays(100);
    CDynamicAudioStreams in = Block(1, 0, n);
    CDynamicAudioStreams out;
    FillStreams(out, 1, n, [](int, int) { return 0.0f; });
    lines.ProcessBypassed(&in, &out, n);

    std::vector<bool> pending;
    std::vector<float> tail;
    for (int b = 1; b < 4; ++b)
    {
        // The result tells whether the block still carried part of the tail. Before the three
        // calls 100, 36 and 0 samples are left, which gives true, true and false.
        pending.push_back(lines.FlushTail(&out, n));
        const std::vector<float> samples = Samples(out.GetAt(0));
        tail.insert(tail.end(), samples.begin(), samples.end());
    }
    EXPECT_EQ(pending, (std::vector<bool>{true, true, false}));
    // The fed block comes out from sample 100 on, that is from 36 of the flushed blocks.
    for (int k = 0; k < 3 * n; ++k)
        ASSERT_EQ(tail[static_cast<std::size_t>(k)], k >= 36 && k < 100 ? RampAt(0, 0, k - 36, n) : 0.0f) << k;

    // A block without input stream flushes too; one with input starts over.
    CDynamicAudioStreams again = Block(1, 0, n);
    // New input after the tail has run out starts the count again, so the next flush has signal to
    // deliver.
    lines.Feed(&again, n);
    EXPECT_TRUE(lines.FlushTail(&out, n));
    EXPECT_FALSE(lines.FlushTail(nullptr, n));
}

} // namespace
