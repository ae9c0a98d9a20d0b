#include "dsp/runtime/WorkerThreadsPool.h"

#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "core/threads/SyncEvents.h"
#include "core/threads/Thread.h"
#include "core/timers/PreciseCPUWatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace Orvel::System
{

namespace
{

// A thread sleeping until a watch window wakes this much (nanoseconds) before
// it: a timed wait may end late by about that much on a busy machine.
constexpr std::int64_t kWatchLead = 200'000;
// A watching thread looks for pending work this often (nanoseconds): short
// beside the tail block of a convolver, long enough that a watch of a
// millisecond costs ten wake-ups.
constexpr std::int64_t kWatchStep = 100'000;

timespec ToTimespec(std::int64_t nanoseconds)
{
    timespec t{};
    t.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    t.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    return t;
}

} // namespace

// The registered tasks; replaced as a whole when it must grow, so that the
// allocation happens outside the task lock.
struct CWorkerThreadsPool::CTaskArray
{
    explicit CTaskArray(int capacity) : capacity(capacity), tasks(new CWorkerTask*[capacity]) {}

    int count = 0;
    int capacity = 0;
    std::unique_ptr<CWorkerTask*[]> tasks;
};

class CWorkerThreadsPool::CWorkerTask : public virtual IPoolWorkerTask, public Core::ICommand
{
public:
    CWorkerTask(CWorkerThreadsPool& pool, Core::ICommand* command, bool owned)
        : m_pool(pool), m_command(command, owned)
    {
    }
    // A derived task unregisters in its own destructor, so that a run in
    // progress never sees it half destroyed; removing twice does nothing.
    ~CWorkerTask() override { Unregister(); }

    void Unregister() { m_pool.RemoveTask(*this); }

    void Trigger() override
    {
        // Noted first: the exchange publishes it to the thread that takes the run.
        m_pool.NoteTriggeringThread();
        if (m_pending.exchange(1) == 0)
            m_pool.WakeForTrigger();
    }

    void ExpectTriggerAt(std::int64_t time, std::int64_t tolerance) override
    {
        m_tolerance.store(std::max<std::int64_t>(tolerance, 0), std::memory_order_relaxed);
        m_expected.store(time, std::memory_order_relaxed);
    }

    bool RunIfPending() override
    {
        if (m_pending.exchange(0) != 1)
            return false;
        Execute();
        return true;
    }

    void Execute() override
    {
        if (Core::ICommand* command = m_command.GetObject())
            command->Execute();
    }

    // Takes the pending run; true when there was one.
    bool TakePending() { return m_pending.exchange(0) == 1; }
    bool IsPending() const { return m_pending.load() == 1; }

    // The window to watch in for the expected trigger, from kWatchLead before
    // its tolerance to its end; false without an expectation or when the
    // window has passed `now`.
    bool GetWatchWindow(std::int64_t now, CWatchWindow& window) const
    {
        const std::int64_t expected = m_expected.load(std::memory_order_relaxed);
        const std::int64_t tolerance = m_tolerance.load(std::memory_order_relaxed);
        if (expected == 0 || expected + tolerance <= now)
            return false;
        window.from = expected - tolerance - kWatchLead;
        window.until = expected + tolerance;
        return true;
    }

    std::int32_t index = -1;
    CCriticalSection runLock;

private:
    CWorkerThreadsPool& m_pool;
    std::atomic<std::int32_t> m_pending = 0;
    // The owner's expectation of the next trigger (monotonic nanoseconds; 0: none).
    std::atomic<std::int64_t> m_expected = 0;
    std::atomic<std::int64_t> m_tolerance = 0;
    Core::TOwnership<Core::ICommand> m_command;
};

class CWorkerThreadsPool::CWaitableWorkerTask : public CWorkerTask, public virtual IWaitablePoolWorkerTask
{
public:
    using CWorkerTask::CWorkerTask;
    ~CWaitableWorkerTask() override { Unregister(); }

    bool Wait() override { return m_done.Wait(-1); }

    void Execute() override
    {
        CWorkerTask::Execute();
        m_done.Set();
    }

private:
    CWaitableEvent m_done;
};

class CWorkerThreadsPool::CPoolWorkerThread : public Core::ICommand
{
public:
    explicit CPoolWorkerThread(CWorkerThreadsPool& pool) : m_pool(pool), m_thread(this, false, false) {}
    // Waits for the thread to end; clear the running flag and release the
    // semaphore before.
    ~CPoolWorkerThread() override { m_thread.Wait(); }

    bool Start(float priority)
    {
        m_running = true;
        // An audio helper sets its own priority when it starts (see Execute).
        return m_thread.Start(m_pool.m_servesAudio ? -1.0f : priority);
    }

    void Execute() override
    {
        FollowAudioPriority();
        // Whether this thread is the pool's watcher.
        bool watcher = false;
        while (m_running.load())
        {
            RunPendingTasks();
            CWatchWindow window;
            if (!m_pool.FindWatchWindow(watcher, window))
                m_pool.AcquireSemaphore();
            else if (CPreciseCPUWatch::ReadCounter() < window.from)
                m_pool.AcquireSemaphoreUntil(window.from);
            else
                Watch(watcher, window);
        }
        m_pool.LeaveWatchRole(watcher);
    }

    std::atomic<bool> m_running = false;

private:
    // Runs the pending tasks; false when there was none.
    bool RunPendingTasks()
    {
        if (!m_pool.HasPendingTask())
            return false;
        FollowAudioPriority();
        // A task that another thread triggered meanwhile runs at that thread's priority.
        while (m_pool.RunNextTask())
            if (m_pool.m_triggeringThread.load(std::memory_order_relaxed) != m_followedThread)
                FollowAudioPriority();
        return true;
    }

    // Polls for pending work through the window and runs it, counted as
    // watching all along: a trigger that sees this thread counted posts
    // nothing, and the scan at the top of Execute, after the watch has ended,
    // serves one that came too late for the watch itself. Ends when the
    // window has passed, or once no other expected trigger's window is open.
    void Watch(bool& watcher, CWatchWindow window)
    {
        m_pool.m_watchers.fetch_add(1);
        const timespec step = ToTimespec(kWatchStep);
        while (m_running.load(std::memory_order_relaxed))
        {
            if (RunPendingTasks())
            {
                if (!m_pool.FindWatchWindow(watcher, window) || CPreciseCPUWatch::ReadCounter() < window.from)
                    break;
                continue;
            }
            if (CPreciseCPUWatch::ReadCounter() >= window.until)
                break;
            m_pool.m_watchSteps.fetch_add(1, std::memory_order_relaxed);
            clock_nanosleep(CLOCK_MONOTONIC, 0, &step, nullptr);
        }
        m_pool.m_watchers.fetch_sub(1);
    }

    // An audio helper follows the real-time priority of the thread that last
    // triggered a task (read here, off that thread); a change costs a system call.
    void FollowAudioPriority()
    {
        if (!m_pool.m_servesAudio)
            return;
        const int triggering = m_pool.m_triggeringThread.load(std::memory_order_relaxed);
        m_followedThread = triggering;
        const int audioPriority = triggering != 0 ? GetRealTimePriority(triggering) : 0;
        if (audioPriority == m_appliedAudioPriority)
            return;
        SetAudioHelperThreadPriority(0, audioPriority);
        m_appliedAudioPriority = audioPriority;
    }

    CWorkerThreadsPool& m_pool;
    CCommandThread m_thread;
    int m_appliedAudioPriority = -1;
    // The triggering thread whose priority was last looked at.
    int m_followedThread = 0;
};

CWorkerThreadsPool::CWorkerThreadsPool(int threadLimit, float priority, int standbyThreads)
    : m_threadLimit(threadLimit < 0 ? GetProcessorCount() : threadLimit), m_standbyLimit(std::max(standbyThreads, 0)),
      m_priority(priority), m_servesAudio(GetPriorityStepFromScale(priority) == GetPriorityStepFromScale(1.0f))
{
    m_threads.reset(new std::unique_ptr<CPoolWorkerThread>[std::max(m_threadLimit, 1) + m_standbyLimit]);
    sem_init(&m_semaphore, 0, 0);
}

CWorkerThreadsPool::~CWorkerThreadsPool()
{
    Core::CLockGuard guard(m_registrationLock);
    StopThreads();
    m_tasks.reset();
    sem_destroy(&m_semaphore);
}

IPoolWorkerTask* CWorkerThreadsPool::CreateTask(Core::ICommand* command, bool owned)
{
    if (command == nullptr)
        return nullptr;
    auto* task = new CWorkerTask(*this, command, owned);
    AddTask(*task);
    return task;
}

IWaitablePoolWorkerTask* CWorkerThreadsPool::CreateWaitableTask(Core::ICommand* command, bool owned)
{
    if (command == nullptr)
        return nullptr;
    auto* task = new CWaitableWorkerTask(*this, command, owned);
    AddTask(*task);
    return task;
}

void CWorkerThreadsPool::Synchronize()
{
    Core::CLockGuard guard(m_registrationLock);
}

int CWorkerThreadsPool::GetThreadCount()
{
    Core::CLockGuard guard(m_registrationLock);
    return m_threadCount;
}

int CWorkerThreadsPool::GetTaskCount()
{
    Core::CLockGuard guard(m_taskLock);
    return m_tasks ? m_tasks->count : 0;
}

void CWorkerThreadsPool::AddTask(CWorkerTask& task)
{
    std::unique_ptr<CTaskArray> replaced; // freed after the locks are released
    Core::CLockGuard registration(m_registrationLock);

    const int count = m_tasks ? m_tasks->count : 0;
    task.index = count;
    if (!m_tasks || m_tasks->capacity < count + 1)
    {
        auto grown = std::make_unique<CTaskArray>(2 * count + 2);
        if (m_tasks)
            std::copy(m_tasks->tasks.get(), m_tasks->tasks.get() + count, grown->tasks.get());
        grown->tasks[count] = &task;
        grown->count = count + 1;
        Core::CLockGuard tasks(m_taskLock);
        replaced = std::move(m_tasks);
        m_tasks = std::move(grown);
    }
    else
    {
        Core::CLockGuard tasks(m_taskLock);
        m_tasks->tasks[count] = &task;
        m_tasks->count = count + 1;
    }

    const int taskCount = count + 1;
    // The standby threads start with the first task, after its own thread.
    const int standbyRunning = count > 0 ? m_standbyLimit : 0;
    if (m_threadCount - standbyRunning < taskCount && m_threadLimit >= taskCount)
        StartThread();
    for (int i = 0; count == 0 && i < m_standbyLimit; ++i)
        StartThread();
}

void CWorkerThreadsPool::StartThread()
{
    auto thread = std::make_unique<CPoolWorkerThread>(*this);
    thread->Start(m_priority);
    m_threads[m_threadCount++] = std::move(thread);
}

void CWorkerThreadsPool::RemoveTask(CWorkerTask& task)
{
    std::unique_ptr<CTaskArray> detached; // freed after the locks are released
    Core::CLockGuard registration(m_registrationLock);
    if (task.index < 0 || !m_tasks)
        return;
    {
        Core::CLockGuard tasks(m_taskLock);
        CTaskArray& array = *m_tasks;
        for (int i = task.index + 1; i < array.count; ++i)
        {
            array.tasks[i - 1] = array.tasks[i];
            array.tasks[i - 1]->index = i - 1;
        }
        --array.count;
        if (array.count == 0)
            detached = std::move(m_tasks);
    }
    // Waits for a run of this task that a pool thread has started.
    task.runLock.Lock();
    task.runLock.Unlock();
    task.index = -1;
    if (!m_tasks)
        StopThreads();
}

void CWorkerThreadsPool::StopThreads()
{
    for (int i = 0; i < m_threadCount; ++i)
        m_threads[i]->m_running = false;
    for (int i = 0; i < m_threadCount; ++i)
        ReleaseSemaphore();
    for (int i = 0; i < m_threadCount; ++i)
        m_threads[i].reset();
    m_threadCount = 0;
    // Units that watching threads did not need would wake later threads for nothing.
    while (sem_trywait(&m_semaphore) == 0)
    {
    }
}

bool CWorkerThreadsPool::RunNextTask()
{
    CWorkerTask* found = nullptr;
    {
        Core::CLockGuard tasks(m_taskLock);
        const int n = m_tasks ? m_tasks->count : 0;
        for (int step = 0; step < n; ++step)
        {
            if (++m_cursor >= n)
                m_cursor = 0;
            CWorkerTask* task = m_tasks->tasks[m_cursor];
            if (task->TakePending())
            {
                found = task;
                break;
            }
        }
        if (found == nullptr)
            return false;
        found->runLock.Lock();
    }
    found->Execute();
    found->runLock.Unlock();
    return true;
}

bool CWorkerThreadsPool::HasPendingTask()
{
    Core::CLockGuard tasks(m_taskLock);
    const int n = m_tasks ? m_tasks->count : 0;
    for (int i = 0; i < n; ++i)
        if (m_tasks->tasks[i]->IsPending())
            return true;
    return false;
}

bool CWorkerThreadsPool::FindWatchWindow(bool& watcher, CWatchWindow& window)
{
    Core::CLockGuard tasks(m_taskLock);
    const std::int64_t now = CPreciseCPUWatch::ReadCounter();
    const int n = m_tasks ? m_tasks->count : 0;
    bool found = false;
    CWatchWindow candidate;
    for (int i = 0; i < n; ++i)
        if (m_tasks->tasks[i]->GetWatchWindow(now, candidate) && (!found || candidate.from < window.from))
        {
            window = candidate;
            found = true;
        }
    // Windows that overlap the earliest are watched in one go (the two
    // channels of a stereo convolver hand over in the same block).
    for (int i = 0; found && i < n; ++i)
        if (m_tasks->tasks[i]->GetWatchWindow(now, candidate) && candidate.from <= window.until)
            window.until = std::max(window.until, candidate.until);
    if (!found)
    {
        LeaveWatchRole(watcher);
        return false;
    }
    if (!watcher && !m_watcherTaken)
    {
        m_watcherTaken = true;
        watcher = true;
    }
    return watcher;
}

void CWorkerThreadsPool::LeaveWatchRole(bool& watcher)
{
    if (!watcher)
        return;
    Core::CLockGuard tasks(m_taskLock);
    m_watcherTaken = false;
    watcher = false;
}

void CWorkerThreadsPool::ReleaseSemaphore()
{
    sem_post(&m_semaphore);
}

void CWorkerThreadsPool::WakeForTrigger()
{
    // The task turned pending before this load (both sequentially consistent):
    // either a watcher is counted here, and its scan after the watch sees the
    // task, or the post below wakes a sleeping thread.
    if (m_watchers.load() > 0)
        return;
    // With standby threads, as many more are woken: the first to run takes the run.
    const int wakes = 1 + m_standbyLimit;
    m_triggerPosts.fetch_add(std::uint64_t(wakes), std::memory_order_relaxed);
    for (int i = 0; i < wakes; ++i)
        ReleaseSemaphore();
}

void CWorkerThreadsPool::NoteTriggeringThread()
{
    if (!m_servesAudio)
        return;
    const int thread = GetCurrentKernelThreadId();
    if (m_triggeringThread.load(std::memory_order_relaxed) != thread)
        m_triggeringThread.store(thread, std::memory_order_relaxed);
}

void CWorkerThreadsPool::AcquireSemaphore()
{
    // A signal may interrupt the wait; only a taken unit ends it.
    while (sem_wait(&m_semaphore) != 0 && errno == EINTR)
    {
    }
}

bool CWorkerThreadsPool::AcquireSemaphoreUntil(std::int64_t deadline)
{
    const timespec until = ToTimespec(deadline);
    for (;;)
    {
        if (sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &until) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

CWorkerThreadsPool& GetDSPWorkerThreadsPool()
{
    static CWorkerThreadsPool pool(GetProcessorCount() - 1, 1.0f);
    return pool;
}

CWorkerThreadsPool& GetBackgroundWorkerThreadsPool()
{
    static CWorkerThreadsPool pool(GetProcessorCount(), 0.5f);
    return pool;
}

} // namespace Orvel::System
