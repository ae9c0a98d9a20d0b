// ProgramRunBench's cases for the programs at rest beside a bare JACK client and a bare
// PortAudio stream (the servers, settings and programs of ProgramRunSupport.h).
//
// AtRest/<case>: a client alone on a JACK server of its own at 256 frames (no input
// signal, no sender, no preset) for 30 s after 6 s: Gritbox and Tidewell with their
// editors open and the first-run question answered (0, 1), jack_thru passing 2 channels
// from the dummy capture to the playback (2: the floor a JACK client costs), and the
// programs again with the first-run question still open over the editor (3, 4), and
// PortAudioThru (5: a bare PortAudio stream on JACK as the programs open theirs, copying
// 2 channels through; the floor under the programs' audio path).
// Counters: the CPU time of the whole process and of its main thread, as % of one core,
// the sum of its threads' times (the same figure to the nanosecond, where the process's
// own count goes in ticks of 10 ms), and the load average at the start (the machine may
// be shared), and how often a second every thread but the busiest (the one JACK wakes
// each period) was put on a processor: what a polling timer shows. The label lists each
// thread's % and wakes a second (the main thread first, then by their ids, so in the
// order they started; those below 0.01 % only counted).
// AtRestSideBySide: the clients of cases 0, 1, 2 and 5 at once, each on a server of its
// own, over the same 30 s; counters: each one's % of a core and the ratio to jack_thru's.
// Run it on cores of its own (`taskset -c N`): every child inherits them.

#include "bench/app/ProgramRunSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Bench::ProgramRun;
using Orvel::Bench::CJackServer;
using Orvel::Bench::Finish;
using Orvel::Bench::Spawn;

// Each thread of `pid` from schedstat: its processor time in s (nanoseconds, not the
// 10 ms ticks of stat) and how often it was put on a processor, by thread id.
struct SThreadTime
{
    pid_t thread;
    double seconds;
    long long runs;
    bool operator<(const SThreadTime& other) const { return thread < other.thread; }
};

std::vector<SThreadTime> ThreadTimes(pid_t pid)
{
    std::vector<SThreadTime> times;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    {
        FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (file == nullptr)
            continue;
        unsigned long long ns = 0, waited = 0, runs = 0;
        if (std::fscanf(file, "%llu %llu %llu", &ns, &waited, &runs) == 3)
            times.push_back({static_cast<pid_t>(std::stol(task.path().filename().string())),
                             1e-9 * static_cast<double>(ns), static_cast<long long>(runs)});
        std::fclose(file);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// Each thread's time and wakes since `before` (a thread started since counts from 0).
std::vector<SThreadTime> ThreadTimesSince(pid_t pid, const std::vector<SThreadTime>& before)
{
    std::vector<SThreadTime> spent;
    for (const SThreadTime& now : ThreadTimes(pid))
    {
        const auto then = std::find_if(before.begin(), before.end(),
                                       [&](const SThreadTime& entry) { return entry.thread == now.thread; });
        const bool known = then != before.end();
        spent.push_back(
            {now.thread, now.seconds - (known ? then->seconds : 0.0), now.runs - (known ? then->runs : 0)});
    }
    return spent;
}

double SumSeconds(const std::vector<SThreadTime>& threads)
{
    double sum = 0.0;
    for (const SThreadTime& entry : threads)
        sum += entry.seconds;
    return sum;
}

constexpr int kAtRestFrames = 256;

void AtRest(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    const bool question = which == 3 || which == 4;
    const bool peer = which == 2 || which == 5;
    const char* name = which == 2   ? "jack_thru"
                       : which == 5 ? "portaudio_thru"
                                    : kPrograms[which % 3 == 0 ? 0 : 1];
    const std::string shared = Environment().jack.GetName();
    double gui = -1.0, whole = 0.0, load = 0.0;
    std::vector<SThreadTime> threads;
    pid_t pid = -1;
    std::string failure;
    for (auto _ : state)
    {
        CJackServer server("programrest", kAtRestFrames);
        if (!server.IsRunning())
        {
            failure = "the JACK server at 256 frames did not start";
            break;
        }
        std::unique_ptr<CProgram> program;
        if (peer)
        {
            if (which == 2)
                pid = Spawn({"jack_thru"}, "/dev/null");
            else
                pid = Spawn({ORVEL_PORTAUDIO_THRU, name, std::to_string(kAtRestFrames)}, "/dev/null");
            failure = ConnectToSystem(name, 2, 2);
        }
        else
        {
            // With a fresh settings folder the question comes over the editor and stays.
            std::error_code error;
            if (question)
                std::filesystem::remove_all(Environment().folder / "config" / "Zentrik" / name, error);
            else
                EnsureSettings(name);
            program = std::make_unique<CProgram>(name);
            pid = program->GetPid();
            if (program->WaitForEditor() == 0)
                failure = kNoEditor;
            else if (question && program->WaitForWindow("Configure Audio Interface?") == 0)
                failure = "no first-run question";
        }
        if (failure.empty())
        {
            std::this_thread::sleep_for(6s);
            load = LoadAverage();
            const double gui0 = ThreadCpuSeconds(pid, pid);
            const double whole0 = Orvel::Bench::ProcessCpuSeconds(pid);
            const auto threads0 = ThreadTimes(pid);
            std::this_thread::sleep_for(std::chrono::seconds(kLoadSeconds));
            gui = ThreadCpuSeconds(pid, pid) - gui0;
            whole = Orvel::Bench::ProcessCpuSeconds(pid) - whole0;
            threads = ThreadTimesSince(pid, threads0);
        }
        if (program == nullptr)
            Finish(pid);
        program.reset();
    }
    setenv("JACK_DEFAULT_SERVER", shared.c_str(), 1);
    if (gui < 0.0)
    {
        state.SkipWithError(failure.empty() ? "the client did not run" : failure.c_str());
        return;
    }
    const double percent = 100.0 / kLoadSeconds;
    std::string label = std::string(name) + (question ? ", first-run question open" : "") + "; threads %:";
    char figure[48];
    int resting = 0;
    // The wakes of every thread but the busiest (the one JACK wakes each period): what
    // a polling timer would show.
    long long busiestRuns = 0, allRuns = 0;
    for (const SThreadTime& entry : threads)
    {
        busiestRuns = std::max(busiestRuns, entry.runs);
        allRuns += entry.runs;
    }
    const double threadSum = SumSeconds(threads);
    for (const auto& [thread, seconds, runs] : threads)
    {
        // Threads that took less than 0.01 % are only counted.
        if (thread != pid && seconds * percent < 0.005)
        {
            ++resting;
            continue;
        }
        std::snprintf(figure, sizeof figure, " %s%.2f (%.1f/s)", thread == pid ? "main " : "",
                      seconds * percent, static_cast<double>(runs) / kLoadSeconds);
        label += figure;
    }
    label += ", " + std::to_string(resting) + " more below 0.01";
    state.SetLabel(label);
    state.counters["program_pct"] = whole * percent;
    // The threads' own clocks count nanoseconds where the process's counts ticks of 10 ms.
    state.counters["threads_pct"] = threadSum * percent;
    state.counters["main_thread_pct"] = gui * percent;
    state.counters["other_wakes_per_s"] = static_cast<double>(allRuns - busiestRuns) / kLoadSeconds;
    state.counters["loadavg"] = load;
}
BENCHMARK(AtRest)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kSecond);

// The four clients of AtRest's cases 0, 1, 2 and 5 at once, each on a JACK server of its
// own at 256 frames, measured over the same 30 s: whatever the machine does meanwhile
// (its clock, a neighbour's load) falls on all of them alike, so their ratios hold
// where AtRest's separate runs move by a third from one to the next.
void AtRestSideBySide(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const std::string shared = Environment().jack.GetName();
    for (const char* name : kPrograms)
        EnsureSettings(name);
    struct SClient
    {
        const char* name;
        bool ours;
        std::unique_ptr<CJackServer> server;
        std::unique_ptr<CProgram> program;
        pid_t pid = -1;
        std::vector<SThreadTime> start, spent;
        double main = 0.0;
    };
    SClient clients[] = {
        {"jack_thru", false}, {"portaudio_thru", false}, {kPrograms[0], true}, {kPrograms[1], true}};
    std::string failure;
    for (auto _ : state)
    {
        for (SClient& client : clients)
        {
            if (!failure.empty())
                break;
            const std::string tag = std::string("rest-") + client.name;
            client.server = std::make_unique<CJackServer>(tag.c_str(), kAtRestFrames);
            if (!client.server->IsRunning())
                failure = "a JACK server at 256 frames did not start";
            else if (client.ours)
            {
                client.program = std::make_unique<CProgram>(client.name);
                client.pid = client.program->GetPid();
                if (client.program->WaitForEditor() == 0)
                    failure = kNoEditor;
            }
            else
            {
                const std::string frames = std::to_string(kAtRestFrames);
                client.pid = client.name == std::string("jack_thru")
                                 ? Spawn({"jack_thru"}, "/dev/null")
                                 : Spawn({ORVEL_PORTAUDIO_THRU, client.name, frames}, "/dev/null");
                failure = ConnectToSystem(client.name, 2, 2);
            }
        }
        if (failure.empty())
        {
            std::this_thread::sleep_for(6s);
            for (SClient& client : clients)
            {
                client.start = ThreadTimes(client.pid);
                client.main = ThreadCpuSeconds(client.pid, client.pid);
            }
            std::this_thread::sleep_for(std::chrono::seconds(kLoadSeconds));
            for (SClient& client : clients)
            {
                client.spent = ThreadTimesSince(client.pid, client.start);
                client.main = ThreadCpuSeconds(client.pid, client.pid) - client.main;
            }
        }
        // Each client before its server.
        for (SClient& client : clients)
        {
            if (client.program != nullptr)
                client.program.reset();
            else if (client.pid > 0)
                Finish(client.pid);
            client.server.reset();
        }
    }
    setenv("JACK_DEFAULT_SERVER", shared.c_str(), 1);
    if (!failure.empty() || clients[0].spent.empty())
    {
        state.SkipWithError(failure.empty() ? "the clients did not run" : failure.c_str());
        return;
    }
    const double percent = 100.0 / kLoadSeconds;
    const double floor = SumSeconds(clients[0].spent) * percent;
    const char* const counters[] = {"jack_thru", "portaudio_thru", "gritbox", "tidewell"};
    std::string label = "% of a core (x jack_thru):";
    char figure[64];
    for (int i = 0; i < 4; ++i)
    {
        const double whole = SumSeconds(clients[i].spent) * percent;
        state.counters[std::string(counters[i]) + "_pct"] = whole;
        const double ratio = floor > 0.0 ? whole / floor : 0.0;
        if (i > 0)
            state.counters[std::string(counters[i]) + "_x"] = ratio;
        std::snprintf(figure, sizeof figure, " %s %.2f (%.1f)", clients[i].name, whole, ratio);
        label += figure;
    }
    state.counters["gritbox_main_pct"] = clients[2].main * percent;
    state.counters["tidewell_main_pct"] = clients[3].main * percent;
    state.counters["loadavg"] = LoadAverage();
    state.SetLabel(label);
}
BENCHMARK(AtRestSideBySide)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
