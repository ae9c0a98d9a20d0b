// The two-program road Gritbox -> Tidewell, as release processes on an Xvfb server and
// a JACK server with the dummy driver (48 kHz, no real-time scheduling) that this
// program starts under private names, at 128 and at 256 frames a period.
//
// Gritbox runs on its "Network Audio" device (its setup file, written here with the
// engine's own writer, chooses it): its server listens on a loopback port and it sends
// its outputs, raw, to Tidewell's receive port (set by Tidewell's ".preset" argument).
// This program's JACK client sends an impulse every 0.1 s through the project's send
// filter, in its JACK callback, to Gritbox's port, and records Tidewell's first JACK
// output. The network device has no clock of its own: the stream that reaches it is
// its clock, so the road starts on the network.
//
// Route/<frames>: over 60 s after 5 s of settling: the mean, smallest and largest
// latency from the frame the impulse was sent at to the first recorded sample above
// 0.01 (ms), the impulses timed, the impulses that had not arrived when the next one
// was sent ("missed": a dropout or a stall on the road; none on a quiet machine), and
// the share of the 60 s of audio the JACK cycles processed in the 60 s ("in_time_pct":
// below 100 the dummy driver fell behind, as it does on a loaded machine). Beside them, the in-process loopback figure of
// bench/NetworkSendBench ("ours": the same send filter to one receiver in one
// process), to read off what the second receiver and Gritbox's processing add.
// Where a missed impulse was lost: each 0.1 s window from one impulse to the next
// notes this client's longest gap between JACK cycles, its late cycles (more than
// two periods after the one before: the dummy driver's thread or the machine
// stalled), its catch-up cycles (less than half a period after a late one), the frames
// of cycles the server ran without this client (its frame time jumped: what Tidewell
// played then never reached it) and the server's xruns, how far the window's cycles
// ran behind the wall clock, and the samples the send filter's queue dropped (our
// sending thread late); the run prints every missed impulse's
// window to stderr with a count of each kind, beside the same counts over all
// windows, and reports the processors' steal time over the minute.
// BENCH_RCV_BUFFER sets Tidewell's "Rcv Buffer" (frames; default 0, "none": the
// channel's automatic fill target).
// Pieces of the road, to tell which one loses an impulse: BENCH_ROAD=gritbox has this
// program receive Gritbox's output itself (the project's receive channel, automatic
// fill target, read in this client's JACK callback as Tidewell reads its own) instead
// of Tidewell; BENCH_ROAD=tidewell sends straight to Tidewell, without Gritbox;
// BENCH_ROAD=none sends straight to this program's own receiver (no program). Each
// window then also counts the dropouts (underrun or overflow) of the in-process
// receiver. The programs' messages (stderr, into their logs) say when a receiver or a
// send queue lost audio: the run reads them as they come, ties each to the window
// then open and prints those of every missed window (this one or the next).
// Stalls like a loaded machine's: BENCH_STALL_MS stops the JACK server (SIGSTOP, then
// SIGCONT) for that long at random times, on average every BENCH_STALL_EVERY_MS
// (default 250), so the dummy driver's late cycle and catch-up come on a quiet machine.
// BENCH_PROGRAMS_DIR runs the programs of another build (a copy of its programs folder).

#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/NetworkClientFilter.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchSteal.h"
#include "bench/common/BenchXvfb.h"
#include "programs/gritbox/GritboxProduct.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Orvel::Bench::CJackServer;
using Orvel::Bench::CXServer;
using Orvel::Bench::Finish;
using Orvel::Bench::Spawn;

constexpr int kImpulseEvery = 4800; // frames: 0.1 s
constexpr float kThreshold = 0.01f;
constexpr int kSettleSeconds = 5;
constexpr int kMeasureSeconds = 60;

// One 0.1 s window of the road, from sending one impulse to sending the next.
struct SRouteWindow
{
    double longestGapMs = 0.0;
    int lateCycles = 0;
    int catchUpCycles = 0;
    double behindMs = 0.0; // wall time of the window beyond its 0.1 s of audio
    std::int64_t sendDropped = 0;
    int receiverDropouts = 0; // of the in-process receiver (BENCH_ROAD=gritbox)
    // Frames of the server's clock whose cycles this client was not run in (the
    // server went on without it): what Tidewell played then never reached it.
    long long skippedFrames = 0;
    int xruns = 0; // the server's xrun reports
    bool missed = false;
};

// Stops and continues a process at random times, as a loaded machine stalls a
// server that has no real-time scheduling.
class CStaller
{
public:
    CStaller(pid_t pid, double stallMs, double everyMs)
    {
        if (pid <= 0 || stallMs <= 0.0)
            return;
        m_thread = std::thread(
            [this, pid, stallMs, everyMs]
            {
                std::mt19937 random(12345);
                std::uniform_real_distribution<double> spread(0.5, 1.5);
                while (!m_stop.load())
                {
                    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(everyMs * spread(random)));
                    if (m_stop.load())
                        break;
                    kill(pid, SIGSTOP);
                    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(stallMs));
                    kill(pid, SIGCONT);
                    m_stalls.fetch_add(1);
                }
            });
    }
    ~CStaller()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    int Stalls() const { return m_stalls.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_stalls{0};
    std::thread m_thread;
};

// A program's message lines about lost audio (the network code's "lost audio" and
// "dropped" notes), each with the window that was open when it was written.
struct SProgramNote
{
    int window = 0;
    std::string program;
    std::string text;
};

// Reads the programs' logs as they grow, every few milliseconds.
class CLogWatch
{
public:
    template <class WindowOf>
    CLogWatch(std::vector<std::pair<std::string, std::filesystem::path>> logs, WindowOf windowOf)
    {
        m_thread = std::thread(
            [this, logs = std::move(logs), windowOf]
            {
                // Only what comes from now on: the lines of the settling time are not the windows'.
                std::vector<std::streamoff> read;
                for (const auto& log : logs)
                {
                    std::error_code error;
                    const auto size = std::filesystem::file_size(log.second, error);
                    read.push_back(error ? 0 : static_cast<std::streamoff>(size));
                }
                while (!m_stop.load())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    for (std::size_t i = 0; i < logs.size(); ++i)
                        Take(logs[i].first, logs[i].second, read[i], windowOf());
                }
            });
    }
    ~CLogWatch() { Stop(); }
    void Stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<SProgramNote> Notes()
    {
        Stop();
        return m_notes;
    }

private:
    void Take(const std::string& program, const std::filesystem::path& path, std::streamoff& read, int window)
    {
        std::ifstream log(path);
        log.seekg(read);
        std::string line;
        while (std::getline(log, line) && !log.eof())
        {
            read = log.tellg();
            if (line.find("lost audio") != std::string::npos || line.find("dropped") != std::string::npos)
                m_notes.push_back({window, program, line});
        }
    }
    std::atomic<bool> m_stop{false};
    std::vector<SProgramNote> m_notes;
    std::thread m_thread;
};

// The JACK client of the road's two ends: it feeds Gritbox over the network and
// times what comes out of Tidewell.
class CRouteProbe
{
public:
    // `receivePort` >= 0: the road ends in this client's own receiver on that port.
    CRouteProbe(int gritboxPort, int frames, int receivePort = -1)
        : m_sender(1, frames, false), m_periodMs(frames * 1000.0 / 48000.0), m_received(2, frames)
    {
        if (receivePort >= 0)
        {
            m_receiver = std::make_unique<Orvel::Audio::Network::ThreadedTCPAudioMIDIServer>("localhost", receivePort,
                                                                                           48000.0);
            m_receiver->SetDriftCompensation(false);
            Orvel::Audio::Network::CNetworkAudioChannel* channel = m_receiver->GetChannel();
            channel->Configure(2, 40960);
            channel->Reset(48000.0);
            if (!m_receiver->Start())
                m_receiver.reset();
            else
                m_receiver->Enable();
        }
        m_windows.reserve(kMaxWindows);
        m_sender.Target(gritboxPort, 0);
        m_client = jack_client_open("orvel-route-probe", JackNoStartServer, nullptr);
        if (m_client == nullptr)
            return;
        m_record = jack_port_register(m_client, "record", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &CRouteProbe::OnProcess, this);
        jack_set_xrun_callback(
            m_client,
            [](void* self)
            {
                static_cast<CRouteProbe*>(self)->m_xruns.fetch_add(1);
                return 0;
            },
            this);
        if (m_record == nullptr || jack_activate(m_client) != 0)
        {
            jack_client_close(m_client);
            m_client = nullptr;
        }
    }
    ~CRouteProbe()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    bool IsOpen() const { return m_client != nullptr; }
    bool IsSending() const { return m_sender.filter.IsConnected(); }
    bool ListenTo(const char* port)
    {
        return m_receiver != nullptr || jack_connect(m_client, port, jack_port_name(m_record)) == 0;
    }
    int ReceiverDropouts() const
    {
        return m_receiver != nullptr ? m_receiver->GetChannel()->GetDropoutCount() : 0;
    }
    // Starts (or restarts) the counts.
    void Reset()
    {
        std::lock_guard guard(m_lock);
        m_latencies.clear();
        m_windows.clear();
        m_windowsKept.store(0);
        m_missed = 0;
        m_measuredFrames.store(0);
        m_measuring = true;
    }
    void Stop()
    {
        std::lock_guard guard(m_lock);
        m_measuring = false;
    }
    std::vector<double> Latencies()
    {
        std::lock_guard guard(m_lock);
        return m_latencies;
    }
    int Missed()
    {
        std::lock_guard guard(m_lock);
        return m_missed;
    }
    std::vector<SRouteWindow> Windows()
    {
        std::lock_guard guard(m_lock);
        return m_windows;
    }

private:
    static int OnProcess(jack_nframes_t frames, void* self)
    {
        static_cast<CRouteProbe*>(self)->Process(static_cast<int>(frames));
        return 0;
    }
    void Process(int frames)
    {
        const auto now = std::chrono::steady_clock::now();
        const jack_nframes_t cycleStart = jack_last_frame_time(m_client);
        if (m_cycles > 0)
        {
            const long long advanced = static_cast<jack_nframes_t>(cycleStart - m_lastCycleStart);
            m_window.skippedFrames += std::max(advanced - m_lastFrames, 0LL);
        }
        m_lastCycleStart = cycleStart;
        m_lastFrames = frames;
        if (m_cycles++ > 0)
        {
            const double gapMs = std::chrono::duration<double, std::milli>(now - m_lastCycle).count();
            m_window.longestGapMs = std::max(m_window.longestGapMs, gapMs);
            if (gapMs > 2.0 * m_periodMs)
            {
                ++m_window.lateCycles;
                m_sinceLate = 0;
            }
            else if (gapMs < 0.5 * m_periodMs && m_sinceLate < 50)
                ++m_window.catchUpCycles;
            ++m_sinceLate;
        }
        m_lastCycle = now;
        // Sending: an impulse on every multiple of kImpulseEvery frames.
        const long long next = (m_frame + kImpulseEvery - 1) / kImpulseEvery * kImpulseEvery;
        std::vector<float>& samples = m_sender.block.samples[0];
        std::fill(samples.begin(), samples.end(), 0.0f);
        if (next < m_frame + frames)
        {
            samples[static_cast<std::size_t>(next - m_frame)] = 0.9f;
            m_sentAt = next;
            const std::int64_t dropped = m_sender.filter.GetDroppedSamples();
            m_window.sendDropped = dropped - m_droppedBefore;
            m_window.behindMs =
                std::chrono::duration<double, std::milli>(now - m_windowStart).count() - kImpulseEvery / 48.0;
            m_window.missed = m_waiting;
            const int xruns = m_xruns.load();
            m_window.xruns = xruns - m_xrunsBefore;
            m_xrunsBefore = xruns;
            const int dropouts = ReceiverDropouts();
            m_window.receiverDropouts = dropouts - m_dropoutsBefore;
            m_dropoutsBefore = dropouts;
            if (m_waiting)
                Count(-1.0); // the last one never came
            if (m_windowStart.time_since_epoch().count() != 0)
                Keep(m_window);
            m_window = SRouteWindow{};
            m_windowStart = now;
            m_droppedBefore = dropped;
            m_waiting = true;
        }
        m_sender.Process(false);

        const float* in = static_cast<const float*>(jack_port_get_buffer(m_record, static_cast<jack_nframes_t>(frames)));
        if (m_receiver != nullptr)
        {
            Orvel::Audio::Network::SNetworkIOBlock read;
            read.outputs = m_received.view.get();
            read.frames = frames;
            // The read fills the outputs whatever it answers (on an underrun the frames that came).
            m_receiver->GetChannel()->Read(read, false);
            in = m_received.samples[0].data();
        }
        for (int i = 0; i < frames && m_waiting; ++i)
            if (std::fabs(in[i]) > kThreshold && m_frame + i > m_sentAt)
            {
                Count(static_cast<double>(m_frame + i - m_sentAt) * 1000.0 / 48000.0);
                m_waiting = false;
            }
        m_frame += frames;
        if (m_measuring)
            m_measuredFrames.fetch_add(frames);
    }
    void Count(double ms)
    {
        std::unique_lock guard(m_lock, std::try_to_lock);
        if (!guard.owns_lock() || !m_measuring)
            return;
        if (ms < 0.0)
            ++m_missed;
        else
            m_latencies.push_back(ms);
    }

    // Adds a window within the room reserved, never allocating on the JACK thread.
    void Keep(const SRouteWindow& window)
    {
        std::unique_lock guard(m_lock, std::try_to_lock);
        if (guard.owns_lock() && m_measuring && m_windows.size() < m_windows.capacity())
        {
            m_windows.push_back(window);
            m_windowsKept.store(static_cast<int>(m_windows.size()));
        }
    }

    static constexpr std::size_t kMaxWindows = 2000;
    Orvel::Audio::Network::Testing::SSender m_sender;
    const double m_periodMs;
    Orvel::Audio::Network::Testing::SStreams m_received;
    std::unique_ptr<Orvel::Audio::Network::ThreadedTCPAudioMIDIServer> m_receiver;
    int m_dropoutsBefore = 0;
    jack_nframes_t m_lastCycleStart = 0;
    long long m_lastFrames = 0;
    std::atomic<int> m_xruns{0};
    int m_xrunsBefore = 0;
    std::chrono::steady_clock::time_point m_lastCycle{};
    std::chrono::steady_clock::time_point m_windowStart{};
    long long m_cycles = 0;
    int m_sinceLate = 1000;
    SRouteWindow m_window;
    std::int64_t m_droppedBefore = 0;
    std::vector<SRouteWindow> m_windows;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_record = nullptr;
    long long m_frame = 0;
    long long m_sentAt = 0;
    bool m_waiting = false;
    std::mutex m_lock;
    std::vector<double> m_latencies;
    int m_missed = 0;
    std::atomic<bool> m_measuring{false};
    std::atomic<long long> m_measuredFrames{0};
    std::atomic<int> m_windowsKept{0};

public:
    // The index of the window now open while measuring (the windows kept so far).
    int OpenWindow() const { return m_windowsKept.load(); }
    // The frames the JACK cycles processed while measuring (a server that kept time
    // processes 48000 a second).
    long long MeasuredFrames() const { return m_measuredFrames.load(); }
};

// Prints each missed impulse's window and the counts of each kind, missed and over all
// windows; the counts also go to the counters.
void PrintWindows(int frames, const std::vector<SRouteWindow>& windows, const std::vector<SProgramNote>& notes,
                  benchmark::State& state)
{
    // The notes written while a window was open or in the next one (a note follows
    // the loss at the program's next received block, at most one a second).
    const auto notesOf = [&](std::size_t index)
    {
        std::vector<const SProgramNote*> found;
        for (const SProgramNote& note : notes)
            if (note.window == static_cast<int>(index) || note.window == static_cast<int>(index) + 1)
                found.push_back(&note);
        return found;
    };
    int missedWithNote = 0;
    struct SCount
    {
        int all = 0;
        int missed = 0;
    } late, behind, dropped, dropout, skipped, xrun, jack, none;
    const double periodMs = frames * 1000.0 / 48000.0;
    std::fprintf(stderr, "== %d frames: missed impulses (window from sending it to sending the next)\n", frames);
    for (std::size_t index = 0; index < windows.size(); ++index)
    {
        const SRouteWindow& window = windows[index];
        const bool isLate = window.lateCycles > 0;
        // The window's cycles ended more than two periods behind the wall clock.
        const bool isBehind = window.behindMs > 2.0 * periodMs;
        const bool isDropped = window.sendDropped > 0;
        const bool isDropout = window.receiverDropouts > 0;
        const bool isSkipped = window.skippedFrames > 0;
        const bool isXrun = window.xruns > 0;
        for (auto [kind, holds] :
             {std::pair{&late, isLate}, std::pair{&behind, isBehind}, std::pair{&dropped, isDropped},
              std::pair{&dropout, isDropout}, std::pair{&skipped, isSkipped}, std::pair{&xrun, isXrun},
              std::pair{&jack, isSkipped || isXrun},
              std::pair{&none, !isLate && !isBehind && !isDropped && !isDropout && !isSkipped && !isXrun}})
            if (holds)
            {
                ++kind->all;
                kind->missed += window.missed ? 1 : 0;
            }
        if (window.missed)
            std::fprintf(stderr,
                         "  missed at %.1f s: longest cycle gap %.1f ms, %d late cycles, %d catch-up cycles, %.1f ms behind the "
                         "wall clock, %lld samples dropped by the send queue, %d receiver dropouts, %lld frames of "
                         "cycles this client was left out of, %d xruns\n",
                         0.1 * static_cast<double>(index + 1), window.longestGapMs, window.lateCycles, window.catchUpCycles, window.behindMs,
                         static_cast<long long>(window.sendDropped), window.receiverDropouts, window.skippedFrames,
                         window.xruns);
        if (window.missed)
        {
            const std::vector<const SProgramNote*> found = notesOf(index);
            missedWithNote += found.empty() ? 0 : 1;
            for (const SProgramNote* note : found)
                std::fprintf(stderr, "    %s (window %s): %s\n", note->program.c_str(),
                             note->window == static_cast<int>(index) ? "this" : "next", note->text.c_str());
        }
    }
    std::fprintf(stderr,
                 "  windows %zu: with a late JACK cycle %d (missed %d), behind the wall clock %d (missed %d), with "
                 "send-queue drops %d (missed %d), with an in-process receiver dropout %d (missed %d), with cycles "
                 "this client was left out of %d (missed %d), with an xrun %d (missed %d), with either of these two %d "
                 "(missed %d), with none of these %d (missed %d)\n",
                 windows.size(), late.all, late.missed, behind.all, behind.missed, dropped.all, dropped.missed,
                 dropout.all, dropout.missed, skipped.all, skipped.missed, xrun.all, xrun.missed, jack.all, jack.missed,
                 none.all, none.missed);
    std::fprintf(stderr, "  missed windows with a program's note of lost audio: %d; notes in all: %zu\n", missedWithNote,
                 notes.size());
    for (const SProgramNote& note : notes)
        std::fprintf(stderr, "    window %d, %s: %s\n", note.window, note.program.c_str(), note.text.c_str());
    state.counters["missed_noted"] = missedWithNote;
    state.counters["notes"] = static_cast<double>(notes.size());
    state.counters["windows_late"] = late.all;
    state.counters["missed_late"] = late.missed;
    state.counters["missed_send_dropped"] = dropped.missed;
    state.counters["windows_dropout"] = dropout.all;
    state.counters["windows_left_out"] = skipped.all;
    state.counters["missed_left_out"] = skipped.missed;
    state.counters["windows_xrun"] = xrun.all;
    state.counters["missed_xrun"] = xrun.missed;
    state.counters["missed_jack"] = jack.missed;
    state.counters["missed_dropout"] = dropout.missed;
    state.counters["missed_none"] = none.missed;
}

void Route(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvel-route-" + std::to_string(getpid()) + "-" + std::to_string(frames));
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    CJackServer jack(("route" + std::to_string(frames)).c_str(), frames);
    CXServer x;
    if (!jack.IsRunning() || x.GetDisplay() == nullptr)
    {
        state.SkipWithError("Xvfb or jackd (jackd2) did not start");
        return;
    }
    const int tidewellPort = Orvel::Audio::Network::Testing::UnusedPort();
    const int gritboxPort = Orvel::Audio::Network::Testing::UnusedPort();
    const std::filesystem::path preset = folder / "receive.preset";
    const char* const buffer = std::getenv("BENCH_RCV_BUFFER");
    const int receiveBuffer = buffer != nullptr ? std::max(std::atoi(buffer), 0) : 0;
    state.counters["rcv_buffer"] = receiveBuffer;
    if (!Orvel::Tests::WriteReceiverPreset(preset, tidewellPort, receiveBuffer) ||
        !Orvel::Tests::WriteNetworkRouteSetup(folder / "config/Zentrik/Gritbox/audio-midi-setup.xml",
                                              MakeGritboxSetup(), "Gritbox Server", gritboxPort, tidewellPort))
    {
        state.SkipWithError("the programs' settings could not be written");
        return;
    }
    const char* const roadText = std::getenv("BENCH_ROAD");
    const std::string road = roadText != nullptr ? roadText : "";
    const bool withTidewell = road != "gritbox" && road != "none";
    const bool withGritbox = road != "tidewell" && road != "none";
    state.SetLabel(road.empty() ? "whole road" : road);
    const char* const programsDir = std::getenv("BENCH_PROGRAMS_DIR"); // another build's programs
    const std::string programs = programsDir != nullptr ? programsDir : ORVEL_PROGRAMS_DIR;
    pid_t tidewell = -1;
    if (withTidewell)
    {
        tidewell = Spawn({programs + "/Tidewell", preset.string()}, (folder / "Tidewell.log").c_str(), true);
        // A fresh settings folder: the first-run question holds the preset until answered.
        Window question = 0;
        Orvel::Tests::WaitFor(
            [&]
            { return (question = Orvel::Tests::FindWindowByTitle(x.GetDisplay(), "Configure Audio Interface?")) != 0; },
            30s);
        if (question != 0)
            Orvel::Tests::TypeKeyIn(x.GetDisplay(), question, XK_Escape, false);
    }
    const pid_t gritbox =
        withGritbox ? Spawn({programs + "/Gritbox"}, (folder / "Gritbox.log").c_str(), true) : -1;
    const char* const stallText = std::getenv("BENCH_STALL_MS");
    const char* const everyText = std::getenv("BENCH_STALL_EVERY_MS");
    const double stallMs = stallText != nullptr ? std::atof(stallText) : 0.0;
    const double everyMs = everyText != nullptr ? std::max(std::atof(everyText), 1.0) : 250.0;
    int stalls = 0;

    std::vector<double> latencies;
    std::vector<SRouteWindow> windows;
    std::vector<SProgramNote> notes;
    int missed = -1;
    long long processed = 0;
    Orvel::Bench::CStealWatch steal;
    {
        CRouteProbe probe(withGritbox ? gritboxPort : tidewellPort, frames, withTidewell ? -1 : tidewellPort);
        const bool listening = probe.IsOpen() &&
                               Orvel::Tests::WaitFor([&] { return probe.ListenTo("Tidewell:out_1"); }, 30s) &&
                               Orvel::Tests::WaitFor([&] { return probe.IsSending(); }, 30s);
        std::vector<std::pair<std::string, std::filesystem::path>> logs;
        if (withGritbox)
            logs.emplace_back("Gritbox", folder / "Gritbox.log");
        if (withTidewell)
            logs.emplace_back("Tidewell", folder / "Tidewell.log");
        if (listening)
        {
            for (auto _ : state)
            {
                std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
                CStaller staller(jack.GetPid(), stallMs, everyMs);
                probe.Reset();
                CLogWatch watch(logs, [&probe] { return probe.OpenWindow(); });
                steal.Start();
                std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
                probe.Stop();
                steal.Stop();
                stalls = staller.Stalls();
                notes = watch.Notes();
            }
            latencies = probe.Latencies();
            windows = probe.Windows();
            missed = probe.Missed();
            processed = probe.MeasuredFrames();
        }
    }
    Finish(gritbox);
    Finish(tidewell);
    state.counters["stalls"] = stalls;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (latencies.empty())
    {
        state.SkipWithError("no impulse came through (see the programs' logs)");
        return;
    }
    double sum = 0.0;
    for (double ms : latencies)
        sum += ms;
    state.counters["latency_ms"] = sum / static_cast<double>(latencies.size());
    state.counters["min_ms"] = *std::min_element(latencies.begin(), latencies.end());
    state.counters["max_ms"] = *std::max_element(latencies.begin(), latencies.end());
    state.counters["impulses"] = static_cast<double>(latencies.size());
    state.counters["missed"] = missed;
    state.counters["in_time_pct"] = 100.0 * static_cast<double>(processed) / (kMeasureSeconds * 48000.0);
    PrintWindows(frames, windows, notes, state);
    steal.Report(state);
}
BENCHMARK(Route)->Arg(128)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
