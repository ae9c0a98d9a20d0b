// Time per sample of the FDN reverb (stereo) and of one biquad section,
// beside sox's reverb and equalizer on the same input. Not run by CI.

#include "datamodel/AudioStream.h"
#include "datamodel/Filter.h"
#include "datamodel/FilterProperties.h"
#include "dsp/BiquadFilter.h"
#include "dsp/FDNReverb.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kSeconds = 10;
constexpr int kBlock = 256;
constexpr int kRuns = 5;

std::vector<float> Noise(int samples)
{
    std::vector<float> out(static_cast<std::size_t>(samples));
    std::uint32_t seed = 1;
    for (float& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        v = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

void SetParams(IFilter& filter, std::initializer_list<std::pair<int, double>> values)
{
    CFilterProperties properties;
    properties.Resize(CFilterInputDescriptions::Of(filter));
    for (const auto& [index, value] : values)
    {
        properties.GetParamsValues().SetAt(index, value);
        properties.GetChanged(kInputParams).GetAt(index).SetDirty();
    }
    filter.UpdateInputs(properties);
}

// Nanoseconds per sample frame of `channels` channels.
double TimeFilter(IFilter& filter, const std::vector<float>& signal, int channels)
{
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    in.GetVector().SetCount(channels, true);
    out.GetVector().SetCount(channels, true);
    for (int c = 0; c < channels; ++c)
    {
        in.GetVector()[c].SetSamplesCount(kBlock, true);
        out.GetVector()[c].SetSamplesCount(kBlock, true);
    }
    const int total = static_cast<int>(signal.size()) / kBlock * kBlock;
    const auto start = Clock::now();
    for (int pos = 0; pos < total; pos += kBlock)
    {
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < kBlock; ++k)
                in.GetVector()[c].GetBuffer()[k] = signal[static_cast<std::size_t>(pos + k)];
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = kBlock;
        filter.Process(block);
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    return ns / total;
}

void WriteWav(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 4);
    file.write("RIFF", 4);
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(3);
    u16(1);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(32);
    file.write("data", 4);
    u32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// ns per input sample of a sox run, or a negative value when sox is missing.
double TimeSox(const std::string& in, const std::string& effect, std::size_t samples)
{
    if (std::system("sox --version > /dev/null 2>&1") != 0)
        return -1.0;
    const std::string command = "sox -q '" + in + "' -n " + effect + " 2>/dev/null";
    // Subtract a plain copy so that only the effect is counted.
    const std::string copy = "sox -q '" + in + "' -n 2>/dev/null";
    auto run = [](const std::string& c) {
        const auto start = Clock::now();
        if (std::system(c.c_str()) != 0)
            return -1.0;
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    const double base = run(copy);
    const double total = run(command);
    return total < 0.0 ? -1.0 : (total - std::max(base, 0.0)) / static_cast<double>(samples);
}

} // namespace

int main()
{
    const std::vector<float> signal = Noise(static_cast<int>(kRate) * kSeconds);

    Filters::CSimpleFDNReverb reverb(2);
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = kBlock;
    config.inputChannels = 2;
    config.outputChannels = 2;
    reverb.Init(kRate, config);
    SetParams(reverb, {{0, 3}, {1, 20}, {2, 2}, {3, 50}, {4, 100}, {5, 8000}, {6, 100}, {7, 50}, {8, 0}});
    // The best of several runs: a shared machine adds noise, never speed.
    double reverbNs = TimeFilter(reverb, signal, 2);
    for (int run = 1; run < kRuns; ++run)
        reverbNs = std::min(reverbNs, TimeFilter(reverb, signal, 2));
    std::printf("FDN reverb, stereo, 32 lines:  %.1f ns/sample (target <= 100)\n", reverbNs);

    Filters::CPeakFilter peak(1);
    config.inputChannels = 1;
    config.outputChannels = 1;
    peak.Init(kRate, config);
    SetParams(peak, {{0, 1000}, {1, 1}, {2, 12}});
    double biquadNs = TimeFilter(peak, signal, 1);
    for (int run = 1; run < kRuns; ++run)
        biquadNs = std::min(biquadNs, TimeFilter(peak, signal, 1));
    std::printf("Biquad peak, mono:             %.1f ns/sample/section\n", biquadNs);

    const std::string wav = "/tmp/orvel-filter-bench.wav";
    WriteWav(wav, signal);
    const double soxReverb = TimeSox(wav, "reverb", signal.size());
    const double soxEq = TimeSox(wav, "equalizer 1000 1o 12", signal.size());
    if (soxReverb < 0.0)
        std::printf("sox not installed (Debian package sox): comparison skipped\n");
    else
    {
        std::printf("sox reverb, mono in, same file: %.1f ns/sample (process run, copy subtracted)\n", soxReverb);
        std::printf("sox equalizer, mono:           %.1f ns/sample (process run, copy subtracted)\n", soxEq);
    }
    std::remove(wav.c_str());
    return 0;
}
