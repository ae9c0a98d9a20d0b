#pragma once

// Stable, in-place ordering of a block's MIDI events by time, so that events
// with equal time stamps keep their arrival order.

namespace Orvel::Audio::MIDI
{

class CMIDIEvent;

// Sorts events[0 .. count-1] by time, stable, in place. Nothing for a null
// array or count <= 0. Allocates nothing on the heap: merges go through a
// cache of 64, 256 or 512 events on the stack (counts below 64, below 256,
// and above), longer runs are merged in place by rotations. Moving an event
// assigns its fields; the events stay where they are as objects.
// O(n log n) comparisons; safe on the audio thread.
void SortMIDIEvents(CMIDIEvent* events, int count);

// a's time < b's time, read through the event interface. NaN times are neither
// less nor greater than any other.
bool MIDIEventTimeLess(const CMIDIEvent& a, const CMIDIEvent& b);

} // namespace Orvel::Audio::MIDI
