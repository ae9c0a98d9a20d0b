/*
 * Exercises script threads from creation to shutdown: their run and wait results, messages both
 * ways, failure to get a context, and snippets evaluated inside a thread. Each test that needs
 * thread functions first builds the shared module, then a snippet on the engine's own context
 * creates threads from it by name. Main script and thread meet through messages and wait(-1),
 * which block until the other side acts, so most results do not depend on timing.
 */
#include "scripting/ScriptThread.h"

#include "tests/scripting/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Orvel::Tests::CScriptEngineFixture;

// Thread functions the tests start.
constexpr const char* kThreadFunctions = R"script(
    void Echo()
    {
        for (;;)
        {
            any@ message = Thread::Receive(-1);
            int64 value = 0;
            message.retrieve(value);
            if (value < 0)
                return;
            Thread::Send(message);
        }
    }
    void WaitForOne() { Thread::Receive(-1); }
    void Quick() {}
    void Spin() { for (;;) {} }
    int waiterResult = 0;
    Thread@ shared;
    // Snippets run from a thread on the thread's own context, while the main
    // script keeps the engine's context busy, and draw their own random numbers.
    void Evaluator()
    {
        Thread::Receive(-1);
        any@ sum = eval("40 + 2");
        bool ran = exec("int local = 1;");
        bytecode@ compiled = compileEval("rand(7, 7)");
        any@ drawn = eval(compiled);
        double seven = 0;
        drawn.retrieve(seven);
        int64 value = 0;
        sum.retrieve(value);
        Thread::Send(any(ran && seven == 7 ? value : int64(-1)));
    }
    void Waiter() { Thread::Send(any(0)); waiterResult = shared.wait(-1); }
)script";

using ScriptThreadTest = CScriptEngineFixture;

TEST_F(ScriptThreadTest, WaitReportsNeverRunRunningEndedAndJoined)
{
    Build(kThreadFunctions);
    // wait() gives -1 for a thread that never ran, 0 while it still runs, 1 once it has ended and
    // -1 again after it was joined. The second run() returns false because the first is still
    // active. The thread cannot end before the message is sent, so wait(0) reliably finds it
    // running.
    EXPECT_EQ(RunText(R"(
        Thread@ t = Thread::CreateThread(WaitForOne);
        string r = "" + t.wait(-1);
        r += "," + (t.run() ? 1 : 0) + (t.run() ? 1 : 0);
        r += "," + t.wait(0) + (t.isRunning() ? "r" : "-");
        t.send(any(1));
        r += "," + t.wait(-1) + (t.isRunning() ? "r" : "-");
        r += "," + t.wait(-1);
        return r;)"),
              "-1,10,0r,1-,-1")
        << Messages();
}

TEST_F(ScriptThreadTest, MessagesKeepTheirOrderAndReceiveWaitsAsLongAsAsked)
{
    Build(kThreadFunctions);
    // Both early receives happen before run(), so no message can exist: the first returns at once,
    // the second after its 50 ms, which the watch confirms. Echo then returns 1, 2 and 3 in the
    // order sent, and the -1 makes it leave its loop so that wait(-1) can finish.
    EXPECT_EQ(RunText(R"(
        Thread@ t = Thread::CreateThread(Echo);
        StopWatch w;
        w.Start();
        bool noneAtOnce = t.receive(0) is null;
        bool noneAfterWaiting = t.receive(50) is null;
        w.Stop();
        t.run();
        for (int i = 1; i <= 3; ++i)
            t.send(any(i));
        string r = (noneAtOnce ? "0" : "x") + (noneAfterWaiting && w.elapsed >= 50 ? "50" : "x") + ":";
        for (int i = 1; i <= 3; ++i)
        {
            int64 v = 0;
            t.receive(-1).retrieve(v);
            r += v;
        }
        t.send(any(-1));
        return r + ":" + t.wait(-1);)"),
              "050:123:1")
        << Messages();
}

TEST_F(ScriptThreadTest, GlobalMessagingOutsideAThreadFunctionRaises)
{
    struct SCase
    {
        const char* call;
    } cases[] = {{"Thread::Send(any(1));"}, {"Thread::Receive(0);"}, {"Thread::ReceiveForever();"}};
    // The snippet runs on the engine's context and not in a thread function, so all three calls
    // must raise the same message.
    for (const SCase& c : cases)
        EXPECT_EQ(RunText(std::string("try { ") + c.call +
                          R"( } catch { return getExceptionInfo(); } return "none";)"),
                  "Cannot call global thread messaging in the main thread")
            << c.call;
}

TEST_F(ScriptThreadTest, ARefusingContextPoolEndsTheThreadAtOnceWithAMessage)
{
    Build(kThreadFunctions);
    // From now on the engine gets null whenever it asks for a context. The main snippet still
    // runs, because RunText passes the engine's existing context; only the new thread is affected.
    ASSERT_GE(
        engine.GetEngine()->SetContextCallbacks(
            [](AngelScript::asIScriptEngine*, void*) -> AngelScript::asIScriptContext* { return nullptr; },
            [](AngelScript::asIScriptEngine*, AngelScript::asIScriptContext*, void*) {}),
        0);
    // Clears what the build may have logged, so the comparison at the end sees the thread's
    // message alone.
    log.Clear();
    // The failure does not show in the results: run() still returns true and wait(-1) gives 1, as
    // for a thread that ended normally. Only the log tells of it.
    EXPECT_EQ(
        RunText(
            R"(Thread@ t = Thread::CreateThread(Quick); string r = "" + t.run(); return r + t.wait(-1);)"),
        "true1");
    EXPECT_EQ(Messages(), "0:Error: Failed to start thread: no available context\n");
}

TEST_F(ScriptThreadTest, RunAgainAfterAnEndedUnjoinedRunAndTwoWaiters)
{
    Build(kThreadFunctions);
    // The second run() finds the first system thread ended but not joined.
    EXPECT_EQ(RunText(R"(
        Thread@ t = Thread::CreateThread(Quick);
        string r = "" + t.run();
        while (t.isRunning()) {}
        r += "," + t.run();
        return r + "," + t.wait(-1);)"),
              "true,true,1");
    // Two scripts wait on the same thread: it is joined once; a waiter that
    // comes after the join hears -1, one that waited hears 1 (which of the two
    // comes first is the scheduler's choice).
    const std::string waiters = RunText(R"(
        @shared = Thread::CreateThread(WaitForOne);
        shared.run();
        Thread@ other = Thread::CreateThread(Waiter);
        other.run();
        other.receive(-1);
        StopWatch w;
        w.Start();
        while (w.elapsed < 20) {}
        shared.send(any(1));
        int mine = shared.wait(-1);
        other.wait(-1);
        string r = "" + mine + waiterResult;
        @shared = null;
        return r;)");
    // Joined text of the main script's result and then the other waiter's: 11 when both were
    // waiting, 1-1 or -11 when one came after the join. -1-1 is not accepted, since one of them
    // must have joined the thread.
    EXPECT_TRUE(waiters == "11" || waiters == "1-1" || waiters == "-11") << waiters;
}

TEST_F(ScriptThreadTest, SnippetsFromAThreadDoNotTouchTheBusyEngineContext)
{
    Build(kThreadFunctions);
    // Evaluator sends 42 only if exec() succeeded and the compiled rand(7, 7) gave 7; otherwise it
    // sends -1. One number thus covers eval, exec and compiled snippets while the main script
    // waits in receive(-1).
    EXPECT_EQ(RunInt(R"(
        Thread@ t = Thread::CreateThread(Evaluator);
        t.run();
        t.send(any(0));
        // The main script runs on the engine's context all the while.
        any@ answer = t.receive(-1);
        int64 value = 0;
        answer.retrieve(value);
        t.wait(-1);
        return int(value);)"),
              42)
        << Messages();
}

TEST_F(ScriptThreadTest, ShutdownStopsThreadsThatStillRun)
{
    Build(kThreadFunctions);
    // Neither thread can end by itself: one waits for a message that is never sent and the other
    // loops forever. The snippet returns without waiting, so both are still active when Shutdown()
    // is called.
    EXPECT_EQ(RunInt(R"(
        Thread@ waiting = Thread::CreateThread(WaitForOne);
        Thread@ spinning = Thread::CreateThread(Spin);
        waiting.run();
        spinning.run();
        return 0;)"),
              0);
    engine.Shutdown(); // without the stop, the thread's context would outlive its engine
    // Reaching this line shows that Shutdown() came back at all, having ended both the blocked and
    // the looping thread.
    EXPECT_EQ(engine.GetEngine(), nullptr);
}

} // namespace
