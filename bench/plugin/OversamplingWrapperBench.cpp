// A hosted plug-in run oversampled behind the wrapper: 48 kHz stereo in blocks
// of 256 frames at ratios 2, 4, 8 and 16 with converter qualities 0, 1 and 2
// (libsamplerate's fastest, medium and best sinc), over an identity plug-in, so
// the figure is the converters' and the wrapper's own cost. Reported as the
// real-time factor (audio seconds per CPU second of the calling thread).
//
// Beside it, on a float WAV file of the same audio: sndfile-resample
// (samplerate-programs) up to 48 kHz x ratio and back down, two passes at the
// same libsamplerate converter, and sox's very-high-quality rate effect up,
// one pass; each as the CPU time of the child processes (user + system).

#include "pluginhost/AudioPluginWrapper.h"

#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchProcessors.h"
#include "bench/common/BenchTiming.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio;

constexpr double kBenchRate = 48000.0;
constexpr int kBenchBlock = 256;
constexpr int kBenchChannels = 2;
constexpr int kFileSeconds = 4;

class CIdentityPlugin : public Plugin::IAudioPlugin
{
public:
    const Orvel::DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_info; }
    const char* GetFormatName() const override { return "Built-In"; }
    Plugin::IAudioProcessor* GetAudioProcessor() override { return &m_processor; }
    Plugin::IPluginEditor* GetEditor() override { return nullptr; }
    const Orvel::Core::IConstVector<Plugin::IPreset>* GetFactoryPresets() override { return nullptr; }
    Orvel::DataModel::IFileLoader* GetPresetFileLoader() override { return nullptr; }
    Orvel::DataModel::IFileSaver* GetPresetFileSaver() override { return nullptr; }
    Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }
    Plugin::IObjectStateLock* GetStateLock() override { return nullptr; }
    Orvel::Core::IEventProvider* GetParamsChangedEvent() override { return nullptr; }
    const Orvel::Core::IConstCapture* GetEditCapture() override { return nullptr; }
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }

private:
    DSP::CFilterProductInfo m_info{"Orvel", "Identity"};
    // Copies input j to output j.
    Orvel::Bench::CBenchProcessor m_processor{kBenchChannels, true};
};

void WrapperRealTime(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(0));
    const int quality = static_cast<int>(state.range(1));
    PluginHost::CAudioPluginWrapper wrapper(new CIdentityPlugin, ratio, quality);
    Plugin::IAudioProcessor& processor = *wrapper.GetAudioProcessor();
    Plugin::CAudioInitSettings settings;
    settings.maxBlockSize = kBenchBlock;
    processor.Init(kBenchRate, settings);

    DSP::CDynamicAudioStreams ins, outs;
    ins.GetVector().SetCount(kBenchChannels, false);
    outs.GetVector().SetCount(kBenchChannels, false);
    const std::vector<float> noise = Orvel::Bench::Noise(kBenchBlock, 7, 0.5f);
    for (int c = 0; c < kBenchChannels; ++c)
    {
        ins.GetVector()[c].SetSamplesCount(kBenchBlock, false);
        outs.GetVector()[c].SetSamplesCount(kBenchBlock, false);
        std::copy(noise.begin(), noise.end(), ins.GetVector()[c].GetBuffer());
    }
    Plugin::CAudioProcessData block;
    block.inputs = &ins;
    block.outputs = &outs;
    block.sampleCount = kBenchBlock;

    const double cpuStart = Orvel::Bench::ThreadCpuSeconds();
    long blocks = 0;
    for (auto _ : state)
    {
        processor.Process(block);
        benchmark::DoNotOptimize(outs.GetVector()[0].GetConstBuffer()[0]);
        ++blocks;
    }
    const double cpu = Orvel::Bench::ThreadCpuSeconds() - cpuStart;
    state.counters["realtime_x"] = blocks * kBenchBlock / kBenchRate / cpu;
    state.counters["latency"] = processor.GetLatency();
}

// The test file, written once: kFileSeconds of stereo noise, float WAV.
const std::string& BenchInputFile()
{
    static const std::string path = []
    {
        const std::string file = "/tmp/orvel-oversampling-bench-" + std::to_string(getpid()) + ".wav";
        SF_INFO info = {};
        info.samplerate = static_cast<int>(kBenchRate);
        info.channels = kBenchChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
        const std::vector<float> noise =
            Orvel::Bench::Noise(static_cast<std::size_t>(kFileSeconds * kBenchRate * kBenchChannels), 11, 0.5f);
        if (out != nullptr)
        {
            sf_writef_float(out, noise.data(), static_cast<sf_count_t>(noise.size() / kBenchChannels));
            sf_close(out);
        }
        std::atexit([] { std::remove(("/tmp/orvel-oversampling-bench-" + std::to_string(getpid()) + ".wav").c_str()); });
        return file;
    }();
    return path;
}

// CPU seconds (user + system) of one run of the command; < 0 when it fails.
double ChildCpuSeconds(const std::vector<std::string>& command)
{
    const pid_t child = Orvel::Bench::Spawn(command, "/dev/null");
    if (child <= 0)
        return -1.0;
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// libsamplerate's converter numbers as sndfile-resample takes them: 0 best, 1 medium, 2 fastest.
const char* SndfileConverter(int quality)
{
    return quality == 0 ? "2" : quality == 2 ? "0" : "1";
}

void SndfileResampleUpAndDown(benchmark::State& state)
{
    const int ratio = static_cast<int>(state.range(0));
    const int quality = static_cast<int>(state.range(1));
    const std::string up = BenchInputFile() + ".up.wav", down = BenchInputFile() + ".down.wav";
    double cpu = 0.0;
    long runs = 0;
    for (auto _ : state)
    {
        const double a = ChildCpuSeconds({"sndfile-resample", "-to", std::to_string(48000 * ratio), "-c",
                                          SndfileConverter(quality), BenchInputFile(), up});
        const double b = ChildCpuSeconds({"sndfile-resample", "-to", "48000", "-c", SndfileConverter(quality), up, down});
        if (a < 0.0 || b < 0.0)
        {
            state.SkipWithError("sndfile-resample did not run");
            break;
        }
        cpu += a + b;
        ++runs;
    }
    std::remove(up.c_str());
    std::remove(down.c_str());
    if (runs > 0)
        state.counters["realtime_x"] = runs * kFileSeconds / cpu;
}

void SoxRateUp(benchmark::State& state)
{
    const int ratio = static_cast<int>(state.range(0));
    const std::string up = BenchInputFile() + ".sox.wav";
    double cpu = 0.0;
    long runs = 0;
    for (auto _ : state)
    {
        const double a =
            ChildCpuSeconds({"sox", BenchInputFile(), "-r", std::to_string(48000 * ratio), up, "rate", "-v"});
        if (a < 0.0)
        {
            state.SkipWithError("sox did not run");
            break;
        }
        cpu += a;
        ++runs;
    }
    std::remove(up.c_str());
    if (runs > 0)
        state.counters["realtime_x"] = runs * kFileSeconds / cpu;
}

void RatioByQuality(benchmark::internal::Benchmark* b)
{
    for (const int ratio : {2, 4, 8, 16})
        for (const int quality : {0, 1, 2})
            b->Args({ratio, quality});
}

} // namespace

BENCHMARK(WrapperRealTime)->Apply(RatioByQuality)->ArgNames({"ratio", "quality"});
BENCHMARK(SndfileResampleUpAndDown)->Apply(RatioByQuality)->ArgNames({"ratio", "quality"})->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoxRateUp)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->ArgName("ratio")->Iterations(1)->Unit(benchmark::kMillisecond);
