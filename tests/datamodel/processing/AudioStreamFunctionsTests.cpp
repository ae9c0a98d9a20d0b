/*
 * Checks the functions that copy, add, clear, ramp, crossfade, compare, scan and sanitise audio
 * streams against sample values worked out by hand. MakeStreams gives owned channels whose values
 * tell channel and position apart, while CBorrowedStream lays a stream over an array of the test,
 * so that strides and writes outside the stream can be observed. CEmptyStream and CEmptyStreams
 * supply the stride 0 case, where one stored value serves for all samples. Results are read
 * through At or GetConstBuffer, because asking for a writable buffer may change the silent flag
 * that is under test.
 */
#include "datamodel/processing/AudioStreamFunctions.h"

#include "datamodel/processing/AudioStream.h"
#include "math/functions/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace Orvel::Audio::DSP;
using Orvel::Core::TVectorAdapter;

// A channel of memory the test owns, with a stride: the shape of a device
// buffer's channel.
class CBorrowedStream : public IAudioStream
{
public:
    // The memory is neither copied nor freed, so the array must outlive the stream and must not be
    // reallocated while the stream is in use. Sample k lies at buffer[k * stride], and count is in
    // samples of this channel, not in floats of the array.
    CBorrowedStream(float* buffer, int count, int stride) : m_buffer(buffer), m_count(count), m_stride(stride) {}

    float* GetBuffer() override
    {
        // A caller with a writable pointer may store anything, so the stream can no longer claim
        // to be silent.
        m_silent = false;
        return m_buffer;
    }
    const float* GetConstBuffer() const override { return m_buffer; }
    int GetSamplesCount() const override { return m_count; }
    int GetStride() const override { return m_stride; }
    bool IsSilent() const override { return m_silent; }
    void SetSilent(bool silent) override
    {
        // Zeroes are written only when the flag goes from audible to silent, and only at this
        // channel's own positions, so interleaved neighbours keep their samples. Clearing the flag
        // leaves the memory as it is.
        if (silent && !m_silent)
            for (int k = 0; k < m_count; ++k)
                m_buffer[k * m_stride] = 0.0f;
        m_silent = silent;
    }

private:
    float* m_buffer;
    int m_count;
    int m_stride;
    bool m_silent = false;
};

using CBorrowedStreams = TVectorAdapter<CBorrowedStream, IAudioStream, std::vector<CBorrowedStream>>;

// `channels` owned streams of `count` samples; channel c holds c + 1 + k / 100.
CDynamicAudioStreams MakeStreams(int channels, int count)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(channels, false);
    for (int c = 0; c < channels; ++c)
    {
        CDynamicAudioStream& stream = streams.GetVector()[c];
        // The count has to be set before the loop writes, as a new stream holds no samples.
        // Channel 1, sample 3 then becomes 2 + 0.03 = 2.03.
        stream.SetSamplesCount(count, false);
        for (int k = 0; k < count; ++k)
            stream.GetBuffer()[k] = static_cast<float>(c + 1) + static_cast<float>(k) / 100.0f;
    }
    return streams;
}

float At(const IAudioStream& stream, int k)
{
    // Multiplying by the stride makes this work for all layouts: with stride 3, k = 4 reads float
    // 12 of the channel, and with stride 0 any k reads the one shared value. The const buffer
    // leaves the silent flag alone.
    return stream.GetConstBuffer()[k * stream.GetStride()];
}

// A shape for the gain ramps: a linear gain of 0.5 becomes a factor of 0.25, while 0 and 1 stay
// where they are.
struct CShapeSquare : Orvel::Math::IBaseFunction
{
    double Evaluate(double x) const override { return x * x; }
};

TEST(AudioStreamCopy, SilentSourceMarksWholeDestinationAndZeroesPart)
{
    CDynamicAudioStreams source = MakeStreams(1, 4);
    source.GetVector()[0].SetSilent(true);

    CDynamicAudioStreams same = MakeStreams(1, 4);
    // All 4 destination samples are covered, so the silent flag itself can be passed on.
    CopyAudioStream(source.GetAt(0), same.GetAt(0), 4);
    EXPECT_TRUE(same.GetAt(0).IsSilent());

    CDynamicAudioStreams longer = MakeStreams(1, 8);
    // Only 4 of the 8 samples are covered. The flag speaks for a whole stream, so zeroes are
    // written to samples 0 to 3 instead, and sample 4 keeps its 1.04.
    CopyAudioStream(source.GetAt(0), longer.GetAt(0), 4);
    EXPECT_FALSE(longer.GetAt(0).IsSilent());
    EXPECT_EQ(At(longer.GetAt(0), 3), 0.0f);
    EXPECT_FLOAT_EQ(At(longer.GetAt(0), 4), 1.04f);
}

TEST(AudioStreamCopy, NeverWritesPastDestinationAndReadsShortSourceAsSilence)
{
    CDynamicAudioStreams source = MakeStreams(1, 3);
    std::vector<float> memory(8, 9.0f);
    CBorrowedStream shortDestination(memory.data(), 5, 1);
    // The request for 8 is cut to the destination's 5. Samples 0 to 2 come from the source, 3 and
    // 4 lie past its end and become 0, and the 9.0 in memory[5] shows that nothing was written
    // further on.
    CopyAudioStream(source.GetAt(0), shortDestination, 8);
    EXPECT_EQ(memory[2], source.GetAt(0).GetConstBuffer()[2]);
    EXPECT_EQ(memory[3], 0.0f);
    EXPECT_EQ(memory[4], 0.0f);
    EXPECT_EQ(memory[5], 9.0f); // past the destination's count

    CEmptyStream single(64);
    // With stride 0 a full loop would write each source sample over the last one and leave 1.02;
    // the expected 1.0 is the first sample.
    CopyAudioStream(source.GetAt(0), single, 3); // stride 0 takes one sample
    EXPECT_EQ(single.GetConstBuffer()[0], 1.0f);
}

TEST(AudioStreamAdd, SilentSidesAndVectorisedPath)
{
    CDynamicAudioStreams source = MakeStreams(1, 4);
    CDynamicAudioStreams target = MakeStreams(1, 4);
    target.GetVector()[0].SetSilent(true);
    AddAudioStream(source.GetAt(0), target.GetAt(0), 4); // silent target: a copy
    EXPECT_FLOAT_EQ(At(target.GetAt(0), 2), 1.02f);

    source.GetVector()[0].SetSilent(true);
    AddAudioStream(source.GetAt(0), target.GetAt(0), 4); // silent source: nothing
    EXPECT_FLOAT_EQ(At(target.GetAt(0), 2), 1.02f);

    // A fixed seed repeats the same sequence on each run, so a failing length and offset can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    // The lengths include none at all, one below, at and above four, and longer ones that leave a
    // remainder, so both the block loop and its leftover samples are exercised.
    for (int count : {0, 1, 3, 4, 5, 17, 1000})
    {
        // The offset moves the start by 0, 4 or 12 bytes, so the addition also has to work from
        // addresses that are not aligned to a whole vector.
        for (int misalign : {0, 1, 3})
        {
            std::vector<float> from(static_cast<std::size_t>(count + misalign));
            std::vector<float> plain(static_cast<std::size_t>(count + misalign));
            for (std::size_t k = 0; k < from.size(); ++k)
            {
                from[k] = sample(random);
                plain[k] = sample(random);
            }
            // The copy must be taken before the next call, which adds into plain in place; both
            // additions need the same starting values.
            std::vector<float> vectorised = plain;
            Orvel::Audio::DSP::Detail::AddSamplesPlain(from.data() + misalign, plain.data() + misalign, count);
            CBorrowedStream src(from.data() + misalign, count, 1);
            CBorrowedStream dst(vectorised.data() + misalign, count, 1);
            AddAudioStream(src, dst, count);
            // Equality is exact, so the two ways of adding may not differ even in rounding. The
            // whole arrays are compared, including the floats before the offset, which neither
            // call may touch.
            EXPECT_EQ(plain, vectorised) << count << " " << misalign;
        }
    }
}

TEST(AudioStreamClear, WholeLengthMarksSilentPartWritesZeros)
{
    CDynamicAudioStreams streams = MakeStreams(1, 4);
    // Half of the stream is cleared by writing zeroes, since sample 2 must keep its 1.02 and the
    // stream therefore cannot be marked silent.
    ClearAudioStream(streams.GetAt(0), 2);
    EXPECT_FALSE(streams.GetAt(0).IsSilent());
    EXPECT_EQ(At(streams.GetAt(0), 1), 0.0f);
    EXPECT_FLOAT_EQ(At(streams.GetAt(0), 2), 1.02f);
    // A count of 10 exceeds the 4 samples and is treated as the whole stream, so the flag is set.
    ClearAudioStream(streams.GetAt(0), 10);
    EXPECT_TRUE(streams.GetAt(0).IsSilent());
    EXPECT_EQ(At(streams.GetAt(0), 3), 0.0f);
}

TEST(AudioStreamVectors, ChannelCountRules)
{
    CDynamicAudioStreams one = MakeStreams(1, 4);
    CDynamicAudioStreams copied = MakeStreams(2, 4);
    CopyAudioStreams(one, copied, 4);
    EXPECT_EQ(At(copied.GetAt(1), 3), At(one.GetAt(0), 3)); // the last channel repeats

    CDynamicAudioStreams copiedTo = MakeStreams(2, 4);
    // Unlike CopyAudioStreams, this variant does not repeat the last source channel: a destination
    // channel without a counterpart is silenced.
    CopyAudioStreamsTo(one, copiedTo, 4);
    EXPECT_EQ(At(copiedTo.GetAt(0), 3), At(one.GetAt(0), 3));
    EXPECT_TRUE(copiedTo.GetAt(1).IsSilent());

    CDynamicAudioStreams added = MakeStreams(2, 4);
    AddAudioStreams(one, added, 4);
    EXPECT_FLOAT_EQ(At(added.GetAt(0), 1), 1.01f + 1.01f);
    // Adding follows the repeating rule too: the only source channel goes into channel 1 as well,
    // giving 2.01 + 1.01.
    EXPECT_FLOAT_EQ(At(added.GetAt(1), 1), 2.01f + 1.01f);

    const CDynamicAudioStreams none;
    CDynamicAudioStreams untouched = MakeStreams(2, 4);
    // With no source channel there is nothing to repeat, so the destination stays as it was,
    // whereas CopyAudioStreamsTo below silences all of it.
    CopyAudioStreams(none, untouched, 4);
    EXPECT_EQ(At(untouched.GetAt(1), 0), 2.0f);
    CopyAudioStreamsTo(none, untouched, 4);
    EXPECT_TRUE(untouched.GetAt(0).IsSilent());
    EXPECT_TRUE(untouched.GetAt(1).IsSilent());
}

TEST(AudioStreamRamps, GainRampFactorsAndResult)
{
    // Factor k is gain + k * step, held within 0 and 1. The gain left behind is the one for the
    // sample after the block, so the next block can carry on from it: 0 + 4 * 0.1 = 0.4 in the
    // second case. The result is true only while that gain is still between the ends.
    const struct
    {
        float gain;
        float step;
        int samples;
        std::vector<float> factors;
        bool between;
        float finalGain;
    } cases[] = {
        {0.0f, 0.25f, 8, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f}, false, 1.0f},
        {0.0f, 0.1f, 4, {0.0f, 0.1f, 0.2f, 0.3f}, true, 0.4f},
        {1.0f, -0.5f, 4, {1.0f, 0.5f, 0.0f, 0.0f}, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        CEmptyStreams ones(1, c.samples);
        // An input of 1.0 at every position makes each output sample equal to its factor.
        ones.GetAt(0).GetBuffer()[0] = 1.0f;
        CDynamicAudioStreams out = MakeStreams(1, c.samples);
        float gain = c.gain;
        EXPECT_EQ(ApplyGainRamp(ones, out, c.samples, gain, c.step, nullptr), c.between);
        EXPECT_NEAR(gain, c.finalGain, 1e-6f);
        for (int k = 0; k < c.samples; ++k)
            EXPECT_NEAR(At(out.GetAt(0), k), c.factors[static_cast<std::size_t>(k)], 1e-6f) << k;
    }
}

TEST(AudioStreamRamps, ShapedBackwardRampStartsAtTheEnd)
{
    CEmptyStreams ones(1, 4);
    ones.GetAt(0).GetBuffer()[0] = 2.0f;
    CDynamicAudioStreams out = MakeStreams(2, 4);
    const CShapeSquare square;
    float gain = 1.0f;
    // The gain applies to the last sample first and steps towards the start: 1, 0.5, 0, 0. Squared
    // and multiplied by the input of 2 that is 2, 0.5, 0, 0, which read forwards gives the
    // expected array. The result is false because the gain has reached 0.
    EXPECT_FALSE(ApplyGainRampBackward(ones, out, 4, gain, -0.5f, &square));
    const float expected[] = {0.0f, 0.0f, 0.5f, 2.0f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(At(out.GetAt(0), k), expected[k]);
        EXPECT_FLOAT_EQ(At(out.GetAt(1), k), 0.0f); // no input channel 1: silence
    }
}

TEST(AudioStreamRamps, CrossfadeReadsMissingChannelsAsSilence)
{
    CDynamicAudioStreams a = MakeStreams(1, 4);
    CDynamicAudioStreams b = MakeStreams(2, 4);
    CDynamicAudioStreams out = MakeStreams(3, 4);
    float gain = 0.5f;
    // A step of 0 holds the gain at 0.5, which is between the ends, so the call reports an
    // unfinished fade. The last argument of -1 sets no channel limit.
    EXPECT_TRUE(CrossfadeAudioStreams(a, b, out, 4, gain, 0.0f, -1));
    EXPECT_FLOAT_EQ(At(out.GetAt(0), 0), 1.0f);       // halfway between 1 and 1
    EXPECT_FLOAT_EQ(At(out.GetAt(1), 0), 1.0f);       // a silent, b = 2
    EXPECT_EQ(At(out.GetAt(2), 0), 0.0f);             // both missing
    // Zeroes are written to a channel that both inputs lack, but its flag is not set.
    EXPECT_FALSE(out.GetAt(2).IsSilent());

    CDynamicAudioStreams limited = MakeStreams(2, 4);
    gain = 0.0f;
    // The gain runs 0, 0.5, 1, 1 and ends at exactly 1, so the fade is finished. Channel 0 is the
    // same in both inputs, hence 1.01 whatever the gain.
    EXPECT_FALSE(CrossfadeAudioStreams(a, b, limited, 4, gain, 0.5f, 1));
    EXPECT_FLOAT_EQ(At(limited.GetAt(0), 1), 1.01f);
    EXPECT_FLOAT_EQ(At(limited.GetAt(1), 1), 2.01f); // beyond maxChannels: untouched
    EXPECT_EQ(gain, 1.0f);

    float tiny = 0.5f;
    CEmptyStreams denormal(1, 2);
    // Four times the smallest subnormal is still subnormal, and mixing it half and half with
    // itself keeps that size, so only a flush can make the output 0.
    denormal.GetAt(0).GetBuffer()[0] = std::numeric_limits<float>::denorm_min() * 4;
    CDynamicAudioStreams flushed = MakeStreams(1, 2);
    CrossfadeAudioStream(denormal.GetAt(0), denormal.GetAt(0), flushed.GetAt(0), 2, tiny, 0.0f);
    EXPECT_EQ(At(flushed.GetAt(0), 0), 0.0f);
    // Negative zero compares equal to 0, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(At(flushed.GetAt(0), 0)));
}

TEST(AudioStreamThresholds, SharedValueIsAudibleAtTheThreshold)
{
    CEmptyStream shared(16);
    shared.GetBuffer()[0] = 0.5f;
    // For a shared value, reaching the threshold already counts as audible, and then all 16
    // samples are. Separate samples must exceed it: the -0.5 further down is still below 0.5.
    EXPECT_FALSE(IsStreamBelowThreshold(shared, 0.5f));
    EXPECT_EQ(GetAudibleLength(shared, 0.5f), 16);

    std::vector<float> memory = {0.1f, -0.5f, 0.2f, 0.0f};
    CBorrowedStream samples(memory.data(), 4, 1);
    EXPECT_TRUE(IsStreamBelowThreshold(samples, 0.5f));
    EXPECT_EQ(GetAudibleLength(samples, 0.5f), 0);
    // The audible length is one more than the index of the last sample above the threshold: 0.2 at
    // index 2 gives 3, although the first sample is quieter.
    EXPECT_EQ(GetAudibleLength(samples, 0.15f), 3);

    std::vector<CBorrowedStream> channels = {samples, CBorrowedStream(memory.data(), 1, 1)};
    CBorrowedStreams vector(channels);
    EXPECT_FALSE(AreAudioStreamsBelowThreshold(vector, 0.3f));
    // The longest channel decides: the first is audible up to index 2, the second has a single
    // sample, so the result is 3.
    EXPECT_EQ(GetAudibleLengthOfStreams(vector, 0.05f), 3);
    // Without channels nothing can be audible, even at a threshold of 0.
    EXPECT_TRUE(AreAudioStreamsBelowThreshold(CDynamicAudioStreams(), 0.0f));
}

TEST(AudioStreamThresholds, OneAudibleSampleAnywhereInALongStream)
{
    // 37 samples: whole runs of the unit-stride scan and a remainder; one loud
    // sample at each place (either sign), one at the threshold itself and a NaN,
    // which are not audible; the same through a stride of 2.
    struct Case
    {
        int at;
        float value;
        bool below;
    };
    // Places 15, 16, 31 and 32 lie on both sides of multiples of 16, and 36 is the last sample. An
    // index of -1 leaves all samples at 0.25.
    for (const Case c : {Case{0, 0.6f, false}, Case{15, -0.6f, false}, Case{16, 0.6f, false}, Case{31, 0.6f, false},
                         Case{32, -0.6f, false}, Case{36, 0.6f, false}, Case{20, 0.5f, true}, Case{36, -0.5f, true},
                         Case{5, std::numeric_limits<float>::quiet_NaN(), true}, Case{-1, 0.0f, true}})
    {
        std::vector<float> memory(37, 0.25f);
        if (c.at >= 0)
            memory[static_cast<std::size_t>(c.at)] = c.value;
        CBorrowedStream stream(memory.data(), 37, 1);
        EXPECT_EQ(IsStreamBelowThreshold(stream, 0.5f), c.below) << c.at << " " << c.value;
        // The gaps between samples stay 0. A scan that ignored the stride would see only samples 0
        // to 18 in the first 37 floats and miss the loud ones at 31, 32 and 36.
        std::vector<float> strided(74, 0.0f);
        for (std::size_t k = 0; k < memory.size(); ++k)
            strided[2 * k] = memory[k];
        CBorrowedStream everyOther(strided.data(), 37, 2);
        EXPECT_EQ(IsStreamBelowThreshold(everyOther, 0.5f), c.below) << c.at << " " << c.value << " stride 2";
    }
}

TEST(AudioStreamCompare, LengthsStridesAndNaN)
{
    CDynamicAudioStreams four = MakeStreams(1, 4);
    CDynamicAudioStreams six = MakeStreams(1, 6);
    // A count of -1 compares whole streams, so 4 against 6 samples is unequal although the first
    // four agree, as the next check shows.
    EXPECT_FALSE(AudioStreamEquals(four.GetAt(0), six.GetAt(0), -1));
    EXPECT_TRUE(AudioStreamEquals(four.GetAt(0), six.GetAt(0), 4));
    six.GetVector()[0].GetBuffer()[2] = 5.0f;
    EXPECT_FALSE(AudioStreamEquals(four.GetAt(0), six.GetAt(0), 4));

    std::vector<float> interleaved = {1.0f, 9.0f, std::nanf(""), 9.0f};
    std::vector<float> plain = {1.0f, 3.0f};
    // Stride 2 picks 1.0 and the NaN and skips both 9.0 values.
    CBorrowedStream strided(interleaved.data(), 2, 2);
    CBorrowedStream contiguous(plain.data(), 2, 1);
    EXPECT_TRUE(AudioStreamEquals(strided, contiguous, 2)); // NaN equals anything

    std::vector<CBorrowedStream> one = {contiguous};
    std::vector<CBorrowedStream> two = {contiguous, contiguous};
    // Both lists hold the same samples, but one channel against two is already a difference.
    EXPECT_FALSE(AudioStreamsEqual(CBorrowedStreams(one), CBorrowedStreams(two), 2));
}

TEST(AudioStreamInterleaved, BlockOffsetsAndOverlapOnARealBuffer)
{
    constexpr int kChannels = 3;
    constexpr int kFrames = 5;
    std::vector<float> buffer(kChannels * kFrames);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<float>(i);
    std::vector<CBorrowedStream> channels;
    // Channel c starts c floats in and advances by 3, so frame f of channel c holds 3 * f + c;
    // channel 1, frame 4 is 13.
    for (int c = 0; c < kChannels; ++c)
        channels.emplace_back(buffer.data() + c, kFrames, kChannels);
    CBorrowedStreams streams(channels);

    int extent = 0;
    EXPECT_EQ(GetInterleavedBlock(streams, &extent), buffer.data());
    EXPECT_EQ(extent, kChannels * kFrames);
    EXPECT_EQ(GetInterleavedChannelOffset(streams, 2), 2);
    EXPECT_EQ(GetInterleavedChannelOffset(streams, 3), -1);
    EXPECT_EQ(At(streams.GetAt(1), 4), 13.0f);

    // The two channels share no sample, but their address ranges, floats 0 to 12 and 1 to 13,
    // cross, and that counts as overlap.
    EXPECT_TRUE(AudioStreamsOverlap(streams.GetAt(0), streams.GetAt(1)));
    std::vector<float> other(4);
    CBorrowedStream apart(other.data(), 4, 1);
    EXPECT_FALSE(AudioStreamsOverlap(streams.GetAt(0), apart));

    // Copying a contiguous block into one interleaved channel leaves the others alone.
    CDynamicAudioStreams source = MakeStreams(1, kFrames);
    CopyAudioStream(source.GetAt(0), streams.GetAt(1), kFrames);
    // Frame 3 of channel 1 is float 10 and takes the source's 1.03, while float 11 beside it
    // belongs to channel 2 and keeps its 11.
    EXPECT_EQ(buffer[1 + 3 * kChannels], At(source.GetAt(0), 3));
    EXPECT_EQ(buffer[2 + 3 * kChannels], 11.0f);

    std::vector<CBorrowedStream> scattered = {channels[0], apart};
    // The second stream lies in another array, so there is no common block: the pointer is null
    // and the channel offset -1. The extent may be left out by passing null.
    EXPECT_EQ(GetInterleavedBlock(CBorrowedStreams(scattered), nullptr), nullptr);
    EXPECT_EQ(GetInterleavedChannelOffset(CBorrowedStreams(scattered), 0), -1);
}

TEST(AudioStreamSanitize, NonFiniteAndSubnormalSamplesBecomeZero)
{
    std::vector<float> memory = {1.0f, std::numeric_limits<float>::infinity(), std::nanf(""),
                                 std::numeric_limits<float>::denorm_min(), -0.0f, -2.0f};
    std::vector<CBorrowedStream> channels = {CBorrowedStream(memory.data(), 6, 1)};
    CBorrowedStreams streams(channels);
    SanitizeAudioStreams(streams);
    const std::vector<float> expected = {1.0f, 0.0f, 0.0f, 0.0f, -0.0f, -2.0f};
    // A NaN left in memory would fail here, since it equals nothing. Both zeroes compare equal, so
    // the sign of the -0.0 entry is not decided by this check.
    EXPECT_EQ(memory, expected);
}

} // namespace
