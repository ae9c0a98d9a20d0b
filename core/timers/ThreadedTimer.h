#pragma once

#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/timers/MessageLoop.h"
#include "core/timers/TimerProvider.h"
#include "core/timers/TimerWithThreadSynchronization.h"

namespace Orvel::System
{

class IThreadInvoker;

// Timers measured on a private message loop of their own, whose commands run
// on the thread of a target invoker (ticks are dropped while that thread is
// behind; see CTimerWithThreadSynchronization). Disabling stops the private
// loop; the timers stay registered and fire again once it runs.
//
// Threads: all calls on the timer belong to the target thread, where the
// commands run. The target is not owned and must outlive the timer.
class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IConstEnable, public virtual Core::IEnable
{
public:
    // Starts the private loop at once when enabled.
    CThreadedTimer(IThreadInvoker* target, bool enabled);
    // Unregisters the timers, then stops the loop.
    ~CThreadedTimer() override;

    CThreadedTimer(const CThreadedTimer&) = delete;
    CThreadedTimer& operator=(const CThreadedTimer&) = delete;

    void AddTimer(int periodMs, Core::ICommand* command) override;
    void RemoveTimer(Core::ICommand* command, bool deleteCommand) override;

    bool IsEnabled() const override { return m_enabled; }
    // Notified after every change of the enabled flag.
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;

private:
    IThreadInvoker* const m_target;
    CMessageLoop m_loop;
    CTimerWithThreadSynchronization m_synchronizedTimer;
    bool m_enabled;
    mutable CMTEventProvider m_enabledChangedEvent;
};

} // namespace Orvel::System
