/*
 * Turns a change of the source message into an assignment on the target setting. The base class
 * listens to the source for its whole lifetime and drops notifications while learning is off;
 * otherwise it calls the derived Learn, which switches on the message type and writes to its
 * target.
 */
#include "plugin/midi/MIDILearners.h"

#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/midi/MIDIMessage.h"

namespace Orvel::Audio::Plugin
{

CMIDILearnerBase::CMIDILearnerBase(const IConstMIDICCMessage& source, bool stopAfterLearn)
    : m_stopAfterLearn(stopAfterLearn), m_source(source)
{
    // Learning is still off here, so a notification during construction returns before it reaches
    // the pure virtual Learn.
    m_source.GetChangedEvent().Connect(&m_listener);
}

CMIDILearnerBase::~CMIDILearnerBase()
{
    // The source outlives the learner and would otherwise keep a pointer to a destroyed listener.
    m_source.GetChangedEvent().Disconnect(&m_listener);
}

void CMIDILearnerBase::SetEnabled(bool on)
{
    if (on == m_learning)
        return;
    // Stored before notifying, so that a handler calling IsEnabled reads the new state.
    m_learning = on;
    m_enabledChanged.Notify();
}

void CMIDILearnerBase::OnMessageChanged()
{
    if (!m_learning)
        return;
    Learn(m_source);
    // Comes after Learn, so handlers of the enabled event find the target already filled.
    if (m_stopAfterLearn)
        SetEnabled(false);
}

void CMIDILearner::Learn(const IConstMIDICCMessage& source)
{
    const int channel = source.GetChannel();
    const int number = source.GetNumber();
    switch (source.GetType())
    {
    case MIDI::kMIDINoteOn:
        m_target.SetChannel(channel);
        if (m_target.GetType() != IMIDICCSetting::kNoteOnOff && m_target.GetType() != IMIDICCSetting::kNote)
            m_target.SetType(IMIDICCSetting::kVelocity);
        m_target.SetNumber(number);
        break;
    case MIDI::kMIDIControlChange:
        m_target.SetChannel(channel);
        // Controller 39 gives 39 - 32 = 7, the same number as controller 7; the type stays as it
        // is.
        if (m_target.GetType() == IMIDICCSetting::kCC14Bit)
            m_target.SetNumber(number >= 32 ? number - 32 : number);
        else
        {
            m_target.SetType(IMIDICCSetting::kCC);
            m_target.SetNumber(number);
        }
        break;
    case MIDI::kMIDIPitchBend:
        m_target.SetChannel(channel);
        m_target.SetNumber(0);
        m_target.SetType(IMIDICCSetting::kPitchBend);
        break;
    case MIDI::kMIDIPolyKeyPressure:
        m_target.SetChannel(channel);
        m_target.SetNumber(number);
        m_target.SetType(IMIDICCSetting::kPolyTouch);
        break;
    case MIDI::kMIDIChannelPressure:
        m_target.SetChannel(channel);
        m_target.SetNumber(0);
        m_target.SetType(IMIDICCSetting::kChannelTouch);
        break;
    default:
        break;
    }
}

void CMIDITriggerLearner::Learn(const IConstMIDICCMessage& source)
{
    // The previous trigger type is overwritten, and controller numbers are taken unchanged.
    switch (source.GetType())
    {
    case MIDI::kMIDINoteOn:
        m_target.SetChannel(source.GetChannel());
        m_target.SetType(IMIDIActionTriggerSetting::kNoteOn);
        m_target.SetNumber(source.GetNumber());
        break;
    case MIDI::kMIDIControlChange:
        m_target.SetChannel(source.GetChannel());
        m_target.SetType(IMIDIActionTriggerSetting::kCC);
        m_target.SetNumber(source.GetNumber());
        break;
    default:
        break;
    }
}

} // namespace Orvel::Audio::Plugin
