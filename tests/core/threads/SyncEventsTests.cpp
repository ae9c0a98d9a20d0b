#include "core/threads/SyncEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using Orvel::System::CEvent;
using Orvel::System::CWaitableEvent;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ElapsedMs(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(Event, ManualResetStaysSetForEveryWaitUntilReset)
{
    CEvent event(false);
    EXPECT_FALSE(event.Wait(0));

    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(-1)) << "a set event never blocks";

    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.Wait(0));

    CEvent initiallySet(true);
    EXPECT_TRUE(initiallySet.Wait(0));
    EXPECT_TRUE(initiallySet.Wait(0));
}

TEST(Event, WaitTimesOutAfterAtLeastTheTimeout)
{
    CEvent event(false);
    const auto start = Clock::now();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(ElapsedMs(start), 29.0);
}

TEST(Event, OneSetFromAnotherThreadReleasesEveryWaiter)
{
    CEvent event(false);
    std::atomic<int> released = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.emplace_back([&] {
            if (event.Wait(-1))
                ++released;
        });
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(released, 0);
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 3);
}

TEST(Event, ReplyEventOnTheWaitersStackMayBeDestroyedAtOnce)
{
    // The waiter destroys its event as soon as Wait returns while the setter may
    // still be inside Set: repeated, so a sanitizer sees any use after the end.
    for (int i = 0; i < 200; ++i)
    {
        auto* reply = new CEvent(false);
        std::thread worker([reply] { reply->Set(); });
        EXPECT_TRUE(reply->Wait(-1));
        delete reply;
        worker.join();
    }
}

TEST(WaitableEvent, AutoResetConsumesOneSetPerWait)
{
    CWaitableEvent event(false);
    event.Set();
    event.Set(); // several sets before a wait count as one
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));

    CWaitableEvent initiallySet(true);
    EXPECT_TRUE(initiallySet.Wait(0.0));
    EXPECT_FALSE(initiallySet.Wait(0.0));
}

TEST(WaitableEvent, TimeoutsOfBothKinds)
{
    struct Case
    {
        const char* name;
        double timeoutMs;
        bool fractional;
        double minimumElapsedMs;
    };
    const Case cases[] = {
        {"int zero", 0, false, 0.0},
        {"int short", 25, false, 24.0},
        {"fractional zero", 0.0, true, 0.0},
        {"fractional short", 20.5, true, 20.0},
        {"NaN counts as zero", std::nan(""), true, 0.0},
    };
    for (const Case& c : cases)
    {
        CWaitableEvent event(false);
        const auto start = Clock::now();
        const bool result = c.fractional ? event.Wait(c.timeoutMs) : event.Wait(static_cast<int>(c.timeoutMs));
        EXPECT_FALSE(result) << c.name;
        EXPECT_GE(ElapsedMs(start), c.minimumElapsedMs) << c.name;
    }
}

TEST(WaitableEvent, SetFromAnotherThreadEndsLongAndUnlimitedWaits)
{
    const double timeouts[] = {-1.0, 1e300, 5000.0};
    for (double timeout : timeouts)
    {
        CWaitableEvent event(false);
        std::thread setter([&] {
            std::this_thread::sleep_for(10ms);
            event.Set();
        });
        EXPECT_TRUE(event.Wait(timeout)) << timeout;
        EXPECT_FALSE(event.Wait(0)) << "the wait consumed the set";
        setter.join();
    }

    CWaitableEvent event(false);
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(INT_MAX));
    setter.join();
}

TEST(WaitableEvent, EachSetReleasesOneWaiter)
{
    CWaitableEvent event(false);
    std::atomic<int> released = 0;
    std::thread first([&] { released += event.Wait(-1) ? 1 : 0; });
    std::thread second([&] { released += event.Wait(-1) ? 1 : 0; });

    event.Set();
    while (released == 0)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(released, 1);

    event.Set();
    first.join();
    second.join();
    EXPECT_EQ(released, 2);
}

} // namespace
