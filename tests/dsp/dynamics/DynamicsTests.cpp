// The brickwall limiter, gate and compressor on rendered signals: ceilings,
// knees, ratios, linked channels, release ballistics, in-block ramps, tails
// and the published gain reduction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "../DSPTestStreams.h"
#include "dsp/dynamics/BrickwallLimiter.h"
#include "dsp/dynamics/LinkedGainRuns.h"
#include "dsp/dynamics/SimpleDynamics.h"

namespace
{
using namespace Orvel::Audio::DSP;
using namespace Orvel::Audio::DSP::Filters;
using Orvel::Tests::FillStreams;
using Orvel::Tests::Samples;

constexpr double kDynamicsRate = 48000.0;

void Initialise(IFilter& filter, int channels, int blockSize)
{
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = blockSize;
    config.inputChannels = channels;
    config.outputChannels = channels;
    filter.Init(kDynamicsRate, config);
}

// Pushes every parameter: the given (index, value) pairs, defaults elsewhere.
void SetParams(IFilter& filter, std::initializer_list<std::pair<int, double>> values)
{
    CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    for (const auto& [index, value] : values)
        inputs.GetParamsValues().SetAt(index, value);
    filter.UpdateInputs(inputs);
}

// Renders `samples` samples of value(c, k) through the filter in one block.
std::vector<std::vector<float>> RenderDynamics(IFilter& filter, int channels, int samples,
                                       const std::function<float(int, int)>& value,
                                       const IConstFilterPropertiesVariations* variations = nullptr)
{
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, channels, samples, value);
    FillStreams(out, channels, samples, [](int, int) { return 9.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = samples;
    block.variations = variations;
    filter.Process(block);
    std::vector<std::vector<float>> result;
    for (int c = 0; c < channels; ++c)
        result.push_back(Samples(out.GetAt(c)));
    return result;
}

CBrickwallLimiter MakeLimiter(int channels, bool privateOutputs = false)
{
    CBrickwallLimiterSettings settings;
    settings.channelCount = channels;
    settings.privateOutputs = privateOutputs;
    CBrickwallLimiter limiter(settings);
    Initialise(limiter, channels, 1 << 17);
    return limiter;
}

float Square(int, int k)
{
    return (k / 50) % 2 == 0 ? 2.0f : -2.0f;
}

TEST(BrickwallLimiterTest, HardKneeHoldsAFullScaleSquareAtExactlyOne)
{
    CBrickwallLimiter limiter = MakeLimiter(1);
    const auto out = RenderDynamics(limiter, 1, 4800, Square);
    for (std::size_t k = 0; k < out[0].size(); ++k)
        ASSERT_EQ(std::fabs(out[0][k]), 1.0f) << k;

    CBrickwallLimiter fresh = MakeLimiter(1);
    const auto sine = [](int, int k) { return 0.9f * std::sin(0.05f * static_cast<float>(k)); };
    const auto passed = RenderDynamics(fresh, 1, 4800, sine);
    for (int k = 0; k < 4800; ++k)
        ASSERT_EQ(passed[0][static_cast<std::size_t>(k)], sine(0, k)) << k;
}

TEST(BrickwallLimiterTest, SoftKneeBendsBelowTheCeiling)
{
    struct SCase
    {
        float level, expected;
    };
    // Knee 6 dB: p = 0.501, out = a - (a - p)^2 / (4 (1 - p)) up to 2 - p.
    const double p = std::pow(10.0, -6.0 / 20.0);
    const auto knee = [p](double a) { return static_cast<float>(a - (a - p) * (a - p) / (4.0 * (1.0 - p))); };
    const SCase cases[] = {{0.4f, 0.4f}, {0.7f, knee(0.7)}, {1.2f, knee(1.2)}, {1.5f, 1.0f}, {3.0f, 1.0f}};
    EXPECT_NEAR(knee(0.7), 0.680, 0.0005);
    for (const SCase& c : cases)
    {
        CBrickwallLimiter limiter = MakeLimiter(1);
        SetParams(limiter, {{1, 6.0}});
        const auto out = RenderDynamics(limiter, 1, 256, [&](int, int) { return c.level; });
        EXPECT_NEAR(out[0].back(), c.expected, 1e-6) << c.level;
        EXPECT_LE(out[0].back(), 1.0f);
    }
}

TEST(BrickwallLimiterTest, ReleaseFollowsTheDecayTime)
{
    // Decay 0: every sample above the ceiling is brought to exactly 1.
    CBrickwallLimiter instant = MakeLimiter(1);
    SetParams(instant, {{0, 0.0}});
    const float levels[] = {3.0f, -1.5f, 0.5f, 2.5f, 0.25f};
    const auto out = RenderDynamics(instant, 1, 5, [&](int, int k) { return levels[k]; });
    const std::vector<float> expected = {1.0f, -1.0f, 0.5f, 1.0f, 0.25f};
    EXPECT_EQ(out[0], expected);

    // Decay 800 ms at 48 kHz: the distance to the input falls 20 dB in 38400 samples.
    CBrickwallLimiter limiter = MakeLimiter(1);
    EXPECT_EQ(limiter.GetTailSize(), 153600);
    const int drop = 100;
    const auto released = RenderDynamics(limiter, 1, drop + 38400, [](int, int k) { return k < drop ? 4.0f : 0.9f; });
    const double level = 0.9 + (4.0 - 0.9) * 0.1;
    EXPECT_NEAR(released[0][drop + 38399], 0.9 / level, 1e-5);
    EXPECT_NEAR(released[0][drop], 0.9 / 4.0, 1e-4);
}

TEST(BrickwallLimiterTest, LinksChannelsAndPublishesAttenuation)
{
    CBrickwallLimiter limiter = MakeLimiter(2, true);
    EXPECT_EQ(limiter.GetOutputParams().GetCount(), 0);
    ASSERT_EQ(limiter.GetPrivateOutputParams().GetCount(), 1);
    EXPECT_STREQ(limiter.GetPrivateOutputParams().GetAt(0).GetName(), "Attenuation");
    const auto out = RenderDynamics(limiter, 2, 64, [](int c, int) { return c == 0 ? 2.0f : 0.5f; });
    EXPECT_EQ(out[0].back(), 1.0f);
    EXPECT_EQ(out[1].back(), 0.25f);

    limiter.UpdateOutputParams();
    EXPECT_NEAR(limiter.GetPrivateOutputParamsValues().GetAt(0), -6.0206, 1e-3);
    const std::unique_ptr<IFilter> clone(limiter.Clone());
    limiter.Reset();
    limiter.UpdateOutputParams();
    EXPECT_EQ(limiter.GetPrivateOutputParamsValues().GetAt(0), 0.0);

    // The clone keeps the detector state and goes on limiting alike.
    const auto cloned = RenderDynamics(*clone, 2, 4, [](int c, int) { return c == 0 ? 1.0f : 0.5f; });
    EXPECT_NEAR(cloned[0].back(), 0.5f, 1e-3);

    CBrickwallLimiter publicOutputs = MakeLimiter(1);
    EXPECT_EQ(publicOutputs.GetOutputParams().GetCount(), 1);
    RenderDynamics(publicOutputs, 1, 8, [](int, int) { return 4.0f; });
    publicOutputs.UpdateOutputParams();
    EXPECT_NEAR(publicOutputs.GetOutputParamsValues().GetAt(0), -12.04, 0.01);
}

// The gains reach the samples two at a time; each sample must come out as
// the scalar form gives it: products flushed below 2^-1021, floats flushed
// below the smallest normal float, NaN and infinities kept, an odd tail.
TEST(LinkedGainRunsTest, GainsScaleEverySampleAsTheScalarForm)
{
    struct SCase
    {
        float in;
        double gain;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float smallest = std::numeric_limits<float>::min();
    const SCase cases[] = {{0.5f, 0.25},     {-0.75f, 1.0},     {1e-42f, 1.0},     {smallest, 0.999},
                           {-smallest, 2.0}, {1e-30f, 1e-290},  {-1e-30f, 1e-280}, {0.3f, 0.0},
                           {-0.0f, 0.5},     {nan, 0.5},        {infinity, 0.5},   {-infinity, 0.0},
                           {0.1f, 1e-300},   {0.7f, 1.0 / 3.0}, {3e-38f, 0.2}};
    constexpr int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    static_assert(n % 2 == 1, "the last sample takes the tail");
    float in[n];
    double gains[n];
    for (int k = 0; k < n; ++k)
    {
        in[k] = cases[k].in;
        gains[k] = cases[k].gain;
    }
    const auto bits = [](float x)
    {
        std::uint32_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    // Both forms where the processor has AVX2 (four lanes, then two, then one).
    for (const bool avx2 : {false, ProcessorHasAvx2()})
    {
        SCOPED_TRACE(avx2 ? "AVX2" : "SSE2");
        float out[n];
        Detail::ApplyGains(in, out, gains, n, avx2);
        float inPlace[n];
        std::memcpy(inPlace, in, sizeof in);
        Detail::ApplyGains(inPlace, inPlace, gains, n, avx2);
        for (int k = 0; k < n; ++k)
        {
            const float expected = Detail::FlushToZero(
                static_cast<float>(Algorithm::FlushTiny(static_cast<double>(cases[k].in) * cases[k].gain)));
            EXPECT_EQ(bits(out[k]), bits(expected)) << cases[k].in << " x " << cases[k].gain;
            EXPECT_EQ(bits(inPlace[k]), bits(expected))
                << "in place, " << cases[k].in << " x " << cases[k].gain;
        }
    }
    float out[n];
    Detail::ApplyGains(in, out, gains, n, false);
    EXPECT_EQ(bits(out[2]), 0u) << "a subnormal input is written as +0";
    EXPECT_EQ(bits(out[5]), 0u) << "a product below 2^-1021 is written as +0";
    EXPECT_TRUE(std::isnan(out[9]));
}

// The linked detector's loudest level per sample, in both builds of the
// follower loop (the AVX2 one where the processor has it), is the loudest
// of the select form's levels, to the last bit, with the detector's states
// left as the select form leaves them: one and two channels (the second
// interleaved, stride 2), with and without a hold time, into tiny levels.
TEST(LinkedGainRunsTest, LoudestLevelsAreThoseOfTheSelectForm)
{
    constexpr int kSamples = 20000;
    std::vector<float> interleaved(2 * kSamples);
    std::uint32_t seed = 77;
    for (int k = 0; k < kSamples; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        const float envelope = k < 3000 ? 1.2f : (k < 5000 ? 0.05f : 0.0f);
        interleaved[2 * static_cast<std::size_t>(k)] = envelope * noise;
        interleaved[2 * static_cast<std::size_t>(k) + 1] = 0.5f * envelope * std::sin(0.01f * k);
    }
    struct SCase
    {
        int channels;
        double attack;
        int hold;
        double release;
    };
    const SCase cases[] = {{2, 96.0, 0, 40.0}, {2, 0.0, 30, 20.0}, {1, 10.0, 0, 15.0}, {1, 0.0, 5, 30.0}};
    for (const SCase& c : cases)
        for (const bool avx2 : {false, ProcessorHasAvx2()})
        {
            SCOPED_TRACE(testing::Message()
                         << c.channels << " channels, hold " << c.hold << (avx2 ? ", AVX2" : ""));
            Algorithm::MultiChannelEnvelopeProc detector(c.channels);
            detector.SetTimes(c.attack, c.hold, c.release);
            Algorithm::MultiChannelEnvelopeProc reference = detector;
            CChannelRun runs[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                runs[ch].input = interleaved.data() + ch;
                runs[ch].inputStride = 2;
            }
            double loudest[64];
            for (int done = 0; done < kSamples; done += 64)
            {
                // The last piece is a short one.
                const int piece = std::min(64, kSamples - done);
                if (c.channels == 2)
                    Detail::FollowPiece<2>(detector, runs, done, piece, loudest, avx2);
                else
                    Detail::FollowPiece<1>(detector, runs, done, piece, loudest, avx2);
                for (int k = 0; k < piece; ++k)
                {
                    double most = 0.0;
                    for (int ch = 0; ch < c.channels; ++ch)
                    {
                        const double x = interleaved[2 * static_cast<std::size_t>(done + k) + ch];
                        const double level = reference.FollowSelect(
                            reference.channels[static_cast<std::size_t>(ch)], std::fabs(x));
                        most = level > most ? level : most;
                    }
                    ASSERT_EQ(loudest[k], most) << "sample " << done + k;
                }
            }
            for (std::size_t ch = 0; ch < detector.channels.size(); ++ch)
            {
                EXPECT_EQ(detector.channels[ch].level, reference.channels[ch].level);
                EXPECT_EQ(detector.channels[ch].holdCounter, reference.channels[ch].holdCounter);
                EXPECT_EQ(detector.channels[ch].overload, reference.channels[ch].overload);
            }
            EXPECT_EQ(detector.channels[0].level, 0.0) << "the silence ends in an exact 0";
        }
}

template <class Filter>
Filter MakeDynamics(int channels, std::initializer_list<std::pair<int, double>> values)
{
    CSimpleDynamicsSettings settings;
    settings.channelCount = channels;
    Filter filter(settings);
    Initialise(filter, channels, 1 << 16);
    SetParams(filter, values);
    return filter;
}

double GainReduction(IFilter& filter)
{
    filter.UpdateOutputParams();
    return filter.GetPrivateOutputParamsValues().GetAt(0);
}

TEST(SimpleGateTest, ExpandsBelowTheThresholdByTheRatio)
{
    // 40 dB below a -60 dB threshold with ratio 2 comes out 80 dB below it.
    CSimpleGate gate = MakeDynamics<CSimpleGate>(1, {{0, -60.0}, {1, 2.0}, {2, 0.0}});
    const auto out = RenderDynamics(gate, 1, 512, [](int, int) { return 1e-5f; });
    EXPECT_NEAR(out[0].back(), 1e-7, 1e-12);
    EXPECT_NEAR(GainReduction(gate), -40.0, 1e-3);

    CSimpleGate unity = MakeDynamics<CSimpleGate>(1, {{0, -20.0}, {1, 1.0}, {2, 0.0}});
    const auto sine = [](int, int k) { return 0.05f * std::sin(0.01f * static_cast<float>(k)); };
    const auto passed = RenderDynamics(unity, 1, 2000, sine);
    for (int k = 0; k < 2000; ++k)
        ASSERT_EQ(passed[0][static_cast<std::size_t>(k)], sine(0, k)) << k;
    EXPECT_EQ(GainReduction(unity), 0.0);

    // The reduction is shown down to -60 dB only; Reset releases it.
    CSimpleGate deep = MakeDynamics<CSimpleGate>(1, {{0, 0.0}, {1, 30.0}, {2, 0.0}});
    RenderDynamics(deep, 1, 64, [](int, int) { return 0.01f; });
    EXPECT_EQ(GainReduction(deep), -60.0);
    deep.Reset();
    EXPECT_EQ(GainReduction(deep), 0.0);
    ASSERT_EQ(deep.GetPrivateOutputParams().GetCount(), 1);
    EXPECT_STREQ(deep.GetPrivateOutputParams().GetAt(0).GetName(), "GR");
}

TEST(SimpleCompressorTest, CompressesAboveTheThresholdAndLinksChannels)
{
    CSimpleCompressor compressor = MakeDynamics<CSimpleCompressor>(2, {{0, -20.0}, {1, 0.25}, {2, 0.0}});
    const auto out = RenderDynamics(compressor, 2, 512, [](int c, int) { return c == 0 ? 1.0f : 0.01f; });
    const double gain = std::pow(10.0, -15.0 / 20.0);
    EXPECT_NEAR(out[0].back(), gain, 1e-6);
    EXPECT_NEAR(out[1].back(), 0.01 * gain, 1e-8); // the quiet channel gets the same gain
    EXPECT_NEAR(GainReduction(compressor), -15.0, 1e-6);
    EXPECT_EQ(compressor.GetTailSize(), 76800);

    CSimpleCompressor limiting = MakeDynamics<CSimpleCompressor>(1, {{0, -20.0}, {1, 0.0}, {2, 0.0}});
    for (float level : {0.2f, 0.5f, 1.0f})
    {
        const auto held = RenderDynamics(limiting, 1, 64, [&](int, int) { return level; });
        EXPECT_NEAR(held[0].back(), 0.1, 1e-6) << level;
    }
    const auto below = RenderDynamics(limiting, 1, 64, [](int, int) { return 0.05f; });
    EXPECT_LT(below[0].back(), 0.05f); // still releasing from the louder level
}

// The compressor's gain law against (a / t)^e by std::pow, the formula it
// stands in for: within 1e-10 relative over the knobs' ranges (thresholds
// -60 to 0 dB, slopes 0 to 1, levels from the threshold to 1e12 above it),
// exactly 1 at or below the threshold, for a NaN level and at 1:1; beyond
// the lane power's range (an infinite level, a threshold of 0) std::pow's
// own result. The piece form gives the scalar form's bits, in every lane
// and in the tail.
TEST(SimpleCompressorTest, GainLawFollowsThePowerFormula)
{
    std::vector<double> levels;
    std::vector<double> thresholds;
    std::vector<double> exponents;
    for (double thresholdDb = -60.0; thresholdDb <= 0.0; thresholdDb += 7.5)
        for (double slope : {0.0, 0.05, 0.25, 1.0 / 3.0, 0.5, 0.8, 0.999, 1.0})
            for (double above = -1.0; above < 12.0; above += 0.0137)
            {
                const double t = std::pow(10.0, thresholdDb / 20.0);
                levels.push_back(t * std::pow(10.0, above));
                thresholds.push_back(t);
                exponents.push_back(slope - 1.0);
            }
    int compressed = 0;
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        const double a = levels[k];
        const double t = thresholds[k];
        const double e = exponents[k];
        const double gain = SCompressorLaw::Gain(a, t, e);
        if (a > t)
        {
            const double exact = std::pow(a / t, e);
            ASSERT_LE(std::fabs(gain - exact), 1e-10 * exact) << a << " over " << t << ", exponent " << e;
            compressed += e != 0.0 ? 1 : 0;
        }
        else
        {
            ASSERT_EQ(gain, 1.0) << a << " at or below " << t;
        }
        if (e == 0.0)
        {
            ASSERT_EQ(gain, 1.0) << "1:1 leaves " << a << " unchanged";
        }
    }
    EXPECT_GT(compressed, 50000);

    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SCompressorLaw::Gain(nan, 0.1, -0.75), 1.0);
    EXPECT_EQ(SCompressorLaw::Gain(infinity, 0.1, -0.75), 0.0);
    EXPECT_EQ(SCompressorLaw::Gain(infinity, 0.1, 0.0), 1.0);
    EXPECT_EQ(SCompressorLaw::Gain(0.5, 0.0, -0.5), 0.0);
    EXPECT_EQ(SCompressorLaw::Gain(1e31, 1.0, -0.5), std::pow(1e31, -0.5));

    // Pieces of every length up to 9 (the lanes and the tail), one exponent
    // per piece, with the special levels among the ordinary ones.
    std::vector<double> mixed(levels.begin(), levels.begin() + 300);
    mixed[3] = infinity;
    mixed[10] = nan;
    mixed[17] = 0.0;
    mixed[22] = -1.0;
    for (const double e : {-0.75, 0.0, -1.0})
        for (int length = 1; length <= 9; ++length)
            for (std::size_t start = 0; start + static_cast<std::size_t>(length) <= mixed.size(); start += 37)
            {
                double gains[9];
                SCompressorLaw::Gains(mixed.data() + start, gains, length, 0.1, e);
                for (int k = 0; k < length; ++k)
                {
                    const double expected = SCompressorLaw::Gain(mixed[start + static_cast<std::size_t>(k)], 0.1, e);
                    std::uint64_t got = 0;
                    std::uint64_t want = 0;
                    std::memcpy(&got, &gains[k], sizeof got);
                    std::memcpy(&want, &expected, sizeof want);
                    ASSERT_EQ(got, want) << "level " << mixed[start + static_cast<std::size_t>(k)] << ", exponent "
                                         << e << ", piece of " << length;
                }
            }
}

TEST(SimpleCompressorTest, AttackGlidesAndRampsEndOnTheirTarget)
{
    // Attack 1 ms = 48 samples: the detector covers 90 % of a step in that time.
    CSimpleCompressor slow = MakeDynamics<CSimpleCompressor>(1, {{0, -20.0}, {1, 0.0}, {2, 1.0}});
    const auto attack = RenderDynamics(slow, 1, 48, [](int, int) { return 1.0f; });
    EXPECT_GT(attack[0][0], 0.5f);
    EXPECT_NEAR(attack[0][47], 0.1 / 0.9, 1e-6); // detector at 0.9, held down to the threshold

    // A threshold ramp from -20 dB to 0 dB with ratio 0 lifts the held level sample by sample.
    CSimpleCompressor ramped = MakeDynamics<CSimpleCompressor>(1, {{0, -20.0}, {1, 0.0}, {2, 0.0}});
    CFilterPropertiesVariations variations;
    variations.InitFromFilter(ramped, 1);
    for (CFilterProperties* record : {&variations.GetStartRecord(), &variations.GetEndRecord()})
    {
        record->GetParamsValues().SetAt(1, 0.0);
        record->GetParamsValues().SetAt(2, 0.0);
    }
    variations.GetStartRecord().GetParamsValues().SetAt(0, -20.0);
    variations.GetEndRecord().GetParamsValues().SetAt(0, 0.0);
    variations.GetEndRecord().GetChanged(kInputParams).GetAt(0).SetDirty();
    variations.ComputeRamps(1000, nullptr, nullptr);
    const auto out = RenderDynamics(
        ramped, 1, 1000, [](int, int) { return 2.0f; }, &variations);
    EXPECT_NEAR(out[0][0], 0.1, 1e-3);
    for (std::size_t k = 1; k < out[0].size(); ++k)
        ASSERT_GE(out[0][k], out[0][k - 1]) << k;
    EXPECT_NEAR(out[0].back(), 1.0, 0.01);
    // After the block the end values hold exactly.
    const auto after = RenderDynamics(ramped, 1, 8, [](int, int) { return 2.0f; });
    EXPECT_NEAR(after[0].back(), 1.0, 1e-6);
}

TEST(SimpleDynamicsTest, DescribeTheirParameters)
{
    const CSimpleGate gate;
    const CSimpleCompressor compressor;
    ASSERT_EQ(gate.GetInputParams().GetCount(), 4);
    ASSERT_EQ(compressor.GetInputParams().GetCount(), 4);
    const char* names[] = {"Threshold", "Ratio", "Attack", "Release"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(gate.GetInputParams().GetAt(i).GetName(), names[i]);
        EXPECT_STREQ(compressor.GetInputParams().GetAt(i).GetName(), names[i]);
    }
    EXPECT_EQ(gate.GetInputParams().GetAt(0).GetDefault(), -60.0);
    EXPECT_EQ(compressor.GetInputParams().GetAt(0).GetMin(), -60.0);
    // The compressor's ratio knob runs backwards: 1:1 at position 0.
    const auto& ratio = compressor.GetInputParams().GetAt(1);
    EXPECT_EQ(ratio.GetPositionMapper().ValueToPosition(1.0), 0.0);
    EXPECT_EQ(ratio.GetPositionMapper().ValueToPosition(0.0), 1.0);
    char* text = nullptr;
    ratio.GetValueToText().ValueToText(0.25, &text);
    const std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(text, "4.00:1");
    EXPECT_STREQ(gate.GetProductInfo().GetName(), "Gate");
    EXPECT_STREQ(compressor.GetProductInfo().GetName(), "Compressor");
}

} // namespace
