/*
 * Checks the functions that read and edit the raw bytes of a MIDI event. One table runs each event
 * through all the readers, and the setter tests inspect the bytes directly or read the value back.
 * Several tests plant or keep bytes beyond the event's current size, which GetData still reaches,
 * to show that a setter does not write past the end of the message.
 */
#include <gtest/gtest.h>

#include "datamodel/processing/MIDIEvent.h"
#include "plugin/midi/MIDIMessage.h"

#include <array>
#include <initializer_list>

using namespace Orvel::Audio::MIDI;

namespace
{

// Takes ints so that rows can be written without casts; each is narrowed to one byte here. An
// empty list gives an event of size 0.
CMIDIEvent MakeEvent(std::initializer_list<int> bytes)
{
    CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (int byte : bytes)
        event.GetData()[i++] = static_cast<unsigned char>(byte);
    return event;
}

struct ReadCase
{
    // The list does not own its elements. Their storage lasts because the rows are initialized in
    // place in the namespace-scope table; assigning a list to this member later would leave it
    // dangling.
    std::initializer_list<int> bytes;
    // Kinds 0 to 6 are channel messages, 7 to 14 are system ones, and 15 is the fallback, which
    // also covers the empty event.
    int kind;
    // One-based, 1 to 16; 0 means that the event has no channel.
    int channel;
    // Not the same as kind 8: {0xF9, 0xF7} has kind 8 because of its last byte but is no SysEx. A
    // data-led event counts as a SysEx piece, yet {0x12, 0x90} does not, as a status byte
    // interrupts it.
    bool sysEx;
    // -1 when the event is too short. Bytes that are present are cut to 7 bits, so 0x90 reads as
    // 0x10 and 0xF7 as 0x77.
    int dataByte1;
    int dataByte2;
    // First byte + (second byte - 64) * 128, so {0xE0, 0x00, 0x40} gives 0. A missing second byte
    // also gives 0, so the result alone cannot tell the centre from a short message.
    int pitchBend;
    // Second byte * 128 + first byte, or -1 when either is missing, since 0 is a valid value here.
    int value14;
};

// clang-format off
const ReadCase kReadCases[] = {
    // bytes                 kind ch  sysex   d1   d2  bend    14bit
    {{0xB9, 7, 100},           2, 10, false,   7, 100, 7 + (100 - 64) * 128, 100 * 128 + 7},
    {{0xC3, 5},                3,  4, false,   5,  -1,     0,   -1},
    {{0xE0, 0x00, 0x40},       4,  1, false,   0,  64,     0, 8192},
    {{0x80, 60, 0},            0,  1, false,  60,   0, 60 - 8192, 60},
    {{0x9F, 60, 127},          1, 16, false,  60, 127, 60 + 63 * 128, 127 * 128 + 60},
    {{0xA1, 1, 2},             5,  2, false,   1,   2, 1 + (2 - 64) * 128, 2 * 128 + 1},
    {{0xD2, 9},                6,  3, false,   9,  -1,     0,   -1},
    {{0x12, 0x34, 0xF7},       8,  0, true, 0x34, 0x77, 0x34 + (0x77 - 64) * 128, 0x77 * 128 + 0x34},
    {{0xF0, 0x7E, 0x01},       7,  0, true, 0x7E,   1, 0x7E + (1 - 64) * 128, 1 * 128 + 0x7E},
    {{0xF7},                   8,  0, true,   -1,  -1,     0,   -1},
    {{0xF8},                   9,  0, false,  -1,  -1,     0,   -1},
    {{0xFA},                  10,  0, false,  -1,  -1,     0,   -1},
    {{0xF2, 0x10, 0x02},      11,  0, false, 0x10,  2, 0x10 + (2 - 64) * 128, 2 * 128 + 0x10},
    {{0xFB},                  12,  0, false,  -1,  -1,     0,   -1},
    {{0xFC},                  13,  0, false,  -1,  -1,     0,   -1},
    {{0xF1, 0x23},            14,  0, false, 0x23, -1,     0,   -1},
    {{0xF9},                  15,  0, false,  -1,  -1,     0,   -1},
    {{0xF3, 1},               15,  0, false,   1,  -1,     0,   -1},
    {{0xF6},                  15,  0, false,  -1,  -1,     0,   -1},
    {{0xFE},                  15,  0, false,  -1,  -1,     0,   -1},
    {{0xFF, 1, 2},            15,  0, false,   1,   2, 1 + (2 - 64) * 128, 2 * 128 + 1},
    {{0x12, 0x34, 0x56},      15,  0, true, 0x34, 0x56, 0x34 + (0x56 - 64) * 128, 0x56 * 128 + 0x34},
    {{0x12, 0x90},            15,  0, false, 0x10, -1,     0,   -1},
    {{0xF9, 0xF7},             8,  0, false, 0x77, -1,     0,   -1},
    {{},                      15,  0, false,  -1,  -1,     0,   -1},
};
// clang-format on

TEST(MIDIMessage, ReadersFollowTheStatusByteTable)
{
    for (const ReadCase& c : kReadCases)
    {
        const CMIDIEvent event = MakeEvent(c.bytes);
        // The size is tested before the first byte is read because the last row is empty.
        SCOPED_TRACE(testing::Message() << "first byte " << (c.bytes.size() ? *c.bytes.begin() : -1)
                                        << " size " << c.bytes.size());
        EXPECT_EQ(GetMIDIEventType(event), c.kind);
        EXPECT_EQ(GetMIDIChannel(event), c.channel);
        EXPECT_EQ(IsSysExMIDIEvent(event), c.sysEx);
        EXPECT_EQ(GetMIDIFirstDataByte(event), c.dataByte1);
        EXPECT_EQ(GetMIDIDataByte2(event), c.dataByte2);
        EXPECT_EQ(GetMIDIPitchBendValue(event), c.pitchBend);
        EXPECT_EQ(GetMIDI14BitValue(event), c.value14);
    }
}

TEST(MIDIMessage, NoSystemMessageReadsAsAChannel)
{
    // Every status from 0xF0 up, and every data-led event, has channel 0, so a
    // channel filter never drops song position or time code.
    for (int status = 0xF0; status <= 0xFF; ++status)
        EXPECT_EQ(GetMIDIChannel(MakeEvent({status, 1, 2})), 0) << status;
    // The 0x90 in second place would read as note-on channel 1 if the reader searched for a status
    // byte instead of looking at the first one.
    for (int first = 0; first < 0x80; first += 0x11)
        EXPECT_EQ(GetMIDIChannel(MakeEvent({first, 0x90, 0x80})), 0) << first;
    for (int status = 0x80; status <= 0xEF; ++status)
        EXPECT_EQ(GetMIDIChannel(MakeEvent({status, 0, 0})), (status & 0x0F) + 1) << status;
}

struct SetTypeCase
{
    int status;
    int kind;
    int expected;
};

TEST(MIDIMessage, SettingAKindKeepsTheChannelOfChannelMessages)
{
    // Channel kinds replace the high four bits and keep the low ones, so 0x83 with kind 1 becomes
    // 0x93; system kinds replace the whole byte. Kinds 15, -1 and 99 have no status of their own
    // and change nothing. Starting from 0xFA, the low bits 0xA are kept as well, which gives 0xBA.
    const SetTypeCase cases[] = {
        {0x83, 1, 0x93},  {0x83, 0, 0x83},  {0x83, 2, 0xB3},  {0x83, 3, 0xC3},  {0x83, 4, 0xE3},
        {0x83, 5, 0xA3},  {0x83, 6, 0xD3},  {0x83, 7, 0xF0},  {0x83, 8, 0xF7},  {0x83, 9, 0xF8},
        {0x83, 10, 0xFA}, {0x83, 11, 0xF2}, {0x83, 12, 0xFB}, {0x83, 13, 0xFC}, {0x83, 14, 0xF1},
        {0x83, 15, 0x83}, {0x83, -1, 0x83}, {0x83, 99, 0x83}, {0xFA, 2, 0xBA},
    };
    for (const SetTypeCase& c : cases)
    {
        CMIDIEvent event = MakeEvent({c.status, 1, 2});
        SetMIDIMessageType(event, c.kind);
        EXPECT_EQ(event.GetData()[0], c.expected) << "kind " << c.kind;
        EXPECT_EQ(event.GetData()[1], 1);
        // The size stays 3 even for kinds such as 9, whose status 0xF8 takes no data, so fitting
        // the length is left to the caller.
        EXPECT_EQ(event.GetSize(), 3);
    }
}

TEST(MIDIMessage, ChannelAndDataSetters)
{
    CMIDIEvent event = MakeEvent({0x93, 0, 0});
    // Channel 0 is what the reader returns for "no channel"; as input it is ignored rather than
    // wrapped to 16.
    SetMIDIChannel(event, 0);
    EXPECT_EQ(event.GetData()[0], 0x93);
    SetMIDIChannel(event, 16);
    EXPECT_EQ(event.GetData()[0], 0x9F);
    SetMIDIChannel(event, 1);
    EXPECT_EQ(event.GetData()[0], 0x90);
    EXPECT_EQ(GetMIDIChannel(event), 1);

    // Values are masked, not clamped: 0x1FF & 0x7F is 0x7F and 0x85 & 0x7F is 5.
    SetMIDIDataByte1(event, 0x1FF);
    SetMIDIDataByte2(event, 0x80 + 5);
    EXPECT_EQ(event.GetData()[1], 0x7F);
    EXPECT_EQ(event.GetData()[2], 5);

    // A 2-byte message has no second data byte to write.
    CMIDIEvent program = MakeEvent({0xC0, 3});
    // A marker just past the two message bytes, to reveal a write beyond the end.
    program.GetData()[2] = 0x55;
    SetMIDIDataByte2(program, 9);
    // A value that needs both data bytes is dropped whole: the first byte keeps its 3 instead of
    // receiving the low half.
    SetMIDI14BitValue(program, 1000);
    SetMIDIPitchBendValue(program, 100);
    EXPECT_EQ(program.GetData()[1], 3);
    EXPECT_EQ(program.GetData()[2], 0x55);
}

TEST(MIDIMessage, PitchBendAndFourteenBitValuesRoundTrip)
{
    CMIDIEvent event = MakeEvent({0xE0, 0, 0});
    // The stored number is the bend plus 8192, so -8192 becomes 0 and 8191 becomes 16383, which is
    // 0x7F in both bytes.
    SetMIDIPitchBendValue(event, -8192);
    EXPECT_EQ(event.GetData()[1], 0x00);
    EXPECT_EQ(event.GetData()[2], 0x00);
    SetMIDIPitchBendValue(event, 8191);
    EXPECT_EQ(event.GetData()[1], 0x7F);
    EXPECT_EQ(event.GetData()[2], 0x7F);
    for (int value = -8192; value <= 8191; ++value)
    {
        SetMIDIPitchBendValue(event, value);
        ASSERT_EQ(GetMIDIPitchBendValue(event), value);
        ASSERT_EQ(GetMIDI14BitValue(event), value + 8192);
    }
    // 7 shares no factor with 128, so these steps still pass through every value of the low byte.
    for (int value = 0; value <= 16383; value += 7)
    {
        SetMIDI14BitValue(event, value);
        ASSERT_EQ(GetMIDI14BitValue(event), value);
    }
    // Out of range: masked into 7-bit bytes, never beyond the event.
    SetMIDIPitchBendValue(event, -100000);
    EXPECT_LE(event.GetData()[1], 0x7F);
    EXPECT_LE(event.GetData()[2], 0x7F);
}

TEST(MIDIMessage, AnEventWithoutDataIsLeftAlone)
{
    CMIDIEvent event = MakeEvent({0x93, 0x40, 0x50});
    // Shrinking leaves the old bytes in the buffer, so a stray write by a call below would be
    // visible.
    event.SetSize(0);
    SetMIDIMessageType(event, 1);
    SetMIDIMessageType(event, 9);
    SetMIDIChannel(event, 5);
    SetMIDIDataByte1(event, 1);
    SetMIDIDataByte2(event, 1);
    SetMIDIPitchBendValue(event, 1);
    SetMIDI14BitValue(event, 1);
    ClearMIDIEventData(event);
    // The fourth byte was not set by the test; expecting 0 relies on a new event starting with a
    // zeroed buffer.
    const std::array<unsigned char, 4> expected = {0x93, 0x40, 0x50, 0x00};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(event.GetData()[i], expected[i]) << i;
    EXPECT_EQ(event.GetSize(), 0);
}

TEST(MIDIMessage, ClearZeroesOnlyTheMessageBytes)
{
    CMIDIEvent event = MakeEvent({0xB0, 7, 100});
    // Lies beyond the size of 3 and must survive the clearing.
    event.GetData()[3] = 0x33;
    ClearMIDIEventData(event);
    EXPECT_EQ(event.GetData()[0], 0);
    EXPECT_EQ(event.GetData()[1], 0);
    EXPECT_EQ(event.GetData()[2], 0);
    EXPECT_EQ(event.GetData()[3], 0x33);
    EXPECT_EQ(event.GetSize(), 3);
}

} // namespace
