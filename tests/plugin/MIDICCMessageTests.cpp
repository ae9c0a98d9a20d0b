/*
 * Checks how a MIDI message holder edits its raw bytes and when it fires its two events, one for
 * each set and one for real changes. Counting commands are attached to both events, and the tests
 * compare running totals, so the order of the calls within a test matters.
 */
#include "plugin/MIDICCMessage.h"

#include <gtest/gtest.h>

#include "plugin/MIDIMessage.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;

struct CCounts : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

struct CWatchedMessage
{
    CWatchedMessage()
    {
        message.GetSetEvent().AddListener(&set);
        message.GetChangedEvent().AddListener(&changed);
    }
    // Members are destroyed in reverse order, the counters before the message, so they are
    // detached here while all three still exist.
    ~CWatchedMessage()
    {
        message.GetSetEvent().Disconnect(&set);
        message.GetChangedEvent().Disconnect(&changed);
    }
    CMIDICCMessage message;
    CCounts set;
    CCounts changed;
};

// Channels count from 1: channel 10 gives the status byte 0xB0 + 10 - 1 = 0xB9.
CMIDIEvent ControlChange(int channel, int controller, int value)
{
    CMIDIEvent event;
    event.SetSize(3);
    event.GetData()[0] = static_cast<unsigned char>(0xB0 + channel - 1);
    event.GetData()[1] = static_cast<unsigned char>(controller);
    event.GetData()[2] = static_cast<unsigned char>(value);
    return event;
}

TEST(MIDICCMessage, SettersFireChangedOnlyOnChange)
{
    CWatchedMessage w;
    w.message.SetMessage(ControlChange(10, 7, 100));
    EXPECT_EQ(w.message.GetType(), Audio::MIDI::kMIDIControlChange);
    EXPECT_EQ(w.message.GetChannel(), 10);
    EXPECT_EQ(w.message.GetNumber(), 7);
    EXPECT_EQ(w.changed.count, 1);

    w.message.SetChannel(10);
    EXPECT_EQ(w.set.count, 2);
    EXPECT_EQ(w.changed.count, 1) << "the same channel fires only the set event";
    w.message.SetChannel(3);
    w.message.SetType(Audio::MIDI::kMIDINoteOn);
    w.message.SetNumber(60);
    // 0x92 is note-on (0x90) on channel 3, so changing the type kept the channel set before it.
    EXPECT_EQ(w.message.GetMessage().GetData()[0], 0x92);
    EXPECT_EQ(w.message.GetNumber(), 60);
    EXPECT_EQ(w.changed.count, 4);
    EXPECT_EQ(w.set.count, 5);
}

TEST(MIDICCMessage, CopyFromWithForceAlwaysFires)
{
    CMIDICCMessage source;
    source.SetMessage(ControlChange(1, 1, 1));
    CWatchedMessage w;
    w.message.CopyFrom(source, false);
    w.message.CopyFrom(source, false);
    // The second copy brings identical content, so it raises only the set count.
    EXPECT_EQ(w.changed.count, 1);
    w.message.CopyFrom(source, true);
    EXPECT_EQ(w.changed.count, 2);
    EXPECT_EQ(w.set.count, 3);

    // A one-byte message has no controller byte and 0xF8 carries no channel, hence -1 and 0.
    CMIDIEvent shortEvent;
    shortEvent.SetSize(1);
    shortEvent.GetData()[0] = 0xF8;
    w.message.SetMessage(shortEvent);
    EXPECT_EQ(w.message.GetNumber(), -1);
    EXPECT_EQ(w.message.GetChannel(), 0);
    w.message.SetNumber(5);
    EXPECT_EQ(w.message.GetMessage().GetSize(), 1) << "nothing to write into";
}

} // namespace
