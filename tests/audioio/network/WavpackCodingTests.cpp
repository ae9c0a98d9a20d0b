/*
 * Encodes a synthetic float signal with WavpackStreamSingleFrameEncoder and hands the bytes to
 * DecodeWavpackBlock, so that each side checks the other. Every encoding test follows one order:
 * the format is set, a buffer is sized with GetMaxOutputSize, then Encode fills it and returns the
 * byte count that the decoder gets. Other checks read the encoder's settings directly. The refusal
 * tests build their input with the WavPack library itself, by hand, or by altering an encoded
 * block, and expect a null result.
 */
#include "audioio/network/WavpackCoding.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"

#include <gtest/gtest.h>

#include <wavpack/wavpack.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using Orvel::Audio::CAudioData;
using Orvel::Audio::DSP::CAudioStream;
using Orvel::Audio::DSP::CAudioStreams;

// Separate channels of a deterministic, non-trivial signal (with values that
// are not exactly representable in fewer bits).
struct SSignal
{
    // Each member is built from the one before it: the streams are set on the channel buffers and
    // the view on the stream array. Both vectors reach their final size before their addresses are
    // taken, and reverse destruction takes the view down first.
    std::vector<std::vector<float>> channels;
    std::vector<CAudioStream> streams;
    std::unique_ptr<CAudioStreams> view;

    SSignal(int count, int frames)
    {
        channels.resize(static_cast<std::size_t>(count));
        // Each channel has its own frequency, so swapped channels would not compare equal: the
        // first sample is 0.7 * sin(0.01) in channel 0 and 0.7 * sin(0.02) in channel 1. The peak
        // stays near 0.7.
        for (int c = 0; c < count; ++c)
            for (int k = 0; k < frames; ++k)
                channels[c].push_back(
                    static_cast<float>(0.7 * std::sin(0.01 * (k + 1) * (c + 1)) + 1e-7 * k));
        streams.resize(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c)
            streams[c].Set(channels[c].data(), 0, frames, 1, false);
        view = std::make_unique<CAudioStreams>(count, streams.data(), false);
    }
};

std::uint32_t Le32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, because shifting a value of 0x80 or more by 24
    // would overflow int. Bytes 32, 0, 0, 0 give 32 whatever the host's byte order.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

TEST(WavpackEncoder, ChannelMasks)
{
    // From two to eighteen channels the mask has one low bit per channel, so 6 gives 63. Mono is
    // the exception with 4 (front centre), and 20 channels keep the eighteen-bit mask.
    const struct
    {
        int channels;
        std::int32_t mask;
    } cases[] = {{1, 4}, {2, 3}, {3, 7}, {6, 63}, {18, 0x3FFFF}, {20, 0x3FFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(WavpackStreamBaseEncoder(c.channels).GetSettings().channelMask, c.mask) << c.channels;
}

TEST(WavpackEncoder, LosslessStereoIsBitExact)
{
    const int frames = 256;
    SSignal signal(2, frames);
    WavpackStreamSingleFrameEncoder encoder(2);
    // The fractional rate shows rounding to the nearest integer: truncation would give 47999 and
    // fail the two rate checks below.
    encoder.SetFormat(47999.6, frames);
    encoder.SetLossless(3);
    // Encode is not told the buffer's capacity, so the buffer must have the full size reported for
    // this frame count.
    std::vector<unsigned char> block(static_cast<std::size_t>(encoder.GetMaxOutputSize(frames)));
    const int bytes = encoder.Encode(*signal.view, block.data(), frames);
    // A WavPack block header takes 32 bytes, so a larger result means that something follows it.
    ASSERT_GT(bytes, 32);
    EXPECT_EQ(encoder.GetSettings().sampleRate, 48000);

    std::vector<std::int32_t> scratch;
    std::unique_ptr<CAudioData> decoded(
        DecodeWavpackBlock(scratch, block.data(), static_cast<std::size_t>(bytes)));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetChannelsCount(), 2);
    EXPECT_EQ(decoded->GetSampleRate(), 48000.0);
    ASSERT_EQ(decoded->GetSamplesCount(), static_cast<std::uint64_t>(frames));
    // Comparing bytes allows no tolerance and would even tell -0.0 from 0.0.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(decoded->GetStream(c).GetConstBuffer(), signal.channels[c].data(), frames * 4),
                  0);
}

TEST(WavpackEncoder, ShortBlocksUseFiftySampleBlocksAndStayOneBlock)
{
    SSignal signal(2, 32);
    WavpackStreamSingleFrameEncoder encoder(2);
    encoder.SetFormat(44100.0, 32);
    std::vector<unsigned char> block(static_cast<std::size_t>(encoder.GetMaxOutputSize(32)));
    const int bytes = encoder.Encode(*signal.view, block.data(), 32);
    ASSERT_GT(bytes, 32);
    EXPECT_EQ(encoder.GetSettings().blockSamples, 50);
    // One stereo block: "wvpk", its size covers every byte written, and it holds 32 frames.
    ASSERT_EQ(std::memcmp(block.data(), "wvpk", 4), 0);
    // The size field leaves out the tag and itself, 8 bytes together. A second block in the buffer
    // would make the byte count larger than this sum.
    EXPECT_EQ(Le32(block.data() + 4) + 8, static_cast<std::uint32_t>(bytes));
    EXPECT_EQ(Le32(block.data() + 20), 32u);
    std::vector<std::int32_t> scratch;
    std::unique_ptr<CAudioData> decoded(
        DecodeWavpackBlock(scratch, block.data(), static_cast<std::size_t>(bytes)));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetSamplesCount(), 32u);
}

TEST(WavpackEncoder, ModesAndReconfiguration)
{
    WavpackStreamSingleFrameEncoder encoder(2);
    // The first argument runs against the bit rate: 1.0 gives 2.0, and 0.0 gives 24.0.
    encoder.SetHybrid(1.0, 3);
    EXPECT_FLOAT_EQ(encoder.GetSettings().bitRate, 2.0f);
    EXPECT_NE(encoder.GetSettings().flags & CONFIG_HYBRID_FLAG, 0);
    encoder.SetHybrid(0.0, 3);
    EXPECT_FLOAT_EQ(encoder.GetSettings().bitRate, 24.0f);

    SSignal signal(2, 128);
    encoder.SetFormat(48000.0, 128);
    std::vector<unsigned char> block(static_cast<std::size_t>(encoder.GetMaxOutputSize(128)));
    encoder.SetLossless(3);
    ASSERT_GT(encoder.Encode(*signal.view, block.data(), 128), 0);
    // Taken after the first Encode, so the checks below count only the configurations that follow,
    // however many came before.
    const int built = encoder.GetConfigurationCount();
    encoder.SetLossless(3);
    EXPECT_FALSE(encoder.NeedsReconfiguration());
    ASSERT_GT(encoder.Encode(*signal.view, block.data(), 128), 0);
    EXPECT_EQ(encoder.GetConfigurationCount(), built);
    // A different argument leaves the encoder due for reconfiguration, and the next Encode adds
    // exactly one to the count.
    encoder.SetLossless(0);
    EXPECT_TRUE(encoder.NeedsReconfiguration());
    ASSERT_GT(encoder.Encode(*signal.view, block.data(), 128), 0);
    EXPECT_EQ(encoder.GetConfigurationCount(), built + 1);
}

TEST(WavpackEncoder, HybridStaysCloseAndShrinksTheBlock)
{
    const int frames = 1024;
    SSignal signal(2, frames);
    std::vector<std::int32_t> scratch;
    int sizes[2] = {};
    // Pass 0 is lossless and pass 1 hybrid, each with a fresh encoder so that no mode carries
    // over; only the scratch buffer is shared.
    for (int lossy = 0; lossy < 2; ++lossy)
    {
        WavpackStreamSingleFrameEncoder encoder(2);
        encoder.SetFormat(48000.0, frames);
        if (lossy != 0)
            encoder.SetHybrid(1.0, 3);
        else
            encoder.SetLossless(3);
        std::vector<unsigned char> block(static_cast<std::size_t>(encoder.GetMaxOutputSize(frames)));
        sizes[lossy] = encoder.Encode(*signal.view, block.data(), frames);
        ASSERT_GT(sizes[lossy], 0);
        std::unique_ptr<CAudioData> decoded(
            DecodeWavpackBlock(scratch, block.data(), static_cast<std::size_t>(sizes[lossy])));
        ASSERT_NE(decoded, nullptr);
        double worst = 0.0;
        for (int k = 0; k < frames; ++k)
            worst = std::max(
                worst, std::fabs(double{decoded->GetStream(0).GetConstBuffer()[k]} - signal.channels[0][k]));
        EXPECT_LT(worst, 0.2);
    }
    EXPECT_LT(sizes[1], sizes[0] / 2);
}

TEST(WavpackDecoder, RefusesIntegerAndGarbageBlocks)
{
    // A valid WavPack block of 16-bit integer samples.
    std::vector<unsigned char> integerBlock(4096);
    struct SOut
    {
        std::vector<unsigned char>* bytes;
        std::size_t used = 0;
    } out{&integerBlock};
    // Appends each piece the library emits without checking for room, so the 4096 bytes must hold
    // the whole output; the input is only 200 bytes of 16-bit samples. Returning 1 reports a
    // successful write.
    auto blockOut = [](void* id, void* data, std::int32_t count) -> int
    {
        auto* o = static_cast<SOut*>(id);
        std::memcpy(o->bytes->data() + o->used, data, static_cast<std::size_t>(count));
        o->used += static_cast<std::size_t>(count);
        return 1;
    };
    WavpackContext* writer = WavpackOpenFileOutput(blockOut, &out, nullptr);
    // Zero-initialised, so the float exponent stays 0 and the library writes integer samples.
    WavpackConfig config{};
    config.bits_per_sample = 16;
    config.bytes_per_sample = 2;
    config.num_channels = 1;
    config.channel_mask = 4;
    config.sample_rate = 44100;
    ASSERT_TRUE(WavpackSetConfiguration64(writer, &config, -1, nullptr));
    ASSERT_TRUE(WavpackPackInit(writer));
    std::int32_t samples[100];
    for (int i = 0; i < 100; ++i)
        samples[i] = i * 100;
    ASSERT_TRUE(WavpackPackSamples(writer, samples, 100));
    // The library buffers samples until a block is full; flushing forces out the partial block of
    // 100.
    ASSERT_TRUE(WavpackFlushSamples(writer));
    WavpackCloseFile(writer);
    ASSERT_GT(out.used, 0u);

    std::vector<unsigned char> garbage(300);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 37 + 11);
    // A genuine header whose size field announces more data than the 32 bytes passed.
    std::vector<unsigned char> headerOnly(integerBlock.begin(), integerBlock.begin() + 32);

    std::vector<std::int32_t> scratch;
    EXPECT_EQ(DecodeWavpackBlock(scratch, integerBlock.data(), out.used), nullptr);
    EXPECT_EQ(DecodeWavpackBlock(scratch, garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(DecodeWavpackBlock(scratch, headerOnly.data(), headerOnly.size()), nullptr);
    EXPECT_EQ(DecodeWavpackBlock(scratch, nullptr, 0), nullptr);
    // Blocks cut short, or followed by stray bytes, are not handed to the library (its raw decoder reads
    // past a buffer that ends inside a block).
    EXPECT_EQ(DecodeWavpackBlock(scratch, integerBlock.data(), out.used - 1), nullptr);
    std::vector<unsigned char> strayTail(integerBlock.begin(),
                                         integerBlock.begin() + static_cast<long>(out.used));
    strayTail.push_back(0x77);
    EXPECT_EQ(DecodeWavpackBlock(scratch, strayTail.data(), strayTail.size()), nullptr);
    // Shorter than a header, and only its first two letters match the "wvpk" tag.
    const unsigned char notAHeader[] = {'w', 'v', 'k', 'v', 'k', 0, 0, 0, 11, 0, 0, 0xBF, 'c'};
    EXPECT_EQ(DecodeWavpackBlock(scratch, notAHeader, sizeof notAHeader), nullptr);
}

// A float block whose header announces more samples than the decoder accepts is refused before any
// allocation.
TEST(WavpackDecoder, RefusesOversizedHeaders)
{
    SSignal signal(1, 64);
    WavpackStreamSingleFrameEncoder encoder(1);
    encoder.SetFormat(48000.0, 64);
    std::vector<unsigned char> block(static_cast<std::size_t>(encoder.GetMaxOutputSize(64)));
    const int bytes = encoder.Encode(*signal.view, block.data(), 64);
    ASSERT_GT(bytes, 0);
    // block_samples lives at bytes 20..23 of the header.
    const std::uint32_t huge = kMaxWavpackBlockSamples + 1;
    // Stores the count in little-endian order, lowest byte at 20, and leaves the rest of the block
    // as encoded.
    for (int i = 0; i < 4; ++i)
        block[20 + i] = static_cast<unsigned char>(huge >> (8 * i));
    std::vector<std::int32_t> scratch;
    EXPECT_EQ(DecodeWavpackBlock(scratch, block.data(), static_cast<std::size_t>(bytes)), nullptr);
    // A scratch buffer grown for the announced count would exceed these 65536 elements.
    EXPECT_LT(scratch.capacity(), std::size_t{1} << 16);
}

} // namespace
