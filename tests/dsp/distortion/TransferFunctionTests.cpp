// The distortion's transfer curve: breakpoints and slopes of the shaper as
// the core configures it, a slope that stays finite whatever the breakpoints,
// rectification, quantisation and shape mix, the run form against the
// per-sample form, the single-precision power's accuracy, and the stored form.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/objects/ObjectsFactory.h"
#include "dsp/distortion/HalfBandFilter.h"
#include "dsp/runtime/LanePower.h"
#include "dsp/distortion/TransferFunction.h"
#include "serialization/MemDataObject.h"
#include "tests/math/StoredRecords.h"

namespace
{
using Orvel::Audio::DSP::Algorithm::COversamplingChain;
using Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction;
using Orvel::Audio::DSP::Functions::CWaveShapingFunction;
using Orvel::Math::IFunction;
using Orvel::Tests::ThroughXml;
using Orvel::PluginsFilters::CFraymaxTransferFunction;
using Orvel::Serialization::CMemDataObject;

// The restored object must report this id. The registry check passes it as both arguments, and a
// lookup that pairs it with another id must give null.
constexpr char kTransferId[] = "{97DFF935-BDCD-4e40-AE60-1457A78D9611}";

// Configure takes xDown, yDown, xUp, yUp, smoothing, drive and yMax. The slopes follow from the
// points: 0.2 / 0.2 = 1 up to the first breakpoint, (0.8 - 0.2) / (0.5 - 0.2) = 2 between the two,
// and (1 - 0.8) / (1 - 0.5) = 0.4 from the second to x = 1. So 0.35 lies half way along the middle
// segment and gives 0.2 + 0.15 * 2 = 0.5.
TEST(FraymaxShaperTest, ConfigureGivesTheSlopesKneesAndBreakpoints)
{
    CWaveShapingFunction f;
    f.Configure(0.2, 0.2, 0.5, 0.8, 0.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(f.GetDownRatio(), 1.0);
    EXPECT_DOUBLE_EQ(f.GetMidRatio(), 2.0);
    EXPECT_DOUBLE_EQ(f.GetUpRatio(), 0.4);
    for (const auto& [x, y] : {std::pair{0.2, 0.2}, {0.5, 0.8}, {1.0, 1.0}, {0.1, 0.1}, {0.35, 0.5}})
        EXPECT_NEAR(f.Evaluate(x), y, 1e-12) << x;

    CWaveShapingFunction smooth;
    smooth.Configure(0.2, 0.2, 0.5, 0.8, 1.0, 1.0, 1.0);
    // At full smoothing both knees come to half of the 0.3 between the breakpoints.
    EXPECT_DOUBLE_EQ(smooth.GetDownKnee(), 0.15);
    EXPECT_DOUBLE_EQ(smooth.GetUpKnee(), 0.15);

    // Breakpoints given in the wrong order are sorted by x, so the curve must equal the first one
    // exactly, also for negative inputs and beyond 1.
    CWaveShapingFunction swapped;
    swapped.Configure(0.5, 0.8, 0.2, 0.2, 0.0, 1.0, 1.0);
    for (double x = -1.0; x <= 1.5; x += 0.05)
        EXPECT_EQ(swapped.Evaluate(x), f.Evaluate(x)) << x;

    // The drive moves off-diagonal breakpoints towards 0.
    CWaveShapingFunction driven;
    // Drive 0.5 halves the x of the point (0.2, 0.1) to 0.1, while the point (0.5, 0.5) lies on
    // the diagonal and stays where it is.
    driven.Configure(0.2, 0.1, 0.5, 0.5, 0.0, 0.5, 1.0);
    EXPECT_DOUBLE_EQ(driven.GetXDown(), 0.1);
    EXPECT_DOUBLE_EQ(driven.GetXUp(), 0.5);
}

// The last slope is (yMax - yUp) / (1 - xUp), which divides by 0 when the upper breakpoint sits at
// x = 1. In these cases the shaper must carry the middle slope on instead, so the two ratios
// compare equal.
TEST(FraymaxShaperTest, TheUpperSlopeStaysFiniteWhereverTheBreakpointsEnd)
{
    struct SCase
    {
        double xDown, yDown, xUp, yUp, drive, yMax;
        const char* what;
    };
    const SCase cases[] = {
        {1.0, 0.5, 0.6, 0.6, 1.0, 0.9, "the swap brings the point given at 1 up to x = 1"},
        {1.0, 0.7, 0.0, 0.0, 1.0, 1.0, "the same with the other point at 0"},
        {0.2, 0.1, 1.0, 0.8, 0.5, 0.9, "the upper point given at 1 has no segment of its own"},
        {1.5, 0.9, 0.2, 0.2, 1.0, 1.0, "the swap brings a point beyond 1 up"},
    };
    for (const SCase& c : cases)
        for (double smooth : {0.0, 0.5, 1.0})
        {
            CWaveShapingFunction f;
            f.Configure(c.xDown, c.yDown, c.xUp, c.yUp, smooth, c.drive, c.yMax);
            EXPECT_EQ(f.GetUpRatio(), f.GetMidRatio()) << c.what;
            // The sweep runs past 1 on both sides, where the last slope decides the output, and
            // through the knees when smoothing is on. An infinite slope would show up here as an
            // infinity or a NaN.
            for (double x = -2.0; x <= 2.0; x += 0.01)
                ASSERT_TRUE(std::isfinite(f.Evaluate(x))) << c.what << ", smooth " << smooth << " at " << x;
        }
}

TEST(FraymaxTransferFunctionTest, RectifiesQuantisesAndMixesTheShape)
{
    // A default object passes its input through exactly, which later checks in this file rely on
    // when they use a fresh object.
    const CFraymaxTransferFunction identity;
    for (double x : {-1.0, -0.3, 0.0, 0.25, 0.9})
        EXPECT_EQ(identity.Evaluate(x), x);

    struct SCase
    {
        double rectify;
        float maxValue;
        double x, y;
    };
    // Rectify multiplies negative shaped values and leaves positive ones alone: -1 folds -0.5 to
    // 0.5, and 0 silences it. maxValue is the number of steps per unit: with 4, 0.3 becomes 1.2,
    // rounds to 1 and comes out as 0.25, while -0.4 becomes -1.6, rounds to -2 and gives -0.5. The
    // tie at -0.5 with one step goes away from 0, to -1.
    const SCase cases[] = {
        {-1.0, CFraymaxTransferFunction::kNoQuantisation, -0.5, 0.5},
        {0.0, CFraymaxTransferFunction::kNoQuantisation, -0.5, 0.0},
        {0.0, CFraymaxTransferFunction::kNoQuantisation, 0.5, 0.5},
        {1.0, 1.0f, 0.4, 0.0},
        {1.0, 1.0f, 0.6, 1.0},
        {1.0, 1.0f, -0.5, -1.0},
        {1.0, 4.0f, 0.3, 0.25},
        {1.0, 4.0f, -0.4, -0.5},
        {-1.0, 2.0f, -0.7, 0.5},
    };
    for (const SCase& c : cases)
    {
        CFraymaxTransferFunction f;
        f.SetRectify(c.rectify);
        f.SetMaxValue(c.maxValue);
        EXPECT_DOUBLE_EQ(f.Evaluate(c.x), c.y) << c.rectify << " " << c.maxValue << " " << c.x;
    }

    // A shaper that lifts 0.25 to 1 on both sides.
    CFraymaxTransferFunction f;
    f.GetResponseCurve().GetPositiveFunction().Configure(0.25, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0);
    // The negative side gets the same settings as the positive one, so -0.25 is shaped to -1.
    f.GetResponseCurve().GetNegativeFunction() = f.GetResponseCurve().GetPositiveFunction();
    ASSERT_DOUBLE_EQ(f.Evaluate(0.25), 1.0);
    // At mix 0 the shaper has no say and the input comes back, even where the curve would lift it
    // fourfold.
    f.SetShapeMix(0.0);
    for (double x : {-0.8, -0.25, 0.0, 0.1, 0.25, 0.7})
        EXPECT_DOUBLE_EQ(f.Evaluate(x), x);
    // The mix is geometric, not linear: 0.25 * (1 / 0.25)^0.5 = 0.5, where a linear blend would
    // give 0.625.
    f.SetShapeMix(0.5);
    EXPECT_DOUBLE_EQ(f.Evaluate(0.25), 0.5);
    EXPECT_DOUBLE_EQ(f.Evaluate(-0.25), -0.5);
    // Full-wave rectified: the shaped sign is +, the input's -; half way the
    // sign has moved to 0.
    f.SetRectify(-1.0);
    EXPECT_EQ(f.Evaluate(-0.25), 0.0);
    // Inputs at and below the smallest normal double blend without dividing.
    const double tiny = std::numeric_limits<double>::denorm_min() * 8.0;
    for (double x : {0.0, tiny, -tiny})
    {
        // The curve is the identity here, so x must come back at any mix. At x = 0 the ratio |y| /
        // |x| would be 0 / 0, and a NaN would spread to the output.
        CFraymaxTransferFunction mixed;
        mixed.SetShapeMix(0.5);
        EXPECT_DOUBLE_EQ(mixed.Evaluate(x), x) << x;
    }
}

// Bit for bit: same value and same sign of zero.
bool SameBits(double a, double b)
{
    // Comparing with == would treat 0.0 and -0.0 as equal and a NaN as different from itself, so
    // the bytes are compared.
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Inputs through every segment and knee of the curves below on both sides,
// exact zeros of both signs, values at and around the smallest normal
// double, and values so small that |y| / |x| leaves single precision.
std::vector<double> ShaperInputs()
{
    std::vector<double> inputs;
    for (int i = -260; i <= 260; ++i)
        inputs.push_back(i * 0.005);
    // These are x values handed to Configure for the curves below. The offsets of 1e-12 put an
    // input just before, on and just after each one, where a comparison that differs between two
    // forms would pick another segment.
    for (double edge : {0.05, 0.1, 0.12, 0.3, 0.34, 0.4, 0.7})
        for (double sign : {1.0, -1.0})
            for (double offset : {-1e-12, 0.0, 1e-12})
                inputs.push_back(sign * (edge + offset));
    for (double tiny :
         {DBL_MIN * 0.5, DBL_MIN, DBL_MIN * 2.0, std::numeric_limits<double>::denorm_min(), 1e-35, 1e-300})
    {
        inputs.push_back(tiny);
        inputs.push_back(-tiny);
    }
    inputs.push_back(0.0);
    // The grid above yields only +0, so the negative zero is added by hand. The list then holds
    // 577 values, an odd count, which leaves a remainder after groups of four and of two.
    inputs.push_back(-0.0);
    return inputs;
}

TEST(FraymaxTransferFunctionTest, RunFormGivesThePerSampleValuesBitForBit)
{
    struct SCurve
    {
        // The seven numbers of each side are in the order of Configure's arguments. For a
        // symmetric curve the negative list is left empty, so it reads as zeros and must not be
        // used; the positive numbers serve both sides.
        const char* name;
        double positive[7];
        double negative[7];
        bool symmetric;
    };
    const SCurve curves[] = {
        {"asymmetric knees",
         {0.1, 0.3, 0.3, 0.6, 0.3, 1.0, 0.9},
         {0.05, 0.2, 0.4, 0.7, 0.4, 0.8, 0.8},
         false},
        {"symmetric knees", {0.12, 0.3, 0.34, 0.6, 0.5, 1.0, 0.95}, {}, true},
        {"sharp corners", {0.1, 0.4, 0.7, 0.8, 0.0, 1.0, 1.0}, {0.2, 0.1, 0.5, 0.3, 0.0, 1.0, 0.6}, false},
        {"steep near 0", {1e-33, 0.5, 0.5, 0.95, 0.0, 1.0, 1.0}, {}, true},
    };
    const std::vector<double> inputs = ShaperInputs();
    const int count = static_cast<int>(inputs.size());
    for (const SCurve& curve : curves)
        for (double rectify : {-1.0, 0.0, 1.0})
            for (float maxValue : {CFraymaxTransferFunction::kNoQuantisation, 1.0f, 8.0f})
                for (double p : {0.0, 0.3, 1.0, -1.0})
                    for (int shift : {0, 1, 4})
                    {
                        CFraymaxTransferFunction f;
                        CAsymWaveShapingFunction& shaper = f.GetResponseCurve();
                        const double* a = curve.positive;
                        shaper.GetPositiveFunction().Configure(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
                        const double* b = curve.symmetric ? curve.positive : curve.negative;
                        shaper.GetNegativeFunction().Configure(b[0], b[1], b[2], b[3], b[4], b[5], b[6]);
                        f.SetRectify(rectify);
                        f.SetMaxValue(maxValue);
                        // p < 0 stands for a mix that moves with every input
                        // sample through 0, the knees of the blend and 1.
                        std::vector<double> mixes(static_cast<std::size_t>((count >> shift) + 1));
                        // One mix serves 1 << shift neighbouring values, and value j reads mixes[j
                        // >> shift]. At shift 4 the 577 values need (577 >> 4) + 1 = 37 mixes, the
                        // last one read at index 576 >> 4 = 36.
                        for (std::size_t i = 0; i < mixes.size(); ++i)
                            mixes[i] = p >= 0.0 ? p : static_cast<double>(i % 11) * 0.1;
                        // Four values per vector where the processor has AVX2, and two.
                        for (bool wide : {true, false})
                        {
                            f.UseWideLanes(wide);
                            // ApplyRun overwrites its values, so each pass starts from a new copy
                            // and the inputs stay available for the per-sample reference.
                            std::vector<double> run = inputs;
                            f.ApplyRun(run.data(), count, mixes.data(), shift);
                            for (int j = 0; j < count; ++j)
                            {
                                const double expected = f.Apply(inputs[j], mixes[j >> shift]);
                                ASSERT_TRUE(SameBits(run[j], expected))
                                    << curve.name << " rectify " << rectify << " levels " << maxValue << " p "
                                    << p << " shift " << shift << " wide " << wide << " x " << inputs[j]
                                    << ": " << run[j] << " against " << expected;
                            }
                        }
                    }
}

TEST(FraymaxTransferFunctionTest, OversamplingAroundTheRunFormMatchesSampleBySample)
{
    // The whole-run inner operation against the per-sample one, for one
    // channel and for a pair, at every number of stages: the shaped values
    // must come out the same, so the filters see the same inputs.
    CFraymaxTransferFunction f;
    f.GetResponseCurve().GetPositiveFunction().Configure(0.1, 0.3, 0.3, 0.6, 0.3, 1.0, 0.9);
    f.GetResponseCurve().GetNegativeFunction().Configure(0.05, 0.2, 0.4, 0.7, 0.4, 0.8, 0.8);
    f.SetRectify(-0.4);
    // The odd length leaves a single sample over wherever the run is worked through in pairs.
    constexpr int kCount = 61;
    double input[2][kCount];
    double mixes[kCount];
    for (int k = 0; k < kCount; ++k)
    {
        input[0][k] = 0.9 * std::sin(0.37 * k);
        input[1][k] = 0.6 * std::cos(0.21 * k + 0.5);
        // The mix moves between 0.1 and 1 from sample to sample, so a value that took its
        // neighbour's mix would change the result.
        mixes[k] = 0.55 + 0.45 * std::sin(0.13 * k);
    }
    // The chain passes in the raised-rate values and the shift that leads back to the input
    // sample. With a shift of 2, values 4 to 7 all read mixes[1], just as the per-sample lambda
    // holds mixes[k] for every value made from sample k.
    const auto whole = [&](double* values, int n, int shift) { f.ApplyRun(values, n, mixes, shift); };
    for (int stages = 0; stages <= COversamplingChain::kMaxStages; ++stages)
    {
        // The filters remember past samples, so each way of processing gets its own chain and
        // starts from the same state at every stage count.
        COversamplingChain bySample(2);
        COversamplingChain single(2);
        COversamplingChain pair(2);
        for (COversamplingChain* chain : {&bySample, &single, &pair})
            chain->SetStageCount(stages);
        double expected[2][kCount];
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kCount; ++k)
                expected[c][k] =
                    bySample.Process(c, input[c][k], [&](double v) { return f.Apply(v, mixes[k]); });
        double alone[2][kCount];
        for (int c = 0; c < 2; ++c)
            single.ProcessWholeRun(c, input[c], alone[c], kCount, whole);
        double together[2][kCount];
        const int channels[2] = {0, 1};
        const double* in[2] = {input[0], input[1]};
        double* out[2] = {together[0], together[1]};
        // The pair form handles both channels in one call, and must neither mix them nor swap
        // their filter states.
        pair.ProcessWholeRunPair(channels, in, out, kCount, whole);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kCount; ++k)
            {
                ASSERT_TRUE(SameBits(alone[c][k], expected[c][k])) << stages << " " << c << " " << k;
                ASSERT_TRUE(SameBits(together[c][k], expected[c][k])) << stages << " " << c << " " << k;
            }
    }
}

TEST(FraymaxTransferFunctionTest, ShapeMixPowerIsWithinAFloatUlpOfTheExactPower)
{
    // Against the power in double precision over the whole ratio range the
    // single-precision form takes: at most 1 float ulp away (the blend
    // allows 2).
    using Orvel::Audio::DSP::Algorithm::Lanes::Pow;
    int checked = 0;
    for (double p : {0.0, 1e-3, 0.1, 0.3, 0.5, 0.77, 0.999, 1.0})
        for (double e = -29.9; e < 30.0; e += 0.0173)
            for (double q : {std::pow(10.0, e), std::nextafter(std::pow(10.0, e), 0.0)})
            {
                // Each ratio is also tried one double lower, so that results do not hinge on the
                // exact grid value.
                const double exact = std::pow(q, p);
                // A float has 24 significant bits, so its step at a value with binary exponent e
                // is 2^(e - 23). For results from 1 up to 2 that is 2^-23, about 1.2e-7.
                const double ulp = std::ldexp(1.0, std::ilogb(exact) - 23);
                const double power = Pow(q, p);
                ASSERT_LE(std::fabs(power - exact), ulp) << q << "^" << p;
                ++checked;
            }
    // Ratios at the ends of a binade and at the split of the logarithm's range.
    for (double q :
         {1.0, 2.0, 0.5, 1.4142135623730951, 1.4142135, 1.4142136, 0.70710677, 1.0000001, 0.99999994})
        for (double p : {0.25, 0.5, 0.9})
            EXPECT_LE(std::fabs(Pow(q, p) - std::pow(q, p)),
                      std::ldexp(1.0, std::ilogb(std::pow(q, p)) - 23))
                << q << "^" << p;
    // Power 0 must give exactly 1, since it stands for the unshaped signal; power 1 is only close
    // to the ratio.
    EXPECT_EQ(Pow(0.3, 0.0), 1.0);
    EXPECT_NEAR(Pow(0.3, 1.0), 0.3, 1e-11);
    // This guards against loops that quietly cover too little; as written they check more than
    // 55000 powers.
    EXPECT_GT(checked, 20000);
}

TEST(FraymaxTransferFunctionTest, ShapeMixBlendFollowsTheGeometricFormula)
{
    // The blend |x| (|y| / |x|)^p with the sign moving from x's to y's,
    // against the formula in double precision: within 1e-6 relative, for an
    // ordinary curve and for one so steep near 0 that |y| / |x| leaves
    // single precision's range (5e32 below x = 1e-33).
    struct
    {
        double xDown, yDown;
    } const curves[] = {{0.1, 0.9}, {1e-33, 0.5}};
    // Four times the smallest normal double is still a normal number, so the formula can divide by
    // it here.
    const double tinyInput = 4.0 * std::numeric_limits<double>::min();
    for (const auto& curve : curves)
    {
        CFraymaxTransferFunction f;
        f.GetResponseCurve().GetPositiveFunction().Configure(curve.xDown, curve.yDown, 0.5, 0.95, 0.0, 1.0,
                                                             1.0);
        f.GetResponseCurve().GetNegativeFunction() = f.GetResponseCurve().GetPositiveFunction();
        // A rectify of -0.5 turns negative shaped values positive at half size, so negative inputs
        // get a shaped sign opposite to their own and the sign term is exercised.
        f.SetRectify(-0.5);
        for (const double p : {0.0, 0.05, 0.3, 0.5, 0.77, 0.999})
            for (const double x :
                 {-0.9, -0.3, -0.05, 1e-4, 0.02, 0.3, 0.6, 1.4, 1e-35, tinyInput, -tinyInput})
            {
                // The reference repeats the steps before the blend by hand: the curve first, then
                // rectification of negative results.
                double y = f.GetResponseCurve().Evaluate(x);
                if (y < 0.0)
                    y *= -0.5;
                const double a = std::fabs(x);
                const double sx = x >= 0.0 ? 1.0 : -1.0;
                const double sy = y >= 0.0 ? 1.0 : -1.0;
                // For x = 0.02 on the first curve, y = 0.18 and the ratio is 9, so p = 0.5 gives
                // 0.02 * 3 = 0.06. For a negative x the sign factor runs from -1 to 1 and is
                // exactly 0 at p = 0.5.
                const double expected = ((sy - sx) * p + sx) * a * std::pow(std::fabs(y) / a, p);
                f.SetShapeMix(p);
                // The tolerance scales with the expected value, so it is 0 where the signs cancel,
                // and the blend must then return exactly 0.
                EXPECT_NEAR(f.Evaluate(x), expected, 1e-6 * std::fabs(expected))
                    << "x " << x << " p " << p << " curve " << curve.xDown;
            }
    }
}

TEST(FraymaxTransferFunctionTest, StoredFormAndRegistry)
{
    // The two sides differ in every setting but the drive, so storing one side twice or exchanging
    // them would show.
    CFraymaxTransferFunction original;
    original.GetResponseCurve().GetPositiveFunction().Configure(0.2, 0.3, 0.6, 0.7, 0.4, 0.8, 0.9);
    original.GetResponseCurve().GetNegativeFunction().Configure(0.1, 0.2, 0.5, 0.45, 0.2, 0.8, 0.6);
    original.SetRectify(-0.6);
    original.SetMaxValue(8.0f);
    original.SetShapeMix(0.3);

    const std::unique_ptr<IFunction> restored = ThroughXml(original);
    ASSERT_NE(restored, nullptr);
    ASSERT_STREQ(restored->GetTypeId(), kTransferId);
    // Casting to a reference throws if the restored object has another type, which ends the test
    // instead of reading through a bad pointer.
    const auto& copy = dynamic_cast<const CFraymaxTransferFunction&>(*restored);
    EXPECT_EQ(copy.GetRectify(), -0.6);
    EXPECT_EQ(copy.GetMaxValue(), 8.0f);
    EXPECT_EQ(copy.GetShapeMix(), 1.0); // not stored
    // Only the curves are compared, because the restored mix is back at 1 while the original's is
    // 0.3, and full evaluation would differ.
    for (double x = -1.2; x <= 1.2; x += 0.01)
        EXPECT_EQ(copy.GetResponseCurve().Evaluate(x), original.GetResponseCurve().Evaluate(x)) << x;
    // Unlike the stored form, a clone keeps the mix as well, so here the whole function must
    // agree.
    const std::unique_ptr<IFunction> clone(original.Clone());
    for (double x = -1.2; x <= 1.2; x += 0.05)
        EXPECT_EQ(clone->Evaluate(x), original.Evaluate(x)) << x;

    EXPECT_TRUE(Orvel::Runtime::IsObjectFactoryRegistered(kTransferId, kTransferId));
    const std::unique_ptr<CFraymaxTransferFunction> own(
        Orvel::Runtime::CreateRuntimeObjectAs<CFraymaxTransferFunction>(kTransferId));
    ASSERT_NE(own, nullptr);
    const std::unique_ptr<IFunction> asFunction(
        Orvel::Runtime::CreateRuntimeObjectAs<IFunction>(kTransferId));
    ASSERT_NE(asFunction, nullptr);
    // An object fresh from the factory is the identity, like a default-constructed one.
    EXPECT_EQ(asFunction->Evaluate(-0.4), -0.4);
    EXPECT_EQ(Orvel::Runtime::CreateRuntimeObject(kTransferId, "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}"),
              nullptr);

    // A stored scale that is neither off nor a positive number of levels is
    // refused and the current one kept.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        CMemDataObject form;
        form.WriteObject("responseCurve", CAsymWaveShapingFunction());
        form.WriteDouble("rectify", 0.5);
        form.WriteFloat("maxValue", bad);
        CFraymaxTransferFunction target;
        // The scale is set to 16 first, so the check can tell a kept value from one reset or
        // overwritten. NaN is among the bad values because every ordered comparison with it is
        // false, so a plain test for "not above 0" written as <= 0 would let it through.
        target.SetMaxValue(16.0f);
        EXPECT_FALSE(target.DeSerialize(form)) << bad;
        EXPECT_EQ(target.GetMaxValue(), 16.0f);
        EXPECT_TRUE(std::isfinite(target.Evaluate(0.3)));
    }
}

} // namespace
