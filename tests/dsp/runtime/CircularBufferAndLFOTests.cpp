// Ring buffers round their sizes to powers of two, the LFO reads its sine
// table at fractional phases, and output string values own their texts.

#include "dsp/filters/LFO.h"
#include "dsp/runtime/CircularBuffer.h"
#include "dsp/runtime/DynamicStringsValues.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Orvel::Audio::DSP::CDynamicStringsValues;
using Orvel::Audio::DSP::Algorithm::CCircularAudioBuffer;
using Orvel::Audio::DSP::Algorithm::CLFO;
using Orvel::Core::TCircularBuffer;

// A request of 0 allocates nothing and leaves a null buffer, while 1 becomes 2, so a ring that
// holds anything has at least two slots. 9601 lies above 8192 and so lands on 16384.
TEST(CircularBuffers, SizesRoundUpToPowersOfTwo)
{
    struct
    {
        int requested, size;
    } const cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {256, 256}, {300, 512}, {9601, 16384}};
    for (const auto& c : cases)
    {
        const CCircularAudioBuffer audio(c.requested);
        EXPECT_EQ(audio.GetSize(), c.size) << c.requested;
        EXPECT_EQ(audio.GetSamples() == nullptr, c.size == 0) << c.requested;
        if (c.size > 0)
        {
            // Size minus one works as a wrap mask only for powers of two: with size 8 the mask is
            // 7, and index 9 & 7 gives slot 1.
            EXPECT_EQ(audio.GetMask(), c.size - 1);
        }
        TCircularBuffer<double> ring(c.requested);
        EXPECT_EQ(ring.GetCount(), c.size) << c.requested;
        EXPECT_EQ(ring.GetData() == nullptr, c.size == 0) << c.requested;
    }
}

TEST(CircularBuffers, ReserveKeepsContentsWhenLargeEnough)
{
    CCircularAudioBuffer audio(4);
    audio.GetSamples()[3] = 7.0f;
    // A request for 3 rounds to the 4 slots already there, so the buffer stays and the 7 in its
    // last slot survives.
    EXPECT_FALSE(audio.Reserve(3));
    EXPECT_EQ(audio.GetSize(), 4);
    EXPECT_EQ(audio.GetSamples()[3], 7.0f);
    // The result is false whether or not the buffer grew, so only GetSize() tells a caller what it
    // now has.
    EXPECT_FALSE(audio.Reserve(5)) << "false also when a larger allocation succeeded";
    EXPECT_EQ(audio.GetSize(), 8);
}

TEST(CircularBuffers, RingReadsBackAndWrapsAndCopies)
{
    TCircularBuffer<int> ring(3);
    ring.Clear();
    // Six writes into four slots: 5 and 6 replace 1 and 2, which leaves 3 to 6. Read(0) is the
    // newest value and Read(3) the oldest.
    for (int v = 1; v <= 6; ++v)
        ring.Write(v);
    EXPECT_EQ(ring.Read(0), 6);
    EXPECT_EQ(ring.Read(3), 3);
    EXPECT_EQ(ring.Read(4), 6) << "four slots: reading four back wraps to the newest";
    // The copy takes over the write position along with the values, so one step back from the
    // newest is still 5.
    const TCircularBuffer<int> copy(ring);
    EXPECT_EQ(copy.Read(1), 5);
    ring.SetCount(0);
    EXPECT_EQ(ring.GetData(), nullptr);
}

TEST(LFO, SineTablePointsAndInterpolation)
{
    CLFO lfo(256);
    lfo.SetSine(-1.0f, 1.0f);
    const float* t = lfo.GetTable().GetSamples();
    EXPECT_NEAR(t[0], 0.0f, 1e-6f);
    EXPECT_NEAR(t[64], 1.0f, 1e-6f);
    EXPECT_NEAR(t[128], 0.0f, 1e-6f);
    EXPECT_NEAR(t[192], -1.0f, 1e-6f);

    // Half a table point per sample: even samples hit a point, odd ones fall midway between two.
    // Sample 1 averages t[0] and t[1]; sample 511 averages t[255] and, through & 255, t[0].
    lfo.SetIncrement(0.5);
    std::vector<float> first;
    for (int i = 0; i < 512; ++i)
    {
        const float v = lfo.Next();
        first.push_back(v);
        if (i % 2 == 1)
        {
            EXPECT_NEAR(v, 0.5f * (t[i / 2] + t[(i / 2 + 1) & 255]), 1e-6f) << i;
        }
    }
    // 512 steps of 0.5 add up exactly, and the phase reads 256 rather than 0 at the end of the
    // period.
    EXPECT_EQ(lfo.GetPhase(), 256.0);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(lfo.Next(), first[static_cast<std::size_t>(i)]) << "a second period repeats the first, " << i;

    lfo.SetIncrement(0.25);
    // The position counts samples and the returned phase counts table points: 1000 * 0.25 = 250.
    EXPECT_EQ(lfo.SetPosition(1000.0), 250.0);
    // 64 of 256 points is a quarter period, so position 0 now reads the sine's peak.
    lfo.SetOffset(64.0);
    lfo.SetPosition(0.0);
    EXPECT_NEAR(lfo.Next(), 1.0f, 1e-6f) << "the offset shifts the reading by table points";
}

TEST(DynamicStringsValues, EmptyUntilSetThenOwnCopies)
{
    CDynamicStringsValues strings(3);
    ASSERT_EQ(strings.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(strings.GetAt(i), nullptr);
        EXPECT_STREQ(strings.GetAt(i), "");
    }
    char buffer[16] = "Preset A";
    strings.SetAt(1, buffer);
    // Overwriting the caller's buffer shows that SetAt stored the text and not the pointer.
    std::strcpy(buffer, "changed");
    EXPECT_STREQ(strings.GetAt(1), "Preset A");
    const CDynamicStringsValues copy(strings);
    strings.SetAt(1, "other");
    EXPECT_STREQ(copy.GetAt(1), "Preset A");
    const Orvel::Core::IConstValueVector<const char*>& view = copy;
    EXPECT_STREQ(view.GetAt(0), "");
}

} // namespace
