#pragma once

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/base/Ownership.h"
#include "core/timers/RefreshTime.h"
#include "core/threads/ThreadInvoker.h"

#include <atomic>
#include <deque>
#include <memory>

namespace Orvel::System
{

class ITimerProvider;

// Collects posted commands in a queue of its own and runs them in batches
// (drains) on a target invoker's thread: on every tick of a refresh timer, or,
// without a timer (refresh time 0 or no provider), through one drain posted to
// the target whenever the queue stops being empty. Invoke bypasses the queue.
//
// Posts are accepted from any thread while accepting; queued commands run only
// while started (in the order posted), never overlapping. A refused command is
// deleted when it was handed over for deletion.
//
// Locks: the drain lock (held for a whole drain, and by Start, Stop, Clear)
// comes before the queue lock (held around queue operations only). Start and
// Stop call the timer provider without either lock held.
//
// The owner stops the serializer before destroying it: destruction neither
// unregisters from the timer provider nor withdraws a drain posted to the
// target. Target and provider are not owned.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual IRefreshTime
{
public:
    // The timer provider may be null; a refresh time of 0 means no timer.
    CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider, int refreshTimeMs);
    // Deletes the queued owned commands without running them.
    ~CThreadInvokerSerializer() override;

    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

    // The target's answer; false (an owned command deleted) without a target.
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override;
    // Queues the command; false when not accepting (or for a null command).
    bool Post(Core::ICommand* command, bool deleteWhenDone) override;
    // The target's answer; false without a target.
    bool IsTargetThread() override;

    // The drain: runs the queued commands, oldest first, until the queue is
    // empty or the serializer is stopped (by one of them). Runs nothing while
    // not started.
    void Execute() override { Drain(); }
    void Drain();

    // Drains from now on (registering the refresh timer, or posting a drain
    // when commands wait).
    void Start();
    // Stops draining and removes the refresh timer; queued commands stay.
    void Stop();

    // In ms; 0 means no timer. Takes effect at once while started.
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    void SetAccepting(bool accepting);
    // Drains on the calling thread (while started), refusing posts meanwhile,
    // then deletes what is left without running it.
    void Flush();
    // Deletes the queued commands (owned ones) without running them; waits for
    // a drain in progress on another thread.
    void Clear();

private:
    using Record = Core::TOwnership<Core::ICommand>;

    bool HasRefreshTimer() const;

    std::deque<std::unique_ptr<Record>> m_queue; // guarded by m_queueLock
    int m_queueCount = 0;                        // guarded by m_queueLock
    ITimerProvider* const m_timerProvider;
    IThreadInvoker* const m_target;
    CCriticalSection m_queueLock;
    CCriticalSection m_drainLock;
    std::atomic<int> m_refreshTime;
    bool m_started = false;  // guarded by m_drainLock
    bool m_accepting = true; // guarded by m_queueLock
};

} // namespace Orvel::System
