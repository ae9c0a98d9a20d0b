#pragma once

// Drives a leaf filter in tests: Init at a rate, set parameters, render
// signals block by block and measure gains.

#include "DSPTestStreams.h"

#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Orvel::Tests
{

inline void InitFilter(IFilter& filter, double rate, int inputs, int outputs, int maxBlock = 4096,
                       bool offline = false)
{
    CFilterInitConfig config;
    config.offline = offline;
    config.pushDefaultInputs = true;
    config.maxBlockSize = maxBlock;
    config.maxVariations = 1;
    config.inputChannels = inputs;
    config.outputChannels = outputs;
    filter.Init(rate, config);
}

// Sets every given parameter at once (index, value pairs).
inline void SetParams(IFilter& filter, const std::vector<std::pair<int, double>>& values)
{
    CFilterProperties properties;
    properties.Resize(CFilterInputDescriptions::Of(filter));
    properties.ClearChangedFlags();
    for (const auto& [index, value] : values)
    {
        properties.GetParamsValues().SetAt(index, value);
        properties.GetChanged(kInputParams).GetAt(index).SetDirty();
    }
    filter.UpdateInputs(properties);
}

// Every parameter at its default, then the given (index, value) pairs; all
// flagged changed.
inline void SetParamsOverDefaults(IFilter& filter, std::initializer_list<std::pair<int, double>> values)
{
    CFilterProperties properties;
    properties.InitFromFilter(filter);
    for (const auto& [index, value] : values)
        properties.GetParamsValues().SetAt(index, value);
    filter.UpdateInputs(properties);
}

// One block of `samples` samples on `channels` inputs, sample k of channel c =
// value(c, k), for a filter that has no audio outputs.
inline void ProcessInputs(IFilter& filter, int channels, int samples,
                          const std::function<float(int, int)>& value, std::int32_t request = -1)
{
    CDynamicAudioStreams in;
    FillStreams(in, channels, samples, value);
    CDynamicAudioStreams none;
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &none;
    block.sampleCount = samples;
    block.request = request;
    filter.Process(block);
}

// A ramp of parameter `index` from `start` to `end` over `samples` samples,
// the other given parameters held at their values in both records.
inline void MakeRampWith(CFilterPropertiesVariations& variations, const IFilter& filter,
                         std::initializer_list<std::pair<int, double>> fixed, int index, double start, double end,
                         int samples)
{
    variations.InitFromFilter(filter, 1);
    for (const auto& [i, value] : fixed)
    {
        variations.GetStartRecord().GetParamsValues().SetAt(i, value);
        variations.GetEndRecord().GetParamsValues().SetAt(i, value);
    }
    variations.GetStartRecord().GetParamsValues().SetAt(index, start);
    variations.GetEndRecord().GetParamsValues().SetAt(index, end);
    variations.GetEndRecord().GetChanged(kInputParams).GetAt(index).SetDirty();
    variations.ComputeRamps(samples, nullptr, nullptr);
}

// Renders `input` (per channel) through the filter in blocks; one vector per output.
inline std::vector<std::vector<float>> Render(IFilter& filter, const std::vector<std::vector<float>>& input,
                                              int outputs, int blockSize = 512, bool offline = false)
{
    const int samples = static_cast<int>(input.front().size());
    std::vector<std::vector<float>> result(static_cast<std::size_t>(outputs));
    for (int start = 0; start < samples; start += blockSize)
    {
        const int count = std::min(blockSize, samples - start);
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, static_cast<int>(input.size()), count,
                    [&](int c, int k) { return input[static_cast<std::size_t>(c)][static_cast<std::size_t>(start + k)]; });
        FillStreams(out, outputs, count, [](int, int) { return 0.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = count;
        block.offline = offline;
        filter.Process(block);
        for (int c = 0; c < outputs; ++c)
        {
            const std::vector<float> part = Samples(out.GetAt(c));
            result[static_cast<std::size_t>(c)].insert(result[static_cast<std::size_t>(c)].end(), part.begin(), part.end());
        }
    }
    return result;
}

inline std::vector<float> Sine(double frequency, double rate, int samples, double amplitude = 0.5)
{
    std::vector<float> out(static_cast<std::size_t>(samples));
    for (int k = 0; k < samples; ++k)
        out[static_cast<std::size_t>(k)] = static_cast<float>(amplitude * std::sin(6.283185307179586 * frequency * k / rate));
    return out;
}

inline double Rms(const std::vector<float>& signal, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t k = from; k < signal.size(); ++k)
        sum += static_cast<double>(signal[k]) * signal[k];
    return std::sqrt(sum / static_cast<double>(signal.size() - from));
}

// Steady-state gain in dB of a mono filter for a sine of `frequency` Hz.
inline double MeasuredGaindB(IFilter& filter, double frequency, double rate)
{
    const int samples = static_cast<int>(rate * 0.25);
    const std::vector<float> in = Sine(frequency, rate, samples);
    filter.Reset();
    const auto out = Render(filter, {in}, 1);
    return 20.0 * std::log10(Rms(out[0], in.size() / 2) / Rms(in, in.size() / 2));
}

} // namespace Orvel::Tests
