// The guitar amplifier's whole chain (input gain, meter, amplifier model,
// mono-to-stereo, a 1 s stereo cabinet response, reverb at 30 %, meter) at
// 48 kHz stereo in 128-frame blocks (deadline 2.67 ms), once per amplifier
// model, beside guitarix's LV2 amplifiers run by lv2bench (lilv-utils) in
// the same run plus zita-convolver's Convproc with the same 1 s response in
// this process (guitarix's cabinet plug-in takes only its own short
// responses).
//
// Each model runs in "Stereo" (the amplifier on both channels, the figure
// asked for) and in "Mono > Stereo" (one guitar into the amplifier, the
// chain's default).
//
// Counters, all in % of real time (= % of every block's deadline on
// average): "wall%" the chain's wall time per second of audio, "cpu%" the
// process's CPU time (every thread: the convolver's tail stage and the
// models' worker pool count), "worst%" the slowest block against its
// deadline. Peers: "amp%" the plug-in's wall time per second of audio in
// this process's own LV2 host (liblilv, with the URID, worker, options and
// bounded-block-length features that guitarix's amplifiers require, so
// gx_amp, gx_amp_stereo and gxmetal_amp run too; a mono plug-in runs as two
// instances, one per channel, to match the stereo chain), "ampcpu%" its
// process CPU time, "lv2bench%" lv2bench's own figure (-1 where it refuses
// the plug-in for its bounded block length), "zita%" the convolver's CPU
// time, "amp+conv%" = amp% + zita%, "cpu amp+conv%" = ampcpu% + zita%;
// "ampRMS" the plug-in's output level in the last block (input noise RMS
// 0.144), to show it really processed. On a loaded machine compare the cpu
// figures: wall time there counts the time the process waited for a core.

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/convolution/Convolver.h"
#include "products/gritbox/Gritbox.h"

#include "bench/common/BenchLV2Host.h"
#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Orvel::Bench::CLV2Instances;
using Orvel::Bench::Noise;
using Orvel::Bench::Now;
using Orvel::Bench::ProcessCpuSeconds;
using Orvel::Bench::SLV2Instance;
using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP;
using Orvel::PluginsFilters::CGritbox;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kAudioSeconds = 5;

// A decaying stereo cabinet-like response of 1 s.
std::vector<std::vector<float>> CabinetResponse()
{
    const auto n = static_cast<std::size_t>(kRate);
    std::vector<std::vector<float>> ir;
    for (unsigned c = 0; c < 2; ++c)
    {
        std::vector<float> x = Noise(n, 17u + c, 0.05f);
        for (std::size_t i = 0; i < n; ++i)
            x[i] *= std::exp(-8.0f * static_cast<float>(i) / static_cast<float>(n));
        x[0] = 1.0f;
        ir.push_back(std::move(x));
    }
    return ir;
}

void SetChainInputs(CGritbox& chain, int model, const std::vector<std::vector<float>>& ir)
{
    CFilterProperties properties;
    properties.InitFromFilter(chain);
    properties.GetParamsValues().SetAt(CGritbox::kModel, model);
    properties.GetParamsValues().SetAt(CGritbox::kReverb, 30.0);
    const auto n = static_cast<std::uint64_t>(ir[0].size());
    auto* data = new CAudioData(2, kRate, n);
    for (int c = 0; c < 2; ++c)
    {
        data->GetStream(c).Allocate(static_cast<std::size_t>(n), 0, static_cast<int>(n), 1);
        std::copy(ir[c].begin(), ir[c].end(), data->GetStream(c).GetBuffer());
    }
    const CAudioDataPropertyValue value(data, false);
    CPropertyItem* item = CreatePropertyItem(value);
    properties.GetPropertiesValues().SetAt(0, *item);
    item->Release();
    chain.UpdateInputs(properties);
}

void BM_GritboxChain(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const int configuration = static_cast<int>(state.range(1));
    CGritbox chain;
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = kBlock;
    config.maxVariations = 1;
    config.ioConfigurationIndex = configuration;
    // The response is prepared before the run starts, as a host loads it ahead
    // of playback: offline, the cabinet waits for its preparation.
    config.offline = true;
    chain.Init(kRate, config);
    SetChainInputs(chain, model, CabinetResponse());

    const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
    const std::vector<float> left = Noise(total, 1u, 0.25f);
    const std::vector<float> right = Noise(total, 2u, 0.25f);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    const int inputCount = configuration == CGritbox::kStereo ? 2 : 1;
    inputs.GetVector().SetCount(inputCount, true);
    outputs.GetVector().SetCount(2, true);
    for (int c = 0; c < 2; ++c)
    {
        if (c < inputCount)
            inputs.GetVector()[c].SetSamplesCount(kBlock, true);
        outputs.GetVector()[c].SetSamplesCount(kBlock, true);
    }
    CAudioBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.sampleCount = kBlock;
    // Settle the model's fade-in and the response's hand-over, then run in real time.
    block.offline = true;
    for (int b = 0; b < 100; ++b)
        chain.Process(block);
    block.offline = false;

    double wall = 0.0;
    double cpu = 0.0;
    double worst = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ProcessCpuSeconds();
        const double start = Now();
        for (std::size_t at = 0; at + kBlock <= total; at += kBlock)
        {
            std::copy(left.data() + at, left.data() + at + kBlock, inputs.GetVector()[0].GetBuffer());
            if (inputCount == 2)
                std::copy(right.data() + at, right.data() + at + kBlock, inputs.GetVector()[1].GetBuffer());
            const double blockStart = Now();
            chain.Process(block);
            worst = std::max(worst, Now() - blockStart);
            benchmark::DoNotOptimize(outputs.GetAt(0).GetBuffer()[0]);
        }
        wall += Now() - start;
        cpu += ProcessCpuSeconds() - cpuStart;
    }
    const double seconds = static_cast<double>(kAudioSeconds) * static_cast<double>(state.iterations());
    state.counters["wall%"] = 100.0 * wall / seconds;
    state.counters["cpu%"] = 100.0 * cpu / seconds;
    state.counters["worst%"] = 100.0 * worst / (kBlock / kRate);
    state.SetLabel("model " + std::to_string(model) +
                   (configuration == CGritbox::kStereo ? " stereo" : " mono > stereo"));
}
BENCHMARK(BM_GritboxChain)
    ->ArgNames({"model", "configuration"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {CGritbox::kStereo, CGritbox::kMonoToStereoConfiguration}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Percent of real time that lv2bench reports for the plug-in over
// kAudioSeconds of audio in kBlock-frame blocks; -1 when it skips or fails.
double MeasureLV2(const std::string& uri)
{
    const double seconds =
        Orvel::Bench::LV2BenchSeconds(uri, kBlock, static_cast<int>(kAudioSeconds * kRate));
    return seconds < 0.0 ? -1.0 : 100.0 * seconds / kAudioSeconds;
}

struct SLV2Figures
{
    double wall = -1.0; // % of real time
    double cpu = -1.0;
    double rms = -1.0; // of the first instance's outputs in the last block: shows the plug-in really ran
};

SLV2Figures MeasureLV2Hosted(const std::string& uri)
{
    SLV2Figures figures;
    CLV2Instances instances(uri, CLV2Instances::kTwoChannels, kBlock, kRate);
    if (!instances.Valid())
        return figures;
    const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
    const std::vector<float> left = Noise(total, 1u, 0.25f);
    const std::vector<float> right = Noise(total, 2u, 0.25f);
    const auto runBlock = [&](std::size_t at)
    {
        for (std::size_t i = 0; i < instances.Count(); ++i)
        {
            SLV2Instance& one = instances[i];
            for (std::size_t c = 0; c < one.inputs.size(); ++c)
            {
                const std::vector<float>& source = (i + c) % 2 == 0 ? left : right;
                std::copy(source.data() + at, source.data() + at + kBlock, one.inputs[c].data());
            }
        }
        instances.Run();
        benchmark::DoNotOptimize(instances[0].outputs.front()[0]);
    };
    // Settle, as the chain does before its run.
    for (int b = 0; b < 100; ++b)
        runBlock(0);
    const double cpuStart = ProcessCpuSeconds();
    const double start = Now();
    for (std::size_t at = 0; at + kBlock <= total; at += kBlock)
        runBlock(at);
    figures.wall = 100.0 * (Now() - start) / kAudioSeconds;
    figures.cpu = 100.0 * (ProcessCpuSeconds() - cpuStart) / kAudioSeconds;
    double energy = 0.0;
    for (const std::vector<float>& output : instances[0].outputs)
        for (float x : output)
            energy += static_cast<double>(x) * x;
    const auto samples = static_cast<double>(kBlock * instances[0].outputs.size());
    figures.rms = samples > 0.0 ? std::sqrt(energy / samples) : 0.0;
    return figures;
}

// Percent of real time (process CPU) of zita-convolver with the 1 s stereo response.
double MeasureZita(const std::vector<std::vector<float>>& ir)
{
    Convproc zita;
    const auto length = static_cast<uint32_t>(ir[0].size());
    if (zita.configure(2, 2, length, kBlock, kBlock, Convproc::MAXPART, 0.0f) != 0)
        return -1.0;
    for (uint32_t c = 0; c < 2; ++c)
        zita.impdata_create(c, c, 1, const_cast<float*>(ir[c].data()), 0, static_cast<int32_t>(length));
    if (zita.start_process(10, SCHED_FIFO) != 0 && zita.start_process(0, SCHED_OTHER) != 0)
        return -1.0;
    const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
    const std::vector<float> left = Noise(total, 1u, 0.25f);
    const std::vector<float> right = Noise(total, 2u, 0.25f);
    std::vector<float> out(kBlock);
    const double cpuStart = ProcessCpuSeconds();
    for (std::size_t at = 0; at + kBlock <= total; at += kBlock)
    {
        std::copy(left.data() + at, left.data() + at + kBlock, zita.inpdata(0));
        std::copy(right.data() + at, right.data() + at + kBlock, zita.inpdata(1));
        zita.process(true);
        std::copy(zita.outdata(0), zita.outdata(0) + kBlock, out.data());
        std::copy(zita.outdata(1), zita.outdata(1) + kBlock, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    zita.stop_process();
    while (!zita.check_stop())
        usleep(1000);
    zita.cleanup();
    return 100.0 * cpu / kAudioSeconds;
}

const char* const kGuitarixAmplifiers[] = {
    "http://guitarix.sourceforge.net/plugins/gx_studiopre_st#studiopre_st",
    "http://guitarix.sourceforge.net/plugins/gx_studiopre#studiopre",
    "http://guitarix.sourceforge.net/plugins/gx_alembic#alembic",
    "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST",
    "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX",
    "http://guitarix.sourceforge.net/plugins/gxmetal_amp#metal_amp",
};

void BM_GuitarixAmpPlusConvolver(benchmark::State& state)
{
    const std::string uri = kGuitarixAmplifiers[state.range(0)];
    SLV2Figures amp;
    double lv2bench = -1.0;
    double zita = -1.0;
    for (auto _ : state)
    {
        amp = MeasureLV2Hosted(uri);
        lv2bench = MeasureLV2(uri);
        zita = MeasureZita(CabinetResponse());
    }
    state.counters["amp%"] = amp.wall;
    state.counters["ampcpu%"] = amp.cpu;
    state.counters["ampRMS"] = amp.rms;
    state.counters["lv2bench%"] = lv2bench;
    state.counters["zita%"] = zita;
    state.counters["amp+conv%"] = amp.wall >= 0.0 && zita >= 0.0 ? amp.wall + zita : -1.0;
    state.counters["cpu amp+conv%"] = amp.cpu >= 0.0 && zita >= 0.0 ? amp.cpu + zita : -1.0;
    state.SetLabel(uri.substr(uri.rfind('/') + 1) + (amp.wall < 0.0 ? " (failed to instantiate)" : ""));
}
BENCHMARK(BM_GuitarixAmpPlusConvolver)
    ->DenseRange(0, static_cast<int>(std::size(kGuitarixAmplifiers)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
