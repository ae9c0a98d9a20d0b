// Per-block cost of an aggregate around gain children (input push, audio,
// output refresh) against calling the children directly, and per-block cost
// of a bypass manager in the middle of a fade against a steady one.
#include "datamodel/processing/AggregateFilter.h"
#include "datamodel/processing/FilterBypassManager.h"
#include "tests/datamodel/TestFilters.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace Orvel::Tests;

// Sends the same stereo block again and again through gain filters in three setups: inside a
// CTestChain, called one by one, and behind a CFilterBypassManager. The small helpers give the
// runs the same filter, config and signal, so their figures can be set side by side. Building,
// Init and filling the input come before each timed loop. The blocks hold pointers to streams
// local to the benchmark function, so those must live until the loop ends.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kChannels = 2;

CTestFilter* MakeGain()
{
    auto* filter = new CTestFilter(kChannels, kChannels);
    filter->AddInputParam("Gain", 0.0, 1.0, 0.5);
    filter->AddOutputParam("Level");
    return filter;
}

CFilterInitConfig MakeConfig()
{
    CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    config.pushDefaultInputs = true;
    return config;
}

CAudioBlock MakeBlock(CDynamicAudioStreams& in, CDynamicAudioStreams& out)
{
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = kBlock;
    return block;
}

void Fill(CDynamicAudioStreams& streams)
{
    // Writes a ramp that repeats every 13 samples, from 0 to 0.6: sample 14 gives 14 % 13 = 1, so
    // 0.05. Each buffer must hold at least kBlock samples.
    for (int c = 0; c < streams.GetCount(); ++c)
        for (int k = 0; k < kBlock; ++k)
            streams.GetVector()[c].GetBuffer()[k] = static_cast<float>(k % 13) * 0.05f;
}

void BM_AggregateBlock(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    CTestChain chain;
    for (int i = 0; i < children; ++i)
    {
        chain.AddFilter(MakeGain(), true);
        chain.PublishAll();
        chain.AddBypassParam("On", true);
    }
    chain.Init(kRate, MakeConfig());
    CFilterProperties inputs;
    inputs.InitFromFilter(chain);
    CDynamicAudioStreams in = MakeStreams(kChannels, kBlock);
    CDynamicAudioStreams out = MakeStreams(kChannels, kBlock);
    Fill(in);
    CAudioBlock block = MakeBlock(in, out);
    double value = 0.0;
    for (auto _ : state)
    {
        // Flags from the last block are cleared first, so that only parameter 0 is marked changed.
        // Its value moves by 0.01 and drops back to 0 once it reaches about 1, so each block
        // pushes a value unlike the one before.
        inputs.ClearChangedFlags();
        value = value < 1.0 ? value + 0.01 : 0.0;
        inputs.GetParamsValues().SetAt(0, value);
        inputs.GetChanged(kInputParams).GetAt(0).SetDirty();
        chain.UpdateInputs(inputs);
        chain.Process(block);
        benchmark::DoNotOptimize(chain.UpdateOutputParams());
        benchmark::DoNotOptimize(chain.UpdateOutputObjects());
    }
    // Counts 256 sample frames per block whatever the number of channels or children, so the rate
    // covers the whole series, not one child.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_AggregateBlock)->Arg(1)->Arg(4)->Arg(16);

// The same children, driven directly: what the aggregate adds is the difference.
void BM_DirectBlock(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CTestFilter>> filters;
    std::vector<CFilterProperties> inputs(static_cast<std::size_t>(children));
    for (int i = 0; i < children; ++i)
    {
        filters.emplace_back(MakeGain());
        filters.back()->Init(kRate, MakeConfig());
        inputs[static_cast<std::size_t>(i)].InitFromFilter(*filters.back());
    }
    CDynamicAudioStreams in = MakeStreams(kChannels, kBlock);
    CDynamicAudioStreams out = MakeStreams(kChannels, kBlock);
    Fill(in);
    double value = 0.0;
    for (auto _ : state)
    {
        value = value < 1.0 ? value + 0.01 : 0.0;
        inputs[0].ClearChangedFlags();
        inputs[0].GetParamsValues().SetAt(0, value);
        inputs[0].GetChanged(kInputParams).GetAt(0).SetDirty();
        filters[0]->UpdateInputs(inputs[0]);
        for (int i = 0; i < children; ++i)
        {
            // The first child reads in and writes out; each later one reads and writes out in
            // place, so the children form a series without extra buffers.
            CAudioBlock block = MakeBlock(in, out);
            if (i > 0)
                block.inputs = &out;
            filters[static_cast<std::size_t>(i)]->Process(block);
            benchmark::DoNotOptimize(filters[static_cast<std::size_t>(i)]->UpdateOutputParams());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_DirectBlock)->Arg(1)->Arg(4)->Arg(16);

// range(0) = 1: always fading (the direction turns every block); 0: steady active.
void BM_BypassFadeBlock(benchmark::State& state)
{
    const bool fading = state.range(0) != 0;
    // Declared before the manager, which is given only the raw pointer, so the filter is destroyed
    // after it.
    std::unique_ptr<CTestFilter> filter(MakeGain());
    filter->SetLatency(64);
    filter->Init(kRate, MakeConfig());
    CFilterBypassManager manager;
    manager.Init(filter.get(), kRate, kBlock);
    // One block lasts 256 / 48000 s, about 5.3 ms. The fade has to outlast that, or it would
    // finish before the next turn and part of the timing would be of steady blocks.
    manager.SetFadeTime(1000.0);
    CDynamicAudioStreams in = MakeStreams(kChannels, kBlock);
    CDynamicAudioStreams out = MakeStreams(kChannels, kBlock);
    Fill(in);
    CAudioBlock block = MakeBlock(in, out);
    manager.Process(block);
    bool bypassed = false;
    for (auto _ : state)
    {
        if (fading)
        {
            bypassed = !bypassed;
            manager.SetBypass(bypassed);
        }
        manager.Process(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_BypassFadeBlock)->Arg(0)->Arg(1);

} // namespace
