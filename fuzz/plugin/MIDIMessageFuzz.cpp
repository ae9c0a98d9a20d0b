// MIDI messages arrive from devices, hosted plug-ins and the network: the
// message helpers must stay within the event's bytes and ranges whatever the
// bytes and the size say.
//
// Input: groups of five bytes, a size (taken modulo 6, so that sizes beyond the
// event's four bytes are clamped by the event) and four data bytes.
#include "datamodel/processing/MIDIEvent.h"
#include "plugin/midi/MIDIMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Orvel::Audio::MIDI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t offset = 0; offset + 5 <= size; offset += 5)
    {
        CMIDIEvent event;
        event.SetSize(data[offset] % 6);
        for (int i = 0; i < 4; ++i)
            event.GetData()[i] = data[offset + 1 + i];

        const int kind = GetMIDIEventType(event);
        const int channel = GetMIDIChannel(event);
        const int first = GetMIDIFirstDataByte(event);
        const int second = GetMIDIDataByte2(event);
        const int bend = GetMIDIPitchBendValue(event);
        const int value14 = GetMIDI14BitValue(event);
        if (kind < 0 || kind > 15 || channel < 0 || channel > 16 || first < -1 || first > 127 ||
            second < -1 || second > 127 || bend < -8192 || bend > 8191 || value14 < -1 || value14 > 16383)
            std::abort();
        if (data[offset + 1] >= 0xF0 && channel != 0)
            std::abort();
        IsSysExMIDIEvent(event);

        const int sizeBefore = event.GetSize();
        SetMIDIMessageType(event, data[offset + 2] % 17 - 1);
        SetMIDIChannel(event, data[offset + 3] % 20 - 2);
        SetMIDIPitchBendValue(event, bend);
        if (event.GetSize() >= 3 && GetMIDIPitchBendValue(event) != bend)
            std::abort();
        SetMIDI14BitValue(event, data[offset + 4] * 64);
        SetMIDIDataByte1(event, data[offset + 1]);
        SetMIDIDataByte2(event, data[offset + 2]);
        ClearMIDIEventData(event);
        if (event.GetSize() != sizeBefore)
            std::abort();
    }
    return 0;
}
