#pragma once

// Helper processes of the benchmarks that measure whole clients on a JACK server:
// starting and ending them, a JACK server with the dummy driver under a private name,
// the DSP load jack_cpu_load (jackd2) reports, and lv2bench's timing of an LV2 plug-in.

#include "tests/common/PrivateJackServer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Orvel::Bench
{

// Starts `arguments` (found on PATH) with its standard output into `output` and its
// errors dropped (`keepErrors`: into `output` too); -1 when it could not start.
inline pid_t Spawn(const std::vector<std::string>& arguments, const char* output, bool keepErrors = false)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (keepErrors)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// Ends a child started by Spawn and waits for it.
inline void Finish(pid_t child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

// jackd with the dummy driver at 48 kHz and `frames` per period, named after `tag`
// and this process (the tests' private server, tests/common/PrivateJackServer.h);
// JACK_DEFAULT_SERVER names it for every client started while it lives.
class CJackServer
{
public:
    CJackServer(const char* tag, int frames, Tests::SJackServerSettings settings = {})
        : m_server(std::string("orvel-") + tag + "-" + std::to_string(getpid()), WithFrames(settings, frames))
    {
        m_running = m_server.Start(std::chrono::seconds(15));
    }
    CJackServer(const CJackServer&) = delete;
    CJackServer& operator=(const CJackServer&) = delete;

    bool IsRunning() const { return m_running; }
    const std::string& GetName() const { return m_server.GetName(); }
    pid_t GetPid() const { return m_server.GetPid(); }

private:
    static Tests::SJackServerSettings WithFrames(Tests::SJackServerSettings settings, int frames)
    {
        settings.frames = frames;
        return settings;
    }

    Tests::CPrivateJackServer m_server;
    bool m_running = false;
};

// jack_cpu_load's readings over a run: their mean, and their median, which a few
// seconds of slow cycles (seen in stretches on shared virtual machines) do not move.
// -1 for both when there was no reading.
struct SLoadReadings
{
    double mean = -1.0;
    double median = -1.0;
};

// jack_cpu_load's lines over `seconds` on the default server (%).
inline SLoadReadings MeasureLoadReadings(int seconds)
{
    char path[] = "/tmp/orvel-bench-load-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    const pid_t meter = Spawn({"jack_cpu_load"}, path);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    Finish(meter);
    std::vector<double> loads;
    bool first = true;
    if (FILE* file = std::fopen(path, "r"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, file))
        {
            double load = 0.0;
            if (std::sscanf(line, "jack DSP load %lf", &load) != 1)
                continue;
            // The first second's reading still holds the start; leave it out.
            if (!first)
                loads.push_back(load);
            first = false;
        }
        std::fclose(file);
    }
    std::remove(path);
    if (loads.empty())
        return {};
    SLoadReadings readings;
    readings.mean = std::accumulate(loads.begin(), loads.end(), 0.0) / static_cast<double>(loads.size());
    std::sort(loads.begin(), loads.end());
    const std::size_t middle = loads.size() / 2;
    readings.median = loads.size() % 2 == 1 ? loads[middle] : (loads[middle - 1] + loads[middle]) / 2.0;
    return readings;
}

// The mean of jack_cpu_load's lines over `seconds` on the default server (%).
inline double MeasureLoad(int seconds)
{
    return MeasureLoadReadings(seconds).mean;
}

// Seconds lv2bench reports for `frames` frames of the plug-in `uri` in blocks of
// `block`; -1 when it skips the plug-in or fails.
inline double LV2BenchSeconds(const std::string& uri, int block, long frames)
{
    const std::string command = "lv2bench -f -b " + std::to_string(block) + " -n " + std::to_string(frames) +
                                " '" + uri + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1.0;
    double seconds = -1.0;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        if (line[0] == '#')
            continue;
        std::istringstream fields(line);
        int size = 0;
        long counted = 0;
        double time = -1.0;
        std::string plugin;
        if (fields >> size >> counted >> time >> plugin && plugin == uri)
            seconds = time;
    }
    pclose(pipe);
    return seconds;
}

} // namespace Orvel::Bench
