/*
 * Checks how MIDI events and audio blocks are turned into records of named values and back. The
 * round-trip tests write a record into a store, pass the store through its flat byte form and
 * compare what a second serializer reads from it. Other tests fill a store by hand, with values
 * missing, too large or out of range, to pin down what a reader accepts, cuts short or refuses.
 * Audio that was read belongs to its serializer until Release hands it to the caller, who must
 * then delete it.
 */
#include "audioio/network/NetworkRecords.h"

#include "audiodata/AudioData.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using Orvel::Audio::CAudioData;
using Orvel::Audio::MIDI::CBufferMIDITarget;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::Testing::CPartialReadStream;

// Builds one 12-byte event as it lies in a record: four data bytes, then the time as a 64-bit
// double, lowest byte first. The shifts give that order on any host. A time of 1.0, bits
// 0x3FF0000000000000, ends in the bytes F0 3F.
std::vector<unsigned char> Record(const unsigned char (&bytes)[4], double time)
{
    std::vector<unsigned char> out(bytes, bytes + 4);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &time, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    return out;
}

// A store passed through its flat form, as a message payload travels.
std::unique_ptr<CMemDataObject> OverTheWire(const CMemDataObject& sent)
{
    // The buffer is gone when this function returns, so callers read from the received store
    // without the bytes it came from.
    std::vector<unsigned char> flat(sent.GetFlatSize());
    std::size_t written = 0;
    EXPECT_TRUE(sent.WriteFlat(flat.data(), written));
    auto received = std::make_unique<CMemDataObject>();
    std::size_t size = written;
    EXPECT_TRUE(received->ReadFlat(flat.data(), size));
    return received;
}

TEST(MIDIRecord, RoundTripsEventsWithTheirTimesAndLengths)
{
    CBufferMIDITarget events;
    const unsigned char noteOn[4] = {0x90, 0x3C, 0x64, 0x00};
    const unsigned char sysEx[4] = {0xF0, 0x01, 0x02, 0x03};
    const unsigned char fragment[4] = {0x10, 0x11, 0x12, 0x13};
    const unsigned char endOfSysEx[4] = {0xF7, 0x00, 0x00, 0x00};
    const unsigned char endingFragment[4] = {0x12, 0x34, 0xF7, 0x00};
    const unsigned char startThenStatus[4] = {0xF0, 0x90, 0x01, 0x00};
    // The expected size is the number of bytes that count in an event, and only those are compared
    // after the trip. It depends on more than the first byte: two entries begin with 0xF0, yet one
    // has size 4 and the other 3.
    const struct
    {
        const unsigned char* bytes;
        double time;
        int expectedSize;
    } sent[] = {{noteOn, 10.5, 3},     {sysEx, 20.0, 4},         {fragment, 21.0, 4},
                {endOfSysEx, 22.0, 4}, {endingFragment, 23.0, 4}, {startThenStatus, 24.0, 3}};
    constexpr int kSent = static_cast<int>(std::size(sent));
    for (const auto& s : sent)
    {
        CMIDIEvent event;
        std::memcpy(event.GetData(), s.bytes, 4);
        event.SetTime(s.time);
        events.AddEvent(event);
    }
    CMemDataObject message;
    CMIDIDataSerializer writer(events);
    ASSERT_TRUE(message.WriteObject("midi", writer));

    CBufferMIDITarget received;
    received.AddEvent(CMIDIEvent()); // replaced, not appended to
    CMIDIDataSerializer reader(received);
    ASSERT_TRUE(OverTheWire(message)->ReadObject("midi", reader));
    ASSERT_EQ(received.GetCount(), kSent);
    for (int i = 0; i < kSent; ++i)
    {
        const auto& event = received.GetAllEvents().GetAt(i);
        EXPECT_EQ(std::memcmp(event.GetData(), sent[i].bytes, static_cast<std::size_t>(sent[i].expectedSize)),
                  0);
        EXPECT_EQ(event.GetSize(), sent[i].expectedSize) << i;
        EXPECT_EQ(event.GetTime(), sent[i].time);
    }
}

TEST(MIDIRecord, CountsAndMissingValues)
{
    const unsigned char note[4] = {0x80, 0x40, 0x00, 0x00};
    std::vector<unsigned char> fourRecords;
    for (int i = 0; i < 4; ++i)
    {
        auto r = Record(note, i);
        fourRecords.insert(fourRecords.end(), r.begin(), r.end());
    }
    std::vector<unsigned char> nanTime = Record(note, std::nan(""));
    // A null events pointer leaves the value out of the record altogether. The count is an upper
    // limit: 48 bytes hold 48 / 12 = 4 events, so a count of 5 gives 4 and a count of 2 gives 2.
    // An event with a NaN time is skipped without failing the read.
    const struct
    {
        const char* name;
        bool hasCount;
        int count;
        const std::vector<unsigned char>* events;
        bool ok;
        int read;
    } cases[] = {
        {"count 5 with 48 bytes gives 4 events", true, 5, &fourRecords, true, 4},
        {"count 2 with 48 bytes gives 2 events", true, 2, &fourRecords, true, 2},
        {"count 0 without events reads as none", true, 0, nullptr, true, 0},
        {"no count fails", false, 0, &fourRecords, false, 0},
        {"a count without events fails", true, 3, nullptr, false, 0},
        {"an event without a finite time is dropped", true, 1, &nanTime, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject record;
        if (c.hasCount)
            record.WriteInt("count", c.count);
        if (c.events != nullptr)
            record.WriteData("events", c.events->data(), c.events->size());
        CBufferMIDITarget received;
        CMIDIDataSerializer reader(received);
        EXPECT_EQ(reader.DeSerialize(record), c.ok);
        EXPECT_EQ(received.GetCount(), c.read);
    }
}

TEST(AudioRecord, InterleavedStereoTravelsAsOneBlockOwnedByChannelZero)
{
    CAudioData block(2, 44100.0, 4);
    // Channel 0 takes ownership of the array through the true argument, so the test does not
    // delete it. Channel 1 starts at offset 1 in the same array, with stride 2, and must not own
    // it, or it would be freed twice.
    float* samples = new float[8]{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f};
    block.GetStream(0).Set(samples, 0, 4, 2, true, 8);
    block.GetStream(1).Set(samples, 1, 4, 2, false);

    CMemDataObject message;
    CAudioDataSerializer writer(&block);
    ASSERT_TRUE(message.WriteObject("audio", writer));
    CAudioDataSerializer reader;
    ASSERT_TRUE(OverTheWire(message)->ReadObject("audio", reader));
    std::unique_ptr<CAudioData> got(dynamic_cast<CAudioData*>(reader.Release()));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(reader.Release(), nullptr); // handed over once
    ASSERT_EQ(got->GetChannelsCount(), 2);
    EXPECT_EQ(got->GetSampleRate(), 44100.0);
    EXPECT_TRUE(got->GetStream(0).OwnsBuffer());
    EXPECT_FALSE(got->GetStream(1).OwnsBuffer());
    EXPECT_EQ(got->GetStream(0).GetSamplePointer(), got->GetStream(1).GetSamplePointer());
    for (int k = 0; k < 4; ++k)
    {
        // A stream's buffer already starts at its own offset, so both channels step by 2 from
        // index 0. For k = 3, channel 1 gives samples[7], which is -0.4.
        EXPECT_EQ(got->GetStream(0).GetConstBuffer()[2 * k], samples[2 * k]);
        EXPECT_EQ(got->GetStream(1).GetConstBuffer()[2 * k], samples[2 * k + 1]);
    }
}

TEST(AudioRecord, SilentEmptyAndUnsoundRecords)
{
    CAudioData silent(2, 48000.0, 16);
    float* zeros = new float[32]();
    silent.GetStream(0).Set(zeros, 0, 16, 2, true, 32);
    silent.GetStream(1).Set(zeros, 1, 16, 2, false);
    silent.GetStream(0).SetSilent(true);
    silent.GetStream(1).SetSilent(true);
    CMemDataObject silentRecord;
    ASSERT_TRUE(CAudioDataSerializer(&silent).Serialize(silentRecord));
    // For a block that is silent throughout, the length is stored in place of the samples; the
    // reader makes the zeros again from it.
    EXPECT_TRUE(silentRecord.Contains("interleavedDataLength"));
    EXPECT_FALSE(silentRecord.Contains("samples"));

    CMemDataObject empty;
    empty.WriteInt("channelsCount", 0);
    empty.WriteInt64("samplesCount", 0);
    empty.WriteDouble("sampleRate", 48000.0);

    CMemDataObject badStride;
    silentRecord.CopyTo(badStride);
    // With stride 2, the last of 16 samples would lie at 31 + 15 * 2 = 61, while the block ends at
    // index 31. The original offset of 1 reaches exactly 1 + 30 = 31.
    badStride.WriteInt("audioChannel1Offset", 31); // past the 32-float block with stride 2

    const struct
    {
        const char* name;
        const CMemDataObject* record;
        bool ok;
        int channels;
    } cases[] = {{"silent block", &silentRecord, true, 2},
                 {"no channels", &empty, true, 0},
                 {"a channel reaching past its block", &badStride, false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAudioDataSerializer reader;
        EXPECT_EQ(reader.DeSerialize(*c.record), c.ok);
        std::unique_ptr<Orvel::Audio::DSP::IAudioData> got(reader.Release());
        // A refused record must leave nothing to release, not a half-built block.
        ASSERT_EQ(got != nullptr, c.ok);
        if (got != nullptr)
        {
            EXPECT_EQ(got->GetStreams().GetCount(), c.channels);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int k = 0; k < 16; ++k)
                    EXPECT_EQ(got->GetStreams().GetAt(ch).GetConstBuffer()[2 * k], 0.0f);
        }
    }
}

TEST(AudioRecord, APartialReadKeepsThePreviousLayout)
{
    CAudioData block(2, 44100.0, 4);
    float* samples = new float[8]{1, 2, 3, 4, 5, 6, 7, 8};
    block.GetStream(0).Set(samples, 0, 4, 2, true, 8);
    block.GetStream(1).Set(samples, 1, 4, 2, false);
    CAudioDataSerializer holder(&block);

    CMemDataObject lengthOnly;
    lengthOnly.WriteInt64("samplesCount", 2);
    // Read as a partial stream, the single value changes the sample count from 4 to 2. Rate,
    // channels, stride and samples stay as the holder had them, so channel 1 still begins with 2.
    ASSERT_TRUE(holder.DeSerialize(CPartialReadStream(lengthOnly)));
    std::unique_ptr<CAudioData> got(dynamic_cast<CAudioData*>(holder.Release()));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetSamplesCount(), 2u);
    EXPECT_EQ(got->GetSampleRate(), 44100.0);
    ASSERT_EQ(got->GetChannelsCount(), 2);
    EXPECT_EQ(got->GetStream(1).GetStride(), 2);
    EXPECT_EQ(got->GetStream(1).GetConstBuffer()[0], 2.0f);
    // The same values as a complete stream lack the required ones.
    EXPECT_FALSE(holder.DeSerialize(lengthOnly));
}

} // namespace
