// Each program's audio callback at rest, headless: the program's own plug-in (its
// record, state service and default settings, no editor) behind the engine's audio
// callback, as the engine sets them up for a device of 2 inputs and 2 outputs at
// 48 kHz and 64 frames (the processor's default configuration, identity channel
// maps), fed blocks of zeros that are not flagged silent, as the JACK session hands
// a capture with no signal. Tidewell listens on the local machine (a port of its
// own), with no sender. After 30 s of such blocks
// (past every tail), the timed part: kCallbackBlocks blocks.
//
// Counter: "us/block" the wall time per block (noise on a busy machine). Count
// instructions with callgrind instead:
//   valgrind --tool=callgrind --toggle-collect='*RunCallbackBlocks*' \
//     build/bench/bench/ProgramCallbackBench --benchmark_filter=program:1
// (the timed loop runs in RunCallbackBlocks only; divide by 3 x kCallbackBlocks).

#include "datamodel/processing/IOConfigurationFunctions.h"
#include "engine/DummyAudioSession.h"
#include "engine/ProcessorAudioIOCallback.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel;
using namespace Orvel::Audio;

constexpr double kCallbackRate = 48000.0;
constexpr int kCallbackFrames = 64;
constexpr int kDeviceChannels = 2;
constexpr int kCallbackBlocks = 2000;
constexpr double kCallbackSettleSeconds = 30.0;

struct SCallbackRig
{
    std::unique_ptr<Plugin::CAudioPluginFromCore> plugin;
    Engine::CDummyAudioSession session{kDeviceChannels, kDeviceChannels}; // describes the device; never started
    Engine::CProcessorAudioIOCallback callback;
    DSP::CDynamicAudioStreams inputs;
    DSP::CDynamicAudioStreams outputs;
    IO::CAudioIOTimeInfo times;
};

void SetIdentityMap(Core::TDynamicVector<int>& map, int count)
{
    map.SetCount(count, false);
    for (int k = 0; k < count; ++k)
        map[k] = k;
}

// As the engine opens a session for the processor and starts it.
void InitCallbackRig(SCallbackRig& rig, App::SProgramSetup setup)
{
    rig.plugin = Tests::MakeProgramPlugin(std::move(setup));
    Plugin::IAudioProcessor& processor = *rig.plugin;
    const int index = processor.GetProcessInfo().GetDefaultConfigurationIndex();
    const DSP::IIOConfiguration& configuration = DSP::GetIOConfiguration(processor.GetProcessInfo(), index);
    rig.session.SetSampleRate(kCallbackRate);
    rig.session.SetBufferSize(kCallbackFrames);
    Plugin::CAudioInitSettings settings;
    settings.loadInitialPreset = false;
    settings.maxBlockSize = kCallbackFrames;
    settings.inputSetSizing = 0;
    settings.ioConfigurationIndex = index;
    settings.inputChannels = configuration.GetInputs().GetCount();
    settings.outputChannels = configuration.GetOutputs().GetCount();
    settings.offline = false;
    processor.Init(kCallbackRate, settings);
    rig.callback.SetProcessor(&processor);
    {
        Core::CLockGuard guard(rig.callback.GetLock());
        SetIdentityMap(rig.callback.GetInputMap(), configuration.GetInputs().GetCount());
        SetIdentityMap(rig.callback.GetOutputMap(), configuration.GetOutputs().GetCount());
    }
    rig.callback.ConfigureForSession(&rig.session);
    processor.Start();
    for (DSP::CDynamicAudioStreams* streams : {&rig.inputs, &rig.outputs})
    {
        streams->GetVector().SetCount(kDeviceChannels, false);
        for (int c = 0; c < kDeviceChannels; ++c)
        {
            streams->GetVector()[c].SetSamplesCount(kCallbackFrames, true);
            streams->GetVector()[c].SetSilent(false);
        }
    }
}

void RunCallbackBlock(SCallbackRig& rig)
{
    rig.callback.Process(rig.inputs, rig.outputs, kCallbackFrames, &rig.times);
    const double duration = kCallbackFrames / kCallbackRate;
    rig.times.inputTime += duration;
    rig.times.currentTime += duration;
    rig.times.outputTime += duration;
}

// Kept out of line so that callgrind can count this loop alone.
[[gnu::noinline]] void RunCallbackBlocks(SCallbackRig& rig, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        RunCallbackBlock(rig);
}

// Listening on the local machine on a port of its own, so that the server starts
// alike in every run (the default scope's port may be taken on a shared machine,
// and a failed start is retried every block). The port.
int ListenLocally(SCallbackRig& rig)
{
    const int port = Network::Testing::UnusedPort();
    Plugin::CParamObjects& params = rig.plugin->GetInputParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        const std::string name = params.GetAt(i).GetInfo().GetName();
        if (name == "Rcv Scope")
            params.GetAt(i).SetValue(1.0); // "Local Machine"
        else if (name == "Rcv Port")
            params.GetAt(i).SetValue(port);
    }
    for (int b = 0; b < 100; ++b)
        RunCallbackBlock(rig);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the server's start on the worker pool
    return port;
}

// Blocks at the pace of the device (the sender's), each after the one before.
[[gnu::noinline]] void RunPacedCallbackBlocks(SCallbackRig& rig, int blocks)
{
    const auto period = std::chrono::duration<double>(kCallbackFrames / kCallbackRate);
    auto next = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        RunCallbackBlock(rig);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}

// Runs blocks until the sender has connected, for at most 20 s; false when it did not.
bool AwaitSender(SCallbackRig& rig, const Tests::CToneSender& sender)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sender.IsConnected() && std::chrono::steady_clock::now() < end)
        RunCallbackBlock(rig);
    return sender.IsConnected();
}

// Tidewell receiving a 2-channel tone from the project's send filter in this
// process over loopback TCP, as JackLoad runs it: blocks paced in real time, 2 s
// to fill the buffer, then kCallbackBlocks blocks. Count instructions with
//   valgrind --tool=callgrind --toggle-collect='*RunPacedCallbackBlocks*' ...
//     --benchmark_filter=Receiving
void BM_TidewellCallbackReceiving(benchmark::State& state)
{
    SCallbackRig rig;
    InitCallbackRig(rig, MakeTidewellSetup());
    const int port = ListenLocally(rig);
    Tests::CToneSender sender(port, kDeviceChannels, 440.0);
    if (!AwaitSender(rig, sender))
    {
        state.SkipWithError("the sender did not connect");
        return;
    }
    // Not through RunPacedCallbackBlocks, so that callgrind leaves it out.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kCallbackFrames / kCallbackRate));
    auto next = std::chrono::steady_clock::now();
    for (int b = 0; b < static_cast<int>(2.0 * kCallbackRate) / kCallbackFrames; ++b)
    {
        RunCallbackBlock(rig);
        std::this_thread::sleep_until(next += period);
    }
    for (auto _ : state)
        RunPacedCallbackBlocks(rig, kCallbackBlocks);
    rig.plugin->Stop();
    rig.callback.SetProcessor(nullptr);
}

BENCHMARK(BM_TidewellCallbackReceiving)->Iterations(1)->Unit(benchmark::kSecond);

// A processor's caches after a long idle wait: its private levels flushed (the
// deep sleep states of an idle core do so), the shared last level mostly kept.
// Reads and writes a buffer four times the size of the L2 of the machines we run on.
[[gnu::noinline]] void EvictPrivateCaches()
{
    static std::vector<unsigned char> buffer(4u << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = static_cast<unsigned char>(buffer[i] + 1);
    benchmark::DoNotOptimize(buffer.data());
}

// One block on its own, so that callgrind can count it apart from the eviction:
//   valgrind --tool=callgrind --cache-sim=yes --LL=1048576,16,64 \
//     --toggle-collect='*RunColdBlock*' ... --benchmark_filter=Paced/2
// (the last level's misses per block: the lines a block touches).
[[gnu::noinline]] void RunColdBlock(SCallbackRig& rig)
{
    RunCallbackBlock(rig);
}

// Tidewell receiving as above, each block's wall time taken: blocks paced in real
// time with the thread asleep between them (as a JACK client's thread waits for its
// cycle; arg 0), spinning on the clock (arg 1), or asleep with the private caches
// evicted before each block (arg 2: what a block costs on an idle core that slept
// deeply), beside BM_ProgramCallbackAtRest's blocks back to back. Counters: the
// median block, the mean, and the mean of the worst block of each 32 (the window
// jackd's DSP load is taken over: the mean of its cycles, the worst one only when a
// cycle nears the period), the block of the output refresh and the others.
void BM_TidewellCallbackPaced(benchmark::State& state)
{
    const bool spin = state.range(0) == 1;
    const bool evict = state.range(0) == 2;
    SCallbackRig rig;
    InitCallbackRig(rig, MakeTidewellSetup());
    const int port = ListenLocally(rig);
    Tests::CToneSender sender(port, kDeviceChannels, 440.0);
    if (!AwaitSender(rig, sender))
    {
        state.SkipWithError("the sender did not connect");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kCallbackFrames / kCallbackRate));
    const int settle = static_cast<int>(2.0 * kCallbackRate) / kCallbackFrames;
    std::vector<double> times;
    times.reserve(kCallbackBlocks);
    for (auto _ : state)
    {
        auto next = Clock::now();
        for (int b = 0; b < settle + kCallbackBlocks; ++b)
        {
            if (evict)
                EvictPrivateCaches();
            const auto begin = Clock::now();
            if (evict)
                RunColdBlock(rig);
            else
                RunCallbackBlock(rig);
            if (b >= settle)
                times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
            next += period;
            if (spin)
                while (Clock::now() < next)
                {
                }
            else
                std::this_thread::sleep_until(next);
        }
    }
    rig.plugin->Stop();
    rig.callback.SetProcessor(nullptr);
    double worst = 0.0;
    int windows = 0;
    for (std::size_t b = 0; b + 32 <= times.size(); b += 32, ++windows)
        worst += *std::max_element(times.begin() + static_cast<std::ptrdiff_t>(b),
                                   times.begin() + static_cast<std::ptrdiff_t>(b + 32));
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    // The output refresh (50 Hz: every 15th block at 64 frames) runs on the audio
    // thread: the mean block of the 15 phases that costs most, beside the median phase.
    constexpr int kRefreshBlocks = 15;
    std::vector<double> phases(kRefreshBlocks, 0.0);
    std::vector<int> counts(kRefreshBlocks, 0);
    for (std::size_t b = 0; b < times.size(); ++b)
    {
        phases[b % kRefreshBlocks] += times[b];
        ++counts[b % kRefreshBlocks];
    }
    for (int p = 0; p < kRefreshBlocks; ++p)
        phases[static_cast<std::size_t>(p)] /= counts[static_cast<std::size_t>(p)];
    std::sort(phases.begin(), phases.end());
    state.counters["refresh_block_us"] = phases.back();
    state.counters["other_blocks_us"] = phases[kRefreshBlocks / 2];
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.SetLabel(spin ? "spinning between blocks" : evict ? "asleep, caches evicted" : "asleep between blocks");
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["mean_us"] = mean;
    state.counters["worst_of_32_us"] = windows > 0 ? worst / windows : 0.0;
}

BENCHMARK(BM_TidewellCallbackPaced)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ProgramCallbackAtRest(benchmark::State& state)
{
    SCallbackRig rig;
    const bool tidewell = state.range(0) == 1;
    InitCallbackRig(rig, tidewell ? MakeTidewellSetup() : MakeGritboxSetup());
    if (tidewell)
        ListenLocally(rig);
    const int settleBlocks = static_cast<int>(kCallbackSettleSeconds * kCallbackRate) / kCallbackFrames;
    for (int b = 0; b < settleBlocks; ++b)
        RunCallbackBlock(rig);

    double seconds = 0.0;
    int runs = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        RunCallbackBlocks(rig, kCallbackBlocks);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    rig.plugin->Stop();
    rig.callback.SetProcessor(nullptr);
    state.SetLabel(tidewell ? "Tidewell" : "Gritbox");
    state.counters["us/block"] = runs > 0 ? 1e6 * seconds / (static_cast<double>(runs) * kCallbackBlocks) : 0.0;
}

BENCHMARK(BM_ProgramCallbackAtRest)->ArgName("program")->Arg(0)->Arg(1)->Iterations(3);

} // namespace
