// Cost of the amplifier's distortion core per second of stereo audio at
// 48 kHz in 128-frame blocks (the block deadline is 2.67 ms): the core at its
// defaults (pass-through arithmetic), and at crunch settings (drive, rounded
// knees, a 4th-order phase shift, side-chain dynamics) with 0 to 4 oversampling
// stages (1x to 16x). Each iteration renders one second of noise with a side
// chain. Counters: "RTF", the time per second of audio (so "RTF" x 100 is the
// share of every block's deadline in %), and "x realtime", its inverse.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "products/gritbox/FraymaxCore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::PluginsFilters::CFraymaxCore;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kBlock = 128;
constexpr int kBlocksPerSecond = kRate / kBlock;

void Configure(CFraymaxCore& core, bool crunch, int oversample)
{
    CFilterProperties properties;
    properties.InitFromFilter(core);
    auto& values = properties.GetParamsValues();
    if (crunch)
    {
        values.SetAt(CFraymaxCore::kDrive, 7.0);
        values.SetAt(CFraymaxCore::kXPlusUp, 0.3);
        values.SetAt(CFraymaxCore::kYPlusUp, 0.6);
        values.SetAt(CFraymaxCore::kSmooth, 30.0);
        values.SetAt(CFraymaxCore::kShiftAmount, 4.0);
        values.SetAt(CFraymaxCore::kShiftFreq, 700.0);
        values.SetAt(CFraymaxCore::kDynRange, 50.0);
        values.SetAt(CFraymaxCore::kDrvVolRedux, -12.0);
    }
    values.SetAt(CFraymaxCore::kOversample, oversample);
    core.UpdateInputs(properties);
}

void BM_FraymaxCore(benchmark::State& state)
{
    const bool crunch = state.range(0) != 0;
    const int oversample = static_cast<int>(state.range(1));
    CFraymaxCore core(2);
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = kBlock;
    core.Init(kRate, config);
    Configure(core, crunch, oversample);
    core.Reset();

    // Two main channels and two side-chain channels of noise, one block long;
    // the outputs are separate streams.
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    inputs.GetVector().SetCount(4, true);
    outputs.GetVector().SetCount(2, true);
    std::uint32_t seed = 1;
    for (int c = 0; c < 4; ++c)
    {
        CDynamicAudioStream& stream = inputs.GetVector()[c];
        stream.SetSamplesCount(kBlock, true);
        for (int k = 0; k < kBlock; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            stream.GetBuffer()[k] = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    for (int c = 0; c < 2; ++c)
        outputs.GetVector()[c].SetSamplesCount(kBlock, true);
    CAudioBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.sampleCount = kBlock;

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int b = 0; b < kBlocksPerSecond; ++b)
            core.Process(block);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(outputs.GetAt(0).GetBuffer()[0]);
    }
    const double rtf = seconds / static_cast<double>(state.iterations());
    state.counters["RTF"] = rtf;
    state.counters["x realtime"] = rtf > 0.0 ? 1.0 / rtf : 0.0;
    state.SetLabel(crunch ? "crunch" : "defaults");
}

BENCHMARK(BM_FraymaxCore)
    ->ArgNames({"crunch", "oversample"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 3})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond);

// The wave shaper alone over one oversampled run (1024 values, a 64-frame
// run at 16x): a curve with rounded knees on both sides, rectification, and
// a shape mix that either moves below 1 with every input sample (the power
// on every value) or stays at 1 (none), value by value through Apply and as
// one run through ApplyRun (the form the core uses). The counter "ns/value"
// is the time per oversampled value.
void BM_TransferFunction(benchmark::State& state)
{
    const bool moving = state.range(0) != 0;
    const bool run = state.range(1) != 0;
    constexpr int kValues = 1024;
    constexpr int kShift = 4;
    CFraymaxCore::CTransferFunction f;
    auto& curve = f.GetResponseCurve();
    curve.GetPositiveFunction().Configure(0.1, 0.3, 0.3, 0.6, 0.3, 0.2, 0.9);
    curve.GetNegativeFunction().Configure(0.05, 0.2, 0.4, 0.7, 0.4, 0.2, 0.8);
    f.SetRectify(-0.3);
    std::vector<double> input(kValues);
    std::vector<double> mixes(kValues >> kShift);
    std::uint32_t seed = 7;
    for (double& x : input)
    {
        seed = seed * 1664525u + 1013904223u;
        x = 0.9 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
    }
    for (std::size_t i = 0; i < mixes.size(); ++i)
        mixes[i] = moving ? 0.7 + 0.29 * static_cast<double>(i) / static_cast<double>(mixes.size()) : 1.0;
    std::vector<double> values(kValues);
    for (auto _ : state)
    {
        values = input;
        if (run)
            f.ApplyRun(values.data(), kValues, mixes.data(), kShift);
        else
            for (int j = 0; j < kValues; ++j)
                values[j] = f.Apply(values[j], mixes[j >> kShift]);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns/value"] = benchmark::Counter(kValues, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.SetLabel(std::string(moving ? "power" : "no power") + (run ? ", run" : ", per value"));
}

BENCHMARK(BM_TransferFunction)->ArgNames({"moving", "run"})->ArgsProduct({{0, 1}, {0, 1}});

} // namespace
