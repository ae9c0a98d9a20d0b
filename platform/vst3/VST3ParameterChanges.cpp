/*
 * Collects value points per parameter in queues that are allocated up front and reused from block
 * to block. A writer gets a queue from addParameterData and fills it with addPoint; a reader walks
 * the first m_used queues and the first m_count points of each. Both counters mark the live part
 * of vectors whose size is the fixed capacity. Clear only resets the counters, so queue pointers
 * stay valid as long as the owner lives.
 */
#include "platform/vst3/VST3ParameterChanges.h"

namespace Orvel::Platform::VST3
{

tresult CVST3ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IParamValueQueue::iid.bytes))
    {
        addRef();
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// A queue is an element of its owner's vector and has no count of its own. A reference to it
// therefore keeps the whole changes object alive, and its last release can destroy owner and queue
// together.
uint32 CVST3ParamValueQueue::addRef()
{
    return m_owner->addRef();
}

uint32 CVST3ParamValueQueue::release()
{
    return m_owner->release();
}

tresult CVST3ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= m_count)
        return kInvalidArgument;
    sampleOffset = m_points[static_cast<size_t>(index)].offset;
    value = m_points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult CVST3ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Searches from the back, so points arriving in ascending order need no shifting. With offsets
    // 0, 32, 64, adding 48 stops at 2, moves 64 up and reports index 2; adding 32 overwrites the
    // value at index 1.
    int32 at = m_count;
    while (at > 0 && m_points[static_cast<size_t>(at - 1)].offset > sampleOffset)
        --at;
    if (at > 0 && m_points[static_cast<size_t>(at - 1)].offset == sampleOffset)
    {
        m_points[static_cast<size_t>(at - 1)].value = value;
        index = at - 1;
        return kResultOk;
    }
    // Tested only after the search for an equal offset, so a full queue still accepts a new value
    // for an offset it holds.
    if (m_count >= static_cast<int32>(m_points.size()))
        return kResultFalse;
    for (int32 i = m_count; i > at; --i)
        m_points[static_cast<size_t>(i)] = m_points[static_cast<size_t>(i - 1)];
    m_points[static_cast<size_t>(at)] = {sampleOffset, value};
    ++m_count;
    index = at;
    return kResultOk;
}

CVST3ParameterChanges::CVST3ParameterChanges(int32 queueCount, int32 pointsPerQueue)
    : m_queues(static_cast<size_t>(queueCount > 0 ? queueCount : 0))
{
    for (auto& queue : m_queues)
    {
        // The queues keep this raw pointer, so the object must stay at its address.
        queue.m_owner = this;
        queue.m_points.resize(static_cast<size_t>(pointsPerQueue > 0 ? pointsPerQueue : 1));
    }
}

tresult CVST3ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (SameIID(iid, FUnknown::iid.bytes) || SameIID(iid, IParameterChanges::iid.bytes))
    {
        addRef();
        *obj = static_cast<IParameterChanges*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CVST3ParameterChanges::release()
{
    const uint32 left = m_refs.Release();
    if (left == 0)
        delete this;
    return left;
}

IParamValueQueue* CVST3ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= m_used)
        return nullptr;
    return &m_queues[static_cast<size_t>(index)];
}

IParamValueQueue* CVST3ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < m_used; ++i)
        if (m_queues[static_cast<size_t>(i)].m_id == id)
        {
            index = i;
            return &m_queues[static_cast<size_t>(i)];
        }
    if (m_used >= static_cast<int32>(m_queues.size()))
        return nullptr;
    // The slot may hold an earlier block's parameter, so it gets the new ID and an empty point
    // count before it counts as used.
    CVST3ParamValueQueue& queue = m_queues[static_cast<size_t>(m_used)];
    queue.m_id = id;
    queue.m_count = 0;
    index = m_used++;
    return &queue;
}

void CVST3ParameterChanges::Clear()
{
    for (int32 i = 0; i < m_used; ++i)
        m_queues[static_cast<size_t>(i)].m_count = 0;
    m_used = 0;
}

} // namespace Orvel::Platform::VST3
