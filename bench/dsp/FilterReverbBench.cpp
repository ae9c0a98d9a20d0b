// Time per sample of the FDN reverb (per stereo frame), one biquad section,
// Butterworth low-passes and the comb filter, each printed beside its peer
// run on the same input in the same run: sox's reverb, equalizer, lowpass and
// echo, and the swh GVerb (through ladspa-sdk's applyplugin). A comparison
// whose program is missing is reported as not run, with the Debian package
// to install. The rows marked "128-frame blocks" run the shapes and settings
// the amplifier chain gives these filters (stereo, its equaliser stages'
// orders, its reverb at 30 %). Not run by CI.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/ButterworthFilter.h"
#include "dsp/filters/CombFilter.h"
#include "dsp/reverb/FDNReverb.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kSeconds = 30;
constexpr int kBlock = 256;
constexpr int kChainBlock = 128;
constexpr int kRuns = 7;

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

// Nanoseconds per sample frame of `channels` channels, the best of kRuns
// passes (a shared machine adds noise, never speed). Each block's input is
// copied in whole channels, as a host hands it over.
double TimeFilter(IFilter& filter, const std::vector<float>& signal, int channels, int blockSize = kBlock)
{
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    in.GetVector().SetCount(channels, true);
    out.GetVector().SetCount(channels, true);
    for (int c = 0; c < channels; ++c)
    {
        in.GetVector()[c].SetSamplesCount(blockSize, true);
        out.GetVector()[c].SetSamplesCount(blockSize, true);
    }
    const int total = static_cast<int>(signal.size()) / blockSize * blockSize;
    double best = -1.0;
    for (int run = 0; run < kRuns; ++run)
    {
        filter.Reset();
        const auto start = Clock::now();
        for (int pos = 0; pos < total; pos += blockSize)
        {
            for (int c = 0; c < channels; ++c)
                std::copy_n(signal.data() + pos, blockSize, in.GetVector()[c].GetBuffer());
            CAudioBlock block;
            block.inputs = &in;
            block.outputs = &out;
            block.sampleCount = blockSize;
            filter.Process(block);
        }
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / total;
        best = best < 0.0 ? ns : std::min(best, ns);
    }
    return best;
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

// Wall time of a shell command in ns, or a negative value when it fails.
double RunCommand(const std::string& command)
{
    const auto start = Clock::now();
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// ns per input sample of `effect` beyond `baseline` (the same file handling
// without the effect): the best run of each, taken in turns, so that a busy
// moment of the machine spoils neither; negative when either fails.
double TimeCommand(const std::string& effect, const std::string& baseline, std::size_t samples)
{
    double bestBase = -1.0;
    double bestTotal = -1.0;
    for (int run = 0; run < kRuns; ++run)
    {
        const double base = RunCommand(baseline);
        const double total = RunCommand(effect);
        if (base < 0.0 || total < 0.0)
            return -1.0;
        bestBase = bestBase < 0.0 ? base : std::min(bestBase, base);
        bestTotal = bestTotal < 0.0 ? total : std::min(bestTotal, total);
    }
    return std::max(bestTotal - bestBase, 0.0) / static_cast<double>(samples);
}

bool Exists(const char* path)
{
    return std::ifstream(path).good();
}

// One comparison: an own filter and the peer commands timed on the same signal.
struct CPeerFigure
{
    std::string name;
    double ns = -1.0;
};

void PrintRow(const char* own, double ns, const char* unit, const std::vector<CPeerFigure>& peers)
{
    std::printf("%-34s %7.2f ns/%s", own, ns, unit);
    for (const CPeerFigure& peer : peers)
    {
        if (peer.ns < 0.0)
            std::printf("  | %s: not run", peer.name.c_str());
        else
            std::printf("  | %s: %.2f ns", peer.name.c_str(), peer.ns);
    }
    std::printf("\n");
}

std::unique_ptr<IFilter> Prepared(IFilter* filter, int channels,
                                  std::initializer_list<std::pair<int, double>> params,
                                  int blockSize = kBlock)
{
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = blockSize;
    config.inputChannels = channels;
    config.outputChannels = channels;
    filter->Init(kRate, config);
    SetParams(*filter, params);
    return std::unique_ptr<IFilter>(filter);
}

} // namespace

int main()
{
    const std::vector<float> signal = Noise(static_cast<int>(kRate) * kSeconds);
    const std::string wav = "/tmp/orvel-filter-bench.wav";
    const std::string pcm = "/tmp/orvel-filter-bench-16.wav";
    const std::string out = "/tmp/orvel-filter-bench-out.wav";
    WriteWav(wav, signal);

    const bool haveSox = RunCommand("sox --version") >= 0.0;
    const std::string copy = "sox -q " + wav + " -n";
    // The peers in the same run as the own figures; sox's figures are per
    // mono sample, as are the own ones below except the reverb's (per frame).
    auto sox = [&](const std::string& name, const std::string& effect) {
        return CPeerFigure{name, haveSox ? TimeCommand(copy + " " + effect, copy, signal.size()) : -1.0};
    };
    // applyplugin reads 16-bit files only.
    const char* gverb = "/usr/lib/ladspa/gverb_1216.so";
    const char* amp = "/usr/lib/ladspa/amp.so";
    const bool haveGVerb = RunCommand("command -v applyplugin") >= 0.0 && Exists(gverb) && Exists(amp) &&
                           haveSox && RunCommand("sox -q " + wav + " -b 16 " + pcm) >= 0.0;
    const std::string apply = "applyplugin " + pcm + " " + out + " ";
    const CPeerFigure gverbFigure{"swh GVerb (mono in, stereo out) per frame",
                                  haveGVerb ? TimeCommand(apply + gverb + " gverb 50 2 0.5 0.75 -70 -10 -10",
                                                          apply + amp + " amp_mono 1", signal.size())
                                            : -1.0};
    if (!haveSox)
        std::printf("sox not installed (Debian package sox): sox comparisons not run\n");
    if (!haveGVerb)
        std::printf("applyplugin or GVerb missing (Debian packages ladspa-sdk, swh-plugins, sox): not run\n");
    std::printf("Per sample of one channel unless stated; external peers are whole process runs with the\n"
                "file handling subtracted (sox: a plain copy; applyplugin: a unity amp).\n");

    auto reverb =
        Prepared(new Filters::CSimpleFDNReverb(2), 2,
                 {{0, 3}, {1, 20}, {2, 2}, {3, 50}, {4, 100}, {5, 8000}, {6, 100}, {7, 50}, {8, 0}});
    PrintRow("FDN reverb, 32 lines, stereo", TimeFilter(*reverb, signal, 2), "frame",
             {gverbFigure, sox("sox reverb (mono)", "reverb")});

    auto peak = Prepared(new Filters::CPeakFilter(1), 1, {{0, 1000}, {1, 1}, {2, 12}});
    PrintRow("Biquad peak, one section, mono", TimeFilter(*peak, signal, 1), "sample",
             {sox("sox equalizer", "equalizer 1000 1o 12")});

    auto lowPass2 = Prepared(new Filters::CButterworthLowPassFilter(1, 8), 1, {{0, 1000}, {1, 2}});
    PrintRow("Butterworth low-pass, order 2", TimeFilter(*lowPass2, signal, 1), "sample",
             {sox("sox lowpass (2 poles)", "lowpass -2 1000")});

    auto lowPass8 = Prepared(new Filters::CButterworthLowPassFilter(2, 8), 2, {{0, 1000}, {1, 8}});
    PrintRow("Butterworth low-pass, order 8, stereo", TimeFilter(*lowPass8, signal, 2) / 2.0, "sample",
             {sox("sox 4 x lowpass (8 poles)",
                  "lowpass -2 1000 lowpass -2 1000 lowpass -2 1000 lowpass -2 1000")});

    // The amplifier chain's shapes: its reverb at 30 % (16 lines, hi-cut
    // 6 kHz, reflectivity 50 %, 1.96 s, wet 66 %) and equaliser stages.
    auto chainReverb = Prepared(
        new Filters::CSimpleFDNReverb(2), 2,
        {{0, 2}, {1, 0}, {2, 1.96}, {3, 50}, {4, 10}, {5, 6000}, {6, 100}, {7, 66}, {8, 1}}, kChainBlock);
    PrintRow("FDN reverb, 16 lines, 128-frame blocks", TimeFilter(*chainReverb, signal, 2, kChainBlock),
             "frame", {gverbFigure, sox("sox reverb (mono)", "reverb")});

    auto chainPeak = Prepared(new Filters::CPeakFilter(2), 2, {{0, 500}, {1, 1}, {2, 4}}, kChainBlock);
    PrintRow("Biquad peak, stereo, 128-frame blocks", TimeFilter(*chainPeak, signal, 2, kChainBlock) / 2.0,
             "sample", {sox("sox equalizer", "equalizer 500 1o 4")});

    auto chainHighPass =
        Prepared(new Filters::CButterworthHighPassFilter(2, 20), 2, {{0, 100}, {1, 3}}, kChainBlock);
    PrintRow("Butterworth HP, order 3, stereo, 128-frame blocks",
             TimeFilter(*chainHighPass, signal, 2, kChainBlock) / 2.0, "sample",
             {sox("sox highpass (1 + 2 poles)", "highpass -1 100 highpass -2 100")});

    auto chainLowPass =
        Prepared(new Filters::CButterworthLowPassFilter(2, 20), 2, {{0, 5000}, {1, 4}}, kChainBlock);
    PrintRow("Butterworth LP, order 4, stereo, 128-frame blocks",
             TimeFilter(*chainLowPass, signal, 2, kChainBlock) / 2.0, "sample",
             {sox("sox 2 x lowpass (4 poles)", "lowpass -2 5000 lowpass -2 5000")});

    auto comb = Prepared(new Filters::CCombFilter(2), 2, {{0, 440}, {1, 50}});
    PrintRow("Comb filter, stereo", TimeFilter(*comb, signal, 2) / 2.0, "sample",
             {sox("sox echo (one tap)", "echo 1 1 2.27 0.5")});

    for (const std::string& file : {wav, pcm, out})
        std::remove(file.c_str());
    return 0;
}
