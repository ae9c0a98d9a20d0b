// Per-block cost of a filter chain of five unity gains against calling the
// five gains directly one after the other (first from the input, then in
// place), so the difference is the chain's own overhead per block: stream
// maps, pass-through checks and latency bookkeeping. The same for parallel
// branches: five gains as branches against five direct calls plus the sums.
#include "datamodel/processing/AudioStreamFunctions.h"
#include "dsp/composition/FilterChain.h"
#include "dsp/composition/FilterParallelizer.h"
#include "dsp/filters/Gain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace Orvel::Audio::DSP;

constexpr double kRate = 48000.0;
constexpr int kChannels = 2;
constexpr int kStages = 5;

CFilterInitConfig MakeConfig(int block)
{
    CFilterInitConfig config;
    config.maxBlockSize = block;
    config.pushDefaultInputs = true;
    config.inputChannels = kChannels;
    config.outputChannels = kChannels;
    return config;
}

CDynamicAudioStreams MakeStreams(int block)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(kChannels, false);
    for (int c = 0; c < kChannels; ++c)
    {
        streams.GetVector()[c].SetSamplesCount(block, false);
        for (int k = 0; k < block; ++k)
            streams.GetVector()[c].GetBuffer()[k] = static_cast<float>((k + c) % 17) * 0.03f;
    }
    return streams;
}

Filters::CGain* MakeGain()
{
    Filters::CGainSettings settings;
    settings.channelCount = kChannels;
    return new Filters::CGain(settings);
}

template <class Composer>
void RunComposed(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Composer composer;
    for (int i = 0; i < kStages; ++i)
        composer.AddFilter(MakeGain(), true);
    composer.Init(kRate, MakeConfig(block));
    CDynamicAudioStreams in = MakeStreams(block);
    CDynamicAudioStreams out = MakeStreams(block);
    CAudioBlock audio;
    audio.inputs = &in;
    audio.outputs = &out;
    audio.sampleCount = block;
    for (auto _ : state)
    {
        composer.Process(audio);
        benchmark::DoNotOptimize(out.GetAt(0).GetConstBuffer()[block - 1]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}

void BM_FilterChainOfFiveGains(benchmark::State& state)
{
    RunComposed<CFilterChain>(state);
}

void BM_FilterParallelizerOfFiveGains(benchmark::State& state)
{
    RunComposed<CFilterParallelizer>(state);
}

// The peer: the same five gains called directly.
void BM_DirectCallsOfFiveGains(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool summed = state.range(1) != 0;
    std::vector<std::unique_ptr<Filters::CGain>> gains;
    for (int i = 0; i < kStages; ++i)
    {
        gains.emplace_back(MakeGain());
        gains.back()->Init(kRate, MakeConfig(block));
    }
    CDynamicAudioStreams in = MakeStreams(block);
    CDynamicAudioStreams out = MakeStreams(block);
    CDynamicAudioStreams sum = MakeStreams(block);
    CAudioBlock audio;
    audio.inputs = &in;
    audio.outputs = &out;
    audio.sampleCount = block;
    for (auto _ : state)
    {
        if (summed)
            MarkStreamsSilent(sum);
        for (int i = 0; i < kStages; ++i)
        {
            CAudioBlock stage = audio;
            if (i > 0 && !summed)
                stage.inputs = &out;
            gains[static_cast<std::size_t>(i)]->Process(stage);
            if (summed)
                AddAudioStreams(out, sum, block);
        }
        benchmark::DoNotOptimize(out.GetAt(0).GetConstBuffer()[block - 1]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}

// The structure of a filter with seven selectable slots: seven branches with
// bypass managers, one selected, against a parallelizer of that one branch.
// Arg 1: the number of branches.
void BM_BranchesOneSelected(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int branches = static_cast<int>(state.range(1));
    CFilterParallelizer parallel;
    for (int i = 0; i < branches; ++i)
    {
        parallel.AddFilter(MakeGain(), true);
        parallel.EnableBypassManager();
    }
    parallel.Init(kRate, MakeConfig(block));
    parallel.GetChildBypassManager(branches / 2)->SetBypass(false);
    CDynamicAudioStreams in = MakeStreams(block);
    CDynamicAudioStreams out = MakeStreams(block);
    CAudioBlock audio;
    audio.inputs = &in;
    audio.outputs = &out;
    audio.sampleCount = block;
    for (auto _ : state)
    {
        parallel.Process(audio);
        benchmark::DoNotOptimize(out.GetAt(0).GetConstBuffer()[block - 1]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}

} // namespace

BENCHMARK(BM_BranchesOneSelected)->Args({256, 1})->Args({256, 7})->Args({1024, 1})->Args({1024, 7});
BENCHMARK(BM_FilterChainOfFiveGains)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BM_DirectCallsOfFiveGains)->Args({64, 0})->Args({256, 0})->Args({1024, 0});
BENCHMARK(BM_FilterParallelizerOfFiveGains)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BM_DirectCallsOfFiveGains)->Args({64, 1})->Args({256, 1})->Args({1024, 1});
