/*
 * Writes audio data as named values into an in-memory store, reads it back, and checks both the
 * stored keys and the rebuilt channels. Two builders supply the layouts, one block shared by
 * interleaved channels or one buffer per channel, with sample values that reveal their channel and
 * frame. The refusal tests start from a complete record and change only what one case needs, so a
 * null result points at that change. DeSerializeAudioData hands back a raw pointer that the caller
 * must delete, hence the unique_ptr around its results.
 */
#include "audiodata/AudioDataSerializer.h"

#include "audiodata/AudioData.h"
#include "core/strings/Base64Decode.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace Orvel::Audio
{
namespace
{

using Serialization::CMemDataObject;
using Serialization::Testing::CPartialReadStream;

// Fills one block with 1, 2, 3 and so on, so channel c holds k * channels + c + 1 at frame k: with
// 2 channels and 5 frames, channel 1 ends with 4 * 2 + 1 + 1 = 10. Counting from 1 keeps real
// samples apart from the zeros of silence and padding.
CAudioData MakeInterleaved(int channels, int frames)
{
    CAudioData data(channels, 44100.0, static_cast<std::uint64_t>(frames));
    const std::size_t length = static_cast<std::size_t>(channels * frames);
    auto* block = new float[length];
    std::iota(block, block + length, 1.0f);
    // Only channel 0 owns the block and the others are views into it; a second owner would delete
    // the same array twice.
    for (int c = 0; c < channels; ++c)
        data.GetStream(c).Set(block, c, frames, channels, c == 0, length);
    return data;
}

// Gives each channel its own buffer holding 100 * c + k, so 103 is channel 1, frame 3. Values stay
// distinct for up to 100 frames.
CAudioData MakeSeparate(int channels, int frames)
{
    CAudioData data(channels, 32000.0, static_cast<std::uint64_t>(frames));
    for (int c = 0; c < channels; ++c)
    {
        data.GetStream(c).Allocate(static_cast<std::size_t>(frames), 0, frames, 1);
        float* samples = data.GetStream(c).GetBuffer();
        for (int k = 0; k < frames; ++k)
            samples[k] = static_cast<float>(100 * c + k);
    }
    return data;
}

// The store stays with the caller, which can then look at the keys that were written. A failed
// write does not stop the test and the result may be null, so callers assert on it before use.
std::unique_ptr<CAudioData> RoundTrip(const DSP::IAudioData& data, CMemDataObject& store)
{
    EXPECT_TRUE(SerializeAudioData(store, data));
    return std::unique_ptr<CAudioData>(DeSerializeAudioData(store, nullptr));
}

// GetConstBuffer already points at the channel's own first sample, offset included, so only the
// stride is applied. Adding the offset again would read the wrong float of an interleaved block.
float Sample(const CAudioData& data, int channel, int k)
{
    const DSP::IAudioStream& stream = data.GetConstStreams().GetAt(channel);
    return stream.GetConstBuffer()[k * stream.GetStride()];
}

TEST(AudioDataRecord, InterleavedStereoSharesOneBlockOwnedByChannelZero)
{
    CMemDataObject store;
    const auto read = RoundTrip(MakeInterleaved(2, 5), store);

    bool interleaved = false;
    EXPECT_TRUE(store.ReadBool("interleaved", interleaved) && interleaved);
    std::size_t size = 0;
    // A null buffer asks only for the size, which comes back in bytes and not in floats.
    EXPECT_TRUE(store.ReadStringToBuffer("samples", nullptr, size));
    EXPECT_EQ(size, 2u * 5u * sizeof(float));
    int offset = -1;
    EXPECT_TRUE(store.ReadInt("audioChannel1Offset", offset));
    EXPECT_EQ(offset, 1);

    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSampleRate(), 44100.0);
    EXPECT_EQ(read->GetSamplesCount(), 5u);
    EXPECT_TRUE(read->GetStream(0).OwnsBuffer());
    EXPECT_FALSE(read->GetStream(1).OwnsBuffer());
    EXPECT_EQ(read->GetStream(1).GetConstBuffer(), read->GetStream(0).GetConstBuffer() + 1);
    EXPECT_EQ(Sample(*read, 1, 4), 10.0f);
}

TEST(AudioDataRecord, SeparateChannelsWriteOneSamplesValueEach)
{
    CMemDataObject store;
    const auto read = RoundTrip(MakeSeparate(2, 4), store);
    bool interleaved = true;
    EXPECT_TRUE(store.ReadBool("interleaved", interleaved));
    EXPECT_FALSE(interleaved);
    EXPECT_TRUE(store.Contains("audioChannel0Samples"));
    EXPECT_TRUE(store.Contains("audioChannel1Samples"));
    EXPECT_FALSE(store.Contains("samples"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Sample(*read, 1, 3), 103.0f);
}

// Channels that own their buffers are separate however close the allocator puts
// them: one-sample channels with a stride above their distance once looked like
// one interleaved block, whose write read past both buffers.
TEST(AudioDataRecord, SeparatelyOwnedOneSampleChannelsWithALongStrideStaySeparate)
{
    CAudioData data(3, 48000.0, 1);
    for (int c = 0; c < 3; ++c)
    {
        // One sample spans one float whatever the stride, since its last index is (1 - 1) * 64 =
        // 0, so a buffer of length 1 is enough.
        ASSERT_TRUE(data.GetStream(c).Allocate(1, 0, 1, 64));
        data.GetStream(c).GetBuffer()[0] = 0.25f * static_cast<float>(c + 1);
    }
    CMemDataObject store;
    const auto read = RoundTrip(data, store);
    bool interleaved = true;
    EXPECT_TRUE(store.ReadBool("interleaved", interleaved));
    EXPECT_FALSE(interleaved);
    ASSERT_NE(read, nullptr);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Sample(*read, c, 0), 0.25f * static_cast<float>(c + 1)) << c;
}

TEST(AudioDataRecord, SilentInterleavedBlockStoresOnlyItsLength)
{
    CAudioData data = MakeInterleaved(2, 8);
    data.GetStream(0).SetSilent(true);
    data.GetStream(1).SetSilent(true);
    CMemDataObject store;
    const auto read = RoundTrip(data, store);
    EXPECT_FALSE(store.Contains("samples"));
    // The length counts the floats of the whole block, 2 channels * 8 frames = 16, not frames or
    // bytes.
    std::int64_t length = 0;
    EXPECT_TRUE(store.ReadInt64("interleavedDataLength", length));
    EXPECT_EQ(length, 16);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetStream(1).IsSilent());
    EXPECT_EQ(Sample(*read, 1, 7), 0.0f);
}

TEST(AudioDataRecord, ZeroChannelsGiveEmptyDataAndMissingRequiredValuesGiveNull)
{
    // No channel means no layout to describe: the record reads without an interleaved flag, even
    // though samplesCount is 10.
    CMemDataObject empty;
    empty.WriteInt("channelsCount", 0);
    empty.WriteInt64("samplesCount", 10);
    empty.WriteDouble("sampleRate", 48000.0);
    std::unique_ptr<CAudioData> read(DeSerializeAudioData(empty, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetChannelsCount(), 0);

    for (const char* missing :
         {"sampleRate", "interleaved", "audioChannel1Increment", "audioChannel1Offset", "samples"})
    {
        // A fresh, complete record for each key, so exactly one value is missing at a time.
        CMemDataObject store;
        SerializeAudioData(store, MakeInterleaved(2, 3));
        store.Remove(missing);
        EXPECT_EQ(std::unique_ptr<CAudioData>(DeSerializeAudioData(store, nullptr)), nullptr) << missing;
    }
    CMemDataObject separate;
    SerializeAudioData(separate, MakeSeparate(2, 3));
    separate.Remove("audioChannel1Samples");
    EXPECT_EQ(std::unique_ptr<CAudioData>(DeSerializeAudioData(separate, nullptr)), nullptr);
}

TEST(AudioDataRecord, PreviousValueFillsWhatAPartialStreamLacks)
{
    const CAudioData previous = MakeInterleaved(2, 6);
    CMemDataObject store;
    // The only value in the stream. Rate, strides, offsets and samples have to come from the
    // previous data, whose 6 frames are cut to 4.
    store.WriteInt64("samplesCount", 4);
    std::unique_ptr<CAudioData> read(DeSerializeAudioData(CPartialReadStream(store), &previous));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSamplesCount(), 4u);
    EXPECT_EQ(read->GetSampleRate(), 44100.0);
    EXPECT_EQ(read->GetStream(1).GetStride(), 2);
    // Frame 3 of channel 1 is float 3 * 2 + 1 = 7 of the previous block, which holds 8.
    EXPECT_EQ(Sample(*read, 1, 3), 8.0f);
    EXPECT_NE(read->GetStream(0).GetConstBuffer(), previous.GetStream(0).GetConstBuffer()) << "a copy";

    // A complete stream does not fall back on the previous data.
    EXPECT_EQ(std::unique_ptr<CAudioData>(DeSerializeAudioData(store, &previous)), nullptr);
}

TEST(AudioDataRecord, LongerLayoutThanThePreviousSamplesReadsZerosBeyondThem)
{
    const CAudioData previous = MakeSeparate(2, 4);
    CMemDataObject store;
    // Each channel has a buffer of its own, so it can grow: frames 0 to 3 keep the previous values
    // and 4 to 9 are padded.
    store.WriteInt64("samplesCount", 10);
    std::unique_ptr<CAudioData> read(DeSerializeAudioData(CPartialReadStream(store), &previous));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Sample(*read, 0, 3), 3.0f);
    for (int k = 4; k < 10; ++k)
        EXPECT_EQ(Sample(*read, 0, k), 0.0f) << k;

    // The same for an interleaved previous block whose channels now reach further.
    const CAudioData block = MakeInterleaved(2, 3);
    CMemDataObject wider;
    // Channel 1 would now end at float 8 * 2 + 1 = 17 of a block of 6. A shared block is not
    // padded as separate buffers are.
    wider.WriteInt64("samplesCount", 9);
    EXPECT_EQ(std::unique_ptr<CAudioData>(DeSerializeAudioData(CPartialReadStream(wider), &block)), nullptr)
        << "views past the previous block are refused";
}

TEST(AudioDataRecord, UnsoundLayoutsAreRefused)
{
    struct SCase
    {
        const char* what;
        std::function<void(CMemDataObject&)> change;
    };
    // The base record has 2 channels of 4 frames, so valid float indexes are 0 to 7. An offset of
    // 10 starts past them, an increment of 3 ends channel 1 at 1 + 3 * 3 = 10, and a block of 5
    // floats no longer holds index 7. A negative offset or stride would point before the block.
    const SCase cases[] = {
        {"offset past the block", [](CMemDataObject& s) { s.WriteInt("audioChannel1Offset", 10); }},
        {"negative offset", [](CMemDataObject& s) { s.WriteInt("audioChannel0Offset", -1); }},
        {"stride reaching past the block",
         [](CMemDataObject& s) { s.WriteInt("audioChannel1Increment", 3); }},
        {"negative stride", [](CMemDataObject& s) { s.WriteInt("audioChannel0Increment", -2); }},
        {"block shorter than the layout",
         [](CMemDataObject& s) { s.WriteData("samples", std::vector<float>(5).data(), 5 * sizeof(float)); }},
        {"negative samples count", [](CMemDataObject& s) { s.WriteInt64("samplesCount", -1); }},
        {"huge samples count",
         [](CMemDataObject& s) { s.WriteInt64("samplesCount", std::int64_t{1} << 40); }},
        {"huge samples count over a stride of 0",
         [](CMemDataObject& s)
         {
             // With a stride of 0 every sample of a channel sits on one float, so both channels
             // stay inside the block and its size cannot reveal the huge count. Two channels of
             // half the limit plus one exceed kMaxAudioDataSamples only together.
             s.WriteInt64("samplesCount", kMaxAudioDataSamples / 2 + 1);
             s.WriteInt("audioChannel0Increment", 0);
             s.WriteInt("audioChannel1Increment", 0);
         }},
        {"negative channels count", [](CMemDataObject& s) { s.WriteInt("channelsCount", -3); }},
        {"too many channels",
         [](CMemDataObject& s) { s.WriteInt("channelsCount", kMaxAudioDataChannels + 1); }},
        {"huge silent block",
         [](CMemDataObject& s)
         {
             // A silent block needs no floats, so there is no stored size to hold its length
             // against; the number alone has to be refused.
             s.WriteBool("silent", true);
             s.WriteInt64("interleavedDataLength", kMaxAudioDataSamples + 1);
         }},
    };
    for (const SCase& c : cases)
    {
        CMemDataObject store;
        SerializeAudioData(store, MakeInterleaved(2, 4));
        c.change(store);
        EXPECT_EQ(std::unique_ptr<CAudioData>(DeSerializeAudioData(store, nullptr)), nullptr) << c.what;
    }

    CMemDataObject separate;
    SerializeAudioData(separate, MakeSeparate(2, 4));
    // The 4 samples would span 3 * 2^30 + 1 floats, more than a 32-bit int can count.
    separate.WriteInt("audioChannel0Increment", 1 << 30);
    EXPECT_EQ(std::unique_ptr<CAudioData>(DeSerializeAudioData(separate, nullptr)), nullptr)
        << "beyond the cap";
}

TEST(AudioDataRecord, ShortOrLongSeparateSamplesAreCutOrPaddedWithZeros)
{
    CMemDataObject store;
    SerializeAudioData(store, MakeSeparate(2, 6));
    const float shortSamples[2] = {5.0f, 6.0f};
    // Replaces 6 floats with 2. At stride 1 a short value is allowed: samples 2 to 5 become zero.
    store.WriteData("audioChannel0Samples", shortSamples, sizeof(shortSamples));
    std::unique_ptr<CAudioData> read(DeSerializeAudioData(store, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Sample(*read, 0, 1), 6.0f);
    EXPECT_EQ(Sample(*read, 0, 5), 0.0f);

    const std::vector<float> longSamples(50, 9.0f);
    store.WriteData("audioChannel0Samples", longSamples.data(), longSamples.size() * sizeof(float));
    read.reset(DeSerializeAudioData(store, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Sample(*read, 0, 5), 9.0f);
    // The buffer follows samplesCount, not the stored size: of 50 floats, 6 are kept.
    EXPECT_EQ(read->GetStream(0).GetBufferLength(), 6u);
}

TEST(AudioDataRecord, StridedSeparateChannelWritesOnlyTheFloatsItSpans)
{
    // A channel that views every second float of a 7-float buffer: 4 samples.
    std::vector<float> buffer = {1, -1, 2, -1, 3, -1, 4};
    CAudioData data(1, 8000.0, 4);
    // The view borrows the vector's memory, so the vector has to outlive data; being declared
    // first, it is destroyed last.
    data.GetStream(0).Set(buffer.data(), 0, 4, 2, false);
    // One channel starting at its block is interleaved; make it separate with a
    // second channel elsewhere.
    data.SetChannelsCount(2);
    data.GetStream(1).Allocate(4, 0, 4, 1);
    CMemDataObject store;
    ASSERT_TRUE(SerializeAudioData(store, data));
    std::size_t size = 0;
    EXPECT_TRUE(store.ReadStringToBuffer("audioChannel0Samples", nullptr, size));
    // From first to last sample the channel spans (4 - 1) * 2 + 1 = 7 floats. Writing 4 * 2 = 8
    // would read one float past the vector.
    EXPECT_EQ(size, 7 * sizeof(float));
    std::unique_ptr<CAudioData> read(DeSerializeAudioData(store, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Sample(*read, 0, 3), 4.0f);
}

// A stride far beyond the floats a record holds would make the reader zero a
// buffer of all the floats it spans (found by fuzzing: a silent channel of three
// samples with a stride of 16777217). A channel is refused unless its floats
// reach its last sample; a silent one needs none and is read with stride 1.
TEST(AudioDataRecord, AStrideNeedsTheFloatsItSpans)
{
    struct SCase
    {
        const char* what;
        int stride;
        int storedFloats; // -1: silent
        bool reads;
        int readStride;
        std::size_t bufferLength;
    };
    // Three samples at stride 3 span (3 - 1) * 3 + 1 = 7 floats, so 7 pass and 6 do not. At stride
    // 1 a short value is padded instead. The last two numbers of a refused row are not looked at.
    const SCase cases[] = {
        {"stride 3 with every spanned float", 3, 7, true, 3, 7},
        {"stride 3 one float short", 3, 6, false, 0, 0},
        {"stride 16777217 over three floats", 16777217, 3, false, 0, 0},
        {"stride 1 over a short value", 1, 2, true, 1, 3},
        {"silent with stride 16777217", 16777217, -1, true, 1, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemDataObject store;
        SerializeAudioData(store, MakeSeparate(2, 3));
        store.WriteInt("audioChannel0Increment", c.stride);
        if (c.storedFloats < 0)
        {
            store.WriteBool("audioChannel0Silent", true);
            store.Remove("audioChannel0Samples");
        }
        else
        {
            std::vector<float> floats(static_cast<std::size_t>(c.storedFloats));
            std::iota(floats.begin(), floats.end(), 1.0f);
            store.WriteData("audioChannel0Samples", floats.data(), floats.size() * sizeof(float));
        }
        const std::unique_ptr<CAudioData> read(DeSerializeAudioData(store, nullptr));
        ASSERT_EQ(read != nullptr, c.reads);
        if (!c.reads)
            continue;
        const DSP::CAudioStream& channel = read->GetStream(0);
        EXPECT_EQ(channel.GetStride(), c.readStride);
        EXPECT_EQ(channel.GetBufferLength(), c.bufferLength);
        EXPECT_EQ(channel.IsSilent(), c.storedFloats < 0);
        for (int k = 0; k < 3; ++k)
        {
            // Sample k sits at float k * stride, which holds its index plus 1: at stride 3 the
            // values are 1, 4 and 7. At stride 1 over 2 floats, k = 2 lies past the stored data
            // and gives 0.
            const float expected = c.storedFloats < 0 ? 0.0f
                                   : k * c.stride < c.storedFloats ? float(k * c.stride + 1)
                                                                   : 0.0f;
            EXPECT_EQ(Sample(*read, 0, k), expected) << k;
        }
    }

    // The fuzzed record itself: two silent channels, the first with a stride
    // of 16777217 over three samples, read as three zeros each.
    const char* const fuzzed =
        "T3ZNbQkAAAAAAAAAY2hhbm5lbHNDb3VudAADBAAAAAAAAAACAAAAc2FtcGxlc0NvdW50AAgIAAAAAAAAAAMAAAAAAAAAc2FtcGxlUmF0ZQAFC"
        "AAAAAAAAAAAAAAAgIjlQGludGVybGVhdmVkAAIBAAAAAAAAAABhdWRpb0NoYW5uZWwwU2lsZW50AAIBAAAAAAAAAAFhdWRpb0NoYW5uZWwwSW"
        "5jcmVtZW50AAMEAAAAAAAAAAEAAAFhdWRpb0NoYW5uZWwwU2FtcGxlcwAHDAAAAAAAAAAAAAAAAAAAPwAAAABhdWRpb0NoYW5uZWwxU2lsZW"
        "50AAIBAAAAAAAAAAFhdWRpb0NoYW5uZWwxSW5jcmVtZW50AAMEAAAAAAAAAAEAAAA=";
    std::size_t size = 0;
    const std::unique_ptr<unsigned char[]> bytes(Core::Base64DecodeAlloc(fuzzed, size));
    ASSERT_NE(bytes, nullptr);
    CMemDataObject record;
    std::size_t consumed = size;
    ASSERT_TRUE(record.ReadFlat(bytes.get(), consumed));
    int stride = 0;
    // Makes sure the decoded record holds the long stride; otherwise the checks below could pass
    // without meeting the case.
    ASSERT_TRUE(record.ReadInt("audioChannel0Increment", stride));
    EXPECT_EQ(stride, 16777217);
    const std::unique_ptr<CAudioData> read(DeSerializeAudioData(record, nullptr));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSamplesCount(), 3u);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(read->GetStream(c).IsSilent()) << c;
        EXPECT_EQ(read->GetStream(c).GetStride(), 1) << c;
        EXPECT_EQ(read->GetStream(c).GetBufferLength(), 3u) << c;
    }
}

} // namespace
} // namespace Orvel::Audio
