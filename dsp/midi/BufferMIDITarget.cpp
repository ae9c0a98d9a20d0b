/*
 * Collects MIDI events in one array that grows on demand or refuses what does not fit. Appending
 * only marks the array unsorted; SeekTime and RemoveEventsBefore sort it first, because both find
 * their cut by walking up the times. The read view is a window on the same array, and its limit is
 * an index, so code that reorders or removes events has to set the limit anew. Only the two append
 * methods take the lock.
 */
#include "dsp/midi/BufferMIDITarget.h"

#include "core/threads/CriticalSection.h"
#include "datamodel/processing/MIDIEventsSort.h"

#include <algorithm>

namespace Orvel::Audio::MIDI
{

CBufferMIDITarget::CBufferMIDITarget(int capacity)
{
    Reserve(capacity);
}

// The two views are left out of the list on purpose of ownership: their default initialisers bind
// them to this object's array, while copied views would refer to the other buffer's.
CBufferMIDITarget::CBufferMIDITarget(const CBufferMIDITarget& other)
    : m_growable(other.m_growable), m_events(other.m_events), m_sorted(other.m_sorted)
{
}

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& other)
{
    if (&other != this)
    {
        m_growable = other.m_growable;
        EnsureCapacity(other.m_events.GetCount());
        m_events.SetCount(other.m_events.GetCount(), false);
        CopyMIDIEventRange(other.m_events.GetArray(), other.m_events.GetArray() + other.m_events.GetCount(),
                           m_events.GetArray());
        m_sorted = other.m_sorted;
        SetReadLimit(-1);
    }
    return *this;
}

void CBufferMIDITarget::Reserve(int capacity)
{
    if (capacity <= m_events.GetCapacity())
        return;
    const int count = m_events.GetCount();
    m_events.SetCount(capacity, false);
    m_events.SetCount(count, false);
}

void CBufferMIDITarget::EnsureCapacity(int count)
{
    // Doubling keeps repeated appends cheap: a ninth event at capacity 8 reserves 16, while a
    // batch that needs 28 reserves 28.
    if (count > m_events.GetCapacity())
        Reserve(std::max(count, 2 * m_events.GetCapacity()));
}

bool CBufferMIDITarget::AddEvent(const IConstMIDIEvent& event)
{
    Core::CLockGuard guard(m_lock);
    const int count = m_events.GetCount();
    if (!m_growable && count >= m_events.GetCapacity())
        return false;
    EnsureCapacity(count + 1);
    m_events.SetCount(count + 1, false);
    m_events[count] = CMIDIEvent(event);
    m_sorted = false;
    return true;
}

bool CBufferMIDITarget::AddEvents(const Core::IConstVector<IConstMIDIEvent>& events)
{
    Core::CLockGuard guard(m_lock);
    const int count = m_events.GetCount();
    int added = events.GetCount();
    // With capacity 10 and 8 events stored, a batch of 5 appends its first 2 and the call answers
    // false.
    if (!m_growable)
        added = std::min(added, std::max(m_events.GetCapacity() - count, 0));
    if (added > 0)
    {
        EnsureCapacity(count + added);
        m_events.SetCount(count + added, false);
        for (int i = 0; i < added; ++i)
            m_events[count + i] = CMIDIEvent(events.GetAt(i));
        m_sorted = false;
    }
    return m_growable || added == events.GetCount();
}

void CBufferMIDITarget::Clear()
{
    m_events.SetCount(0, false);
    m_sorted = true;
    SetReadLimit(-1);
}

void CBufferMIDITarget::SortEvents()
{
    if (m_sorted)
        return;
    SortMIDIEvents(m_events.GetArray(), m_events.GetCount());
    m_sorted = true;
}

double CBufferMIDITarget::SeekTime(double t)
{
    SortEvents();
    const int count = m_events.GetCount();
    // Written as a negation so that NaN, which fails every comparison, takes this branch too.
    if (!(t >= 0.0))
    {
        SetReadLimit(-1);
        return 0.0;
    }
    for (int i = 0; i < count; ++i)
    {
        if (m_events[i].GetTime() >= t)
        {
            // The limit is the count of events before t: times 0, 10, 64, 70 with t = 64 give 2. A
            // limit of 0 shows nothing, which is why "all" is -1.
            SetReadLimit(i);
            return m_events[i].GetTime();
        }
    }
    SetReadLimit(-1);
    return count > 0 ? m_events[count - 1].GetTime() : 0.0;
}

void CBufferMIDITarget::RemoveEventsBefore(double t)
{
    SortEvents();
    const int count = m_events.GetCount();
    int first = 0;
    while (first < count && m_events[first].GetTime() < t)
        ++first;
    CMIDIEvent* events = m_events.GetArray();
    if (first > 0)
        CopyMIDIEventRange(events + first, events + count, events);
    m_events.SetCount(count - first, false);
    // Runs even when nothing was removed, as the next block's times still start at t. An event
    // exactly at t stays and gets time 0. Subtracting one value from all keeps the order, so the
    // sorted flag stands.
    for (int i = 0; i < m_events.GetCount(); ++i)
        events[i].SetTime(events[i].GetTime() - t);
    SetReadLimit(-1);
}

} // namespace Orvel::Audio::MIDI
