/*
 * Tests the command objects, which bind a target and a member function, and the asynchronous
 * command, which posts its call to an IThreadInvoker. The synchronous tests run commands through
 * their abstract interfaces and read the effect from CTarget's fields. The wrapper tests count
 * runs and deletions to pin down who owns a stored argument. For the asynchronous test,
 * CQueueInvoker holds posted commands back until Open is called, and Drain then waits for the
 * worker, so the test can look at the state before and after without sleeping.
 */
#include "core/threads/AsyncCommand.h"
#include "core/base/Command.h"
#include "core/threads/ThreadInvoker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace
{
using Orvel::Core::ICommand;
using Orvel::Core::TArgCommand;
using Orvel::Core::TArgCommandWrapper;
using Orvel::Core::TArgReturnCommand;
using Orvel::Core::TCommand;
using Orvel::Core::TConstArgCommand;
using Orvel::Core::TConstCommand;
using Orvel::Core::TIArgCommand;
using Orvel::Core::TIArgReturnCommand;
using Orvel::Core::TIReturnCommand;
using Orvel::Core::TReturnCommand;
using Orvel::System::IThreadInvoker;
using Orvel::System::TAsyncCommand;

// A target with one method for each command signature. `calls` is both a counter and the limit
// that Longer compares with, so the order of calls in a test affects later results.
class CTarget
{
public:
    void Touch() { ++calls; }
    void Report() const { ++constCalls; }
    int Next() { return ++calls; }
    void Add(int amount) { calls += amount; }
    void Remember(const std::string& text) const { lastText = text; }
    bool Longer(const std::string& text) { return static_cast<int>(text.size()) > calls; }
    void RunCommand(ICommand* command) { command->Execute(); }

    int calls = 0;
    // Mutable, so that the const methods can leave a trace for the test to read.
    mutable int constCalls = 0;
    mutable std::string lastText;
};

TEST(CommandTest, EachFormCallsItsTargetThroughItsInterface)
{
    CTarget target;

    std::unique_ptr<ICommand> plain(new TCommand<CTarget>(&target, &CTarget::Touch));
    plain->Execute();
    plain->Execute();
    EXPECT_EQ(target.calls, 2);

    std::unique_ptr<ICommand> constant(new TConstCommand<CTarget>(&target, &CTarget::Report));
    constant->Execute();
    EXPECT_EQ(target.constCalls, 1);

    std::unique_ptr<TIReturnCommand<int>> returning(new TReturnCommand<CTarget, int>(&target, &CTarget::Next));
    // Touch has already run twice, so Next counts up to 3 and returns it. Adding 10 below then
    // gives 13.
    EXPECT_EQ(returning->Execute(), 3);

    std::unique_ptr<TIArgCommand<int>> withArg(new TArgCommand<CTarget, int>(&target, &CTarget::Add));
    withArg->Execute(10);
    EXPECT_EQ(target.calls, 13);

    std::unique_ptr<TIArgCommand<const std::string&>> constWithArg(
        new TConstArgCommand<CTarget, const std::string&>(&target, &CTarget::Remember));
    constWithArg->Execute("hello");
    EXPECT_EQ(target.lastText, "hello");

    std::unique_ptr<TIArgReturnCommand<bool, const std::string&>> argReturn(
        new TArgReturnCommand<CTarget, bool, const std::string&>(&target, &CTarget::Longer));
    // The limit is 13 by now: "short" has 5 characters and fails, the text of 20 passes.
    EXPECT_FALSE(argReturn->Execute("short"));
    EXPECT_TRUE(argReturn->Execute(std::string(20, 'x')));
}

// A null target or a null method turns Execute into a no-op for the two argument commands. The
// target's fields must keep their initial values.
TEST(CommandTest, ArgCommandsWithoutTargetOrMethodDoNothing)
{
    CTarget target;
    TArgCommand<CTarget, int> noTarget(nullptr, &CTarget::Add);
    TArgCommand<CTarget, int> noMethod(&target, nullptr);
    TConstArgCommand<CTarget, const std::string&> constNoTarget(nullptr, &CTarget::Remember);
    TConstArgCommand<CTarget, const std::string&> constNoMethod(&target, nullptr);

    noTarget.Execute(5);
    noMethod.Execute(5);
    constNoTarget.Execute("x");
    constNoMethod.Execute("x");

    EXPECT_EQ(target.calls, 0);
    EXPECT_EQ(target.lastText, "");
}

// Counts its own destruction and runs.
class CCountedCommand : public ICommand
{
public:
    CCountedCommand(int& runs, int& deletions) : m_runs(runs), m_deletions(deletions) {}
    ~CCountedCommand() override { ++m_deletions; }
    void Execute() override { ++m_runs; }

private:
    // References to counters outside the object, because the deletion count is read after the
    // command itself is gone. The counters must outlive it.
    int& m_runs;
    int& m_deletions;
};

TEST(CommandWrapperTest, RunsTheArgumentCommandWithTheStoredArgument)
{
    CTarget target;
    using CAdd = TArgCommand<CTarget, int>;
    TArgCommandWrapper<CAdd> wrapper(CAdd(&target, &CTarget::Add), 7, 1); // the flag means nothing for a value
    wrapper.Execute();
    wrapper.Execute();
    EXPECT_EQ(target.calls, 14);

    using CRemember = TConstArgCommand<CTarget, const std::string&>;
    std::string text = "stored";
    TArgCommandWrapper<CRemember> byReference(CRemember(&target, &CTarget::Remember), text, 0);
    text = "changed later";
    byReference.Execute();
    EXPECT_EQ(target.lastText, "stored"); // a reference argument is kept as a copy
}

TEST(CommandWrapperTest, PointerArgumentIsDeletedOnceOnlyWhenTheFlagIsOne)
{
    struct Case
    {
        int ownership;
        int expectedDeletions;
    };
    // The row with 2 shows that the flag is compared with 1 and not just tested for being
    // non-zero: with any other value the caller keeps the argument.
    const Case cases[] = {{1, 1}, {0, 0}, {2, 0}};
    using CRun = TArgCommand<CTarget, ICommand*>;

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ownership);
        CTarget target;
        int runs = 0;
        int deletions = 0;
        auto* argument = new CCountedCommand(runs, deletions);
        {
            TArgCommandWrapper<CRun> wrapper(CRun(&target, &CTarget::RunCommand), argument, c.ownership);
            wrapper.Execute();
            wrapper.Execute();
            EXPECT_EQ(deletions, 0); // never while the wrapper lives
        }
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(deletions, c.expectedDeletions);
        // When the wrapper didn't take ownership, the argument still belongs to the test and has
        // to be deleted here. The deletion count is checked before, since this delete raises it.
        if (c.expectedDeletions == 0)
        {
            argument->Execute(); // still alive
            delete argument;
        }
    }
}

// An invoker with a worker thread: Post queues, the worker runs commands in order.
class CQueueInvoker : public IThreadInvoker
{
public:
    CQueueInvoker() : m_worker([this] { Run(); }) {}
    // The flag is set under the mutex, so the worker can't miss it between testing its condition
    // and going to sleep. Stopping takes priority over the queue: commands still waiting don't
    // run, so call Drain first when they must.
    ~CQueueInvoker() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }

    bool Invoke(ICommand*, bool) override { return false; } // not used here

    bool Post(ICommand* command, bool deleteWhenDone) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back({command, deleteWhenDone});
        }
        m_wake.notify_all();
        return true;
    }

    bool IsTargetThread() override { return std::this_thread::get_id() == m_worker.get_id(); }

    // Lets the worker run what has been posted so far.
    void Open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_wake.notify_all();
    }

    // Waits until every posted command has run.
    void Drain()
    {
        // The queue alone is not enough, since it is already empty while the last command runs;
        // m_running covers that time. Call Open first, or a non-empty queue is never emptied and
        // this waits forever. It must not be called from a command, which would wait for itself.
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_queue.empty() && !m_running; });
    }

private:
    struct Record
    {
        ICommand* command;
        bool deleteWhenDone;
    };

    // The worker's loop. It holds the mutex except while a command runs, and waits until it is
    // told to stop or the invoker is open and has work.
    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (true)
        {
            m_wake.wait(lock, [this] { return m_stopping || (m_open && !m_queue.empty()); });
            if (m_stopping)
                return;
            Record record = m_queue.front();
            m_queue.pop_front();
            // Set under the same lock as the removal above, so Drain can't see an empty queue
            // while the command has yet to run.
            m_running = true;
            // The mutex is released during the call, so that other threads, and the command
            // itself, can post meanwhile.
            lock.unlock();
            record.command->Execute();
            if (record.deleteWhenDone)
                delete record.command;
            lock.lock();
            m_running = false;
            // Wakes Drain, which shares this condition variable with the worker. The deletion
            // above is finished by then as well.
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Record> m_queue;
    bool m_open = false;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_worker; // last: starts after the members it uses
};

class CThreadRecorder
{
public:
    explicit CThreadRecorder(IThreadInvoker& invoker) : m_invoker(invoker) {}
    void Work()
    {
        ++runs;
        ranOnTarget = m_invoker.IsTargetThread();
    }

    // Plain fields written on the worker thread. Read them while the invoker is closed or after
    // Drain, whose mutex makes the writes visible.
    int runs = 0;
    bool ranOnTarget = false;

private:
    IThreadInvoker& m_invoker;
};

TEST(AsyncCommandTest, ExecutePostsAndTheMethodRunsLaterOnTheInvokerThread)
{
    CQueueInvoker invoker;
    CThreadRecorder recorder(invoker);
    TAsyncCommand<CThreadRecorder> command(&recorder, &CThreadRecorder::Work, &invoker);

    // The invoker isn't open yet, so the worker can't run anything and the check for 0 runs below
    // doesn't depend on timing.
    command.Execute();
    command.Execute();
    EXPECT_EQ(recorder.runs, 0); // returned before the method ran

    invoker.Open();
    invoker.Drain();
    EXPECT_EQ(recorder.runs, 2);
    EXPECT_TRUE(recorder.ranOnTarget);
    // The invoker was told not to delete the inner command: the async command
    // is still usable (ASan would report a delete of an inner member).
    command.Execute();
    // Needed before the test ends: the command and the recorder are destroyed before the invoker,
    // and a call still in the queue would use them.
    invoker.Drain();
    EXPECT_EQ(recorder.runs, 3);
}

} // namespace
