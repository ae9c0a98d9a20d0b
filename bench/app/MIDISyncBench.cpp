// The engine's MIDI sync: the clock it sends and the last-message proxy that
// MIDI learn and the GUI watch.
//
// EngineClock: the engine's clock sender at 120 BPM and 48 kHz over 10
// minutes of 256-frame blocks, its clocks placed on whole frames as a device
// port carries them: count (28,800 +/- 1), mean spacing (1000.0 frames),
// jitter (standard deviation and largest deviation from 1000, frames), and the
// output hook's time per block.
//
// PeerClock: jack_midi_clock rolled by jack_transport at 120 on a JACK dummy
// server of this program's own at 48 kHz / 256 frames, recorded by
// jack_midi_dump -a, the same measures (aim: the engine no worse). It runs in
// real time for ORVEL_PEER_SECONDS (default 600).
//
// ProxyFlood: a thread writes 10,000 messages a second for 5 s into a message
// that a timer proxy on a message loop (the GUI's role, 50 ms refresh)
// mirrors: GUI notifications per second (aim: at most 20) and the writing
// side's time per message (aim: below 200 ns).

#include "core/base/Command.h"
#include "core/system/Process.h"
#include "core/timers/MessageLoop.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "engine/AudioMIDIEngine.h"
#include "plugin/midi/MIDICCMessage.h"
#include "tests/common/PrivateJackServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Orvel;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;

struct SSpacing
{
    int count = 0;
    double mean = 0.0;
    double deviation = 0.0;
    double largest = 0.0;
};

// Spacing of clock times (frames) against the 1000 frames of 120 BPM at 48 kHz.
SSpacing Measure(const std::vector<double>& times)
{
    SSpacing s;
    s.count = static_cast<int>(times.size());
    if (times.size() < 2)
        return s;
    const double n = static_cast<double>(times.size() - 1);
    s.mean = (times.back() - times.front()) / n;
    double sum = 0.0;
    for (std::size_t i = 1; i < times.size(); ++i)
    {
        const double d = times[i] - times[i - 1];
        sum += (d - s.mean) * (d - s.mean);
        s.largest = std::max(s.largest, std::fabs(d - 1000.0));
    }
    s.deviation = std::sqrt(sum / n);
    return s;
}

void Report(benchmark::State& state, const SSpacing& s)
{
    state.counters["clocks"] = s.count;
    state.counters["spacing_frames"] = s.mean;
    state.counters["jitter_sd_frames"] = s.deviation;
    state.counters["jitter_max_frames"] = s.largest;
}

void EngineClock(benchmark::State& state)
{
    Audio::Engine::CAudioMIDIEngine engine;
    engine.SetSampleRate(kRate);
    engine.GetTransportControl().SetTempo(120.0);
    engine.GetEngineControl().SetMIDIClockSend(true);
    auto& transport = engine.GetAudioCallback().GetTransport();
    constexpr int kBlocks = static_cast<int>(600 * kRate) / kFrames; // 10 minutes
    std::vector<double> times;
    times.reserve(30000);
    Audio::MIDI::CBufferMIDITarget out(64);
    double seconds = 0.0;
    for (auto _ : state)
    {
        times.clear();
        transport.MoveTo(0);
        for (int block = 0; block < kBlocks; ++block)
        {
            out.Clear();
            const auto start = Clock::now();
            engine.OnMIDIOutput(out, kFrames);
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            out.SeekTime(-1.0);
            const auto& events = out.GetEvents();
            for (int i = 0; i < events.GetCount(); ++i)
                if (events.GetAt(i).GetData()[0] == 0xF8)
                    times.push_back(static_cast<double>(block) * kFrames +
                                    std::floor(events.GetAt(i).GetTime()));
            transport.Advance(kFrames);
        }
    }
    Report(state, Measure(times));
    state.counters["us_per_block"] = 1e6 * seconds / (static_cast<double>(kBlocks) * state.iterations());
}
BENCHMARK(EngineClock)->Iterations(1)->Unit(benchmark::kMillisecond);

void PeerClock(benchmark::State& state)
{
    const char* secondsText = std::getenv("ORVEL_PEER_SECONDS");
    const int seconds = secondsText != nullptr ? std::atoi(secondsText) : 600;
    const std::string name = "orvel-midisyncbench-" + std::to_string(getpid());
    const std::string dump = "/tmp/" + name + ".txt";
    // The server is the caller's own; JACK_DEFAULT_SERVER names it for the script's clients.
    Orvel::Tests::CPrivateJackServer server(name);
    if (!server.Start(std::chrono::seconds(15)))
    {
        state.SkipWithError("jackd did not start");
        return;
    }
    const std::string script = "export JACK_NO_START_SERVER=1; "
                               "jack_midi_dump -a >" +
                               dump +
                               " 2>/dev/null & D=$!; sleep 0.5; "
                               "jack_midi_clock midi-monitor:input >/dev/null 2>&1 & C=$!; sleep 0.5; "
                               "(printf 'master\\ntempo 120\\nplay\\n'; sleep " +
                               std::to_string(seconds) +
                               "; printf 'stop\\nquit\\n') | jack_transport >/dev/null; "
                               "sleep 0.2; kill $C; wait $C; kill $D; wait $D; exit 0";
    std::vector<double> times;
    for (auto _ : state)
    {
        if (System::RunShellCommand(script.c_str(), nullptr) != 0)
        {
            state.SkipWithError("jackd, jack_midi_clock, jack_transport or jack_midi_dump did not run");
            return;
        }
        if (FILE* file = std::fopen(dump.c_str(), "r"))
        {
            char line[256];
            while (std::fgets(line, sizeof line, file))
            {
                double frame = 0.0;
                unsigned status = 0;
                if (std::sscanf(line, " %lf: %x", &frame, &status) == 2 && status == 0xF8)
                    times.push_back(frame);
            }
            std::fclose(file);
        }
        std::remove(dump.c_str());
    }
    Report(state, Measure(times));
    state.counters["seconds"] = seconds;
}
BENCHMARK(PeerClock)->Iterations(1)->Unit(benchmark::kSecond);

struct CCount : Core::ICommand
{
    void Execute() override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> count{0};
};

struct CRun : Core::ICommand
{
    explicit CRun(std::function<void()> f) : function(std::move(f)) {}
    void Execute() override { function(); }
    std::function<void()> function;
};

void ProxyFlood(benchmark::State& state)
{
    constexpr int kSeconds = 5;
    constexpr int kPerBurst = 100; // one burst every 10 ms: 10,000 a second
    Audio::Plugin::CMIDICCMessage source;
    System::CMessageLoop loop;
    loop.Start(-1.0f);
    std::unique_ptr<Audio::Plugin::CConstMIDICCMessageTimerProxy> proxy;
    CCount changed;
    CCount updated;
    CRun make(
        [&]
        {
            proxy = std::make_unique<Audio::Plugin::CConstMIDICCMessageTimerProxy>(source, loop);
            proxy->GetChangedEvent().AddListener(&changed);
            proxy->GetSetEvent().AddListener(&updated);
        });
    loop.Invoke(&make, false);

    double writing = 0.0;
    long messages = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int burst = 0; burst < kSeconds * 100; ++burst)
        {
            const auto burstStart = Clock::now();
            for (int i = 0; i < kPerBurst; ++i)
            {
                Audio::MIDI::CMIDIEvent event;
                event.GetData()[0] = 0xB0;
                event.GetData()[1] = static_cast<unsigned char>(i % 128);
                event.GetData()[2] = static_cast<unsigned char>(burst % 128);
                source.SetMessage(event, true);
            }
            writing += std::chrono::duration<double>(Clock::now() - burstStart).count();
            messages += kPerBurst;
            std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (burst + 1)));
        }
    }
    CRun finish(
        [&]
        {
            proxy->GetChangedEvent().Disconnect(&changed);
            proxy->GetSetEvent().Disconnect(&updated);
            proxy.reset();
        });
    loop.Invoke(&finish, false);
    loop.Stop();
    const double seconds = static_cast<double>(kSeconds) * state.iterations();
    state.counters["messages_per_s"] = static_cast<double>(messages) / seconds;
    state.counters["gui_changed_per_s"] = changed.count.load() / seconds;
    state.counters["gui_updated_per_s"] = updated.count.load() / seconds;
    state.counters["ns_per_message"] = 1e9 * writing / static_cast<double>(messages);
}
BENCHMARK(ProxyFlood)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
