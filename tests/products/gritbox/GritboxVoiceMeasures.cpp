/*
 * Synthesises test inputs, renders them through a CGritbox chain block by block and reduces the
 * output to harmonic amplitudes, distortion, level or gain. An SVoiceSignal carries its samples,
 * analysed span and fundamental together, and the rendered output has the input's length, so the
 * same span indexes both. Settings are applied to the chain before a render, and every render
 * begins by resetting it. The spectral measures all rest on one windowed single-frequency
 * correlation.
 */
#include "tests/products/gritbox/GritboxVoiceMeasures.h"

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::Tests::GritboxVoices
{

using namespace Audio::DSP;
using PluginsFilters::CGritbox;

namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAudibleLimit = 20000.0;
constexpr double kProbeAmplitude = 0.02;

// A deterministic generator, the same on every platform.
struct SRandom
{
    // Unsigned arithmetic wraps, so the sequence depends on the starting state alone.
    std::uint32_t state;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; dividing by 2^23 and subtracting 1 gives the range
        // [-1, 1).
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// The window fades to almost nothing at both ends, so a component that doesn't fit the span in
// whole periods leaks little into distant harmonics. n must be at least 2, because of the division
// by n - 1.
double BlackmanHarris(std::size_t k, std::size_t n)
{
    const double x = kTwoPi * static_cast<double>(k) / static_cast<double>(n - 1);
    return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
}

// Amplitude of the component at `frequency` in the windowed span.
double ComponentAmplitude(const std::vector<float>& signal, std::size_t from, std::size_t to, double frequency)
{
    // The span must lie inside the signal and hold at least two samples.
    const std::size_t n = to - from;
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    const double step = kTwoPi * frequency / kRate;
    for (std::size_t k = 0; k < n; ++k)
    {
        const double w = BlackmanHarris(k, n);
        // Phase counts from the start of the span, not of the signal; the magnitude taken below
        // doesn't depend on that offset.
        const double phase = step * static_cast<double>(k);
        re += w * signal[from + k] * std::cos(phase);
        im += w * signal[from + k] * std::sin(phase);
        windowSum += w;
    }
    // A sine of amplitude A correlates to about A / 2 times the window's sum, so this scaling
    // gives back A: 0.25 for the input of Tone440.
    return 2.0 * std::hypot(re, im) / windowSum;
}

std::vector<float> SineOf(double frequency, double amplitude, double seconds)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = static_cast<float>(amplitude * std::sin(kTwoPi * frequency * static_cast<double>(k) / kRate));
    return out;
}

} // namespace

SVoiceSignal Tone440()
{
    SVoiceSignal tone;
    tone.fundamental = 440.0;
    // 60 ms to settle the dynamics, then 100 ms (44 periods) analysed.
    tone.samples = SineOf(tone.fundamental, 0.25, 0.16);
    tone.from = static_cast<std::size_t>(0.06 * kRate);
    // 44 * 48000 / 440 is 4800 samples, so the span runs from 2880 to 7680, exactly the end of the
    // signal. The 0.5 rounds to the nearest sample.
    tone.to = tone.from + static_cast<std::size_t>(44.0 * kRate / tone.fundamental + 0.5);
    return tone;
}

SVoiceSignal PluckedString(double frequency, float peak, double seconds)
{
    SVoiceSignal pluck;
    // The delay loop holds whole samples only: 48000 / 110 = 436.36 becomes 436.
    const int period = static_cast<int>(kRate / frequency);
    // The loop's averaging delays by half a sample more than its length.
    pluck.fundamental = kRate / (period + 0.5);
    // The string's shape when the pick lets go: a triangle peaking a fifth of
    // the way along, with a little noise for the pick's scrape.
    std::vector<float> loop(static_cast<std::size_t>(period));
    SRandom random{3u};
    const double apex = 0.2 * period;
    for (std::size_t k = 0; k < loop.size(); ++k)
    {
        const double x = static_cast<double>(k);
        const double shape = x < apex ? x / apex : (period - x) / (period - apex);
        loop[k] = peak * static_cast<float>(0.95 * shape + 0.05 * random.Next());
    }
    // Without its mean: the pickup hears no offset.
    double mean = 0.0;
    for (float x : loop)
        mean += x;
    mean /= static_cast<double>(loop.size());
    for (float& x : loop)
        x = static_cast<float>(x - mean);
    pluck.samples.resize(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t k = 0; k < pluck.samples.size(); ++k)
    {
        const std::size_t i = k % loop.size();
        const std::size_t j = (k + 1) % loop.size();
        pluck.samples[k] = loop[i];
        // Averaging neighbours damps high overtones faster than low ones, and 0.996 makes even the
        // slowest wave lose about 0.4 % per pass.
        loop[i] = 0.996f * 0.5f * (loop[i] + loop[j]);
    }
    pluck.from = static_cast<std::size_t>(0.05 * kRate);
    pluck.to = pluck.samples.size();
    return pluck;
}

std::vector<double> HarmonicAmplitudes(const std::vector<float>& signal, std::size_t from, std::size_t to,
                                       double fundamental, int count)
{
    std::vector<double> amplitudes;
    for (int h = 1; h <= count; ++h)
    {
        const double frequency = h * fundamental;
        // Harmonics past the limit still take a slot, so index h - 1 is harmonic h whatever the
        // fundamental.
        amplitudes.push_back(frequency < kAudibleLimit ? ComponentAmplitude(signal, from, to, frequency) : 0.0);
    }
    return amplitudes;
}

// Overtones already in the input count too, so a plucked string reads well above 0 even through a
// chain that adds nothing. The fundamental must not exceed 20 kHz, or there would be no a[0] to
// read. For 440 Hz, 45 harmonics are measured, the last at 19800 Hz.
double ThdPercent(const std::vector<float>& signal, const SVoiceSignal& input)
{
    const int count = static_cast<int>(kAudibleLimit / input.fundamental);
    const std::vector<double> a = HarmonicAmplitudes(signal, input.from, input.to, input.fundamental, count);
    double sum = 0.0;
    for (std::size_t h = 1; h < a.size(); ++h)
        sum += a[h] * a[h];
    // A missing fundamental reads as 0 %, so silence looks undistorted; check the level as well.
    return a[0] > 0.0 ? 100.0 * std::sqrt(sum) / a[0] : 0.0;
}

std::vector<double> HarmonicsBelowFundamentaldB(const std::vector<float>& signal, const SVoiceSignal& input,
                                                int count)
{
    const std::vector<double> a =
        HarmonicAmplitudes(signal, input.from, input.to, input.fundamental, count + 1);
    std::vector<double> below;
    for (std::size_t h = 1; h < a.size(); ++h)
        below.push_back(20.0 * std::log10(std::max(a[0], 1e-12) / std::max(a[h], 1e-12)));
    return below;
}

double LeveldB(const std::vector<float>& signal, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t k = from; k < to; ++k)
        sum += static_cast<double>(signal[k]) * signal[k];
    // Mean square, hence 10 and not 20 times the logarithm; a full-scale sine reads about -3 dB
    // and digital silence -240 dB. The span must not be empty.
    return 10.0 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-24));
}

std::unique_ptr<CGritbox> MakeVoiceChain()
{
    auto chain = std::make_unique<CGritbox>();
    // Rendered offline, so that the cabinet hands its responses over at once.
    CFilterInitConfig config;
    config.offline = true;
    config.pushDefaultInputs = true;
    // RenderVoice cuts its input by the same constant, so no block exceeds this size.
    config.maxBlockSize = kBlock;
    config.maxVariations = 1;
    config.ioConfigurationIndex = CGritbox::kMono;
    chain->Init(kRate, config);
    return chain;
}

void SetControls(CGritbox& chain, std::initializer_list<std::pair<int, double>> values)
{
    CFilterProperties properties;
    properties.InitFromFilter(chain);
    // Applied over the defaults, so settings from an earlier call don't carry over: name the model
    // again in each call. If an index is repeated, the last value wins.
    for (const auto& [index, value] : values)
        properties.GetParamsValues().SetAt(index, value);
    chain.UpdateInputs(properties);
}

std::vector<float> RenderVoice(CGritbox& chain, const std::vector<float>& input)
{
    // Clears what the previous render left behind, so results don't depend on the order of
    // measurements.
    chain.Reset();
    std::vector<float> output;
    output.reserve(input.size());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    in.GetVector().SetCount(1, true);
    out.GetVector().SetCount(1, true);
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.offline = true;
    for (std::size_t start = 0; start < input.size(); start += kBlock)
    {
        // The last block may be short: 9600 samples make 37 full blocks and one of 128.
        const auto count = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - start));
        in.GetVector()[0].SetSamplesCount(count, true);
        out.GetVector()[0].SetSamplesCount(count, true);
        std::copy(input.begin() + static_cast<std::ptrdiff_t>(start),
                  input.begin() + static_cast<std::ptrdiff_t>(start) + count, in.GetVector()[0].GetBuffer());
        in.GetVector()[0].SetSilent(false);
        block.sampleCount = count;
        chain.Process(block);
        const IAudioStream& stream = out.GetAt(0);
        // A stream flagged silent counts as zeros without its buffer being read; otherwise samples
        // lie GetStride() apart.
        for (int k = 0; k < count; ++k)
            output.push_back(stream.IsSilent() ? 0.0f : stream.GetConstBuffer()[k * stream.GetStride()]);
    }
    return output;
}

const std::vector<double>& DriveSteps()
{
    // The static outlives the call, so the reference returned here can serve as a default
    // argument.
    static const std::vector<double> steps = {0.0, 2.0, 4.0, 6.0, 8.0, 10.0, 11.0};
    return steps;
}

std::vector<SDriveStep> MeasureDriveTravel(CGritbox& chain, int model, const SVoiceSignal& input,
                                           const std::vector<double>& drives)
{
    std::vector<SDriveStep> steps;
    for (double drive : drives)
    {
        // Both are set at every step, since SetControls begins from the defaults. The chain is
        // left at the last drive value.
        SetControls(chain, {{CGritbox::kModel, model}, {CGritbox::kDrive, drive}});
        const std::vector<float> out = RenderVoice(chain, input.samples);
        steps.push_back({drive, ThdPercent(out, input), LeveldB(out, input.from, input.to)});
    }
    return steps;
}

double ProbeGaindB(CGritbox& chain, double frequency)
{
    const std::vector<float> in = SineOf(frequency, kProbeAmplitude, 0.15);
    const std::vector<float> out = RenderVoice(chain, in);
    // Skips 50 ms of settling and leaves 100 ms. An output component of 0.04 is a gain of 2, about
    // +6 dB.
    const std::size_t from = static_cast<std::size_t>(0.05 * kRate);
    const double gain = ComponentAmplitude(out, from, out.size(), frequency) / kProbeAmplitude;
    return 20.0 * std::log10(std::max(gain, 1e-12));
}

const std::vector<double>& ProbeFrequencies()
{
    // An octave apart, and each fits ProbeGaindB's 100 ms span in whole periods: 10 at 100 Hz, 640
    // at 6400 Hz.
    static const std::vector<double> frequencies = {100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0, 6400.0};
    return frequencies;
}

} // namespace Orvel::Tests::GritboxVoices
