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

#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"

namespace Orvel::Audio::Plugin
{

class IConstMIDICCMessage;
class IMIDICCSetting;
class IMIDIActionTriggerSetting;

// What both learners share: switching on and off, and listening to the source.
class CMIDILearnerBase : public virtual Core::IEnable
{
public:
    CMIDILearnerBase(const CMIDILearnerBase&) = delete;
    CMIDILearnerBase& operator=(const CMIDILearnerBase&) = delete;
    // Stops listening to the source.
    ~CMIDILearnerBase() override;

    // Equal values change nothing and fire nothing.
    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return m_learning; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }

protected:
    // Off at first; listens to the source's changed event from now on.
    CMIDILearnerBase(const IConstMIDICCMessage& source, bool stopAfterLearn);
    // Copies what the source's message teaches into the target.
    virtual void Learn(const IConstMIDICCMessage& source) = 0;

private:
    void OnMessageChanged();

    const bool m_stopAfterLearn;
    const IConstMIDICCMessage& m_source;
    Core::TCommand<CMIDILearnerBase> m_listener{this, &CMIDILearnerBase::OnMessageChanged};
    bool m_learning = false;
    mutable Core::CEventProvider m_enabledChanged;
};

class CMIDILearner final : public CMIDILearnerBase
{
public:
    CMIDILearner(const IConstMIDICCMessage& source, IMIDICCSetting& target, bool stopAfterLearn)
        : CMIDILearnerBase(source, stopAfterLearn), m_target(target)
    {
    }

private:
    void Learn(const IConstMIDICCMessage& source) override;

    IMIDICCSetting& m_target;
};

class CMIDITriggerLearner final : public CMIDILearnerBase
{
public:
    CMIDITriggerLearner(const IConstMIDICCMessage& source, IMIDIActionTriggerSetting& target, bool stopAfterLearn)
        : CMIDILearnerBase(source, stopAfterLearn), m_target(target)
    {
    }

private:
    void Learn(const IConstMIDICCMessage& source) override;

    IMIDIActionTriggerSetting& m_target;
};

} // namespace Orvel::Audio::Plugin
