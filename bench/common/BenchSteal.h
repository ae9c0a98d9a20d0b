#pragma once

// Time the hypervisor took the virtual processors away ("steal" in /proc/stat)
// while a benchmark ran. On a virtual machine a thread that is runnable, even at
// real-time priority, waits while its processor is taken: a block that comes
// late then says nothing about the code that made it. Sampled every 100 ms on a
// thread of its own; the longest figure is the most one processor lost within
// one sample, so a 30 ms stall shows as about 30 ms. Without steal accounting
// (bare metal) both figures stay 0.

#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Bench
{

// Steal of each processor in clock ticks (cpu0, cpu1, ...); empty when unreadable.
inline std::vector<unsigned long long> ReadStealTicks()
{
    std::vector<unsigned long long> ticks;
    FILE* stat = std::fopen("/proc/stat", "r");
    if (stat == nullptr)
        return ticks;
    char line[512];
    while (std::fgets(line, sizeof line, stat) != nullptr)
    {
        // "cpuN user nice system idle iowait irq softirq steal ...": the total line
        // ("cpu ") is skipped.
        if (std::strncmp(line, "cpu", 3) != 0 || line[3] < '0' || line[3] > '9')
            continue;
        unsigned long long field[8] = {};
        if (std::sscanf(line + 3, "%*u %llu %llu %llu %llu %llu %llu %llu %llu", &field[0], &field[1], &field[2],
                        &field[3], &field[4], &field[5], &field[6], &field[7]) == 8)
            ticks.push_back(field[7]);
    }
    std::fclose(stat);
    return ticks;
}

class CStealWatch
{
public:
    ~CStealWatch() { Stop(); }

    void Start()
    {
        Stop();
        m_first = m_last = ReadStealTicks();
        m_longestTicks = 0;
        m_start = std::chrono::steady_clock::now();
        m_running.store(true);
        m_thread = std::thread([this] { Sample(); });
    }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_running.store(false);
        m_thread.join();
        m_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    // Share of all processors' time taken, in per cent.
    double TotalPercent() const
    {
        const double tick = ClockTickSeconds();
        unsigned long long taken = 0;
        for (std::size_t i = 0; i < m_first.size() && i < m_last.size(); ++i)
            taken += m_last[i] - m_first[i];
        const double capacity = m_seconds * static_cast<double>(m_first.size());
        return capacity > 0.0 ? 100.0 * taken * tick / capacity : 0.0;
    }

    // The most one processor lost within one 100 ms sample, in ms.
    double LongestMs() const { return 1000.0 * static_cast<double>(m_longestTicks) * ClockTickSeconds(); }

    // Sets `<prefix>steal%` and `<prefix>steal_max_ms`.
    void Report(benchmark::State& state, const std::string& prefix = "")
    {
        Stop();
        state.counters[prefix + "steal%"] = TotalPercent();
        state.counters[prefix + "steal_max_ms"] = LongestMs();
    }

private:
    void Sample()
    {
        while (m_running.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::vector<unsigned long long> now = ReadStealTicks();
            for (std::size_t i = 0; i < now.size() && i < m_last.size(); ++i)
                m_longestTicks = std::max(m_longestTicks, now[i] - m_last[i]);
            if (now.size() == m_last.size())
                m_last = std::move(now);
        }
    }

    std::vector<unsigned long long> m_first;
    std::vector<unsigned long long> m_last;
    unsigned long long m_longestTicks = 0;
    std::chrono::steady_clock::time_point m_start;
    double m_seconds = 0.0;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
};

} // namespace Orvel::Bench
