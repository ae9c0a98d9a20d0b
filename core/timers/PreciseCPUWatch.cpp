/*
 * Measures elapsed time as the difference between two counter readings, taken from a supplied
 * counter or else from CLOCK_MONOTONIC. The constructor settles the source, frequency and read
 * cost; Start and Stop then only record readings, and the getters subtract. State stays in integer
 * counts, converted to milliseconds last.
 */
#include "core/timers/PreciseCPUWatch.h"

#include <cmath>
#include <ctime>

namespace Orvel::System
{

namespace
{
constexpr std::int64_t NanosecondsPerSecond = 1000000000;
}

void CManualPreciseCounter::Advance(double ms)
{
    // Release pairs with the acquire load in ReadCounts; Advance(2.5) adds 2500000 counts.
    m_now.fetch_add(static_cast<std::int64_t>(std::llround(ms * 1e6)), std::memory_order_acq_rel);
}

CPreciseCPUWatch::CPreciseCPUWatch(const IPreciseCounter* counter) : m_counter(counter)
{
    if (m_counter != nullptr)
    {
        m_frequencyQueryResult = 1;
        m_frequency = m_counter->GetCountsPerSecond();
    }
    else
    {
        timespec resolution{};
        m_frequencyQueryResult = clock_getres(CLOCK_MONOTONIC, &resolution) == 0 ? 1 : 0;
        m_frequency = NanosecondsPerSecond;
    }

    const std::int64_t first = Now();
    const std::int64_t second = Now();
    m_overhead = second - first;
    // While stopped with m_start at 0, this cancels the overhead subtracted in GetElapsedCounts.
    m_stop = m_overhead;
}

void CPreciseCPUWatch::Start()
{
    m_running = true;
    m_start = Now();
}

void CPreciseCPUWatch::Stop()
{
    // A repeated Stop must not move the end already recorded.
    if (!m_running)
        return;
    m_stop = Now();
    m_running = false;
}

std::int64_t CPreciseCPUWatch::GetElapsedCounts() const
{
    const std::int64_t end = m_running ? Now() : m_stop;
    const std::int64_t ticks = end - m_overhead - m_start;
    // With overhead 40, start 1000 and end 1030, ticks is -10 and reads as 0.
    return ticks < 0 ? 0 : ticks;
}

double CPreciseCPUWatch::GetElapsedMs() const
{
    return CountsToMs(GetElapsedCounts(), m_frequency);
}

std::int64_t CPreciseCPUWatch::Now() const
{
    return m_counter != nullptr ? m_counter->ReadCounts() : ReadCounter();
}

std::int64_t CPreciseCPUWatch::ReadCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * NanosecondsPerSecond + now.tv_nsec;
}

double CPreciseCPUWatch::CountsToMs(std::int64_t counts, std::int64_t frequency)
{
    if (frequency <= 0)
        return 0.0;
    // counts x 1000 would overflow 64 bits after about 106 days of nanoseconds:
    // scale whole seconds and the remainder separately instead.
    const std::int64_t seconds = counts / frequency;
    // Division truncates toward zero, so both parts share a sign: -1500000000 at 1e9 gives -1 and
    // -500000000, hence -1500 ms.
    const std::int64_t remainder = counts % frequency;
    const long double fraction = static_cast<long double>(remainder) * 1000.0L / static_cast<long double>(frequency);
    return static_cast<double>(static_cast<long double>(seconds) * 1000.0L + fraction);
}

} // namespace Orvel::System
