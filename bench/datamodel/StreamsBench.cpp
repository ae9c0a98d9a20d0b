// Per-sample cost of mixing and cross-fading audio streams against a plain
// loop and memcpy, and of sorting a large block of MIDI events.
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/MIDIEvent.h"
#include "datamodel/processing/MIDIEventsSort.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace Orvel::Audio::DSP;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::SortMIDIEvents;

// Times the stream functions on two-channel audio, with plain loops or memcpy doing the same kind
// of work on vectors for comparison, and times a MIDI sort on its own. Buffers are made before the
// loop, and ClobberMemory after each pass makes the compiler treat memory as read, so the writes
// are not dropped. The size comes from range(0); a function and its plain counterpart need the
// same sizes registered to be compared.
constexpr int kChannels = 2;

// Sample k of both channels is value plus 0 to 0.06 in a pattern of 7: with 0.25, sample 8 gives 8
// % 7 = 1, so 0.26.
CDynamicAudioStreams MakeStreams(int count, float value)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(kChannels, false);
    for (int c = 0; c < kChannels; ++c)
    {
        CDynamicAudioStream& stream = streams.GetVector()[c];
        stream.SetSamplesCount(count, false);
        float* samples = stream.GetBuffer();
        for (int k = 0; k < count; ++k)
            samples[k] = value + static_cast<float>(k % 7) * 0.01f;
    }
    return streams;
}

void SetSamplesProcessed(benchmark::State& state)
{
    // Both channels count, so a block of 512 is 1024 samples per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * kChannels);
}

void AddStreams(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CDynamicAudioStreams source = MakeStreams(n, 0.25f);
    CDynamicAudioStreams target = MakeStreams(n, 0.5f);
    for (auto _ : state)
    {
        AddAudioStreams(source, target, n);
        benchmark::ClobberMemory();
    }
    SetSamplesProcessed(state);
}

void AddPlainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> source(static_cast<std::size_t>(n * kChannels), 0.25f);
    std::vector<float> target(static_cast<std::size_t>(n * kChannels), 0.5f);
    // The target is not reset, so each sample grows by 0.25 per pass: 0.5, 0.75, 1.0. It stays
    // finite, as float rounding stops the growth at 4194304.
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
            for (int k = 0; k < n; ++k)
                target[static_cast<std::size_t>(c * n + k)] += source[static_cast<std::size_t>(c * n + k)];
        benchmark::ClobberMemory();
    }
    SetSamplesProcessed(state);
}

void CopyStreams(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CDynamicAudioStreams source = MakeStreams(n, 0.25f);
    CDynamicAudioStreams target = MakeStreams(n, 0.5f);
    for (auto _ : state)
    {
        CopyAudioStreams(source, target, n);
        benchmark::ClobberMemory();
    }
    SetSamplesProcessed(state);
}

void CopyMemcpy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> source(static_cast<std::size_t>(n * kChannels), 0.25f);
    std::vector<float> target(static_cast<std::size_t>(n * kChannels), 0.5f);
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
            std::memcpy(target.data() + c * n, source.data() + c * n, sizeof(float) * static_cast<std::size_t>(n));
        benchmark::ClobberMemory();
    }
    SetSamplesProcessed(state);
}

void CrossfadeStreams(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CDynamicAudioStreams a = MakeStreams(n, 0.25f);
    const CDynamicAudioStreams b = MakeStreams(n, 0.75f);
    CDynamicAudioStreams out = MakeStreams(n, 0.0f);
    // The gain goes from 0.25 towards 0.75 over the block: for n = 64 the step is 0.0078125 and
    // the last sample uses 0.7421875.
    const float step = 0.5f / static_cast<float>(n);
    for (auto _ : state)
    {
        float gain = 0.25f;
        benchmark::DoNotOptimize(CrossfadeAudioStreams(a, b, out, n, gain, step, -1));
        benchmark::ClobberMemory();
    }
    SetSamplesProcessed(state);
}

void CrossfadePlainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // One set of n input samples serves both channels here, while the stream run has separate
    // buffers for each channel.
    std::vector<float> a(static_cast<std::size_t>(n), 0.25f);
    std::vector<float> b(static_cast<std::size_t>(n), 0.75f);
    std::vector<float> out(static_cast<std::size_t>(n * kChannels));
    const float step = 0.5f / static_cast<float>(n);
    for (auto _ : state)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            // Restarts for each channel, so both get the same ramp; the first output is 0.25 +
            // 0.25 * (0.75 - 0.25) = 0.375.
            float g = 0.25f;
            for (int k = 0; k < n; ++k)
            {
                const float x = a[static_cast<std::size_t>(k)];
                out[static_cast<std::size_t>(c * n + k)] = x + g * (b[static_cast<std::size_t>(k)] - x);
                g += step;
            }
        }
        benchmark::ClobberMemory();
    }
    SetSamplesProcessed(state);
}

void SortEvents(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The fixed seed gives the same shuffle each time the benchmark runs. With 5000 events on 512
    // possible times, many share a time, so the sort meets plenty of ties.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> time(0, 511);
    std::vector<CMIDIEvent> shuffled(static_cast<std::size_t>(count));
    for (CMIDIEvent& event : shuffled)
        event.SetTime(time(random));
    std::vector<CMIDIEvent> events(shuffled.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without this copy, each pass after the first would sort events already in order. It is
        // kept out of the timing, and events already has the right size.
        events = shuffled;
        state.ResumeTiming();
        SortMIDIEvents(events.data(), count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(AddStreams)->Arg(64)->Arg(512);
BENCHMARK(AddPlainLoop)->Arg(64)->Arg(512);
BENCHMARK(CopyStreams)->Arg(64)->Arg(512);
BENCHMARK(CopyMemcpy)->Arg(64)->Arg(512);
BENCHMARK(CrossfadeStreams)->Arg(64)->Arg(512);
BENCHMARK(CrossfadePlainLoop)->Arg(64)->Arg(512);
BENCHMARK(SortEvents)->Arg(5000);
} // namespace
