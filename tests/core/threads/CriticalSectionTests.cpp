/*
 * Checks a lock that its owner may enter repeatedly, both alone and as part of a lockable flag. As
 * the owning thread would get in again anyway, whether the lock is held can be seen only from
 * another thread, so most tests ask through a helper that tries it from one.
 */
#include "core/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using Orvel::Core::CLockGuard;
using Orvel::Core::ILock;
using Orvel::System::CCriticalSection;
using Orvel::System::CLockableBool;

bool TryLockFromOtherThread(CCriticalSection& section)
{
    bool entered = false;
    std::thread other([&] {
        entered = section.TryLock();
        // Released by the thread that entered, before it ends; ownership belongs to a thread, so
        // the caller could not do it.
        if (entered)
            section.Unlock();
    });
    other.join();
    return entered;
}

TEST(CriticalSection, OwnerReentersAndMustReleaseAsOftenAsItEntered)
{
    CCriticalSection section;
    section.Lock();
    section.Lock();
    EXPECT_TRUE(section.TryLock());

    // Three entries minus two releases leave one, so other threads stay out.
    section.Unlock();
    section.Unlock();
    EXPECT_FALSE(TryLockFromOtherThread(section)) << "still held once";

    section.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(section));
}

TEST(CriticalSection, TryLockFailsForAnotherThreadWhileHeld)
{
    CCriticalSection section;
    {
        CLockGuard guard(section);
        EXPECT_FALSE(TryLockFromOtherThread(section));
    }
    EXPECT_TRUE(TryLockFromOtherThread(section));

    CLockGuard noLock(static_cast<ILock*>(nullptr)); // an absent lock is allowed
}

TEST(CriticalSection, SerialisesACounterHammeredByThreads)
{
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    CCriticalSection section;
    ILock& lock = section;
    // A plain long, so increments outside the lock could get lost and the sum would miss 4 * 20000
    // = 80000.
    long counter = 0;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i)
            {
                CLockGuard outer(lock);
                CLockGuard inner(lock); // nested, as objects calling back into themselves do
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long{kThreads} * kIncrements);
}

TEST(LockableBool, KeepsItsValueAndIsALock)
{
    CLockableBool running(true);
    EXPECT_TRUE(running.GetValue());
    running.SetValue(false);
    EXPECT_FALSE(running.GetValue());

    ILock& lock = running;
    lock.Lock();
    running.value = true; // callers holding the lock use the field directly
    EXPECT_FALSE(TryLockFromOtherThread(running));
    lock.Unlock();
    EXPECT_TRUE(running.GetValue());
}

} // namespace
