#pragma once

// The CPU a frame costs on both sides of the X connection. A client that draws with
// the X server's own requests (cairo on Xlib/XRender surfaces, as GTK 3 does) has its
// pixels made inside the server, and a client that draws into memory ships them there:
// comparing only the clients' CPU leaves out a different share for each. The server is
// the one serving DISPLAY: the process id in BENCH_XSERVER_PID when set, else the one
// the X server wrote into its lock file (/tmp/.X<display>-lock, as Xvfb and Xorg do).

#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Orvel::Bench
{

// The X server's process id for DISPLAY; -1 when none is found.
inline pid_t XServerPid()
{
    if (const char* given = std::getenv("BENCH_XSERVER_PID"); given != nullptr && *given != '\0')
        return pid_t(std::atol(given));
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        return -1;
    // ":81" or "host:81.0": the display number follows the colon; only a local server
    // has a lock file here.
    const char* colon = std::strrchr(display, ':');
    if (colon == nullptr)
        return -1;
    const int number = std::atoi(colon + 1);
    const std::string path = "/tmp/.X" + std::to_string(number) + "-lock";
    long pid = -1;
    if (FILE* lock = std::fopen(path.c_str(), "r"))
    {
        if (std::fscanf(lock, "%ld", &pid) != 1)
            pid = -1;
        std::fclose(lock);
    }
    return pid_t(pid);
}

// Reads this process's CPU and the X server's from Start to Report, which sets three
// counters in ms per iteration: client_ms, server_ms and their sum total_ms. Without a
// server found, only client_ms. The server's clock counts in 10 ms ticks: a run of a
// few seconds keeps that within a few per cent of a frame's share.
class CFrameCpu
{
public:
    CFrameCpu() : m_server(XServerPid()) {}

    void Start()
    {
        m_client = ProcessCpuSeconds();
        m_serverStart = m_server > 0 ? ProcessCpuSeconds(m_server) : 0.0;
    }

    void Report(benchmark::State& state) const
    {
        const double client = ProcessCpuSeconds() - m_client;
        state.counters["client_ms"] = benchmark::Counter(1e3 * client, benchmark::Counter::kAvgIterations);
        if (m_server <= 0)
            return;
        const double server = ProcessCpuSeconds(m_server) - m_serverStart;
        state.counters["server_ms"] = benchmark::Counter(1e3 * server, benchmark::Counter::kAvgIterations);
        state.counters["total_ms"] =
            benchmark::Counter(1e3 * (client + server), benchmark::Counter::kAvgIterations);
    }

private:
    pid_t m_server;
    double m_client = 0.0;
    double m_serverStart = 0.0;
};

} // namespace Orvel::Bench
