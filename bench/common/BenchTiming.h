#pragma once

// Clocks and test signals shared by the benchmarks that time audio processing
// against a real-time budget.

#include <chrono>
#include <ctime>
#include <random>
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
