// The VST 2 host's cost per block, beside LV2 hosting by lv2bench (lilv-utils):
// - a null effect (in this process, stereo, a process function that returns
//   at once) through CVSTAudioProcessor at 64, 256 and 1024 frames, beside
//   lv2bench running lv2-examples' eg-amp at the same block sizes;
// - Debian's LSP stereo compressor (lsp-plugins-vst) through our host beside
//   the same plug-in from lsp-plugins-lv2 under lv2bench, 10 s in blocks of
//   256: zeros, as lv2bench feeds its plug-ins (argument 0), and noise (1).
// Counters: "ns/block" ours, "lv2 ns/block" lv2bench's (total time over the
// number of blocks), "host s" and "lv2 s" the best of 9 runs of each side,
// "host/lv2" their ratio; -1 where a plug-in is missing.

#include "datamodel/processing/AudioStream.h"
#include "hosting/vst2/VSTPluginAdapter.h"

#include "bench/common/BenchProcesses.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace
{
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
using Orvel::Audio::DSP::CDynamicAudioStreams;

constexpr double kVSTBenchRate = 48000.0;
constexpr long kVSTBenchFrames = 480000;

intptr_t NullDispatch(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}
void NullSetParameter(AEffect*, int32_t, float) {}
float NullGetParameter(AEffect*, int32_t)
{
    return 0.0f;
}
void NullProcess(AEffect*, float**, float**, int32_t) {}

// Seconds that lv2bench reports for kVSTBenchFrames frames in blocks of `block`; -1 when it fails.
double MeasureLV2Seconds(const std::string& uri, int block)
{
    return Orvel::Bench::LV2BenchSeconds(uri, block, kVSTBenchFrames);
}

CDynamicAudioStreams NoiseStreams(int channels, int frames)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(channels, false);
    for (int c = 0; c < channels; ++c)
    {
        streams.GetVector()[c].SetSamplesCount(frames, false);
        for (int k = 0; k < frames; ++k)
            streams.GetVector()[c].GetBuffer()[k] = noise(random);
    }
    return streams;
}

void BM_VSTNullEffect(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    AEffect effect{};
    effect.magic = ORVEL_VST2_EFFECT_MAGIC;
    effect.dispatcher = &NullDispatch;
    effect.setParameter = &NullSetParameter;
    effect.getParameter = &NullGetParameter;
    effect.processReplacing = &NullProcess;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    CVSTPluginAdapter adapter(&effect, nullptr, "Null");
    auto* processor = adapter.GetAudioProcessor();
    Orvel::Audio::Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = block;
    processor->Init(kVSTBenchRate, settings);
    CDynamicAudioStreams in = NoiseStreams(2, block);
    CDynamicAudioStreams out = NoiseStreams(2, block);
    Orvel::Audio::Plugin::CAudioProcessData data;
    data.inputs = &in;
    data.outputs = &out;
    data.sampleCount = block;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        processor->Process(data);
        benchmark::ClobberMemory();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double lv2 = MeasureLV2Seconds("http://lv2plug.in/plugins/eg-amp", block);
    const double blocks = double(kVSTBenchFrames) / block;
    state.counters["ns/block"] = elapsed / double(state.iterations()) * 1e9;
    state.counters["lv2 ns/block"] = lv2 < 0.0 ? -1.0 : lv2 / blocks * 1e9;
    processor->Stop();
}
BENCHMARK(BM_VSTNullEffect)->Arg(64)->Arg(256)->Arg(1024);

void BM_LSPCompressorHostedVsLV2(benchmark::State& state)
{
    const int block = 256;
    std::unique_ptr<CVSTPluginAdapter> adapter(
        LoadVSTPlugin("/usr/lib/vst/lsp-plugins/compressor-stereo.so", 0));
    if (adapter == nullptr)
    {
        state.SkipWithError("lsp-plugins-vst is not installed");
        return;
    }
    auto* processor = adapter->GetAudioProcessor();
    Orvel::Audio::Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = block;
    processor->Init(kVSTBenchRate, settings);
    // lv2bench feeds zeros; the noise run shows what a real signal costs.
    const bool noise = state.range(0) != 0;
    CDynamicAudioStreams in = NoiseStreams(2, block);
    if (!noise)
        for (int c = 0; c < 2; ++c)
            in.GetVector()[c].ZeroSamples();
    CDynamicAudioStreams out = NoiseStreams(2, block);
    Orvel::Audio::Plugin::CAudioProcessData data;
    data.inputs = &in;
    data.outputs = &out;
    data.sampleCount = block;
    // The best of the runs on each side: the machine is shared, and a run only gets slower by waiting.
    double hosted = 1e9;
    double lv2 = 1e9;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (long done = 0; done < kVSTBenchFrames; done += block)
            processor->Process(data);
        hosted = std::min(hosted, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const double measured = MeasureLV2Seconds("http://lsp-plug.in/plugins/lv2/compressor_stereo", block);
        if (measured >= 0.0)
            lv2 = std::min(lv2, measured);
    }
    if (lv2 >= 1e9)
        lv2 = -1.0;
    state.counters["host s"] = hosted;
    state.counters["lv2 s"] = lv2;
    state.counters["host/lv2"] = lv2 > 0.0 ? hosted / lv2 : -1.0;
    processor->Stop();
}
BENCHMARK(BM_LSPCompressorHostedVsLV2)->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
