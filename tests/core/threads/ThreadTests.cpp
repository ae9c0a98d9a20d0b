/*
 * Runs CThread, CCommandThread and the thread identifier functions against real threads. A thread
 * function gets a void pointer to a probe on the test's stack, writes what it sees there, and the
 * test reads it after Wait, so a probe has to live until its thread has ended. Events inside some
 * probes hold a thread at a known point while the test looks at its state from outside.
 */
#include "core/base/Command.h"
#include "core/threads/SyncEvents.h"
#include "core/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
using Orvel::Core::ICommand;
using Orvel::System::CCommandThread;
using Orvel::System::CEvent;
using Orvel::System::CThread;
using Orvel::System::GetCurrentThreadIdentifier;
using Orvel::System::GetPriorityStepFromScale;
using Orvel::System::GetProcessorCount;
using Orvel::System::IsSameThreadId;
using Orvel::System::WaitForThreadExit;
using namespace std::chrono_literals;

TEST(ThreadPriority, ScaleMapsToSevenSteps)
{
    struct Case
    {
        float priority;
        int step;
    };
    // The steps follow the whole part of priority x 6, capped at 6: 0.49 gives 2.94 and so step 2,
    // 0.5 gives exactly 3, and 7.3 ends at 6. Negative values and NaN give -1.
    const Case cases[] = {
        {-1.0f, -1}, {-0.001f, -1}, {std::nanf(""), -1}, // left unchanged
        {0.0f, 0},   {0.16f, 0},                         // idle
        {1.0f / 6.0f, 1}, {0.2f, 1},                     // lowest
        {0.34f, 2},  {0.49f, 2},                         // below normal
        {0.5f, 3},   {0.66f, 3},                         // normal
        {0.7f, 4},   {0.8f, 4},                          // above normal
        {0.84f, 5},  {0.99f, 5},                         // highest
        {1.0f, 6},   {7.3f, 6},                          // time-critical
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPriorityStepFromScale(c.priority), c.step) << c.priority;
}

// Written by the started thread and read after Wait, so plain fields are enough. The policy starts
// at -1, which no scheduling policy uses, and ran tells a real nice value of 0 from a function
// that did not run.
struct SPriorityProbe
{
    int nice = 0;
    int policy = -1;
    bool ran = false;
};

bool ReadOwnPriority(void* data)
{
    auto* probe = static_cast<SPriorityProbe*>(data);
    errno = 0;
    // On Linux the nice value belongs to the single thread, and PRIO_PROCESS accepts a thread id.
    // The process id would read the main thread's value instead.
    probe->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    probe->policy = sched_getscheduler(0);
    probe->ran = true;
    return true;
}

TEST(ThreadPriority, StartAppliesTheStepBeforeTheFunctionRuns)
{
    // A lowering is always allowed; a raise may be refused, and the thread then
    // keeps the priority it inherited.
    const int inherited = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    struct Case
    {
        float priority;
        int nice;
    };
    // One priority for each step from 0 to 5 with its nice value: 0.4 x 6 is 2.4, so step 2 and
    // nice 5. Step 6 asks for a real-time policy and has its own test.
    const Case cases[] = {{0.0f, 19}, {0.2f, 10}, {0.4f, 5}, {0.5f, 0}, {0.7f, -5}, {0.9f, -10}};
    for (const Case& c : cases)
    {
        SPriorityProbe probe;
        CThread thread(&ReadOwnPriority, &probe, false);
        ASSERT_TRUE(thread.Start(c.priority)) << c.priority;
        thread.Wait();
        ASSERT_TRUE(probe.ran);
        EXPECT_EQ(probe.policy, SCHED_OTHER);
        // A higher nice value is a lower priority. With an inherited value of 0, priority 0.2 must
        // give exactly 10, while 0.7 may give -5 or, if refused, stay at 0.
        if (c.nice >= inherited)
            EXPECT_EQ(probe.nice, c.nice) << c.priority;
        else
            EXPECT_TRUE(probe.nice == c.nice || probe.nice == inherited) << c.priority << " got " << probe.nice;
    }

    SPriorityProbe unchanged;
    CThread thread(&ReadOwnPriority, &unchanged, false);
    ASSERT_TRUE(thread.Start(-1.0f));
    thread.Wait();
    EXPECT_EQ(unchanged.nice, inherited);
}

TEST(ThreadPriority, TimeCriticalStartSucceedsWhetherOrNotTheSystemGrantsIt)
{
    SPriorityProbe probe;
    CThread thread(&ReadOwnPriority, &probe, false);
    EXPECT_TRUE(thread.Start(1.0f));
    thread.Wait();
    ASSERT_TRUE(probe.ran);
    // Granted: real-time; refused: the highest nice step or what it inherited.
    EXPECT_TRUE(probe.policy == SCHED_FIFO || probe.policy == SCHED_OTHER);
}

struct SLifecycleProbe
{
    // Filled in after construction, because the thread object needs the probe's address first. It
    // must be set before Start, as the thread function dereferences it.
    CThread* thread = nullptr;
    // A manual-reset event: after one Set it stays set, so the first run blocks here until
    // released and the restarted run passes straight through.
    CEvent release{false};
    std::atomic<bool> sawItself = false;
    std::atomic<unsigned> identifier = 0;
    std::atomic<int> runs = 0;
};

bool RunLifecycleProbe(void* data)
{
    auto* probe = static_cast<SLifecycleProbe*>(data);
    probe->identifier = GetCurrentThreadIdentifier();
    // Holds only if the thread object already knows the new thread's id when the function begins,
    // not merely when Start returns to its caller.
    probe->sawItself = probe->thread->IsCurrentThread() && probe->thread->GetThreadId() == probe->identifier;
    probe->thread->Wait(); // on itself: returns instead of waiting forever
    probe->release.Wait(-1);
    ++probe->runs;
    return true;
}

TEST(Thread, LifecycleFromCreationToRestart)
{
    SLifecycleProbe probe;
    CThread thread(&RunLifecycleProbe, &probe, false);
    probe.thread = &thread;
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.IsCurrentThread()) << "not started, also not on the creating thread";
    thread.Wait(); // nothing started: returns at once

    ASSERT_TRUE(thread.Start(-1.0f));
    const unsigned firstId = thread.GetThreadId();
    EXPECT_NE(firstId, 0u);
    EXPECT_FALSE(thread.IsCurrentThread());
    // Checked while the thread is held at the release event, so a termination that did take effect
    // would show up later as a missing run.
    EXPECT_FALSE(thread.Terminate()) << "no forced termination on this system";

    probe.release.Set();
    thread.Wait();
    EXPECT_EQ(probe.runs, 1) << "Terminate left the thread running to its end";
    EXPECT_TRUE(probe.sawItself);
    EXPECT_EQ(probe.identifier, firstId);
    EXPECT_EQ(thread.GetThreadId(), firstId) << "kept after the end";

    ASSERT_TRUE(thread.Start(-1.0f));
    thread.Wait();
    EXPECT_EQ(probe.runs, 2);
    EXPECT_NE(thread.GetThreadId(), firstId);
}

bool CountRun(void* data)
{
    ++*static_cast<std::atomic<int>*>(data);
    return false;
}

TEST(Thread, StartNowAndNoFunction)
{
    std::atomic<int> runs = 0;
    // With true as the last argument the constructor starts the thread itself, so the id is set
    // without a call to Start.
    CThread started(&CountRun, &runs, true);
    EXPECT_NE(started.GetThreadId(), 0u);
    started.Wait();
    EXPECT_EQ(runs, 1);

    // Without a function the thread still starts successfully, and Wait still returns.
    CThread empty(nullptr, nullptr, false);
    EXPECT_TRUE(empty.Start(-1.0f));
    empty.Wait();
}

struct SBlockingProbe
{
    CEvent started{false};
    CEvent release{false};
    std::atomic<int> runs = 0;
};

bool BlockUntilReleased(void* data)
{
    auto* probe = static_cast<SBlockingProbe*>(data);
    probe->started.Set();
    probe->release.Wait(-1);
    ++probe->runs;
    return true;
}

TEST(Thread, OutlivesItsObjectAndCanBeWaitedForById)
{
    SBlockingProbe probe;
    auto* thread = new CThread(&BlockUntilReleased, &probe, false);
    ASSERT_TRUE(thread->Start(-1.0f));
    const unsigned id = thread->GetThreadId();
    // Once this returns, the thread is inside its function and can go no further than the release
    // event, so the object is deleted while its thread is running.
    ASSERT_TRUE(probe.started.Wait(-1));
    delete thread; // neither waits nor ends the thread

    std::atomic<bool> waited = false;
    // The wait by id happens on a helper thread, which lets the test see that it has not returned
    // yet. The id was copied before the deletion, since the object can no longer be asked.
    std::thread waiter([&] {
        WaitForThreadExit(id);
        waited = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(waited) << "the thread is still blocked";

    probe.release.Set();
    waiter.join();
    EXPECT_EQ(probe.runs, 1);

    WaitForThreadExit(id);                           // ended: returns at once
    WaitForThreadExit(0);                            // unknown
    WaitForThreadExit(GetCurrentThreadIdentifier()); // itself: would never end
}

TEST(ThreadIdentifiers, AreNonZeroStableAndDistinctPerThread)
{
    const unsigned mine = GetCurrentThreadIdentifier();
    EXPECT_NE(mine, 0u);
    EXPECT_TRUE(IsSameThreadId(mine, GetCurrentThreadIdentifier()));

    unsigned other = 0;
    // The join comes before the read, so a plain variable will do. The calling thread is alive
    // throughout, so its id cannot have been reused for the other one.
    std::thread([&] { other = GetCurrentThreadIdentifier(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_FALSE(IsSameThreadId(mine, other));

    EXPECT_GE(GetProcessorCount(), 1);
}

// Counts into atomics owned by the test, so the destruction count can still be read after the
// command itself has been deleted.
class CThreadCountingCommand : public ICommand
{
public:
    CThreadCountingCommand(std::atomic<int>& executions, std::atomic<int>& destructions)
        : m_executions(executions), m_destructions(destructions)
    {
    }
    ~CThreadCountingCommand() override { ++m_destructions; }
    void Execute() override { ++m_executions; }

private:
    std::atomic<int>& m_executions;
    std::atomic<int>& m_destructions;
};

TEST(CommandThread, RunsItsCommandAndDeletesItOnlyWhenOwned)
{
    struct Case
    {
        bool owned;
        bool startNow;
        int destructionsAfter;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 1}, {false, false, 0}};
    for (const Case& c : cases)
    {
        std::atomic<int> executions = 0;
        std::atomic<int> destructions = 0;
        auto* command = new CThreadCountingCommand(executions, destructions);
        {
            // The inner scope ends the thread object before the last check. An owned command is
            // deleted there and not when its run finishes: after Wait the destruction count is
            // still 0, after the brace it is 1.
            CCommandThread thread(command, c.owned, c.startNow);
            if (!c.startNow)
            {
                EXPECT_EQ(thread.GetThreadId(), 0u);
                ASSERT_TRUE(thread.Start(0.5f));
            }
            thread.Wait();
            EXPECT_EQ(executions, 1);
            EXPECT_EQ(destructions, 0) << "alive while the thread object lives";
        }
        EXPECT_EQ(destructions, c.destructionsAfter) << "owned " << c.owned;
        // A command that was not handed over still belongs to the test, which deletes it once the
        // thread object is gone.
        if (!c.owned)
            delete command;
    }
}

} // namespace
