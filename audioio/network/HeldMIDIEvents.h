#pragma once

// The MIDI events a receive channel holds until their block is read: a ring of
// fixed capacity kept in time order as events are added (on the producer's
// thread), so that the consumer's read takes its block's events from the front
// and touches no other. Times are frames from the start of the next read; each
// Drop moves that start on by advancing one clock, so no held event is touched
// to shift its time.
//
// Allocates only in Reserve. One thread at a time (the channel's buffer lock).

#include "datamodel/processing/MIDIEvent.h"

#include <cstdint>
#include <vector>

namespace Orvel::Audio::Network
{

class CHeldMIDIEvents
{
public:
    // Room for `capacity` events (at least 1), emptied. Allocates.
    void Reserve(int capacity);

    // Holds a copy of the event at `time` frames from the next read's start,
    // after any held event of the same time. False, holding nothing, when full.
    bool Add(const MIDI::IConstMIDIEvent& event, double time);
    // Hands the events before `frames` to `target`, with their times from the
    // read's start, and keeps them; answers how many were handed.
    int Hand(double frames, MIDI::IMIDITarget& target);
    // Drops the events before `frames` and moves the read's start on by `frames`.
    void Drop(double frames);
    void Clear();

    int GetCount() const { return m_count; }
    int GetCapacity() const { return static_cast<int>(m_ring.size()); }
    // Held events looked at by Hand and Drop since construction (diagnostics:
    // the consumer's work on MIDI, which a block's own events bound).
    std::int64_t GetTouchedCount() const { return m_touched; }

private:
    MIDI::CMIDIEvent& At(int index) { return m_ring[(m_first + index) % m_ring.size()]; }

    std::vector<MIDI::CMIDIEvent> m_ring;
    int m_first = 0;
    int m_count = 0;
    // Frames from the clock's origin to the next read's start; held times are from the origin.
    double m_clock = 0.0;
    std::int64_t m_touched = 0;
};

} // namespace Orvel::Audio::Network
