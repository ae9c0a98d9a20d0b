// The guitar amplifier's whole chain at rest: 48 kHz, 128-frame blocks, the
// default model and settings, in "Mono > Stereo" (the chain's default) and
// "Stereo". One second of noise, then silence well past the chain's tail (a
// little over 22 s), then the timed part: kRestBlocks blocks whose input
// streams are flagged silent, through ProcessSilentInput as the programs'
// audio callback hands them.
//
// Counters: "us/block" the wall time per silent block, "produced" the share
// of the timed blocks in which the chain still reported output. Wall time is
// noise on a busy machine: count instructions with callgrind instead, e.g.
//   valgrind --tool=callgrind --toggle-collect='*RunRestBlocks*' \
//     build/bench/bench/GritboxRestBench --benchmark_filter=configuration:1
// (the timed loop runs in RunRestBlocks only).

#include "datamodel/processing/AudioStream.h"
#include "products/gritbox/Gritbox.h"

#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{

using Orvel::Bench::Noise;
using Orvel::PluginsFilters::CGritbox;
using namespace Orvel::Audio::DSP;

constexpr double kRestRate = 48000.0;
constexpr int kRestBlock = 128;
constexpr int kRestBlocks = 1000;
constexpr double kRestSettleSeconds = 30.0;

struct SRestChain
{
    CGritbox chain;
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    CAudioBlock block;
};

void InitRestChain(SRestChain& rest, int configuration)
{
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = kRestBlock;
    config.maxVariations = 1;
    config.ioConfigurationIndex = configuration;
    config.offline = true;
    rest.chain.Init(kRestRate, config);
    const int inputCount = configuration == CGritbox::kStereo ? 2 : 1;
    rest.inputs.GetVector().SetCount(inputCount, true);
    rest.outputs.GetVector().SetCount(2, true);
    for (int c = 0; c < inputCount; ++c)
        rest.inputs.GetVector()[c].SetSamplesCount(kRestBlock, true);
    for (int c = 0; c < 2; ++c)
        rest.outputs.GetVector()[c].SetSamplesCount(kRestBlock, true);
    rest.block.inputs = &rest.inputs;
    rest.block.outputs = &rest.outputs;
    rest.block.sampleCount = kRestBlock;
}

// Kept out of line so that callgrind can count this loop alone.
[[gnu::noinline]] int RunRestBlocks(SRestChain& rest, int blocks)
{
    int produced = 0;
    for (int b = 0; b < blocks; ++b)
        if (rest.chain.ProcessSilentInput(rest.block))
            ++produced;
    return produced;
}

void BM_GritboxAtRest(benchmark::State& state)
{
    SRestChain rest;
    const int configuration = static_cast<int>(state.range(0));
    InitRestChain(rest, configuration);

    const std::vector<float> noise = Noise(static_cast<std::size_t>(kRestRate), 1u, 0.25f);
    for (std::size_t start = 0; start + kRestBlock <= noise.size(); start += kRestBlock)
    {
        for (int c = 0; c < rest.inputs.GetCount(); ++c)
        {
            CDynamicAudioStream& stream = rest.inputs.GetVector()[c];
            for (int k = 0; k < kRestBlock; ++k)
                stream.GetBuffer()[k] = noise[start + static_cast<std::size_t>(k)];
            stream.SetSilent(false);
        }
        rest.chain.Process(rest.block);
    }
    for (int c = 0; c < rest.inputs.GetCount(); ++c)
    {
        CDynamicAudioStream& stream = rest.inputs.GetVector()[c];
        for (int k = 0; k < kRestBlock; ++k)
            stream.GetBuffer()[k] = 0.0f;
        stream.SetSilent(true);
    }
    // Past the tail; not through RunRestBlocks, so that callgrind leaves it out.
    const int settleBlocks = static_cast<int>(kRestSettleSeconds * kRestRate) / kRestBlock;
    for (int b = 0; b < settleBlocks; ++b)
        rest.chain.ProcessSilentInput(rest.block);

    double seconds = 0.0;
    int produced = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        produced += RunRestBlocks(rest, kRestBlocks);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    state.counters["us/block"] = runs > 0 ? 1e6 * seconds / (static_cast<double>(runs) * kRestBlocks) : 0.0;
    state.counters["produced"] = runs > 0 ? static_cast<double>(produced) / (static_cast<double>(runs) * kRestBlocks) : 0.0;
}

BENCHMARK(BM_GritboxAtRest)->ArgName("configuration")->Arg(CGritbox::kMonoToStereoConfiguration)->Arg(CGritbox::kStereo)->Iterations(3);

} // namespace
