#include "core/timers/MessageLoop.h"
#include "core/timers/ThreadedTimer.h"
#include "core/timers/TimerWithThreadSynchronization.h"

#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
using Orvel::Core::ICommand;
using Orvel::System::CEvent;
using Orvel::System::CMessageLoopThread;
using Orvel::System::CThreadedTimer;
using Orvel::System::CTimerWithThreadSynchronization;
using Orvel::Tests::CRunCountingCommand;
using Orvel::Tests::CFunctionCommand;
using Orvel::Tests::CHandRunInvoker;
using Orvel::Tests::CHandTickedTimerProvider;

// The provider's command for the single timer registered on it.
ICommand* OnlyAdapter(const CHandTickedTimerProvider& provider)
{
    const auto commands = provider.Commands();
    return commands.size() == 1 ? commands.front() : nullptr;
}

TEST(TimerWithThreadSynchronizationTest, DropsSixteenTicksWhileACallWaitsAndPostsOnTheSeventeenth)
{
    CHandTickedTimerProvider provider;
    CHandRunInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    CRunCountingCommand command;
    timer.AddTimer(10, &command);
    ICommand* adapter = OnlyAdapter(provider);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(provider.PeriodOf(adapter), 10.0);

    provider.Tick(adapter);
    EXPECT_EQ(target.posts, 1);
    for (int dropped = 0; dropped < 16; ++dropped)
        provider.Tick(adapter);
    EXPECT_EQ(target.posts, 1) << "ticks are dropped while the first call waits";
    provider.Tick(adapter);
    EXPECT_EQ(target.posts, 2) << "the 17th tick after the post posts again";
    EXPECT_EQ(command.runs, 0) << "nothing runs on the ticking thread";

    EXPECT_EQ(target.RunAll(), 2);
    EXPECT_EQ(command.runs, 2) << "once per posted call";

    provider.Tick(adapter);
    EXPECT_EQ(target.posts, 3) << "idle again once the calls have run";
    target.RunAll();
    EXPECT_EQ(command.runs, 3);
}

TEST(TimerWithThreadSynchronizationTest, AddingAgainRetimesTheOneTimer)
{
    CHandTickedTimerProvider provider;
    CHandRunInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    CRunCountingCommand command;
    timer.AddTimer(100, &command);
    timer.AddTimer(10, &command);
    ASSERT_EQ(provider.TimerCount(), 1u);
    EXPECT_EQ(provider.PeriodOf(OnlyAdapter(provider)), 10.0);
    timer.AddTimer(10, nullptr);
    EXPECT_EQ(provider.TimerCount(), 1u);
}

TEST(TimerWithThreadSynchronizationTest, ACallStillPostedAfterRemovalRunsNothing)
{
    CHandTickedTimerProvider provider;
    CHandRunInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    std::atomic<bool> deleted{false};
    auto* command = new CRunCountingCommand(&deleted);
    timer.AddTimer(10, command);
    provider.Tick(OnlyAdapter(provider));
    ASSERT_EQ(target.Pending(), 1u);

    CRunCountingCommand survivor;
    timer.AddTimer(10, &survivor); // another timer keeps the map busy
    timer.RemoveTimer(command, false);
    EXPECT_EQ(provider.TimerCount(), 1u) << "the adapter left the provider";
    target.RunAll();
    EXPECT_EQ(command->runs, 0);
    EXPECT_FALSE(deleted);
    timer.RemoveTimer(command, true);
    EXPECT_TRUE(deleted) << "deleted when asked, timer or not";
}

TEST(TimerWithThreadSynchronizationTest, DestroyingTheTimerWithCallsStillPostedIsSafe)
{
    CHandTickedTimerProvider provider;
    CHandRunInvoker target;
    CRunCountingCommand command;
    {
        CTimerWithThreadSynchronization timer(&provider, &target);
        timer.AddTimer(10, &command);
        provider.Tick(OnlyAdapter(provider));
        ASSERT_EQ(target.Pending(), 1u);
    }
    EXPECT_EQ(provider.TimerCount(), 0u) << "destruction unregisters every timer";
    EXPECT_EQ(target.RunAll(), 1);
    EXPECT_EQ(command.runs, 0);
}

TEST(TimerWithThreadSynchronizationTest, ARefusedCallDoesNotStallTheTimer)
{
    CHandTickedTimerProvider provider;
    CHandRunInvoker target;
    CTimerWithThreadSynchronization timer(&provider, &target);
    CRunCountingCommand command;
    timer.AddTimer(10, &command);
    ICommand* adapter = OnlyAdapter(provider);

    target.accepting = false;
    provider.Tick(adapter); // refused: the invoker deletes the call
    target.accepting = true;
    provider.Tick(adapter);
    EXPECT_EQ(target.posts, 1) << "the next tick posts instead of being dropped";
    target.RunAll();
    EXPECT_EQ(command.runs, 1);
}

// Runs a function on the target loop and waits for it, as calls on a threaded
// timer belong to its target thread.
void OnTarget(CMessageLoopThread& target, std::function<void()> body)
{
    ASSERT_TRUE(target.Invoke(new CFunctionCommand(std::move(body)), true));
}

TEST(ThreadedTimerTest, TicksOnItsOwnLoopAndRunsCommandsOnTheTarget)
{
    CMessageLoopThread target;
    std::atomic<int> onTarget{0};
    std::atomic<int> elsewhere{0};
    CEvent threeRuns(false);
    CFunctionCommand command([&] {
        (target.IsTargetThread() ? onTarget : elsewhere)++;
        if (onTarget == 3)
            threeRuns.Set();
    });
    std::unique_ptr<CThreadedTimer> timer;
    CRunCountingCommand changes;
    OnTarget(target, [&] {
        timer = std::make_unique<CThreadedTimer>(&target, true);
        timer->GetEnabledChangedEvent().AddListener(&changes);
        timer->AddTimer(10, &command);
    });
    ASSERT_TRUE(threeRuns.Wait(20000));

    // Disabled: its loop stops, so no further call is posted.
    OnTarget(target, [&] { timer->SetEnabled(false); });
    OnTarget(target, [] {}); // lets calls posted before the stop run
    const int stoppedAt = onTarget;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    OnTarget(target, [] {});
    EXPECT_EQ(onTarget, stoppedAt);

    CEvent resumed(false);
    CFunctionCommand probe([&] { resumed.Set(); });
    OnTarget(target, [&] {
        EXPECT_FALSE(timer->IsEnabled());
        timer->SetEnabled(true);
        timer->AddTimer(10, &probe);
    });
    EXPECT_TRUE(resumed.Wait(20000)) << "enabling starts the loop again";
    EXPECT_EQ(changes.runs, 2);
    EXPECT_EQ(elsewhere, 0);

    OnTarget(target, [&] { timer.reset(); });
}

} // namespace
