/*
 * Checks the conversion between MIDI messages and VST 3 events in both directions, and the target
 * that writes MIDI into an event list. The two converters are plain calls that fill an output
 * argument and return false for what has no counterpart. The target keeps state between calls:
 * SysEx pieces collect in a buffer until 0xF7 arrives, and then go out as one data event.
 * EndProcessCall gives back the buffers of finished messages, so the tests read or clear the list
 * before calling it.
 */
#include "hosting/vst3/VST3MIDIEvents.h"
#include "platform/vst3/VST3EventList.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Orvel::Audio;
using namespace Orvel::Audio::VST3Host;
using namespace Orvel::Platform::VST3;

namespace
{

// Builds a message of exactly the given bytes, so that cut messages can be made as well. The time
// is the position in samples, which the converter turns into sampleOffset.
MIDI::CMIDIEvent VST3TestMessage(std::initializer_list<int> bytes, double time = 0)
{
    MIDI::CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (int byte : bytes)
        event.GetData()[i++] = static_cast<unsigned char>(byte);
    event.SetTime(time);
    return event;
}

} // namespace

TEST(VST3MIDIEvents, MessagesBecomeEvents)
{
    Event e{};
    // The low half of the status byte is the channel, counted from 0: 0x93 gives 3. Velocity is
    // scaled by 127, so 127 becomes 1.0.
    ASSERT_TRUE(ConvertMIDIToVST3Event(VST3TestMessage({0x93, 60, 127}, 17), e));
    EXPECT_EQ(e.type, Event::kNoteOnEvent);
    EXPECT_EQ(e.sampleOffset, 17);
    EXPECT_EQ(e.noteOn.channel, 3);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_EQ(e.noteOn.velocity, 1.0f);
    // MIDI has no note ids; -1 says that there is none, and the note is identified by channel and
    // pitch.
    EXPECT_EQ(e.noteOn.noteId, -1);

    // Note on with velocity 0 is a note off.
    ASSERT_TRUE(ConvertMIDIToVST3Event(VST3TestMessage({0x90, 64, 0}), e));
    EXPECT_EQ(e.type, Event::kNoteOffEvent);
    EXPECT_EQ(e.noteOff.velocity, 0.0f);
    EXPECT_EQ(e.noteOff.noteId, -1);

    ASSERT_TRUE(ConvertMIDIToVST3Event(VST3TestMessage({0xA1, 50, 127}), e));
    EXPECT_EQ(e.type, Event::kPolyPressureEvent);
    EXPECT_EQ(e.polyPressure.pressure, 1.0f);

    // Controllers as legacy controller events: number, value, value2.
    struct
    {
        std::initializer_list<int> bytes;
        int controller;
        int value;
        // Pitch bend alone fills value2: its low seven bits (0x11) go to value and the high seven
        // (0x40) to value2. Program change and aftertouch have one data byte and use special
        // controller numbers.
        int value2;
    } const legacy[] = {{{0xB2, 7, 100}, 7, 100, 0},
                        {{0xC2, 5}, kCtrlProgramChange, 5, 0},
                        {{0xE2, 0x11, 0x40}, kPitchBend, 0x11, 0x40},
                        {{0xD2, 90}, kAfterTouch, 90, 0}};
    for (const auto& row : legacy)
    {
        ASSERT_TRUE(ConvertMIDIToVST3Event(VST3TestMessage(row.bytes), e)) << row.controller;
        EXPECT_EQ(e.type, Event::kLegacyMIDICCOutEvent);
        EXPECT_EQ(e.midiCCOut.channel, 2);
        EXPECT_EQ(e.midiCCOut.controlNumber, row.controller);
        EXPECT_EQ(e.midiCCOut.value, row.value);
        EXPECT_EQ(e.midiCCOut.value2, row.value2);
    }

    // No VST 3 form: a cut pitch bend, a clock, a note without its velocity.
    for (const auto& bytes : {VST3TestMessage({0xE0, 0x10}), VST3TestMessage({0xF8}), VST3TestMessage({0x90, 60})})
        EXPECT_FALSE(ConvertMIDIToVST3Event(bytes, e));
}

TEST(VST3MIDIEvents, EventsBecomeMessages)
{
    // Expected bytes for the events filled in below. A size of 2 marks channel pressure and
    // program change, which carry a single data byte.
    struct
    {
        Event event;
        int size;
        int status;
        int data1;
        int data2;
    } rows[] = {{{}, 3, 0x90, 60, 127}, {{}, 3, 0x85, 0, 1}, {{}, 3, 0xB0, 7, 99}, {{}, 2, 0xD0, 33, 0},
                {{}, 3, 0xE0, 1, 64},   {{}, 2, 0xC3, 9, 0}};
    rows[0].event.type = Event::kNoteOnEvent;
    rows[0].event.noteOn.pitch = 60;
    // Unclamped, 1.2 * 127 would be about 152, too large for a seven-bit data byte; the result is
    // 127.
    rows[0].event.noteOn.velocity = 1.2f; // clamped
    rows[1].event.type = Event::kNoteOffEvent;
    rows[1].event.noteOff.channel = 5;
    // A pitch below the MIDI range is clamped to 0 and the event is still converted.
    rows[1].event.noteOff.pitch = -3;
    rows[1].event.noteOff.velocity = 0.004f; // 0.508 rounds to 1
    rows[2].event.type = Event::kLegacyMIDICCOutEvent;
    rows[2].event.midiCCOut = {7, 16, 99, 0}; // channel index 16 goes to MIDI channel 1
    rows[3].event.type = Event::kLegacyMIDICCOutEvent;
    rows[3].event.midiCCOut = {kAfterTouch, 0, 33, 0};
    rows[4].event.type = Event::kLegacyMIDICCOutEvent;
    rows[4].event.midiCCOut = {kPitchBend, 0, 1, 64};
    rows[5].event.type = Event::kLegacyMIDICCOutEvent;
    rows[5].event.midiCCOut = {kCtrlProgramChange, 3, 9, 0};
    for (auto& row : rows)
    {
        row.event.sampleOffset = 12;
        MIDI::CMIDIEvent message;
        ASSERT_TRUE(ConvertVST3EventToMIDI(row.event, message)) << row.status;
        EXPECT_EQ(message.GetSize(), row.size) << row.status;
        EXPECT_EQ(message.GetData()[0], row.status);
        EXPECT_EQ(message.GetData()[1], row.data1) << row.status;
        // For a two-byte message the third byte is expected to be 0.
        EXPECT_EQ(message.GetData()[2], row.size == 3 ? row.data2 : 0) << row.status;
        EXPECT_EQ(message.GetTime(), 12.0);
    }
    // A data event has no short message form, so this direction refuses it.
    Event data{};
    data.type = Event::kDataEvent;
    MIDI::CMIDIEvent message;
    EXPECT_FALSE(ConvertVST3EventToMIDI(data, message));
}

TEST(VST3MIDITarget, SysExInPiecesBecomesOneDataEventAtTheLastPiece)
{
    auto list = TVST3Ptr<CVST3EventList>::Adopt(new CVST3EventList(4));
    CVST3MIDITarget target(list.Get());
    // A continuation with no message open is refused.
    EXPECT_FALSE(target.AddEvent(VST3TestMessage({0x10, 0x20, 0x30, 0x40}, 1)));
    // Three pieces in one list of events: the open pieces are taken, so the whole
    // message goes in one call.
    MIDI::CMIDIEvent pieces[] = {VST3TestMessage({0xF0, 0x41, 0x10, 0x42}, 2),
                                 VST3TestMessage({0x12, 0x40, 0x00, 0x7F}, 3), VST3TestMessage({0x00, 0x41, 0xF7}, 9)};
    MIDI::CMIDIEventCollection events(3, pieces);
    EXPECT_TRUE(target.AddEvents(events));
    ASSERT_EQ(list->getEventCount(), 1);
    Event e{};
    ASSERT_EQ(list->getEvent(0, e), kResultOk);
    EXPECT_EQ(e.type, Event::kDataEvent);
    EXPECT_EQ(e.sampleOffset, 9);
    // 4 + 4 + 3 bytes, with the 0xF0 and 0xF7 included. The offset is 9, the time of the piece
    // that closed the message.
    ASSERT_EQ(e.data.size, 11u);
    EXPECT_EQ(e.data.bytes[0], 0xF0);
    EXPECT_EQ(e.data.bytes[10], 0xF7);
    // No message is open, so every buffer comes back. The event's bytes were read before this
    // call.
    target.EndProcessCall();
    EXPECT_EQ(target.GetBuffersInUse(), 0);
}

TEST(VST3MIDITarget, OpenMessageCrossesProcessCallsAndRestartsOnANewStart)
{
    auto list = TVST3Ptr<CVST3EventList>::Adopt(new CVST3EventList(2));
    CVST3MIDITarget target(list.Get());
    // With no 0xF7 the message stays open. The next 0xF0 drops its bytes 1, 2, 3, so they never
    // reach the list.
    EXPECT_TRUE(target.AddEvent(VST3TestMessage({0xF0, 1, 2, 3})));
    EXPECT_TRUE(target.AddEvent(VST3TestMessage({0xF0, 7, 0xF7}, 5))); // closes a second message
    EXPECT_TRUE(target.AddEvent(VST3TestMessage({0xF0, 4, 5, 6})));     // a third stays open
    EXPECT_EQ(list->getEventCount(), 1);
    // One buffer holds the finished message that the list still carries, the other the open third
    // one.
    EXPECT_EQ(target.GetBuffersInUse(), 2);
    // The list is emptied before the buffers behind its events are given back.
    list->Clear();
    target.EndProcessCall();
    EXPECT_TRUE(target.IsSysExOpen());
    // The finished message's buffer is free again; the open one keeps its buffer for the next
    // call.
    EXPECT_EQ(target.GetBuffersInUse(), 1);
    // The next call ends it: the bytes of both calls arrive together.
    EXPECT_TRUE(target.AddEvent(VST3TestMessage({0xF7}, 3)));
    Event e{};
    ASSERT_EQ(list->getEvent(0, e), kResultOk);
    // 0xF0, 4, 5, 6 from the call before and 0xF7 from this one make five bytes.
    ASSERT_EQ(e.data.size, 5u);
    EXPECT_EQ(e.data.bytes[3], 6);
    // A full list refuses further events, whatever they are.
    EXPECT_TRUE(target.AddEvent(VST3TestMessage({0x90, 60, 100})));
    EXPECT_FALSE(target.AddEvent(VST3TestMessage({0x90, 61, 100})));
    // Without a list nothing is taken.
    CVST3MIDITarget none(nullptr);
    EXPECT_FALSE(none.AddEvent(VST3TestMessage({0x90, 60, 100})));
}
