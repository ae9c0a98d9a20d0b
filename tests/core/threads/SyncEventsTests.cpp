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
using Orvel::System::CSemaphoreEvent;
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

// The two auto-reset events share their contract: CSemaphoreEvent only sets
// without a lock.
template <class Event>
class AutoResetEvent : public ::testing::Test
{
};
using AutoResetEvents = ::testing::Types<CWaitableEvent, CSemaphoreEvent>;
TYPED_TEST_SUITE(AutoResetEvent, AutoResetEvents);

TYPED_TEST(AutoResetEvent, AutoResetConsumesOneSetPerWait)
{
    TypeParam event(false);
    event.Set();
    event.Set(); // several sets before a wait count as one
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));

    TypeParam initiallySet(true);
    EXPECT_TRUE(initiallySet.Wait(0.0));
    EXPECT_FALSE(initiallySet.Wait(0.0));
}

TYPED_TEST(AutoResetEvent, TimeoutsOfBothKinds)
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
        TypeParam event(false);
        const auto start = Clock::now();
        const bool result = c.fractional ? event.Wait(c.timeoutMs) : event.Wait(static_cast<int>(c.timeoutMs));
        EXPECT_FALSE(result) << c.name;
        EXPECT_GE(ElapsedMs(start), c.minimumElapsedMs) << c.name;
    }
}

TYPED_TEST(AutoResetEvent, SetFromAnotherThreadEndsLongAndUnlimitedWaits)
{
    const double timeouts[] = {-1.0, 1e300, 5000.0};
    for (double timeout : timeouts)
    {
        TypeParam event(false);
        std::thread setter([&] {
            std::this_thread::sleep_for(10ms);
            event.Set();
        });
        EXPECT_TRUE(event.Wait(timeout)) << timeout;
        EXPECT_FALSE(event.Wait(0)) << "the wait consumed the set";
        setter.join();
    }

    TypeParam event(false);
    std::thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(INT_MAX));
    setter.join();
}

TYPED_TEST(AutoResetEvent, EachSetReleasesOneWaiter)
{
    TypeParam event(false);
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

// The property a loop relies on: work published before a Set is seen by the
// waiter after one of its waits, however the Sets and the waits interleave (a Set
// may come while a wait is returning, and be taken by it).
TYPED_TEST(AutoResetEvent, NoSetIsLostBetweenWaits)
{
    constexpr int kSets = 20000;
    TypeParam event(false);
    std::atomic<int> published{0};
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int i = 1; i <= kSets; ++i)
        {
            published.store(i);
            event.Set();
        }
        done.store(true);
    });
    int seen = 0;
    while (seen < kSets)
    {
        // A wait may time out while the setter is held up; once it is done, its
        // last Set must still be pending unless a wait took it.
        if (!event.Wait(1000) && done.load() && !event.Wait(0))
            break;
        seen = published.load();
    }
    setter.join();
    EXPECT_EQ(seen, kSets) << "the last Set was lost";
}

TEST(SemaphoreEvent, SetsBeforeAWaitCountAsOneEvenFromManyThreads)
{
    CSemaphoreEvent event(false);
    std::vector<std::thread> setters;
    for (int i = 0; i < 4; ++i)
        setters.emplace_back([&] {
            for (int k = 0; k < 1000; ++k)
                event.Set();
        });
    for (auto& setter : setters)
        setter.join();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "the semaphore's count stays at one";
}

} // namespace
