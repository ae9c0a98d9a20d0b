/*
 * Translates single messages between the framework's MIDI form and VST 3 events, and fills a
 * plug-in's event list from a stream of messages. AddEvent sends ordinary messages through
 * ConvertMIDIToVST3Event, while System Exclusive pieces are gathered in a pool of buffers whose
 * last one in use is the open one. A data event points into its buffer instead of carrying the
 * bytes, so EndProcessCall, which frees the buffers for reuse, must come after the plug-in has
 * processed the list and before the next block's events are added.
 */
#include "hosting/vst3/VST3MIDIEvents.h"

#include "platform/vst3/VST3EventList.h"
#include "plugin/midi/MIDIMessage.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{

int VST3ScaledMIDIValue(double value)
{
    return static_cast<int>(std::clamp(value * 127.0, 0.0, 127.0) + 0.5);
}

// Leaves the channel unset; ConvertMIDIToVST3Event fills it in after its switch for all controller
// forms together. The masks keep both values within 0 to 127, which a signed byte can hold.
void VST3LegacyController(Event& out, int controller, int value, int value2)
{
    out.type = Event::kLegacyMIDICCOutEvent;
    out.midiCCOut.controlNumber = static_cast<uint8>(controller);
    out.midiCCOut.value = static_cast<int8>(value & 0x7F);
    out.midiCCOut.value2 = static_cast<int8>(value2 & 0x7F);
}

} // namespace

bool ConvertMIDIToVST3Event(const MIDI::IConstMIDIEvent& message, Event& out)
{
    out = Event{};
    out.busIndex = 0;
    out.sampleOffset = static_cast<int32>(message.GetTime());
    // The framework counts channels from 1, VST 3 from 0, so a channel of 0 turns negative here
    // and is refused below.
    const int channel = MIDI::GetMIDIChannel(message) - 1;
    const int data1 = MIDI::GetMIDIFirstDataByte(message);
    const int data2 = MIDI::GetMIDIDataByte2(message);
    // The second data byte is not tested here because program change and channel pressure have
    // none; the cases that need it test it themselves. On a refusal the output event has already
    // been reset.
    if (channel < 0 || data1 < 0)
        return false;
    switch (MIDI::GetMIDIEventType(message))
    {
    case MIDI::kMIDINoteOn:
        // A note-on with velocity 0 means note-off in MIDI and falls through to that case. One
        // with a negative second byte falls through as well and is refused there.
        if (data2 > 0)
        {
            out.type = Event::kNoteOnEvent;
            // Velocity 64 becomes 64 / 127, about 0.504. The note id of -1 says that the note has
            // none.
            out.noteOn = {static_cast<int16>(channel), static_cast<int16>(data1), 0.0f,
                          static_cast<float>(data2 / 127.0), 0, -1};
            return true;
        }
        [[fallthrough]];
    case MIDI::kMIDINoteOff:
        if (data2 < 0)
            return false;
        out.type = Event::kNoteOffEvent;
        out.noteOff = {static_cast<int16>(channel), static_cast<int16>(data1), static_cast<float>(data2 / 127.0), -1,
                       0.0f};
        return true;
    case MIDI::kMIDIPolyKeyPressure:
        if (data2 < 0)
            return false;
        out.type = Event::kPolyPressureEvent;
        out.polyPressure = {static_cast<int16>(channel), static_cast<int16>(data1), static_cast<float>(data2 / 127.0),
                            -1};
        return true;
    case MIDI::kMIDIControlChange:
        if (data2 < 0)
            return false;
        VST3LegacyController(out, data1, data2, 0);
        break;
    case MIDI::kMIDIProgramChange:
        VST3LegacyController(out, kCtrlProgramChange, data1, 0);
        break;
    case MIDI::kMIDIPitchBend:
        if (data2 < 0)
            return false;
        // The low seven bits go first and the high seven second, in the order of the MIDI bytes,
        // so the centre position is 0 and 64.
        VST3LegacyController(out, kPitchBend, data1, data2);
        break;
    case MIDI::kMIDIChannelPressure:
        VST3LegacyController(out, kAfterTouch, data1, 0);
        break;
    default:
        return false;
    }
    out.midiCCOut.channel = static_cast<int8>(channel);
    return true;
}

bool ConvertVST3EventToMIDI(const Event& event, MIDI::IMIDIEvent& out)
{
    int channel = 0;
    // Stays -1 for an event that has no MIDI form; the output message is then left untouched.
    int type = -1;
    int data1 = 0;
    int data2 = 0;
    int size = 3;
    switch (event.type)
    {
    case Event::kNoteOnEvent:
    case Event::kNoteOffEvent:
    {
        const bool on = event.type == Event::kNoteOnEvent;
        channel = on ? event.noteOn.channel : event.noteOff.channel;
        type = on ? MIDI::kMIDINoteOn : MIDI::kMIDINoteOff;
        data1 = std::clamp<int>(on ? event.noteOn.pitch : event.noteOff.pitch, 0, 127);
        data2 = VST3ScaledMIDIValue(on ? event.noteOn.velocity : event.noteOff.velocity);
        break;
    }
    case Event::kPolyPressureEvent:
        channel = event.polyPressure.channel;
        type = MIDI::kMIDIPolyKeyPressure;
        data1 = std::clamp<int>(event.polyPressure.pitch, 0, 127);
        data2 = VST3ScaledMIDIValue(event.polyPressure.pressure);
        break;
    case Event::kLegacyMIDICCOutEvent:
    {
        const int controller = event.midiCCOut.controlNumber;
        channel = event.midiCCOut.channel;
        data1 = event.midiCCOut.value;
        data2 = event.midiCCOut.value2;
        if (controller == kAfterTouch)
        {
            // Channel pressure and program change carry one data byte: a third
            // byte would reach a device as a second message.
            type = MIDI::kMIDIChannelPressure;
            size = 2;
        }
        else if (controller == kPitchBend)
            type = MIDI::kMIDIPitchBend;
        else if (controller == kCtrlProgramChange)
        {
            type = MIDI::kMIDIProgramChange;
            size = 2;
        }
        else if (controller == kCtrlPolyPressure)
            type = MIDI::kMIDIPolyKeyPressure;
        else if (controller < 128)
        {
            // The controller number becomes the first data byte and its value the second, so the
            // value has to move before it is overwritten: controller 7 at value 100 gives 7, 100.
            // Numbers from 128 up that no branch above names leave the type at -1.
            type = MIDI::kMIDIControlChange;
            data2 = data1;
            data1 = controller;
        }
        break;
    }
    default:
        break;
    }
    if (type < 0)
        return false;
    out.SetSize(size);
    MIDI::ClearMIDIEventData(out);
    MIDI::SetMIDIMessageType(out, type);
    // A channel outside 0 to 15 is sent on channel 1 instead of being refused.
    MIDI::SetMIDIChannel(out, channel >= 0 && channel < 16 ? channel + 1 : 1);
    MIDI::SetMIDIDataByte1(out, data1);
    MIDI::SetMIDIDataByte2(out, data2);
    out.SetTime(event.sampleOffset);
    return true;
}

CVST3MIDITarget::CVST3MIDITarget(CVST3EventList* list) : m_list(list), m_buffers(kSysExBuffers)
{
    for (auto& buffer : m_buffers)
        buffer.reserve(kSysExBufferSize);
}

bool CVST3MIDITarget::AddEvent(const MIDI::IConstMIDIEvent& event)
{
    if (m_list == nullptr)
        return false;
    Event out{};
    if (!MIDI::IsSysExMIDIEvent(event))
        return ConvertMIDIToVST3Event(event, out) && m_list->addEvent(out) == kResultOk;

    const int count = std::clamp(event.GetSize(), 0, MIDI::CMIDIEvent::kMaxSize);
    const unsigned char* data = event.GetData();
    if (count > 0 && data[0] == 0xF0)
    {
        // A new start byte while a message is open drops the unfinished bytes and starts again in
        // the same buffer.
        if (m_open)
            m_buffers[static_cast<std::size_t>(m_inUse - 1)].clear();
        else
        {
            if (m_inUse == static_cast<int>(m_buffers.size()))
            {
                // Growing the pool moves the inner vectors but not their heap storage, so byte
                // pointers already given to the list stay valid.
                m_buffers.emplace_back();
                m_buffers.back().reserve(kSysExBufferSize);
            }
            m_buffers[static_cast<std::size_t>(m_inUse++)].clear();
            m_open = true;
        }
    }
    if (!m_open)
        return false;
    std::vector<unsigned char>& buffer = m_buffers[static_cast<std::size_t>(m_inUse - 1)];
    for (int i = 0; i < count; ++i)
    {
        buffer.push_back(data[i]);
        // The end byte closes the message and the rest of the piece is ignored: F0 7E 7F 09
        // followed by 01 F7 00 00 makes a message of six bytes.
        if (data[i] == 0xF7)
        {
            m_open = false;
            break;
        }
    }
    if (m_open)
        return true;
    out.type = Event::kDataEvent;
    out.sampleOffset = static_cast<int32>(event.GetTime());
    out.data.type = DataEvent::kMidiSysEx;
    out.data.size = static_cast<uint32>(buffer.size());
    // The list gets only this pointer, so the buffer stays counted as in use even when the list
    // refuses the event.
    out.data.bytes = buffer.data();
    return m_list->addEvent(out) == kResultOk;
}

bool CVST3MIDITarget::AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    const int count = events.GetCount();
    for (int i = 0; i < count; ++i)
        if (!AddEvent(events.GetAt(i)))
            return false;
    return true;
}

void CVST3MIDITarget::EndProcessCall()
{
    if (m_open && m_inUse > 0)
    {
        // The open message is always the last buffer in use. Swapping it to the front exchanges
        // storage without copying bytes, and with m_inUse at 1 the next piece is appended to it
        // there.
        if (m_inUse > 1)
            std::swap(m_buffers[0], m_buffers[static_cast<std::size_t>(m_inUse - 1)]);
        m_inUse = 1;
    }
    else
        m_inUse = 0;
}

} // namespace Orvel::Audio::VST3Host
