#pragma once

// MIDI learn: while switched on, a learner copies the kind, channel and number
// of each message its source reports into one setting, so that the user can
// assign a control or an action by playing the message that should drive it.
// - CMIDILearner fills a CC setting: a control change makes it "CC" (into a
//   "CC14Bit" setting, either controller of the pair gives the pair's number),
//   a note-on makes it "Vel" unless it is already "Note" or "NoteOnOff", pitch
//   bend, channel pressure and polyphonic pressure make their own types;
// - CMIDITriggerLearner fills an action trigger with a note-on or a control
//   change and ignores everything else.
// With stopAfterLearn the learner switches itself off after the first message
// it sees while on, also one that taught nothing.
//
// Threads: the learner runs on the thread that fires its source's changed
// event; with the GUI's timer proxy as source, everything stays on the GUI
// thread. The source and the target are not owned and must outlive the learner.

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"

namespace Orvel::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;
class IMIDIActionTriggerSetting;

class CMIDILearner : public virtual Core::IEnable
{
public:
    // Off at first; listens to the source's changed event from now on.
    CMIDILearner(const IConstMIDICCMessage& source, IMIDICCSetting& target, bool stopAfterLearn);
    CMIDILearner(const CMIDILearner&) = delete;
    CMIDILearner& operator=(const CMIDILearner&) = delete;
    // Stops listening to the source.
    ~CMIDILearner() override;

    // Equal values change nothing and fire nothing.
    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return m_learning; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }

private:
    void OnMessageChanged();

    const bool m_stopAfterLearn;
    const IConstMIDICCMessage& m_source;
    IMIDICCSetting& m_target;
    Core::TCommand<CMIDILearner> m_listener{this, &CMIDILearner::OnMessageChanged};
    bool m_learning = false;
    mutable Core::CEventProvider m_enabledChanged;
};

class CMIDITriggerLearner : public virtual Core::IEnable
{
public:
    CMIDITriggerLearner(const IConstMIDICCMessage& source, IMIDIActionTriggerSetting& target,
                        bool stopAfterLearn);
    CMIDITriggerLearner(const CMIDITriggerLearner&) = delete;
    CMIDITriggerLearner& operator=(const CMIDITriggerLearner&) = delete;
    ~CMIDITriggerLearner() override;

    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return m_learning; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }

private:
    void OnMessageChanged();

    const bool m_stopAfterLearn;
    const IConstMIDICCMessage& m_source;
    IMIDIActionTriggerSetting& m_target;
    Core::TCommand<CMIDITriggerLearner> m_listener{this, &CMIDITriggerLearner::OnMessageChanged};
    bool m_learning = false;
    mutable Core::CEventProvider m_enabledChanged;
};

} // namespace Orvel::Audio::Plugin
