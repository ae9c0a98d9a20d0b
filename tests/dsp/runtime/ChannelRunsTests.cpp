// Leaf filters take a block without parameter ramps as whole channel runs and
// a block with ramps frame by frame. Both paths must give the same samples:
// each case renders the same signal through two equal filters, one in plain
// blocks, the other in blocks that carry a ramp holding every value where it
// is (so the frame path runs without changing anything), and compares every
// output sample exactly, since both paths do the same arithmetic in the same
// order. The signal ends in a long silence, so that recursive states decay
// through the tiny values that are flushed to 0.

#include "../FilterTestRig.h"

#include "dsp/dynamics/BrickwallLimiter.h"
#include "dsp/dynamics/SimpleDynamics.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/ButterworthFilter.h"
#include "dsp/filters/CombFilter.h"
#include "dsp/filters/Gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using namespace Orvel::Audio::DSP::Filters;
using Orvel::Tests::CStridedStream;
using Orvel::Tests::FillStreams;

constexpr double kRunsRate = 48000.0;
constexpr int kLoud = 3000;
constexpr int kSilent = 20000;
constexpr int kTailBlock = 300;

using CParams = std::vector<std::pair<int, double>>;

struct CStridedStreams : public Orvel::Core::IVector<IAudioStream>
{
    std::vector<CStridedStream> streams;
    int GetCount() const override { return static_cast<int>(streams.size()); }
    const IAudioStream& GetAt(int i) const override { return streams[static_cast<std::size_t>(i)]; }
    IAudioStream& GetAt(int i) override { return streams[static_cast<std::size_t>(i)]; }
};

struct CRunCase
{
    std::string name;
    std::function<IFilter*()> make;
    CParams params;
    int inputs = 1;
    int outputs = 1;
    // Peak of the signal (above 1 drives the limiter).
    double peak = 0.8;
};

// A chord with noise and a level step per channel, then silence.
std::vector<std::vector<float>> TestSignal(int channels, double peak)
{
    std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels));
    std::uint32_t seed = 12345;
    for (int c = 0; c < channels; ++c)
    {
        std::vector<float>& samples = signal[static_cast<std::size_t>(c)];
        samples.assign(kLoud + kSilent, 0.0f);
        for (int k = 0; k < kLoud; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            const double level = k < kLoud / 2 ? peak : 0.1 * peak;
            const double tone = 0.6 * std::sin(0.031 * (c + 1) * k) + 0.3 * std::sin(0.2 * k);
            samples[static_cast<std::size_t>(k)] = static_cast<float>(level * (tone + 0.1 * noise));
        }
    }
    return signal;
}

// Renders in blocks of `blockSize`; with `ramped`, every block carries a ramp
// from and to `params`. With `interleaved`, the streams are channels of one
// interleaved buffer (stride = channel count).
std::vector<std::vector<float>> RenderRuns(IFilter& filter, const CRunCase& test, int blockSize, bool ramped,
                                       bool interleaved)
{
    const std::vector<std::vector<float>> signal = TestSignal(test.inputs, test.peak);
    // The long tail once, in the largest blocks; the smaller blocks, which
    // cost more per sample, show their boundaries on the loud part, single
    // samples on its start.
    const int total =
        blockSize >= kTailBlock ? static_cast<int>(signal.front().size()) : (blockSize > 1 ? kLoud : 400);
    std::vector<std::vector<float>> result(static_cast<std::size_t>(test.outputs));
    CFilterPropertiesVariations ramp;
    if (ramped)
    {
        ramp.InitFromFilter(filter, 1);
        for (const auto& [index, value] : test.params)
        {
            ramp.GetStartRecord().GetParamsValues().SetAt(index, value);
            ramp.GetEndRecord().GetParamsValues().SetAt(index, value);
        }
    }
    std::vector<float> inBuffer(static_cast<std::size_t>(blockSize * test.inputs));
    std::vector<float> outBuffer(static_cast<std::size_t>(blockSize * test.outputs));
    for (int start = 0; start < total; start += blockSize)
    {
        const int count = std::min(blockSize, total - start);
        auto input = [&](int c, int k)
        { return signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(start + k)]; };
        CDynamicAudioStreams ownedIn, ownedOut;
        CStridedStreams viewsIn, viewsOut;
        CAudioBlock block;
        block.sampleCount = count;
        if (interleaved)
        {
            for (int k = 0; k < count; ++k)
                for (int c = 0; c < test.inputs; ++c)
                    inBuffer[static_cast<std::size_t>(k * test.inputs + c)] = input(c, k);
            std::fill(outBuffer.begin(), outBuffer.end(), -5.0f);
            for (int c = 0; c < test.inputs; ++c)
                viewsIn.streams.emplace_back(inBuffer.data() + c, count, test.inputs);
            for (int c = 0; c < test.outputs; ++c)
                viewsOut.streams.emplace_back(outBuffer.data() + c, count, test.outputs);
            block.inputs = &viewsIn;
            block.outputs = &viewsOut;
        }
        else
        {
            FillStreams(ownedIn, test.inputs, count, input);
            FillStreams(ownedOut, test.outputs, count, [](int, int) { return -5.0f; });
            block.inputs = &ownedIn;
            block.outputs = &ownedOut;
        }
        if (ramped)
        {
            for (const auto& [index, value] : test.params)
                ramp.GetEndRecord().GetChanged(kInputParams).GetAt(index).SetDirty();
            ramp.ComputeRamps(count, nullptr, nullptr);
            block.variations = &ramp;
        }
        filter.Process(block);
        for (int c = 0; c < test.outputs; ++c)
        {
            const std::vector<float> part = Orvel::Tests::Samples(block.outputs->GetAt(c));
            result[static_cast<std::size_t>(c)].insert(result[static_cast<std::size_t>(c)].end(),
                                                       part.begin(), part.end());
        }
    }
    return result;
}

std::unique_ptr<IFilter> Prepared(const CRunCase& test)
{
    std::unique_ptr<IFilter> filter(test.make());
    Orvel::Tests::InitFilter(*filter, kRunsRate, test.inputs, test.outputs);
    Orvel::Tests::SetParams(*filter, test.params);
    return filter;
}

std::vector<CRunCase> Cases()
{
    CGainSettings gain3;
    gain3.channelCount = 3;
    CSimpleDynamicsSettings stereo;
    stereo.channelCount = 2;
    CSimpleDynamicsSettings three;
    three.channelCount = 3;
    CBrickwallLimiterSettings limiter;
    limiter.channelCount = 2;
    return {
        {"gain mono", [] { return new CGain(); }, {{0, -6.0}}, 1, 1},
        {"gain three channels", [gain3] { return new CGain(gain3); }, {{0, 7.5}}, 3, 3},
        {"peak", [] { return new CPeakFilter(2); }, {{0, 1000.0}, {1, 1.0}, {2, 12.0}}, 2, 2},
        {"peak, extra output", [] { return new CPeakFilter(2); }, {{0, 300.0}, {1, 0.3}, {2, -9.0}}, 1, 2},
        {"low shelf", [] { return new CLowShelfFilter(1); }, {{0, 200.0}, {1, 9.0}}, 1, 1},
        {"high shelf", [] { return new CHighShelfFilter(3); }, {{0, 5000.0}, {1, -12.0}}, 3, 3},
        {"Butterworth low-pass, order 8",
         [] { return new CButterworthLowPassFilter(2, 8); },
         {{0, 700.0}, {1, 8.0}},
         2,
         2},
        {"Butterworth high-pass, order 3.5",
         [] { return new CButterworthHighPassFilter(1, 8); },
         {{0, 2000.0}, {1, 3.5}},
         1,
         1},
        {"Butterworth low-pass, order 5",
         [] { return new CButterworthLowPassFilter(3, 8); },
         {{0, 3000.0}, {1, 5.0}},
         3,
         3},
        {"comb", [] { return new CCombFilter(2); }, {{0, 440.0}, {1, 70.0}}, 2, 2},
        {"comb, negative mix", [] { return new CCombFilter(1); }, {{0, 95.0}, {1, -100.0}}, 1, 1},
        {"gate",
         [stereo] { return new CSimpleGate(stereo); },
         {{0, -20.0}, {1, 4.0}, {2, 1.0}, {3, 50.0}},
         2,
         2},
        {"compressor",
         [stereo] { return new CSimpleCompressor(stereo); },
         {{0, -24.0}, {1, 0.25}, {2, 1.5}, {3, 100.0}},
         2,
         2},
        {"compressor, three channels",
         [three] { return new CSimpleCompressor(three); },
         {{0, -30.0}, {1, 0.5}, {2, 0.0}, {3, 20.0}},
         3,
         3},
        {"limiter", [limiter] { return new CBrickwallLimiter(limiter); }, {{0, 50.0}, {1, 6.0}}, 2, 2, 1.6},
    };
}

TEST(ChannelRuns, GiveTheSamplesOfTheFramePath)
{
    for (const CRunCase& test : Cases())
        for (const int blockSize : {1, 37, kTailBlock})
            for (const bool interleaved : {false, true})
            {
                SCOPED_TRACE(test.name + ", blocks of " + std::to_string(blockSize) +
                             (interleaved ? ", interleaved" : ""));
                std::unique_ptr<IFilter> runs = Prepared(test);
                std::unique_ptr<IFilter> frames = Prepared(test);
                const auto byRuns = RenderRuns(*runs, test, blockSize, false, interleaved);
                const auto byFrames = RenderRuns(*frames, test, blockSize, true, interleaved);
                ASSERT_EQ(byRuns.size(), byFrames.size());
                for (std::size_t c = 0; c < byRuns.size(); ++c)
                    ASSERT_EQ(byRuns[c], byFrames[c]) << "output " << c;
                // The comparison means something: the first output carries
                // signal, and a whole tail ends in exact zeros.
                EXPECT_GT(Orvel::Tests::Rms(byRuns[0], 0), 1e-3);
                if (byRuns[0].size() > kLoud)
                {
                    EXPECT_EQ(byRuns[0].back(), 0.0f);
                }
            }
}

} // namespace

namespace
{

// Runs see a stream without a buffer as they see it frame by frame: an input
// reads as silence, an output is skipped, the other channels go on as usual.
TEST(ChannelRuns, StreamsWithoutBuffersReadAsSilenceAndAreSkipped)
{
    std::vector<float> input(64);
    for (std::size_t k = 0; k < input.size(); ++k)
        input[k] = static_cast<float>(std::sin(0.3 * static_cast<double>(k)));
    CGainSettings stereo;
    stereo.channelCount = 2;
    const CRunCase cases[] = {
        {"gain", [stereo] { return new CGain(stereo); }, {{0, -6.0}}, 2, 2},
        {"peak", [] { return new CPeakFilter(2); }, {{0, 1000.0}, {1, 1.0}, {2, 12.0}}, 2, 2}};
    for (const CRunCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Both channels with buffers, for reference.
        std::vector<float> reference0(64), reference1(64);
        {
            std::unique_ptr<IFilter> filter = Prepared(test);
            CStridedStreams in, out;
            in.streams = {CStridedStream(input.data(), 64, 1), CStridedStream(input.data(), 64, 1)};
            out.streams = {CStridedStream(reference0.data(), 64, 1),
                           CStridedStream(reference1.data(), 64, 1)};
            CAudioBlock block{&in, &out, 64};
            filter->Process(block);
        }
        // Channel 0 without an input buffer, channel 1 without an output buffer.
        std::vector<float> silent(64, 7.0f);
        {
            std::unique_ptr<IFilter> filter = Prepared(test);
            CStridedStreams in, out;
            in.streams = {CStridedStream(nullptr, 64, 1), CStridedStream(input.data(), 64, 1)};
            out.streams = {CStridedStream(silent.data(), 64, 1), CStridedStream(nullptr, 64, 1)};
            CAudioBlock block{&in, &out, 64};
            filter->Process(block);
        }
        EXPECT_EQ(silent, std::vector<float>(64, 0.0f));
        // Channel 1 written, beside a channel 0 whose output is skipped.
        std::vector<float> written(64, 7.0f);
        {
            std::unique_ptr<IFilter> filter = Prepared(test);
            CStridedStreams in, out;
            in.streams = {CStridedStream(input.data(), 64, 1), CStridedStream(input.data(), 64, 1)};
            out.streams = {CStridedStream(nullptr, 64, 1), CStridedStream(written.data(), 64, 1)};
            CAudioBlock block{&in, &out, 64};
            filter->Process(block);
        }
        EXPECT_EQ(written, reference1);
        EXPECT_EQ(reference0, reference1);
        EXPECT_GT(Orvel::Tests::Rms(written, 0), 0.1);
    }
}

} // namespace

namespace
{

// Channels that step together must still read what the channel order gives
// them: here channel 1 reads channel 0's output one sample ahead, so it sees
// all of channel 0's output, as when the channels run one after the other.
TEST(ChannelRuns, AChannelReadingAnotherChannelsOutputSeesItWhole)
{
    constexpr int kCount = 64;
    std::vector<float> input(kCount);
    for (int k = 0; k < kCount; ++k)
        input[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(0.3 * k));
    const CRunCase stereo{
        "peak", [] { return new CPeakFilter(2); }, {{0, 1000.0}, {1, 1.0}, {2, 12.0}}, 2, 2};
    const CRunCase mono{"peak", [] { return new CPeakFilter(1); }, {{0, 1000.0}, {1, 1.0}, {2, 12.0}}, 1, 1};
    auto runMono = [&](std::vector<float> samples)
    {
        std::unique_ptr<IFilter> filter = Prepared(mono);
        CStridedStreams in, out;
        in.streams = {CStridedStream(samples.data(), kCount, 1)};
        out.streams = {CStridedStream(samples.data(), kCount, 1)};
        CAudioBlock block{&in, &out, kCount};
        filter->Process(block);
        return samples;
    };

    // Channel 0 writes into shared[0..63]; channel 1 reads shared[1..64].
    std::vector<float> shared(kCount + 1, 0.5f);
    std::vector<float> second(kCount, 7.0f);
    {
        std::unique_ptr<IFilter> filter = Prepared(stereo);
        CStridedStreams in, out;
        in.streams = {CStridedStream(input.data(), kCount, 1), CStridedStream(shared.data() + 1, kCount, 1)};
        out.streams = {CStridedStream(shared.data(), kCount, 1), CStridedStream(second.data(), kCount, 1)};
        CAudioBlock block{&in, &out, kCount};
        filter->Process(block);
    }
    const std::vector<float> first = runMono(input);
    std::vector<float> secondInput(first.begin() + 1, first.end());
    secondInput.push_back(0.5f);
    EXPECT_EQ(std::vector<float>(shared.begin(), shared.end() - 1), first);
    EXPECT_EQ(second, runMono(secondInput));
    EXPECT_GT(Orvel::Tests::Rms(second, 0), 0.1);
}

} // namespace
