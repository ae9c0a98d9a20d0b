/*
 * Add turns a time relative to the next read into a clock time by adding m_clock, Hand subtracts
 * it again, and Drop advances the clock. Hand leaves the events held, so a read ends with a Drop
 * of the same frame count. Reserve must come first: an empty ring has capacity 0 and Add refuses.
 */
#include "audioio/network/HeldMIDIEvents.h"

#include <algorithm>

namespace Orvel::Audio::Network
{

void CHeldMIDIEvents::Reserve(int capacity)
{
    m_ring.assign(static_cast<std::size_t>(std::max(capacity, 1)), MIDI::CMIDIEvent());
    Clear();
}

bool CHeldMIDIEvents::Add(const MIDI::IConstMIDIEvent& event, double time)
{
    if (m_count >= GetCapacity())
        return false;
    const double held = m_clock + time;
    // Events come in time order, block after block: the place is nearly always the end.
    int place = m_count;
    // The strict comparison keeps equal times in order of arrival. With 100 and 300 held, adding
    // 200 moves 300 up one place.
    while (place > 0 && At(place - 1).GetTime() > held)
    {
        At(place) = At(place - 1);
        --place;
    }
    MIDI::CMIDIEvent& stored = At(place);
    stored = MIDI::CMIDIEvent(event);
    stored.SetTime(held);
    ++m_count;
    return true;
}

int CHeldMIDIEvents::Hand(double frames, MIDI::IMIDITarget& target)
{
    const double end = m_clock + frames;
    int handed = 0;
    for (; handed < m_count; ++handed)
    {
        ++m_touched;
        const MIDI::CMIDIEvent& held = At(handed);
        if (!(held.GetTime() < end))
            break;
        MIDI::CMIDIEvent event(held);
        event.SetTime(held.GetTime() - m_clock);
        target.AddEvent(event);
    }
    return handed;
}

void CHeldMIDIEvents::Drop(double frames)
{
    const double end = m_clock + frames;
    while (m_count > 0)
    {
        ++m_touched;
        if (!(At(0).GetTime() < end))
            break;
        // Only the front index moves, wrapping from 3 to 0 in a ring of 4.
        m_first = (m_first + 1) % GetCapacity();
        --m_count;
    }
    m_clock = end;
}

void CHeldMIDIEvents::Clear()
{
    m_first = 0;
    m_count = 0;
    m_clock = 0.0;
}

} // namespace Orvel::Audio::Network
