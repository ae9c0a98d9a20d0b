#pragma once

// Reading and writing the fields of one short MIDI message held in an event:
// byte 0 is the status byte, bytes 1 and 2 the data bytes, the event's size
// the number of valid bytes. Everything that parses or builds messages (the
// MIDI controller, the engine's MIDI input and clock, the hosts' event
// conversion) goes through these helpers.
//
// No helper changes the size: a caller that builds a message sets the size
// first, then the kind, the channel and the data bytes. An event of size 0 is
// "without data": readers give their neutral answer and setters do nothing.

namespace Orvel::Audio::MIDI
{

class IConstMIDIEvent;
class IMIDIEvent;

enum EMIDIMessageType : int
{
    kMIDINoteOff = 0,               // 0x80
    kMIDINoteOn = 1,                // 0x90
    kMIDIControlChange = 2,         // 0xB0
    kMIDIProgramChange = 3,         // 0xC0
    kMIDIPitchBend = 4,             // 0xE0
    kMIDIPolyKeyPressure = 5,       // 0xA0
    kMIDIChannelPressure = 6,       // 0xD0
    kMIDISysExStart = 7,            // 0xF0
    kMIDISysExEnd = 8,              // 0xF7
    kMIDITimingClock = 9,           // 0xF8
    kMIDIStart = 10,                // 0xFA
    kMIDISongPosition = 11,         // 0xF2
    kMIDIContinue = 12,             // 0xFB
    kMIDIStop = 13,                 // 0xFC
    kMIDITimeCodeQuarterFrame = 14, // 0xF1
    kMIDIUnknown = 15
};

// The kind of the status byte. A first byte that is no known status (a data
// byte, 0xF3-0xF6, 0xF9, 0xFD-0xFF) reads kMIDISysExEnd when a later byte of
// the message is 0xF7 (the tail of a system exclusive message), else kMIDIUnknown.
EMIDIMessageType GetMIDIEventType(const IConstMIDIEvent& event);
// True when the size is above 0 and every byte is below 0x80, 0xF0 or 0xF7.
bool IsSysExMIDIEvent(const IConstMIDIEvent& event);
// 1..16 for channel messages (status 0x80..0xEF); 0 for everything else:
// no data, system messages (status 0xF0 and above) and data-led events.
int GetMIDIChannel(const IConstMIDIEvent& event);
// Byte 1 (7 bits) when the size is at least 2, else -1.
int GetMIDIFirstDataByte(const IConstMIDIEvent& event);
// Byte 2 (7 bits) when the size is at least 3, else -1.
int GetMIDIDataByte2(const IConstMIDIEvent& event);
// -8192..8191 centred on 0 when the size is at least 3, else 0.
int GetMIDIPitchBendValue(const IConstMIDIEvent& event);
// 0..16383 (byte 2 high, byte 1 low) when the size is at least 3, else -1.
int GetMIDI14BitValue(const IConstMIDIEvent& event);

// Channel kinds (0-6) replace the high nibble and keep the channel; system
// kinds (7-14) write the whole status byte; other kinds do nothing.
void SetMIDIMessageType(IMIDIEvent& event, int type);
// Channel 1..16 (taken modulo 16) into the low nibble; below 1 does nothing.
void SetMIDIChannel(IMIDIEvent& event, int channel);
// value & 0x7F into byte 1 when the size is at least 2.
void SetMIDIDataByte1(IMIDIEvent& event, int value);
// value & 0x7F into byte 2 when the size is at least 3.
void SetMIDIDataByte2(IMIDIEvent& event, int value);
// The inverse of GetMIDIPitchBendValue over -8192..8191 (size at least 3).
void SetMIDIPitchBendValue(IMIDIEvent& event, int value);
// Low 7 bits into byte 1, the next 7 into byte 2 (size at least 3).
void SetMIDI14BitValue(IMIDIEvent& event, int value);
// Zeroes the message's bytes, leaving the size.
void ClearMIDIEventData(IMIDIEvent& event);

} // namespace Orvel::Audio::MIDI
