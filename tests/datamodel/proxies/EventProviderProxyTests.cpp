/*
 * Checks a proxy that passes a source's events on to listeners on the GUI thread, either at once
 * or at the next timer tick. The fixture builds and destroys the proxy on the GUI loop, and its
 * listener counts the calls and then runs a hook that a test may replace. Tests fire the source on
 * the GUI thread or another one, tick by hand and compare the count. Results are read right after
 * RunOn, so the tests depend on its function having finished by then.
 */
#include "core/threads/EventProvider.h"
#include "core/timers/MessageLoop.h"
#include "datamodel/proxies/EventProviderProxy.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{

using Orvel::Core::CEventProvider;
using Orvel::DataModel::CEventProviderProxy;
using Orvel::System::CMessageLoopThread;
using Orvel::Tests::CFunctionCommand;
using Orvel::Tests::CHandTickedTimerProvider;
using Orvel::Tests::RunOn;

// The GUI thread is a real message loop; the source fires on it or on other
// threads; the window timer ticks when the test says so, on the GUI thread.
struct SProxyFixture
{
    // With withInvoker false the proxy gets a null invoker, and then even an event raised on the
    // GUI thread waits for the timer.
    explicit SProxyFixture(bool withInvoker = true)
    {
        RunOn(gui,
              [&]
              {
                  proxy = std::make_unique<CEventProviderProxy>(source, timers, withInvoker ? &gui : nullptr);
                  proxy->Connect(&listener);
              });
    }
    // Runs before the members are destroyed, so the gui loop is still there to take the reset. A
    // test may have reset the proxy already; resetting an empty unique_ptr does nothing.
    ~SProxyFixture()
    {
        RunOn(gui, [&] { proxy.reset(); });
    }

    void Tick()
    {
        RunOn(gui, [&] { timers.TickAll(); });
    }
    void FireOnGui()
    {
        RunOn(gui, [&] { source.Notify(); });
    }
    void FireOnOtherThread(int times)
    {
        std::thread audio(
            [&]
            {
                for (int i = 0; i < times; ++i)
                    source.Notify();
            });
        // After the join every Notify call has returned, so a count read next cannot miss a late
        // one.
        audio.join();
    }

    CEventProvider source;
    CHandTickedTimerProvider timers;
    std::function<void()> onNotify = [] {};
    std::atomic<int> notifications{0};
    CFunctionCommand listener{[this]
                              {
                                  ++notifications;
                                  onNotify();
                              }};
    CMessageLoopThread gui;
    std::unique_ptr<CEventProviderProxy> proxy;
};

TEST(EventProviderProxyTests, AnEventOnTheGuiThreadIsDeliveredBeforeTheSourceReturns)
{
    SProxyFixture f;
    int seenBeforeReturn = -1;
    RunOn(f.gui,
          [&]
          {
              f.source.Notify();
              // Read inside the same GUI call: a delivery merely posted to the loop would still
              // show 0 here.
              seenBeforeReturn = f.notifications;
          });
    EXPECT_EQ(seenBeforeReturn, 1);
    f.Tick();
    EXPECT_EQ(f.notifications, 1); // nothing was left pending
}

TEST(EventProviderProxyTests, EventsOfAnotherThreadCoalesceIntoOneNotificationAtTheTick)
{
    SProxyFixture f;
    f.FireOnOtherThread(10);
    EXPECT_EQ(f.notifications, 0);
    f.Tick();
    EXPECT_EQ(f.notifications, 1);
    f.Tick();
    EXPECT_EQ(f.notifications, 1);
}

TEST(EventProviderProxyTests, WithoutAnInvokerEveryEventWaitsForTheTimer)
{
    SProxyFixture f(false);
    f.FireOnGui();
    f.FireOnGui();
    EXPECT_EQ(f.notifications, 0);
    f.Tick();
    EXPECT_EQ(f.notifications, 1);
}

TEST(EventProviderProxyTests, AnEventArrivingWhileListenersRunIsDeliveredByTheNextTick)
{
    SProxyFixture f;
    f.onNotify = [&]
    {
        // Limited to the first notification, or each tick would raise the next event without end.
        // The GUI thread waits here for the other thread, so Notify must be able to return while
        // listeners run.
        if (f.notifications == 1)
            f.FireOnOtherThread(1);
    };
    f.FireOnOtherThread(1);
    f.Tick();
    EXPECT_EQ(f.notifications, 1);
    f.Tick();
    EXPECT_EQ(f.notifications, 2);
    f.Tick();
    EXPECT_EQ(f.notifications, 2);
}

// The audio thread fires while the GUI thread ticks: once both stop, one last
// tick must show the listeners the source's final state.
TEST(EventProviderProxyTests, ConcurrentEventsAndTicksLoseNoFinalState)
{
    SProxyFixture f;
    constexpr int kEvents = 20000;
    std::atomic<int> sourceState{0};
    int lastSeen = 0;
    f.onNotify = [&] { lastSeen = sourceState.load(); };
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int i = 1; i <= kEvents; ++i)
            {
                // Stored before Notify, so a listener run for event i reads i or a later value.
                sourceState.store(i);
                f.source.Notify();
            }
            done = true;
        });
    while (!done)
        f.Tick();
    audio.join();
    // Event 20000 may come after the loop's last tick has delivered, so it can need this tick to
    // reach lastSeen.
    f.Tick();
    int seen = 0;
    RunOn(f.gui, [&] { seen = lastSeen; });
    EXPECT_EQ(seen, kEvents);
}

TEST(EventProviderProxyTests, RefreshTimeReplacesTheTimer)
{
    SProxyFixture f(false);
    int periodBefore = 0;
    RunOn(f.gui,
          [&]
          {
              EXPECT_EQ(f.proxy->GetRefreshTime(), 50);
              periodBefore = static_cast<int>(f.timers.PeriodOf(f.timers.Commands().at(0)));
              f.proxy->SetRefreshTime(200);
          });
    EXPECT_EQ(periodBefore, 50);
    // One timer and one removal show that the period of 50 was replaced, not joined by a second
    // timer at 200.
    ASSERT_EQ(f.timers.TimerCount(), 1U);
    EXPECT_EQ(f.timers.PeriodOf(f.timers.Commands().at(0)), 200.0);
    EXPECT_EQ(f.timers.removals, 1);
    int refresh = 0;
    RunOn(f.gui, [&] { refresh = f.proxy->GetRefreshTime(); });
    EXPECT_EQ(refresh, 200);

    f.FireOnGui();
    f.Tick(); // the new command still flushes
    EXPECT_EQ(f.notifications, 1);
}

TEST(EventProviderProxyTests, DestructionLeavesTheSourceAndRemovesTheTimer)
{
    SProxyFixture f;
    RunOn(f.gui, [&] { f.proxy.reset(); });
    EXPECT_EQ(f.timers.TimerCount(), 0U);
    f.FireOnOtherThread(1); // must not reach the destroyed proxy
    f.FireOnGui();
    EXPECT_EQ(f.notifications, 0);
}

} // namespace
