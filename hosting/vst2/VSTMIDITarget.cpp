/*
 * Turns framework MIDI events into the record list a VST 2 effect reads for one block. AddEvent
 * asks the list for the next record, fills it and commits it; a record left uncommitted is handed
 * out again by the following PrepareNext, so an early return adds nothing. SysEx bytes gather in
 * m_buffers, where m_inUse counts the buffers taken and the last of them holds the unfinished
 * message. Committed records point into these buffers, so EndBlock must wait until the effect is
 * done with the list.
 */
#include "hosting/vst2/VSTMIDITarget.h"

#include "plugin/midi/MIDIMessage.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

namespace
{

// The list record: count and padding (8 bytes), reserved (8), then the pointers.
constexpr std::size_t kVSTEventListHeaderWords = 2;

} // namespace

CVSTEventList::CVSTEventList()
    : m_list(std::make_unique<std::uint64_t[]>(kVSTEventListHeaderWords + kCapacity)),
      m_records(std::make_unique<CVSTSysExEvent[]>(kCapacity))
{
    std::memset(m_records.get(), 0, sizeof(CVSTSysExEvent) * kCapacity);
    // The pointer slots lie beyond the declared two; reach them through a plain pointer.
    CVSTEvent** slots = Get()->events;
    // Slots are bound to their records once; adding an event later fills the record and raises the
    // count.
    for (int i = 0; i < kCapacity; ++i)
        slots[i] = reinterpret_cast<CVSTEvent*>(&m_records[i]);
}

int CVSTEventList::GetCount() const
{
    return reinterpret_cast<const CVSTEvents*>(m_list.get())->numEvents;
}

void* CVSTEventList::PrepareNext()
{
    const int count = GetCount();
    if (count >= kCapacity)
        return nullptr;
    CVSTEvent** slots = Get()->events;
    if (slots[count] == nullptr)
        return nullptr;
    // The slot may hold a SysEx record from an earlier block, whose leftover fields must not show
    // through in a MIDI event.
    std::memset(slots[count], 0, sizeof(CVSTSysExEvent));
    return slots[count];
}

void CVSTEventList::CommitNext()
{
    ++Get()->numEvents;
}

void CVSTEventList::Clear()
{
    Get()->numEvents = 0;
}

CVSTMIDITarget::CVSTMIDITarget(CVSTEventList& list) : m_list(list), m_buffers(kSysExBuffers)
{
    for (auto& buffer : m_buffers)
        buffer.reserve(kSysExBufferSize);
}

bool CVSTMIDITarget::AddEvent(const MIDI::IConstMIDIEvent& event)
{
    void* record = m_list.PrepareNext();
    if (record == nullptr)
        return false;
    const int size = event.GetSize();
    const unsigned char* data = event.GetData();
    const bool sysex = MIDI::IsSysExMIDIEvent(event);
    if (size > 3 && !sysex)
        return false;
    if (!sysex)
    {
        auto* midi = static_cast<CVSTMidiEvent*>(record);
        midi->type = kVstMidiType;
        midi->byteSize = static_cast<int32_t>(sizeof(CVSTMidiEvent));
        if (data != nullptr)
            std::memcpy(midi->midiData, data, static_cast<std::size_t>(std::clamp(size, 0, 3)));
    }
    else
    {
        const int count = std::clamp(size, 0, MIDI::CMIDIEvent::kMaxSize);
        if (count > 0 && data[0] == 0xF0)
        {
            // A new 0xF0 before the closing 0xF7 drops the unfinished bytes and restarts in the
            // same buffer.
            if (m_inProgress)
                m_buffers[m_inUse - 1].clear();
            else
            {
                if (m_inUse == static_cast<int>(m_buffers.size()))
                {
                    // Growing moves the inner vectors but not their heap bytes, so sysexDump
                    // pointers already in the list stay valid.
                    m_buffers.emplace_back();
                    m_buffers.back().reserve(kSysExBufferSize);
                }
                m_buffers[m_inUse++].clear();
                m_inProgress = true;
            }
        }
        if (!m_inProgress)
            return true; // bytes of no message
        std::vector<char>& buffer = m_buffers[m_inUse - 1];
        for (int i = 0; i < count; ++i)
        {
            buffer.push_back(static_cast<char>(data[i]));
            if (data[i] == 0xF7)
            {
                m_inProgress = false;
                break;
            }
        }
        if (m_inProgress)
            return true; // the message goes on in a later event
        // The pointer is taken after the last byte, since push_back may move the storage; the time
        // set below is that of the closing piece.
        auto* dump = static_cast<CVSTSysExEvent*>(record);
        dump->type = kVstSysExType;
        dump->byteSize = static_cast<int32_t>(sizeof(CVSTSysExEvent));
        dump->dumpBytes = static_cast<int32_t>(buffer.size());
        dump->sysexDump = buffer.data();
    }
    static_cast<CVSTEvent*>(record)->deltaFrames = static_cast<int32_t>(event.GetTime());
    m_list.CommitNext();
    return true;
}

bool CVSTMIDITarget::AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    const int count = events.GetCount();
    for (int i = 0; i < count; ++i)
        if (!AddEvent(events.GetAt(i)))
            return false;
    return true;
}

void CVSTMIDITarget::EndBlock()
{
    m_list.Clear();
    // With three buffers in use, the unfinished third is swapped to the front and m_inUse becomes
    // 1, so the next piece continues in m_buffers[0].
    if (m_inProgress && m_inUse > 0)
    {
        // The incomplete message stays, as the only buffer in use.
        if (m_inUse > 1)
            std::swap(m_buffers[0], m_buffers[m_inUse - 1]);
        m_inUse = 1;
    }
    else
        m_inUse = 0;
}

} // namespace Orvel::Audio::VSTHost
