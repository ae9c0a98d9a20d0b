#include "core/timers/TimerSerializer.h"

#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Orvel::System::CEvent;
using Orvel::System::CTimerSerializer;
using Orvel::Tests::CRunCountingCommand;
using Orvel::Tests::CFunctionCommand;
using Orvel::Tests::CHandTickedTimerProvider;

TEST(TimerSerializerTest, RoundsPeriodsUpToMultiplesOfTen)
{
    struct Case
    {
        int period;
        int rounded;
    };
    const Case cases[] = {{-5, 10}, {0, 10}, {1, 10}, {7, 10}, {10, 10}, {11, 20}, {25, 30}, {45, 50},
                          {100, 100}, {INT_MAX, INT_MAX / 10 * 10}};
    for (const Case& c : cases)
        EXPECT_EQ(CTimerSerializer::RoundPeriod(c.period), c.rounded) << "period " << c.period;
}

TEST(TimerSerializerTest, TimersOf30And45FireEveryThirdAndFifthTickOfATenMsBase)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    std::vector<int> firedA;
    std::vector<int> firedB;
    int tick = 0;
    CFunctionCommand a([&] { firedA.push_back(tick); });
    CFunctionCommand b([&] { firedB.push_back(tick); });

    serializer.AddTimer(30, &a);
    serializer.AddTimer(45, &b); // rounded to 50

    EXPECT_EQ(serializer.GetBasePeriod(), 10);
    ASSERT_EQ(provider.TimerCount(), 1u);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10.0);

    for (tick = 1; tick <= 30; ++tick)
        ASSERT_TRUE(provider.Tick(&serializer));

    EXPECT_EQ(firedA, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
    EXPECT_EQ(firedB, (std::vector<int>{5, 10, 15, 20, 25, 30}));
}

TEST(TimerSerializerTest, RegistrationFollowsTheBasePeriod)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CRunCountingCommand slow;
    CRunCountingCommand fast;
    EXPECT_EQ(serializer.GetBasePeriod(), -1);
    EXPECT_EQ(provider.TimerCount(), 0u) << "nothing is registered without timers";

    serializer.AddTimer(7, &slow);
    EXPECT_EQ(serializer.GetBasePeriod(), 10);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10.0);

    serializer.RemoveTimer(&slow, false);
    EXPECT_EQ(serializer.GetBasePeriod(), -1);
    EXPECT_EQ(provider.TimerCount(), 0u);

    serializer.AddTimer(40, &slow);
    EXPECT_EQ(provider.PeriodOf(&serializer), 40.0);
    serializer.AddTimer(60, &fast);
    EXPECT_EQ(provider.PeriodOf(&serializer), 20.0) << "gcd(40, 60)";
    serializer.RemoveTimer(&fast, false);
    EXPECT_EQ(provider.PeriodOf(&serializer), 40.0);
    EXPECT_EQ(provider.TimerCount(), 1u);
}

TEST(TimerSerializerTest, RemovingTheNextEntryDuringATickSkipsIt)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    std::atomic<bool> secondDeleted{false};
    auto* second = new CRunCountingCommand(&secondDeleted);
    CRunCountingCommand third;
    CFunctionCommand first([&] {
        if (!secondDeleted)
            serializer.RemoveTimer(second, true);
    });

    serializer.AddTimer(10, &first);
    serializer.AddTimer(10, second);
    serializer.AddTimer(10, &third);
    provider.Tick(&serializer);

    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(third.runs, 1) << "the walk goes on after the removed entry";
    provider.Tick(&serializer);
    EXPECT_EQ(third.runs, 2);
}

TEST(TimerSerializerTest, ATimerRemovingAndDeletingItselfIsDeletedAfterItsRun)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    std::atomic<bool> deleted{false};
    CRunCountingCommand other;
    CRunCountingCommand* self = nullptr;
    self = new CRunCountingCommand(&deleted, [&] {
        serializer.RemoveTimer(self, true);
        // Still alive until this run returns.
        EXPECT_FALSE(deleted);
        EXPECT_EQ(self->runs, 1);
    });

    serializer.AddTimer(10, self);
    serializer.AddTimer(20, &other);
    provider.Tick(&serializer);
    EXPECT_TRUE(deleted);

    provider.Tick(&serializer);
    EXPECT_EQ(other.runs, 1);
    EXPECT_EQ(serializer.GetBasePeriod(), 20);
}

TEST(TimerSerializerTest, RemovalWithoutATimerStillDeletesWhenAsked)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    std::atomic<bool> deleted{false};
    serializer.RemoveTimer(new CRunCountingCommand(&deleted), true);
    EXPECT_TRUE(deleted);
    serializer.RemoveTimer(nullptr, true); // ignored
}

TEST(TimerSerializerTest, DisablingUnregistersAndKeepsTheTimers)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CRunCountingCommand timer;
    CRunCountingCommand base;
    serializer.AddTimer(20, &timer);
    serializer.AddTimer(10, &base);
    provider.Tick(&serializer);
    CRunCountingCommand changes;
    serializer.GetEnabledChangedEvent().AddListener(&changes);

    serializer.SetEnabled(false);
    EXPECT_FALSE(serializer.IsEnabled());
    EXPECT_EQ(provider.TimerCount(), 0u);
    serializer.SetEnabled(false);
    EXPECT_EQ(changes.runs, 1) << "no notification without a change";

    serializer.SetEnabled(true);
    EXPECT_EQ(changes.runs, 2);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10.0);
    provider.Tick(&serializer);
    EXPECT_EQ(timer.runs, 1) << "the elapsed time survives being switched off";

    CTimerSerializer startsOff(&provider, false);
    startsOff.AddTimer(10, &timer);
    EXPECT_FALSE(provider.Tick(&startsOff));
    serializer.GetEnabledChangedEvent().Disconnect(&changes);
}

// A new base period, and a move to another provider, reach the provider by
// switching the enabled serializer off and on: two notifications each.
TEST(TimerSerializerTest, ANewBasePeriodOrProviderSwitchesTheSerializerOffAndOn)
{
    CHandTickedTimerProvider first;
    CHandTickedTimerProvider second;
    CTimerSerializer serializer(&first, true);
    CRunCountingCommand changes;
    serializer.GetEnabledChangedEvent().AddListener(&changes);
    CRunCountingCommand a, b, c;
    struct SStep
    {
        const char* what;
        std::function<void()> run;
        int notifications;
        int base;
    };
    const SStep steps[] = {
        {"the first timer", [&] { serializer.AddTimer(40, &a); }, 2, 40},
        {"a timer that lowers the base", [&] { serializer.AddTimer(60, &b); }, 2, 20},
        {"a timer at the base", [&] { serializer.AddTimer(20, &c); }, 0, 20},
        {"a removal that keeps the base", [&] { serializer.RemoveTimer(&b, false); }, 0, 20},
        {"a removal that raises the base", [&] { serializer.RemoveTimer(&c, false); }, 2, 40},
        {"another provider", [&] { serializer.SetTimerProvider(&second); }, 2, 40},
        {"the last removal", [&] { serializer.RemoveTimer(&a, false); }, 0, -1},
        {"switched off", [&] { serializer.SetEnabled(false); }, 1, -1},
        {"a timer while off", [&] { serializer.AddTimer(30, &a); }, 0, 30},
        {"another provider while off", [&] { serializer.SetTimerProvider(&first); }, 0, 30},
    };
    for (const SStep& step : steps)
    {
        const int before = changes.runs;
        step.run();
        EXPECT_EQ(changes.runs - before, step.notifications) << step.what;
        EXPECT_EQ(serializer.GetBasePeriod(), step.base) << step.what;
    }
    EXPECT_EQ(first.TimerCount() + second.TimerCount(), 0u);
    serializer.SetEnabled(true);
    EXPECT_EQ(first.PeriodOf(&serializer), 30.0);
    serializer.GetEnabledChangedEvent().Disconnect(&changes);
}

TEST(TimerSerializerTest, MovesToAnotherProviderAndResetsCounters)
{
    CHandTickedTimerProvider first;
    CHandTickedTimerProvider second;
    CTimerSerializer serializer(&first, true);
    CRunCountingCommand timer;
    CRunCountingCommand base;
    serializer.AddTimer(30, &timer);
    serializer.AddTimer(10, &base);
    first.Tick(&serializer);
    first.Tick(&serializer);

    serializer.SetTimerProvider(&second);
    EXPECT_EQ(first.TimerCount(), 0u);
    EXPECT_EQ(second.PeriodOf(&serializer), 10.0);
    second.Tick(&serializer);
    EXPECT_EQ(timer.runs, 1);

    second.Tick(&serializer);
    serializer.ResetCounters();
    second.Tick(&serializer);
    second.Tick(&serializer);
    EXPECT_EQ(timer.runs, 1) << "a full period again after the reset";
    second.Tick(&serializer);
    EXPECT_EQ(timer.runs, 2);
}

TEST(TimerSerializerTest, RemovalFromAnotherThreadWaitsForTheRunningCommand)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CEvent started(false);
    CEvent release(false);
    std::atomic<bool> finished{false};
    std::atomic<bool> deleted{false};
    auto* timer = new CRunCountingCommand(&deleted, [&] {
        started.Set();
        release.Wait(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    });
    serializer.AddTimer(10, timer);

    std::thread ticker([&] { provider.Tick(&serializer); });
    ASSERT_TRUE(started.Wait(20000));
    std::atomic<bool> finishedWhenRemoved{false};
    std::thread remover([&] {
        serializer.RemoveTimer(timer, true);
        finishedWhenRemoved = finished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.Set();
    remover.join();
    ticker.join();

    EXPECT_TRUE(finishedWhenRemoved);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(provider.TimerCount(), 0u);
}

// Two removals from other threads in one tick: the first waits for the first command,
// the second, made while the second command runs, for that one, whether or not the
// first remover has left by then.
TEST(TimerSerializerTest, RemovalsOfTwoCommandsOfOneTickEachWaitForTheirOwnRun)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CEvent firstStarted(false), releaseFirst(false), secondStarted(false), releaseSecond(false);
    std::atomic<bool> firstFinished{false}, secondFinished{false};
    auto* first = new CRunCountingCommand(nullptr, [&] {
        firstStarted.Set();
        releaseFirst.Wait(20000);
        firstFinished = true;
    });
    auto* second = new CRunCountingCommand(nullptr, [&] {
        secondStarted.Set();
        releaseSecond.Wait(20000);
        secondFinished = true;
    });
    serializer.AddTimer(10, first);
    serializer.AddTimer(10, second);

    std::thread ticker([&] { provider.Tick(&serializer); });
    ASSERT_TRUE(firstStarted.Wait(20000));
    std::atomic<bool> firstDoneWhenRemoved{false}, secondDoneWhenRemoved{false};
    std::thread firstRemover([&] {
        serializer.RemoveTimer(first, true);
        firstDoneWhenRemoved = firstFinished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // lets it reach its wait, mostly
    releaseFirst.Set();
    ASSERT_TRUE(secondStarted.Wait(20000));
    std::thread secondRemover([&] {
        serializer.RemoveTimer(second, true);
        secondDoneWhenRemoved = secondFinished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    releaseSecond.Set();
    firstRemover.join();
    secondRemover.join();
    ticker.join();

    EXPECT_TRUE(firstDoneWhenRemoved);
    EXPECT_TRUE(secondDoneWhenRemoved);
    EXPECT_EQ(provider.TimerCount(), 0u);
}

} // namespace

namespace
{
// A command that rests when told, as a proxy with nothing marked does.
struct SRestingCommand : Orvel::Core::ICommand, Orvel::System::IRestingTimer
{
    void Execute() override { ++runs; }
    bool IsResting() const override { return resting.load(); }
    std::atomic<bool> resting{false};
    int runs = 0;
};

struct SCountingSignal : Orvel::System::IThreadWakeSignal
{
    void Signal() override { ++signals; }
    std::atomic<int> signals{0};
};
} // namespace

TEST(TimerSerializerTest, StopsItsTimerOnceEveryCommandRestsAndAWakeSignalsOnce)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    SCountingSignal signal;
    serializer.SetWakeSignal(&signal);
    SRestingCommand first;
    SRestingCommand second;
    serializer.AddTimer(50, &first);
    serializer.AddTimer(50, &second);

    first.resting = true;
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_EQ(first.runs, 0) << "a resting command is skipped";
    EXPECT_EQ(second.runs, 1);
    EXPECT_FALSE(serializer.IsSleeping()) << "one command still has work";
    serializer.WakeTimers();
    EXPECT_EQ(signal.signals, 0) << "nothing to signal while the timer runs";

    second.resting = true;
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_TRUE(serializer.IsSleeping());
    EXPECT_EQ(provider.TimerCount(), 0u) << "no timer while everything rests";

    // Two wakes before the thread looks: one signal; the handler resumes.
    second.resting = false;
    serializer.WakeTimers();
    serializer.WakeTimers();
    EXPECT_EQ(signal.signals, 1);
    serializer.Resume();
    EXPECT_FALSE(serializer.IsSleeping());
    EXPECT_EQ(provider.PeriodOf(&serializer), 50.0);
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_EQ(second.runs, 2);
    EXPECT_EQ(first.runs, 0);
}

TEST(TimerSerializerTest, KeepsTickingWithoutAWakeSignalOrWithACommandThatNeverRests)
{
    SRestingCommand resting;
    resting.resting = true;
    {
        CHandTickedTimerProvider provider;
        CTimerSerializer serializer(&provider, true);
        serializer.AddTimer(50, &resting);
        ASSERT_TRUE(provider.Tick(&serializer));
        EXPECT_FALSE(serializer.IsSleeping()) << "nothing could wake it";
        EXPECT_EQ(provider.TimerCount(), 1u);
    }
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    SCountingSignal signal;
    serializer.SetWakeSignal(&signal);
    CRunCountingCommand plain;
    serializer.AddTimer(50, &resting);
    serializer.AddTimer(100, &plain);
    for (int tick = 0; tick < 4; ++tick)
        ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_FALSE(serializer.IsSleeping());
    EXPECT_EQ(plain.runs, 2);

    // The plain one gone, the serializer stops; a new timer brings it back at once.
    serializer.RemoveTimer(&plain, false);
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_TRUE(serializer.IsSleeping());
    serializer.AddTimer(100, &plain);
    EXPECT_FALSE(serializer.IsSleeping());
    EXPECT_EQ(provider.PeriodOf(&serializer), 50.0);
    EXPECT_EQ(signal.signals, 0);
}

// A command whose rest check wakes it: the wake that comes while the tick
// falls asleep, between the tick's first look at the rests and its mark, every
// time rather than in a window a few instructions wide.
struct SWakingRest : Orvel::Core::ICommand, Orvel::System::IRestingTimer
{
    void Execute() override {}
    bool IsResting() const override
    {
        const bool rests = resting;
        if (++calls == wakeAtCall)
        {
            resting = false;
            serializer->WakeTimers();
        }
        return rests;
    }
    CTimerSerializer* serializer = nullptr;
    mutable bool resting = false;
    mutable int calls = 0;
    int wakeAtCall = -1; // of the tick's rest checks, from 1
};

TEST(TimerSerializerTest, AWakeBetweenTheLookAtTheRestsAndTheMarkKeepsItAwake)
{
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    SCountingSignal signal;
    serializer.SetWakeSignal(&signal);
    SWakingRest command;
    command.serializer = &serializer;
    serializer.AddTimer(50, &command);
    // A tick of a command that does not rest looks at its rest once more than
    // the tick itself does: the check after those is the first look of the fall asleep.
    provider.Tick(&serializer);
    ASSERT_FALSE(serializer.IsSleeping());
    const int tickChecks = command.calls - 1;
    command.calls = 0;
    command.resting = true;
    command.wakeAtCall = tickChecks + 1;
    provider.Tick(&serializer);
    ASSERT_FALSE(command.resting) << "the wake came";
    EXPECT_TRUE(!serializer.IsSleeping() || signal.signals.load() == 1)
        << "asleep with a waking command and no signal: the wake was lost";
    EXPECT_FALSE(serializer.IsSleeping());
    EXPECT_EQ(provider.TimerCount(), 1u);
}

TEST(TimerSerializerTest, AWakeFromAnotherThreadWhileItFallsAsleepIsNeverLost)
{
    // The command rests after each run; another thread wakes it at any moment. Each
    // round ends either with the serializer running, or asleep with a signal sent.
    CHandTickedTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    SCountingSignal signal;
    serializer.SetWakeSignal(&signal);
    SRestingCommand command;
    serializer.AddTimer(50, &command);
    for (int round = 0; round < 2000; ++round)
    {
        command.resting = true;
        const int before = signal.signals;
        std::thread waker(
            [&]
            {
                command.resting = false;
                serializer.WakeTimers();
            });
        provider.Tick(&serializer);
        waker.join();
        if (serializer.IsSleeping())
        {
            ASSERT_FALSE(command.resting) << "round " << round;
            ASSERT_EQ(signal.signals, before + 1) << "a wake was lost in round " << round;
            serializer.Resume();
        }
        ASSERT_FALSE(serializer.IsSleeping());
        ASSERT_EQ(provider.TimerCount(), 1u);
    }
}
