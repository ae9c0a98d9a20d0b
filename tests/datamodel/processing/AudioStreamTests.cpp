/*
 * Pins down how the stream classes store samples and when they count as silent. The tests write
 * through GetBuffer, or directly into m_samples to get past the flag, and then read back through
 * GetConstBuffer. The collections are checked for which stream an index leads to and for what
 * survives a change of count.
 */
#include "datamodel/processing/AudioStream.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Audio::DSP;

void FillStream(CDynamicAudioStream& stream, int count, float value)
{
    stream.SetSamplesCount(count, false);
    // The pointer is fetched after the resize, which may move the samples, and fetching it also
    // clears the silent flag.
    float* samples = stream.GetBuffer();
    for (int k = 0; k < count; ++k)
        samples[k] = value;
}

TEST(DynamicAudioStream, NewStreamIsEmptyContiguousAndAudible)
{
    const CDynamicAudioStream stream;
    EXPECT_EQ(stream.GetSamplesCount(), 0);
    EXPECT_EQ(stream.GetStride(), 1);
    EXPECT_FALSE(stream.IsSilent());
}

TEST(DynamicAudioStream, SilentFlagZeroesOnChangeOnly)
{
    CDynamicAudioStream stream;
    FillStream(stream, 4, 1.0f);
    stream.SetSilent(true);
    EXPECT_TRUE(stream.IsSilent());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(stream.GetConstBuffer()[k], 0.0f);

    // The direct write leaves the flag set, so the 7.0 reveals whether the next call zeroes again.
    stream.m_samples[0] = 7.0f; // behind the flag's back
    stream.SetSilent(true);     // no change of the flag: nothing happens
    EXPECT_EQ(stream.GetConstBuffer()[0], 7.0f);
    EXPECT_TRUE(stream.IsSilent());
    // Asking for a writable buffer clears the flag by itself, without touching the samples.
    static_cast<void>(stream.GetBuffer());
    EXPECT_FALSE(stream.IsSilent());
    EXPECT_EQ(stream.GetConstBuffer()[0], 7.0f);

    stream.SetSilent(true);
    stream.m_samples[1] = 3.0f;
    stream.SetSilent(false); // unmarking zeroes too
    EXPECT_EQ(stream.GetConstBuffer()[1], 0.0f);
}

TEST(DynamicAudioStream, GrowingClearsFlagAndZeroesNewSamples)
{
    CDynamicAudioStream stream;
    FillStream(stream, 6, 2.0f);
    // Only the first two samples are zeroed by the marking that follows; the room behind them
    // still holds 2.0.
    stream.SetSamplesCount(2, false);
    stream.SetSilent(true);
    stream.SetSamplesCount(1, false);
    EXPECT_TRUE(stream.IsSilent()); // shrinking keeps the flag

    // Growing brings that old room back into view, so it has to be zeroed here, and the flag is
    // dropped.
    stream.SetSamplesCount(6, false); // the kept room held 2.0
    EXPECT_FALSE(stream.IsSilent());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(stream.GetConstBuffer()[k], 0.0f) << k;

    stream.SetSamplesCount(200, false); // reallocation
    EXPECT_EQ(stream.GetConstBuffer()[199], 0.0f);
}

TEST(EmptyStream, WrittenValueIsSeenByEverySample)
{
    CEmptyStream stream(16);
    EXPECT_TRUE(stream.IsSilent());
    EXPECT_EQ(stream.GetStride(), 0);
    stream.GetBuffer()[0] = 0.5f;
    EXPECT_FALSE(stream.IsSilent());
    // Silence follows the stored value here, so unmarking keeps the 0.5, where a
    // CDynamicAudioStream would zero its samples.
    stream.SetSilent(false);
    EXPECT_EQ(stream.GetConstBuffer()[0], 0.5f);
    stream.SetSilent(true);
    EXPECT_EQ(stream.GetConstBuffer()[0], 0.0f);
    stream.GetBuffer()[0] = -0.0f;
    // Negative zero counts as silence too.
    EXPECT_TRUE(stream.IsSilent());
}

TEST(EmptyStreams, EveryIndexIsTheSameStream)
{
    CEmptyStreams streams(3, 128);
    EXPECT_EQ(streams.GetCount(), 3);
    EXPECT_EQ(&streams.GetAt(0), &streams.GetAt(2));
    // An index past the count of 3 still leads to the shared stream.
    EXPECT_EQ(&streams.GetAt(0), &streams.GetAt(7));
    EXPECT_EQ(streams.GetAt(1).GetSamplesCount(), 128);
    streams.SetSamplesCount(64);
    streams.SetCount(5);
    EXPECT_EQ(streams.GetCount(), 5);
    EXPECT_EQ(streams.GetAt(4).GetSamplesCount(), 64);
}

TEST(AudioStreamsMapper, PresentsSourceChannelsUnderNewIndices)
{
    CDynamicAudioStreams source;
    source.GetVector().SetCount(2, false);
    FillStream(source.GetVector()[1], 4, 0.75f);

    CAudioStreamsMapper mapper;
    mapper.AddItem(source, 1);
    // Both entries lead to one stream object, so a write through index 0 would show at index 1.
    mapper.AddItem(source, 1);
    EXPECT_EQ(mapper.GetCount(), 2);
    EXPECT_EQ(&mapper.GetAt(0), &mapper.GetAt(1));
    EXPECT_EQ(mapper.GetAt(0).GetConstBuffer()[3], 0.75f);
}

TEST(DynamicAudioStreams, StreamsBeyondTheCountKeepTheirSamples)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(2, false);
    FillStream(streams.GetVector()[1], 8, 0.25f);

    // A count of 0 without release keeps the stream objects and their samples, ready for the next
    // growth.
    streams.GetVector().SetCount(0, false);
    streams.GetVector().SetCount(2, false);
    EXPECT_EQ(streams.GetAt(1).GetSamplesCount(), 8);
    EXPECT_EQ(streams.GetAt(1).GetConstBuffer()[7], 0.25f);

    const CDynamicAudioStreams copy(streams);
    // Copying duplicates the samples; the two collections share no buffer.
    EXPECT_NE(copy.GetAt(1).GetConstBuffer(), streams.GetAt(1).GetConstBuffer());
    EXPECT_EQ(copy.GetAt(1).GetConstBuffer()[0], 0.25f);

    // With true the storage itself is given up, so the capacity falls to 0.
    streams.GetVector().SetCount(0, true);
    EXPECT_EQ(streams.GetVector().GetCapacity(), 0);
}

} // namespace
