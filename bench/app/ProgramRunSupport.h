#pragma once

// What ProgramRunBench's sources share: the servers and settings folder made once for
// the whole program, the programs started as processes, and the helpers that read a
// process's CPU time and patch a JACK client to the dummy ports.

#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/BenchXvfb.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <jack/jack.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Orvel::Bench::ProgramRun
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline const char* const kPrograms[] = {"Gritbox", "Tidewell"};
inline constexpr int kLoadSeconds = 30;

// The servers and the programs' user folders, made once for every benchmark.
struct SEnvironment
{
    std::filesystem::path folder;
    CJackServer jack{"programrun", 64};
    CXServer x;

    SEnvironment()
    {
        folder = std::filesystem::temp_directory_path() / ("orvel-programrun-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    }
    ~SEnvironment()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    bool IsReady() const { return jack.IsRunning() && x.GetDisplay() != nullptr; }
};

inline SEnvironment& Environment()
{
    static SEnvironment environment;
    return environment;
}

// A started program, ended by SIGTERM (which saves its settings) when it goes.
class CProgram
{
public:
    explicit CProgram(const char* name, const std::vector<std::string>& arguments = {})
        : m_name(name), m_display(Environment().x.GetDisplay())
    {
        const char* folder = std::getenv("ORVEL_BENCH_PROGRAMS_DIR");
        std::vector<std::string> command = {std::string(folder != nullptr ? folder : ORVEL_PROGRAMS_DIR) +
                                            "/" + name};
        command.insert(command.end(), arguments.begin(), arguments.end());
        m_start = Clock::now();
        m_pid = Spawn(command, (Environment().folder / (std::string(name) + ".log")).c_str());
    }
    ~CProgram() { Finish(m_pid); }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // The viewable window titled `title` (0 when none came within 30 s).
    Window WaitForWindow(const char* title)
    {
        Window window = 0;
        Orvel::Tests::WaitFor(
            [&] { return (window = Orvel::Tests::FindWindowByTitle(m_display, title)) != 0; }, 30s);
        return window;
    }
    Window WaitForEditor() { return WaitForWindow(m_name.c_str()); }
    Clock::time_point GetStart() const { return m_start; }
    Display* GetDisplay() const { return m_display; }
    pid_t GetPid() const { return m_pid; }

private:
    std::string m_name;
    Display* m_display;
    Clock::time_point m_start;
    pid_t m_pid = -1;
};

// A program's first start writes its settings file, so later starts ask nothing.
inline void EnsureSettings(const char* name)
{
    const std::filesystem::path file =
        Environment().folder / "config" / "Zentrik" / name / "audio-midi-setup.xml";
    if (std::filesystem::exists(file))
        return;
    CProgram program(name);
    program.WaitForWindow("Configure Audio Interface?");
}

inline double ThreadCpuSeconds(pid_t pid, pid_t thread)
{
    const std::vector<std::string> fields = Orvel::Bench::ReadProcStatFields(
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat");
    return fields.size() < 13 ? 0.0 : Orvel::Bench::StatCpuSeconds(fields);
}

inline double LoadAverage()
{
    double load = 0.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0.0;
        std::fclose(file);
    }
    return load;
}

// Connects the dummy capture to `client`'s inputs and its outputs to the playback, in
// order, once every port is there. Empty when connected, else what failed.
inline std::string ConnectToSystem(const std::string& client, int inputs, int outputs)
{
    jack_status_t status{};
    jack_client_t* jack = jack_client_open("orvel-programrun-patch", JackNoStartServer, &status);
    if (jack == nullptr)
        return "the patch client could not open on the server (status " +
               std::to_string(static_cast<int>(status)) + ")";
    const auto ports = [&](const std::string& pattern, unsigned long flags)
    {
        std::vector<std::string> names;
        if (const char** found = jack_get_ports(jack, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags))
        {
            for (const char** port = found; *port != nullptr; ++port)
                names.emplace_back(*port);
            jack_free(found);
        }
        return names;
    };
    std::vector<std::string> in, out;
    Orvel::Tests::WaitFor(
        [&]
        {
            in = ports("^" + client + ":", JackPortIsInput);
            out = ports("^" + client + ":", JackPortIsOutput);
            return static_cast<int>(in.size()) >= inputs && static_cast<int>(out.size()) >= outputs;
        },
        30s);
    const std::vector<std::string> capture = ports("^system:capture_", JackPortIsOutput);
    const std::vector<std::string> playback = ports("^system:playback_", JackPortIsInput);
    std::string failure;
    if (static_cast<int>(in.size()) < inputs || static_cast<int>(out.size()) < outputs)
        failure = client + " showed " + std::to_string(in.size()) + " inputs and " +
                  std::to_string(out.size()) + " outputs in 30 s";
    // The programs (and jack_thru) connect themselves to the system ports already
    // (EEXIST). A client's ports show before it is active, and the server refuses to
    // connect the ports of an inactive client, so a refusal is tried again a while.
    const auto connect = [&](const std::string& from, const std::string& to)
    {
        int result = -1;
        Orvel::Tests::WaitFor(
            [&]
            {
                result = jack_connect(jack, from.c_str(), to.c_str());
                return result == 0 || result == EEXIST;
            },
            10s);
        if (result != 0 && result != EEXIST)
            failure = "connecting " + from + " to " + to + " failed (" + std::to_string(result) + ")";
    };
    for (int i = 0; failure.empty() && i < inputs && i < static_cast<int>(capture.size()); ++i)
        connect(capture[i], in[i]);
    for (int i = 0; failure.empty() && i < outputs && i < static_cast<int>(playback.size()); ++i)
        connect(out[i], playback[i]);
    jack_client_close(jack);
    return failure;
}

inline constexpr const char* kNoEditor = "the program's editor did not open";

} // namespace Orvel::Bench::ProgramRun
