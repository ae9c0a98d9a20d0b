// What the audio session adds to each 256-frame block (stereo in and out,
// the processing callback copying inputs to outputs) beside a bare PortAudio
// callback doing the same copy.
//
// DirectCall: both callbacks called back to back on this thread.
// JackDummy: both run as the callback of a real stream on a JACK server with
// the dummy driver (start one with 'jackd --no-realtime -d dummy -r 48000
// -p 256'; JACK_DEFAULT_SERVER names it), timed inside the audio thread.
// Each row prints the session's and the bare callback's time per block and
// their difference (aim: below 5 us).

#include "audioio/devices/PortAudioSession.h"
#include "audioio/devices/PortAudioSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using IOPortAudioImpl::CAudioSession;

constexpr int kFrames = 256;
constexpr int kChannels = 2;
constexpr double kRate = 48000.0;

class CCopyCallback : public IO::IAudioIOCallback
{
public:
    bool Process(Orvel::Core::IVector<DSP::IAudioStream>& inputs,
                 Orvel::Core::IVector<DSP::IAudioStream>& outputs, int frames,
                 const IO::CAudioIOTimeInfo*) override
    {
        for (int c = 0; c < outputs.GetCount() && c < inputs.GetCount(); ++c)
            std::memcpy(outputs.GetAt(c).GetBuffer(), inputs.GetAt(c).GetConstBuffer(),
                        sizeof(float) * static_cast<std::size_t>(frames));
        return true;
    }
    int GetLatency() override { return 0; }
};

int BareCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                 PaStreamCallbackFlags, void*)
{
    auto* const* in = static_cast<const float* const*>(input);
    auto* const* out = static_cast<float* const*>(output);
    for (int c = 0; c < kChannels; ++c)
        std::memcpy(out[c], in[c], sizeof(float) * frames);
    return paContinue;
}

struct CBlock
{
    CBlock()
    {
        for (int c = 0; c < kChannels; ++c)
        {
            in[c].assign(kFrames, 0.25f);
            out[c].assign(kFrames, 0.0f);
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
    }
    std::vector<float> in[kChannels];
    std::vector<float> out[kChannels];
    const float* inPointers[kChannels];
    float* outPointers[kChannels];
};

void Report(benchmark::State& state, double sessionNs, double bareNs, double blocks)
{
    state.counters["session_us"] = sessionNs / blocks / 1000.0;
    state.counters["bare_us"] = bareNs / blocks / 1000.0;
    state.counters["overhead_us"] = (sessionNs - bareNs) / blocks / 1000.0;
}

void DirectCall(benchmark::State& state)
{
    CAudioSession session(nullptr, nullptr);
    session.Prepare(kChannels, kChannels, kFrames, kRate);
    CCopyCallback callback;
    session.SetIOCallback(&callback);
    CBlock block;
    const PaStreamCallbackTimeInfo times{0.0, 0.0, 0.0};
    constexpr int kBatch = 1000;
    double sessionNs = 0.0;
    double bareNs = 0.0;
    double blocks = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            CAudioSession::StreamCallback(block.inPointers, block.outPointers, kFrames, &times, 0, &session);
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            BareCallback(block.inPointers, block.outPointers, kFrames, &times, 0, nullptr);
        const auto t2 = Clock::now();
        benchmark::ClobberMemory();
        sessionNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        blocks += kBatch;
    }
    Report(state, sessionNs, bareNs, blocks);
}
BENCHMARK(DirectCall)->Unit(benchmark::kMicrosecond);

// The stream's callback: times the wrapped callback (session or bare) on the audio thread.
struct CTimedCallback
{
    CAudioSession* session = nullptr; // null: the bare callback
    std::atomic<long long> nanoseconds{0};
    std::atomic<long long> blocks{0};

    static int Run(const void* input, void* output, unsigned long frames,
                   const PaStreamCallbackTimeInfo* times, PaStreamCallbackFlags flags, void* user)
    {
        auto* self = static_cast<CTimedCallback*>(user);
        const auto start = std::chrono::steady_clock::now();
        const int result =
            self->session ? CAudioSession::StreamCallback(input, output, frames, times, flags, self->session)
                          : BareCallback(input, output, frames, times, flags, nullptr);
        const auto end = std::chrono::steady_clock::now();
        self->nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
        ++self->blocks;
        return result;
    }
};

// Runs `timed` as the callback of a JACK stream for about a second; false without JACK.
bool RunOnJack(CTimedCallback& timed)
{
    IOPortAudioImpl::CAudioSystem system;
    if (!system.Init())
        return false;
    auto& subSystems = system.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
    {
        const char* name = subSystems.GetAt(i).GetName();
        if (!name || std::strcmp(name, "JACK Audio Connection Kit") != 0 ||
            subSystems.GetAt(i).GetDevices().GetCount() == 0)
            continue;
        IO::IAudioDevice& device = subSystems.GetAt(i).GetDevices().GetAt(0);
        PaStreamParameters in{device.GetIndex(), kChannels, paFloat32 | paNonInterleaved, kFrames / kRate,
                              nullptr};
        PaStreamParameters out = in;
        PaStream* stream = nullptr;
        if (Pa_OpenStream(&stream, &in, &out, kRate, kFrames, paNoFlag, &CTimedCallback::Run, &timed) !=
            paNoError)
            return false;
        Pa_StartStream(stream);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Pa_StopStream(stream);
        Pa_CloseStream(stream);
        return timed.blocks.load() > 0;
    }
    return false;
}

void JackDummy(benchmark::State& state)
{
    CAudioSession session(nullptr, nullptr);
    session.Prepare(kChannels, kChannels, kFrames, kRate);
    CCopyCallback callback;
    session.SetIOCallback(&callback);
    double sessionNs = 0.0;
    double bareNs = 0.0;
    double blocks = 0.0;
    for (auto _ : state)
    {
        CTimedCallback throughSession;
        throughSession.session = &session;
        CTimedCallback bare;
        if (!RunOnJack(throughSession) || !RunOnJack(bare))
        {
            state.SkipWithError("no JACK server answers (start jackd with the dummy driver)");
            return;
        }
        // Per-block means of each run, weighted alike.
        sessionNs +=
            static_cast<double>(throughSession.nanoseconds) / static_cast<double>(throughSession.blocks);
        bareNs += static_cast<double>(bare.nanoseconds) / static_cast<double>(bare.blocks);
        blocks += 1.0;
    }
    Report(state, sessionNs, bareNs, blocks);
}
BENCHMARK(JackDummy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
