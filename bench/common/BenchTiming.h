#pragma once

// Clocks and test signals shared by the benchmarks that time audio processing
// against a real-time budget.

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace Orvel::Bench
{

inline double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The fields of a /proc stat file (of a process or a thread) after the name in
// brackets, which may hold spaces: [0] is the state (the 3rd field), [11] and
// [12] utime and stime. Empty when the file cannot be read.
inline std::vector<std::string> ReadProcStatFields(const std::string& path)
{
    std::ifstream stat(path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::size_t at = close + 2;
    while (at < text.size())
    {
        const std::size_t next = text.find(' ', at);
        fields.push_back(text.substr(at, next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return fields;
}

// Seconds of one clock tick, the unit of /proc's CPU times.
inline double ClockTickSeconds()
{
    return 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// User + system seconds from the fields of ReadProcStatFields (at least 13 of them).
inline double StatCpuSeconds(const std::vector<std::string>& fields)
{
    return (std::stod(fields[11]) + std::stod(fields[12])) * ClockTickSeconds();
}

// CPU seconds another process has used (user + system, all its threads) in clock
// ticks of 10 ms; 0 when it cannot be read.
inline double ProcessCpuSeconds(pid_t pid)
{
    const std::vector<std::string> fields = ReadProcStatFields("/proc/" + std::to_string(pid) + "/stat");
    return fields.size() < 13 ? 0.0 : StatCpuSeconds(fields);
}

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Uniform white noise in [-scale, scale], the same for the same seed.
inline std::vector<float> Noise(std::size_t n, unsigned seed, float scale)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-scale, scale);
    std::vector<float> out(n);
    for (float& x : out)
        x = uniform(random);
    return out;
}

} // namespace Orvel::Bench
