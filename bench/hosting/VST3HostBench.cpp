// The VST 3 host's cost, beside LV2 hosting by lv2bench (lilv-utils) and our VST 2 host:
// - the null test bundle (stereo, 100 parameters left unchanged, a process that
//   returns at once) through CVST3AudioProcessor at 64, 256 and 1024 frames;
//   beside it lv2bench running lv2-examples' eg-amp and a null VST 2 effect
//   through CVSTAudioProcessor at the same block sizes;
// - discovery of the accept-all test bundles (1/1 and 2/2 buses): the first
//   instance of the class probes, a second one finds the cached description.
// Counters: "ns/block" ours, "lv2 ns/block" lv2bench's, "vst2 ns/block" the VST 2
// host, "vst3/vst2" their ratio; "first ms" and "cached ms" the processor
// construction of the first and the second instance; -1 where a side is missing.

#include "datamodel/processing/AudioStream.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst3/VST3PluginAdapter.h"
#include "platform/winui/queue/testing.h"

#include "bench/common/BenchProcesses.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{
using namespace Orvel::Audio;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Platform::VST3::CVST3ClassID;

constexpr double kVST3BenchRate = 48000.0;
constexpr long kVST3BenchFrames = 480000;

std::string VST3BenchBundle(const char* name)
{
    return std::string(ORVEL_TEST_VST3_DIR) + "/" + name + ".vst3";
}

CVST3ClassID VST3BenchClass(unsigned tag)
{
    return CVST3ClassID::FromWords(0x4F52564C, 0x54563301, tag, 1);
}

CDynamicAudioStreams VST3BenchStreams(int frames)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(2, false);
    for (int c = 0; c < 2; ++c)
    {
        streams.GetVector()[c].SetSamplesCount(frames, false);
        for (int k = 0; k < frames; ++k)
            streams.GetVector()[c].GetBuffer()[k] = 0.001f * static_cast<float>(k % 100);
    }
    return streams;
}

// Nanoseconds per block of a processor over `blocks` blocks.
double VST3BenchNsPerBlock(Plugin::IAudioProcessor& processor, int block, int blocks)
{
    CDynamicAudioStreams in = VST3BenchStreams(block);
    CDynamicAudioStreams out = VST3BenchStreams(block);
    Plugin::CAudioProcessData data;
    data.inputs = &in;
    data.outputs = &out;
    data.sampleCount = block;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i)
        processor.Process(data);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / blocks * 1e9;
}

intptr_t VST3BenchNullDispatch(Orvel::Platform::VST2::AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}
void VST3BenchNullSetParameter(Orvel::Platform::VST2::AEffect*, int32_t, float) {}
float VST3BenchNullGetParameter(Orvel::Platform::VST2::AEffect*, int32_t)
{
    return 0.0f;
}
void VST3BenchNullProcess(Orvel::Platform::VST2::AEffect*, float**, float**, int32_t) {}

double VST2NullNsPerBlock(int block)
{
    Orvel::Platform::VST2::AEffect effect{};
    effect.magic = ORVEL_VST2_EFFECT_MAGIC;
    effect.dispatcher = &VST3BenchNullDispatch;
    effect.setParameter = &VST3BenchNullSetParameter;
    effect.getParameter = &VST3BenchNullGetParameter;
    effect.processReplacing = &VST3BenchNullProcess;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    VSTHost::CVSTPluginAdapter adapter(&effect, nullptr, "Null");
    Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = block;
    adapter.GetAudioProcessor()->Init(kVST3BenchRate, settings);
    const double ns = VST3BenchNsPerBlock(*adapter.GetAudioProcessor(), block, 10000);
    adapter.GetAudioProcessor()->Stop();
    return ns;
}

void BM_VST3NullPlugin(benchmark::State& state)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    const int block = static_cast<int>(state.range(0));
    std::unique_ptr<VST3Host::CVST3PluginAdapter> adapter(
        VST3Host::CVST3PluginAdapter::Load(VST3BenchBundle("TestVst3Null").c_str(), VST3BenchClass(0x0C)));
    if (adapter == nullptr)
    {
        state.SkipWithError("the null test bundle does not load");
        return;
    }
    Plugin::IAudioProcessor* processor = adapter->GetAudioProcessor();
    Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = block;
    processor->Init(kVST3BenchRate, settings);
    double ns = 0;
    for (auto _ : state)
        ns = VST3BenchNsPerBlock(*processor, block, 10000);
    const double vst2 = VST2NullNsPerBlock(block);
    const double lv2 = Orvel::Bench::LV2BenchSeconds("http://lv2plug.in/plugins/eg-amp", block, kVST3BenchFrames);
    state.counters["ns/block"] = ns;
    state.counters["vst2 ns/block"] = vst2;
    state.counters["vst3/vst2"] = vst2 > 0 ? ns / vst2 : -1.0;
    state.counters["lv2 ns/block"] = lv2 < 0.0 ? -1.0 : lv2 / (double(kVST3BenchFrames) / block) * 1e9;
    processor->Stop();
}
BENCHMARK(BM_VST3NullPlugin)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VST3Discovery(benchmark::State& state)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    const bool twoByTwo = state.range(0) != 0;
    const std::string bundle = VST3BenchBundle(twoByTwo ? "TestVst3AllTwoByTwo" : "TestVst3AcceptAll");
    const CVST3ClassID classId = VST3BenchClass(twoByTwo ? 0x06 : 0x04);
    double first = -1;
    double cached = -1;
    for (auto _ : state)
    {
        for (double* slot : {&first, &cached})
        {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<VST3Host::CVST3PluginAdapter> adapter(
                VST3Host::CVST3PluginAdapter::Load(bundle.c_str(), classId));
            *slot = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3;
            if (adapter == nullptr)
            {
                state.SkipWithError("the accept-all test bundle does not load");
                return;
            }
            // The description stays cached: later loads of the class keep it.
            benchmark::DoNotOptimize(adapter->GetAudioProcessor()->GetProcessInfo().GetAlternativeConfigurations().GetCount());
        }
    }
    state.counters["first ms"] = first;
    state.counters["cached ms"] = cached;
}
BENCHMARK(BM_VST3Discovery)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
