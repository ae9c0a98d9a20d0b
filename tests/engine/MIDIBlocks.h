#pragma once

// Building the MIDI input of one engine block in tests: short messages, the
// time code SysEx as devices deliver it (4-byte chunks), and an event list
// that the engine's input hook takes.

#include "datamodel/processing/MIDIEvent.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace Orvel::Tests
{

inline Audio::MIDI::CMIDIEvent MIDIAt(double time, std::initializer_list<unsigned char> bytes, int tag = -1)
{
    Audio::MIDI::CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (unsigned char byte : bytes)
        event.GetData()[i++] = byte;
    event.SetTime(time);
    event.SetTag(tag);
    return event;
}

// A whole message split into chunks of at most 4 bytes, all at `time`.
inline void AppendChunked(std::vector<Audio::MIDI::CMIDIEvent>& out, double time,
                          const std::vector<unsigned char>& bytes, int tag = -1)
{
    for (std::size_t start = 0; start < bytes.size(); start += 4)
    {
        Audio::MIDI::CMIDIEvent event;
        const std::size_t size = std::min<std::size_t>(4, bytes.size() - start);
        event.SetSize(static_cast<int>(size));
        for (std::size_t i = 0; i < size; ++i)
            event.GetData()[i] = bytes[start + i];
        event.SetTime(time);
        event.SetTag(tag);
        out.push_back(event);
    }
}

// Full time code message; `hours` carries the rate code in bits 5-6.
inline void AppendFullTimeCode(std::vector<Audio::MIDI::CMIDIEvent>& out, double time, unsigned char hours,
                               unsigned char minutes, unsigned char seconds, unsigned char frames,
                               int tag = -1)
{
    AppendChunked(out, time, {0xF0, 0x7F, 0x7F, 0x01, 0x01, hours, minutes, seconds, frames, 0xF7}, tag);
}

// Time code user bits carrying four characters, high nibble first.
inline void AppendUserBits(std::vector<Audio::MIDI::CMIDIEvent>& out, double time, const char (&text)[5])
{
    std::vector<unsigned char> bytes = {0xF0, 0x7F, 0x7F, 0x01, 0x02};
    for (int i = 0; i < 4; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        bytes.push_back(static_cast<unsigned char>(c >> 4));
        bytes.push_back(static_cast<unsigned char>(c & 0x0F));
    }
    bytes.push_back(0x00);
    bytes.push_back(0xF7);
    AppendChunked(out, time, bytes);
}

// The events of one block, sorted by time as the engine hands them over.
class CMIDIBlock
{
public:
    explicit CMIDIBlock(const std::vector<Audio::MIDI::CMIDIEvent>& events = {})
    {
        for (const auto& event : events)
            m_target.AddEvent(event);
        m_target.SeekTime(-1.0);
    }
    const Core::IConstVector<Audio::MIDI::IConstMIDIEvent>& Events() { return m_target.GetEvents(); }

private:
    Audio::MIDI::CBufferMIDITarget m_target{64};
};

} // namespace Orvel::Tests
