// The distortion's transfer curve: breakpoints and slopes of the shaper as
// the core configures it, a slope that stays finite whatever the breakpoints,
// rectification, quantisation and shape mix, and the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/ObjectsFactory.h"
#include "dsp/distortion/TransferFunction.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

namespace
{
using Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction;
using Orvel::Audio::DSP::Functions::CWaveShapingFunction;
using Orvel::Math::IFunction;
using Orvel::PluginsFilters::CFraymaxTransferFunction;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CTypeSerializer;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::TRuntimeDeSerializer;

constexpr char kTransferId[] = "{97DFF935-BDCD-4e40-AE60-1457A78D9611}";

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
    EXPECT_DOUBLE_EQ(smooth.GetDownKnee(), 0.15);
    EXPECT_DOUBLE_EQ(smooth.GetUpKnee(), 0.15);

    CWaveShapingFunction swapped;
    swapped.Configure(0.5, 0.8, 0.2, 0.2, 0.0, 1.0, 1.0);
    for (double x = -1.0; x <= 1.5; x += 0.05)
        EXPECT_EQ(swapped.Evaluate(x), f.Evaluate(x)) << x;

    // The drive moves off-diagonal breakpoints towards 0.
    CWaveShapingFunction driven;
    driven.Configure(0.2, 0.1, 0.5, 0.5, 0.0, 0.5, 1.0);
    EXPECT_DOUBLE_EQ(driven.GetXDown(), 0.1);
    EXPECT_DOUBLE_EQ(driven.GetXUp(), 0.5);
}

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
            for (double x = -2.0; x <= 2.0; x += 0.01)
                ASSERT_TRUE(std::isfinite(f.Evaluate(x))) << c.what << ", smooth " << smooth << " at " << x;
        }
}

TEST(FraymaxTransferFunctionTest, RectifiesQuantisesAndMixesTheShape)
{
    const CFraymaxTransferFunction identity;
    for (double x : {-1.0, -0.3, 0.0, 0.25, 0.9})
        EXPECT_EQ(identity.Evaluate(x), x);

    struct SCase
    {
        double rectify;
        float maxValue;
        double x, y;
    };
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
    f.GetResponseCurve().GetNegativeFunction() = f.GetResponseCurve().GetPositiveFunction();
    ASSERT_DOUBLE_EQ(f.Evaluate(0.25), 1.0);
    f.SetShapeMix(0.0);
    for (double x : {-0.8, -0.25, 0.0, 0.1, 0.25, 0.7})
        EXPECT_DOUBLE_EQ(f.Evaluate(x), x);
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
        CFraymaxTransferFunction mixed;
        mixed.SetShapeMix(0.5);
        EXPECT_DOUBLE_EQ(mixed.Evaluate(x), x) << x;
    }
}

std::unique_ptr<IFunction> ThroughXml(const IFunction& original)
{
    CXmlDataObject written("Curve");
    EXPECT_TRUE(written.WriteObject("curve", CTypeSerializer(&original)));
    char* text = nullptr;
    EXPECT_TRUE(written.SaveToText(text));
    const std::unique_ptr<char[]> ownedText(text);
    CXmlDataObject loaded("Curve");
    EXPECT_TRUE(loaded.LoadFromText(text));
    IFunction* read = nullptr;
    TRuntimeDeSerializer<IFunction> reader(read);
    EXPECT_TRUE(loaded.ReadObject("curve", reader));
    return std::unique_ptr<IFunction>(read);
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
    const double tinyInput = 4.0 * std::numeric_limits<double>::min();
    for (const auto& curve : curves)
    {
        CFraymaxTransferFunction f;
        f.GetResponseCurve().GetPositiveFunction().Configure(curve.xDown, curve.yDown, 0.5, 0.95, 0.0, 1.0,
                                                             1.0);
        f.GetResponseCurve().GetNegativeFunction() = f.GetResponseCurve().GetPositiveFunction();
        f.SetRectify(-0.5);
        for (const double p : {0.0, 0.05, 0.3, 0.5, 0.77, 0.999})
            for (const double x :
                 {-0.9, -0.3, -0.05, 1e-4, 0.02, 0.3, 0.6, 1.4, 1e-35, tinyInput, -tinyInput})
            {
                double y = f.GetResponseCurve().Evaluate(x);
                if (y < 0.0)
                    y *= -0.5;
                const double a = std::fabs(x);
                const double sx = x >= 0.0 ? 1.0 : -1.0;
                const double sy = y >= 0.0 ? 1.0 : -1.0;
                const double expected = ((sy - sx) * p + sx) * a * std::pow(std::fabs(y) / a, p);
                f.SetShapeMix(p);
                EXPECT_NEAR(f.Evaluate(x), expected, 1e-6 * std::fabs(expected))
                    << "x " << x << " p " << p << " curve " << curve.xDown;
            }
    }
}

TEST(FraymaxTransferFunctionTest, StoredFormAndRegistry)
{
    CFraymaxTransferFunction original;
    original.GetResponseCurve().GetPositiveFunction().Configure(0.2, 0.3, 0.6, 0.7, 0.4, 0.8, 0.9);
    original.GetResponseCurve().GetNegativeFunction().Configure(0.1, 0.2, 0.5, 0.45, 0.2, 0.8, 0.6);
    original.SetRectify(-0.6);
    original.SetMaxValue(8.0f);
    original.SetShapeMix(0.3);

    const std::unique_ptr<IFunction> restored = ThroughXml(original);
    ASSERT_NE(restored, nullptr);
    ASSERT_STREQ(restored->GetTypeId(), kTransferId);
    const auto& copy = dynamic_cast<const CFraymaxTransferFunction&>(*restored);
    EXPECT_EQ(copy.GetRectify(), -0.6);
    EXPECT_EQ(copy.GetMaxValue(), 8.0f);
    EXPECT_EQ(copy.GetShapeMix(), 1.0); // not stored
    for (double x = -1.2; x <= 1.2; x += 0.01)
        EXPECT_EQ(copy.GetResponseCurve().Evaluate(x), original.GetResponseCurve().Evaluate(x)) << x;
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
        target.SetMaxValue(16.0f);
        EXPECT_FALSE(target.DeSerialize(form)) << bad;
        EXPECT_EQ(target.GetMaxValue(), 16.0f);
        EXPECT_TRUE(std::isfinite(target.Evaluate(0.3)));
    }
}

} // namespace
