// Time per sample of the FDN reverb (stereo) and of one biquad section,
// beside sox's reverb and equalizer and the swh GVerb (through ladspa-sdk's
// applyplugin) on the same input. A comparison whose program is missing is
// skipped with the Debian package to install. Not run by CI.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"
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

// WriteWav spells this rate out as 48000 in its header, so the two must change together.
constexpr double kRate = 48000.0;
constexpr int kSeconds = 10;
// Serves as both the filters' maximum block size and the length of the buffers in TimeFilter. The
// 480000 samples of the signal make exactly 1875 such blocks.
constexpr int kBlock = 256;
constexpr int kRuns = 5;

std::vector<float> Noise(int samples)
{
    std::vector<float> out(static_cast<std::size_t>(samples));
    // The fixed seed makes each run process the same samples, which keeps timings comparable. The
    // unsigned arithmetic wraps modulo 2^32 by definition.
    std::uint32_t seed = 1;
    for (float& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. Divided by 2^23 and shifted by 1 they span -1 to
        // just under 1, then a quarter of that: the first seed, 1015568748, gives 3967065 and so
        // about -0.132.
        v = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

// Resizes the properties to the filter's inputs first, so that the indexes exist, then stores each
// value and marks the same index as changed. One UpdateInputs call hands over the whole set.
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
    // Only whole blocks are processed: 1000 samples would give 3 x 256 = 768. The signal must hold
    // at least one block, as total is also the divisor at the end.
    const int total = static_cast<int>(signal.size()) / kBlock * kBlock;
    // The buffers are set up before the clock starts, but the copying of input inside the loop is
    // part of the measured time.
    const auto start = Clock::now();
    for (int pos = 0; pos < total; pos += kBlock)
    {
        // Each channel receives the same signal.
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
    // Divided by frames, not by frames times channels, so a stereo figure covers the work for both
    // channels.
    return ns / total;
}

void WriteWav(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 4);
    file.write("RIFF", 4);
    // The RIFF size omits its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the data
    // header make 36, plus the samples.
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    // Format 3 is IEEE float, followed by one channel. The lambdas write numbers in the host's
    // byte order, which matches WAV on a little-endian machine.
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
    // The time includes starting the shell and the program; TimeCommand removes that share by
    // subtracting a baseline.
    const auto start = Clock::now();
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// ns per input sample of `effect` beyond `baseline` (the same file handling
// without the effect), the best of several runs; negative when either fails.
double TimeCommand(const std::string& effect, const std::string& baseline, std::size_t samples)
{
    double best = -1.0;
    for (int run = 0; run < kRuns; ++run)
    {
        // Baseline and effect run back to back in each round, so both meet a similar machine load.
        // With 20 ms and 68 ms over 480000 samples, the difference is 100 ns per sample.
        const double base = RunCommand(baseline);
        const double total = RunCommand(effect);
        if (base < 0.0 || total < 0.0)
            return -1.0;
        const double ns = (total - base) / static_cast<double>(samples);
        best = best < 0.0 ? ns : std::min(best, ns);
    }
    return best;
}

bool Exists(const char* path)
{
    return std::ifstream(path).good();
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
    // The filter is not initialised again between runs, so its internal state carries over from
    // one run to the next.
    for (int run = 1; run < kRuns; ++run)
        reverbNs = std::min(reverbNs, TimeFilter(reverb, signal, 2));
    std::printf("FDN reverb, stereo, 32 lines:  %.1f ns/sample (target <= 100)\n", reverbNs);

    Filters::CPeakFilter peak(1);
    // The block size and default inputs set for the reverb still apply; only the channel counts
    // change.
    config.inputChannels = 1;
    config.outputChannels = 1;
    peak.Init(kRate, config);
    SetParams(peak, {{0, 1000}, {1, 1}, {2, 12}});
    double biquadNs = TimeFilter(peak, signal, 1);
    for (int run = 1; run < kRuns; ++run)
        biquadNs = std::min(biquadNs, TimeFilter(peak, signal, 1));
    std::printf("Biquad peak, mono:             %.1f ns/sample/section\n", biquadNs);

    const std::string wav = "/tmp/orvel-filter-bench.wav";
    const std::string pcm = "/tmp/orvel-filter-bench-16.wav";
    const std::string out = "/tmp/orvel-filter-bench-out.wav";
    WriteWav(wav, signal);
    if (RunCommand("sox --version") < 0.0)
        std::printf("sox not installed (Debian package sox): sox comparisons skipped\n");
    else
    {
        // The null output makes sox read and process the file without writing one, which leaves
        // only the reading in the baseline.
        const std::string copy = "sox -q " + wav + " -n";
        std::printf("sox reverb, mono:              %.1f ns/sample (process run, copy subtracted)\n",
                    TimeCommand(copy + " reverb", copy, signal.size()));
        // The same 1000 Hz, one octave and 12 dB as the numbers given to the peak filter above;
        // change them together.
        std::printf("sox equalizer, mono:           %.1f ns/sample (process run, copy subtracted)\n",
                    TimeCommand(copy + " equalizer 1000 1o 12", copy, signal.size()));
    }
    // applyplugin reads 16-bit files only.
    const char* gverb = "/usr/lib/ladspa/gverb_1216.so";
    const char* amp = "/usr/lib/ladspa/amp.so";
    // The last condition does work as well: it makes the 16-bit file, and only once the plugin
    // host and both plugins have been found.
    if (RunCommand("command -v applyplugin") < 0.0 || !Exists(gverb) || !Exists(amp) ||
        RunCommand("sox -q " + wav + " -b 16 " + pcm) < 0.0)
        std::printf("applyplugin or GVerb missing (Debian packages ladspa-sdk, swh-plugins, sox): skipped\n");
    else
    {
        // applyplugin needs some plugin to run, so an amplifier with gain 1 serves as the baseline
        // for reading and writing the files.
        const std::string apply = "applyplugin " + pcm + " " + out + " ";
        std::printf("swh GVerb, mono in, stereo out: %.1f ns/sample (process run, unity amp subtracted)\n",
                    TimeCommand(apply + gverb + " gverb 50 2 0.5 0.75 -70 -10 -10",
                                apply + amp + " amp_mono 1", signal.size()));
    }
    // Files that a skipped comparison did not create are simply not there to remove; the result is
    // ignored.
    for (const std::string& file : {wav, pcm, out})
        std::remove(file.c_str());
    // Skipped comparisons and a missed target do not change the exit code; the figures are only
    // printed.
    return 0;
}
