#pragma once

// A MIDI target that collects time-stamped events in an array, sorts them by
// time on demand (stable: equal times keep their arrival order), shows the
// events before a chosen time, and drops consumed events while moving the
// times of the rest back, so that events can be carried from one block to
// the next:
//   append with times relative to the block start (times may lie beyond it);
//   SeekTime(blockLength); read GetEvents(); RemoveEventsBefore(blockLength).
//
// Sorting is lazy: appends only clear the sorted flag. A non-growable buffer
// refuses events beyond its capacity and never allocates when appending.
// Without an attached lock a buffer belongs to one thread at a time; with one,
// appends from several threads are serialised (reading and removing stay the
// owner's).

#include "core/base/CollectionViews.h"
#include "datamodel/processing/MIDIEvent.h"

namespace Orvel::Core
{
class ILock;
}

namespace Orvel::Audio::MIDI
{

class CBufferMIDITarget : public IMIDITarget
{
public:
    // Room for `capacity` events; growable.
    explicit CBufferMIDITarget(int capacity = 0);
    // Copies the growable and sorted flags and the events (not the lock).
    CBufferMIDITarget(const CBufferMIDITarget& other);
    CBufferMIDITarget& operator=(const CBufferMIDITarget& other);
    ~CBufferMIDITarget() override = default;

    // True when a copy of the event was appended.
    bool AddEvent(const IConstMIDIEvent& event) override;
    // Appends as many as fit (all when growable); true when growable or all fitted.
    bool AddEvents(const Core::IConstVector<IConstMIDIEvent>& events) override;

    void SetGrowable(bool growable) { m_growable = growable; }
    bool IsGrowable() const { return m_growable; }
    // Room for at least `capacity` events; never shrinks. Allocates.
    void Reserve(int capacity);
    int GetCapacity() const { return m_events.GetCapacity(); }
    int GetCount() const { return m_events.GetCount(); }
    // Appends take this lock (not owned; null for none).
    void SetLock(Core::ILock* lock) { m_lock = lock; }

    // No events; shows all.
    void Clear();
    void SortEvents();
    // Sorts, then shows the events before time t; answers the time of the
    // first event at or after t. A negative (or NaN) t shows all and answers
    // 0; when no event reaches t, all are shown and the answer is the last
    // event's time (0 when empty).
    double SeekTime(double t);
    // The events shown by the last SeekTime (all after Clear or a removal).
    const Core::IConstVector<IConstMIDIEvent>& GetEvents() const { return m_readView; }
    // Every event in arrival or sorted order, whatever the read limit.
    Core::IVector<IMIDIEvent>& GetAllEvents() { return m_writeView; }
    // Sorts, removes the events before t and subtracts t from the others' times.
    void RemoveEventsBefore(double t);

private:
    using CReadView = Core::TConstVectorAdapter<CMIDIEvent, IConstMIDIEvent, Core::TDynamicVector<CMIDIEvent>,
                                                Core::TIdentityConverter<CMIDIEvent, IConstMIDIEvent>>;
    using CWriteView = Core::TVectorAdapter<CMIDIEvent, IMIDIEvent, Core::TDynamicVector<CMIDIEvent>,
                                            Core::TIdentityConverter<CMIDIEvent, IMIDIEvent>>;

    // Room for `count` events, doubling the capacity when it must grow.
    void EnsureCapacity(int count);
    void SetReadLimit(int limit) { m_readView = CReadView(m_events, 0, limit); }

    bool m_growable = true;
    Core::TDynamicVector<CMIDIEvent> m_events;
    bool m_sorted = true;
    CReadView m_readView{m_events};
    CWriteView m_writeView{m_events};
    Core::ILock* m_lock = nullptr;
};

} // namespace Orvel::Audio::MIDI
