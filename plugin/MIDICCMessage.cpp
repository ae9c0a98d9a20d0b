/*
 * Holds one MIDI message and tells listeners about edits through two events. A setter raises the
 * changed event only when the value differs, then raises the set event in either case.
 */
#include "plugin/MIDICCMessage.h"

#include "plugin/MIDIMessage.h"

namespace Orvel::Audio::Plugin
{

int CMIDICCMessage::GetType() const
{
    return MIDI::GetMIDIEventType(m_message);
}

int CMIDICCMessage::GetChannel() const
{
    return MIDI::GetMIDIChannel(m_message);
}

int CMIDICCMessage::GetNumber() const
{
    return MIDI::GetMIDIFirstDataByte(m_message);
}

// With force, listeners hear of a change even when the message is equal to the held one. The
// message is copied before either event, so they read the new one.
void CMIDICCMessage::SetMessage(const MIDI::IConstMIDIEvent& message, bool force)
{
    if (force || !MIDI::MIDIEventsEqual(m_message, message))
    {
        MIDI::CopyMIDIEvent(message, m_message);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::SetType(int type)
{
    if (type != GetType())
    {
        MIDI::SetMIDIMessageType(m_message, type);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::SetChannel(int channel)
{
    if (channel != GetChannel())
    {
        MIDI::SetMIDIChannel(m_message, channel);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::SetNumber(int number)
{
    if (number != GetNumber())
    {
        MIDI::SetMIDIDataByte1(m_message, number);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::CopyFrom(const IConstMIDICCMessage& other, bool force)
{
    SetMessage(other.GetMessage(), force);
}

} // namespace Orvel::Audio::Plugin
