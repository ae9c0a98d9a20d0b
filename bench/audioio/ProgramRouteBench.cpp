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

#include "audioio/network/NetworkClientFilter.h"
#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchXvfb.h"
#include "programs/gritbox/GritboxProduct.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// The JACK client of the road's two ends: it feeds Gritbox over the network and
// times what comes out of Tidewell.
class CRouteProbe
{
public:
    CRouteProbe(int gritboxPort, int frames) : m_sender(1, frames, false)
    {
        m_sender.Target(gritboxPort, 0);
        m_client = jack_client_open("orvel-route-probe", JackNoStartServer, nullptr);
        if (m_client == nullptr)
            return;
        m_record = jack_port_register(m_client, "record", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_client, &CRouteProbe::OnProcess, this);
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
        return jack_connect(m_client, port, jack_port_name(m_record)) == 0;
    }
    // Starts (or restarts) the counts.
    void Reset()
    {
        std::lock_guard guard(m_lock);
        m_latencies.clear();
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

private:
    static int OnProcess(jack_nframes_t frames, void* self)
    {
        static_cast<CRouteProbe*>(self)->Process(static_cast<int>(frames));
        return 0;
    }
    void Process(int frames)
    {
        // Sending: an impulse on every multiple of kImpulseEvery frames.
        const long long next = (m_frame + kImpulseEvery - 1) / kImpulseEvery * kImpulseEvery;
        std::vector<float>& samples = m_sender.block.samples[0];
        std::fill(samples.begin(), samples.end(), 0.0f);
        if (next < m_frame + frames)
        {
            samples[static_cast<std::size_t>(next - m_frame)] = 0.9f;
            m_sentAt = next;
            if (m_waiting)
                Count(-1.0); // the last one never came
            m_waiting = true;
        }
        m_sender.Process(false);

        const auto* in = static_cast<const float*>(jack_port_get_buffer(m_record, static_cast<jack_nframes_t>(frames)));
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

    Orvel::Audio::Network::Test::SSender m_sender;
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

public:
    // The frames the JACK cycles processed while measuring (a server that kept time
    // processes 48000 a second).
    long long MeasuredFrames() const { return m_measuredFrames.load(); }
};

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
    const int tidewellPort = Orvel::Audio::Network::Test::UnusedPort();
    const int gritboxPort = Orvel::Audio::Network::Test::UnusedPort();
    const std::filesystem::path preset = folder / "receive.preset";
    if (!Orvel::Tests::WriteReceiverPreset(preset, tidewellPort) ||
        !Orvel::Tests::WriteNetworkRouteSetup(folder / "config/Zentrik/Gritbox/audio-midi-setup.xml",
                                              MakeGritboxSetup(), "Gritbox Server", gritboxPort, tidewellPort))
    {
        state.SkipWithError("the programs' settings could not be written");
        return;
    }
    const std::string programs = ORVEL_PROGRAMS_DIR;
    const pid_t tidewell = Spawn({programs + "/Tidewell", preset.string()}, (folder / "Tidewell.log").c_str());
    // A fresh settings folder: the first-run question holds the preset until answered.
    Window question = 0;
    Orvel::Tests::WaitFor(
        [&] { return (question = Orvel::Tests::FindWindowByTitle(x.GetDisplay(), "Configure Audio Interface?")) != 0; },
        30s);
    if (question != 0)
        Orvel::Tests::TypeKeyIn(x.GetDisplay(), question, XK_Escape, false);
    const pid_t gritbox = Spawn({programs + "/Gritbox"}, (folder / "Gritbox.log").c_str());

    std::vector<double> latencies;
    int missed = -1;
    long long processed = 0;
    {
        CRouteProbe probe(gritboxPort, frames);
        const bool listening = probe.IsOpen() &&
                               Orvel::Tests::WaitFor([&] { return probe.ListenTo("Tidewell:out_1"); }, 30s) &&
                               Orvel::Tests::WaitFor([&] { return probe.IsSending(); }, 30s);
        if (listening)
        {
            for (auto _ : state)
            {
                std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
                probe.Reset();
                std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
                probe.Stop();
            }
            latencies = probe.Latencies();
            missed = probe.Missed();
            processed = probe.MeasuredFrames();
        }
    }
    Finish(gritbox);
    Finish(tidewell);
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
}
BENCHMARK(Route)->Arg(128)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
