#pragma once

// The host's list of events for one process call (IEventList): a fixed
// number of records prepared once, so filling it on the audio thread
// allocates nothing; a full list refuses further events.

#include "platform/vst3/VST3Processing.h"

#include <vector>

namespace Orvel::Platform::VST3
{

class CVST3EventList final : public IEventList
{
public:
    static constexpr int32 kDefaultCapacity = 4096;

    // Made with one reference (the maker's); deleted by the last release.
    explicit CVST3EventList(int32 capacity = kDefaultCapacity);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return m_refs.AddRef(); }
    uint32 release() override;

    int32 getEventCount() override { return m_count; }
    // kInvalidArgument for an index outside 0..count - 1.
    tresult getEvent(int32 index, Event& e) override;
    // kResultFalse when the list is full.
    tresult addEvent(Event& e) override;

    void Clear() { m_count = 0; }
    int32 GetCapacity() const { return static_cast<int32>(m_events.size()); }

private:
    ~CVST3EventList() = default;

    CVST3RefCount m_refs;
    std::vector<Event> m_events;
    int32 m_count = 0;
};

} // namespace Orvel::Platform::VST3
