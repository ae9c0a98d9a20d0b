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
// AtRest/<case> and AtRestSideBySide (the programs at rest beside jack_thru): in
// ProgramRunRest.cpp, part of this program.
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
#include "bench/app/ProgramRunSupport.h"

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
using namespace Orvel::Bench::ProgramRun;

constexpr int kStarts = 5;
constexpr int kStreamChannels = 2;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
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

void EditorIdle(benchmark::State& state)
{
    if (!Environment().IsReady())
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const SFace& face = kFaces[state.range(0)];
    const bool receiver = std::string(face.program) == "Tidewell";
    const int port = Orvel::Audio::Network::Testing::UnusedPort();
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
            const int port = Orvel::Audio::Network::Testing::UnusedPort();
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
            const int port = Orvel::Audio::Network::Testing::UnusedPort();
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
