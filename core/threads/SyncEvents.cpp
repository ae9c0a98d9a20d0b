#include "core/threads/SyncEvents.h"

#include <chrono>
#include <cmath>
#include <cstdint>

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

} // namespace Orvel::System
