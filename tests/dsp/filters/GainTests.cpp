// The gain: exact copies at unity, scaling, in-block ramps that end exactly on
// their target, flushing, and the published frequency response.

#include "../DSPTestStreams.h"

#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "dsp/filters/Gain.h"
#include "math/functions/Function.h"
#include "math/functions/FunctionsLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::Audio::DSP::Filters::CGain;
using Orvel::Audio::DSP::Filters::CGainSettings;
using Orvel::Math::FunctionsLibrary::FromdB;
using Orvel::Tests::FillStreams;
using Orvel::Tests::Samples;

// Holds an initialised gain together with its streams and a block that points at them. The block
// stores the addresses of in and out of this very object, so a copied rig would still process the
// streams of the first one.
struct CGainRig
{
    explicit CGainRig(int inputs, int outputs, int samples = 256) : gain(Settings())
    {
        // The gain is initialised before any parameter is set, because a value sent earlier has no
        // effect.
        CFilterInitConfig config;
        config.maxBlockSize = samples;
        config.inputChannels = inputs;
        config.outputChannels = outputs;
        gain.Init(48000.0, config);
        // Each channel is the same sine shifted by one sample, so a mix-up of channels changes the
        // data.
        FillStreams(in, inputs, samples, [](int c, int k) { return std::sin(0.01f * static_cast<float>(k + c)); });
        // 7 lies outside the range of the sine, so an output that Process leaves untouched cannot
        // pass for a result.
        FillStreams(out, outputs, samples, [](int, int) { return 7.0f; });
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = samples;
    }
    static CGainSettings Settings()
    {
        CGainSettings settings;
        settings.channelCount = 2;
        return settings;
    }
    // Sends the value the way a host does, as a property set handed to UpdateInputs. Without
    // variations the new gain holds from the first sample of the next block, with no ramp from the
    // old one.
    void SetDecibels(double dB)
    {
        CFilterProperties inputs;
        Orvel::Tests::SetParam(inputs, gain, 0, dB);
        gain.UpdateInputs(inputs);
    }

    CGain gain;
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    CAudioBlock block;
};

// At 0 dB a single input feeds both outputs. The next test shows that at other gains the second
// output gets silence instead.
TEST(Gain, UnityGainCopiesOneInputToEveryOutputExactly)
{
    CGainRig rig(1, 2);
    rig.SetDecibels(0.0);
    rig.gain.Process(rig.block);
    EXPECT_EQ(Samples(rig.out.GetAt(0)), Samples(rig.in.GetAt(0)));
    EXPECT_EQ(Samples(rig.out.GetAt(1)), Samples(rig.in.GetAt(0)));
}

TEST(Gain, NonUnityGainScalesAndSilencesOutputsBeyondTheInputs)
{
    CGainRig rig(1, 2);
    rig.SetDecibels(6.0);
    rig.gain.Process(rig.block);
    const float factor = static_cast<float>(FromdB(6.0));
    const std::vector<float> in = Samples(rig.in.GetAt(0));
    const std::vector<float> out = Samples(rig.out.GetAt(0));
    // The factor is rounded to float before the multiplication. Multiplying in double and rounding
    // afterwards could differ in the last bit and break this exact comparison.
    for (std::size_t k = 0; k < in.size(); ++k)
        ASSERT_EQ(out[k], in[k] * factor) << k;
    // The output without an input is written with zeros, so none of the 7s from the rig remain.
    EXPECT_EQ(Samples(rig.out.GetAt(1)), std::vector<float>(in.size(), 0.0f));
}

TEST(Gain, MinusSixDecibelsHalvesAndFlushesSubnormalProducts)
{
    CGainRig rig(2, 2, 4);
    rig.SetDecibels(-6.0206);
    // 1.5e-38 is still a normal float, the smallest being about 1.18e-38. Half of it, 0.75e-38, is
    // subnormal and has to be flushed.
    FillStreams(rig.in, 2, 4, [](int c, int k) { return c == 0 ? static_cast<float>(k + 1) : 1.5e-38f; });
    rig.gain.Process(rig.block);
    const std::vector<float> halves = Samples(rig.out.GetAt(0));
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(halves[static_cast<std::size_t>(k)], 0.5f * static_cast<float>(k + 1));
    // The bits are compared rather than the value, since a processor mode that treats subnormals
    // as zero would let a float comparison pass. Starting at 1 keeps the initial value from
    // looking like the expected result.
    std::uint32_t bits = 1;
    std::memcpy(&bits, rig.out.GetAt(1).GetConstBuffer(), sizeof bits);
    EXPECT_EQ(bits, 0u) << "a product below the smallest normal float is written as 0";
}

TEST(Gain, RampEndsExactlyOnItsTarget)
{
    CGainRig rig(1, 1, 1000);
    // With a constant input of 1 the output is the gain curve itself.
    FillStreams(rig.in, 1, 1000, [](int, int) { return 1.0f; });
    CFilterPropertiesVariations ramp;
    Orvel::Tests::MakeRamp(ramp, rig.gain, 0, 0.0, 1.0, 1000);
    rig.block.variations = &ramp;
    rig.gain.Process(rig.block);
    const std::vector<float> out = Samples(rig.out.GetAt(0));
    EXPECT_EQ(out[0], 1.0f) << "the first sample uses the start value";
    // The ramp is linear in decibels: halfway from 0 to 1 dB it gives 1.0593. A ramp linear in
    // gain would give about 1.0610 and miss the tolerance.
    EXPECT_NEAR(out[500], FromdB(0.5), 1e-4);
    // Sample k uses k / 1000 of the way, so the last one is at 0.999 dB. The full 1 dB is the
    // state after the block, set exactly so that no rounding error of the ramp remains.
    EXPECT_NEAR(out[999], FromdB(0.999), 1e-4);
    EXPECT_EQ(rig.gain.GetLinearGain(), static_cast<float>(FromdB(1.0)));

    // Without variations the next block holds the target from its first sample, which shows that
    // the ramp does not run again.
    rig.block.variations = nullptr;
    rig.gain.Process(rig.block);
    EXPECT_EQ(Samples(rig.out.GetAt(0)), std::vector<float>(1000, static_cast<float>(FromdB(1.0))));
}

// A value sent before Init is dropped and the gain stays at 1, although 12 dB would be a factor of
// about 4.
TEST(Gain, ParameterBeforeInitIsIgnored)
{
    CGain gain;
    CFilterProperties inputs;
    Orvel::Tests::SetParam(inputs, gain, 0, 12.0);
    gain.UpdateInputs(inputs);
    EXPECT_EQ(gain.GetLinearGain(), 1.0f);
}

TEST(Gain, FrequencyResponseFollowsTheGain)
{
    CGainRig rig(2, 2);
    rig.SetDecibels(20.0);
    EXPECT_TRUE(rig.gain.UpdateOutputObjects());
    // Only the gain curve is marked as changed. The phase curve stays 0 at the probed frequencies.
    EXPECT_TRUE(rig.gain.GetOutputCurvesChanged().GetAt(0).IsDirty());
    EXPECT_FALSE(rig.gain.GetOutputCurvesChanged().GetAt(1).IsDirty());
    for (const double frequency : {20.0, 1000.0, 22000.0})
    {
        // The curve holds linear gain, so 20 dB reads as 10 at low and high frequencies alike.
        EXPECT_NEAR(rig.gain.GetOutputCurvesValues().GetAt(0).Evaluate(frequency), 10.0, 1e-5);
        EXPECT_EQ(rig.gain.GetOutputCurvesValues().GetAt(1).Evaluate(frequency), 0.0);
    }
    // Nothing changed since the first update, so the second reports no work.
    EXPECT_FALSE(rig.gain.UpdateOutputObjects());
}

TEST(Gain, Descriptions)
{
    CGainSettings settings;
    settings.minGain = -20.0;
    settings.maxGain = 20.0;
    settings.valueTextFormat = "%+.1f";
    const CGain gain(settings);

    const auto& param = gain.GetInputParams().GetAt(0);
    EXPECT_STREQ(param.GetName(), "Gain");
    EXPECT_STREQ(param.GetUnit(), "dB");
    EXPECT_EQ(param.GetType(), 2);
    EXPECT_EQ(param.GetMin(), -20.0);
    EXPECT_EQ(param.GetMax(), 20.0);
    EXPECT_EQ(param.GetDefault(), 0.0);
    // ValueToText allocates the text and hands it to the caller, who frees it with delete[]. The
    // plus sign comes from the format given in the settings.
    char* text = nullptr;
    param.GetValueToText().ValueToText(3.0, &text);
    EXPECT_STREQ(text, "+3.0");
    delete[] text;

    const auto& curves = gain.GetOutputCurves();
    ASSERT_EQ(curves.GetCount(), 2);
    EXPECT_STREQ(curves.GetAt(0).GetName(), "Frequency Response (Gain)");
    EXPECT_STREQ(curves.GetAt(0).GetYInfo().GetName(), "Gain");
    EXPECT_STREQ(curves.GetAt(0).GetYInfo().GetUnit(), "dB");
    // The limits of the axis are linear factors: 0.01 and 100 correspond to -40 and +40 dB, and
    // the default of 1 to 0 dB.
    EXPECT_NEAR(curves.GetAt(0).GetYInfo().GetMin(), 0.01, 1e-15);
    EXPECT_NEAR(curves.GetAt(0).GetYInfo().GetMax(), 100.0, 1e-12);
    EXPECT_EQ(curves.GetAt(0).GetYInfo().GetDefault(), 1.0);
    EXPECT_STREQ(curves.GetAt(0).GetXInfo().GetName(), "Frequency");
    EXPECT_STREQ(curves.GetAt(0).GetXInfo().GetUnit(), "Hz");
    EXPECT_EQ(curves.GetAt(0).GetXInfo().GetMin(), 20.0);
    EXPECT_EQ(curves.GetAt(0).GetXInfo().GetMax(), 22000.0);
    EXPECT_STREQ(curves.GetAt(1).GetName(), "Frequency Response (Phase)");
    EXPECT_STREQ(curves.GetAt(1).GetYInfo().GetUnit(), "");
    EXPECT_EQ(curves.GetAt(1).GetYInfo().GetMax(), 1.0);

    EXPECT_STREQ(gain.GetProductInfo().GetName(), "Gain");
    EXPECT_STREQ(gain.GetProductInfo().GetVersion(), "2.0");
    EXPECT_STREQ(gain.GetProductInfo().GetManufacturer(), "Zentrik");
    EXPECT_EQ(gain.GetProductInfo().GetCategory(), 13);
    EXPECT_EQ(gain.GetProcessInfo().GetAlternativeConfigurations().GetCount(), 1);
}

TEST(Gain, CloneKeepsTheGain)
{
    CGainRig rig(1, 1);
    rig.SetDecibels(-12.0);
    // The clone belongs to the caller and is used without another Init or parameter update, so it
    // must have taken over both.
    std::unique_ptr<IFilter> clone(rig.gain.Clone());
    CDynamicAudioStreams out;
    FillStreams(out, 1, 256, [](int, int) { return 0.0f; });
    // The copied block still points at the inputs of the rig. Redirecting its outputs lets both
    // gains process the same input without overwriting each other's result.
    CAudioBlock block = rig.block;
    block.outputs = &out;
    clone->Process(block);
    rig.gain.Process(rig.block);
    EXPECT_EQ(Samples(out.GetAt(0)), Samples(rig.out.GetAt(0)));
}

} // namespace
