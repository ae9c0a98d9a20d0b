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
// StartToFirstFrame/<program>: from the start of the process to the first frame of its
// skin on the screen (the skin's accent colour among the editor window's pixels), over
// 5 starts with a settings file (aim: below 1.5 s). Counters: mean, min and max in ms.
//
// EditorIdle/<program>: the editor left alone for 30 s with its meters running (a
// 440 Hz tone from a JACK client of this program into Gritbox's inputs; the send
// filter streaming a tone to Tidewell): the CPU time of the program's main thread (the
// window's thread), of the whole program (with its audio and network threads) and of
// the X server, as % of one core. Aim: the editor (main thread and X server) below 1 %.
// GtkLevelBarsIdle/<meters>: the same 30 s of an idle GTK 3 window with as many
// GtkLevelBars as the skin has meters, their values set every 50 ms (the skin's
// refresh period): this program's CPU and the X server's.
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
//
// ORVEL_BENCH_PROGRAMS_DIR, when set, names another folder holding the programs (and
// their data folders), so that a copy of an earlier build can be measured in the same
// run.
//
// JackLoad/<case>: the DSP load jack_cpu_load reports over 30 s: the server alone;
// jack_thru passing 2 channels from the dummy capture to the playback; Gritbox on the
// same ports (1 in, 2 out); zita-n2j receiving 2 channels from zita-j2n, which runs on
// a second dummy server of its own so that only the receiving side loads the measured
// one; Tidewell (2 outputs) receiving 2 channels from the project's network send
// filter in this process over loopback TCP, on the port its ".preset" argument sets.
// Counters: dsp_load_pct, the mean of the readings, and dsp_load_median_pct, their
// median. The programs' extra load is theirs minus jack_thru's (the floor); Gritbox's
// is compared with bench/GritboxChainBench's cpu% of its default model, Tidewell's
// with zita-n2j's.

// The framework's headers before GTK's, whose TRUE and FALSE macros they would meet.
#include "bench/common/BenchXvfb.h"
#include "tests/programs/ProgramProcessSupport.h"

#include "bench/common/BenchGtk.h"
#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Orvel::Bench::CJackServer;
using Orvel::Bench::Finish;
using Orvel::Bench::MeasureLoadReadings;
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
        const char* folder = std::getenv("ORVEL_BENCH_PROGRAMS_DIR");
        std::vector<std::string> command = {std::string(folder != nullptr ? folder : ORVEL_PROGRAMS_DIR) + "/" + name};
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
    pid_t GetPid() const { return m_pid; }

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

// Each program's face: the colour only its painted skin shows, and how many meters it has.
struct SFace
{
    const char* program;
    unsigned long accent;
    int meters;
};
const SFace kFaces[] = {{"Gritbox", 0xE07818, 4}, {"Tidewell", 0x3080D0, 6}};

bool ShowsColour(Display* display, Window window, unsigned long colour)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool found = false;
    for (int y = 0; y < attributes.height && !found; ++y)
        for (int x = 0; x < attributes.width && !found; ++x)
            found = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    XDestroyImage(image);
    return found;
}

void StartToFirstFrame(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const SFace& face = kFaces[state.range(0)];
    EnsureSettings(face.program);
    std::vector<double> times;
    for (auto _ : state)
    {
        for (int i = 0; i < kStarts; ++i)
        {
            CProgram program(face.program);
            Window editor = 0;
            const bool painted = Orvel::Tests::WaitFor(
                [&]
                {
                    if (editor == 0)
                        editor = Orvel::Tests::FindWindowByTitle(program.GetDisplay(), face.program);
                    return editor != 0 && ShowsColour(program.GetDisplay(), editor, face.accent);
                },
                30s);
            if (!painted)
            {
                state.SkipWithError("the skin did not show");
                return;
            }
            times.push_back(Milliseconds(Clock::now() - program.GetStart()));
        }
    }
    double sum = 0.0;
    for (double time : times)
        sum += time;
    state.SetLabel(face.program);
    state.counters["mean_ms"] = sum / static_cast<double>(times.size());
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
}
BENCHMARK(StartToFirstFrame)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

// A JACK client that plays a 440 Hz sine (-6 dB) into every input of a program.
class CToneFeed
{
public:
    CToneFeed()
    {
        jack_status_t status{};
        m_client = jack_client_open("orvel-programrun-tone", JackNoStartServer, &status);
        if (m_client == nullptr)
            return;
        m_port = jack_port_register(m_client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        m_step = 2.0 * M_PI * 440.0 / jack_get_sample_rate(m_client);
        jack_set_process_callback(m_client, &CToneFeed::OnProcess, this);
        if (jack_activate(m_client) != 0)
        {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~CToneFeed()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    CToneFeed(const CToneFeed&) = delete;
    CToneFeed& operator=(const CToneFeed&) = delete;

    bool FeedInputsOf(const std::string& client)
    {
        if (m_client == nullptr)
            return false;
        bool fed = false;
        Orvel::Tests::WaitFor(
            [&]
            {
                if (const char** inputs = jack_get_ports(m_client, ("^" + client + ":").c_str(),
                                                         JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
                {
                    for (const char** input = inputs; *input != nullptr; ++input)
                    {
                        const int result = jack_connect(m_client, jack_port_name(m_port), *input);
                        fed = fed || result == 0 || result == EEXIST;
                    }
                    jack_free(inputs);
                }
                return fed;
            },
            30s);
        return fed;
    }

private:
    static int OnProcess(jack_nframes_t frames, void* self)
    {
        auto* feed = static_cast<CToneFeed*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(feed->m_port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = static_cast<float>(0.5 * std::sin(feed->m_phase));
            feed->m_phase = std::fmod(feed->m_phase + feed->m_step, 2.0 * M_PI);
        }
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    double m_step = 0.0;
    double m_phase = 0.0;
};

double ThreadCpuSeconds(pid_t pid, pid_t thread)
{
    const std::vector<std::string> fields = Orvel::Bench::ReadProcStatFields(
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat");
    return fields.size() < 13 ? 0.0 : Orvel::Bench::StatCpuSeconds(fields);
}

void EditorIdle(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const SFace& face = kFaces[state.range(0)];
    const bool receiver = std::string(face.program) == "Tidewell";
    const int port = Orvel::Audio::Network::Test::UnusedPort();
    const std::filesystem::path preset = Environment().folder / "receive.preset";
    if (receiver && !Orvel::Tests::WriteReceiverPreset(preset, port, 9600))
    {
        state.SkipWithError("the receiver's preset could not be written");
        return;
    }
    EnsureSettings(face.program);
    double gui = -1.0, whole = 0.0, server = 0.0;
    for (auto _ : state)
    {
        CProgram program(face.program, receiver ? std::vector<std::string>{preset.string()}
                                                : std::vector<std::string>{});
        if (program.WaitForEditor() == 0)
            break;
        CToneFeed feed;
        std::unique_ptr<Orvel::Tests::CToneSender> sender;
        if (receiver)
        {
            sender = std::make_unique<Orvel::Tests::CToneSender>(port, kStreamChannels, 440.0, "Bench");
            Orvel::Tests::WaitFor([&] { return sender->IsConnected(); }, 30s);
        }
        else
            feed.FeedInputsOf(face.program);
        std::this_thread::sleep_for(3s); // past the start and the buffer's filling
        const pid_t pid = program.GetPid();
        const pid_t x = Environment().x.GetPid();
        const double gui0 = ThreadCpuSeconds(pid, pid);
        const double whole0 = Orvel::Bench::ProcessCpuSeconds(pid);
        const double server0 = Orvel::Bench::ProcessCpuSeconds(x);
        std::this_thread::sleep_for(std::chrono::seconds(kLoadSeconds));
        gui = ThreadCpuSeconds(pid, pid) - gui0;
        whole = Orvel::Bench::ProcessCpuSeconds(pid) - whole0;
        server = Orvel::Bench::ProcessCpuSeconds(x) - server0;
    }
    if (gui < 0.0)
    {
        state.SkipWithError("no editor window");
        return;
    }
    const double percent = 100.0 / kLoadSeconds;
    state.SetLabel(face.program);
    state.counters["main_thread_pct"] = gui * percent;
    state.counters["program_pct"] = whole * percent;
    state.counters["xserver_pct"] = server * percent;
    state.counters["editor_pct"] = (gui + server) * percent;
}
BENCHMARK(EditorIdle)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

double LoadAverage()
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
std::string ConnectToSystem(const std::string& client, int inputs, int outputs)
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
        failure = client + " showed " + std::to_string(in.size()) + " inputs and " + std::to_string(out.size()) +
                  " outputs in 30 s";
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

const char* const kNoEditor = "the program's editor did not open";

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
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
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
        spent.push_back({now.thread, now.seconds - (known ? then->seconds : 0.0), now.runs - (known ? then->runs : 0)});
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
        std::snprintf(figure, sizeof figure, " %s%.2f (%.1f/s)", thread == pid ? "main " : "", seconds * percent,
                      static_cast<double>(runs) / kLoadSeconds);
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

gboolean MoveLevelBars(gpointer data)
{
    auto* bars = static_cast<std::vector<GtkWidget*>*>(data);
    static double phase = 0.0;
    phase += 0.3;
    for (std::size_t i = 0; i < bars->size(); ++i)
        gtk_level_bar_set_value(GTK_LEVEL_BAR((*bars)[i]), 0.5 + 0.4 * std::sin(phase + static_cast<double>(i)));
    return G_SOURCE_CONTINUE;
}

void GtkLevelBarsIdle(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    if (!Orvel::Bench::UseGtk(state))
        return;
    const int meters = static_cast<int>(state.range(0));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_add(GTK_CONTAINER(window), box);
    std::vector<GtkWidget*> bars;
    for (int i = 0; i < meters; ++i)
    {
        GtkWidget* bar = gtk_level_bar_new_for_interval(0.0, 1.0);
        gtk_orientable_set_orientation(GTK_ORIENTABLE(bar), GTK_ORIENTATION_VERTICAL);
        gtk_level_bar_set_inverted(GTK_LEVEL_BAR(bar), TRUE);
        gtk_widget_set_size_request(bar, 10, 144);
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        bars.push_back(bar);
    }
    gtk_widget_show_all(window);
    const guint timer = g_timeout_add(50, &MoveLevelBars, &bars);
    const auto pump = [](std::chrono::seconds seconds)
    {
        const auto end = Clock::now() + seconds;
        while (Clock::now() < end)
            g_main_context_iteration(nullptr, TRUE);
    };
    pump(3s);
    double own = 0.0, server = 0.0;
    const pid_t x = Environment().x.GetPid();
    for (auto _ : state)
    {
        const double own0 = Orvel::Bench::ProcessCpuSeconds();
        const double server0 = Orvel::Bench::ProcessCpuSeconds(x);
        pump(std::chrono::seconds(kLoadSeconds));
        own = Orvel::Bench::ProcessCpuSeconds() - own0;
        server = Orvel::Bench::ProcessCpuSeconds(x) - server0;
    }
    g_source_remove(timer);
    gtk_widget_destroy(window);
    Orvel::Bench::PumpGtk();
    const double percent = 100.0 / kLoadSeconds;
    state.SetLabel(std::to_string(meters) + " GtkLevelBars");
    state.counters["gtk_pct"] = own * percent;
    state.counters["xserver_pct"] = server * percent;
    state.counters["total_pct"] = (own + server) * percent;
}
BENCHMARK(GtkLevelBarsIdle)->Arg(kFaces[0].meters)->Arg(kFaces[1].meters)->Iterations(1)->Unit(benchmark::kSecond);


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
    Orvel::Bench::SLoadReadings load;
    std::string failure;
    for (auto _ : state)
    {
        if (which == 0)
            load = MeasureLoadReadings(kLoadSeconds);
        else if (which == 1)
        {
            const pid_t thru = Spawn({"jack_thru"}, "/dev/null");
            failure = ConnectToSystem("jack_thru", 2, 2);
            if (failure.empty())
                load = MeasureLoadReadings(kLoadSeconds);
            Finish(thru);
        }
        else if (which == 2)
        {
            EnsureSettings("Gritbox");
            CProgram program("Gritbox");
            failure = program.WaitForEditor() != 0 ? ConnectToSystem("Gritbox", 1, 2) : kNoEditor;
            if (failure.empty())
                load = MeasureLoadReadings(kLoadSeconds);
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
                failure = ConnectToSystem("zita-n2j", 0, 2);
                if (failure.empty())
                {
                    std::this_thread::sleep_for(2s);
                    load = MeasureLoadReadings(kLoadSeconds);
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
            failure = program.WaitForEditor() != 0 ? ConnectToSystem("Tidewell", 0, 2) : kNoEditor;
            if (failure.empty())
            {
                Orvel::Tests::CToneSender sender(port, kStreamChannels, 440.0);
                Orvel::Tests::WaitFor([&] { return sender.IsConnected(); }, 30s);
                std::this_thread::sleep_for(2s);
                if (sender.IsConnected())
                    load = MeasureLoadReadings(kLoadSeconds);
                else
                    failure = "the tone sender did not connect to Tidewell in 30 s";
            }
        }
    }
    if (load.mean < 0.0)
    {
        if (failure.empty())
            failure = "jack_cpu_load gave no reading";
        state.SkipWithError(("the clients did not run: " + failure).c_str());
        return;
    }
    state.SetLabel(labels[which]);
    state.counters["dsp_load_pct"] = load.mean;
    state.counters["dsp_load_median_pct"] = load.median;
}
BENCHMARK(JackLoad)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
