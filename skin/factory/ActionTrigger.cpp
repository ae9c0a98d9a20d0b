/*
 * Turns a fired event into a run of the action. Execute tests the pause and the condition, takes a
 * gesture level and then calls Run directly or posts a CPostedRun that calls it later; Run
 * executes the action and gives a level back. m_nesting counts the levels held, and queued runs
 * reach the trigger through the shared m_liveness token.
 */
#include "skin/factory/ActionTrigger.h"

#include <cmath>

#include "core/ThreadInvoker.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::AppEngine
{

// The run posted to the invoker, which deletes it once run or dropped.
class CActionTrigger::CPostedRun : public virtual Core::ICommand
{
public:
    explicit CPostedRun(std::shared_ptr<CActionTrigger*> liveness) : m_liveness(std::move(liveness)) {}
    void Execute() override
    {
        if (CActionTrigger* trigger = *m_liveness)
            trigger->Run();
    }

private:
    const std::shared_ptr<CActionTrigger*> m_liveness;
};

CActionTrigger::CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* gesture)
    : m_invoker(invoker), m_gesture(gesture)
{
}

CActionTrigger::~CActionTrigger()
{
    Disconnect();
}

void CActionTrigger::SetEventSource(Core::IEventProvider* source)
{
    if (m_source != nullptr)
        m_source->Disconnect(this);
    m_source = source;
    if (m_source != nullptr)
        m_source->Connect(this);
}

void CActionTrigger::Execute()
{
    if (m_paused)
    {
        m_pending = true;
        return;
    }
    if (m_condition != nullptr)
    {
        const double value = m_condition->GetValue();
        // NaN compares unequal to 0.0, so without its own test an undefined condition would let
        // the action run.
        if (value == 0.0 || std::isnan(value))
            return;
    }
    // A level is taken only within a gesture already in progress, and before posting, so that the
    // gesture stays open while the run waits in the queue.
    if (m_gesture != nullptr && m_gesture->IsCaptured())
    {
        ++m_nesting;
        m_gesture->Capture();
    }
    if (m_asynchronous && m_invoker != nullptr)
    {
        if (!m_liveness)
            m_liveness = std::make_shared<CActionTrigger*>(this);
        if (m_invoker->Post(new CPostedRun(m_liveness), true))
            return;
        // Without a queued run no call of Run would give the level back, so it is returned here;
        // the event is dropped, not run directly.
        if (m_gesture != nullptr && m_gesture->IsCaptured() && --m_nesting >= 0)
            m_gesture->Release();
        if (m_nesting < 0)
            m_nesting = 0;
        return;
    }
    Run();
}

void CActionTrigger::Run()
{
    // A posted run can arrive after a pause began, so the state is tested again.
    if (m_paused)
    {
        m_pending = true;
        return;
    }
    if (m_action != nullptr)
        m_action->Execute();
    if (m_gesture != nullptr && m_nesting > 0)
        ReleaseLevel();
}

void CActionTrigger::ReleaseLevel()
{
    --m_nesting;
    m_gesture->Release();
}

void CActionTrigger::Pause(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!paused && m_pending)
    {
        // Cleared first, then Execute goes through the whole path again, so the condition counts
        // as it stands at the resume, not at the event.
        m_pending = false;
        Execute();
    }
}

void CActionTrigger::Disconnect()
{
    // The source goes first so that no event can start a new run while the rest is taken down.
    SetEventSource(nullptr);
    m_action = nullptr;
    if (m_liveness)
    {
        *m_liveness = nullptr;
        m_liveness.reset();
    }
    while (m_gesture != nullptr && m_nesting > 0)
        ReleaseLevel();
    m_nesting = 0;
}

} // namespace Orvel::AppEngine
