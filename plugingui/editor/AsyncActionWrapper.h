#pragma once

// TConstAsyncActionWrapper<Owner>: an action whose run is queued to another
// thread (in the editor: the thread of the skin widget's window). Executing
// posts the owner's operation to the invoker; the action counts as running
// from the first execution until the last queued run has finished. While a
// run is queued, the capture object (the skin's gesture count) stays captured
// when it was captured at the moment of the execution, so that a gesture in
// progress ends only after the action ran.
//
// Threads: Execute and the runs belong to the invoker's thread (the GUI
// thread); the counts are not locked.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/threads/ThreadInvoker.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"


namespace Orvel::DataModel::Objects
{

template <class Owner>
class TConstAsyncActionWrapper : public virtual IConstAction
{
public:
    using Run = void (Owner::*)();
    using EnabledGetter = bool (Owner::*)() const;
    using EnabledEventGetter = Core::IEventProvider& (Owner::*)();

    // Nothing is owned; the invoker, the owner and the capture object outlive
    // the action, and the invoker's queued runs must have run or been dropped
    // before the action goes.
    TConstAsyncActionWrapper(System::IThreadInvoker* invoker, Owner* owner, Run run,
                             EnabledGetter enabledGetter = nullptr, EnabledEventGetter enabledEvent = nullptr,
                             Core::ICapture* capture = nullptr)
        : m_invoker(invoker), m_owner(owner), m_run(run), m_enabledGetter(enabledGetter),
          m_enabledEventGetter(enabledEvent), m_capture(capture)
    {
        if (m_enabledEventGetter != nullptr && m_owner != nullptr)
            (m_owner->*m_enabledEventGetter)().AddListener(&m_relay);
    }
    TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
    TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;
    ~TConstAsyncActionWrapper() override
    {
        if (m_enabledEventGetter != nullptr && m_owner != nullptr)
            (m_owner->*m_enabledEventGetter)().Disconnect(&m_relay);
    }

    // The display name shown in menus.
    CActionInfo& GetInfo() { return m_info; }

    // Queues one run. When the invoker refuses the post, the queued count and
    // the capture taken for it are given back at once, so that the action does
    // not stay running and the skin's gesture does not stay open.
    void Execute() override
    {
        if (++m_queued == 1)
            m_runningChanged.Notify();
        const bool captured = m_capture != nullptr && m_capture->IsCaptured();
        if (captured)
        {
            ++m_captureCount;
            m_capture->Capture();
        }
        if (m_invoker != nullptr && m_invoker->Post(&m_runCommand, false))
            return;
        if (captured && m_captureCount > 0)
        {
            --m_captureCount;
            m_capture->Release();
        }
        if (--m_queued == 0)
            m_runningChanged.Notify();
    }

    bool IsEnabled() const override
    {
        return m_enabledGetter != nullptr && m_owner != nullptr ? (m_owner->*m_enabledGetter)() : m_enabled;
    }
    // The action's own enabled state, for an action without enabled getter; a
    // change fires the enabled-changed event.
    void SetEnabled(bool enabled)
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        m_enabledChanged.Notify();
    }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }
    bool IsRunning() const override { return m_queued != 0; }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_runningChanged; }
    const IConstActionInfo& GetActionInfo() const override { return m_info; }

    int GetQueuedCount() const { return m_queued; }
    int GetCaptureCount() const { return m_captureCount; }

protected:
    // Around the clean-up of each run (the release of the capture).
    virtual void BeforeCleanUp() {}
    virtual void AfterCleanUp() {}

private:
    void RunQueued()
    {
        if (m_owner != nullptr && m_run != nullptr)
            (m_owner->*m_run)();
        if (m_queued > 0 && --m_queued == 0)
            m_runningChanged.Notify();
        BeforeCleanUp();
        if (m_captureCount > 0)
        {
            --m_captureCount;
            m_capture->Release();
        }
        AfterCleanUp();
    }
    void RelayEnabledChanged() { m_enabledChanged.Notify(); }

    CActionInfo m_info;
    System::IThreadInvoker* const m_invoker;
    Owner* const m_owner;
    const Run m_run;
    Core::TCommand<TConstAsyncActionWrapper> m_runCommand{this, &TConstAsyncActionWrapper::RunQueued};
    const EnabledGetter m_enabledGetter;
    const EnabledEventGetter m_enabledEventGetter;
    mutable Core::CEventProvider m_enabledChanged;
    mutable Core::CEventProvider m_runningChanged;
    Core::TCommand<TConstAsyncActionWrapper> m_relay{this, &TConstAsyncActionWrapper::RelayEnabledChanged};
    int m_queued = 0;
    bool m_enabled = true;
    Core::ICapture* const m_capture;
    int m_captureCount = 0;
};

} // namespace Orvel::DataModel::Objects
