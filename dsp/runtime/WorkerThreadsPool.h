#pragma once

// A pool of threads shared by many registered tasks. An owner registers a
// task once (CreateTask / CreateWaitableTask), triggers it whenever there is
// work, and may wait for it or run it itself (RunIfPending) when no pool
// thread has taken it yet. A pending task runs exactly once, on whichever
// comes first. Pending tasks are served in turn.
//
// Threads: the pool starts none at construction; one appears per registered
// task up to the thread limit, and all end when the last task is deleted.
// Deleting a task waits for a run of it that a pool thread has started.
//
// Standby threads: a pool may keep threads beyond the limit, started with its
// first task, that sleep on the same semaphore; each trigger then wakes one
// thread more per standby thread. A real-time thread that is woken can stay
// runnable without a processor for milliseconds (a virtual processor the host
// does not run); with a second thread woken on another processor, whichever
// runs first takes the pending run and the other finds nothing and sleeps
// again. A run in progress is not helped: a task still runs on one thread at
// a time. Costs one more post (a wake-up call) per trigger.
//
// Wake-ups: a pool thread with nothing to do sleeps on the pool's semaphore.
// When owners say when they expect their next trigger (ExpectTriggerAt), one
// thread, the watcher, sleeps only until shortly before the earliest window
// and then watches for pending work, polling at a short step and running
// what it finds, until no expected trigger's window is open any more. A
// trigger posts the semaphore (a system call when a thread sleeps on it) only
// when no thread watches; otherwise the watcher runs it, after the task it
// may be running. A watcher that stops watching scans for pending tasks once
// more, so a trigger that counted on it is never lost. Without expectations
// the threads sleep until a post and cost nothing.
//
// Locks, in this order: registration lock, task lock, a task's run lock. Pool
// threads take only the task lock (while scanning) and a run lock (while
// running), so a task's command must not register or delete tasks of its own
// pool. Trigger costs one atomic exchange and, on the change to pending when
// no thread watches, one semaphore post (one per thread it wakes), which
// never blocks: safe on the audio thread.

#include "core/threads/CriticalSection.h"
#include "dsp/runtime/WorkerTask.h"

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::System
{

class CWorkerThreadsPool
{
public:
    class CWorkerTask;
    class CWaitableWorkerTask;
    class CPoolWorkerThread;

    // threadLimit < 0: the number of logical processors. priority: the
    // framework's 0..1 scale for the pool threads. At the time-critical step
    // (1.0) the threads serve an audio thread instead: each follows the
    // real-time priority of the thread that last triggered a task, one level
    // below it (SetAudioHelperThreadPriority), so that a woken pool thread
    // never preempts the audio thread on its processor.
    // standbyThreads: threads kept beyond the limit while any task is
    // registered, each woken by every trigger besides the first.
    CWorkerThreadsPool(int threadLimit, float priority, int standbyThreads = 0);
    // Stops the threads; every task must have been deleted before.
    ~CWorkerThreadsPool();
    CWorkerThreadsPool(const CWorkerThreadsPool&) = delete;
    CWorkerThreadsPool& operator=(const CWorkerThreadsPool&) = delete;

    // A new registered task running `command` (deleted with the task when
    // owned); null for a null command. The caller owns the task and deletes
    // it to unregister it.
    IPoolWorkerTask* CreateTask(Core::ICommand* command, bool owned = true);
    IWaitablePoolWorkerTask* CreateWaitableTask(Core::ICommand* command, bool owned = true);

    // Returns once a registration, removal or thread stop in progress has finished.
    void Synchronize();

    int GetThreadLimit() const { return m_threadLimit; }
    int GetThreadCount();
    int GetTaskCount();

    // For tests and diagnostics: the semaphore posts made by triggers since
    // construction, the polling steps of watching threads, and the threads
    // watching now.
    std::uint64_t GetTriggerPostCount() const { return m_triggerPosts.load(std::memory_order_relaxed); }
    std::uint64_t GetWatchStepCount() const { return m_watchSteps.load(std::memory_order_relaxed); }
    int GetWatchingThreadCount() const { return m_watchers.load(std::memory_order_relaxed); }

private:
    friend class CWorkerTask;
    friend class CPoolWorkerThread;

    struct CTaskArray;

    void AddTask(CWorkerTask& task);
    void RemoveTask(CWorkerTask& task);
    void StopThreads();
    // Starts one more pool thread (under the registration lock).
    void StartThread();
    // Runs the next pending task in turn; false when none was pending.
    bool RunNextTask();
    // Adds a unit and wakes a waiting pool thread; never blocks.
    void ReleaseSemaphore();
    // After a task has turned pending: posts unless a thread watches.
    void WakeForTrigger();
    // On the triggering thread of an audio-serving pool: notes which thread
    // it is, for the pool threads to follow its priority (no system call
    // after the thread's first trigger, no lock).
    void NoteTriggeringThread();
    // Blocks until a unit is available and takes it.
    void AcquireSemaphore();
    // The same until `deadline` (monotonic nanoseconds); false when it passed first.
    bool AcquireSemaphoreUntil(std::int64_t deadline);

    // The earliest window of an expected trigger still open (monotonic
    // nanoseconds), with those that overlap it, for a pool thread with
    // nothing to do: false when there is none or another thread is the
    // watcher. `watcher` says whether the calling thread is; updated (the
    // role is taken or given up here).
    struct CWatchWindow
    {
        std::int64_t from = 0;
        std::int64_t until = 0;
    };
    bool FindWatchWindow(bool& watcher, CWatchWindow& window);
    void LeaveWatchRole(bool& watcher);
    bool HasPendingTask();

    std::int32_t m_cursor = -1;
    std::unique_ptr<CTaskArray> m_tasks;
    CCriticalSection m_taskLock;
    CCriticalSection m_registrationLock;
    std::unique_ptr<std::unique_ptr<CPoolWorkerThread>[]> m_threads;
    std::int32_t m_threadCount = 0;
    std::int32_t m_threadLimit = 0;
    // Standby threads, running whenever any task is registered.
    std::int32_t m_standbyLimit = 0;
    // A POSIX semaphore rather than a mutex and a condition variable: the
    // release of those could block the triggering audio thread until a pool
    // thread woken before had run (3 to 4 ms seen on a busy machine), while
    // a post is an atomic increment and, with waiters, one wake-up call.
    sem_t m_semaphore;
    float m_priority;
    // Helpers of the audio thread (time-critical priority): the kernel task
    // id of the last thread that triggered a task.
    bool m_servesAudio = false;
    std::atomic<int> m_triggeringThread = 0;

    // Threads watching for triggers now (0 or 1), and whether a thread holds
    // the watcher's role (sleeping until its window or watching; under the
    // task lock).
    std::atomic<int> m_watchers = 0;
    bool m_watcherTaken = false;
    std::atomic<std::uint64_t> m_triggerPosts = 0;
    std::atomic<std::uint64_t> m_watchSteps = 0;
};

// The process-wide pools, built on first use (from any thread) and destroyed
// at exit. DSP pool: one thread per processor beyond the first, priority 1.0,
// so helpers of the audio thread (no thread on a single processor). Background pool: one thread per
// processor, priority 0.5.
CWorkerThreadsPool& GetDSPWorkerThreadsPool();
CWorkerThreadsPool& GetBackgroundWorkerThreadsPool();

} // namespace Orvel::System
