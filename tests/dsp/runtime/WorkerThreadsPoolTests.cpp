// Worker threads and the thread pool on real threads: coalesced triggers,
// runs taken by the owner, thread limits, deletion during a run, priorities.
// Every body runs under a time limit so that a deadlock fails the program.

#include "../../datamodel/ThreadTestHelpers.h"

#include "core/threads/Thread.h"
#include "core/timers/PreciseCPUWatch.h"
#include "dsp/runtime/WorkerThread.h"
#include "dsp/runtime/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace
{

using namespace Orvel::System;
using Orvel::Tests::CCallCommand;
using Orvel::Tests::RunWithTimeout;

// A door that runs block on until it is opened.
class CGate
{
public:
    // The flag changes under the mutex, so a thread that has just checked it and is about to sleep
    // cannot miss the notification. The gate does not close again, and a later Pass returns at
    // once.
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_condition.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is checked before sleeping and after every wake-up, which covers a gate
        // opened earlier as well as a spurious wake-up.
        m_condition.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = false;
};

// Polls every millisecond and has no limit of its own, so it belongs inside RunWithTimeout, which
// ends a wait that never comes true.
void WaitUntil(const std::function<bool()>& condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(WorkerThreadsPool, TriggersCoalesceAndRunOnceWithoutThreads)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(0, 0.5f);
        std::atomic<int> runs = 0;
        std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(new CCallCommand([&] { ++runs; })));
        EXPECT_EQ(pool.GetThreadCount(), 0) << "a pool of one processor starts no thread";
        // Two triggers before any run leave one pending run. The first RunIfPending takes it on
        // this thread, and the second finds nothing.
        task->Trigger();
        task->Trigger();
        EXPECT_TRUE(task->RunIfPending());
        EXPECT_FALSE(task->RunIfPending());
        EXPECT_EQ(runs.load(), 1);
    });
}

TEST(WorkerThreadsPool, NullCommandRegistersNothing)
{
    // The limit would allow two threads, so the zero thread count below comes from the refused
    // tasks and not from the limit.
    CWorkerThreadsPool pool(2, 0.5f);
    EXPECT_EQ(pool.CreateTask(nullptr), nullptr);
    EXPECT_EQ(pool.CreateWaitableTask(nullptr), nullptr);
    EXPECT_EQ(pool.GetTaskCount(), 0);
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

TEST(WorkerThreadsPool, OwnerTakesARunThatNoThreadHasTaken)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(1, 0.5f);
        // The gate and the counters are declared before the tasks. Locals are destroyed in reverse
        // order, so the tasks go first and no run can use a gate or counter that is gone.
        CGate gate;
        std::atomic<bool> blockerRunning = false;
        std::atomic<int> ownerRuns = 0;
        std::atomic<unsigned> ranOn = 0;
        std::unique_ptr<IWaitablePoolWorkerTask> blocker(pool.CreateWaitableTask(new CCallCommand([&] {
            blockerRunning = true;
            gate.Pass();
        })));
        std::unique_ptr<IPoolWorkerTask> owned(pool.CreateTask(new CCallCommand([&] {
            ++ownerRuns;
            ranOn = GetCurrentThreadIdentifier();
        })));
        // Makes the single pool thread do one more run at the end, which gives it the chance to
        // look at the task the owner has already run.
        std::unique_ptr<IWaitablePoolWorkerTask> marker(pool.CreateWaitableTask(new CCallCommand([] {})));
        EXPECT_EQ(pool.GetThreadCount(), 1);

        blocker->Trigger();
        // The only thread has to be held by the blocker first. Otherwise it could take the owned
        // task before this thread does.
        WaitUntil([&] { return blockerRunning.load(); });
        owned->Trigger();
        EXPECT_TRUE(owned->RunIfPending());
        // Compares thread identifiers to show that the run took place on the calling thread.
        EXPECT_EQ(ranOn.load(), GetCurrentThreadIdentifier());
        // The order matters: the gate frees the thread, the blocker's run ends, and the marker's
        // run shows that the thread went on to look for work. After that the owned task must still
        // have run just once.
        gate.Open();
        blocker->Wait();
        marker->Trigger();
        marker->Wait();
        EXPECT_EQ(ownerRuns.load(), 1) << "the pool thread woken for that trigger found nothing pending";
    });
}

TEST(WorkerThreadsPool, ThreadsFollowTheTasksUpToTheLimit)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(3, 0.5f);
        std::atomic<int> runs = 0;
        std::vector<std::unique_ptr<IWaitablePoolWorkerTask>> tasks;
        for (int i = 0; i < 5; ++i)
            tasks.emplace_back(pool.CreateWaitableTask(new CCallCommand([&] { ++runs; })));
        // Five tasks but a limit of 3, so the pool stops at three threads. These serve all five
        // tasks.
        EXPECT_EQ(pool.GetThreadCount(), 3);
        // All tasks are triggered before the first wait, so more runs are pending than there are
        // threads.
        for (auto& task : tasks)
            task->Trigger();
        for (auto& task : tasks)
            task->Wait();
        EXPECT_EQ(runs.load(), 5);
        // Deleting the last task ends the threads as well. The pool stays usable, and the next
        // task starts a single thread again.
        tasks.clear();
        EXPECT_EQ(pool.GetThreadCount(), 0);
        EXPECT_EQ(pool.GetTaskCount(), 0);
        tasks.emplace_back(pool.CreateWaitableTask(new CCallCommand([&] { ++runs; })));
        EXPECT_EQ(pool.GetThreadCount(), 1);
        tasks[0]->Trigger();
        tasks[0]->Wait();
        EXPECT_EQ(runs.load(), 6);
    });
}

TEST(WorkerThreadsPool, AStandbyThreadServesTriggersWhileTheOtherIsHeld)
{
    RunWithTimeout([] {
        for (const int standby : {0, 1})
        {
            SCOPED_TRACE(standby);
            // The third argument is the number of standby threads. The same steps run without one
            // and with one, so the difference comes from the standby thread alone.
            CWorkerThreadsPool pool(1, 0.5f, standby);
            CGate gate;
            std::atomic<bool> blockerRunning = false;
            std::atomic<int> workerRuns = 0;
            std::unique_ptr<IWaitablePoolWorkerTask> blocker(pool.CreateWaitableTask(new CCallCommand([&] {
                blockerRunning = true;
                gate.Pass();
            })));
            std::unique_ptr<IWaitablePoolWorkerTask> worker(
                pool.CreateWaitableTask(new CCallCommand([&] { ++workerRuns; })));
            EXPECT_EQ(pool.GetThreadCount(), 1 + standby) << "the limit holds for task threads, standby comes on top";

            // The posts are compared as a difference from here. Two triggers follow, and each
            // posts to 1 + standby threads: 2 posts without a standby thread, 4 with one.
            const std::uint64_t postsBefore = pool.GetTriggerPostCount();
            blocker->Trigger();
            // Makes sure that the blocker holds its thread before the worker is triggered.
            WaitUntil([&] { return blockerRunning.load(); });
            worker->Trigger();
            EXPECT_EQ(pool.GetTriggerPostCount() - postsBefore, std::uint64_t(2 * (1 + standby)))
                << "every trigger wakes the standby thread too";
            if (standby > 0)
            {
                worker->Wait();
                EXPECT_EQ(workerRuns.load(), 1);
            }
            else
            {
                // Gives a wrong run time to show up; a run cannot take place here while the gate
                // is closed.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                EXPECT_EQ(workerRuns.load(), 0) << "the only thread is held";
            }
            gate.Open();
            // Without a standby thread the worker runs only after the gate is open, so its wait
            // comes here. With one, that run was already waited for above.
            blocker->Wait();
            if (standby == 0)
                worker->Wait();
            EXPECT_EQ(workerRuns.load(), 1);
        }
        CWorkerThreadsPool pool(1, 0.5f, 1);
        EXPECT_EQ(pool.GetThreadCount(), 0) << "standby threads start with the first task";
        std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(new CCallCommand([] {})));
        // One task thread plus one standby thread. Both end with the task.
        EXPECT_EQ(pool.GetThreadCount(), 2);
        task.reset();
        EXPECT_EQ(pool.GetThreadCount(), 0);
    });
}

TEST(WorkerThreadsPool, WithStandbyThreadsATaskStillRunsOnceAtATime)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(1, 0.5f, 2);
        std::atomic<bool> inRun = false;
        std::atomic<int> overlaps = 0;
        std::atomic<int> runs = 0;
        std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(new CCallCommand([&] {
            // The exchange returns the old value, so true means that another thread is inside the
            // command at the same moment.
            if (inRun.exchange(true))
                ++overlaps;
            ++runs;
            // Gives up the processor inside the run, which leaves other threads more chance to
            // enter while the flag is set.
            std::this_thread::yield();
            inRun = false;
        })));
        EXPECT_EQ(pool.GetThreadCount(), 3);
        // Triggers during runs: with three threads woken each time, the others
        // find the task pending or running and must wait their turn.
        std::thread storm([&] {
            // These triggers are not waited for, so many of them merge into a run that is already
            // pending.
            for (int k = 0; k < 2000; ++k)
                task->Trigger();
        });
        storm.join();
        WaitUntil([&] { return !inRun.load() && runs.load() > 0; });
        for (int k = 0; k < 300; ++k)
        {
            task->Trigger();
            task->Wait();
        }
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_GE(runs.load(), 300);
        // A trigger causes at most one run, so 2000 + 300 = 2300 is the upper bound. How many of
        // the first 2000 merge depends on scheduling.
        EXPECT_LE(runs.load(), 2300);
    });
}

TEST(WorkerThreadsPool, DeletingATaskWaitsForItsRun)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(1, 0.5f);
        CGate gate;
        std::atomic<bool> running = false;
        std::atomic<bool> finished = false;
        std::atomic<bool> deleted = false;
        // A raw pointer, because the deletion itself is under test and happens on another thread.
        IPoolWorkerTask* task = pool.CreateTask(new CCallCommand([&] {
            running = true;
            gate.Pass();
            finished = true;
        }));
        task->Trigger();
        // The run has to be inside the gate before the deletion starts; a run that was still
        // pending would be a different case.
        WaitUntil([&] { return running.load(); });
        std::thread deleter([&] {
            delete task;
            EXPECT_TRUE(finished.load()) << "deletion returned before the run ended";
            deleted = true;
        });
        // Leaves the deleting thread time to reach the delete. It must still be blocked
        // afterwards, since the run cannot end yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(deleted.load());
        // Opening the gate has to come before the join: the deletion waits for the run and the run
        // waits for the gate, so the other order would hang.
        gate.Open();
        deleter.join();
        EXPECT_TRUE(deleted.load());
    });
}

TEST(WorkerThreadsPool, PendingTasksAreServedInTurnFromManyThreads)
{
    RunWithTimeout([] {
        // Two threads for four tasks, so a task often has to wait its turn while others are
        // served.
        CWorkerThreadsPool pool(2, 0.5f);
        std::atomic<int> runs[4] = {};
        std::vector<std::unique_ptr<IWaitablePoolWorkerTask>> tasks;
        for (int i = 0; i < 4; ++i)
            tasks.emplace_back(pool.CreateWaitableTask(new CCallCommand([&runs, i] { ++runs[i]; })));
        std::vector<std::thread> triggers;
        for (int t = 0; t < 4; ++t)
            triggers.emplace_back([&tasks, t] {
                for (int k = 0; k < 200; ++k)
                {
                    // Each thread uses its own task and waits after every trigger. No two triggers
                    // can merge that way, which makes the count exactly 200 for each task.
                    tasks[static_cast<std::size_t>(t)]->Trigger();
                    tasks[static_cast<std::size_t>(t)]->Wait();
                }
            });
        for (auto& thread : triggers)
            thread.join();
        for (auto& count : runs)
            EXPECT_EQ(count.load(), 200);
    });
}

TEST(WorkerThreadsPool, ProcessWidePoolsAndARefusedPriorityRaise)
{
    RunWithTimeout([] {
        // The two pools differ by one thread: on a machine with eight processors the limits are 7
        // and 8, and with a single processor the first limit is 0.
        EXPECT_EQ(GetDSPWorkerThreadsPool().GetThreadLimit(), GetProcessorCount() - 1);
        EXPECT_EQ(GetBackgroundWorkerThreadsPool().GetThreadLimit(), GetProcessorCount());
        // Priority 1.0 makes helpers of the audio thread; triggered from a
        // normal thread they ask for the highest nice step, which an
        // unprivileged process is refused: the thread runs all the same.
        CWorkerThreadsPool pool(1, 1.0f);
        std::atomic<int> runs = 0;
        std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(new CCallCommand([&] { ++runs; })));
        task->Trigger();
        EXPECT_TRUE(task->Wait());
        EXPECT_EQ(runs.load(), 1);
    });
}

// One millisecond in nanoseconds, the unit of the times and tolerances passed to ExpectTriggerAt.
constexpr std::int64_t kMs = 1'000'000;

// Reads the clock that the expected trigger times below are measured on.
std::int64_t MonotonicNow()
{
    return CPreciseCPUWatch::ReadCounter();
}

// Tasks whose triggers are expected (one or two at once, as the two channels
// of a stereo convolver): after a first trigger, which no thread watched for
// and so woke one, one thread watches, and the expected triggers are served
// with no post, also those that come while the watcher runs another task.
TEST(WorkerThreadsPool, ExpectedTriggersAreServedByTheWatcherWithoutAPost)
{
    RunWithTimeout([] {
        for (int expected : {1, 2})
        {
            CWorkerThreadsPool pool(3, 0.5f);
            std::atomic<int> runs = 0;
            std::vector<std::unique_ptr<IWaitablePoolWorkerTask>> tasks;
            for (int i = 0; i < expected; ++i)
                tasks.emplace_back(pool.CreateWaitableTask(new CCallCommand([&] { ++runs; })));
            // A window that opens at once and lasts far longer than the test.
            for (auto& task : tasks)
                task->ExpectTriggerAt(MonotonicNow() + 100 * kMs, 60'000 * kMs);
            // Only the first task is triggered, whether one or two are expected. No thread watches
            // yet, so this one trigger makes the one post counted in this test.
            tasks[0]->Trigger();
            tasks[0]->Wait();
            EXPECT_EQ(pool.GetTriggerPostCount(), 1u);
            // The rounds must not start before a thread watches, since a trigger before that would
            // need a post of its own.
            WaitUntil([&] { return pool.GetWatchingThreadCount() == 1; });
            for (int round = 0; round < 3; ++round)
            {
                // All triggers come before the waits, so with two tasks the second can arrive
                // while the watcher is busy with the first.
                for (auto& task : tasks)
                    task->Trigger();
                for (auto& task : tasks)
                    task->Wait();
                EXPECT_EQ(pool.GetWatchingThreadCount(), 1);
            }
            // One run from the first trigger and three rounds of one or two: 4 runs for one task,
            // 7 for two.
            EXPECT_EQ(runs.load(), 1 + 3 * expected);
            EXPECT_EQ(pool.GetTriggerPostCount(), 1u) << expected << " task(s): a watched trigger wakes nobody";
        }
    });
}

// A wrong expectation costs a post, never a run: the trigger comes long
// before the window, long after it, or the window lies in the past.
TEST(WorkerThreadsPool, TriggersOutsideTheExpectedWindowStillWakeAThread)
{
    RunWithTimeout([] {
        struct Case
        {
            const char* name;
            std::int64_t expectedIn; // from the first run, ns
            std::int64_t tolerance;
            std::int64_t triggerIn; // from the first run, ns
        };
        // The first window lies a minute ahead and the second a second in the past, and both are
        // triggered at once. The third spans 1.9 to 2.1 ms and is triggered at 30 ms, long after
        // it has closed.
        const Case cases[] = {
            {"far ahead", 60'000 * kMs, kMs, 0},
            {"in the past", -1'000 * kMs, kMs, 0},
            {"missed", 2 * kMs, kMs / 10, 30 * kMs},
        };
        for (const Case& c : cases)
        {
            CWorkerThreadsPool pool(2, 0.5f);
            std::atomic<int> runs = 0;
            std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(new CCallCommand([&] { ++runs; })));
            const std::int64_t start = MonotonicNow();
            task->ExpectTriggerAt(start + c.expectedIn, c.tolerance);
            task->Trigger();
            task->Wait();
            // Sleeps for what is left until the trigger time. For the cases with 0 that moment has
            // already passed and the call returns at once.
            std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                          std::chrono::nanoseconds(start + c.triggerIn - MonotonicNow()));
            // No thread may be watching when the second trigger comes. It then needs its own post,
            // which makes two posts for two runs.
            WaitUntil([&] { return pool.GetWatchingThreadCount() == 0; });
            task->Trigger();
            EXPECT_TRUE(task->Wait());
            EXPECT_EQ(runs.load(), 2) << c.name;
            EXPECT_EQ(pool.GetTriggerPostCount(), 2u) << c.name;
        }
    });
}

// Triggers just before, in and just after short windows, from a thread that
// also runs some itself: a trigger that counted on a watcher leaving at that
// moment would never run, and the wait would hang.
TEST(WorkerThreadsPool, TriggersAtTheEdgesOfWatchWindowsAreNeverLost)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(2, 0.5f);
        std::atomic<int> runs = 0;
        std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(new CCallCommand([&] { ++runs; })));
        // A fixed seed, so every execution draws the same sequence of offsets; the thread timing
        // still varies.
        std::mt19937 random(7u);
        std::uniform_int_distribution<std::int64_t> offset(0, 400'000);
        constexpr int kRounds = 600;
        int ranHere = 0; // the owner takes some runs itself, as the convolver does
        for (int round = 0; round < kRounds; ++round)
        {
            const std::int64_t now = MonotonicNow();
            // The window is centred up to 0.4 ms ahead and reaches at most 50 µs to either side.
            // The trigger time is drawn separately from the same 0.4 ms, so it falls before,
            // inside or after the window.
            task->ExpectTriggerAt(now + offset(random), offset(random) / 8);
            const std::int64_t triggerAt = now + offset(random);
            // Yields instead of sleeping, because a sleep could easily overshoot a window that is
            // at most 100 µs wide.
            while (MonotonicNow() < triggerAt)
                std::this_thread::yield();
            task->Trigger();
            // A run taken here also signals: the wait below consumes it.
            if (round % 5 == 0)
                ranHere += task->RunIfPending() ? 1 : 0;
            // Each trigger is followed by one wait, wherever the run took place. Triggers of
            // different rounds cannot merge then, and the runs add up to the number of rounds.
            EXPECT_TRUE(task->Wait());
        }
        EXPECT_EQ(runs.load(), kRounds);
        // The owner tries in every fifth round, 120 times in all, and may lose the race to a pool
        // thread. One success is enough to show that both ways were used.
        EXPECT_GT(ranHere, 0);
    });
}

// After its window a watching thread goes back to sleep: an idle pool polls no more.
TEST(WorkerThreadsPool, AfterTheWindowAnIdlePoolsThreadsSleep)
{
    RunWithTimeout([] {
        CWorkerThreadsPool pool(3, 0.5f);
        std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(new CCallCommand([] {})));
        // The window reaches from now to 200 ms ahead, so a thread starts watching after the first
        // run and stops without a second trigger.
        task->ExpectTriggerAt(MonotonicNow() + 100 * kMs, 100 * kMs);
        task->Trigger();
        task->Wait();
        // Both waits are needed: the count is also 0 before watching begins, so waiting for 0
        // alone could end too early.
        WaitUntil([&] { return pool.GetWatchingThreadCount() == 1; });
        WaitUntil([&] { return pool.GetWatchingThreadCount() == 0; });
        // Read once nobody watches. A thread that still polled would raise the count during the 50
        // ms below.
        const std::uint64_t steps = pool.GetWatchStepCount();
        EXPECT_GT(steps, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(pool.GetWatchStepCount(), steps);
        EXPECT_EQ(pool.GetWatchingThreadCount(), 0);
    });
}

// Starts with values that match none of the expected cases, so a command that did not run cannot
// pass the checks.
struct SSchedulingSeen
{
    int policy = -1;
    int priority = -1;
};

// On Linux an id of 0 means the calling thread. Called from within a command, it reports the pool
// thread that runs the command.
SSchedulingSeen SchedulingOfCallingThread()
{
    sched_param param{};
    sched_getparam(0, &param);
    return {sched_getscheduler(0), param.sched_priority};
}

// Triggers the task from a thread at real-time priority `priority` (0: normal)
// and waits for the run; false when the system refuses the priority.
bool TriggerFromThreadAt(int priority, IWaitablePoolWorkerTask& task)
{
    bool granted = true;
    // A thread of its own carries the priority, so the test's thread keeps its scheduling. The
    // join below also makes the result written inside visible here.
    std::thread caller([&] {
        sched_param param{};
        param.sched_priority = priority;
        if (priority > 0)
            granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        // When the priority is refused the task is not triggered at all, since the run would then
        // say nothing about the wanted caller.
        if (granted)
        {
            task.Trigger();
            task.Wait();
        }
    });
    caller.join();
    return granted;
}

TEST(WorkerThreadsPool, AudioHelpersRunJustBelowTheThreadThatTriggersThem)
{
    RunWithTimeout([] {
        // Each row gives the pool's priority, the caller's real-time priority, and the policy and
        // priority expected in the helper. A caller at 30 gives a helper at 29, while a caller at
        // 1 leaves no real-time step below it, so the helper runs as a normal thread.
        struct Case
        {
            float poolPriority;
            int callerPriority;
            int policy;
            int priority;
        };
        // In this order, so that the helper must follow each change.
        const Case cases[] = {
            {1.0f, 30, SCHED_FIFO, 29}, {1.0f, 5, SCHED_FIFO, 4},   {1.0f, 0, SCHED_OTHER, 0},
            {1.0f, 20, SCHED_FIFO, 19}, {1.0f, 1, SCHED_OTHER, 0},  // nothing below the lowest
            {0.5f, 30, SCHED_OTHER, 0},                             // not an audio helper
        };
        for (const Case& c : cases)
        {
            CWorkerThreadsPool pool(1, c.poolPriority);
            SSchedulingSeen seen;
            std::unique_ptr<IWaitablePoolWorkerTask> task(
                pool.CreateWaitableTask(new CCallCommand([&] { seen = SchedulingOfCallingThread(); })));
            // Real-time priorities usually need a privilege. Without it the test is skipped, and
            // the return also leaves out the second half.
            if (!TriggerFromThreadAt(c.callerPriority, *task))
                GTEST_SKIP() << "the system refuses real-time priorities";
            EXPECT_EQ(seen.policy, c.policy) << c.poolPriority << " " << c.callerPriority;
            EXPECT_EQ(seen.priority, c.priority) << c.poolPriority << " " << c.callerPriority;
        }

        // One pool whose helper follows the audio thread through changes.
        CWorkerThreadsPool pool(1, 1.0f);
        SSchedulingSeen seen;
        std::unique_ptr<IWaitablePoolWorkerTask> task(
            pool.CreateWaitableTask(new CCallCommand([&] { seen = SchedulingOfCallingThread(); })));
        for (const Case& c : cases)
        {
            if (c.poolPriority != 1.0f)
                continue;
            // The system granted these priorities in the first loop, so a refusal here is a
            // failure and no reason to skip.
            ASSERT_TRUE(TriggerFromThreadAt(c.callerPriority, *task));
            EXPECT_EQ(seen.policy, c.policy) << c.callerPriority;
            EXPECT_EQ(seen.priority, c.priority) << c.callerPriority;
        }
    });
}

TEST(WorkerThread, TriggerStopAndStart)
{
    RunWithTimeout([] {
        std::atomic<int> runs = 0;
        // Declared before the worker, so that the worker is destroyed first and its command does
        // not outlive the gate.
        CGate gate;
        CWorkerThread worker(1.0f, false);
        worker.SetCommand(new CCallCommand([&] {
            ++runs;
            // Holds the first run alone; later runs pass without touching the gate.
            if (runs.load() == 1)
                gate.Pass();
        }));
        worker.Stop(); // stopped: nothing
        worker.Trigger();
        EXPECT_EQ(runs.load(), 0);
        worker.Start(); // the trigger made while stopped runs now
        // The first run must have begun before the next two triggers. Otherwise they could merge
        // with the first one, and a second run would not come.
        WaitUntil([&] { return runs.load() == 1; });
        worker.Trigger();
        worker.Trigger();
        gate.Open();
        WaitUntil([&] { return runs.load() >= 2; });
        // The exact count is checked after Stop, when no further run can raise it: one held run
        // and one for the two merged triggers.
        worker.Stop();
        EXPECT_EQ(runs.load(), 2) << "triggers during a run coalesce into one";
        EXPECT_FALSE(worker.IsRunning());
        // Stopping a worker that is already stopped returns without waiting for anything.
        worker.Stop();
    });
}

TEST(WorkerThread, SetCommandReplacesAndOwns)
{
    RunWithTimeout([] {
        std::atomic<int> first = 0, second = 0;
        // Declared before the worker because the worker does not own it and may use it until it is
        // destroyed.
        CCallCommand borrowed([&] { ++second; });
        // With true as the second argument the worker serves triggers without a call of Start.
        CWorkerThread worker(0.5f, true);
        worker.SetCommand(new CCallCommand([&] { ++first; }));
        worker.SetCommand(&borrowed, false); // the owned one is deleted (leak check)
        worker.Trigger();
        WaitUntil([&] { return second.load() == 1; });
        // The first command was replaced before any trigger, so it must not have run.
        EXPECT_EQ(first.load(), 0);
    });
}

} // namespace
