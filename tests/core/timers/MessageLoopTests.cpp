/*
 * Tests the message loop with its posts, invokes, timers and signals, and the stopwatch whose
 * manual counter can also serve as the loop's clock. Most cases use a CMessageLoopThread, which is
 * running once constructed, and give it commands that record into atomics; the test then waits on
 * an event or polls with WaitFor. Cases about stopping, restarting or work queued beforehand use
 * CMessageLoop with explicit Start and Stop. Timer commands and signals on the stack are removed,
 * or the loop is stopped, before they go out of scope.
 */
#include "core/timers/MessageLoop.h"
#include "core/timers/PreciseCPUWatch.h"

#include "tests/core/HandDrivenDoubles.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace
{
using Orvel::System::CEvent;
using Orvel::System::CLoopSignal;
using Orvel::System::CMessageLoop;
using Orvel::System::CMessageLoopThread;
using Orvel::System::CManualPreciseCounter;
using Orvel::System::CPreciseCPUWatch;
using Orvel::Tests::WaitFor;
using Orvel::Tests::CRunCountingCommand;
using Orvel::Tests::CFunctionCommand;

using namespace std::chrono_literals;

TEST(PreciseCPUWatchTest, ReadsZeroBeforeStartAndFreezesOnStop)
{
    CPreciseCPUWatch watch;
    EXPECT_EQ(watch.GetElapsedMs(), 0.0);
    // One count is a nanosecond, so there are 1000000000 counts in a second.
    EXPECT_EQ(watch.GetFrequency(), 1000000000);

    watch.Start();
    std::this_thread::sleep_for(20ms);
    watch.Stop();
    const double elapsed = watch.GetElapsedMs();
    // Only a lower bound, since a sleep may last much longer than asked on a busy machine.
    EXPECT_GE(elapsed, 15.0);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(watch.GetElapsedMs(), elapsed);
}

TEST(PreciseCPUWatchTest, AManualCounterMovesTheWatchOnlyWhenAdvanced)
{
    Orvel::System::CManualPreciseCounter counter;
    CPreciseCPUWatch watch(&counter);
    EXPECT_EQ(watch.GetOverhead(), 0);
    counter.Advance(7.0); // before Start: not counted
    watch.Start();
    EXPECT_EQ(watch.GetElapsedMs(), 0.0);
    counter.Advance(12.5);
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 12.5);
    counter.Advance(0.25);
    watch.Stop();
    counter.Advance(100.0);
    EXPECT_DOUBLE_EQ(watch.GetElapsedMs(), 12.75) << "frozen by Stop";
    // A new Start begins again from zero: the 12.75 ms measured before are dropped, not continued.
    watch.Start();
    EXPECT_EQ(watch.GetElapsedCounts(), 0);
}

TEST(PreciseCPUWatchTest, ConvertsCountsToMillisecondsWithoutOverflow)
{
    constexpr std::int64_t ns = 1000000000;
    struct Case
    {
        std::int64_t counts;
        double ms;
    };
    // The 200 days are 1.728e16 counts. Multiplied by 1000 as integers they would be 1.728e19,
    // beyond the 64-bit limit of about 9.22e18, so the conversion must not take that step. The
    // largest count and a negative one have to come through as well.
    const Case cases[] = {
        {0, 0.0},
        {1500000, 1.5},
        {-2500000, -2.5},
        {200LL * 86400 * ns, 200.0 * 86400 * 1000}, // past the 106 days where counts x 1000 overflows
        {INT64_MAX, 9223372036854.775807},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CPreciseCPUWatch::CountsToMs(c.counts, ns), c.ms) << "counts " << c.counts;
}

TEST(MessageLoopTest, APostToAnIdleLoopRunsPromptly)
{
    CMessageLoopThread loop;
    CEvent ran(false);
    std::atomic<bool> onLoop{false};
    // Without timers the loop sleeps without limit: only the post can wake it.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(loop.Post(new CFunctionCommand([&] {
                              // Stored before the event is set, so the value is settled when the
                              // test's wait returns. Post itself does not wait for the run.
                              onLoop = loop.IsTargetThread();
                              ran.Set();
                          }),
                          true));
    EXPECT_TRUE(ran.Wait(20000));
    EXPECT_TRUE(onLoop);
    EXPECT_FALSE(loop.IsTargetThread());
}

// Blocks its destruction until released, and says whether it had to wait long.
class CSlowToDeleteCommand : public CRunCountingCommand
{
public:
    CSlowToDeleteCommand(CEvent& release, CEvent& deleted, std::atomic<bool>& timedOut)
        : m_release(release), m_deleted(deleted), m_timedOut(timedOut)
    {
    }
    ~CSlowToDeleteCommand() override
    {
        // Wait returns false on a timeout. If Invoke held its caller until the deletion, the test
        // could not set the release event, this wait would run its full 5 seconds, and timedOut
        // would become true.
        m_timedOut = !m_release.Wait(5000);
        // Set after timedOut is stored, so a test that has waited for this event reads the final
        // result.
        m_deleted.Set();
    }

private:
    CEvent& m_release;
    CEvent& m_deleted;
    std::atomic<bool>& m_timedOut;
};

TEST(MessageLoopTest, InvokeReturnsAfterTheRunAndBeforeTheDeletion)
{
    CMessageLoopThread loop;
    CEvent release(false);
    CEvent deleted(false);
    std::atomic<bool> timedOut{false};
    auto* command = new CSlowToDeleteCommand(release, deleted, timedOut);

    // The deletion waits for this thread, so Invoke must return before it.
    EXPECT_TRUE(loop.Invoke(command, true));
    // The command was handed over but can still be read here, because its destructor is held at
    // the release event. After the Set below the pointer must not be used.
    EXPECT_EQ(command->runs, 1);
    release.Set();
    ASSERT_TRUE(deleted.Wait(20000));
    EXPECT_FALSE(timedOut);

    // On the loop thread Invoke runs at once, so a command may invoke on its loop.
    std::atomic<bool> nested{false};
    EXPECT_TRUE(loop.Invoke(new CFunctionCommand([&] {
                                // If this inner call were queued, it would wait for the loop to
                                // finish the outer command, which is itself waiting for the inner
                                // call, and neither would end.
                                loop.Invoke(new CFunctionCommand([&] { nested = true; }), true);
                            }),
                            true));
    EXPECT_TRUE(nested);
}

TEST(MessageLoopTest, InvokeOnALoopThatIsNotRunningIsRefused)
{
    std::atomic<bool> deleted{false};
    auto* neverStarted = new CMessageLoop;
    // Passing true hands the command over even when the call is refused, so the caller must not
    // delete it. Passing false leaves it with the caller in both outcomes.
    auto* command = new CRunCountingCommand(&deleted);
    EXPECT_FALSE(neverStarted->Invoke(command, true));
    EXPECT_TRUE(deleted) << "handed over, so deleted";
    CRunCountingCommand kept;
    EXPECT_FALSE(neverStarted->Invoke(&kept, false));
    EXPECT_EQ(kept.runs, 0);

    ASSERT_TRUE(neverStarted->Start(-1.0f));
    neverStarted->Stop();
    // A loop that ran and was stopped refuses in the same way as one that was not started yet.
    EXPECT_FALSE(neverStarted->Invoke(&kept, false));
    EXPECT_EQ(kept.runs, 0);
    delete neverStarted;
}

TEST(MessageLoopTest, AnInvokeWaitingWhenTheLoopStopsReturnsFalse)
{
    CMessageLoopThread loop;
    CEvent gate(false);
    CEvent busy(false);
    // The running command stops its own loop: Stop returns at once there, and
    // the loop ends after this command.
    loop.Post(new CFunctionCommand([&] {
                  busy.Set();
                  // Keeps the loop inside this command while the other thread queues its Invoke,
                  // so the stop finds that command still waiting behind this one.
                  gate.Wait(5000);
                  loop.Stop();
              }),
              true);
    ASSERT_TRUE(busy.Wait(20000));

    std::atomic<bool> deleted{false};
    auto* waiting = new CRunCountingCommand(&deleted);
    // Stays at -1 until Invoke returns. The expected 0 therefore says that the call came back and
    // was refused, not just that nothing happened.
    std::atomic<int> result{-1};
    std::thread caller([&] { result = loop.Invoke(waiting, true) ? 1 : 0; });
    std::this_thread::sleep_for(50ms); // let the call queue up (refused otherwise: the same outcome)
    gate.Set();
    // Returns only if the ending loop wakes the blocked caller; otherwise the test would hang
    // here.
    caller.join();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(loop.IsRunning());
}

TEST(MessageLoopTest, PostsQueuedWhileStoppedRunAfterTheNextStartAndOwnedOnesAreDeletedWithTheLoop)
{
    CMessageLoop loop;
    std::atomic<bool> firstDeleted{false};
    auto* first = new CRunCountingCommand(&firstDeleted);
    // Posted without ownership, so the same object can be queued again after its run and must
    // outlive the loop's use of it. The test deletes it after the last Stop.
    EXPECT_TRUE(loop.Post(first, false));
    ASSERT_TRUE(loop.Start(-1.0f));
    EXPECT_TRUE(WaitFor([&] { return first->runs == 1; }));
    loop.Stop();

    EXPECT_TRUE(loop.Post(first, false));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(first->runs, 1) << "a stopped loop runs nothing";
    ASSERT_TRUE(loop.Start(-1.0f));
    EXPECT_TRUE(WaitFor([&] { return first->runs == 2; }));
    loop.Stop();
    EXPECT_FALSE(firstDeleted);
    delete first;

    std::atomic<bool> neverRunDeleted{false};
    auto* neverStarted = new CMessageLoop;
    auto* neverRun = new CRunCountingCommand(&neverRunDeleted);
    neverStarted->Post(neverRun, true);
    // The queue was given this command, so the loop's destructor has to delete it although the
    // loop was not started.
    delete neverStarted;
    EXPECT_TRUE(neverRunDeleted);
}

TEST(MessageLoopTest, QueuedCommandsAndDueTimersAlternateOneForOne)
{
    CMessageLoop loop;
    std::mutex mutex;
    std::string log;
    CEvent enough(false);
    CEvent gateReached(false);
    CEvent gate(false);
    std::atomic<bool> gated{false};
    // Sets the event at the sixth entry. Timers with period 0 keep firing until the loop is
    // stopped, so the log may grow longer, and the check below compares just its first six
    // characters.
    const auto append = [&](char what) {
        std::lock_guard lock(mutex);
        log += what;
        if (log.size() == 6)
            enough.Set();
    };
    const auto timerBody = [&] {
        append('T');
        // The first timer to fire holds the loop until the commands are queued.
        if (!gated.exchange(true))
        {
            // The exchange lets a single firing in here, whichever of the three timers comes
            // first. The others log and return.
            gateReached.Set();
            gate.Wait(5000);
        }
    };
    CFunctionCommand a(timerBody);
    CFunctionCommand b(timerBody);
    CFunctionCommand c(timerBody);
    // Period 0: due on every pass, so all three wait in the due list together.
    loop.AddTimer(0.0, &a);
    loop.AddTimer(0.0, &b);
    loop.AddTimer(0.0, &c);
    ASSERT_TRUE(loop.Start(-1.0f));
    ASSERT_TRUE(gateReached.Wait(20000));
    // The loop is held in its first T, with two more timers due. Once these three commands are
    // queued and the gate opens, strict alternation continues with C, T, C, T, C. Draining either
    // kind first would give TTT or CCC runs.
    for (int i = 0; i < 3; ++i)
        loop.Post(new CFunctionCommand([&] { append('C'); }), true);
    gate.Set();
    ASSERT_TRUE(enough.Wait(20000));
    loop.Stop();

    EXPECT_EQ(log.substr(0, 6), "TCTCTC");
}

TEST(MessageLoopTest, AddingATimerAgainRetimesIt)
{
    CMessageLoopThread loop;
    CRunCountingCommand timer;
    loop.AddTimer(10000, &timer);
    // Had the first period been kept, the timer would first fire after 10 seconds. Three runs
    // within the polling time show that the 5 ms period took over.
    loop.AddTimer(5, &timer);
    EXPECT_TRUE(WaitFor([&] { return timer.runs >= 3; })) << "now a 5 ms timer";

    // The calls with a whole and with a fractional period re-time the same timer, here back to a
    // slow one.
    loop.AddTimer(10000.0, &timer);
    const int retimedAt = timer.runs;
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(timer.runs, retimedAt + 1) << "at most a firing already under way";

    loop.AddTimer(5, &timer);
    loop.AddTimer(7.5, &timer);
    loop.RemoveTimer(&timer, false);
    // Read after the removal has returned. A removal from another thread waits for a firing in
    // progress, so the count can no longer move.
    const int removedAt = timer.runs;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(timer.runs, removedAt) << "one timer per command: one removal ends it";
}

TEST(MessageLoopTest, ATimerMayRemoveAndDeleteItselfFromItsCommand)
{
    CMessageLoopThread loop;
    std::atomic<bool> deleted{false};
    CRunCountingCommand* self = nullptr;
    std::atomic<bool> aliveAfterRemoval{false};
    // The lambda captures the pointer variable by reference. It is assigned when new returns,
    // before AddTimer lets the loop run the command, so the body sees the finished pointer.
    self = new CRunCountingCommand(&deleted, [&] {
        // Called on the loop thread from within its own run, so it cannot wait for that run to
        // end, and the deletion has to be put off until the body has returned.
        loop.RemoveTimer(self, true);
        aliveAfterRemoval = !deleted;
    });
    loop.AddTimer(1, self);
    EXPECT_TRUE(WaitFor([&] { return deleted.load(); }));
    EXPECT_TRUE(aliveAfterRemoval) << "deleted only once its run is over";

    std::atomic<bool> withoutTimer{false};
    loop.RemoveTimer(new CRunCountingCommand(&withoutTimer), true);
    EXPECT_TRUE(withoutTimer) << "deleted when asked, timer or not";
}

TEST(MessageLoopTest, TimerCommandsThatChangeTimersDoNotDeadlockWithARemovalFromAnotherThread)
{
    CMessageLoopThread loop;
    CRunCountingCommand other;
    std::atomic<bool> running{false};
    CEvent firing(false);
    // If RemoveTimer kept the timers lock while waiting for this command to finish, the AddTimer
    // inside would block on that lock, and the two threads would wait for each other forever.
    CFunctionCommand busy([&] {
        running = true;
        firing.Set();
        // Takes the timers lock from inside a timer command, while another
        // thread is removing this very timer.
        for (int i = 0; i < 20; ++i)
        {
            loop.AddTimer(1000, &other);
            std::this_thread::sleep_for(1ms);
            loop.RemoveTimer(&other, false);
        }
        running = false;
    });

    for (int round = 0; round < 5; ++round)
    {
        // The event is manual-reset. Without this, the wait below would pass on the firing of the
        // previous round and the removal might come before the command is running.
        firing.Reset();
        loop.AddTimer(1, &busy);
        ASSERT_TRUE(firing.Wait(20000));
        loop.RemoveTimer(&busy, false);
        EXPECT_FALSE(running) << "removal returns after the firing in progress";
    }
}

TEST(MessageLoopTest, TheLoopSerializerSharesOneTimerOfTheLoop)
{
    CMessageLoopThread loop;
    // Starts true and can only turn false, so one run on another thread is enough to fail the
    // check at the end.
    std::atomic<bool> onLoop{true};
    CRunCountingCommand coarse(nullptr, [&] {
        if (!loop.IsTargetThread())
            onLoop = false;
    });
    loop.GetTimerSerializer().AddTimer(10, &coarse);
    EXPECT_TRUE(WaitFor([&] { return coarse.runs >= 3; }));
    loop.GetTimerSerializer().RemoveTimer(&coarse, false);
    const int removedAt = coarse.runs;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(coarse.runs, removedAt);
    EXPECT_TRUE(onLoop);
}

TEST(MessageLoopTest, WholeMillisecondPeriodsOfZeroOrLessAreClamped)
{
    for (const int period : {0, -5})
    {
        CMessageLoopThread loop;
        CRunCountingCommand timer;
        const auto start = std::chrono::steady_clock::now();
        // The period is an int, which selects the call that raises short periods to the shortest
        // one. The fractional call with 0.0 has no such floor: the alternation test uses it for
        // timers due on every pass.
        loop.AddTimer(period, &timer);
        EXPECT_TRUE(WaitFor([&] { return timer.runs >= 2; })) << period;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        loop.RemoveTimer(&timer, false);
        // Two runs of a 10 ms timer take at least 20 ms; a busy loop runs
        // thousands of times in that span.
        EXPECT_GE(elapsed, std::chrono::milliseconds(CMessageLoop::kShortestTimerPeriodMs * 2)) << period;
    }
}

TEST(MessageLoopTest, ATimerKeepsItsBeatWhenTheLoopServesItLate)
{
    // The loop reads a clock that moves only when told, and a post wakes it to look.
    CManualPreciseCounter clock;
    CMessageLoop loop(&clock);
    ASSERT_TRUE(loop.Start(-1.0f));
    CRunCountingCommand timer;
    CFunctionCommand nudge([] {});
    // Added while the clock reads 0, so the first deadline is 10.
    loop.AddTimer(10.0, &timer);
    auto advanceAndNudge = [&](double ms) {
        clock.Advance(ms);
        loop.Post(&nudge, false);
    };

    advanceAndNudge(14.0); // due at 10, served at 14
    // Each step waits for its run before the clock moves on. Otherwise the loop could see two
    // advances at once and serve them with a single firing.
    ASSERT_TRUE(WaitFor([&] { return timer.runs >= 1; }));
    advanceAndNudge(6.0); // 20: one period after the deadline, not after the late start
    EXPECT_TRUE(WaitFor([&] { return timer.runs >= 2; })) << "the wake-up delay must not add to the period";

    // The deadline is now 30, so at 55 the timer is 25 late, more than its period of 10. It fires
    // once rather than catching up, and the next deadline becomes 65, which the last advance
    // reaches exactly.
    advanceAndNudge(35.0); // 55, late by more than a period: fires, and its beat restarts at 55
    ASSERT_TRUE(WaitFor([&] { return timer.runs >= 3; }));
    advanceAndNudge(10.0);
    EXPECT_TRUE(WaitFor([&] { return timer.runs >= 4; }));

    loop.Stop();
    loop.RemoveTimer(&timer, false);
}

TEST(MessageLoopTest, TheNextPeriodStartsAtTheDeadlineUnlessAWholePeriodWasMissed)
{
    struct SCase
    {
        std::int64_t deadline, period, now, expected;
    };
    // The deadline is kept while the delay is at least 0 and less than the period; otherwise the
    // result is the current time. At 109 the delay is 9, so the next period counts from 100 and
    // ends at 110. At 110 the delay is 10, so it counts from 110 and ends at 120. With period 0 no
    // delay is less than the period, so the result is the current time.
    const SCase cases[] = {
        {100, 10, 100, 100}, // on time
        {100, 10, 104, 100}, // a late wake-up keeps the beat
        {100, 10, 109, 100},
        {100, 10, 110, 110}, // a whole period missed: no burst, the beat restarts
        {100, 10, 500, 500},
        {100, 0, 104, 104},  // a timer of every pass has no beat
        {100, 10, 90, 90},   // re-timed since it was due: counted from now
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Orvel::System::NextTimerPeriodStart(c.deadline, c.period, c.now), c.expected)
            << c.deadline << " " << c.period << " " << c.now;
}

// Signals --------------------------------------------------------------------

TEST(MessageLoopSignalTest, RaisesBeforeTheRunCountAsOneAndARaiseDuringTheRunRunsItAgain)
{
    CMessageLoopThread loop;
    CEvent entered(false);
    CEvent release(false);
    std::atomic<bool> onLoop{true};
    CRunCountingCommand command(nullptr, [&] {
        onLoop = onLoop && loop.IsTargetThread();
        // Relies on the count already including the current run when the body is called, so that
        // the first run is the one held.
        if (command.runs == 1)
        {
            entered.Set();
            release.Wait(20000);
        }
    });
    CLoopSignal signal(&command);
    loop.AddSignal(signal);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(command.runs, 0) << "a signal's command runs only when raised";

    signal.Raise();
    ASSERT_TRUE(entered.Wait(20000));
    // Raised three times while its first run is held: one more run, not three.
    signal.Raise();
    // For these raises to bring a second run, the loop must clear the signal before it runs the
    // command. Clearing it afterwards would lose them.
    signal.Raise();
    signal.Raise();
    release.Set();
    // The count alone could be reached with a raise still pending. Waiting for the cleared signal
    // too, and then a little longer, gives a wrong third run the chance to show.
    EXPECT_TRUE(WaitFor([&] { return command.runs == 2 && !signal.IsRaised(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(command.runs, 2);
    EXPECT_TRUE(onLoop);
    loop.RemoveSignal(signal);
}

TEST(MessageLoopSignalTest, ARaiseBeforeTheSignalIsAddedIsServedAndARemovedSignalIsNot)
{
    CMessageLoopThread loop;
    CRunCountingCommand early;
    CLoopSignal earlySignal(&early);
    // The raise is kept in the signal itself, so adding it to a loop later is enough to have it
    // served.
    earlySignal.Raise(); // no loop yet
    loop.AddSignal(earlySignal);
    loop.AddSignal(earlySignal); // a second add changes nothing
    EXPECT_TRUE(WaitFor([&] { return early.runs == 1; }));

    CRunCountingCommand removed;
    CLoopSignal removedSignal(&removed);
    loop.AddSignal(removedSignal);
    loop.RemoveSignal(removedSignal);
    removedSignal.Raise();
    // A post queued after the raise has run: the loop had its chance.
    CEvent flushed(false);
    loop.Post(new CFunctionCommand([&] { flushed.Set(); }), true);
    ASSERT_TRUE(flushed.Wait(20000));
    EXPECT_EQ(removed.runs, 0);
    loop.RemoveSignal(earlySignal);
    loop.RemoveSignal(earlySignal); // removing again changes nothing
}

TEST(MessageLoopSignalTest, RemovalFromAnotherThreadWaitsForTheRunInProgress)
{
    CMessageLoopThread loop;
    CEvent entered(false);
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    CRunCountingCommand command(nullptr, [&] {
        running = true;
        entered.Set();
        // Keeps the command running long enough for the removal to arrive in the middle of it.
        std::this_thread::sleep_for(30ms);
        running = false;
        finished = true;
    });
    CLoopSignal signal(&command);
    loop.AddSignal(signal);
    signal.Raise();
    ASSERT_TRUE(entered.Wait(20000));
    // Must not return before the run is over, because the signal, the command and the flags it
    // writes are on this stack and are destroyed right after the checks.
    loop.RemoveSignal(signal);
    EXPECT_TRUE(finished) << "RemoveSignal returned while its command still ran";
    EXPECT_FALSE(running);
}

TEST(MessageLoopSignalTest, ACommandMayRemoveSignalsAndOthersStillRun)
{
    CMessageLoopThread loop;
    CRunCountingCommand second;
    CLoopSignal secondSignal(&second);
    // The signal is built from the command, so the command has to exist first. It reaches its
    // signal through this pointer, which is set before the signal is added.
    CLoopSignal* firstSignal = nullptr;
    // The removal comes from the command's own run on the loop thread, so it must return without
    // waiting for that run.
    CRunCountingCommand first(nullptr, [&] { loop.RemoveSignal(*firstSignal); });
    CLoopSignal firstSignalObject(&first);
    firstSignal = &firstSignalObject;
    loop.AddSignal(firstSignalObject);
    loop.AddSignal(secondSignal);
    // Both raised before the loop serves them (the post holds the loop until both are).
    CEvent hold(false);
    loop.Post(new CFunctionCommand([&] { hold.Wait(20000); }), true);
    firstSignalObject.Raise();
    secondSignal.Raise();
    hold.Set();
    EXPECT_TRUE(WaitFor([&] { return first.runs == 1 && second.runs == 1; }));
    firstSignalObject.Raise();
    secondSignal.Raise();
    // The first signal is raised before the second, so by the time the second command has run
    // again the loop has had its chance to serve both.
    EXPECT_TRUE(WaitFor([&] { return second.runs == 2; }));
    EXPECT_EQ(first.runs, 1) << "removed by its own command";
    loop.RemoveSignal(secondSignal);
}

} // namespace
