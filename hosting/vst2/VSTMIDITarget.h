#pragma once

// The event list handed to a VST 2 effect each block and the MIDI target that
// fills it from the framework's events. Everything is prepared at
// construction: 32000 zeroed event records and 64 SysEx buffers of 4096
// bytes, so a normal block allocates nothing. A SysEx message may arrive in
// pieces over several blocks; it reaches the effect once, in the block where
// its closing 0xF7 arrives.

#include "datamodel/processing/MIDIEvent.h"
#include "platform/vst2/VST2Interface.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::VSTHost
{

class CVSTEventList
{
public:
    static constexpr int kCapacity = 32000;

    CVSTEventList();

    Platform::VST2::CVSTEvents* Get() { return reinterpret_cast<Platform::VST2::CVSTEvents*>(m_list.get()); }
    int GetCount() const;
    // The zeroed record of the next slot, null when the list is full.
    void* PrepareNext();
    // The prepared record joins the list.
    void CommitNext();
    void Clear();

private:
    std::unique_ptr<std::uint64_t[]> m_list; // the list record: count, reserved, pointers
    std::unique_ptr<Platform::VST2::CVSTSysExEvent[]> m_records; // 48 bytes each, the largest kind
};

class CVSTMIDITarget : public MIDI::IMIDITarget
{
public:
    explicit CVSTMIDITarget(CVSTEventList& list);

    // False when the list is full or the event is longer than 3 bytes and no SysEx.
    bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
    // Each in turn until one is refused.
    bool AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events) override;

    // After the block: the list empties; an incomplete SysEx keeps its buffer.
    void EndBlock();
    bool IsSysExInProgress() const { return m_inProgress; }
    int GetBuffersInUse() const { return m_inUse; }

private:
    static constexpr int kSysExBuffers = 64;
    static constexpr int kSysExBufferSize = 4096;

    CVSTEventList& m_list;
    std::vector<std::vector<char>> m_buffers;
    int m_inUse = 0;
    bool m_inProgress = false;
};

} // namespace Orvel::Audio::VSTHost
