// Butterworth filters: parameter texts, the cut-off measured on rendered
// sines, slope ramps that move without jumps, channel routing and curves.

#include "../FilterTestRig.h"

#include "core/objects/DynamicObjectsDictionary.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/filters/ButterworthFilter.h"
#include "math/functions/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace Orvel::Tests;
using Orvel::Audio::DSP::Filters::CButterworthHighPassFilter;
using Orvel::Audio::DSP::Filters::CButterworthLowPassFilter;

// Formats a value the way the parameter displays it. The converter hands back an array through the
// out pointer, and the caller has to release it with delete[]; a null result becomes an empty
// string.
std::string Text(const Orvel::DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

TEST(ButterworthFilter, SlopeTextsAndMaxSlope)
{
    CButterworthLowPassFilter lowPass(2, 20);
    const auto& params = lowPass.GetInputParams();
    ASSERT_EQ(params.GetCount(), 2);
    EXPECT_STREQ(params.GetAt(0).GetName(), "Frequency");
    EXPECT_EQ(params.GetAt(0).GetDefault(), 22000.0);
    const auto& slope = params.GetAt(1);
    EXPECT_STREQ(slope.GetUnit(), "dB/oct");
    EXPECT_EQ(slope.GetMax(), 20.0);
    EXPECT_EQ(Text(slope, 0), "0");
    // The parameter holds the order and the text shows the slope, 6 dB per octave for each order:
    // 3 reads 18 and 20 reads 120.
    EXPECT_EQ(Text(slope, 3), "18");
    EXPECT_EQ(Text(slope, 20), "120");

    // Finds the slope limit in the metadata attached to the parameter as user data. A missing item
    // is reported as a failure and gives 0, so the value is not read through a null pointer.
    auto maxSlope = [](const Orvel::DataModel::Objects::IConstParamInfo& info) {
        const auto* metadata = dynamic_cast<const Orvel::DataModel::Objects::CMTSharedMetadata*>(info.GetUserData());
        EXPECT_NE(metadata, nullptr);
        auto* item = Orvel::Runtime::GetInterfaceAs<Orvel::DataModel::Objects::IConstCaptureParam>(
            metadata->GetItems().GetObject("max_slope"));
        EXPECT_NE(item, nullptr);
        if (item == nullptr)
            return 0.0;
        EXPECT_STREQ(item->GetInfo().GetName(), "Max Parameter Slope");
        return item->GetValue();
    };
    EXPECT_EQ(maxSlope(slope), 210.0);
    // A small maximum order brings out the lower bound, about 66.7, which the 20th-order filter
    // above does not reach.
    CButterworthHighPassFilter small(1, 4);
    EXPECT_NEAR(maxSlope(small.GetInputParams().GetAt(1)), 200.0 / 3.0, 1e-12) << "never below 200/3";
    EXPECT_EQ(small.GetInputParams().GetAt(0).GetDefault(), 20.0);
}

TEST(ButterworthFilter, MinusThreeDecibelsAtTheCutOffOnARenderedSine)
{
    const double rate = 48000.0;
    CButterworthLowPassFilter lowPass(1, 20);
    InitFilter(lowPass, rate, 1, 1);
    // Parameter 1 is the order, so 4 means 24 dB per octave.
    SetParams(lowPass, {{0, 1000.0}, {1, 4.0}});
    EXPECT_NEAR(MeasuredGaindB(lowPass, 1000.0, rate), -3.01, 0.05);
    // One octave up, a fourth-order Butterworth gives -10 * log10(1 + 2^8), about -24.1 dB. At the
    // cut-off the power is halved for every order, which is the -3.01 dB above.
    EXPECT_NEAR(MeasuredGaindB(lowPass, 2000.0, rate), -24.1, 0.3) << "24 dB per octave above the cut-off";
    EXPECT_NEAR(MeasuredGaindB(lowPass, 100.0, rate), 0.0, 0.01);

    CButterworthHighPassFilter highPass(1, 20);
    InitFilter(highPass, rate, 1, 1);
    SetParams(highPass, {{0, 1000.0}, {1, 3.0}});
    EXPECT_NEAR(MeasuredGaindB(highPass, 1000.0, rate), -3.01, 0.05) << "odd order: one section and the first-order stage";
    EXPECT_NEAR(MeasuredGaindB(highPass, 10000.0, rate), 0.0, 0.02);

    // The order of these two calls matters: the first consumes the pending change and the second
    // finds nothing left to do. The curves are read after the refresh.
    EXPECT_TRUE(lowPass.UpdateOutputObjects());
    EXPECT_FALSE(lowPass.UpdateOutputObjects()) << "nothing changed since";
    const Orvel::Math::IFunction& gain = lowPass.GetOutputCurvesValues().GetAt(0);
    const Orvel::Math::IFunction& gaindB = lowPass.GetOutputCurvesValues().GetAt(1);
    EXPECT_NEAR(gain.Evaluate(1000.0), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(gaindB.Evaluate(1000.0), -3.0103, 1e-3);
}

TEST(ButterworthFilter, SlopeZeroPassesTheSignalUnchanged)
{
    CButterworthHighPassFilter filter(1, 20);
    InitFilter(filter, 44100.0, 1, 1);
    SetParams(filter, {{0, 5000.0}, {1, 0.0}});
    const std::vector<float> in = Sine(440.0, 44100.0, 2048);
    // Compared exactly and without a tolerance: at order 0 the samples must come through bit for
    // bit.
    EXPECT_EQ(Render(filter, {in}, 1)[0], in);
}

TEST(ButterworthFilter, SlopeRampHasNoJumpAtWholeOrders)
{
    // A ramp from order 2 to 4 and back down, on a steady low sine: the
    // output of neighbouring samples differs by little more than the input's
    // own step anywhere, including where the ramp crosses 3.
    const double rate = 48000.0;
    const int samples = 8192;
    // Both directions are run because sections are added on the way up and dropped on the way
    // down.
    for (const auto& [from, to] : {std::pair{2.0, 4.0}, std::pair{4.0, 2.0}})
    {
        CButterworthLowPassFilter filter(1, 20);
        InitFilter(filter, rate, 1, 1, samples);
        SetParams(filter, {{0, 800.0}, {1, from}});
        const std::vector<float> in = Sine(200.0, rate, samples);
        // Runs the filter at the starting order first, so that the ramp begins from a filter
        // already in use and not from its initial state.
        Render(filter, {in}, 1, samples);

        CDynamicAudioStreams inStreams;
        CDynamicAudioStreams outStreams;
        FillStreams(inStreams, 1, samples, [&](int, int k) { return in[static_cast<std::size_t>(k)]; });
        FillStreams(outStreams, 1, samples, [](int, int) { return 0.0f; });
        CFilterPropertiesVariations ramp;
        // Only parameter 1, the order, moves; the cut-off is held at 800 Hz.
        MakeRampWith(ramp, filter, {{0, 800.0}}, 1, from, to, samples);
        CAudioBlock block;
        block.inputs = &inStreams;
        block.outputs = &outStreams;
        block.sampleCount = samples;
        block.variations = &ramp;
        filter.Process(block);
        // The ramp must land exactly on its target, with no rounding left over from the steps.
        EXPECT_EQ(filter.GetControlPoint().order, to);

        const std::vector<float> out = Samples(outStreams.GetAt(0));
        // The steepest step of a 200 Hz sine of amplitude 0.5 is amplitude times angular frequency
        // over the rate, about 0.0131. The filter may exceed that by 5 percent, so a jump when a
        // section comes or goes would stand out.
        const double inputStep = 0.5 * 6.283185307179586 * 200.0 / rate;
        double largest = 0.0;
        for (std::size_t k = 1; k < out.size(); ++k)
            largest = std::max(largest, static_cast<double>(std::fabs(out[k] - out[k - 1])));
        EXPECT_LT(largest, inputStep * 1.05) << from << " -> " << to;
    }
}

TEST(ButterworthFilter, ChannelRoutingAndParametersBeforeInit)
{
    CButterworthLowPassFilter filter(2, 8);
    // Without a sample rate the filter takes nothing over, so its order remains 0. The parameters
    // are therefore set again after each initialisation below.
    SetParams(filter, {{0, 1000.0}, {1, 4.0}});
    EXPECT_EQ(filter.GetControlPoint().order, 0.0) << "no sample rate yet: nothing changes";

    InitFilter(filter, 48000.0, 2, 1);
    SetParams(filter, {{0, 1000.0}, {1, 4.0}});
    const std::vector<float> high = Sine(8000.0, 48000.0, 4096);
    auto out = Render(filter, {high, high}, 1);
    // 8 kHz lies three octaves above the cut-off, so fourth order takes off about 72 dB. An
    // unfiltered copy would have an RMS near 0.35 and fail clearly.
    EXPECT_LT(Rms(out[0], 2048), 0.01) << "the one output is filtered";

    // The same filter is initialised again with the layout reversed, one input and two outputs,
    // which leaves output 1 without a source.
    InitFilter(filter, 48000.0, 1, 2);
    SetParams(filter, {{0, 1000.0}, {1, 4.0}});
    out = Render(filter, {high}, 2);
    EXPECT_EQ(Rms(out[1], 0), 0.0) << "an output without input is silent";

    std::unique_ptr<IFilter> clone(filter.Clone());
    EXPECT_STREQ(clone->GetProductInfo().GetName(), "Butterworth LP Filter");
}

} // namespace
