// Per-sample cost of the brickwall limiter and the compressor, side by side
// with two external compressors run on the same audio: sox's "compand" effect
// and the SC4 compressor of swh-plugins run through ladspa-sdk's applyplugin
// (Debian packages sox, swh-plugins, ladspa-sdk). A side whose program is
// missing is skipped with a message.
//
// The external runs are whole processes: their time includes start-up and
// reading and writing the 16-bit WAV file, so "sox copy" (the same file
// through sox without an effect) is reported as their baseline.
//
// Counter "time/sample/ch": time per sample and channel (smaller is better).
// The limiter, compressor and meter rows also print their peers' figures beside
// their own, net of the file handling ("peer_..._ns", per sample and channel;
// negative when the peer is not installed).

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/dynamics/BrickwallLimiter.h"
#include "dsp/dynamics/PeakMeter.h"
#include "dsp/dynamics/SimpleDynamics.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace
{
using namespace Orvel::Audio::DSP;
using namespace Orvel::Audio::DSP::Filters;

constexpr int kChannels = 2;
constexpr int kRate = 48000;
constexpr int kFrames = 10 * kRate;
constexpr int kBlock = 512;

// Ten seconds of a loud sine with noise and level steps, as 16-bit samples,
// interleaved: the same signal goes to every side.
const std::vector<std::int16_t>& TestSignal()
{
    static const std::vector<std::int16_t> samples = []
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(kFrames) * kChannels);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> noise(-0.05, 0.05);
        for (int k = 0; k < kFrames; ++k)
        {
            const double level = (k / (kRate / 4)) % 2 == 0 ? 0.9 : 0.2;
            for (int c = 0; c < kChannels; ++c)
            {
                const double x = level * std::sin(0.0523 * k + c) + noise(random);
                out[static_cast<std::size_t>(k) * kChannels + c] =
                    static_cast<std::int16_t>(std::lround(x * 32000.0));
            }
        }
        return out;
    }();
    return samples;
}

// Ten seconds of noise in decaying bursts, four a second, as a distorted guitar
// reaches the dynamics and meters of the amplifier chain: whether a follower
// rises or falls changes from sample to sample without a pattern.
const std::vector<std::int16_t>& NoiseBursts()
{
    static const std::vector<std::int16_t> samples = []
    {
        std::vector<std::int16_t> out(static_cast<std::size_t>(kFrames) * kChannels);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int k = 0; k < kFrames; ++k)
        {
            const double level = 0.8 * std::exp(-static_cast<double>(k % (kRate / 4)) / (0.05 * kRate));
            for (int c = 0; c < kChannels; ++c)
            {
                const double x = level * noise(random);
                out[static_cast<std::size_t>(k) * kChannels + c] =
                    static_cast<std::int16_t>(std::lround(x * 32000.0));
            }
        }
        return out;
    }();
    return samples;
}

void WriteLittleEndian(std::FILE* file, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFFu), file);
}

// Removes the signal's folder when the program ends.
struct STemporaryFolder
{
    std::string path;
    ~STemporaryFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// The test signal as a 16-bit PCM WAV file in a folder of its own; empty on failure.
const std::string& SignalFile()
{
    static STemporaryFolder temporary;
    static const std::string path = []() -> std::string
    {
        char folder[] = "/tmp/orvel-dynamics-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return {};
        temporary.path = folder;
        const std::string file = std::string(folder) + "/in.wav";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr)
            return {};
        const std::vector<std::int16_t>& samples = TestSignal();
        const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
        std::fwrite("RIFF", 1, 4, out);
        WriteLittleEndian(out, 36 + dataBytes, 4);
        std::fwrite("WAVEfmt ", 1, 8, out);
        WriteLittleEndian(out, 16, 4);
        WriteLittleEndian(out, 1, 2); // PCM
        WriteLittleEndian(out, kChannels, 2);
        WriteLittleEndian(out, kRate, 4);
        WriteLittleEndian(out, kRate * kChannels * 2, 4);
        WriteLittleEndian(out, kChannels * 2, 2);
        WriteLittleEndian(out, 16, 2);
        std::fwrite("data", 1, 4, out);
        WriteLittleEndian(out, dataBytes, 4);
        for (std::int16_t s : samples)
            WriteLittleEndian(out, static_cast<std::uint16_t>(s), 2);
        return std::fclose(out) == 0 ? file : std::string();
    }();
    return path;
}

void ReportPerSampleAndChannel(benchmark::State& state, std::int64_t framesPerIteration)
{
    state.counters["time/sample/ch"] =
        benchmark::Counter(static_cast<double>(framesPerIteration * kChannels),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// In-process: the whole signal through the filter in blocks of `blockSize` samples.
void RunFilter(benchmark::State& state, IFilter& filter, std::initializer_list<std::pair<int, double>> params,
               const std::vector<std::int16_t>& signal = TestSignal(), int blockSize = kBlock)
{
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = blockSize;
    filter.Init(kRate, config);
    CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    for (const auto& [index, value] : params)
        inputs.GetParamsValues().SetAt(index, value);
    filter.UpdateInputs(inputs);

    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    in.GetVector().SetCount(kChannels, true);
    out.GetVector().SetCount(kChannels, true);
    for (int c = 0; c < kChannels; ++c)
    {
        in.GetVector()[c].SetSamplesCount(kFrames, true);
        out.GetVector()[c].SetSamplesCount(kFrames, true);
        for (int k = 0; k < kFrames; ++k)
            in.GetVector()[c].GetBuffer()[k] = signal[static_cast<std::size_t>(k) * kChannels + c] / 32768.0f;
    }
    // Views of one block of the whole streams.
    CDynamicAudioStreams blockIn;
    CDynamicAudioStreams blockOut;
    blockIn.GetVector().SetCount(kChannels, true);
    blockOut.GetVector().SetCount(kChannels, true);
    for (int c = 0; c < kChannels; ++c)
    {
        blockIn.GetVector()[c].SetSamplesCount(blockSize, true);
        blockOut.GetVector()[c].SetSamplesCount(blockSize, true);
    }
    CAudioBlock block;
    block.inputs = &blockIn;
    block.outputs = &blockOut;
    block.sampleCount = blockSize;

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= kFrames; start += blockSize)
        {
            for (int c = 0; c < kChannels; ++c)
                std::copy_n(in.GetVector()[c].GetBuffer() + start, blockSize,
                            blockIn.GetVector()[c].GetBuffer());
            filter.Process(block);
            benchmark::DoNotOptimize(blockOut.GetVector()[0].GetBuffer()[blockSize - 1]);
        }
    }
    ReportPerSampleAndChannel(state, kFrames / blockSize * blockSize);
}

// The full path of `program` on PATH; empty when it is not there.
std::string FindProgram(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size())
    {
        const std::size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Runs the command with its output discarded; true when it exits with 0.
bool RunQuietly(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Times a whole external run per iteration; skips when the program is missing.
void RunExternal(benchmark::State& state, const char* program, const char* package,
                 const std::vector<std::string>& arguments)
{
    const std::string executable = FindProgram(program);
    if (executable.empty())
    {
        state.SkipWithError(
            (std::string(program) + " not found: install the Debian package " + package).c_str());
        return;
    }
    const std::string& input = SignalFile();
    if (input.empty())
    {
        state.SkipWithError("could not write the test signal file");
        return;
    }
    const std::string output =
        std::filesystem::path(input).replace_filename(std::string(program) + "-out.wav");
    std::vector<std::string> command = {executable, input, output};
    command.insert(command.end(), arguments.begin(), arguments.end());
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        const bool ok = RunQuietly(command);
        const auto end = std::chrono::steady_clock::now();
        if (!ok)
        {
            state.SkipWithError((std::string(program) + " failed").c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    ReportPerSampleAndChannel(state, kFrames);
}

// ns per sample and channel of an external run beyond its baseline (the
// same file through the same program without the effect): the best of three
// runs of each, taken in turns; negative when a program or plug-in is missing.
// Without `toFile` the output is sox's null file "-n".
double NetExternalNs(const char* program, const std::vector<std::string>& effect,
                     const std::vector<std::string>& baseline, bool toFile = true)
{
    const std::string executable = FindProgram(program);
    const std::string& input = SignalFile();
    if (executable.empty() || input.empty())
        return -1.0;
    const std::string output =
        toFile ? std::filesystem::path(input).replace_filename(std::string(program) + "-peer.wav").string()
               : "-n";
    auto timed = [&](const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {executable, input, output};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto begin = std::chrono::steady_clock::now();
        const bool ok = RunQuietly(command);
        const auto end = std::chrono::steady_clock::now();
        return ok ? std::chrono::duration<double, std::nano>(end - begin).count() : -1.0;
    };
    double bestEffect = -1.0;
    double bestBaseline = -1.0;
    for (int run = 0; run < 3; ++run)
    {
        const double base = timed(baseline);
        const double total = timed(effect);
        if (base < 0.0 || total < 0.0)
            return -1.0;
        bestBaseline = bestBaseline < 0.0 ? base : std::min(bestBaseline, base);
        bestEffect = bestEffect < 0.0 ? total : std::min(bestEffect, total);
    }
    return std::max(bestEffect - bestBaseline, 0.0) / (static_cast<double>(kFrames) * kChannels);
}

const std::vector<std::string> kUnityAmp = {"/usr/lib/ladspa/amp.so", "amp_stereo", "1"};

void Limiter(benchmark::State& state)
{
    CBrickwallLimiterSettings settings;
    settings.channelCount = kChannels;
    CBrickwallLimiter limiter(settings);
    RunFilter(state, limiter, {{0, 400.0}, {1, 6.0}});
    // The peer beside the figure: swh's lookahead limiter, limit 0 dB, release 0.4 s.
    static const double lookahead = NetExternalNs(
        "applyplugin",
        {"/usr/lib/ladspa/fast_lookahead_limiter_1913.so", "fastLookaheadLimiter", "0", "0", "0.4"},
        kUnityAmp);
    state.counters["peer_swh_limiter_ns"] = lookahead;
}

void Compressor(benchmark::State& state)
{
    CSimpleDynamicsSettings settings;
    settings.channelCount = kChannels;
    CSimpleCompressor compressor(settings);
    RunFilter(state, compressor, {{0, -20.0}, {1, 0.25}, {2, 1.5}, {3, 400.0}});
    // The peers beside the figure, with the settings of SoxCompand and SwhSc4 below.
    static const double compand =
        NetExternalNs("sox", {"compand", "0.0015,0.4", "-90,-90,-20,-20,0,-15"}, {});
    static const double sc4 = NetExternalNs(
        "applyplugin", {"/usr/lib/ladspa/sc4_1882.so", "sc4", "1", "1.5", "400", "-20", "4", "1", "0"},
        kUnityAmp);
    state.counters["peer_sox_compand_ns"] = compand;
    state.counters["peer_swh_sc4_ns"] = sc4;
}

// The peak meter (stereo, on the audio thread) measuring the same signal.
void Meter(benchmark::State& state)
{
    CPeakMeterSettings settings;
    settings.channelCount = kChannels;
    CPeakMeter meter(settings);
    RunFilter(state, meter, {{0, 0.0}, {1, 5.0}, {2, 400.0}, {3, 1500.0}, {4, 15.0}});
    // The peer beside the figure: sox's "stats" (peak, RMS and more per channel), net of reading the file.
    static const double stats = NetExternalNs("sox", {"stats"}, {}, false);
    state.counters["peer_sox_stats_ns"] = stats;
}

// The dynamics and meter as the amplifier chain runs them (stereo, blocks of
// 128 frames, the settings of its "Hi-Gain" voice) on noise bursts; no peers.
constexpr int kChainBlock = 128;

void ChainGate(benchmark::State& state)
{
    CSimpleDynamicsSettings settings;
    settings.channelCount = kChannels;
    CSimpleGate gate(settings);
    RunFilter(state, gate, {{0, -59.0}, {1, 8.0}, {2, 10.0}, {3, 120.0}}, NoiseBursts(), kChainBlock);
}

void ChainCompressor(benchmark::State& state)
{
    CSimpleDynamicsSettings settings;
    settings.channelCount = kChannels;
    CSimpleCompressor compressor(settings);
    RunFilter(state, compressor, {{0, -26.0}, {1, 0.25}, {2, 2.0}, {3, 100.0}}, NoiseBursts(), kChainBlock);
}

void ChainLimiter(benchmark::State& state)
{
    CBrickwallLimiterSettings settings;
    settings.channelCount = kChannels;
    CBrickwallLimiter limiter(settings);
    RunFilter(state, limiter, {}, NoiseBursts(), kChainBlock);
}

void ChainMeter(benchmark::State& state)
{
    CPeakMeterSettings settings;
    settings.channelCount = kChannels;
    CPeakMeter meter(settings);
    RunFilter(state, meter, {}, NoiseBursts(), kChainBlock);
}

void SoxCopy(benchmark::State& state)
{
    RunExternal(state, "sox", "sox", {});
}

void SoxCompand(benchmark::State& state)
{
    // Attack 1.5 ms, decay 400 ms; above -20 dB a 4:1 slope (0 dB in gives -15 dB out).
    RunExternal(state, "sox", "sox", {"compand", "0.0015,0.4", "-90,-90,-20,-20,0,-15"});
}

void SwhSc4(benchmark::State& state)
{
    const char* plugin = "/usr/lib/ladspa/sc4_1882.so";
    if (access(plugin, R_OK) != 0)
    {
        state.SkipWithError("SC4 not found: install the Debian package swh-plugins");
        return;
    }
    // Peak detection, attack 1.5 ms, release 400 ms, threshold -20 dB, ratio 4, knee 1 dB, no makeup.
    RunExternal(state, "applyplugin", "ladspa-sdk", {plugin, "sc4", "1", "1.5", "400", "-20", "4", "1", "0"});
}

} // namespace

BENCHMARK(Limiter)->Unit(benchmark::kMillisecond);
BENCHMARK(Compressor)->Unit(benchmark::kMillisecond);
BENCHMARK(Meter)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainGate)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainCompressor)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainLimiter)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainMeter)->Unit(benchmark::kMillisecond);
BENCHMARK(SoxCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SoxCompand)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SwhSc4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
