#pragma once

// The model object of an ACTION_TRIGGER element: listens to one event of the
// skin model and, each time it fires, runs an action - only when the optional
// condition is not 0, optionally posted to the model's thread invoker - and
// keeps the user's gesture in progress open until the action has run, so the
// gesture does not end inside it. Events that come while paused leave one run
// for the resume.
//
// A posted run holds a liveness token, not the trigger: Disconnect and
// destruction clear the token, so a run still queued when the model is torn
// down does nothing. Single-thread object of the model's thread.

#include <memory>

#include "core/Command.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::Core
{
class ICapture;
class IEventProvider;
template <typename T>
class TIConstValue;
} // namespace Orvel::Core
namespace Orvel::System
{
class IThreadInvoker;
}
namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::AppEngine
{

class CActionTrigger : public virtual DataModel::IDisconnectAndPause, public virtual Core::ICommand
{
public:
    // Neither is owned; both may be null (no asynchronous runs; no gesture).
    CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* gesture);
    CActionTrigger(const CActionTrigger&) = delete;
    CActionTrigger& operator=(const CActionTrigger&) = delete;
    // Disconnect.
    ~CActionTrigger() override;

    // Leaves the previous source and listens to the new one (null: none).
    void SetEventSource(Core::IEventProvider* source);
    // Not owned; null runs nothing.
    void SetAction(DataModel::Objects::IConstAction* action) { m_action = action; }
    void SetAsynchronous(bool asynchronous) { m_asynchronous = asynchronous; }
    // The value of a condition (not owned); null: always run.
    void SetCondition(const Core::TIConstValue<double>* condition) { m_condition = condition; }
    // The gesture levels taken and not yet given back.
    int GetNestingCount() const { return m_nesting; }

    // The event fired.
    void Execute() override;
    // Resuming with an event pending runs once.
    void Pause(bool paused) override;
    // Leaves the event, forgets the action, gives back every gesture level and
    // discards the runs still queued.
    void Disconnect() override;

    // Runs the action and ends the gesture level taken for it.
    void Run();

private:
    class CPostedRun;
    void ReleaseLevel();

    Core::IEventProvider* m_source = nullptr;
    DataModel::Objects::IConstAction* m_action = nullptr;
    bool m_paused = false;
    bool m_pending = false;
    bool m_asynchronous = false;
    System::IThreadInvoker* const m_invoker;
    const Core::TIConstValue<double>* m_condition = nullptr;
    Core::ICapture* const m_gesture;
    int m_nesting = 0;
    // Points at the trigger while queued runs may still reach it.
    std::shared_ptr<CActionTrigger*> m_liveness;
};

} // namespace Orvel::AppEngine
