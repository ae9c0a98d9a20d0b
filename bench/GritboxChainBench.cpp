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
// deadline. Peers: "amp%" lv2bench's time per second of audio for the
// plug-in, "zita%" the convolver's CPU time, "amp+conv%" their sum. lv2bench
// skips plug-ins that require a bounded block length (gx_amp, gxmetal_amp,
// the redeye and jcm800pre amplifiers); those it runs are listed here.

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/convolution/Convolver.h"
#include "products/gritbox/Gritbox.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP;
using Orvel::PluginsFilters::CGritbox;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kAudioSeconds = 5;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<float> Noise(std::size_t n, unsigned seed, float scale)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-scale, scale);
    std::vector<float> out(n);
    for (float& x : out)
        x = uniform(random);
    return out;
}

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
    chain.Init(kRate, config);
    // The response is prepared before the run starts, as a host loads it ahead of playback.
    auto* cabinet = dynamic_cast<Filters::CConvolver*>(chain.GetChild(CGritbox::kCabinet));
    cabinet->SetOfflineMode(true);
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
    // Settle the model's fade-in and the response's hand-over.
    for (int b = 0; b < 100; ++b)
        chain.Process(block);
    cabinet->SetOfflineMode(false);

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
    const std::string command = "lv2bench -f -b " + std::to_string(kBlock) + " -n " +
                                std::to_string(static_cast<int>(kAudioSeconds * kRate)) + " '" + uri +
                                "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1.0;
    double seconds = -1.0;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        if (line[0] == '#')
            continue;
        std::istringstream fields(line);
        int block = 0;
        long frames = 0;
        double time = -1.0;
        std::string plugin;
        if (fields >> block >> frames >> time >> plugin && plugin == uri)
            seconds = time;
    }
    pclose(pipe);
    return seconds < 0.0 ? -1.0 : 100.0 * seconds / kAudioSeconds;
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
    "http://guitarix.sourceforge.net/plugins/gxmetal_amp#metal_amp",
};

void BM_GuitarixAmpPlusConvolver(benchmark::State& state)
{
    const std::string uri = kGuitarixAmplifiers[state.range(0)];
    double amp = -1.0;
    double zita = -1.0;
    for (auto _ : state)
    {
        amp = MeasureLV2(uri);
        zita = MeasureZita(CabinetResponse());
    }
    state.counters["amp%"] = amp;
    state.counters["zita%"] = zita;
    state.counters["amp+conv%"] = amp >= 0.0 && zita >= 0.0 ? amp + zita : -1.0;
    state.SetLabel(uri.substr(uri.rfind('/') + 1) + (amp < 0.0 ? " (skipped by lv2bench)" : ""));
}
BENCHMARK(BM_GuitarixAmpPlusConvolver)
    ->DenseRange(0, static_cast<int>(std::size(kGuitarixAmplifiers)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
