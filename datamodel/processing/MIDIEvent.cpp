/*
 * Copies and compares short MIDI events, with one clamp keeping byte counts within an event's
 * fixed buffer.
 */
#include "datamodel/processing/MIDIEvent.h"

#include <algorithm>
#include <cstring>

namespace Orvel::Audio::MIDI
{

CMIDIEvent::CMIDIEvent(const IConstMIDIEvent& other)
    : m_size(ClampMIDIEventSize(other.GetSize())), m_time(other.GetTime()), m_tag(other.GetTag())
{
    // All 4 bytes are copied even for a shorter event, so raising the size later exposes the
    // source's bytes; without data the zero initialisers remain.
    if (const unsigned char* data = other.GetData())
        std::memcpy(m_data, data, kMaxSize);
}

void CMIDIEvent::SetSize(int size)
{
    m_size = ClampMIDIEventSize(size);
}

int ClampMIDIEventSize(int size)
{
    return std::clamp(size, 0, CMIDIEvent::kMaxSize);
}

void CopyMIDIEvent(const IConstMIDIEvent& src, IMIDIEvent& dst)
{
    const int size = ClampMIDIEventSize(src.GetSize());
    dst.SetSize(size);
    dst.SetTime(src.GetTime());
    const unsigned char* from = src.GetData();
    unsigned char* to = dst.GetData();
    // The two events may share a buffer, which memmove allows and memcpy does not.
    if (size > 0 && from != nullptr && to != nullptr)
        std::memmove(to, from, static_cast<std::size_t>(size));
}

bool MIDIEventsEqual(const IConstMIDIEvent& a, const IConstMIDIEvent& b)
{
    // Unclamped sizes are compared, so 5 and 6 differ although both clamp to 4.
    if (a.GetSize() != b.GetSize())
        return false;
    const int size = ClampMIDIEventSize(a.GetSize());
    const unsigned char* dataA = a.GetData();
    const unsigned char* dataB = b.GetData();
    if (size <= 0 || dataA == nullptr || dataB == nullptr)
        return true;
    return std::memcmp(dataA, dataB, static_cast<std::size_t>(size)) == 0;
}

CMIDIEvent* CopyMIDIEventRange(const CMIDIEvent* first, const CMIDIEvent* last, CMIDIEvent* out)
{
    // Copying runs front to back, so out must not lie inside the source range beyond first.
    for (; first != last; ++first, ++out)
        *out = *first;
    return out;
}

} // namespace Orvel::Audio::MIDI
