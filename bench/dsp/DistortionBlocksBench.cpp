// Cost per input sample of the distortion's rate changers beside two general
// sample-rate converters on the same input (10 s of noise at 48 kHz, mono):
//
// - the oversampling chain with k = 1 to 4 half-band stages around an
//   identity inner operation (up to 2^k times the rate and back down), sample
//   by sample, in runs of one channel and in runs of a pair of channels (the
//   distortion's stereo form; its figure is per sample of one channel), beside
//   libsamplerate converting up by 2^k and back down (SRC_SINC_FASTEST and
//   SRC_SINC_MEDIUM_QUALITY) and sox's "rate" effect doing the same
//   ("rate <48000 x 2^k> rate 48000", sox's default high quality);
// - the sample-rate reducer at 256x with full anti-aliasing (eight half-band
//   stages of order 6 down and up), beside the same converters going to
//   48000 / 256 Hz and back.
//
// sox runs as a whole process per iteration; its figure is the run's time
// minus that of the same run without the effects (start-up and file reading),
// measured in the same iteration. A side whose program is missing is skipped
// with the Debian package to install. At the end one table puts each own
// figure beside its peers. Counter "ns/sample": time per input sample.

#include "dsp/distortion/HalfBandFilter.h"
#include "dsp/distortion/SampleRateReducer.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using Orvel::Audio::DSP::Algorithm::COversamplingChain;
using Orvel::Audio::DSP::Algorithm::CSampleRateReducer;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr int kSamples = kRate * 10;
constexpr int kBlock = 512;
constexpr char kCounter[] = "ns/sample";

const std::vector<float>& Signal()
{
    static const std::vector<float> signal = []
    {
        std::vector<float> out(kSamples);
        std::uint32_t seed = 1;
        for (float& v : out)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
        return out;
    }();
    return signal;
}

void ReportPerSample(benchmark::State& state, int channels = 1)
{
    state.counters[kCounter] =
        benchmark::Counter(static_cast<double>(kSamples) * channels,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Own ----------------------------------------------------------------------------------

void Oversample(benchmark::State& state)
{
    COversamplingChain chain(1);
    chain.SetStageCount(static_cast<int>(state.range(0)));
    const std::vector<float>& signal = Signal();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (float x : signal)
            sum += chain.Process(0, x, [](double v) { return v; });
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state);
}

// The chain's run forms, kMaxRun samples at a time: channel 0 alone, or
// channels 0 and 1 together, channel 1 taking the signal backwards.
void OversampleRuns(benchmark::State& state, int channels)
{
    COversamplingChain chain(channels);
    chain.SetStageCount(static_cast<int>(state.range(0)));
    const std::vector<float>& signal = Signal();
    constexpr int kRun = COversamplingChain::kMaxRun;
    double block[2][kRun];
    const int numbers[2] = {0, 1};
    const double* in[2] = {block[0], block[1]};
    double* out[2] = {block[0], block[1]};
    const auto identity = [](double v, int) { return v; };
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int start = 0; start + kRun <= kSamples; start += kRun)
        {
            for (int k = 0; k < kRun; ++k)
            {
                block[0][k] = signal[static_cast<std::size_t>(start + k)];
                block[1][k] = signal[static_cast<std::size_t>(kSamples - 1 - start - k)];
            }
            if (channels == 1)
                chain.ProcessRun(0, in[0], out[0], kRun, identity);
            else
                chain.ProcessRunPair(numbers, in, out, kRun, identity);
            sum += block[0][kRun - 1] + block[1][kRun - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state, channels);
}

void OversampleRun(benchmark::State& state)
{
    OversampleRuns(state, 1);
}

void OversampleRunPair(benchmark::State& state)
{
    OversampleRuns(state, 2);
}

void Decimate256(benchmark::State& state)
{
    CSampleRateReducer reducer;
    reducer.SetAntiAlias(CSampleRateReducer::kMaxAntiAlias);
    reducer.SetStageCount(CSampleRateReducer::kMaxStages);
    const std::vector<float>& signal = Signal();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (float x : signal)
            sum += reducer.Process(x);
        benchmark::DoNotOptimize(sum);
    }
    ReportPerSample(state);
}

// libsamplerate ------------------------------------------------------------------------

// The whole of `in` through `converter` at `ratio`, block by block.
void Convert(SRC_STATE* converter, double ratio, const std::vector<float>& in, std::vector<float>& out)
{
    out.resize(static_cast<std::size_t>(static_cast<double>(in.size()) * ratio) + 64);
    SRC_DATA data{};
    data.src_ratio = ratio;
    std::size_t read = 0;
    std::size_t written = 0;
    while (true)
    {
        const std::size_t remaining = in.size() - read;
        data.data_in = in.data() + read;
        data.input_frames = static_cast<long>(std::min<std::size_t>(remaining, kBlock));
        data.data_out = out.data() + written;
        data.output_frames = static_cast<long>(out.size() - written);
        data.end_of_input = remaining <= kBlock ? 1 : 0;
        if (src_process(converter, &data) != 0)
            break;
        read += static_cast<std::size_t>(data.input_frames_used);
        written += static_cast<std::size_t>(data.output_frames_gen);
        if ((data.end_of_input != 0 && data.output_frames_gen == 0) || written >= out.size())
            break;
    }
    out.resize(written);
}

// Up by `factor` and back down; range(1) is the converter type.
void LibsamplerateRoundTrip(benchmark::State& state, double factor)
{
    const int type = static_cast<int>(state.range(1));
    int error = 0;
    SRC_STATE* forth = src_new(type, 1, &error);
    SRC_STATE* back = src_new(type, 1, &error);
    if (forth == nullptr || back == nullptr)
    {
        state.SkipWithError(src_strerror(error));
        return;
    }
    std::vector<float> middle;
    std::vector<float> out;
    for (auto _ : state)
    {
        src_reset(forth);
        src_reset(back);
        Convert(forth, factor, Signal(), middle);
        Convert(back, 1.0 / factor, middle, out);
        benchmark::DoNotOptimize(out.data());
    }
    src_delete(forth);
    src_delete(back);
    ReportPerSample(state);
}

void LibsamplerateOversample(benchmark::State& state)
{
    LibsamplerateRoundTrip(state, static_cast<double>(1 << state.range(0)));
}

void LibsamplerateDecimate256(benchmark::State& state)
{
    LibsamplerateRoundTrip(state, 1.0 / 256.0);
}

// sox ------------------------------------------------------------------------------------

const std::string& SignalFile()
{
    static const std::string path = []
    {
        const std::string file = "/tmp/orvel-distortion-bench.wav";
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const auto bytes = static_cast<std::uint32_t>(kSamples * 4);
        out.write("RIFF", 4);
        u32(36 + bytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(3); // IEEE float
        u16(1);
        u32(kRate);
        u32(kRate * 4);
        u16(4);
        u16(32);
        out.write("data", 4);
        u32(bytes);
        out.write(reinterpret_cast<const char*>(Signal().data()), bytes);
        return out.good() ? file : std::string();
    }();
    return path;
}

// Wall time of a shell command in seconds, negative when it fails.
double RunCommand(const std::string& command)
{
    const auto start = Clock::now();
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SoxRoundTrip(benchmark::State& state, const std::string& middleRate)
{
    if (RunCommand("sox --version") < 0.0)
    {
        state.SkipWithError("sox not found: install the Debian package sox");
        return;
    }
    const std::string& file = SignalFile();
    if (file.empty())
    {
        state.SkipWithError("could not write the test signal file");
        return;
    }
    const std::string copy = "sox -q " + file + " -n";
    const std::string effect = copy + " rate " + middleRate + " rate " + std::to_string(kRate);
    for (auto _ : state)
    {
        const double base = RunCommand(copy);
        const double total = RunCommand(effect);
        if (base < 0.0 || total < 0.0)
        {
            state.SkipWithError("sox failed");
            return;
        }
        state.SetIterationTime(std::max(total - base, 1e-9));
    }
    ReportPerSample(state);
}

void SoxOversample(benchmark::State& state)
{
    SoxRoundTrip(state, std::to_string(kRate << state.range(0)));
}

void SoxDecimate256(benchmark::State& state)
{
    SoxRoundTrip(state, "187.5");
}

// Side by side ----------------------------------------------------------------------------

class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto counter = run.counters.find(kCounter);
            // The inverted rate arrives in seconds per sample.
            if (!run.error_occurred && counter != run.counters.end())
                figures[run.benchmark_name()] = counter->second.value * 1e9;
        }
    }

    std::map<std::string, double> figures;
};

void PrintTable(const std::map<std::string, double>& figures)
{
    auto figure = [&](const std::string& name)
    {
        for (const auto& [key, value] : figures)
            if (key.rfind(name, 0) == 0)
                return value;
        return -1.0;
    };
    auto cell = [](double ns)
    {
        char text[32];
        if (ns < 0.0)
            std::snprintf(text, sizeof text, "%12s", "not run");
        else
            std::snprintf(text, sizeof text, "%12.2f", ns);
        return std::string(text);
    };
    std::printf("\nns per input sample        %12s %12s %12s %12s %12s %12s\n", "own", "own run", "own pair",
                "src fastest", "src medium", "sox rate");
    for (int k = 1; k <= COversamplingChain::kMaxStages; ++k)
    {
        const std::string arg = std::to_string(k);
        std::printf(
            "oversample %2dx             %s %s %s %s %s %s\n", 1 << k,
            cell(figure("Oversample/" + arg)).c_str(), cell(figure("OversampleRun/" + arg)).c_str(),
            cell(figure("OversampleRunPair/" + arg)).c_str(),
            cell(figure("LibsamplerateOversample/" + arg + "/" + std::to_string(SRC_SINC_FASTEST))).c_str(),
            cell(figure("LibsamplerateOversample/" + arg + "/" + std::to_string(SRC_SINC_MEDIUM_QUALITY)))
                .c_str(),
            cell(figure("SoxOversample/" + arg)).c_str());
    }
    std::printf("decimate 256x, full AA    %s %s %s %s %s %s\n", cell(figure("Decimate256")).c_str(),
                cell(-1.0).c_str(), cell(-1.0).c_str(),
                cell(figure("LibsamplerateDecimate256/0/" + std::to_string(SRC_SINC_FASTEST))).c_str(),
                cell(figure("LibsamplerateDecimate256/0/" + std::to_string(SRC_SINC_MEDIUM_QUALITY))).c_str(),
                cell(figure("SoxDecimate256")).c_str());
}

} // namespace

BENCHMARK(Oversample)->DenseRange(1, COversamplingChain::kMaxStages)->Unit(benchmark::kMillisecond);
BENCHMARK(OversampleRun)->DenseRange(1, COversamplingChain::kMaxStages)->Unit(benchmark::kMillisecond);
BENCHMARK(OversampleRunPair)->DenseRange(1, COversamplingChain::kMaxStages)->Unit(benchmark::kMillisecond);
BENCHMARK(LibsamplerateOversample)
    ->ArgsProduct({{1, 2, 3, 4}, {SRC_SINC_FASTEST, SRC_SINC_MEDIUM_QUALITY}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoxOversample)
    ->DenseRange(1, COversamplingChain::kMaxStages)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Decimate256)->Unit(benchmark::kMillisecond);
BENCHMARK(LibsamplerateDecimate256)
    ->ArgsProduct({{0}, {SRC_SINC_FASTEST, SRC_SINC_MEDIUM_QUALITY}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoxDecimate256)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter.figures);
    return 0;
}
