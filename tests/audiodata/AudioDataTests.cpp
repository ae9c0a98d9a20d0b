/*
 * Checks a stream that views or owns a run of floats, the list of such streams, and the audio data
 * built from them. The tests keep hold of the raw buffers where they can, which shows the floats
 * that silence touches and the place a copy points to. Ownership ties them together: an
 * interleaved block has one owning channel, and copies and moves must not leave two owners.
 */
#include "audiodata/AudioData.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace Orvel::Audio
{
namespace
{

using DSP::CAudioStream;
using DSP::CAudioStreams;

TEST(AudioStream, DefaultStreamIsEmpty)
{
    CAudioStream stream;
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetSamplesCount(), 0);
    EXPECT_EQ(stream.GetStride(), 1);
    EXPECT_FALSE(stream.IsSilent());
    stream.SetSilent(true); // no buffer: nothing to zero
    EXPECT_TRUE(stream.IsSilent());
}

TEST(AudioStream, SilenceZeroesExactlyTheChannelsSamples)
{
    struct SCase
    {
        int offset;
        int stride;
        int count;
    };
    // The rows touch floats 1, 4, 7 and 10, then 0 to 4, then only 2, as a stride of 0 puts all
    // six samples on one float. The rest must stay 1.
    const SCase cases[] = {{1, 3, 4}, {0, 1, 5}, {2, 0, 6}};
    for (const SCase& c : cases)
    {
        std::vector<float> buffer(16, 1.0f);
        CAudioStream stream(buffer.data(), c.offset, c.count, c.stride, false);
        stream.SetSilent(true);
        std::vector<float> expected(16, 1.0f);
        const int written = c.stride == 0 ? 1 : c.count;
        for (int k = 0; k < written; ++k)
            expected[static_cast<std::size_t>(c.offset + k * c.stride)] = 0.0f;
        EXPECT_EQ(buffer, expected) << "stride " << c.stride;
    }
}

TEST(AudioStream, DeferredSilenceIsWrittenAtTheNextAccess)
{
    std::vector<float> buffer(4, 1.0f);
    CAudioStream stream(buffer.data(), 0, 4, 1, false);
    // Set before the mark, as silence without deferral is written at once.
    stream.SetDeferZeroing(true);
    stream.SetSilent(true);
    EXPECT_EQ(buffer[0], 1.0f) << "nothing written yet";
    const float* read = stream.GetConstBuffer();
    EXPECT_EQ(read[3], 0.0f);
    EXPECT_TRUE(stream.IsSilent()) << "reading keeps the mark";

    stream.SetSilent(false);
    // Refilling to the same size keeps the vector's storage, so the stream's pointer stays valid.
    buffer.assign(4, 2.0f);
    stream.SetSilent(true);
    float* write = stream.GetBuffer();
    EXPECT_EQ(write[0], 0.0f);
    EXPECT_FALSE(stream.IsSilent()) << "writing clears the mark";
}

TEST(AudioStream, CopyIsDeepForOwnedBuffersAndAViewOtherwise)
{
    float* owned = new float[6]{1, 2, 3, 4, 5, 6};
    // The samples are floats 1 and 3, with values 2 and 4, so index 2 from the first sample reads
    // 4. The copy takes all 6 floats, not just the two samples.
    CAudioStream owner(owned, 1, 2, 2, true, 6);
    CAudioStream ownerCopy(owner);
    EXPECT_NE(ownerCopy.GetSamplePointer(), owned);
    EXPECT_EQ(ownerCopy.GetBufferLength(), 6u);
    EXPECT_EQ(ownerCopy.GetConstBuffer()[2], 4.0f);

    std::vector<float> shared = {7, 8};
    CAudioStream view(shared.data(), 0, 2, 1, false);
    CAudioStream viewCopy(view);
    EXPECT_EQ(viewCopy.GetConstBuffer(), shared.data());

    // The source gives up its pointer, so the buffer is deleted once.
    CAudioStream moved(std::move(ownerCopy));
    EXPECT_EQ(ownerCopy.GetSamplePointer(), nullptr);
    EXPECT_TRUE(moved.OwnsBuffer());
}

TEST(AudioStreams, OwningViewDeletesItsStreams)
{
    // The list deletes this array, so the test must not.
    auto* array = new CAudioStream[2];
    array[1].Allocate(3, 0, 3, 1);
    CAudioStreams streams(2, array, true);
    ASSERT_EQ(streams.GetCount(), 2);
    EXPECT_EQ(&streams.GetAt(1), static_cast<DSP::IAudioStream*>(&array[1]));
    EXPECT_EQ(CAudioStreams(3, nullptr, false).GetCount(), 0);
}

// Two channels interleaved in one block that channel 0 owns.
CAudioData MakeInterleaved(int frames)
{
    CAudioData data(2, 48000.0, static_cast<std::uint64_t>(frames));
    auto* block = new float[static_cast<std::size_t>(2 * frames)];
    std::iota(block, block + 2 * frames, 0.0f);
    data.GetStream(0).Set(block, 0, frames, 2, true, static_cast<std::size_t>(2 * frames));
    data.GetStream(1).Set(block, 1, frames, 2, false);
    return data;
}

TEST(AudioData, CopiedInterleavedChannelsViewTheCopiedBlock)
{
    auto original = std::make_unique<CAudioData>(MakeInterleaved(4));
    original->GetStream(1).SetSilent(true);
    CAudioData copy(*original);
    const float* block = copy.GetStream(0).GetSamplePointer();
    EXPECT_NE(block, original->GetStream(0).GetSamplePointer());
    // A view copied as it stands would still point into the original's block, which is freed
    // below.
    EXPECT_EQ(copy.GetStream(1).GetConstBuffer(), block + 1);
    EXPECT_TRUE(copy.GetStream(1).IsSilent());
    original.reset(); // the copy must not point into freed memory
    // Index 6 is frame 3 at stride 2: float 6 for channel 0, and float 7 for channel 1, which
    // silence set to zero.
    EXPECT_EQ(copy.GetConstStreams().GetAt(0).GetConstBuffer()[6], 6.0f);
    EXPECT_EQ(copy.GetConstStreams().GetAt(1).GetConstBuffer()[6], 0.0f);
}

TEST(AudioData, ConstructionFromAnyAudioDataDeinterleaves)
{
    const CAudioData source = MakeInterleaved(3);
    // The cast picks the constructor that takes the interface; without it the copy constructor
    // would run and keep the block interleaved.
    const CAudioData copy(static_cast<const DSP::IAudioData&>(source));
    EXPECT_EQ(copy.GetSampleRate(), 48000.0);
    ASSERT_EQ(copy.GetChannelsCount(), 2);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(copy.GetStream(c).GetStride(), 1);
        EXPECT_TRUE(copy.GetStream(c).OwnsBuffer());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(copy.GetStream(c).GetConstBuffer()[k], static_cast<float>(2 * k + c));
    }
}

} // namespace
} // namespace Orvel::Audio
