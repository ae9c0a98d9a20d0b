// How long the audio session takes to sound again on JACK after a restart ("Restart
// Audio Engine", a buffer-size change: the running session stopped and closed, a new
// one opened and started, and the connections made by hand put back), beside a bare
// libjack client that closes and opens again as PortAudio's does (two ports each way
// registered, activated, connected to the device's ports). Each on a private JACK dummy
// server at 48 kHz and the row's period (frames:256, frames:64), beside a peer client
// whose ports are connected to the session's by hand (kept across the restart).
//
// Each iteration times one restart up to the first block the new stream runs
// (sound_ms, the manual time); the session's rows also split it into its steps:
// stop_ms (Stop), close_ms (the session deleted), open_ms (OpenSession), start_ms
// (Start, which puts the connections back and waits until the server shows them) and
// first_block_ms (from Start's return to the first block). The aim: a session's restart
// within twice the bare client's.
//
// One session row per run (--benchmark_filter=SessionRestart/frames:64): libjack keeps
// one "the server runs" state per process, and once the first row's server stopped, no
// later row of the process reaches a server (the audio system takes JACK for lost).

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/PortAudioSystem.h"
#include "bench/common/BenchProcesses.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits (ten seconds at most) until `count` passes `from`; whether it did.
bool WaitPast(const std::atomic<long>& count, long from)
{
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (count.load() <= from)
    {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// A client of the bench's own with two ports each way, whose connections the restart keeps.
class CPeer
{
public:
    CPeer() : m_client(jack_client_open("bench-peer", JackNoStartServer, nullptr))
    {
        if (m_client == nullptr)
            return;
        m_out = jack_port_register(m_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        m_in = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // Running cycles of its own: a client connected to the session's ports that
        // runs none would hold up the session's cycles behind it.
        jack_set_process_callback(m_client, [](jack_nframes_t, void*) { return 0; }, nullptr);
        jack_activate(m_client);
    }
    ~CPeer()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    // Connects the peer to `client`'s first ports, by hand.
    bool ConnectTo(const std::string& client)
    {
        return m_client != nullptr && m_out != nullptr && m_in != nullptr &&
               jack_connect(m_client, jack_port_name(m_out), (client + ":in_1").c_str()) == 0 &&
               jack_connect(m_client, (client + ":out_1").c_str(), jack_port_name(m_in)) == 0;
    }
    jack_client_t* Get() const { return m_client; }

private:
    jack_client_t* m_client;
    jack_port_t* m_out = nullptr;
    jack_port_t* m_in = nullptr;
};

// A bare libjack client as PortAudio's JACK back end makes it: ports registered, a
// process callback, activated, connected to the device ("system").
class CBareClient
{
public:
    bool Open()
    {
        m_client = jack_client_open("bench-bare", JackNoStartServer, nullptr);
        if (m_client == nullptr)
            return false;
        jack_port_t* ports[4] = {};
        for (int k = 0; k < 2; ++k)
        {
            ports[k] = jack_port_register(m_client, ("in_" + std::to_string(k + 1)).c_str(),
                                          JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            ports[2 + k] = jack_port_register(m_client, ("out_" + std::to_string(k + 1)).c_str(),
                                              JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        }
        jack_set_process_callback(m_client, &Count, this);
        if (jack_activate(m_client) != 0)
            return false;
        for (int k = 0; k < 2; ++k)
        {
            jack_connect(m_client, ("system:capture_" + std::to_string(k + 1)).c_str(), jack_port_name(ports[k]));
            jack_connect(m_client, jack_port_name(ports[2 + k]), ("system:playback_" + std::to_string(k + 1)).c_str());
        }
        return true;
    }
    void Close()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
        m_client = nullptr;
    }
    ~CBareClient() { Close(); }
    std::atomic<long> cycles{0};

private:
    static int Count(jack_nframes_t, void* self)
    {
        static_cast<CBareClient*>(self)->cycles.fetch_add(1);
        return 0;
    }
    jack_client_t* m_client = nullptr;
};

void BareClientReopen(benchmark::State& state)
{
    Orvel::Bench::CJackServer server("restart-bare", int(state.range(0)));
    if (!server.IsRunning())
    {
        state.SkipWithError("the private jackd did not start");
        return;
    }
    CBareClient bare;
    if (!bare.Open() || !WaitPast(bare.cycles, 0))
    {
        state.SkipWithError("the bare client did not run");
        return;
    }
    for (auto _ : state)
    {
        const auto start = Clock::now();
        bare.Close();
        const long before = bare.cycles.load();
        if (!bare.Open() || !WaitPast(bare.cycles, before))
        {
            state.SkipWithError("the bare client did not run again");
            return;
        }
        state.SetIterationTime(Milliseconds(start, Clock::now()) / 1000.0);
    }
}
BENCHMARK(BareClientReopen)->ArgName("frames")->Arg(256)->Arg(64)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Counts the blocks the session runs, and passes its inputs on.
class CCountingCallback : public IO::IAudioIOCallback
{
public:
    bool Process(Orvel::Core::IVector<DSP::IAudioStream>&, Orvel::Core::IVector<DSP::IAudioStream>&, int,
                 const IO::CAudioIOTimeInfo*) override
    {
        blocks.fetch_add(1);
        return true;
    }
    int GetLatency() override { return 0; }
    std::atomic<long> blocks{0};
};

IO::IAudioDevice* FindJackDevice(IO::IAudioSystem& system)
{
    auto& subSystems = system.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
    {
        const char* name = subSystems.GetAt(i).GetName();
        if (name != nullptr && std::strcmp(name, "JACK Audio Connection Kit") == 0 &&
            subSystems.GetAt(i).GetDevices().GetCount() > 0)
            return &subSystems.GetAt(i).GetDevices().GetAt(0);
    }
    return nullptr;
}

void SessionRestart(benchmark::State& state)
{
    const int frames = int(state.range(0));
    Orvel::Bench::CJackServer server("restart-session", frames);
    IOPortAudioImpl::CAudioSystem system;
    IO::IAudioDevice* device = server.IsRunning() && system.Init() ? FindJackDevice(system) : nullptr;
    if (device == nullptr)
    {
        state.SkipWithError("PortAudio did not list the private jackd");
        return;
    }
    CCountingCallback callback;
    const auto open = [&]
    {
        std::unique_ptr<IO::IAudioSession> session(device->OpenSession(48000.0, frames, 2, 2));
        if (session != nullptr)
            session->SetIOCallback(&callback);
        return session;
    };
    std::unique_ptr<IO::IAudioSession> session = open();
    CPeer peer;
    if (session == nullptr || !session->Start() || !WaitPast(callback.blocks, 0) || !peer.ConnectTo("PortAudio"))
    {
        state.SkipWithError("the session did not run beside the peer");
        return;
    }
    double stop = 0.0, close = 0.0, reopen = 0.0, start = 0.0, first = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        session->Stop();
        const auto t1 = Clock::now();
        session.reset();
        const auto t2 = Clock::now();
        session = open();
        const auto t3 = Clock::now();
        const long before = callback.blocks.load();
        if (session == nullptr || !session->Start())
        {
            state.SkipWithError("the session did not start again");
            return;
        }
        const auto t4 = Clock::now();
        if (!WaitPast(callback.blocks, before))
        {
            state.SkipWithError("the new session ran no block");
            return;
        }
        const auto t5 = Clock::now();
        stop += Milliseconds(t0, t1);
        close += Milliseconds(t1, t2);
        reopen += Milliseconds(t2, t3);
        start += Milliseconds(t3, t4);
        first += Milliseconds(t4, t5);
        state.SetIterationTime(Milliseconds(t0, t5) / 1000.0);
    }
    // The connections by hand came back every time.
    const char** kept = jack_port_get_all_connections(peer.Get(), jack_port_by_name(peer.Get(), "bench-peer:out"));
    const bool restored = kept != nullptr && std::strcmp(kept[0], "PortAudio:in_1") == 0;
    jack_free(kept);
    if (!restored)
        state.SkipWithError("the connection made by hand was not put back");
    const double n = double(state.iterations());
    state.counters["stop_ms"] = stop / n;
    state.counters["close_ms"] = close / n;
    state.counters["open_ms"] = reopen / n;
    state.counters["start_ms"] = start / n;
    state.counters["first_block_ms"] = first / n;
    session.reset();
    system.Terminate();
}
BENCHMARK(SessionRestart)->ArgName("frames")->Arg(256)->Arg(64)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
