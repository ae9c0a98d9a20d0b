#include "dsp/runtime/WorkerThreadsPool.h"

#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "core/threads/SyncEvents.h"
#include "core/threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace Orvel::System
{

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
        if (m_pending.exchange(1) == 0)
        {
            m_pool.NoteTriggeringThread();
            m_pool.ReleaseSemaphore();
        }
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

    std::int32_t index = -1;
    CCriticalSection runLock;

private:
    CWorkerThreadsPool& m_pool;
    std::atomic<std::int32_t> m_pending = 0;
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
        do
        {
            m_pool.AcquireSemaphore();
            if (m_running.load())
            {
                FollowAudioPriority();
                m_pool.RunNextTask();
            }
        } while (m_running.load());
    }

    std::atomic<bool> m_running = false;

private:
    // An audio helper takes the priority the triggering thread noted (the
    // semaphore's lock orders it before the wake-up); a system call only on a
    // change.
    void FollowAudioPriority()
    {
        if (!m_pool.m_servesAudio)
            return;
        const int audioPriority = m_pool.m_audioPriority.load(std::memory_order_relaxed);
        if (audioPriority == m_appliedAudioPriority)
            return;
        SetAudioHelperThreadPriority(0, audioPriority);
        m_appliedAudioPriority = audioPriority;
    }

    CWorkerThreadsPool& m_pool;
    CCommandThread m_thread;
    int m_appliedAudioPriority = -1;
};

CWorkerThreadsPool::CWorkerThreadsPool(int threadLimit, float priority)
    : m_threadLimit(threadLimit < 0 ? GetProcessorCount() : threadLimit), m_priority(priority),
      m_servesAudio(GetPriorityStepFromScale(priority) == GetPriorityStepFromScale(1.0f))
{
    m_threads.reset(new std::unique_ptr<CPoolWorkerThread>[std::max(m_threadLimit, 1)]);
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
    if (m_threadCount < taskCount && m_threadLimit >= taskCount)
    {
        auto thread = std::make_unique<CPoolWorkerThread>(*this);
        thread->Start(m_priority);
        m_threads[m_threadCount++] = std::move(thread);
    }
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

void CWorkerThreadsPool::ReleaseSemaphore()
{
    sem_post(&m_semaphore);
}

void CWorkerThreadsPool::NoteTriggeringThread()
{
    if (!m_servesAudio)
        return;
    const int priority = GetCurrentRealTimePriority();
    if (m_audioPriority.load(std::memory_order_relaxed) != priority)
        m_audioPriority.store(priority, std::memory_order_relaxed);
}

void CWorkerThreadsPool::AcquireSemaphore()
{
    // A signal may interrupt the wait; only a taken unit ends it.
    while (sem_wait(&m_semaphore) != 0 && errno == EINTR)
    {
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
