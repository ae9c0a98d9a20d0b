#include "plugin/midi/MIDIMessage.h"

#include "datamodel/processing/MIDIEvent.h"

#include <algorithm>

namespace Orvel::Audio::MIDI
{

namespace
{

// The valid bytes of an event; never more than an event holds.
int SizeOf(const IConstMIDIEvent& event)
{
    return std::clamp(event.GetSize(), 0, CMIDIEvent::kMaxSize);
}

// Status bytes of the system kinds 7 to 14, in kind order.
constexpr unsigned char kSystemStatus[] = {0xF0, 0xF7, 0xF8, 0xFA, 0xF2, 0xFB, 0xFC, 0xF1};
// Kinds of the channel messages by the high nibble 0x8 to 0xE.
constexpr EMIDIMessageType kChannelKinds[] = {kMIDINoteOff,       kMIDINoteOn,        kMIDIPolyKeyPressure,
                                              kMIDIControlChange, kMIDIProgramChange, kMIDIChannelPressure,
                                              kMIDIPitchBend};
// High nibbles of the channel kinds 0 to 6, in kind order.
constexpr unsigned char kChannelNibble[] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};

} // namespace

EMIDIMessageType GetMIDIEventType(const IConstMIDIEvent& event)
{
    const int size = SizeOf(event);
    if (size == 0)
        return kMIDIUnknown;
    const unsigned char* data = event.GetData();
    const unsigned char status = data[0];
    if (status >= 0x80 && status <= 0xEF)
        return kChannelKinds[(status >> 4) - 8];
    for (int kind = 0; kind < static_cast<int>(sizeof(kSystemStatus)); ++kind)
        if (kSystemStatus[kind] == status)
            return static_cast<EMIDIMessageType>(kMIDISysExStart + kind);
    for (int i = 1; i < size; ++i)
        if (data[i] == 0xF7)
            return kMIDISysExEnd;
    return kMIDIUnknown;
}

bool IsSysExMIDIEvent(const IConstMIDIEvent& event)
{
    const int size = SizeOf(event);
    if (size == 0)
        return false;
    const unsigned char* data = event.GetData();
    return std::all_of(data, data + size,
                       [](unsigned char byte) { return byte < 0x80 || byte == 0xF0 || byte == 0xF7; });
}

int GetMIDIChannel(const IConstMIDIEvent& event)
{
    if (SizeOf(event) == 0)
        return 0;
    // System messages carry no channel: their low nibble names the message
    // (0xF2 song position, 0xF9 undefined), and reading it as a channel would
    // let channel-filtered routes drop or misroute them.
    const unsigned char status = event.GetData()[0];
    if (status < 0x80 || status >= 0xF0)
        return 0;
    return (status & 0x0F) + 1;
}

int GetMIDIFirstDataByte(const IConstMIDIEvent& event)
{
    return SizeOf(event) >= 2 ? event.GetData()[1] & 0x7F : -1;
}

int GetMIDIDataByte2(const IConstMIDIEvent& event)
{
    return SizeOf(event) >= 3 ? event.GetData()[2] & 0x7F : -1;
}

int GetMIDIPitchBendValue(const IConstMIDIEvent& event)
{
    if (SizeOf(event) < 3)
        return 0;
    const unsigned char* data = event.GetData();
    return (data[1] & 0x7F) + ((data[2] & 0x7F) - 64) * 128;
}

int GetMIDI14BitValue(const IConstMIDIEvent& event)
{
    if (SizeOf(event) < 3)
        return -1;
    const unsigned char* data = event.GetData();
    return ((data[2] & 0x7F) * 128) + (data[1] & 0x7F);
}

void SetMIDIMessageType(IMIDIEvent& event, int type)
{
    if (SizeOf(event) == 0 || type < 0 || type >= kMIDIUnknown)
        return;
    unsigned char* data = event.GetData();
    if (type <= kMIDIChannelPressure)
        data[0] = static_cast<unsigned char>(kChannelNibble[type] | (data[0] & 0x0F));
    else
        data[0] = kSystemStatus[type - kMIDISysExStart];
}

void SetMIDIChannel(IMIDIEvent& event, int channel)
{
    if (SizeOf(event) == 0 || channel < 1)
        return;
    unsigned char* data = event.GetData();
    data[0] = static_cast<unsigned char>((data[0] & 0xF0) | ((channel - 1) & 0x0F));
}

void SetMIDIDataByte1(IMIDIEvent& event, int value)
{
    if (SizeOf(event) >= 2)
        event.GetData()[1] = static_cast<unsigned char>(value & 0x7F);
}

void SetMIDIDataByte2(IMIDIEvent& event, int value)
{
    if (SizeOf(event) >= 3)
        event.GetData()[2] = static_cast<unsigned char>(value & 0x7F);
}

void SetMIDIPitchBendValue(IMIDIEvent& event, int value)
{
    if (SizeOf(event) < 3)
        return;
    // Wide enough that no int input overflows; division truncates towards zero.
    const long long v = static_cast<long long>(value) + 8192;
    unsigned char* data = event.GetData();
    data[1] = static_cast<unsigned char>(v & 0x7F);
    data[2] = static_cast<unsigned char>((v / 128) & 0x7F);
}

void SetMIDI14BitValue(IMIDIEvent& event, int value)
{
    if (SizeOf(event) < 3)
        return;
    unsigned char* data = event.GetData();
    data[1] = static_cast<unsigned char>(value & 0x7F);
    data[2] = static_cast<unsigned char>((value >> 7) & 0x7F);
}

void ClearMIDIEventData(IMIDIEvent& event)
{
    const int size = SizeOf(event);
    std::fill(event.GetData(), event.GetData() + size, static_cast<unsigned char>(0));
}

} // namespace Orvel::Audio::MIDI
