/*
 * Runs plain functions on detachable threads and maps a float priority scale to Linux scheduling.
 * Start registers a shared state block under a new identifier and launches RunThread, which
 * applies the priority, reports it, calls the function, marks the end and unregisters. Wait joins
 * through the object's handle, while WaitForThreadExit needs just the identifier and waits on the
 * block. The priority functions turn the float into a step, then into a nice value or SCHED_FIFO,
 * and count a refusal for lack of permission as success.
 */
#include "core/threads/Thread.h"

#include "core/base/Command.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Orvel::System
{

// What a run shares with its CThread and with WaitForThreadExit; it lives as
// long as any of them holds it, so the thread never touches the CThread object.
// Named rather than file-local: CThread's run record holds one.
namespace ThreadDetail
{
struct SThreadState
{
    std::mutex mutex;
    // Announces two events, priority applied and run ended, so each waiter tests its own flag
    // under the mutex.
    std::condition_variable changed;
    bool priorityApplied = false;
    bool priorityResult = true;
    bool ended = false;
};
} // namespace ThreadDetail

using ThreadDetail::SThreadState;

namespace
{

// Nice values of the steps 0 (idle) to 5 (highest); step 6 is SCHED_FIFO.
constexpr int kNiceOfStep[] = {19, 10, 5, 0, -5, -10};
// One past the last index of kNiceOfStep, so this step must be lowered by one before the table is
// read.
constexpr int kTimeCriticalStep = 6;

// Running framework threads by identifier. Never destroyed: threads may still
// end while static objects are torn down.
class CThreadRegistry
{
public:
    void Add(unsigned id, std::shared_ptr<SThreadState> state)
    {
        std::lock_guard lock(m_mutex);
        m_threads.emplace(id, std::move(state));
    }

    void Remove(unsigned id)
    {
        std::lock_guard lock(m_mutex);
        m_threads.erase(id);
    }

    // Hands out a shared copy, so the state outlives a Remove that happens while the caller still
    // waits on it.
    std::shared_ptr<SThreadState> Find(unsigned id)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_threads.find(id);
        return found != m_threads.end() ? found->second : nullptr;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<unsigned, std::shared_ptr<SThreadState>> m_threads;
};

CThreadRegistry& Registry()
{
    static CThreadRegistry* const registry = new CThreadRegistry;
    return *registry;
}

std::atomic<unsigned> g_nextThreadId = 1;
thread_local unsigned t_threadId = 0;

// Skips 0, which means "no identifier": when the counter wraps after 4294967295, the loop draws
// again and gets 1.
unsigned AllocateThreadId()
{
    unsigned id = 0;
    while (id == 0)
        id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

void ReportRefusedRaise()
{
    static std::once_flag reported;
    std::call_once(reported, [] {
        std::fputs("Orvel: the system refused to raise a thread priority; "
                   "such threads keep the priority they have\n",
                   stderr);
    });
}

bool IsRefusal(int error)
{
    return error == EPERM || error == EACCES;
}

// A thread inherits its creator's policy; the nice steps need the normal one.
bool LeaveRealTimePolicy(pid_t tid)
{
    const int policy = sched_getscheduler(tid);
    if (policy < 0)
        return false;
    if (policy != SCHED_FIFO && policy != SCHED_RR)
        return true;
    // SCHED_OTHER accepts only priority 0, which the empty braces give.
    const sched_param normal{};
    return sched_setscheduler(tid, SCHED_OTHER, &normal) == 0;
}

bool SetNice(pid_t tid, int nice)
{
    // On Linux, PRIO_PROCESS with a task id changes that one thread, not the whole process.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0)
        return true;
    if (!IsRefusal(errno))
        return false;
    ReportRefusedRaise();
    return true;
}

void RunThread(const std::shared_ptr<SThreadState>& state, CThread::ThreadFunction function, void* userData,
               unsigned id, float priority)
{
    // Must come first: otherwise GetCurrentThreadIdentifier would allocate a second identifier
    // here, and IsCurrentThread would fail to recognise the thread.
    t_threadId = id;
    if (GetPriorityStepFromScale(priority) >= 0)
    {
        const bool applied = SetThreadPriorityFromScale(0, priority);
        std::lock_guard lock(state->mutex);
        state->priorityResult = applied;
        state->priorityApplied = true;
        state->changed.notify_all();
    }

    // The function's answer would be the exit code (1 for true, 0 for false);
    // nothing on Linux reads the exit code of a thread, so it is not kept.
    if (function != nullptr)
        function(userData);

    {
        // The end is marked before the registry entry goes, so a WaitForThreadExit that finds no
        // entry can rely on the function having returned.
        std::lock_guard lock(state->mutex);
        state->ended = true;
        state->changed.notify_all();
    }
    Registry().Remove(id);
}

} // namespace

struct CThread::SRun
{
    std::thread thread;
    std::shared_ptr<SThreadState> state;
    std::mutex joinMutex; // two owners' Waits must not join at once
};

CThread::CThread(ThreadFunction function, void* userData, bool startNow)
    : m_userData(userData), m_function(function)
{
    if (startNow)
        Start(-1.0f);
}

CThread::~CThread()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    if (m_handle != nullptr && m_handle->thread.joinable())
        m_handle->thread.detach();
}

bool CThread::Start(float priority)
{
    if (m_handle != nullptr && m_handle->thread.joinable())
        m_handle->thread.detach();
    m_handle.reset();

    auto run = std::make_unique<SRun>();
    run->state = std::make_shared<SThreadState>();
    const unsigned id = AllocateThreadId();
    // Registered before the launch, so even a run that ends at once removes its entry after it was
    // added, and no stale entry stays behind.
    Registry().Add(id, run->state);
    // Known before the thread exists, so the thread itself may ask IsCurrentThread.
    m_threadId = id;
    try
    {
        // std::thread keeps its own copy of the shared pointer, so RunThread's reference to it
        // stays valid even if this object is destroyed.
        run->thread = std::thread(RunThread, run->state, m_function, m_userData, id, priority);
    }
    catch (const std::system_error&)
    {
        Registry().Remove(id);
        m_threadId = 0;
        return false;
    }

    // The reference survives the move below, since the run record only changes owner and still
    // holds the state.
    SThreadState& state = *run->state;
    m_handle = std::move(run);
    if (GetPriorityStepFromScale(priority) < 0)
        return true;
    // RunThread reports before it calls the function, so this wait does not depend on how long the
    // function takes. A false result here still leaves a running thread that the owner has to Wait
    // for.
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&state] { return state.priorityApplied; });
    return state.priorityResult;
}

bool CThread::Terminate()
{
    return false;
}

void CThread::Wait()
{
    // The thread itself must not look at the handle: Start may still be storing it.
    if (IsCurrentThread() || m_handle == nullptr)
        return;
    // A second caller blocks here until the first has joined, then finds the thread no longer
    // joinable and returns.
    std::lock_guard lock(m_handle->joinMutex);
    if (m_handle->thread.joinable())
        m_handle->thread.join();
}

unsigned CThread::GetThreadId() const
{
    return m_threadId;
}

bool CThread::IsCurrentThread() const
{
    const unsigned id = m_threadId;
    return id != 0 && id == GetCurrentThreadIdentifier();
}

// The base is told not to start, because a thread launched from its constructor could run the
// command before m_command is constructed. The start follows in the body.
CCommandThread::CCommandThread(Core::ICommand* command, bool owned, bool startNow)
    : CThread(&CCommandThread::RunCommand, command, false), m_command(command, owned)
{
    if (startNow)
        Start(-1.0f);
}

CCommandThread::~CCommandThread() = default;

bool CCommandThread::RunCommand(void* command)
{
    if (command != nullptr)
        static_cast<Core::ICommand*>(command)->Execute();
    // RunThread discards this answer.
    return false;
}

int GetPriorityStepFromScale(float priority)
{
    if (!(priority >= 0.0f)) // also NaN
        return -1;
    const float clamped = std::min(priority, 1.0f);
    // Truncation makes each step a sixth of the scale wide: 0.5 gives 3, 0.99 gives 5 (from 5.94),
    // and only 1.0 or more reaches 6.
    return static_cast<int>(clamped * 6.0f);
}

bool SetThreadPriorityFromScale(int kernelThreadId, float priority)
{
    int step = GetPriorityStepFromScale(priority);
    if (step < 0)
        return true;
    const pid_t tid = kernelThreadId != 0 ? kernelThreadId : gettid();

    if (step == kTimeCriticalStep)
    {
        sched_param realTime{};
        // The middle of the range: with Linux's limits of 1 and 99 this is 50.
        realTime.sched_priority = (sched_get_priority_min(SCHED_FIFO) + sched_get_priority_max(SCHED_FIFO)) / 2;
        if (sched_setscheduler(tid, SCHED_FIFO, &realTime) == 0)
            return true;
        if (!IsRefusal(errno))
            return false;
        ReportRefusedRaise();
        // Goes on with step 5, nice -10. If that is refused too, SetNice still answers true and
        // the nice value stays as it was.
        step = kTimeCriticalStep - 1;
    }
    else if (!LeaveRealTimePolicy(tid))
    {
        return false;
    }
    return SetNice(tid, kNiceOfStep[step]);
}

int GetCurrentRealTimePriority()
{
    return GetRealTimePriority(0);
}

int GetRealTimePriority(int kernelThreadId)
{
    sched_param param{};
    // The kernel reports priority 0 for threads under a normal policy, so no separate policy check
    // is needed.
    if (sched_getparam(kernelThreadId, &param) != 0)
        return 0;
    return param.sched_priority;
}

int GetCurrentKernelThreadId()
{
    thread_local const int t_kernelThreadId = static_cast<int>(gettid());
    return t_kernelThreadId;
}

bool SetAudioHelperThreadPriority(int kernelThreadId, int audioPriority)
{
    const pid_t tid = kernelThreadId != 0 ? kernelThreadId : gettid();
    sched_param helper{};
    // An audio priority of 50 gives 49. Priorities 1 and 0 give 0 and -1, both below SCHED_FIFO's
    // minimum of 1, so the helper takes the nice step instead.
    helper.sched_priority = audioPriority - 1;
    if (helper.sched_priority >= sched_get_priority_min(SCHED_FIFO))
    {
        if (sched_setscheduler(tid, SCHED_FIFO, &helper) == 0)
            return true;
        if (!IsRefusal(errno))
            return false;
        ReportRefusedRaise();
    }
    if (!LeaveRealTimePolicy(tid))
        return false;
    return SetNice(tid, kNiceOfStep[kTimeCriticalStep - 1]);
}

bool IsSameThreadId(unsigned a, unsigned b)
{
    return a == b;
}

unsigned GetCurrentThreadIdentifier()
{
    // Threads not started by CThread get their identifier on first request; RunThread has already
    // set it for the others.
    if (t_threadId == 0)
        t_threadId = AllocateThreadId();
    return t_threadId;
}

int GetProcessorCount()
{
    // sysconf answers -1 on failure, which becomes 1 below.
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

void WaitForThreadExit(unsigned threadId)
{
    if (threadId == 0 || threadId == GetCurrentThreadIdentifier())
        return;
    const std::shared_ptr<SThreadState> state = Registry().Find(threadId);
    if (state == nullptr)
        return;
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&state] { return state->ended; });
}

} // namespace Orvel::System
