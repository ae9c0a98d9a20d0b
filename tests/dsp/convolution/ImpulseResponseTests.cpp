/*
 * Checks how an impulse response is edited, normalised, resampled and partitioned before
 * convolution. Synthetic channels from a small generator go through PrepareImpulseResponse with
 * one or two settings changed from their defaults, and the result is read back through its stride
 * and compared with a closed formula or a hand-computed factor. The result either owns an edited
 * copy or points at the caller's data, so sources are declared before the results that may refer
 * to them. The last test feeds planned block sizes to the real convolver, tying the plan to the
 * stages that are actually built.
 */
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP::Filters;

// `channels` channels of `n` samples at `rate`, sample i of channel c = value(c, i).
CAudioData MakeData(int channels, int n, double rate, const std::function<float(int, int)>& value)
{
    CAudioData data(channels, rate, static_cast<std::uint64_t>(n));
    for (int c = 0; c < channels; ++c)
    {
        // Asks for room for at least one sample even when n is 0; the fill loop then writes
        // nothing.
        data.GetStream(c).Allocate(static_cast<std::size_t>(std::max(n, 1)), 0, n, 1);
        float* x = data.GetStream(c).GetBuffer();
        for (int i = 0; i < n; ++i)
            x[i] = value(c, i);
    }
    return data;
}

// Copies one prepared channel into contiguous samples. The length comes from `ir.sampleCount` and
// the step from the stream's stride, so it reads an edited copy and a shared source alike.
// `ir.data` may be the source itself, which must still be alive here.
std::vector<float> Channel(const CPreparedIR& ir, int c)
{
    const DSP::IAudioStream& stream = ir.data->GetConstStreams().GetAt(c);
    std::vector<float> out;
    for (int i = 0; i < ir.sampleCount; ++i)
        out.push_back(stream.GetConstBuffer()[i * stream.GetStride()]);
    return out;
}

TEST(ImpulseResponse, CropMixAndFadesEditEverySampleAsAsked)
{
    // A ramp shows where each sample came from: sample i holds i + 1.
    const CAudioData ramp = MakeData(2, 1000, 48000.0, [](int, int i) { return static_cast<float>(i + 1); });
    struct
    {
        const char* name;
        CIRSettings settings;
        int count;
        // Expected value of sample i, given its source value v.
        std::function<double(int i)> expected;
    } cases[] = {
        {"start and length 50 %",
         []
         {
             CIRSettings s;
             // Length is a share of what start leaves: of 1000 samples 500 remain, and half of
             // those gives 250, the first of value 501.
             s.start = 0.5;
             s.length = 0.5;
             return s;
         }(),
         250, [](int i) { return 501.0 + i; }},
        {"mix 50 %",
         []
         {
             CIRSettings s;
             // The dry half is a unit impulse at sample 0, so that sample becomes 0.5 * 1 + 0.5 =
             // 1 while sample 1 is just 0.5 * 2 = 1.
             s.mix = 0.5;
             return s;
         }(),
         1000, [](int i) { return 0.5 * (i + 1) + (i == 0 ? 0.5 : 0.0); }},
        {"fade in 10 % at rate 0",
         []
         {
             CIRSettings s;
             // The fade covers 100 samples, a gain of (i / 100)^4: sample 50 holds 51 * 0.0625 =
             // 3.1875, and from sample 100 on the ramp is unchanged.
             s.fadeIn = 0.1;
             return s;
         }(),
         1000, [](int i) { return (i + 1) * std::pow(std::min(1.0, i * 0.01), 4.0); }},
        {"fade out 10 % at rate +100 %",
         []
         {
             CIRSettings s;
             // The fade is anchored at the last sample, which reaches exactly 0; sample 899 is the
             // last at full level. The exponent 40 keeps the level low until close to the
             // full-level end.
             s.fadeOut = 0.1;
             s.fadeOutRate = 9.0;
             return s;
         }(),
         1000, [](int i) { return (i + 1) * std::pow(std::min(1.0, (999 - i) * 0.01), 40.0); }},
        {"reverse, then fade in",
         []
         {
             CIRSettings s;
             // The order matters: the fade must act on the reversed signal, so output sample 0,
             // once the last source sample, is the silent one. Fading first would silence the
             // other end.
             s.reverse = true;
             s.fadeIn = 0.1;
             s.fadeInRate = -9.0;
             return s;
         }(),
         1000, [](int i) { return (1000 - i) * std::pow(std::min(1.0, i * 0.01), 0.4); }},
        {"gain -6 dB",
         []
         {
             CIRSettings s;
             // The halved values show that the gain is written into the samples, not merely
             // reported in `factor`.
             s.gain = 0.5f;
             return s;
         }(),
         1000, [](int i) { return 0.5 * (i + 1); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPreparedIR ir;
        ASSERT_TRUE(PrepareImpulseResponse(ramp, c.settings, 48000.0, ir));
        ASSERT_NE(ir.copy, nullptr);
        // Must stop the test on a mismatch, since the loop below indexes up to the expected count
        // in a vector of `ir.sampleCount` values.
        ASSERT_EQ(ir.sampleCount, c.count);
        for (int channel = 0; channel < 2; ++channel)
        {
            const std::vector<float> x = Channel(ir, channel);
            // The tolerance grows with the value: 1e-4 where 0 is expected, about 0.1 near 1000,
            // as float samples and powers need.
            for (int i = 0; i < c.count; ++i)
                ASSERT_NEAR(x[static_cast<std::size_t>(i)], c.expected(i),
                            1e-4 * (1.0 + std::fabs(c.expected(i))))
                    << "sample " << i;
        }
        // The source is never edited in place.
        EXPECT_EQ(ramp.GetStream(0).GetConstBuffer()[0], 1.0f);
    }
}

TEST(ImpulseResponse, FadeInOfTenPercentScalesSampleFiftyByHalfToTheFourth)
{
    const CAudioData ones = MakeData(1, 1000, 48000.0, [](int, int) { return 1.0f; });
    CIRSettings settings;
    settings.fadeIn = 0.1;
    CPreparedIR ir;
    ASSERT_TRUE(PrepareImpulseResponse(ones, settings, 48000.0, ir));
    EXPECT_FLOAT_EQ(Channel(ir, 0)[50], 0.0625f);
    // Rate 0 gives the exponent 4; the extremes tested divide or multiply it by ten.
    EXPECT_EQ(GetFadeExponent(0.0), 4.0);
    EXPECT_NEAR(GetFadeExponent(-9.0), 0.4, 1e-12);
    EXPECT_NEAR(GetFadeExponent(9.0), 40.0, 1e-12);
}

TEST(ImpulseResponse, MixZeroLeavesAUnitImpulseAndUneditedResponsesAreShared)
{
    const CAudioData noise = MakeData(2, 300, 48000.0, [](int c, int i) { return std::sin(0.3f * i + c); });
    CIRSettings dry;
    dry.mix = 0.0;
    CPreparedIR ir;
    ASSERT_TRUE(PrepareImpulseResponse(noise, dry, 48000.0, ir));
    for (int c = 0; c < 2; ++c)
    {
        std::vector<float> unit(300, 0.0f);
        unit[0] = 1.0f;
        EXPECT_EQ(Channel(ir, c), unit);
    }

    CPreparedIR plain;
    ASSERT_TRUE(PrepareImpulseResponse(noise, CIRSettings(), 48000.0, plain));
    // Default settings change nothing, so no copy is made and `data` is the caller's own object.
    // `noise` must therefore outlive `plain`.
    EXPECT_EQ(plain.copy, nullptr);
    EXPECT_EQ(plain.data, &noise);
    EXPECT_EQ(plain.sampleCount, 300);
}

// Energy mode divides by the largest channel energy, but by no less than 1, and then by the rate
// ratio. Energy 0.5 with r = 2 gives 1 / 1 / 2 = 0.5; energy 4 gives 1 / 4 / 2 = 0.125. Applying
// the floor after the ratio would turn the first into 1. Amplitude mode divides the gain by the
// peak, 1 / 0.5 = 2, except for silence, where the peak is 0.
TEST(ImpulseResponse, NormalisationFactors)
{
    // Energy 0.5 (two samples of 0.5) and 4 (sixteen of 0.5); all zero.
    const CAudioData half = MakeData(1, 2, 48000.0, [](int, int) { return 0.5f; });
    const CAudioData four = MakeData(2, 16, 48000.0, [](int c, int) { return c == 1 ? 0.5f : 0.1f; });
    const CAudioData zero = MakeData(1, 8, 48000.0, [](int, int) { return 0.0f; });
    struct
    {
        const char* name;
        const CAudioData& data;
        EIRNormalization mode;
        double shift;
        float gain;
        double factor;
    } cases[] = {
        {"energy 0.5 is not boosted", half, EIRNormalization::Energy, 0.0, 1.0f, 1.0},
        {"energy 4 of the louder channel", four, EIRNormalization::Energy, 0.0, 1.0f, 0.25},
        {"energy with the rate ratio r = 2", half, EIRNormalization::Energy, -1.0, 1.0f, 0.5},
        {"energy 4 with r = 2", four, EIRNormalization::Energy, -1.0, 1.0f, 0.125},
        {"amplitude by the peak", four, EIRNormalization::Amplitude, 0.0, 1.0f, 2.0},
        {"amplitude of silence is the plain gain", zero, EIRNormalization::Amplitude, 0.0, 2.0f, 2.0},
        {"none is the plain gain", four, EIRNormalization::None, 0.0, 0.5f, 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CIRSettings settings;
        settings.normalization = c.mode;
        settings.gain = c.gain;
        // The shift is in octaves and runs against the ratio: -1 gives 2^1 = 2, and 0 gives 1, no
        // resampling.
        settings.rateRatio = std::pow(2.0, -c.shift);
        CPreparedIR ir;
        ASSERT_TRUE(PrepareImpulseResponse(c.data, settings, 48000.0, ir));
        EXPECT_NEAR(ir.factor, c.factor, 1e-6);
    }
}

TEST(ImpulseResponse, ShiftUpAnOctaveHalvesTheLength)
{
    // The sine is slow enough that being off by one output sample, two source samples, changes the
    // value by at most 0.02, the tolerance used below.
    const CAudioData tone = MakeData(1, 4800, 48000.0, [](int, int i) { return std::sin(0.01f * i); });
    CIRSettings settings;
    settings.rateRatio = 0.5;
    CPreparedIR ir;
    ASSERT_TRUE(PrepareImpulseResponse(tone, settings, 48000.0, ir));
    ASSERT_NE(ir.copy, nullptr);
    EXPECT_EQ(ir.data->GetSampleRate(), 24000.0);
    // Output sample i corresponds to source sample 2i, so sample 1200 lies at source sample 2400,
    // phase 24. The length may differ by two samples from the exact half.
    EXPECT_NEAR(ir.sampleCount, 2400, 2);
    // Played at 48 kHz the response now reaches a phase of 48 in half the time.
    EXPECT_NEAR(Channel(ir, 0)[1200], std::sin(24.0f), 0.02);
}

TEST(ImpulseResponse, EnergyAndPeakOfChannels)
{
    // The two maxima come from different channels: channel 0 has energy 4 against 0.25 + 1 + 2.25
    // = 3.5, while channel 1 has the peak, found by magnitude because its samples are negative.
    const CAudioData data = MakeData(2, 4, 48000.0, [](int c, int i) { return c == 0 ? 1.0f : -0.5f * i; });
    EXPECT_FLOAT_EQ(GetMaxChannelEnergy(data.GetConstStreams(), 4), 4.0f);
    EXPECT_FLOAT_EQ(GetPeakMagnitude(data.GetConstStreams(), 4), 1.5f);
    const CAudioData none;
    // With no channels the energy is 1, a neutral divisor, whereas the peak is 0 and cannot be
    // divided by.
    EXPECT_EQ(GetMaxChannelEnergy(none.GetConstStreams(), 0), 1.0f);
    EXPECT_EQ(GetPeakMagnitude(none.GetConstStreams(), 0), 0.0f);
}

TEST(ImpulseResponse, PartitionSizesFollowTheBlockSizeAndLength)
{
    struct
    {
        int block;
        int length;
        int tail;
        bool background;
    } cases[] = {
        // Without the pool the tail block grows until no tail stage is left (2 T >= length).
        {512, 20000, 4096, true},    {512, 10000, 8192, false},   {512, 5000, 4096, false},
        {1000, 20000, 16384, false}, {1000, 32000, 16384, false}, {1000, 40000, 32768, false},
        {1000, 100000, 16384, true}, {64, 48000, 4096, true},     {16, 48000, 2048, true},
        {16, 1000, 512, false},      {2048, 480000, 16384, true}, {0, 20000, 4096, true},
        {1024, 24000, 16384, false}, {512, 8192, 4096, false},    {512, 8193, 8192, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.block << " " << c.length);
        // For block 512 and length 8192, two tail blocks of 4096 just cover the response. One
        // sample more doubles the tail block to 8192, while at 20000 it stays 4096 and the pool
        // takes the tail.
        const CPartitionPlan plan = PlanPartitions(c.block, c.length);
        // A block size below 1 is planned as 512, so the row with block 0 matches the one for 512
        // and 20000.
        EXPECT_EQ(plan.headBlock, c.block < 1 ? 512 : c.block);
        EXPECT_EQ(plan.tailBlock, c.tail);
        EXPECT_EQ(plan.background, c.background);
        // Only a tail stage that the pool runs is left: none runs on the audio thread.
        const std::vector<float> response(static_cast<std::size_t>(c.length), 0.5f);
        DSP::fftconvolver::TwoStageFFTConvolver convolver;
        ASSERT_TRUE(convolver.Init(plan.headBlock, plan.tailBlock, response.data(), c.length));
        // A tail stage exists only when the length exceeds two tail blocks, so this fails if the
        // plan and the convolver ever disagree on that limit.
        EXPECT_EQ(convolver.HasTailStage(), c.background);
    }
}

} // namespace
