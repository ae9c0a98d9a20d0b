// Post-to-run latency of the message loop, side by side with a bare
// condition-variable ping-pong between two threads. Each iteration is one round
// trip; the counters report the median and the 99th percentile of the time from
// the post to the start of the run, in microseconds.

#include "core/base/Command.h"
#include "core/timers/MessageLoop.h"
#include "core/threads/SyncEvents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void ReportLatencies(benchmark::State& state, std::vector<std::int64_t>& latenciesNs)
{
    if (latenciesNs.empty())
        return;
    std::sort(latenciesNs.begin(), latenciesNs.end());
    const auto at = [&](double fraction) {
        const auto index = static_cast<std::size_t>(fraction * static_cast<double>(latenciesNs.size() - 1));
        return static_cast<double>(latenciesNs[index]) / 1000.0;
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
}

// Records when it starts running and wakes the poster.
class CStampCommand : public virtual Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        ranAtNs = NowNs();
        done.Set();
    }

    std::int64_t ranAtNs = 0;
    Orvel::System::CWaitableEvent done{false};
};

void BM_MessageLoopPostToRun(benchmark::State& state)
{
    Orvel::System::CMessageLoopThread loop;
    CStampCommand command;
    std::vector<std::int64_t> latencies;
    latencies.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state)
    {
        const std::int64_t postedAt = NowNs();
        loop.Post(&command, false);
        command.done.Wait(-1);
        latencies.push_back(command.ranAtNs - postedAt);
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_MessageLoopPostToRun)->UseRealTime();

void BM_MessageLoopInvoke(benchmark::State& state)
{
    Orvel::System::CMessageLoopThread loop;
    CStampCommand command;
    std::vector<std::int64_t> latencies;
    latencies.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state)
    {
        const std::int64_t invokedAt = NowNs();
        loop.Invoke(&command, false);
        command.done.Wait(0); // consume the stamp's own signal
        latencies.push_back(command.ranAtNs - invokedAt);
    }
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_MessageLoopInvoke)->UseRealTime();

// The same round trip with nothing but a mutex and two condition variables.
void BM_ConditionVariablePingPong(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable toWorker;
    std::condition_variable toPoster;
    bool job = false;
    bool done = false;
    bool quit = false;
    std::int64_t ranAtNs = 0;

    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;)
        {
            toWorker.wait(lock, [&] { return job || quit; });
            if (quit)
                return;
            ranAtNs = NowNs();
            job = false;
            done = true;
            toPoster.notify_one();
        }
    });

    std::vector<std::int64_t> latencies;
    latencies.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state)
    {
        std::unique_lock lock(mutex);
        const std::int64_t postedAt = NowNs();
        job = true;
        toWorker.notify_one();
        toPoster.wait(lock, [&] { return done; });
        done = false;
        latencies.push_back(ranAtNs - postedAt);
    }
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    toWorker.notify_one();
    worker.join();
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_ConditionVariablePingPong)->UseRealTime();

} // namespace
