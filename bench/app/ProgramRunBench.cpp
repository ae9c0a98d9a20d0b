// The two programs as processes: the release builds of Gritbox and Tidewell next to
// this program's build (programs/), on an Xvfb server and a JACK server with the dummy
// driver (48 kHz, 64 frames) that this program starts under private names, with a
// settings folder of its own.
//
// StartToEditor/<program>: from the start of the process to its editor window
// viewable (found by title through an X connection of this program), over 5 starts
// after one start that wrote the settings file (aim: below 1.5 s). Counters: mean,
// min and max in ms.
//
// PrefsOpening/<program>: Return on the first-run question's default button, "Ok",
// to the "Audio/MIDI Preferences" window viewable, over 5 starts with a fresh
// settings folder each (aim: below 200 ms). Counters: mean and max in ms. Ctrl+P
// cannot stand in for "Ok" here: with a fresh folder the question comes right after
// the editor maps and holds it disabled, so a Ctrl+P typed into the editor then is
// dropped, as any key to a disabled window is. With a settings file (no question) it
// opens the window in about 35 ms.
//
// JackLoad/<case>: the DSP load jack_cpu_load reports over 30 s: the server alone;
// jack_thru passing 2 channels from the dummy capture to the playback; Gritbox on the
// same ports (1 in, 2 out); zita-n2j receiving 2 channels from zita-j2n, which runs on
// a second dummy server of its own so that only the receiving side loads the measured
// one; Tidewell (2 outputs) receiving 2 channels from the project's network send
// filter in this process over loopback TCP, on the port its ".preset" argument sets.
// Counter: dsp_load_pct. The programs' extra load is theirs minus jack_thru's (the
// floor); Gritbox's is compared with bench/GritboxChainBench's cpu% of its default
// model, Tidewell's with zita-n2j's.

#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchXvfb.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Orvel::Bench::CJackServer;
using Orvel::Bench::Finish;
using Orvel::Bench::MeasureLoad;
using Orvel::Bench::Spawn;
using Orvel::Bench::CXServer;
using Clock = std::chrono::steady_clock;

const char* const kPrograms[] = {"Gritbox", "Tidewell"};
constexpr int kStarts = 5;
constexpr int kLoadSeconds = 30;
constexpr int kStreamChannels = 2;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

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
        //setenv("HOME", folder.c_str(), 1);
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

SEnvironment& Environment()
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
        std::vector<std::string> command = {std::string(ORVEL_PROGRAMS_DIR) + "/" + name};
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
        Orvel::Tests::WaitFor([&] { return (window = Orvel::Tests::FindWindowByTitle(m_display, title)) != 0; }, 30s);
        return window;
    }
    Window WaitForEditor() { return WaitForWindow(m_name.c_str()); }
    Clock::time_point GetStart() const { return m_start; }
    Display* GetDisplay() const { return m_display; }

private:
    std::string m_name;
    Display* m_display;
    Clock::time_point m_start;
    pid_t m_pid = -1;
};

// A program's first start writes its settings file, so later starts ask nothing.
void EnsureSettings(const char* name)
{
    const std::filesystem::path file =
        Environment().folder / "config" / "Zentrik" / name / "audio-midi-setup.xml";
    if (std::filesystem::exists(file))
        return;
    CProgram program(name);
    program.WaitForWindow("Configure Audio Interface?");
}

void StartToEditor(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const char* name = kPrograms[state.range(0)];
    EnsureSettings(name);
    std::vector<double> times;
    for (auto _ : state)
    {
        for (int i = 0; i < kStarts; ++i)
        {
            CProgram program(name);
            if (program.WaitForEditor() == 0)
            {
                state.SkipWithError("no editor window");
                return;
            }
            times.push_back(Milliseconds(Clock::now() - program.GetStart()));
        }
    }
    double sum = 0.0;
    for (double time : times)
        sum += time;
    state.SetLabel(name);
    state.counters["mean_ms"] = sum / static_cast<double>(times.size());
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
}
BENCHMARK(StartToEditor)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

void PrefsOpening(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const char* name = kPrograms[state.range(0)];
    const std::filesystem::path settings = Environment().folder / "config" / "Zentrik" / name;
    std::vector<double> times;
    for (auto _ : state)
    {
        for (int i = 0; i < kStarts; ++i)
        {
            // A fresh settings folder: the first-run question's "Ok" opens the window.
            std::error_code error;
            std::filesystem::remove_all(settings, error);
            CProgram program(name);
            const Window question = program.WaitForWindow("Configure Audio Interface?");
            if (question == 0)
            {
                state.SkipWithError("no first-run question");
                return;
            }
            const auto start = Clock::now();
            Orvel::Tests::TypeKeyIn(program.GetDisplay(), question, XK_Return, false);
            if (program.WaitForWindow("Audio/MIDI Preferences") == 0)
            {
                state.SkipWithError("\"Ok\" opened no preferences");
                return;
            }
            times.push_back(Milliseconds(Clock::now() - start));
        }
    }
    double sum = 0.0;
    for (double time : times)
        sum += time;
    state.SetLabel(name);
    state.counters["mean_ms"] = sum / static_cast<double>(times.size());
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
}
BENCHMARK(PrefsOpening)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

// Connects the dummy capture to `client`'s inputs and its outputs to the playback, in
// order, once every port is there.
bool ConnectToSystem(const std::string& client, int inputs, int outputs)
{
    jack_status_t status{};
    jack_client_t* jack = jack_client_open("orvel-programrun-patch", JackNoStartServer, &status);
    if (jack == nullptr)
        return false;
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
    bool ok = static_cast<int>(in.size()) >= inputs && static_cast<int>(out.size()) >= outputs;
    // The programs connect themselves to the system ports already (EEXIST).
    const auto connected = [](int result) { return result == 0 || result == EEXIST; };
    for (int i = 0; ok && i < inputs && i < static_cast<int>(capture.size()); ++i)
        ok = connected(jack_connect(jack, capture[i].c_str(), in[i].c_str()));
    for (int i = 0; ok && i < outputs && i < static_cast<int>(playback.size()); ++i)
        ok = connected(jack_connect(jack, out[i].c_str(), playback[i].c_str()));
    jack_client_close(jack);
    return ok;
}

void JackLoad(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    const char* const labels[] = {"server alone", "jack_thru 2 ch", "Gritbox 1 in 2 out", "zita-n2j 2 ch",
                                  "Tidewell 2 ch"};
    double load = -1.0;
    for (auto _ : state)
    {
        if (which == 0)
            load = MeasureLoad(kLoadSeconds);
        else if (which == 1)
        {
            const pid_t thru = Spawn({"jack_thru"}, "/dev/null");
            if (ConnectToSystem("jack_thru", 2, 2))
                load = MeasureLoad(kLoadSeconds);
            Finish(thru);
        }
        else if (which == 2)
        {
            EnsureSettings("Gritbox");
            CProgram program("Gritbox");
            if (program.WaitForEditor() != 0 && ConnectToSystem("Gritbox", 1, 2))
                load = MeasureLoad(kLoadSeconds);
        }
        else if (which == 3)
        {
            const int port = Orvel::Audio::Network::Test::UnusedPort();
            const pid_t receiver =
                Spawn({"zita-n2j", "--chan", "1,2", "127.0.0.1", std::to_string(port)}, "/dev/null");
            // The sender on a server of its own: only the receiver loads the measured one.
            const std::string measured = Environment().jack.GetName();
            pid_t sender = -1;
            {
                CJackServer senderServer("programrun-send", 64);
                sender = Spawn({"zita-j2n", "--jserv", senderServer.GetName(), "--chan", "2", "127.0.0.1",
                                std::to_string(port)},
                               "/dev/null");
                setenv("JACK_DEFAULT_SERVER", measured.c_str(), 1);
                if (ConnectToSystem("zita-n2j", 0, 2))
                {
                    std::this_thread::sleep_for(2s);
                    load = MeasureLoad(kLoadSeconds);
                }
                Finish(sender);
            }
            setenv("JACK_DEFAULT_SERVER", measured.c_str(), 1);
            Finish(receiver);
        }
        else
        {
            const int port = Orvel::Audio::Network::Test::UnusedPort();
            const std::filesystem::path preset = Environment().folder / "receive.preset";
            if (!Orvel::Tests::WriteReceiverPreset(preset, port))
            {
                state.SkipWithError("the receiver's preset could not be written");
                return;
            }
            EnsureSettings("Tidewell");
            CProgram program("Tidewell", {preset.string()});
            if (program.WaitForEditor() != 0 && ConnectToSystem("Tidewell", 0, 2))
            {
                Orvel::Tests::CToneSender sender(port, kStreamChannels, 440.0);
                Orvel::Tests::WaitFor([&] { return sender.IsConnected(); }, 30s);
                std::this_thread::sleep_for(2s);
                if (sender.IsConnected())
                    load = MeasureLoad(kLoadSeconds);
            }
        }
    }
    if (load < 0.0)
    {
        state.SkipWithError("the clients did not run");
        return;
    }
    state.SetLabel(labels[which]);
    state.counters["dsp_load_pct"] = load;
}
BENCHMARK(JackLoad)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
