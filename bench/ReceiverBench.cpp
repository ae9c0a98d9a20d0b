// The network receiver's block path: one block of 32 channels x 256 frames
// through the receive filter (channel read, fill and drift measurement,
// statistics), timed around the filter's Process alone while a producer fills
// the channel between blocks, beside the same frames copied with memcpy; and
// the time the drift compensation needs to settle on a sender whose clock
// runs fast or slow, counted in simulated seconds of audio (a simulated clock
// drives the sender, so the run takes no real minutes).
//
// zita-n2j is not run beside it: its settle time needs a sender whose clock
// runs at a known offset, and two JACK dummy servers on one machine are paced
// by the same system clock (the dummy driver's wait option does not change
// the rate it keeps), so the offset zita-n2j sees is zero plus scheduling
// noise, and an xrun under load swings its ratio by hundreds of ppm.

#include "tests/products/tidewell/SimulatedClockServer.h"
#include "tests/products/tidewell/TidewellTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace Orvel::Tidewell::Test;
using F = Orvel::Audio::DSP::Filters::CNetworkServerFilter;

constexpr int kChannels = 32;
constexpr int kFrames = 256;

void ReceiveBlock(benchmark::State& state)
{
    TReceiver<CSimulatedClockReceiver> rx(kChannels, kFrames);
    rx.Param(F::kBuffer, 1024.0).Param(F::kDriftComp, 1.0);
    rx.Listen(F::kScopeLocalMachine, 39399);
    if (!rx.WaitActive() || rx.filter->GetSimulatedServer() == nullptr)
    {
        state.SkipWithError("the receiver did not start");
        return;
    }
    CSimulatedClockServer& server = *rx.filter->GetSimulatedServer();
    for (int b = 0; b < 16; ++b)
    {
        server.Produce(kFrames, 0.0);
        rx.Process();
    }
    for (auto _ : state)
    {
        server.Produce(kFrames, 0.0);
        const auto start = std::chrono::steady_clock::now();
        rx.Process();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["dropouts"] = rx.Output(F::kDropOuts);
}
BENCHMARK(ReceiveBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same samples copied in and out with memcpy, for scale.
void CopyBlock(benchmark::State& state)
{
    std::vector<std::vector<float>> in(kChannels, std::vector<float>(kFrames, 0.25f));
    std::vector<std::vector<float>> ring(kChannels, std::vector<float>(kFrames));
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(kFrames));
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            std::memcpy(ring[c].data(), in[c].data(), kFrames * sizeof(float));
            std::memcpy(out[c].data(), ring[c].data(), kFrames * sizeof(float));
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyBlock)->Unit(benchmark::kMicrosecond);

// Seconds (of the ratio's once-a-second samples) until every later sample
// stays within `window` of `final`; -1 when it never does.
double SettleSeconds(const std::vector<double>& ratios, double final, double window)
{
    for (std::size_t i = 0; i < ratios.size(); ++i)
    {
        bool inside = true;
        for (std::size_t j = i; j < ratios.size() && inside; ++j)
            inside = std::abs(ratios[j] - final) < window;
        if (inside)
            return static_cast<double>(i);
    }
    return -1.0;
}

// The receiver's compensating ratio once per simulated second over `seconds`,
// the sender running `ppm` fast.
std::vector<double> ReceiverRatios(double ppm, double seconds)
{
    TReceiver<CSimulatedClockReceiver> rx(2, kFrames);
    rx.Param(F::kBuffer, 2048.0).Param(F::kDriftComp, 1.0);
    rx.Listen(F::kScopeLocalMachine, 39398);
    std::vector<double> ratios;
    if (!rx.WaitActive() || rx.filter->GetSimulatedServer() == nullptr)
        return ratios;
    CSimulatedClockServer& server = *rx.filter->GetSimulatedServer();
    const int perSecond = 48000 / kFrames;
    for (int b = 0; b < static_cast<int>(seconds) * perSecond; ++b)
    {
        server.Produce(kFrames, ppm);
        rx.Process();
        if ((b + 1) % perSecond == 0)
            ratios.push_back(server.GetDriftRatio());
    }
    return ratios;
}

// Simulated seconds until the compensating ratio stays within 5 ppm of the
// sender's offset (1 / (1 + ppm)).
void DriftSettleTime(benchmark::State& state)
{
    const double ppm = static_cast<double>(state.range(0));
    double settled = -1.0;
    for (auto _ : state)
        settled = SettleSeconds(ReceiverRatios(ppm, 300.0), 1.0 / (1.0 + ppm * 1e-6), 5e-6);
    state.counters["settle_s"] = settled;
}
BENCHMARK(DriftSettleTime)->Arg(100)->Arg(-100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
