// Gain cost per sample against a plain memcpy of the same channels (timed
// in the same benchmark and printed beside it as memcpy_ns_per_sample; a
// ramped gain shows the frame-by-frame path), and the latency from a pool
// task's trigger to the start of its run against a bare condition variable
// hand-off. Reported counters: ns per sample; p50 / p99 in ns.

#include "core/base/Command.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/filters/Gain.h"
#include "dsp/runtime/WorkerThreadsPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Clock = std::chrono::steady_clock;

// Sets both the buffers that are filled and the divisor of the figures, so results are per sample
// of one channel, not per frame.
constexpr int kChannels = 2;

// Fills every channel with a repeatable pattern of 13 levels from -1.5 to 1.5 in steps of 0.25:
// frame 1 of channel 0 gives 7 % 13 = 7, hence 0.25. Callers fill the output streams too, so their
// memory has been sized and written before timing starts.
void FillStreams(CDynamicAudioStreams& streams, int samples)
{
    streams.GetVector().SetCount(kChannels, true);
    for (int c = 0; c < kChannels; ++c)
    {
        streams.GetVector()[c].SetSamplesCount(samples, true);
        float* data = streams.GetVector()[c].GetBuffer();
        for (int k = 0; k < samples; ++k)
            data[k] = 0.25f * static_cast<float>((k * 7 + c) % 13) - 1.5f;
    }
}

void ReportPerSample(benchmark::State& state, int samples)
{
    state.SetItemsProcessed(state.iterations() * samples * kChannels);
    // kIsRate divides the sample count by the elapsed time and kInvert flips the quotient into
    // time per sample; 1000 iterations of 512 frames count as 1,024,000 samples.
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * samples * kChannels,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Memcpy(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    CDynamicAudioStreams in, out;
    FillStreams(in, samples);
    FillStreams(out, samples);
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
            std::memcpy(out.GetVector()[c].GetBuffer(), in.GetAt(c).GetConstBuffer(),
                        sizeof(float) * static_cast<std::size_t>(samples));
        // Nothing reads the copied data, so without this barrier the compiler could drop the
        // copies.
        benchmark::ClobberMemory();
    }
    ReportPerSample(state, samples);
}

// ns per sample of a memcpy of the same channels, the best of several timed
// batches: the peer printed beside every gain figure.
double MemcpyPeer(const CDynamicAudioStreams& in, CDynamicAudioStreams& out, int samples)
{
    // One pair of clock reads is spread over 2000 copies, so the clock's own cost hardly shows
    // even at 64 frames.
    constexpr int kBatch = 2000;
    double best = -1.0;
    for (int batch = 0; batch < 5; ++batch)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            for (int c = 0; c < kChannels; ++c)
                std::memcpy(out.GetVector()[c].GetBuffer(), in.GetAt(c).GetConstBuffer(),
                            sizeof(float) * static_cast<std::size_t>(samples));
            benchmark::ClobberMemory();
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                          (static_cast<double>(kBatch) * samples * kChannels);
        best = best < 0.0 ? ns : std::min(best, ns);
    }
    return best;
}

// With `rampTo`, every block ramps the gain from `decibels` to it, which
// takes the frame-by-frame path.
void RunGain(benchmark::State& state, double decibels, const double* rampTo = nullptr)
{
    const int samples = static_cast<int>(state.range(0));
    Filters::CGainSettings settings;
    settings.channelCount = kChannels;
    Filters::CGain gain(settings);
    CFilterInitConfig config;
    config.maxBlockSize = samples;
    gain.Init(48000.0, config);
    CFilterProperties inputs;
    inputs.Resize(CFilterInputDescriptions::Of(gain));
    // The value goes together with its changed flag, and both must be set before UpdateInputs
    // receives the properties.
    inputs.GetParamsValues().SetAt(0, decibels);
    inputs.GetChanged(kInputParams).GetAt(0).SetDirty();
    gain.UpdateInputs(inputs);

    CDynamicAudioStreams in, out;
    FillStreams(in, samples);
    FillStreams(out, samples);
    CAudioBlock block{&in, &out, samples};
    CFilterPropertiesVariations ramp;
    // The ramp is computed once, after both end records are filled, so its preparation stays out
    // of the timed loop. The block keeps only a pointer to it, which is why `ramp` is declared
    // outside this branch.
    if (rampTo != nullptr)
    {
        ramp.InitFromFilter(gain, 1);
        ramp.GetStartRecord().GetParamsValues().SetAt(0, decibels);
        ramp.GetEndRecord().GetParamsValues().SetAt(0, *rampTo);
        ramp.GetEndRecord().GetChanged(kInputParams).GetAt(0).SetDirty();
        ramp.ComputeRamps(samples, nullptr, nullptr);
        block.variations = &ramp;
    }
    for (auto _ : state)
    {
        gain.Process(block);
        benchmark::ClobberMemory();
    }
    ReportPerSample(state, samples);
    // Runs after the timed loop on the same buffers, so the peer adds nothing to the gain's own
    // time.
    state.counters["memcpy_ns_per_sample"] = MemcpyPeer(in, out, samples);
}

// 0 dB is a factor of 1, the case closest to a plain copy.
void BM_GainUnity(benchmark::State& state)
{
    RunGain(state, 0.0);
}

// -6 dB is a factor of about 0.501, so the samples really have to be scaled.
void BM_GainMinus6dB(benchmark::State& state)
{
    RunGain(state, -6.0);
}

// Ramps from -6 dB down to -12 dB, a factor of about 0.501 to 0.251. RunGain gets the address of a
// local, valid because it is used only during that call.
void BM_GainRampMinus6To12dB(benchmark::State& state)
{
    const double end = -12.0;
    RunGain(state, -6.0, &end);
}

// Wraps a callable as a pool command. Whatever the callable captures by reference must outlive the
// last Execute.
class CLambdaCommand : public Orvel::Core::ICommand
{
public:
    explicit CLambdaCommand(std::function<void()> call) : m_call(std::move(call)) {}
    void Execute() override { m_call(); }

private:
    std::function<void()> m_call;
};

// Sorts the caller's vector in place and picks by index: 200 latencies give entries 100 and 198.
// With no latencies the counters are left out.
void ReportLatencies(benchmark::State& state, std::vector<double>& latencies)
{
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["p50_ns"] = latencies[latencies.size() / 2];
    state.counters["p99_ns"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}

void BM_PoolTriggerToRun(benchmark::State& state)
{
    Orvel::System::CWorkerThreadsPool pool(1, 0.5f);
    Clock::time_point started;
    std::unique_ptr<Orvel::System::IWaitablePoolWorkerTask> task(
        pool.CreateWaitableTask(new CLambdaCommand([&] { started = Clock::now(); })));
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state)
    {
        const Clock::time_point triggered = Clock::now();
        task->Trigger();
        task->Wait();
        // `started` is a plain variable written by the task, so it may be read only after Wait has
        // returned. The time Wait takes to return is not part of the latency.
        latencies.push_back(std::chrono::duration<double, std::nano>(started - triggered).count());
    }
    ReportLatencies(state, latencies);
}

void BM_ConditionVariableToRun(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable wake, done;
    bool requested = false, finished = false, quit = false;
    Clock::time_point started;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // The predicate is tested before sleeping, so a request made before the worker gets
            // here is not lost, and spurious wake-ups are ignored.
            wake.wait(lock, [&] { return requested || quit; });
            if (quit)
                return;
            requested = false;
            // Stamped with the mutex held, which makes the main thread's later read under the same
            // mutex well ordered.
            started = Clock::now();
            finished = true;
            done.notify_one();
        }
    });
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state)
    {
        const Clock::time_point triggered = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            requested = true;
        }
        // Notified after the mutex is released, so the woken worker need not block on a lock still
        // held here.
        wake.notify_one();
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished; });
        // Must be cleared each round; otherwise the next wait would return at once and pair an old
        // `started` with a new `triggered`.
        finished = false;
        latencies.push_back(std::chrono::duration<double, std::nano>(started - triggered).count());
    }
    {
        // Setting `quit` under the mutex keeps it from slipping between the worker's predicate
        // test and its sleep, which would leave join waiting forever.
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_one();
    worker.join();
    ReportLatencies(state, latencies);
}

} // namespace

BENCHMARK(BM_Memcpy)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GainUnity)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GainMinus6dB)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GainRampMinus6To12dB)->Arg(64)->Arg(512)->Arg(4096);
// The measuring thread mostly sleeps while it waits, so wall time rather than its CPU time has to
// decide the iteration count.
BENCHMARK(BM_PoolTriggerToRun)->UseRealTime();
BENCHMARK(BM_ConditionVariableToRun)->UseRealTime();
