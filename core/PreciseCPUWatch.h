#pragma once

#include <cstdint>

namespace Orvel::System
{

// A stopwatch on the monotonic high-resolution counter (nanoseconds on Linux).
// The cost of reading the counter, measured once at construction, is taken off
// every reading, so the elapsed time reads 0 before the first Start. Not
// thread-safe: one thread starts, stops and reads a given watch.
class CPreciseCPUWatch
{
public:
    CPreciseCPUWatch();
    virtual ~CPreciseCPUWatch() = default;

    // Restarts the watch from now.
    void Start();
    // Freezes the reading; does nothing when not running.
    void Stop();
    bool IsRunning() const { return m_running; }

    // Time since Start (up to now while running, up to Stop otherwise), in
    // milliseconds with sub-millisecond precision; never negative. Exact for
    // any span the counter can express (no overflow after days of running).
    double GetElapsedMs() const;
    // The same in counter counts.
    std::int64_t GetElapsedCounts() const;

    // Counts per second of the counter (1e9).
    std::int64_t GetFrequency() const { return m_frequency; }
    // The cost of one counter read, in counts.
    std::int64_t GetOverhead() const { return m_overhead; }

    // The counter now, in counts since an arbitrary fixed origin.
    static std::int64_t ReadCounter();
    // Converts a count of the counter to milliseconds without overflow;
    // negative counts give negative times.
    static double CountsToMs(std::int64_t counts, std::int64_t frequency);

protected:
    std::int64_t m_start = 0;
    std::int64_t m_stop = 0;
    bool m_running = false;
    std::int64_t m_frequency = 0;
    int m_frequencyQueryResult = 0; // non-zero when the counter is available
    std::int64_t m_overhead = 0;
};

} // namespace Orvel::System
