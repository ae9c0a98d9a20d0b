// The audio and MIDI engine's costs.
//
// Callback: the engine callback's own time per block around a processor that
// does nothing, for 2x2 and 8x8 channels, 64 and 256 frames, with 0 or 32 MIDI
// input events per block (aim: below 2 us at 2x2/64 without MIDI, below 1 %
// of the block everywhere). Counters: us per block and the share of the block.
//
// JackPassThrough: on one JACK server with the dummy driver at 48 kHz and 64
// frames that this program starts under a private name (jackd from jackd2),
// the DSP load that jack_cpu_load reports over 30 s for: the server alone, a
// stereo pass-through through the engine (PortAudio's JACK host API),
// jack_simple_client and jack_thru (aim: the engine within 2x of the peers).
//
// DummySessionClock: the dummy session's blocks over 10 s at 48 kHz and 64
// frames beside the cycles a libjack client counts on the dummy driver over
// the same 10 s (both should be 7500).

#include "audioio/devices/AudioMIDISystems.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/ProcessInfo.h"
#include "engine/AudioMIDIEngine.h"
#include "engine/DummyAudioSession.h"
#include "engine/ProcessorAudioIOCallback.h"
#include "plugin/interfaces/AudioPlugin.h"

#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchProcessors.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Orvel;
using namespace Orvel::Audio;
using Clock = std::chrono::steady_clock;
using Bench::CBenchProcessor;
using Bench::CJackServer;
using Bench::Finish;
using Bench::MeasureLoad;
using Bench::Spawn;

constexpr double kRate = 48000.0;

// A MIDI port that delivers `count` events spread over each block.
class CBusyMIDIInput : public virtual MIDIIO::IMIDIInputSession
{
public:
    CBusyMIDIInput(int count, int frames) : m_count(count), m_frames(frames) {}
    double GetTime() override { return 0.0; }
    bool IsQueueEmpty() override { return m_count == 0; }
    bool ReadEvent(MIDI::IMIDIEvent&) override { return false; }
    int ReadEvents(Core::IVector<MIDI::IMIDIEvent>& events) override
    {
        const int n = m_count < events.GetCount() ? m_count : events.GetCount();
        for (int i = 0; i < n; ++i)
        {
            MIDI::IMIDIEvent& event = events.GetAt(i);
            event.SetSize(3);
            event.GetData()[0] = 0x90;
            event.GetData()[1] = static_cast<unsigned char>(i);
            event.GetData()[2] = 64;
            event.SetTime(blockTime + (i * m_frames / m_count) / kRate);
        }
        return n;
    }
    double blockTime = 0.0;

private:
    int m_count;
    int m_frames;
};

void Callback(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    const int events = static_cast<int>(state.range(2));
    CBenchProcessor processor(channels, false);
    Engine::CDummyAudioSession session(channels, channels); // only describes the device; never started
    session.SetSampleRate(kRate);
    session.SetBufferSize(frames);
    Engine::CProcessorAudioIOCallback callback;
    callback.SetProcessor(&processor);
    {
        Core::CLockGuard guard(callback.GetLock());
        for (auto* map : {&callback.GetInputMap(), &callback.GetOutputMap()})
        {
            map->SetCount(channels, false);
            for (int k = 0; k < channels; ++k)
                (*map)[k] = k;
        }
    }
    callback.ConfigureForSession(&session);
    CBusyMIDIInput port(events, frames);
    Engine::CMIDIInputSessions inputs;
    Engine::CMIDIOutputSessions outputs;
    if (events > 0)
        inputs.push_back(&port);
    callback.ExchangeMIDISessions(inputs, outputs);

    DSP::CDynamicAudioStreams in;
    DSP::CDynamicAudioStreams out;
    for (auto* streams : {&in, &out})
    {
        streams->GetVector().SetCount(channels, false);
        for (int c = 0; c < channels; ++c)
            streams->GetVector()[c].SetSamplesCount(frames, false);
    }
    IO::CAudioIOTimeInfo times;
    const double duration = frames / kRate;
    constexpr int kBatch = 1000;
    double ns = 0.0;
    double blocks = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            port.blockTime = times.inputTime;
            callback.Process(in, out, frames, &times);
            times.inputTime += duration;
            times.currentTime += duration;
            times.outputTime += duration;
        }
        ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        blocks += kBatch;
        benchmark::ClobberMemory();
    }
    callback.ExchangeMIDISessions(inputs, outputs);
    const double usPerBlock = ns / blocks / 1000.0;
    state.counters["us_per_block"] = usPerBlock;
    state.counters["pct_of_block"] = 100.0 * usPerBlock / (duration * 1e6);
}
BENCHMARK(Callback)
    ->ArgNames({"channels", "frames", "midi"})
    ->ArgsProduct({{2, 8}, {64, 256}, {0, 32}})
    ->Unit(benchmark::kMicrosecond);

// --- a JACK server of this program's own ---

// Started before anything opens PortAudio, so that its JACK host API sees the server.
CJackServer& Server()
{
    static CJackServer server("enginebench", 64);
    return server;
}

constexpr int kLoadSeconds = 30;

void JackPassThrough(benchmark::State& state)
{
    if (!Server().IsRunning())
    {
        state.SkipWithError("jackd (jackd2) did not start");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    double load = -1.0;
    for (auto _ : state)
    {
        if (which == 0)
            load = MeasureLoad(kLoadSeconds);
        else if (which == 1)
        {
            CBenchProcessor processor(2, true);
            Engine::CAudioMIDIEngine engine;
            engine.AttachProcessor(&processor);
            engine.Init();
            engine.SetSubSystemName("JACK Audio Connection Kit");
            engine.SetInputDeviceName("system");
            engine.SetOutputDeviceName("system");
            engine.SetSampleRate(kRate);
            engine.SetBufferSize(64);
            engine.OpenSession(false);
            engine.Start();
            if (!engine.IsSessionRunning() ||
                dynamic_cast<Engine::CDummyAudioSession*>(engine.GetSession()) != nullptr)
            {
                state.SkipWithError("the engine did not open the JACK device");
                return;
            }
            load = MeasureLoad(kLoadSeconds);
            engine.CloseSession();
        }
        else
        {
            const pid_t client = Spawn({which == 2 ? "jack_simple_client" : "jack_thru"}, "/dev/null");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            load = MeasureLoad(kLoadSeconds);
            Finish(client);
        }
    }
    const char* const labels[] = {"server alone", "engine pass-through", "jack_simple_client", "jack_thru"};
    state.SetLabel(labels[which]);
    state.counters["dsp_load_pct"] = load;
}
BENCHMARK(JackPassThrough)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

// Counts the dummy driver's cycles.
int CountCycles(jack_nframes_t, void* counter)
{
    static_cast<std::atomic<long>*>(counter)->fetch_add(1);
    return 0;
}

class CCountingCallback : public IO::IAudioIOCallback
{
public:
    bool Process(Core::IVector<DSP::IAudioStream>&, Core::IVector<DSP::IAudioStream>&, int,
                 const IO::CAudioIOTimeInfo*) override
    {
        blocks.fetch_add(1);
        return true;
    }
    int GetLatency() override { return 0; }
    std::atomic<long> blocks{0};
};

void DummySessionClock(benchmark::State& state)
{
    if (!Server().IsRunning())
    {
        state.SkipWithError("jackd (jackd2) did not start");
        return;
    }
    long dummyBlocks = 0;
    long jackCycles = 0;
    for (auto _ : state)
    {
        jack_status_t status{};
        jack_client_t* client = jack_client_open("orvel-enginebench-counter", JackNoStartServer, &status);
        if (client == nullptr)
        {
            state.SkipWithError("no libjack client");
            return;
        }
        std::atomic<long> cycles{0};
        jack_set_process_callback(client, &CountCycles, &cycles);
        Engine::CDummyAudioSession session(2, 2);
        CCountingCallback callback;
        session.SetSampleRate(kRate);
        session.SetBufferSize(64);
        session.SetIOCallback(&callback);
        jack_activate(client);
        session.Start();
        const long startCycles = cycles.load();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        session.Stop();
        jackCycles = cycles.load() - startCycles;
        jack_deactivate(client);
        jack_client_close(client);
        dummyBlocks = callback.blocks.load();
    }
    state.counters["dummy_blocks_10s"] = static_cast<double>(dummyBlocks);
    state.counters["jack_cycles_10s"] = static_cast<double>(jackCycles);
}
BENCHMARK(DummySessionClock)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
