#pragma once

#include "core/threads/CriticalSection.h"
#include "core/threads/SyncEvents.h"
#include "core/threads/Thread.h"
#include "core/threads/ThreadInvoker.h"
#include "core/timers/PreciseCPUWatch.h"
#include "core/timers/TimerProvider.h"
#include "core/timers/TimerSerializer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Orvel::System
{

class CMessageLoop;

// A command that a message loop runs after each Raise: the way to hand work to a
// loop from a thread that may neither lock nor allocate (the audio thread), so
// that the loop sleeps until there is work instead of polling for it. Raise is an
// atomic exchange and at most one lock-free wake of the loop; raises before the
// command runs count as one, and a raise while it runs runs it again. A raise
// before the signal is added is served once it is added.
//
// The command is not owned. The signal must stay alive while a loop holds it
// (until RemoveSignal) and while any thread may still raise it.
class CLoopSignal
{
public:
    explicit CLoopSignal(Core::ICommand* command) : m_command(command) {}
    CLoopSignal(const CLoopSignal&) = delete;
    CLoopSignal& operator=(const CLoopSignal&) = delete;

    // Any thread.
    void Raise();
    // Raised and not yet taken by the loop.
    bool IsRaised() const { return m_raised.load(); }

private:
    friend class CMessageLoop;

    Core::ICommand* const m_command;
    std::atomic<bool> m_raised{false};
    std::atomic<CMessageLoop*> m_loop{nullptr};
};

// A worker thread of its own that runs posted and invoked commands and
// periodic timers (fractional milliseconds, measured on the monotonic counter).
//
// Any thread may invoke, post, add and remove timers and signals, also before
// Start and while stopped; commands, timer and signal commands run only on the
// loop thread. Queued commands, due timers and raised signals are served in
// turn, so none starves the others. Without a timer the loop sleeps until it is
// woken: a post, an invoke, a new timer or a raised signal. A timer keeps its own beat: each period is counted from the
// deadline of the one before, so the time a due timer waits for the loop does
// not add up over many periods. A timer late by a whole period or more fires
// once, and its next period starts then (no burst to make up what was missed).
//
// Locks: no lock of the loop is held while a command or a timer command runs,
// so commands may freely post, invoke on this loop, and add or remove timers
// (their own included). The timers lock is never held while waiting for a
// timer command to finish.
//
// Start, Stop and destruction belong to the owner's thread. Destruction stops
// the loop and deletes queued owned commands without running them; timer
// commands are never owned and stay alive.
class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider, public virtual IPreciseTimerProvider
{
public:
    // Timers read the given counter (not owned; it must outlive the loop), or
    // the monotonic counter when null.
    explicit CMessageLoop(const IPreciseCounter* counter = nullptr);
    ~CMessageLoop() override;

    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // Starts the loop thread with a framework priority (below 0: unchanged) and
    // returns once the loop runs. True at once when it runs already; false when
    // the thread cannot be created, or when called from the loop's own thread
    // while it is stopping.
    bool Start(float priority);
    // Asks the loop to end after the command in progress and, unless called on
    // the loop thread, waits until its thread has ended. Queued commands and
    // timers stay for a later Start. Nothing happens when the loop is not running.
    void Stop();
    // True while the loop runs and no Stop is pending.
    bool IsRunning() const;

    // Runs the command on the loop thread and returns after it has run (at once
    // on the loop thread itself). False, without running it, when the loop is
    // not running or stops before it gets to the command; an owned command is
    // then deleted. A null command is refused.
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override;
    // Queues the command and returns at once, even on the loop thread; a
    // stopped loop keeps it for its next run. False only for a null command.
    bool Post(Core::ICommand* command, bool deleteWhenDone) override;
    bool IsTargetThread() override;

    // The period that whole-millisecond timers of 0 or less get.
    static constexpr int kShortestTimerPeriodMs = 10;

    // Adds a timer, or re-times the command's timer (new period counted from
    // now). Fractional periods of 0 or less, and NaN, fire on every pass of the
    // loop; whole-millisecond periods of 0 or less become kShortestTimerPeriodMs.
    void AddTimer(double periodMs, Core::ICommand* command) override;
    void AddTimer(int periodMs, Core::ICommand* command) override;
    // Removes the command's timer. From another thread it returns only after a
    // firing of that timer in progress has finished, so the command may then be
    // deleted. From a command of this loop it returns at once; when that is the
    // timer's own command and deletion is asked, the command is deleted once it
    // has returned. Without a timer it only deletes the command when asked.
    void RemoveTimer(Core::ICommand* command, bool deleteCommand) override;

    // Adds a signal (see CLoopSignal); adding it again changes nothing. A signal
    // belongs to one loop at a time.
    void AddSignal(CLoopSignal& signal);
    // Removes the signal. From another thread it returns only after a run of its
    // command in progress has finished; from a command of this loop at once.
    void RemoveSignal(CLoopSignal& signal);

    // Many coarse timers sharing one timer of this loop (enabled from the start).
    CTimerSerializer& GetTimerSerializer() { return m_timerSerializer; }

private:
    struct SWaiter;
    struct SCommandRecord;
    struct STimerEntry;
    using CommandQueue = std::deque<std::unique_ptr<SCommandRecord>>;
    using TimerEntryPtr = std::shared_ptr<STimerEntry>;

    friend class CLoopSignal;

    void Run();
    bool ServeOneCommand();
    // Runs the command of every raised signal once; true when one ran.
    bool ServeSignals();
    void OnSignalRaised();
    bool PopDueTimer();
    void ComputeNextWait();
    void AbandonWaitingCalls();
    void Clear();
    void RemoveFromDueList(const TimerEntryPtr& entry);
    void WaitForLoopThread();

    CCriticalSection m_queueLock;
    CommandQueue m_queue;      // guarded by m_queueLock
    bool m_acceptingCalls = false; // guarded by m_queueLock: Invoke is served only while set

    std::unordered_map<Core::ICommand*, TimerEntryPtr> m_timers; // guarded by m_timersLock
    std::deque<TimerEntryPtr> m_dueTimers;                       // guarded by m_timersLock
    CCriticalSection m_timersLock;

    std::vector<CLoopSignal*> m_signals;       // guarded by m_timersLock
    CLoopSignal* m_firingSignal = nullptr;     // guarded by m_timersLock
    CEvent m_signalIdle{true};                 // reset while a signal's command runs
    std::atomic<bool> m_signalsRaised{false};  // some signal may be raised

    std::atomic<bool> m_runFlag{false};
    std::atomic<bool> m_loopRunning{false};
    // Set by the audio thread too (raised signals): a semaphore, never a lock.
    CSemaphoreEvent m_wakeUp{false};
    CEvent m_ready{false};
    CCommandThread m_thread;
    double m_nextWait = -1.0; // loop thread only; milliseconds, -1 without limit
    CTimerSerializer m_timerSerializer;
    std::atomic<unsigned> m_loopThreadId{0};
    const IPreciseCounter* const m_counter;
};

// Where a timer's next period starts when its command begins at `now`, given
// the deadline it was due at: the deadline itself, so that the beat holds, or
// `now` when the timer is late by a whole period or more (or has no period).
std::int64_t NextTimerPeriodStart(std::int64_t deadline, std::int64_t period, std::int64_t now);

// A message loop that starts (priority unchanged) as soon as it is built.
class CMessageLoopThread : public CMessageLoop
{
public:
    CMessageLoopThread();
};

} // namespace Orvel::System
