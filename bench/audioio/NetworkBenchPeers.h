#pragma once

// What NetworkSendBench's two benchmarks share: starting and stopping the peer
// programs (zita-njbridge, jacktrip, stress-ng, cyclictest) by their process
// ids, the CPU time of a process, finding a peer's JACK ports, the timing of an
// impulse along one path, and cyclictest's wake-up latency histogram.

#include "bench/common/BenchTiming.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace NetworkBenchPeers
{

constexpr double kRate = 48000.0;

// Starts a program with its output going to `outputPath` (null: nowhere).
inline pid_t Spawn(const std::vector<std::string>& arguments, const char* outputPath = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath != nullptr ? outputPath : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void StopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits up to `limit` for a process to end by itself, then stops it.
inline void WaitForExit(pid_t pid, std::chrono::milliseconds limit)
{
    if (pid <= 0)
        return;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    StopProcess(pid);
}

// CPU seconds a process has used (user + system).
inline double ProcessCpu(pid_t pid)
{
    return Orvel::Bench::ProcessCpuSeconds(pid);
}

// The last round-trip figure jack_iodelay printed, in frames; -1 when none.
inline double LastIODelayFrames(const std::string& path)
{
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t at = text.rfind(" frames ");
    if (at == std::string::npos)
        return -1.0;
    std::size_t start = text.find_last_not_of("0123456789.", at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return std::strtod(text.c_str() + start, nullptr);
}

// The wake-up latencies of one cyclictest thread, read from its --histfile:
// one line "latency-in-us count" per microsecond, then "#" summary lines (the
// maximum, and the wake-ups beyond the histogram's range).
struct SWakeupLatency
{
    std::vector<std::uint64_t> counts; // by latency in us
    std::uint64_t total = 0;
    std::uint64_t overflows = 0; // later than the histogram's range
    double maxUs = -1.0;         // -1: no histogram was read

    // The latency in us that `fraction` of the wake-ups did not exceed.
    double PercentileUs(double fraction) const
    {
        const double wanted = fraction * static_cast<double>(total);
        std::uint64_t seen = 0;
        for (std::size_t us = 0; us < counts.size(); ++us)
        {
            seen += counts[us];
            if (static_cast<double>(seen) >= wanted)
                return static_cast<double>(us);
        }
        return maxUs;
    }

    // Wake-ups later than `us` microseconds (those beyond the range included).
    std::uint64_t CountLaterThan(double us) const
    {
        std::uint64_t later = overflows;
        for (std::size_t i = 0; i < counts.size(); ++i)
            later += static_cast<double>(i) > us ? counts[i] : 0;
        return later;
    }
};

inline SWakeupLatency ReadWakeupHistogram(const std::string& path)
{
    SWakeupLatency result;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.rfind("# Max Latencies:", 0) == 0)
            result.maxUs = std::strtod(line.c_str() + 16, nullptr);
        else if (line.rfind("# Histogram Overflows:", 0) == 0)
            result.overflows = std::strtoull(line.c_str() + 22, nullptr, 10);
        if (line.empty() || line[0] == '#')
            continue;
        char* end = nullptr;
        const unsigned long long us = std::strtoull(line.c_str(), &end, 10);
        const unsigned long long count = std::strtoull(end, nullptr, 10);
        if (us >= result.counts.size())
            result.counts.resize(us + 1, 0);
        result.counts[us] += count;
        result.total += count;
    }
    result.total += result.overflows;
    return result;
}

inline double SelfCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// The peer's resampler smears the impulse, so each period's arrival is the
// position of its largest magnitude (filter delay included, as heard).
struct SPath
{
    jack_port_t* input = nullptr;
    double latencySum = 0.0;
    int detections = 0;
    float peak = 0.0f;
    float loudest = 0.0f; // over the whole run: shows whether anything arrived
    std::uint64_t peakFrame = 0;
    double MeanMs() const { return detections > 0 ? latencySum / detections / kRate * 1000.0 : -1.0; }
    // Closes the period of the impulse sent at `impulse`.
    void EndPeriod(std::uint64_t impulse, bool counted)
    {
        if (counted && peak > 0.05f && peakFrame >= impulse)
        {
            latencySum += static_cast<double>(peakFrame - impulse);
            ++detections;
        }
        peak = 0.0f;
    }
};

// The first port of a client whose name starts with `prefix` and has the flags.
inline std::string FindPort(jack_client_t* client, const char* prefix, unsigned long flags)
{
    const char** ports = jack_get_ports(client, prefix, nullptr, flags);
    std::string name = ports != nullptr && ports[0] != nullptr ? ports[0] : "";
    jack_free(ports);
    return name;
}

inline bool WaitForPort(jack_client_t* client, const char* prefix, unsigned long flags)
{
    for (int i = 0; i < 250; ++i)
    {
        if (!FindPort(client, prefix, flags).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace NetworkBenchPeers
