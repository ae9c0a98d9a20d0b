// Peak and shelf biquads: unity at 0 dB, gains measured on rendered sines and
// read from the response curves, geometric gain ramps, two channels stepping
// together (also in Butterworth cascades), and agreement with sox's bass,
// treble, lowpass -2 and highpass -2 on the same input.

#include "../FilterTestRig.h"

#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/ButterworthFilter.h"
#include "math/functions/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{

using namespace Orvel::Tests;
using Orvel::Audio::DSP::Filters::CBiquadFilter;
using Orvel::Audio::DSP::Filters::CButterworthFilter;
using Orvel::Audio::DSP::Filters::CButterworthHighPassFilter;
using Orvel::Audio::DSP::Filters::CButterworthLowPassFilter;
using Orvel::Audio::DSP::Filters::CHighShelfFilter;
using Orvel::Audio::DSP::Filters::CLowShelfFilter;
using Orvel::Audio::DSP::Filters::CPeakFilter;

constexpr double kBiquadRate = 48000.0;

// Reads the decibel curve, which is output curve 1; curve 0 holds the linear gain. The refresh
// comes first so that the curve reflects the parameters set last.
double CurvedB(IFilter& filter, double frequency)
{
    filter.UpdateOutputObjects();
    return filter.GetOutputCurvesValues().GetAt(1).Evaluate(frequency);
}

TEST(BiquadFilter, ZeroDecibelsIsUnityForEveryClass)
{
    std::unique_ptr<IFilter> filters[] = {std::make_unique<CPeakFilter>(1), std::make_unique<CLowShelfFilter>(1),
                                          std::make_unique<CHighShelfFilter>(1)};
    const std::vector<float> in = Sine(1234.0, kBiquadRate, 4096);
    for (auto& filter : filters)
    {
        // No parameters are set after this, so the filters run with their default values.
        InitFilter(*filter, kBiquadRate, 1, 1);
        const auto out = Render(*filter, {in}, 1);
        for (std::size_t k = 0; k < in.size(); ++k)
            ASSERT_NEAR(out[0][k], in[k], 1e-6) << filter->GetProductInfo().GetName() << " " << k;
    }
}

TEST(BiquadFilter, PeakOfTwelveDecibelsOnSignalAndCurve)
{
    CPeakFilter peak(1);
    InitFilter(peak, kBiquadRate, 1, 1);
    // Parameter 2 is the gain in decibels, and parameter 0 the centre frequency.
    SetParams(peak, {{0, 1000.0}, {1, 1.0}, {2, 12.0}});
    EXPECT_NEAR(MeasuredGaindB(peak, 1000.0, kBiquadRate), 12.0, 0.02);
    // Far above the centre the peak should have died away; the wider tolerance leaves room for
    // what remains of its skirt.
    EXPECT_NEAR(MeasuredGaindB(peak, 20.0 * 1000.0, kBiquadRate), 0.0, 0.3);
    EXPECT_NEAR(CurvedB(peak, 1000.0), 12.0, 1e-6);
    // The linear curve must agree with the decibel one: 12 dB is 10^(12/20), about 3.98.
    EXPECT_NEAR(peak.GetOutputCurvesValues().GetAt(0).Evaluate(1000.0), std::pow(10.0, 12.0 / 20.0), 1e-6);
    // CurvedB has already refreshed the outputs, so a second update without a parameter change has
    // to report false.
    EXPECT_FALSE(peak.UpdateOutputObjects()) << "nothing changed since the last refresh";
}

TEST(BiquadFilter, ShelvesReachSixDecibelsWithThreeAtTheShelfFrequency)
{
    struct
    {
        // The frequency called boosted lies on the shelf's plateau and flat on the side it leaves
        // alone, so the two are swapped between the low and the high shelf.
        std::unique_ptr<IFilter> filter;
        double boosted, flat;
    } cases[] = {{std::make_unique<CLowShelfFilter>(1), 30.0, 15000.0},
                 {std::make_unique<CHighShelfFilter>(1), 15000.0, 30.0}};
    for (auto& c : cases)
        for (const double gain : {6.0, -6.0})
        {
            // The same filter object serves both gains, so it is initialised again before each.
            InitFilter(*c.filter, kBiquadRate, 1, 1);
            SetParams(*c.filter, {{0, 1000.0}, {1, gain}});
            const char* name = c.filter->GetProductInfo().GetName();
            // The shelf frequency is the midpoint in decibels: a gain of 6 reads 3 there, and -6
            // reads -3.
            EXPECT_NEAR(MeasuredGaindB(*c.filter, 1000.0, kBiquadRate), gain / 2.0, 0.02) << name;
            EXPECT_NEAR(CurvedB(*c.filter, 1000.0), gain / 2.0, 1e-6) << name;
            EXPECT_NEAR(CurvedB(*c.filter, c.boosted), gain, 0.1) << name;
            EXPECT_NEAR(CurvedB(*c.filter, c.flat), 0.0, 0.1) << name;
        }
}

TEST(BiquadFilter, GainRampMovesLinearlyInDecibels)
{
    // A steady sine at the peak's centre, the gain ramped from -12 to +12 dB:
    // the level a quarter, half and three quarters through reads -6, 0, +6 dB.
    CPeakFilter peak(1);
    const int samples = 9600;
    InitFilter(peak, kBiquadRate, 1, 1, samples);
    const std::vector<float> sine = Sine(1000.0, kBiquadRate, samples);
    CFilterPropertiesVariations ramp;
    // Parameter 2 ramps across the block while centre and parameter 1 are held, so a change in
    // level comes from the gain alone.
    MakeRampWith(ramp, peak, {{0, 1000.0}, {1, 1.0}}, 2, -12.0, 12.0, samples);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 1, samples, [&](int, int k) { return sine[static_cast<std::size_t>(k)]; });
    FillStreams(out, 1, samples, [](int, int) { return 0.0f; });
    CAudioBlock block{&in, &out, samples, &ramp};
    peak.Process(block);
    const std::vector<float> rendered = Samples(out.GetAt(0));
    for (const auto& [at, dB] : {std::pair{0.25, -6.0}, std::pair{0.5, 0.0}, std::pair{0.75, 6.0}})
    {
        // For 0.25 this is frame 2400. The 48 frames around it span one full cycle of 1 kHz at 48
        // kHz, so the window contains a crest. The gain moves only 24 dB * 48 / 9600 = 0.12 dB
        // within it, which stays inside the tolerance.
        const auto centre = static_cast<std::size_t>(at * samples);
        double level = 0.0;
        for (std::size_t k = centre - 24; k < centre + 24; ++k)
            level = std::max(level, static_cast<double>(std::fabs(rendered[k])));
        // Dividing by 0.5, the amplitude of the input sine, turns the crest into a gain.
        EXPECT_NEAR(20.0 * std::log10(level / 0.5), dB, 0.3) << at;
    }
    // The control point stores the square root of the linear gain, hence 40 and not 20: 12 dB is
    // held as 10^(12/40), about 1.995.
    EXPECT_NEAR(40.0 * std::log10(peak.GetControlPoint().gain), 12.0, 1e-9) << "ends on the target";
}

TEST(BiquadFilter, TwoInputsOneOutputFiltersOneChannel)
{
    CLowShelfFilter shelf(2);
    InitFilter(shelf, kBiquadRate, 2, 1);
    SetParams(shelf, {{0, 1000.0}, {1, 12.0}});
    const auto out = Render(shelf, {Sine(50.0, kBiquadRate, 9600), Sine(50.0, kBiquadRate, 9600)}, 1);
    // The sine lies far below the shelf frequency and so gets the full gain. Comparing it with the
    // RMS of the same sine unfiltered cancels the input's amplitude.
    EXPECT_NEAR(20.0 * std::log10(Rms(out[0], 4800) / Rms(Sine(50.0, kBiquadRate, 9600), 4800)), 12.0, 0.1);
    // The clone is a raw pointer that the caller owns, so it goes straight into a smart pointer.
    std::unique_ptr<IFilter> clone(shelf.Clone());
    EXPECT_STREQ(clone->GetProductInfo().GetName(), "Low Shelf Filter");
}

// Two channels in one filter ------------------------------------------------------

// One block of `input` (per channel, frames start .. start + count - 1)
// through `filter`, written over its input (in place) or into other streams.
std::vector<std::vector<float>> ProcessBlock(IFilter& filter, const std::vector<std::vector<float>>& input,
                                             int start, int count, bool inPlace)
{
    const int channels = static_cast<int>(input.size());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, channels, count,
                [&](int c, int k)
                { return input[static_cast<std::size_t>(c)][static_cast<std::size_t>(start + k)]; });
    // The fill value lies far outside the test signal, so a frame the filter fails to write shows
    // up in the comparison.
    FillStreams(out, channels, count, [](int, int) { return 9.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    if (inPlace)
        block.outputs = &in;
    block.sampleCount = count;
    filter.Process(block);
    std::vector<std::vector<float>> result;
    // Reads through the block and not from out, because in an in-place run the result lies in the
    // input streams.
    for (int c = 0; c < channels; ++c)
        result.push_back(Samples(block.outputs->GetAt(c)));
    return result;
}

// A zero frame through the filter's frame path: its doubles show the
// recursion's state to the last bit, which the float outputs round away.
std::vector<double> ProbeState(IFilter& filter, int channels)
{
    // This is not a passive read: the zero frame advances the recursion by one step. Filters that
    // are to be compared afterwards must be probed equally often and at the same positions.
    std::vector<double> frame(static_cast<std::size_t>(channels), 0.0);
    if (auto* biquad = dynamic_cast<CBiquadFilter*>(&filter))
        biquad->ProcessFrame(frame.data());
    else
        dynamic_cast<CButterworthFilter&>(filter).ProcessFrame(frame.data());
    return frame;
}

// Channels that step together in a stereo filter give, sample for sample and
// state bit for state bit, what a mono filter gives each of them: for every
// biquad class, and for Butterworth cascades of every shape (sections with
// and without the blended last one and the first-order section, and more
// sections than the paired form takes), in place or not, in blocks that do
// and do not split into fours. Channel 0 falls silent early, so that its
// states decay to the flushed values while channel 1 still rings.
TEST(BiquadFilter, TwoChannelsTogetherGiveEachChannelsOwnSamples)
{
    struct CPairCase
    {
        const char* name;
        // Takes the channel count and returns a new filter that the caller must own.
        std::function<IFilter*(int)> make;
        // Parameter values from index 0 on.
        std::vector<double> params;
    };
    // Builds a filter for the given channel count and hands it the case's parameters, so that the
    // stereo filter and its mono counterparts start from identical settings.
    const auto prepared = [](const CPairCase& c, int channels)
    {
        std::unique_ptr<IFilter> filter(c.make(channels));
        InitFilter(*filter, kBiquadRate, channels, channels);
        CFilterProperties properties;
        properties.Resize(CFilterInputDescriptions::Of(*filter));
        // Clearing the flags after the resize leaves only the parameters set below marked as
        // changed.
        properties.ClearChangedFlags();
        for (std::size_t i = 0; i < c.params.size(); ++i)
        {
            properties.GetParamsValues().SetAt(static_cast<int>(i), c.params[i]);
            // The value alone is not enough here: the flag marks the parameter as changed for the
            // update that follows.
            properties.GetChanged(kInputParams).GetAt(static_cast<int>(i)).SetDirty();
        }
        filter->UpdateInputs(properties);
        return filter;
    };
    const auto highPass = [](int n) { return new CButterworthHighPassFilter(n, 20); };
    const auto lowPass = [](int n) { return new CButterworthLowPassFilter(n, 20); };
    // For the Butterworth rows the second value is the order. Order 1 needs the first-order
    // section alone, the odd orders 3 and 11 add it to second-order sections, the even orders 4
    // and 8 do without it, and the fractional 3.5 and 6.25 bring in blending.
    const std::vector<CPairCase> cases = {
        {"peak", [](int n) { return new CPeakFilter(n); }, {3000.0, 0.5, 9.0}},
        {"low shelf", [](int n) { return new CLowShelfFilter(n); }, {8000.0, -12.0}},
        {"high shelf", [](int n) { return new CHighShelfFilter(n); }, {6000.0, 6.0}},
        {"high-pass, order 1", highPass, {6000.0, 1.0}},
        {"high-pass, order 3", highPass, {5000.0, 3.0}},
        {"high-pass, order 3.5", highPass, {5000.0, 3.5}},
        {"low-pass, order 4", lowPass, {9000.0, 4.0}},
        {"low-pass, order 6.25", lowPass, {9000.0, 6.25}},
        {"low-pass, order 8", lowPass, {12000.0, 8.0}},
        {"high-pass, order 11", highPass, {4000.0, 11.0}},
    };
    constexpr int kSamples = 6000;
    std::vector<std::vector<float>> input(2, std::vector<float>(kSamples, 0.0f));
    // A fixed seed makes every run use the same noise, so a failing block can be reproduced.
    std::uint32_t seed = 99;
    for (int k = 0; k < kSamples; ++k)
    {
        // The unsigned product wraps modulo 2^32, which is well defined and part of the generator.
        seed = seed * 1664525u + 1013904223u;
        // The shift keeps 24 bits, which a float holds exactly. Dividing by 2^23 and subtracting 1
        // maps them to -1 up to just below 1: 12582912 becomes 1.5 and then 0.5.
        const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        input[0][static_cast<std::size_t>(k)] = k < 300 ? 0.5f * noise : 0.0f;
        input[1][static_cast<std::size_t>(k)] = 0.3f * std::sin(0.05f * static_cast<float>(k)) + 0.1f * noise;
    }
    for (const CPairCase& c : cases)
        for (const int blockSize : {37, 128})
            for (const bool inPlace : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", blocks of " << blockSize << (inPlace ? ", in place" : ""));
                std::unique_ptr<IFilter> stereo = prepared(c, 2);
                // Each channel gets its own mono filter, since the recursion state must not be
                // shared between them.
                std::unique_ptr<IFilter> mono[2] = {prepared(c, 1), prepared(c, 1)};
                std::vector<float> last(2);
                // The filters live across all blocks, so state carried wrongly over a block
                // boundary shows up in the next one.
                for (int start = 0; start < kSamples; start += blockSize)
                {
                    const int count = std::min(blockSize, kSamples - start);
                    const auto together = ProcessBlock(*stereo, input, start, count, inPlace);
                    // The stereo filter is probed once per block and so is each mono filter below.
                    // The extra zero frame therefore enters all three recursions at the same
                    // position and they remain comparable.
                    const std::vector<double> states = ProbeState(*stereo, 2);
                    for (std::size_t ch = 0; ch < 2; ++ch)
                    {
                        const auto alone = ProcessBlock(*mono[ch], {input[ch]}, start, count, inPlace);
                        // Exact equality is intended: a tolerance would hide differences between
                        // the paired and the single arithmetic.
                        ASSERT_EQ(together[ch], alone[0]) << "channel " << ch << ", block at " << start;
                        ASSERT_EQ(states[ch], ProbeState(*mono[ch], 1)[0])
                            << "channel " << ch << ", block at " << start;
                        last[ch] = together[ch].back();
                    }
                }
                // Confirms that the input exercised the intended case: channel 0 has decayed to
                // exactly zero by the end while channel 1 is still sounding. Without this the
                // comparisons could pass without ever mixing a silent and an active channel.
                EXPECT_EQ(last[0], 0.0f);
                EXPECT_NE(last[1], 0.0f);
            }
}

// sox comparison ------------------------------------------------------------------

void WriteFloatWav(const std::string& path, const std::vector<float>& samples, int rate)
{
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 4);
    file.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header, so 36 of the 44 header bytes count.
    // For 24000 samples that is 96000 + 36 = 96036.
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second: one channel of 4-byte samples, 192000 at 48 kHz. The next two fields are
    // the bytes per frame and the bits per sample.
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(32);
    file.write("data", 4);
    u32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The samples of a mono 32-bit float WAV; empty when the file is not one.
std::vector<float> ReadFloatWav(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Skips the RIFF tag, the size and the WAVE tag; chunks begin after them. A file that cannot
    // be opened gives no data, so the loop never runs and the result is empty.
    std::size_t pos = 12;
    while (pos + 8 <= data.size())
    {
        std::uint32_t size = 0;
        std::memcpy(&size, &data[pos + 4], 4);
        if (std::memcmp(&data[pos], "data", 4) == 0)
        {
            // The declared size is capped by the bytes really present, so the copy cannot run past
            // the buffer when the header claims more. The division drops an incomplete last
            // sample.
            std::vector<float> samples(std::min<std::size_t>(size, data.size() - pos - 8) / 4);
            std::memcpy(samples.data(), &data[pos + 8], samples.size() * 4);
            return samples;
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14. Walking
        // them this way skips whatever is stored ahead of the data chunk.
        pos += 8 + size + (size & 1);
    }
    return {};
}

// Relies on the shell returning a non-zero status when the command cannot be found.
bool SoxAvailable()
{
    return std::system("sox --version > /dev/null 2>&1") == 0;
}

TEST(BiquadFilter, AgreesWithSoxShelvesAndSecondOrderButterworth)
{
    if (!SoxAvailable())
        GTEST_SKIP() << "sox is not installed (Debian package sox); the comparison is skipped";
    // The process id keeps test processes running at the same time out of each other's files.
    const auto folder = std::filesystem::temp_directory_path() / ("orvel-sox-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "in.wav").string();
    const std::string out = (folder / "out.wav").string();

    // A logarithmic sweep from 20 Hz to 20 kHz over half a second.
    const int samples = 24000;
    std::vector<float> sweep(samples);
    for (int k = 0; k < samples; ++k)
    {
        const double t = k / kBiquadRate;
        const double duration = samples / kBiquadRate;
        // The phase is the integral of the frequency 20 * 1000^(t / duration), where 1000 is the
        // ratio of 20 kHz to 20 Hz. Halfway through, the sweep passes about 632 Hz. Using the
        // integral keeps the phase continuous.
        const double phase = 6.283185307179586 * 20.0 * duration / std::log(1000.0) *
                             (std::exp(t / duration * std::log(1000.0)) - 1.0);
        // An amplitude of 0.25 leaves headroom: a 6 dB boost brings it to about 0.5.
        sweep[static_cast<std::size_t>(k)] = static_cast<float>(0.25 * std::sin(phase));
    }
    WriteFloatWav(in, sweep, 48000);

    struct
    {
        std::unique_ptr<IFilter> filter;
        // For the Butterworth rows gain carries the order, because parameter 1 is the slope there.
        // Frequency and gain must match the numbers in the effect text, or the two sides filter
        // differently.
        double frequency, gain;
        std::string effect;
    } cases[] = {
        {std::make_unique<CLowShelfFilter>(1), 300.0, 6.0, "bass 6 300 1s"},
        {std::make_unique<CHighShelfFilter>(1), 3000.0, -6.0, "treble -6 3000 1s"},
        {std::make_unique<CButterworthLowPassFilter>(1, 20), 1000.0, 2.0, "lowpass -2 1000"},
        {std::make_unique<CButterworthHighPassFilter>(1, 20), 1000.0, 2.0, "highpass -2 1000"},
    };
    for (auto& c : cases)
    {
        InitFilter(*c.filter, kBiquadRate, 1, 1);
        SetParams(*c.filter, {{0, c.frequency}, {1, c.gain}});
        const auto ours = Render(*c.filter, {sweep}, 1);
        // Removes the previous case's result, so that a run which writes nothing cannot be
        // compared against old samples.
        std::remove(out.c_str());
        // Dither is switched off with -D and the output is 32-bit float, so neither noise nor
        // integer rounding enters the difference. The quotes keep a path with spaces in one piece.
        const std::string command =
            "sox -q -D '" + in + "' -e floating-point -b 32 '" + out + "' " + c.effect + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<float> theirs = ReadFloatWav(out);
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the
        // sweep's length.
        ASSERT_EQ(theirs.size(), sweep.size()) << c.effect;
        double worst = 0.0;
        for (std::size_t k = 0; k < sweep.size(); ++k)
            worst = std::max(worst, static_cast<double>(std::fabs(ours[0][k] - theirs[k])));
        // Relative to the sweep's amplitude of 0.25 this limit is about -68 dB.
        EXPECT_LT(worst, 1e-4) << c.effect;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
