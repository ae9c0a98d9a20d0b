// The distortion core: its descriptions, pass-through at defaults, bit depth,
// drive and its dynamic and volume reductions, ramps, sizes chosen at Init,
// short blocks, runs of frames against frame by frame, and clones.

#include "tests/dsp/FilterTestRig.h"

#include "datamodel/description/FilterProductInfo.h"
#include "products/gritbox/FraymaxCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace
{

using namespace Orvel::Tests;
using Orvel::PluginsFilters::CFraymaxCore;

// Returns the text a parameter shows for a value. The converter allocates the characters and the
// caller frees them with delete[]; starting from null means that a converter which writes nothing
// gives an empty string.
std::string Text(const IFilter& filter, int param, double value)
{
    char* text = nullptr;
    filter.GetInputParams().GetAt(param).GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// The seed fixes the sequence, so a test can call this again with the same arguments to get the
// identical signal for comparison.
std::vector<float> Noise(int samples, unsigned seed, float amplitude = 0.8f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-amplitude, amplitude);
    std::vector<float> out(static_cast<std::size_t>(samples));
    for (float& x : out)
        x = value(random);
    return out;
}

TEST(FraymaxCore, DescribesItsParametersOutputsAndChannels)
{
    // Rows stand in parameter index order and are matched by position. A new parameter needs its
    // row at its own index, because the loop below runs up to kParamCount.
    struct
    {
        const char* name;
        int type;
        double min, max, defaultValue;
        const char* unit;
    } const params[] = {
        {"Dyn Range", 2, 0, 100, 0, "%"},
        {"Dyn Attack", 2, 0, 500, 5, "ms"},
        {"Dyn Release", 2, 0, 5000, 1000, "ms"},
        {"Dyn Attack Shape", 2, -100, 100, 0, "%"},
        {"Dyn Release Shape", 2, -100, 100, 0, "%"},
        {"Dyn Threshold", 2, 0, 100, 0, "%"},
        {"Dyn Ceiling", 2, 0, 100, 100, "%"},
        {"Oversample", 1, 0, 4, 0, ""},
        {"Shift Freq", 2, 20, 22000, 20, "Hz"},
        {"Shift Amount", 1, 0, 100, 0, ""},
        {"X+ Down", 2, 0, 1, 0, ""},
        {"Y+ Down", 2, 0, 1, 0, ""},
        {"X+ Up", 2, 0, 1, 1, ""},
        {"Y+ Up", 2, 0, 1, 1, ""},
        {"Y+ Max", 2, 0, 1, 1, ""},
        {"X- Down", 2, -1, 0, 0, ""},
        {"Y- Down", 2, -1, 0, 0, ""},
        {"X- Up", 2, -1, 0, -1, ""},
        {"Y- Up", 2, -1, 0, -1, ""},
        {"Y- Max", 2, -1, 0, -1, ""},
        {"Symmetric", 0, 0, 1, 1, ""},
        {"Smooth", 2, 0, 100, 0, "%"},
        {"Rectify", 2, 0, 100, 0, "%"},
        {"Bit Depth", 1, 1, 32, 32, ""},
        {"Shape Mix", 2, 0, 100, 100, "%"},
        {"Drive", 2, 0, 11, 0, ""},
        {"Decimation", 1, 0, 8, 0, ""},
        {"Anti Alias", 1, 0, 6, 0, ""},
        {"Mix", 2, 0, 100, 100, "%"},
        {"Drive Range", 2, 0, 100, 100, "%"},
        {"Drv Dyn Redux", 2, 0, 200, 0, "%"},
        {"Drv Vol Redux", 2, -24, 0, 0, "dB"},
    };
    CFraymaxCore core(2);
    ASSERT_EQ(core.GetInputParams().GetCount(), CFraymaxCore::kParamCount);
    for (int i = 0; i < CFraymaxCore::kParamCount; ++i)
    {
        const auto& info = core.GetInputParams().GetAt(i);
        EXPECT_STREQ(info.GetName(), params[i].name) << i;
        EXPECT_EQ(info.GetType(), params[i].type) << i;
        EXPECT_EQ(info.GetMin(), params[i].min) << i;
        EXPECT_EQ(info.GetMax(), params[i].max) << i;
        EXPECT_EQ(info.GetDefault(), params[i].defaultValue) << i;
        EXPECT_STREQ(info.GetUnit(), params[i].unit) << i;
    }
    // Oversample and Decimation store exponents: 3 shows as 2^3 = 8x and 8 as 2^8 = 256x. Drive
    // shows one decimal, and 7.25, which is exact in binary, comes out as 7.2 rather than 7.3.
    struct
    {
        int param;
        double value;
        const char* text;
    } const texts[] = {{CFraymaxCore::kBitDepth, 32, "Off"},       {CFraymaxCore::kBitDepth, 1, "1 bit"},
                       {CFraymaxCore::kBitDepth, 8, "8 bits"},     {CFraymaxCore::kOversample, 3, "8x"},
                       {CFraymaxCore::kDynAttackShape, 25, "+25"}, {CFraymaxCore::kDrive, 7.25, "7.2"},
                       {CFraymaxCore::kAntiAlias, 6, "Full"},      {CFraymaxCore::kSymmetric, 0, "No"},
                       {CFraymaxCore::kXPlusUp, 0.5, "0.50"},      {CFraymaxCore::kDecimation, 8, "256x"}};
    for (const auto& t : texts)
        EXPECT_EQ(Text(core, t.param, t.value), t.text) << t.param;
    // The attack control isn't linear. Its middle position gives 500 x (31.64 - 1) / 1000, about
    // 15.3 ms, where a linear control would give 250 ms.
    const auto& attack = core.GetInputParams().GetAt(CFraymaxCore::kDynAttack).GetPositionMapper();
    EXPECT_NEAR(attack.PositionToValue(0.5), 500.0 * (std::sqrt(1001.0) - 1.0) / 1000.0, 1e-9);

    ASSERT_EQ(core.GetPrivateOutputParams().GetCount(), 2);
    EXPECT_STREQ(core.GetPrivateOutputParams().GetAt(0).GetName(), "Dyn Level");
    EXPECT_STREQ(core.GetPrivateOutputParams().GetAt(1).GetName(), "Dist Level");
    ASSERT_EQ(core.GetOutputCurves().GetCount(), 5);
    const char* curves[] = {"Input Waveform", "Input Values", "Response", "Full Response", "Output Values"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(core.GetOutputCurves().GetAt(i).GetName(), curves[i]);

    const IProcessInfo& info = core.GetProcessInfo();
    // Two main channels plus two side chain channels make the four inputs. The first alternative
    // has one output and two inputs, and a core built for one channel offers no alternatives.
    EXPECT_EQ(info.GetInputs().GetCount(), 4);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    ASSERT_EQ(info.GetInputBuses().GetCount(), 2);
    EXPECT_STREQ(info.GetInputBuses().GetAt(1).GetName(), "Side Chain");
    ASSERT_EQ(info.GetAlternativeConfigurations().GetCount(), 2);
    EXPECT_EQ(info.GetAlternativeConfigurations().GetAt(0).GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetAlternativeConfigurations().GetAt(0).GetOutputs().GetCount(), 1);
    EXPECT_EQ(CFraymaxCore(1).GetProcessInfo().GetAlternativeConfigurations().GetCount(), 0);
    EXPECT_STREQ(core.GetProductInfo().GetName(), "FraymaxCore");
    EXPECT_EQ(core.GetDefaultIOConfigurationIndex(), -1);
}

// The expected sizes are times multiplied by the rate. At 48000 Hz the tail is 2 s, or 96000
// samples, and the waveform 0.2 s, or 9600 points. The histogram window also covers 0.2 s but
// counts the samples of both channels, so it is 19200 for two outputs and equals the waveform
// length for one.
TEST(FraymaxCore, SizesChosenAtInit)
{
    struct
    {
        double rate;
        int outputs, tail, window, waveform;
    } const cases[] = {
        {48000.0, 2, 96000, 19200, 9600}, {44100.0, 2, 88200, 17640, 8820}, {44100.0, 1, 88200, 8820, 8820}};
    for (const auto& c : cases)
    {
        CFraymaxCore core(c.outputs);
        InitFilter(core, c.rate, 2 * c.outputs, c.outputs);
        EXPECT_EQ(core.GetTailSize(), c.tail) << c.rate;
        EXPECT_EQ(core.GetInputHistogram().GetWindowLength(), c.window) << c.rate;
        EXPECT_EQ(core.GetOutputHistogram().GetWindowLength(), c.window) << c.rate;
        EXPECT_EQ(core.GetWaveform().GetCount(), c.waveform) << c.rate;
        EXPECT_EQ(core.GetInputHistogram().GetCount(), 151);
        // Side chain streams follow the main ones, so the first has the index of the output count.
        // The scale averages them: with two channels each one weighs 0.5.
        EXPECT_EQ(core.GetSideChainStart(), c.outputs);
        EXPECT_EQ(core.GetSideChainScale(), 1.0 / c.outputs);
    }
}

TEST(FraymaxCore, PassesInputUnchangedAtDefaults)
{
    CFraymaxCore core(2);
    InitFilter(core, 48000.0, 4, 2);
    // The last two streams are the side chain. They carry noise too, which must not reach the
    // output while "Dyn Range" is at its default of 0.
    const std::vector<std::vector<float>> in = {Noise(3000, 1), Noise(3000, 2), Noise(3000, 3),
                                                Noise(3000, 4)};
    const auto out = Render(core, in, 2, 128);
    // Compared for exact equality, so even a rounding difference introduced by an idle stage would
    // fail.
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
}

// With n bits the step is 1 / 2^(n - 1). One bit gives whole steps and the three levels -1, 0 and
// 1; two bits give steps of 0.5 and at most five levels. The 32 bit row expects no quantising at
// all, and its level limit isn't used.
TEST(FraymaxCore, BitDepthQuantises)
{
    struct
    {
        double bits;
        std::size_t maxLevels;
        bool unchanged;
    } const cases[] = {{32, 0, true}, {1, 3, false}, {2, 5, false}};
    for (const auto& c : cases)
    {
        CFraymaxCore core(1);
        InitFilter(core, 48000.0, 2, 1);
        SetParamsOverDefaults(core, {{CFraymaxCore::kBitDepth, c.bits}});
        const std::vector<float> in = Noise(4000, 7, 1.0f);
        const auto out = Render(core, {in, in}, 1);
        if (c.unchanged)
        {
            EXPECT_EQ(core.GetTransferFunction().GetMaxValue(), -2147483648.0f);
            EXPECT_EQ(out[0], in);
            continue;
        }
        const std::set<float> levels(out[0].begin(), out[0].end());
        EXPECT_LE(levels.size(), c.maxLevels) << c.bits;
        // The lower limit catches an output stuck at silence or at a single value, which would
        // satisfy the upper limit.
        EXPECT_GE(levels.size(), 3u) << c.bits;
        // A level is valid if multiplying it by 2^(bits - 1) gives a whole number; at two bits,
        // 0.5 becomes 1.
        for (const float level : levels)
            EXPECT_EQ(level * std::pow(2.0f, static_cast<float>(c.bits) - 1.0f),
                      std::round(level * std::pow(2.0f, static_cast<float>(c.bits) - 1.0f)))
                << c.bits << " level " << level;
        if (c.bits == 1)
        {
            EXPECT_EQ(levels, (std::set<float>{-1.0f, 0.0f, 1.0f}));
        }
    }
}

TEST(FraymaxCore, DriveScalesBreakpointsAndLowersTheGain)
{
    // "X+ Up" 0.5 with "Y+ Up" 0.8 lies off the identity line, so the drive scales it.
    struct
    {
        // The breakpoint shrinks by 10^(-3.3 x drive / 11 x range / 100), so halving either the
        // drive or the range halves the exponent. The gain moves linearly from 1 to the reduction
        // as the drive rises: at drive 5.5 and -20 dB it is 1 - 0.5 x (1 - 0.1) = 0.55. A range of
        // 0 leaves the breakpoint alone but still lowers the gain.
        double drive, range, volRedux, xUp, gain;
    } const cases[] = {
        {0, 100, -20, 0.5, 1.0},
        {11, 100, 0, 0.5 * std::pow(10.0, -3.3), 1.0},
        {11, 100, -20, 0.5 * std::pow(10.0, -3.3), 0.1},
        {11, 50, 0, 0.5 * std::pow(10.0, -1.65), 1.0},
        {5.5, 100, -20, 0.5 * std::pow(10.0, -1.65), 0.55},
        {11, 0, -6, 0.5, std::pow(10.0, -0.3)},
    };
    for (const auto& c : cases)
    {
        CFraymaxCore core(1);
        InitFilter(core, 48000.0, 2, 1);
        SetParamsOverDefaults(core, {{CFraymaxCore::kXPlusUp, 0.5},
                                     {CFraymaxCore::kYPlusUp, 0.8},
                                     {CFraymaxCore::kDrive, c.drive},
                                     {CFraymaxCore::kDriveRange, c.range},
                                     {CFraymaxCore::kDrvVolRedux, c.volRedux}});
        const auto& shaper = core.GetTransferFunction().GetResponseCurve();
        // Checked as a ratio because the breakpoint can be as small as 0.00025, where an absolute
        // tolerance would mean much less.
        EXPECT_NEAR(shaper.GetPositiveFunction().GetXUp() / c.xUp, 1.0, 1e-12) << c.drive << " " << c.range;
        // "X- Up" is left at its default, yet the negative side follows the positive one, because
        // "Symmetric" is on by default.
        EXPECT_NEAR(shaper.GetNegativeFunction().GetXUp() / c.xUp, 1.0, 1e-12) << "symmetric";
        EXPECT_NEAR(core.GetOutputGain(), c.gain, 1e-12) << c.drive << " " << c.volRedux;
        EXPECT_EQ(core.GetDisplayShaper().GetPositiveFunction().GetXUp(), 0.5) << "the display has no drive";
    }
}

TEST(FraymaxCore, DriveDynamicReductionRemovesThenInvertsTheModulation)
{
    // The side chain at a steady 0.9 with an instant attack: the envelope sits at 0.9.
    struct
    {
        // The bounds are the levels for an envelope of 0 and of 1. At a reduction of 0 the
        // envelope of 0.9 gives 90. At 200 the bounds have changed places, so it gives 1 - 0.9,
        // shown as 10. At 100 the amount is 0 and the envelope has no influence, which leaves the
        // level at 100.
        double redux, amount, low, high, distLevel;
    } const cases[] = {{0, 1.0, 0.0, 1.0, 90.0}, {100, 0.0, 0.0, 1.0, 100.0}, {200, 1.0, 1.0, 0.0, 10.0}};
    for (const auto& c : cases)
    {
        CFraymaxCore core(1);
        InitFilter(core, 48000.0, 2, 1);
        SetParamsOverDefaults(core, {{CFraymaxCore::kDynRange, 100},
                                     {CFraymaxCore::kDynAttack, 0},
                                     {CFraymaxCore::kDrive, 11},
                                     {CFraymaxCore::kDrvDynRedux, c.redux}});
        EXPECT_NEAR(core.GetDynamicAmount(), c.amount, 1e-12) << c.redux;
        EXPECT_EQ(core.GetLowBound(), c.low) << c.redux;
        EXPECT_EQ(core.GetHighBound(), c.high) << c.redux;
        // The main input is quiet and the side chain loud, so a dynamic level of 90 can only have
        // come from the side chain.
        Render(core, {Noise(480, 3, 0.1f), std::vector<float>(480, 0.9f)}, 1);
        core.UpdateOutputParams();
        EXPECT_NEAR(core.GetPrivateOutputParamsValues().GetAt(CFraymaxCore::kDynLevel), 90.0, 1e-4);
        EXPECT_NEAR(core.GetPrivateOutputParamsValues().GetAt(CFraymaxCore::kDistLevel), c.distLevel, 1e-4)
            << c.redux;
    }
}

// One block holds the whole ramp, so the core is initialised for blocks of 1000 samples. With an
// input of 0.5, sample 500 should be 0.5 x 10^-0.5, about 0.158; a gain that fell linearly would
// give 0.275 there.
TEST(FraymaxCore, RampsMoveWithinTheBlockAndEndOnTheirTargets)
{
    // "Drv Vol Redux" from 0 to -20 dB at drive 11 over one block: the gain
    // falls geometrically, 10^(-k / 1000) at sample k, and ends at 0.1.
    const int samples = 1000;
    CFraymaxCore core(1);
    InitFilter(core, 48000.0, 2, 1, samples);
    SetParamsOverDefaults(core, {{CFraymaxCore::kDrive, 11}});
    CFilterPropertiesVariations ramp;
    MakeRampWith(ramp, core, {{CFraymaxCore::kDrive, 11}, {CFraymaxCore::kXPlusDown, 0}},
                 CFraymaxCore::kDrvVolRedux, 0.0, -20.0, samples);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, samples, [](int c, int) { return c == 0 ? 0.5f : 0.0f; });
    FillStreams(out, 1, samples, [](int, int) { return 0.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = samples;
    block.variations = &ramp;
    core.Process(block);
    const std::vector<float> result = Samples(out.GetAt(0));
    for (const int k : {0, 1, 250, 500, 999})
        EXPECT_NEAR(result[static_cast<std::size_t>(k)], 0.5 * std::pow(10.0, -k / 1000.0), 1e-6) << k;
    // The control holds the reduction as a linear gain, 0.1 for -20 dB. The tight tolerance
    // requires the ramp to land on its target, with no error left over from a thousand steps.
    EXPECT_NEAR(core.GetControl(0, CFraymaxCore::kDrvVolRedux), 0.1, 1e-15);
    EXPECT_NEAR(core.GetOutputGain(), 0.1, 1e-15);
}

TEST(FraymaxCore, DifferenceOrdersBeyondTheSecondAreIgnored)
{
    // A ramp of "Shift Freq" with the phase shifter on; once with its
    // increments alone, once with a second order of zeros and a third of
    // wild values. Only the first two orders count, so both render alike.
    const int samples = 512;
    // Builds a fresh core for each call, so both renderings start from the same state and differ
    // just in the number of difference orders.
    auto render = [&](int orders)
    {
        CFraymaxCore core(1);
        InitFilter(core, 48000.0, 2, 1, samples);
        CFilterPropertiesVariations ramp;
        MakeRampWith(ramp, core, {{CFraymaxCore::kShiftAmount, 4}}, CFraymaxCore::kShiftFreq, 200.0, 4000.0,
                     samples);
        auto& variations = ramp.GetVariationsOf(kInputParams).GetVector();
        // Copied out before the list is resized and put back afterwards, so the real increments
        // don't depend on what resizing does to the existing entries.
        const CDynamicParamsValues first = variations[0];
        variations.SetCount(orders, true);
        variations[0] = first;
        for (int k = 1; k < orders; ++k)
        {
            variations[k] = CDynamicParamsValues(CFraymaxCore::kParamCount);
            // The k == 2 condition in the loop limits the value 1e6 to the third order; the second
            // keeps the values it was constructed with.
            for (int i = 0; i < CFraymaxCore::kParamCount && k == 2; ++i)
                variations[k].SetAt(i, 1e6);
        }
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        const std::vector<float> noise = Noise(samples, 9);
        FillStreams(in, 2, samples, [&](int, int k) { return noise[static_cast<std::size_t>(k)]; });
        FillStreams(out, 1, samples, [](int, int) { return 0.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = samples;
        block.variations = &ramp;
        core.Process(block);
        // The control holds the frequency as radians per sample: 4000 x 2 pi / 48000 is about
        // 0.524.
        EXPECT_NEAR(core.GetControl(0, CFraymaxCore::kShiftFreq), 4000.0 * 6.283185307179586 / 48000.0,
                    1e-15);
        return Samples(out.GetAt(0));
    };
    const std::vector<float> one = render(1);
    // Needed before the comparison below: if the shifter did nothing, the two renderings would
    // agree whatever the extra orders held.
    EXPECT_NE(one, Noise(samples, 9)) << "the shifter moves the phase";
    EXPECT_EQ(render(3), one);
}

TEST(FraymaxCore, ShapeMixReachesTheMetersWithoutAudio)
{
    // No block arrives: a new "Shape Mix" reaches the transfer function at the
    // next output refresh, and "Dist Level" shows it from the one after.
    CFraymaxCore core(1);
    InitFilter(core, 48000.0, 2, 1);
    SetParamsOverDefaults(core, {{CFraymaxCore::kShapeMix, 40}});
    // Updating the inputs alone doesn't move the transfer function, which still has the default
    // mix of 100 %.
    EXPECT_EQ(core.GetTransferFunction().GetShapeMix(), 1.0);
    core.UpdateOutputParams();
    EXPECT_EQ(core.GetTransferFunction().GetShapeMix(), 0.4);
    // The first refresh applies the new mix but still publishes the level of the old one, so 100
    // is expected here and 40 after the second call.
    EXPECT_EQ(core.GetPrivateOutputParamsValues().GetAt(CFraymaxCore::kDistLevel), 100.0);
    core.UpdateOutputParams();
    EXPECT_EQ(core.GetPrivateOutputParamsValues().GetAt(CFraymaxCore::kDistLevel), 40.0);
}

TEST(FraymaxCore, PublishesHistogramsAndWaveform)
{
    // A steady 0.5 on the main input, 0.25 after the shaper's knee at
    // ("X+ Up" 0.5, "Y+ Up" 0.25) with a flat top.
    CFraymaxCore core(1);
    InitFilter(core, 48000.0, 2, 1);
    SetParamsOverDefaults(
        core,
        {{CFraymaxCore::kXPlusUp, 0.5}, {CFraymaxCore::kYPlusUp, 0.25}, {CFraymaxCore::kYPlusMax, 0.25}});
    // 4800 samples are 0.1 s at 48000 Hz, half of the waveform's 9600 points. That is why -0.09
    // reads 0.5 below while -0.19 still reads 0.
    Render(core, {std::vector<float>(4800, 0.5f), std::vector<float>(4800, 0.0f)}, 1);
    core.UpdateOutputParams();
    EXPECT_TRUE(core.UpdateOutputObjects());
    // A reference, so the checks further down read whatever the latest publication left in the
    // curves without fetching them again.
    const auto& curves = core.GetOutputCurvesValues();
    EXPECT_EQ(curves.GetAt(CFraymaxCore::kInputValues).Evaluate(0.5), 1.0);
    EXPECT_EQ(curves.GetAt(CFraymaxCore::kInputValues).Evaluate(-0.5), 0.0);
    // The shaper turns the input of 0.5 into 0.25, so the output histogram peaks at 0.25 and is
    // empty at 0.5, where the input histogram peaks.
    EXPECT_EQ(curves.GetAt(CFraymaxCore::kOutputValues).Evaluate(0.25), 1.0);
    EXPECT_EQ(curves.GetAt(CFraymaxCore::kOutputValues).Evaluate(0.5), 0.0);
    EXPECT_NEAR(curves.GetAt(CFraymaxCore::kFullResponse).Evaluate(0.5), 0.25, 1e-12);
    // The last 0.2 s of input: 4800 samples of 0.5 written, the older part
    // still 0 (x = 0 closes the ring on its oldest point, so read just before).
    EXPECT_NEAR(curves.GetAt(CFraymaxCore::kInputWaveform).Evaluate(-0.001), 0.5, 1e-6);
    EXPECT_NEAR(curves.GetAt(CFraymaxCore::kInputWaveform).Evaluate(-0.09), 0.5, 1e-6);
    EXPECT_NEAR(curves.GetAt(CFraymaxCore::kInputWaveform).Evaluate(-0.19), 0.0, 1e-6);
    EXPECT_TRUE(core.GetOutputCurvesChanged().GetAt(CFraymaxCore::kInputWaveform).IsDirty());

    // Each publication shows what arrived since the one before: a block that
    // measures nothing keeps the shown waveform, the next measured one moves it.
    for (const int request : {0, -1})
    {
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, 2, 2400, [](int c, int) { return c == 0 ? -0.5f : 0.0f; });
        FillStreams(out, 1, 2400, [](int, int) { return 0.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 2400;
        block.request = request;
        core.Process(block);
        core.UpdateOutputParams();
        EXPECT_TRUE(core.UpdateOutputObjects());
        EXPECT_NEAR(curves.GetAt(CFraymaxCore::kInputWaveform).Evaluate(-0.001), request == 0 ? 0.5 : -0.5,
                    1e-6)
            << request;
        // The measured block adds 2400 samples, or 0.05 s, of -0.5. The point 0.09 s back is
        // therefore still inside the earlier stretch of 0.5 in both passes.
        EXPECT_NEAR(curves.GetAt(CFraymaxCore::kInputWaveform).Evaluate(-0.09), 0.5, 1e-6) << request;
    }

    // With no block, update or reset since the last publication (an idle instance,
    // a bypassed model) there is nothing new to publish: no curve is flagged; a
    // parameter update publishes again.
    auto& flags = core.GetOutputCurvesChanged();
    // The flags are cleared by hand so that a flag found set afterwards must come from the call
    // being tested.
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.GetAt(i).Clear();
    EXPECT_FALSE(core.UpdateOutputObjects());
    for (int i = 0; i < flags.GetCount(); ++i)
        EXPECT_FALSE(flags.GetAt(i).IsDirty()) << i;
    EXPECT_NEAR(curves.GetAt(CFraymaxCore::kInputWaveform).Evaluate(-0.001), -0.5, 1e-6);
    SetParamsOverDefaults(core, {{CFraymaxCore::kXPlusUp, 0.6}});
    EXPECT_TRUE(core.UpdateOutputObjects());
    EXPECT_TRUE(flags.GetAt(CFraymaxCore::kFullResponse).IsDirty());
}

TEST(FraymaxCore, BlocksAskingForNoMeasurementLeaveTheDisplayAlone)
{
    // Same settings and input: a block asking for no measurement renders the
    // same audio but feeds neither histogram nor the waveform.
    CFraymaxCore measured(1);
    CFraymaxCore quiet(1);
    const std::vector<float> input = Noise(1024, 7);
    // Adds up the bins; a histogram that has never been fed sums to exactly 0.
    const auto histogramSum = [](const auto& histogram)
    {
        double sum = 0.0;
        for (int i = 0; i < histogram.GetCount(); ++i)
            sum += histogram.GetBin(i);
        return sum;
    };
    std::vector<float> outputs[2];
    int k = 0;
    for (CFraymaxCore* core : {&measured, &quiet})
    {
        InitFilter(*core, 48000.0, 2, 1);
        // Drive, oversampling and dynamics are switched on so that the equal output is shown for a
        // core doing real work rather than passing its input through.
        SetParamsOverDefaults(*core, {{CFraymaxCore::kDrive, 6},
                                      {CFraymaxCore::kOversample, 2},
                                      {CFraymaxCore::kDynRange, 50},
                                      {CFraymaxCore::kXPlusUp, 0.3},
                                      {CFraymaxCore::kYPlusUp, 0.6}});
        // Four blocks of 256 cover the input, and the state carried between them has to agree as
        // well for the joined outputs to match.
        for (int start = 0; start < 1024; start += 256)
        {
            CDynamicAudioStreams in;
            CDynamicAudioStreams out;
            FillStreams(in, 2, 256,
                        [&](int c, int i)
                        { return c == 0 ? input[static_cast<std::size_t>(start + i)] : 0.0f; });
            FillStreams(out, 1, 256, [](int, int) { return 0.0f; });
            CAudioBlock block;
            block.inputs = &in;
            block.outputs = &out;
            block.sampleCount = 256;
            block.request = core == &quiet ? 0 : -1;
            core->Process(block);
            const std::vector<float> part = Samples(out.GetAt(0));
            outputs[k].insert(outputs[k].end(), part.begin(), part.end());
        }
        ++k;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_GT(histogramSum(measured.GetInputHistogram()), 0.0);
    EXPECT_GT(histogramSum(measured.GetOutputHistogram()), 0.0);
    // 1024 samples don't fill the ring of 9600 points, so its index can't have wrapped back to 0
    // and a non-zero index reliably means that it was fed.
    EXPECT_NE(measured.GetWaveform().GetCurrentIndex(), 0);
    EXPECT_EQ(histogramSum(quiet.GetInputHistogram()), 0.0);
    EXPECT_EQ(histogramSum(quiet.GetOutputHistogram()), 0.0);
    EXPECT_EQ(quiet.GetWaveform().GetCurrentIndex(), 0);
}

TEST(FraymaxCore, BlocksWithTooFewStreamsAreSkipped)
{
    CFraymaxCore core(2);
    InitFilter(core, 48000.0, 4, 2);
    // With these settings a processed block would differ from its input, so writing anything to
    // the outputs would show.
    SetParamsOverDefaults(
        core, {{CFraymaxCore::kDrive, 6}, {CFraymaxCore::kXPlusUp, 0.3}, {CFraymaxCore::kYPlusUp, 0.6}});
    struct
    {
        // The core needs four inputs and two outputs. The rows lack both side chain channels, one
        // of them, one output, and the inputs altogether.
        int inputs, outputs;
    } const cases[] = {{2, 2}, {3, 2}, {4, 1}, {0, 2}};
    for (const auto& c : cases)
    {
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, c.inputs, 64, [](int, int) { return 0.7f; });
        FillStreams(out, c.outputs, 64, [](int, int) { return 0.25f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 64;
        const int index = core.GetWaveform().GetCurrentIndex();
        core.Process(block);
        // The prefill of 0.25 must survive untouched: a skipped block is neither silenced nor
        // given the input of 0.7.
        for (int ch = 0; ch < c.outputs; ++ch)
            EXPECT_EQ(Samples(out.GetAt(ch)), std::vector<float>(64, 0.25f)) << c.inputs << " " << c.outputs;
        EXPECT_EQ(core.GetWaveform().GetCurrentIndex(), index) << "no state moved";
    }
}

// Renders `input` in blocks that each carry a ramp from `settings` to
// themselves: parameter variations send every block frame by frame.
std::vector<std::vector<float>> RenderFrameByFrame(CFraymaxCore& core,
                                                   const std::vector<std::vector<float>>& input,
                                                   const std::vector<std::pair<int, double>>& settings,
                                                   int blockSize)
{
    // The length comes from the first channel, so the other channels must be at least as long.
    const int samples = static_cast<int>(input.front().size());
    std::vector<std::vector<float>> result(static_cast<std::size_t>(core.GetOutputChannelCount()));
    for (int start = 0; start < samples; start += blockSize)
    {
        // The last block may be shorter: 1500 samples in blocks of 200 make seven full ones and
        // one of 100.
        const int count = std::min(blockSize, samples - start);
        CFilterPropertiesVariations still;
        still.InitFromFilter(core, 1);
        for (const auto& [index, value] : settings)
        {
            // Start and end get the same value, so the ramp stays level and the sound doesn't
            // change. Marking the end value as changed is what makes the setting count as a
            // variation.
            still.GetStartRecord().GetParamsValues().SetAt(index, value);
            still.GetEndRecord().GetParamsValues().SetAt(index, value);
            still.GetEndRecord().GetChanged(kInputParams).GetAt(index).SetDirty();
        }
        // The ramps are worked out from the two records and the block length, so this comes after
        // both records are filled and is repeated for every block.
        still.ComputeRamps(count, nullptr, nullptr);
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, static_cast<int>(input.size()), count,
                    [&](int c, int k)
                    { return input[static_cast<std::size_t>(c)][static_cast<std::size_t>(start + k)]; });
        FillStreams(out, core.GetOutputChannelCount(), count, [](int, int) { return 0.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = count;
        block.variations = &still;
        core.Process(block);
        for (std::size_t c = 0; c < result.size(); ++c)
        {
            const std::vector<float> part = Samples(out.GetAt(static_cast<int>(c)));
            result[c].insert(result[c].end(), part.begin(), part.end());
        }
    }
    return result;
}

TEST(FraymaxCore, BlocksWithoutVariationsRenderAsFrameByFrame)
{
    // Without parameter variations the core takes runs of frames through its
    // stages; the audio, the histograms and the waveform must come out as
    // frame by frame, for every oversampling depth and for the paths a run
    // can take (dynamics moving the shape mix, dry mix, sample-rate reducer,
    // bit depth, rectification, phase shifter).
    using P = std::vector<std::pair<int, double>>;
    const P shaped = {{CFraymaxCore::kDrive, 7},
                      {CFraymaxCore::kXPlusUp, 0.3},
                      {CFraymaxCore::kYPlusUp, 0.6},
                      {CFraymaxCore::kSmooth, 30}};
    // Each row must begin with kOversample, because the loop below takes the depth for its failure
    // messages from the first entry.
    const P cases[] = {
        {{CFraymaxCore::kOversample, 0}},
        {{CFraymaxCore::kOversample, 1}, {CFraymaxCore::kShapeMix, 60}, {CFraymaxCore::kDynRange, 80}},
        {{CFraymaxCore::kOversample, 2},
         {CFraymaxCore::kMix, 40},
         {CFraymaxCore::kShiftAmount, 3},
         {CFraymaxCore::kShiftFreq, 700}},
        {{CFraymaxCore::kOversample, 3},
         {CFraymaxCore::kDecimation, 2},
         {CFraymaxCore::kAntiAlias, 3},
         {CFraymaxCore::kBitDepth, 6}},
        {{CFraymaxCore::kOversample, 4},
         {CFraymaxCore::kRectify, 50},
         {CFraymaxCore::kShapeMix, 30},
         {CFraymaxCore::kDynRange, 100},
         {CFraymaxCore::kDynAttack, 2}},
    };
    const std::vector<std::vector<float>> input = {Noise(1500, 11), Noise(1500, 12), Noise(1500, 13, 0.5f),
                                                   Noise(1500, 14, 0.5f)};
    for (const P& extra : cases)
    {
        P settings = shaped;
        settings.insert(settings.end(), extra.begin(), extra.end());
        CFraymaxCore runs(2);
        CFraymaxCore frames(2);
        // Both cores receive the settings before any audio, so neither starts with a glide from
        // the defaults that the other lacks.
        for (CFraymaxCore* core : {&runs, &frames})
        {
            InitFilter(*core, 48000.0, 4, 2, 200);
            CFilterProperties properties;
            properties.InitFromFilter(*core);
            for (const auto& [index, value] : settings)
                properties.GetParamsValues().SetAt(index, value);
            core->UpdateInputs(properties);
        }
        const int depth = static_cast<int>(extra.front().second);
        const auto expected = RenderFrameByFrame(frames, input, settings, 200);
        ASSERT_EQ(Render(runs, input, 2, 200), expected) << "oversampling " << depth;
        // Guards against agreement for the wrong reason, with both paths merely passing the input
        // through.
        EXPECT_NE(expected[0], input[0]) << depth;
        for (int bin = 0; bin < CFraymaxCore::kHistogramBins; ++bin)
        {
            ASSERT_EQ(runs.GetInputHistogram().GetBin(bin), frames.GetInputHistogram().GetBin(bin)) << depth;
            ASSERT_EQ(runs.GetOutputHistogram().GetBin(bin), frames.GetOutputHistogram().GetBin(bin))
                << depth;
        }
        const auto& ring = runs.GetWaveform();
        ASSERT_EQ(ring.GetCurrentIndex(), frames.GetWaveform().GetCurrentIndex());
        // The raw ring is compared along with its write index, so a point written to the wrong
        // place fails even where the published curve would look alike.
        const float* written = ring.GetFunction().GetTable().GetValues();
        const float* expectedRing = frames.GetWaveform().GetFunction().GetTable().GetValues();
        ASSERT_EQ(std::vector<float>(written, written + ring.GetCount()),
                  std::vector<float>(expectedRing, expectedRing + ring.GetCount()))
            << depth;
    }
}

// A clone has to carry the running state as well as the settings. Oversampling, phase shifter,
// decimation, dynamics and smoothing are switched on together so that a piece of state left out of
// the copy would change the sound.
TEST(FraymaxCore, CloneContinuesExactlyWhereTheCoreStands)
{
    CFraymaxCore core(2);
    InitFilter(core, 48000.0, 4, 2);
    SetParamsOverDefaults(core, {{CFraymaxCore::kOversample, 2},
                                 {CFraymaxCore::kShiftAmount, 3},
                                 {CFraymaxCore::kShiftFreq, 800},
                                 {CFraymaxCore::kDrive, 8},
                                 {CFraymaxCore::kXPlusUp, 0.4},
                                 {CFraymaxCore::kYPlusUp, 0.7},
                                 {CFraymaxCore::kSmooth, 40},
                                 {CFraymaxCore::kDecimation, 2},
                                 {CFraymaxCore::kAntiAlias, 3},
                                 {CFraymaxCore::kDynRange, 60},
                                 {CFraymaxCore::kMix, 70}});
    const std::vector<std::vector<float>> first = {Noise(2000, 1), Noise(2000, 2), Noise(2000, 3),
                                                   Noise(2000, 4)};
    // Audio runs before the clone is taken; a core that had just been initialised would have
    // little state to lose.
    const auto shaped = Render(core, first, 2, 128);
    EXPECT_NE(shaped[0], first[0]);
    // A coarse check that the combined stages stay finite and bounded, since comparing two runaway
    // signals would say little.
    for (const float x : shaped[0])
        ASSERT_TRUE(std::isfinite(x) && std::fabs(x) < 4.0f);

    // Clone returns a bare pointer that the caller owns, so it goes straight into a unique_ptr.
    std::unique_ptr<IFilter> clone(core.Clone());
    const std::vector<std::vector<float>> next = {Noise(2000, 5), Noise(2000, 6), Noise(2000, 7),
                                                  Noise(2000, 8)};
    // The language doesn't fix which of the two renders first, and it must not matter: if the
    // clone shared state with its source, the first rendering would disturb the second.
    EXPECT_EQ(Render(*clone, next, 2, 128), Render(core, next, 2, 128));
}

} // namespace
