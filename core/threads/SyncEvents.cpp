#include "core/threads/SyncEvents.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace Orvel::System
{

namespace
{

using Clock = std::chrono::steady_clock;

// Stands for "no time-out" in the nanosecond form of a time-out.
constexpr std::int64_t kUnlimited = -1;

std::int64_t NanosecondsFromMilliseconds(int timeoutMs)
{
    return timeoutMs < 0 ? kUnlimited : std::int64_t{timeoutMs} * 1'000'000;
}

std::int64_t NanosecondsFromMilliseconds(double timeoutMs)
{
    if (std::isnan(timeoutMs))
        return 0;
    if (timeoutMs < 0.0)
        return kUnlimited;
    const double nanoseconds = std::round(timeoutMs * 1e6);
    // Beyond this a deadline cannot be written on the clock: about 290 years.
    if (nanoseconds >= 9.0e18)
        return kUnlimited;
    return static_cast<std::int64_t>(nanoseconds);
}

// Waits with the lock held (released only while blocked) until the flag is
// set or the one deadline computed at entry passes. Returns the flag.
bool WaitForFlag(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, const bool& flag,
                 std::int64_t timeoutNs)
{
    if (flag)
        return true;

    const auto isSet = [&flag] { return flag; };
    const Clock::time_point now = Clock::now();
    const auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(timeoutNs));
    if (timeoutNs == kUnlimited || timeout > Clock::time_point::max() - now)
    {
        condition.wait(lock, isSet);
        return true;
    }
    return condition.wait_until(lock, now + timeout, isSet);
}

} // namespace

bool CEvent::Set()
{
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_condition.notify_all();
    return true;
}

bool CEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    return true;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return WaitForFlag(lock, m_condition, m_signalled, NanosecondsFromMilliseconds(timeoutMs));
}

bool CWaitableEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_condition.notify_one();
    return true;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const bool set = WaitForFlag(lock, m_condition, m_signalled, NanosecondsFromMilliseconds(timeoutMs));
    m_signalled = false;
    return set;
}

bool CWaitableEvent::Wait(double timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const bool set = WaitForFlag(lock, m_condition, m_signalled, NanosecondsFromMilliseconds(timeoutMs));
    m_signalled = false;
    return set;
}

CSemaphoreEvent::CSemaphoreEvent(bool initiallySet) : m_set(initiallySet)
{
    sem_init(&m_semaphore, 0, initiallySet ? 1 : 0);
}

CSemaphoreEvent::~CSemaphoreEvent()
{
    sem_destroy(&m_semaphore);
}

bool CSemaphoreEvent::Set()
{
    // Only the Set that finds the event clear posts: the count stays at most 1.
    if (!m_set.exchange(true))
        sem_post(&m_semaphore);
    return true;
}

bool CSemaphoreEvent::Wait(double timeoutMs)
{
    const std::int64_t timeoutNs = NanosecondsFromMilliseconds(timeoutMs);
    bool taken = false;
    if (timeoutNs == kUnlimited)
    {
        // A signal may interrupt the wait; only a taken unit ends it.
        while (sem_wait(&m_semaphore) != 0 && errno == EINTR)
        {
        }
        taken = true;
    }
    else if (timeoutNs == 0)
        taken = sem_trywait(&m_semaphore) == 0;
    else
    {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        const std::int64_t end = std::int64_t{until.tv_nsec} + timeoutNs;
        until.tv_sec += static_cast<time_t>(end / 1'000'000'000);
        until.tv_nsec = static_cast<long>(end % 1'000'000'000);
        int result = 0;
        while ((result = sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &until)) != 0 && errno == EINTR)
        {
        }
        taken = result == 0;
    }
    // Cleared after the unit is taken: a Set from here on posts again, and one
    // that came just before is the one this wait took.
    if (taken)
        m_set.store(false);
    return taken;
}

} // namespace Orvel::System
