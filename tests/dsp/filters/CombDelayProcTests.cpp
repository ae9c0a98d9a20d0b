// The comb's delay state: impulse responses with fractional delays, rings
// that wrap, clearing, independent channels, copies and unsized rings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/filters/CombDelayProc.h"

namespace
{
using Orvel::Audio::DSP::Algorithm::CombDelayProc;

// Builds a comb ready to run. Storage is sized and zeroed before the settings go in, so a response
// starts from silence whatever the ring held. The result is returned by value together with its
// rings.
CombDelayProc Comb(int channels, int lineSize, int delay, double fraction, double direct, double delayed)
{
    CombDelayProc comb(channels);
    comb.SetLineSize(lineSize);
    comb.Clear();
    comb.delay = delay;
    comb.fraction = fraction;
    comb.directGain = direct;
    comb.delayedGain = delayed;
    return comb;
}

// Passes the samples through as one-channel frames. ProcessFrame overwrites x with the output,
// which is why x is a copy of the input element. The comb is taken by reference, so its history
// carries over into a later call with the same object.
std::vector<double> MonoResponse(CombDelayProc& comb, const std::vector<double>& in)
{
    std::vector<double> out;
    for (double x : in)
    {
        comb.ProcessFrame(&x);
        out.push_back(x);
    }
    return out;
}

TEST(CombDelayProcTest, ImpulseResponses)
{
    struct SCase
    {
        int delay;
        double fraction, direct, delayed;
        std::vector<double> response;
    };
    // The expected output is direct * x[n] + delayed * ((1 - fraction) * x[n - delay] + fraction *
    // x[n - delay - 1]). For delay 2.25 with gains 0.5 and -1 this gives 0.5 at frame 0, -0.75 at
    // frame 2 and -0.25 at frame 3. The two cases with delay 0 show that the current input is
    // stored before the ring is read: 0.7 + 0.2 = 0.9 in the very first frame.
    const SCase cases[] = {
        {3, 0.5, 1.0, 1.0, {1, 0, 0, 0.5, 0.5, 0, 0, 0}},
        {0, 0.0, 0.7, 0.2, {0.9, 0, 0, 0, 0, 0, 0, 0}},
        {0, 0.5, 1.0, 1.0, {1.5, 0.5, 0, 0, 0, 0, 0, 0}},
        {2, 0.25, 0.5, -1.0, {0.5, 0, -0.75, -0.25, 0, 0, 0, 0}},
        {6, 0.0, 0.0, 1.0, {0, 0, 0, 0, 0, 0, 1, 0}},
        // Beyond the ring of 8 the delay wraps: 10 reads what 2 reads.
        {10, 0.0, 1.0, 1.0, {1, 0, 1, 0, 0, 0, 0, 0}},
    };
    const std::vector<double> impulse = {1, 0, 0, 0, 0, 0, 0, 0};
    for (const SCase& c : cases)
    {
        CombDelayProc comb = Comb(1, 8, c.delay, c.fraction, c.direct, c.delayed);
        // The wrapping case depends on a ring of exactly 8, so another size ends the test here
        // instead of giving misleading responses.
        ASSERT_EQ(comb.lines[0].GetCount(), 8);
        const std::vector<double> out = MonoResponse(comb, impulse);
        for (std::size_t n = 0; n < out.size(); ++n)
            EXPECT_DOUBLE_EQ(out[n], c.response[n])
                << "delay " << c.delay << "+" << c.fraction << ", frame " << n;
    }

    // Without the delayed path the input passes unchanged.
    CombDelayProc plain = Comb(1, 8, 5, 0.3, 1.0, 0.0);
    // Ten frames in a ring of eight make the write position wrap too. The comparison is exact
    // because a gain of 1 and an added zero change no bits of these values.
    const std::vector<double> in = {0.3, -0.7, 0.25, 1.5, -0.1, 0.0, 0.9, -0.4, 0.2, 0.6};
    EXPECT_EQ(MonoResponse(plain, in), in);
}

TEST(CombDelayProcTest, ClearingForgetsTheInputsButKeepsTheSettings)
{
    // With direct gain 0 and delayed gain 1 the output is purely what the ring returns five frames
    // later.
    CombDelayProc comb = Comb(1, 16, 5, 0.0, 0.0, 1.0);
    // Twenty frames overfill the ring of 16, so each slot holds 0.8 before it is cleared.
    MonoResponse(comb, std::vector<double>(20, 0.8));
    comb.Clear();
    EXPECT_EQ(comb.delay, 5);
    EXPECT_EQ(comb.delayedGain, 1.0);
    // Frames 0 to 4 read cleared slots and frame 5 reads the first new 1.0. A leftover 0.8 would
    // show up in those first five frames.
    const std::vector<double> out = MonoResponse(comb, std::vector<double>(8, 1.0));
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(out[static_cast<std::size_t>(n)], n < 5 ? 0.0 : 1.0) << n;
}

TEST(CombDelayProcTest, ChannelsAreIndependentAndCopiesContinueAlike)
{
    // A delay of 2.5 splits the echo of the impulse: 0.8 at frame 0, then 0.6 * 0.5 = 0.3 at
    // frames 2 and 3.
    CombDelayProc comb = Comb(2, 8, 2, 0.5, 0.8, 0.6);
    double frame[2] = {1.0, 0.0};
    comb.ProcessFrame(frame);
    EXPECT_DOUBLE_EQ(frame[0], 0.8);
    EXPECT_EQ(frame[1], 0.0);
    // Proves that channel 0 really produced an echo. Otherwise the silence of channel 1 would also
    // pass with a comb that delays nothing.
    bool echoed = false;
    for (int n = 1; n < 8; ++n)
    {
        double next[2] = {0.0, 0.0};
        comb.ProcessFrame(next);
        echoed = echoed || next[0] != 0.0;
        EXPECT_EQ(next[1], 0.0) << n;
    }
    EXPECT_TRUE(echoed);

    // A copy taken mid-stream continues exactly like its source.
    CombDelayProc source = Comb(2, 16, 3, 0.25, 0.5, 0.7);
    // Eleven frames leave the ring of 16 partly filled, so the copy has to take over the write
    // position as well as the samples.
    for (int n = 0; n < 11; ++n)
    {
        double warm[2] = {std::sin(n * 0.7), std::cos(n * 1.3)};
        source.ProcessFrame(warm);
    }
    CombDelayProc copy(source);
    // Forty frames run round the ring more than twice. Source and copy are fed in turn, so if they
    // shared storage each sample would be written twice and the outputs would part.
    for (int n = 0; n < 40; ++n)
    {
        double a[2] = {std::sin(n * 0.3), -std::sin(n * 0.9)};
        double b[2] = {a[0], a[1]};
        source.ProcessFrame(a);
        copy.ProcessFrame(b);
        ASSERT_EQ(a[0], b[0]) << n;
        ASSERT_EQ(a[1], b[1]) << n;
    }
}

TEST(CombDelayProcTest, RingsWithoutStoragePassTheDirectPart)
{
    // Never sized: nothing to read, every channel is direct gain x input.
    CombDelayProc unsized(2);
    unsized.directGain = 0.5;
    unsized.delayedGain = 1.0;
    unsized.delay = 3;
    for (int n = 0; n < 6; ++n)
    {
        double frame[2] = {0.4 * (n + 1), -0.2};
        unsized.ProcessFrame(frame);
        EXPECT_DOUBLE_EQ(frame[0], 0.2 * (n + 1)) << n;
        EXPECT_DOUBLE_EQ(frame[1], -0.1) << n;
    }

    // A channel added later starts without storage; the sized ones keep theirs.
    CombDelayProc comb = Comb(1, 4, 1, 0.0, 1.0, 1.0);
    // This sample becomes the history of channel 0. In the next frame the input is 0, so the
    // expected 1.0 can come from the ring alone and shows that adding a channel did not discard
    // it.
    double first = 1.0;
    comb.ProcessFrame(&first);
    comb.SetChannelCount(2);
    EXPECT_EQ(comb.lines.capacity(), 2u);
    EXPECT_EQ(comb.lines[1].GetCount(), 0);
    double frame[2] = {0.0, 0.6};
    comb.ProcessFrame(frame);
    EXPECT_EQ(frame[0], 1.0);
    EXPECT_EQ(frame[1], 0.6);

    // As the comb filter sizes them: 20 Hz at 48 kHz, rounded up to a power of two.
    comb.SetLineSize(static_cast<int>(48000.0 / 20.0 + 0.5) + 1);
    EXPECT_EQ(comb.lines[0].GetCount(), 4096);
    EXPECT_EQ(comb.lines[1].GetCount(), 4096);
}

} // namespace
