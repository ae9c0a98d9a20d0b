#pragma once

#include <atomic>
#include <cstdint>

namespace Orvel::System
{

// Where a watch reads the time: the monotonic counter unless a test hands it a clock
// that moves only when told.
class IPreciseCounter
{
public:
    // The counter now, in counts since an arbitrary fixed origin.
    virtual std::int64_t ReadCounts() const = 0;
    // Counts per second; above 0.
    virtual std::int64_t GetCountsPerSecond() const = 0;
    virtual ~IPreciseCounter() = default;
};

// A counter in nanoseconds that stands still until Advance moves it. One thread
// may advance it while others read it.
class CManualPreciseCounter : public IPreciseCounter
{
public:
    std::int64_t ReadCounts() const override { return m_now.load(std::memory_order_acquire); }
    std::int64_t GetCountsPerSecond() const override { return 1000000000; }
    // Moves the counter on by a number of milliseconds (rounded to whole nanoseconds).
    void Advance(double ms);

private:
    std::atomic<std::int64_t> m_now{0};
};

// A stopwatch on the monotonic high-resolution counter (nanoseconds on Linux).
// The cost of reading the counter, measured once at construction, is taken off
// every reading, so the elapsed time reads 0 before the first Start. Not
// thread-safe: one thread starts, stops and reads a given watch.
class CPreciseCPUWatch
{
public:
    // Reads the given counter (not owned; it must outlive the watch), or the monotonic
    // counter when null.
    explicit CPreciseCPUWatch(const IPreciseCounter* counter = nullptr);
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
    // The watch's own counter now.
    std::int64_t Now() const;

    const IPreciseCounter* m_counter = nullptr;
    std::int64_t m_start = 0;
    std::int64_t m_stop = 0;
    bool m_running = false;
    std::int64_t m_frequency = 0;
    int m_frequencyQueryResult = 0; // non-zero when the counter is available
    std::int64_t m_overhead = 0;
};

} // namespace Orvel::System
