#pragma once

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/timers/TimerProvider.h"

#include <memory>
#include <unordered_map>

namespace Orvel::System
{

class IThreadInvoker;

// Timers measured on one thread (an underlying provider's) whose commands run
// on another (a target invoker's). Each tick posts one call to the target; while
// that call waits, up to 16 further ticks are dropped and the 17th posts again,
// so a busy target thread is not flooded by a fast timer.
//
// Threads: AddTimer, RemoveTimer and destruction belong to the target thread,
// where the commands run (elsewhere a command may still be running when
// RemoveTimer returns). Calls still posted when a timer is removed or the whole
// object is destroyed run nothing. Commands are not owned.
//
// The provider must remove a timer only after its firing in progress has
// finished (a CMessageLoop does so); provider and target are not owned and
// must outlive this object.
class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
    CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* target);
    // Unregisters every remaining timer from the provider.
    ~CTimerWithThreadSynchronization() override;

    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

    // Adds a timer, or re-times the command's timer. Null commands are ignored.
    void AddTimer(int periodMs, Core::ICommand* command) override;
    // Posted calls of the command that have not run yet will run nothing.
    // Deletes the command when asked, whether or not it had a timer.
    void RemoveTimer(Core::ICommand* command, bool deleteCommand) override;

    // Runs a timer's command on the target thread, unless its timer has been
    // removed meanwhile; marks the timer as no longer waiting for a call.
    void RunTimerCommand(Core::ICommand* command);

    // The provider's command for one timer: turns its ticks into posted calls.
    class CThreadSyncCommandAdapter : public virtual Core::ICommand
    {
    public:
        CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization* owner);

        // The tick, on the provider's thread.
        void Execute() override;
        // On the target thread, when a posted call arrives.
        void SetIdle();

    private:
        Core::ICommand* const m_command;
        CTimerWithThreadSynchronization* const m_owner;
        CCriticalSection m_lock; // guards m_idle and m_skippedTicks
        bool m_idle = true;      // no posted call is waiting
        int m_skippedTicks = 0;
    };

private:
    class CPostedCall;

    ITimerProvider* const m_provider;
    IThreadInvoker* const m_target;
    CCriticalSection m_adaptersLock; // guards m_adapters
    std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> m_adapters;
    // Posted calls hold it weakly: once this object is gone they run nothing.
    std::shared_ptr<CTimerWithThreadSynchronization> m_liveness;
};

} // namespace Orvel::System
