// The MIDI event buffer: lazy stable sorting, seeking, carrying events over
// blocks, and the capacity of a non-growable buffer.

#include "core/base/CollectionViews.h"
#include "datamodel/processing/MIDIEvent.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Orvel::Audio::MIDI;

// Drives the buffer through its public calls and compares the times and notes it then shows. Event
// builds a note-on whose note number tells events of equal time apart, and Times flattens the
// visible events into plain numbers for a single comparison. Each test builds its own buffers, so
// no state passes between tests.
CMIDIEvent Event(double time, unsigned char note = 60)
{
    CMIDIEvent event;
    event.GetData()[0] = 0x90;
    event.GetData()[1] = note;
    event.SetTime(time);
    return event;
}

std::vector<double> Times(const Orvel::Core::IConstVector<IConstMIDIEvent>& events)
{
    std::vector<double> times;
    for (int i = 0; i < events.GetCount(); ++i)
        times.push_back(events.GetAt(i).GetTime());
    return times;
}

TEST(BufferMIDITarget, SeekSortsAndShowsTheEventsBeforeATime)
{
    CBufferMIDITarget buffer;
    for (const double time : {30.0, 10.0, 20.0})
        EXPECT_TRUE(buffer.AddEvent(Event(time)));
    // 30 is the first event at or after 25, so it is returned, and the events before it, 10 and
    // 20, are shown.
    EXPECT_EQ(buffer.SeekTime(25.0), 30.0);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{10, 20}));
    // A negative time lifts the limit: all events are shown and 0 is returned.
    EXPECT_EQ(buffer.SeekTime(-1.0), 0.0);
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(buffer.SeekTime(99.0), 30.0) << "no event reaches the time: all shown";
    EXPECT_EQ(buffer.GetEvents().GetCount(), 3);
    EXPECT_EQ(buffer.SeekTime(5.0), 10.0);
    EXPECT_EQ(buffer.GetEvents().GetCount(), 0);
    buffer.Clear();
    EXPECT_EQ(buffer.SeekTime(5.0), 0.0);
}

TEST(BufferMIDITarget, EqualTimesKeepTheirArrivalOrder)
{
    CBufferMIDITarget buffer;
    buffer.AddEvent(Event(5.0, 1));
    buffer.AddEvent(Event(2.0, 2));
    buffer.AddEvent(Event(5.0, 3));
    buffer.SortEvents();
    const auto& events = buffer.GetEvents();
    // Sorted, the times are 2, 5, 5; notes 1 and 3 tell the two equal ones apart.
    EXPECT_EQ(events.GetAt(1).GetData()[1], 1);
    EXPECT_EQ(events.GetAt(2).GetData()[1], 3);
}

TEST(BufferMIDITarget, RemovingConsumedEventsRebasesTheRest)
{
    CBufferMIDITarget buffer;
    for (const double time : {100.0, 10.0, 70.0})
        buffer.AddEvent(Event(time));
    buffer.RemoveEventsBefore(64.0);
    // 10 is dropped; 70 and 100 lose 64 and come out sorted as 6 and 36.
    EXPECT_EQ(Times(buffer.GetEvents()), (std::vector<double>{6, 36}));
}

TEST(BufferMIDITarget, NonGrowableBufferRefusesBeyondItsCapacity)
{
    CBufferMIDITarget buffer(2);
    buffer.SetGrowable(false);
    EXPECT_TRUE(buffer.AddEvent(Event(1)));
    EXPECT_TRUE(buffer.AddEvent(Event(2)));
    EXPECT_FALSE(buffer.AddEvent(Event(3)));

    CBufferMIDITarget other(2);
    other.SetGrowable(false);
    CMIDIEventCollection three(3);
    EXPECT_FALSE(other.AddEvents(three));
    // A refused batch is not rolled back: the two events that fit stay in.
    EXPECT_EQ(other.GetCount(), 2);

    CBufferMIDITarget growable(1);
    EXPECT_TRUE(growable.AddEvents(three));
    EXPECT_EQ(growable.GetCount(), 3);

    CBufferMIDITarget copy(growable);
    EXPECT_EQ(copy.GetCount(), 3);
    // Assignment replaces the three events and takes over the growable flag as well.
    copy = buffer;
    EXPECT_EQ(Times(copy.GetEvents()), (std::vector<double>{1, 2}));
    EXPECT_FALSE(copy.IsGrowable());
}

} // namespace
