/*
 * Checks the conversion of whole recordings from one sample rate to another, by the layout of the
 * result and by which tone ends up in which channel. MakeInterleavedTones builds a source whose
 * channels share one block, ConvertSampleRate returns a new object that the tests take over in a
 * unique_ptr, and ExpectToneInItsOwnChannel measures the tones in it. A block in channel order
 * stays interleaved, while other layouts and equal rates give channels of stride 1. The last test
 * goes one level lower and compares a conversion done in one piece with one done in several.
 */
#include "audiodata/SampleRateConversion.h"

#include "AudioTestSupport.h"
#include "audiodata/AudioData.h"

#include <samplerate.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Orvel::Audio
{
namespace
{

using namespace Testing;

// Two channels of 44100 Hz tones, interleaved in one block (channel c at offset c).
CAudioData MakeInterleavedTones(int frames, const std::vector<double>& tones)
{
    const int channels = static_cast<int>(tones.size());
    const std::vector<float> samples = MakeTones(tones, 44100.0, frames);
    CAudioData data(channels, 44100.0, static_cast<std::uint64_t>(frames));
    // Allocated with new[] because a stream, not a vector, takes ownership of the block.
    auto* block = new float[samples.size()];
    std::copy(samples.begin(), samples.end(), block);
    // Only channel 0 is marked as owner, so the shared block has a single stream responsible for
    // releasing it.
    for (int c = 0; c < channels; ++c)
        data.GetStream(c).Set(block, c, frames, channels, c == 0, samples.size());
    return data;
}

void ExpectToneInItsOwnChannel(const CAudioData& data, const std::vector<double>& tones)
{
    // Skips 500 frames at each end, where the filter distorts the tone, so the data must hold more
    // than 1000 frames.
    const int n = static_cast<int>(data.GetSamplesCount()) - 1000;
    for (std::size_t c = 0; c < tones.size(); ++c)
    {
        const DSP::CAudioStream& stream = data.GetStream(static_cast<int>(c));
        // The skip is in frames and has to be scaled by the stride: with three interleaved
        // channels it is 1500 floats.
        const float* samples = stream.GetConstBuffer() + 500 * stream.GetStride();
        for (std::size_t other = 0; other < tones.size(); ++other)
        {
            const double level =
                ToneLevel(samples, n, stream.GetStride(), tones[other], data.GetSampleRate());
            if (other == c)
                EXPECT_NEAR(level, 0.5, 0.01) << "channel " << c;
            else
                EXPECT_LT(level, 0.01) << "channel " << c << " holds the tone of channel " << other;
        }
    }
}

TEST(SampleRateConversion, QualityCodesChooseTheConverter)
{
    EXPECT_EQ(GetSampleRateConverterType(0), SRC_SINC_FASTEST);
    EXPECT_EQ(GetSampleRateConverterType(1), SRC_SINC_MEDIUM_QUALITY);
    EXPECT_EQ(GetSampleRateConverterType(2), SRC_SINC_BEST_QUALITY);
    // Codes outside 0 to 2 fall back to medium quality instead of failing.
    EXPECT_EQ(GetSampleRateConverterType(7), SRC_SINC_MEDIUM_QUALITY);
    EXPECT_EQ(GetSampleRateConverterType(-1), SRC_SINC_MEDIUM_QUALITY);
}

TEST(SampleRateConversion, InterleavedBlockKeepsEveryChannelApart)
{
    const std::vector<double> tones = {440.0, 1000.0, 2500.0};
    const CAudioData source = MakeInterleavedTones(44100, tones);
    const std::unique_ptr<CAudioData> converted(ConvertSampleRate(source, 48000.0, 0));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetSampleRate(), 48000.0);
    // One second of input can give at most 48000 frames; up to ten may be missing at the end, but
    // none may be invented.
    EXPECT_LE(converted->GetSamplesCount(), 48000u);
    EXPECT_GE(converted->GetSamplesCount(), 47990u);
    // One new block: channel c at offset c, stride 3, owned by channel 0.
    const float* block = converted->GetStream(0).GetSamplePointer();
    EXPECT_TRUE(converted->GetStream(0).OwnsBuffer());
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(converted->GetStream(c).GetConstBuffer(), block + c);
        EXPECT_EQ(converted->GetStream(c).GetStride(), 3);
        EXPECT_EQ(converted->GetStream(c).GetSamplesCount(), static_cast<int>(converted->GetSamplesCount()));
    }
    ExpectToneInItsOwnChannel(*converted, tones);
}

TEST(SampleRateConversion, ChannelsInAnotherOrderAreConvertedOneByOne)
{
    // Channel 0 reads odd positions and channel 1 even ones: a block, but not in channel order.
    const std::vector<double> tones = {440.0, 1000.0};
    CAudioData source = MakeInterleavedTones(22050, tones);
    float* block = source.GetStream(0).GetSamplePointer();
    // The offsets are exchanged, so channel 0 now reads the 1000 Hz tone. Ownership stays with
    // channel 0, and 44100 is the size of the whole block in floats, 22050 frames times two.
    source.GetStream(1).Set(block, 0, 22050, 2, false);
    source.GetStream(0).Set(block, 1, 22050, 2, true, 44100);
    const std::unique_ptr<CAudioData> converted(ConvertSampleRate(source, 32000.0, 2));
    ASSERT_NE(converted, nullptr);
    // Stride 1 shows that the channels were not converted as one block, even though they share
    // one.
    EXPECT_EQ(converted->GetStream(0).GetStride(), 1);
    // The tones are listed in exchanged order to match what each source channel reads.
    ExpectToneInItsOwnChannel(*converted, {1000.0, 440.0});
}

TEST(SampleRateConversion, EqualRatesGiveAnExactCopy)
{
    const CAudioData source = MakeInterleavedTones(1000, {440.0, 1000.0});
    const std::unique_ptr<CAudioData> copy(ConvertSampleRate(source, 44100.0, 2));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetSamplesCount(), 1000u);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(copy->GetStream(c).GetStride(), 1);
        EXPECT_TRUE(copy->GetStream(c).OwnsBuffer());
        // Compared bit for bit, which a pass through the filter would not survive. The source
        // buffer pointer already includes the channel's offset, so frame k lies 2 * k floats
        // further on.
        for (int k = 0; k < 1000; ++k)
            ASSERT_EQ(copy->GetStream(c).GetConstBuffer()[k], source.GetStream(c).GetConstBuffer()[2 * k]);
    }
}

TEST(SampleRateConversion, ImpossibleConversionsGiveNull)
{
    const CAudioData source = MakeInterleavedTones(100, {440.0, 1000.0});
    EXPECT_EQ(std::unique_ptr<CAudioData>(ConvertSampleRate(source, 0.0, 1)), nullptr);
    EXPECT_EQ(std::unique_ptr<CAudioData>(ConvertSampleRate(source, 44100.0 * 300, 1)), nullptr)
        << "ratio above 256";
    // Nothing to convert without channels, and no ratio can be formed from a source rate of 0;
    // both give null rather than an empty object.
    EXPECT_EQ(std::unique_ptr<CAudioData>(ConvertSampleRate(CAudioData(0, 44100.0, 100), 48000.0, 1)),
              nullptr);
    EXPECT_EQ(std::unique_ptr<CAudioData>(ConvertSampleRate(CAudioData(1, 0.0, 100), 48000.0, 1)), nullptr);
}

} // namespace
} // namespace Orvel::Audio

namespace Orvel::Audio
{
namespace
{

TEST(SampleRateConversion, SegmentsSideBySideMatchASinglePass)
{
    struct SCase
    {
        double from;
        double to;
        int quality;
    };
    // Raising, lowering, a strong reduction and a ratio very close to 1, spread over the three
    // qualities.
    const SCase cases[] = {
        {44100.0, 48000.0, 1}, {48000.0, 44100.0, 2}, {96000.0, 22050.0, 0}, {44100.0, 44100.5, 0}};
    const int frames = 600000;
    // The tones are made for 44100 Hz whatever rate a case converts from. That only shifts their
    // pitch, which does not matter as the two results are compared with each other.
    const std::vector<float> input = Testing::MakeTones({440.0, 5000.0}, 44100.0, frames, 0.7);
    for (const SCase& c : cases)
    {
        // The expected length rounded to the nearest frame: 600000 frames from 44100 to 48000 Hz
        // are 653061.2, so 653061.
        const long capacity = static_cast<long>(frames * c.to / c.from + 0.5);
        const int type = GetSampleRateConverterType(c.quality);
        std::vector<float> single(static_cast<std::size_t>(capacity) * 2);
        std::vector<float> split(static_cast<std::size_t>(capacity) * 2);
        const long once = Detail::ConvertInterleaved(input.data(), frames, single.data(), capacity, 2, c.from,
                                                     c.to, type, 1);
        // Differs from the call before only in the last argument, 4 instead of 1, and in the
        // output buffer.
        const long parts = Detail::ConvertInterleaved(input.data(), frames, split.data(), capacity, 2, c.from,
                                                      c.to, type, 4);
        // Guards against two equally short results: at most 15 frames may be missing from the full
        // length.
        ASSERT_GT(once, capacity - 16) << c.from << " -> " << c.to;
        ASSERT_EQ(once, parts) << c.from << " -> " << c.to;
        // Both vectors start as zeros and are compared over their full capacity, so a stray write
        // behind the returned count in just one of them also fails.
        EXPECT_EQ(single, split) << c.from << " -> " << c.to;
    }
}

} // namespace
} // namespace Orvel::Audio
