/*
 * Stores events in a vector sized once by the constructor; m_count marks how many records are in
 * use, so adding and clearing move only that count and old records are simply overwritten.
 */
#include "platform/vst3/VST3EventList.h"

namespace Orvel::Platform::VST3
{

// A negative capacity becomes 0, which makes a list that refuses every event instead of a huge
// allocation.
CVST3EventList::CVST3EventList(int32 capacity) : m_events(static_cast<size_t>(capacity > 0 ? capacity : 0))
{
}

tresult CVST3EventList::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IEventList::iid.bytes))
    {
        addRef();
        *obj = static_cast<IEventList*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CVST3EventList::release()
{
    // The count is kept in a local because no member may be touched after the delete.
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    return left;
}

tresult CVST3EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= m_count)
        return kInvalidArgument;
    e = m_events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult CVST3EventList::addEvent(Event& e)
{
    if (m_count >= GetCapacity())
        return kResultFalse;
    // The event is stored at the old count, which then grows: the first goes to index 0 and leaves
    // m_count at 1.
    m_events[static_cast<size_t>(m_count++)] = e;
    return kResultOk;
}

} // namespace Orvel::Platform::VST3
