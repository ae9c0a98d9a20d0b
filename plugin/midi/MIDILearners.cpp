#include "plugin/midi/MIDILearners.h"

#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/midi/MIDIMessage.h"

namespace Orvel::Audio::Plugin
{

CMIDILearner::CMIDILearner(const IConstMIDICCMessage& source, IMIDICCSetting& target, bool stopAfterLearn)
    : m_stopAfterLearn(stopAfterLearn), m_source(source), m_target(target)
{
    m_source.GetChangedEvent().Connect(&m_listener);
}

CMIDILearner::~CMIDILearner()
{
    m_source.GetChangedEvent().Disconnect(&m_listener);
}

void CMIDILearner::SetEnabled(bool on)
{
    if (on == m_learning)
        return;
    m_learning = on;
    m_enabledChanged.Notify();
}

void CMIDILearner::OnMessageChanged()
{
    if (!m_learning)
        return;
    const int channel = m_source.GetChannel();
    const int number = m_source.GetNumber();
    switch (m_source.GetType())
    {
    case MIDI::kMIDINoteOn:
        m_target.SetChannel(channel);
        if (m_target.GetType() != IMIDICCSetting::kNoteOnOff && m_target.GetType() != IMIDICCSetting::kNote)
            m_target.SetType(IMIDICCSetting::kVelocity);
        m_target.SetNumber(number);
        break;
    case MIDI::kMIDIControlChange:
        m_target.SetChannel(channel);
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
    if (m_stopAfterLearn)
        SetEnabled(false);
}

CMIDITriggerLearner::CMIDITriggerLearner(const IConstMIDICCMessage& source, IMIDIActionTriggerSetting& target,
                                         bool stopAfterLearn)
    : m_stopAfterLearn(stopAfterLearn), m_source(source), m_target(target)
{
    m_source.GetChangedEvent().Connect(&m_listener);
}

CMIDITriggerLearner::~CMIDITriggerLearner()
{
    m_source.GetChangedEvent().Disconnect(&m_listener);
}

void CMIDITriggerLearner::SetEnabled(bool on)
{
    if (on == m_learning)
        return;
    m_learning = on;
    m_enabledChanged.Notify();
}

void CMIDITriggerLearner::OnMessageChanged()
{
    if (!m_learning)
        return;
    switch (m_source.GetType())
    {
    case MIDI::kMIDINoteOn:
        m_target.SetChannel(m_source.GetChannel());
        m_target.SetType(IMIDIActionTriggerSetting::kNoteOn);
        m_target.SetNumber(m_source.GetNumber());
        break;
    case MIDI::kMIDIControlChange:
        m_target.SetChannel(m_source.GetChannel());
        m_target.SetType(IMIDIActionTriggerSetting::kCC);
        m_target.SetNumber(m_source.GetNumber());
        break;
    default:
        break;
    }
    if (m_stopAfterLearn)
        SetEnabled(false);
}

} // namespace Orvel::Audio::Plugin
