// The spectrum analyser's job at N = 16384 (Precision 10, Speed 100: four
// overlapped frames) over four separate channels at 44.1 kHz: CPU time per
// second of audio, beside FFTW executing the same number of 16384-point real
// transforms alone (the floor: the analysis cannot cost less than its
// transforms), measured in the same iteration. "Job" runs the job's work on the calling thread, 512-sample
// blocks: windowing, transforms, ballistics, level tables and the published
// curves, each replacing the channel's previous one, whose storage comes back
// as the job's does once the outputs drop it. "Filter" runs the whole filter, the job on the background pool,
// counting the CPU time of every thread of the process.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"

#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{

using Orvel::Bench::ProcessCpuSeconds;
using namespace Orvel::Audio::DSP;
using namespace Orvel::Audio::DSP::Filters;

constexpr double kRate = 44100.0;
constexpr int kChannels = 4;
constexpr int kBlock = 512;
constexpr int kSeconds = 2;
constexpr int kSamples = static_cast<int>(kRate) * kSeconds;

std::vector<std::vector<float>> Noise()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<std::vector<float>> channels(kChannels, std::vector<float>(kSamples));
    for (auto& channel : channels)
        for (float& x : channel)
            x = uniform(random);
    return channels;
}

CSpectrumAnalysisSettings Settings()
{
    CDynamicParamsValues values(CSpectrumAnalyzer::kParamCount);
    const double defaults[] = {10.0, 100.0, 0.0, 300.0, 0.0, -120.0, 0.0};
    for (int i = 0; i < CSpectrumAnalyzer::kParamCount; ++i)
        values.SetAt(i, defaults[i]);
    CSpectrumAnalysisSettings settings;
    CSpectrumAnalyzer::ReadAnalysisSettings(values, kRate, settings);
    return settings;
}

// Transforms that K frames of N complete over the run, per channel.
int TransformsPerChannel(const CSpectrumAnalysisSettings& s)
{
    int count = 0;
    for (int k = 0; k < s.frameCount; ++k)
    {
        const int start = k * s.fftSize / s.frameCount;
        count += (kSamples - start) / s.fftSize;
    }
    return count;
}

// FFTW's execute alone: `transforms` executions of one real 16384-point plan
// on one buffer (so always in cache). Seconds of process CPU time.
class CFftwFloor
{
public:
    explicit CFftwFloor(int n)
        : m_data(fftw_alloc_real(static_cast<std::size_t>(n))),
          m_out(fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1)))
    {
        m_plan = fftw_plan_dft_r2c_1d(n, m_data, m_out, FFTW_ESTIMATE);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> uniform(-0.5, 0.5);
        for (int i = 0; i < n; ++i)
            m_data[i] = uniform(random);
    }
    CFftwFloor(const CFftwFloor&) = delete;
    CFftwFloor& operator=(const CFftwFloor&) = delete;
    ~CFftwFloor()
    {
        fftw_destroy_plan(m_plan);
        fftw_free(m_out);
        fftw_free(m_data);
    }

    double Run(int transforms)
    {
        const double start = ProcessCpuSeconds();
        for (int t = 0; t < transforms; ++t)
        {
            fftw_execute(m_plan);
            benchmark::DoNotOptimize(m_out[1][0]);
        }
        return ProcessCpuSeconds() - start;
    }

private:
    double* m_data;
    fftw_complex* m_out;
    fftw_plan m_plan;
};

void SpectrumJob(benchmark::State& state)
{
    const auto input = Noise();
    const CSpectrumAnalysisSettings s = Settings();
    std::vector<TFFTAnalyzer<double>> analyzers(kChannels);
    for (auto& analyzer : analyzers)
    {
        analyzer.SetFloorLevelDb(-200.0);
        analyzer.Configure(kRate, s.fftSize, s.attackSamples, s.releaseSamples, s.frameCount, 22000.0);
        analyzer.SetThresholds(std::pow(10.0, s.absThreshold / 10.0), s.relThreshold, s.peakDecay);
    }
    CFftwFloor floor(s.fftSize);
    const int transforms = kChannels * TransformsPerChannel(s);
    // Per channel, the instant and max curves the outputs show.
    std::vector<CSpectrumCurveRecycler> recyclers(2 * kChannels);
    std::vector<std::unique_ptr<Orvel::Math::CFunctionMTRefCountProxy>> shown(2 * kChannels);
    double cpu = 0.0;
    double fftw = 0.0;
    for (auto _ : state)
    {
        fftw += floor.Run(transforms);
        const double start = ProcessCpuSeconds();
        for (int offset = 0; offset + kBlock <= kSamples; offset += kBlock)
            for (int c = 0; c < kChannels; ++c)
            {
                analyzers[c].PushSamples(input[c].data() + offset, kBlock, 1);
                if (analyzers[c].ComputeCurves())
                {
                    for (int which = 0; which < 2; ++which)
                    {
                        CSpectrumCurveRecycler& recycler = recyclers[2 * c + which];
                        auto& curve = shown[2 * c + which];
                        auto* published = recycler.Publish(which == 0 ? analyzers[c].GetInstantCurve()
                                                                      : analyzers[c].GetMaxCurve());
                        recycler.TakeBack(curve.release());
                        curve.reset(published);
                        benchmark::DoNotOptimize(curve->Evaluate(1000.0));
                    }
                }
            }
        cpu += ProcessCpuSeconds() - start;
    }
    const double seconds = static_cast<double>(state.iterations()) * kSeconds;
    state.counters["cpu_ms_per_s_audio"] = 1000.0 * cpu / seconds;
    state.counters["fftw_alone_ms_per_s"] = 1000.0 * fftw / seconds;
    state.counters["x_fftw"] = cpu / fftw;
    state.counters["transforms"] = transforms;
}

void FilterOnThePool(benchmark::State& state)
{
    const auto input = Noise();
    CSpectrumAnalyzerSettings settings;
    settings.channels = kChannels;
    settings.mergeChannels = false;
    settings.framePhase = 0.0;
    CSpectrumAnalyzer filter(settings);
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = kBlock;
    filter.Init(kRate, config);
    CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    inputs.GetParamsValues().SetAt(CSpectrumAnalyzer::kPrecision, 10.0);
    filter.UpdateInputs(inputs);

    CDynamicAudioStreams in;
    in.GetVector().SetCount(kChannels, true);
    for (int c = 0; c < kChannels; ++c)
        in.GetVector()[c].SetSamplesCount(kBlock, true);
    CDynamicAudioStreams none;
    const CSpectrumAnalysisSettings s = Settings();
    CFftwFloor floor(s.fftSize);
    double cpu = 0.0;
    double fftw = 0.0;
    for (auto _ : state)
    {
        fftw += floor.Run(kChannels * TransformsPerChannel(s));
        const double start = ProcessCpuSeconds();
        for (int offset = 0; offset + kBlock <= kSamples; offset += kBlock)
        {
            for (int c = 0; c < kChannels; ++c)
                std::copy_n(input[c].data() + offset, kBlock, in.GetVector()[c].GetBuffer());
            CAudioBlock block;
            block.inputs = &in;
            block.outputs = &none;
            block.sampleCount = kBlock;
            filter.Process(block);
            filter.UpdateOutputObjects();
            // Real time would leave the job 11.6 ms per block; here it only must not fall behind.
            while (filter.GetPendingSampleCount() > kBlock)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        while (filter.GetPendingSampleCount() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        cpu += ProcessCpuSeconds() - start;
    }
    const double seconds = static_cast<double>(state.iterations()) * kSeconds;
    state.counters["cpu_ms_per_s_audio"] = 1000.0 * cpu / seconds;
    state.counters["fftw_alone_ms_per_s"] = 1000.0 * fftw / seconds;
    state.counters["x_fftw"] = cpu / fftw;
}

} // namespace

BENCHMARK(SpectrumJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();
