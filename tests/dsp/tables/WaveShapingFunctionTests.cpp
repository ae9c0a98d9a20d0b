// The wave shapers follow their slopes and knees, never produce an infinite
// slope, and are re-created from their stored form by class identifier.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/objects/ObjectsFactory.h"
#include "dsp/tables/WaveShapingFunction.h"
#include "serialization/MemDataObject.h"
#include "tests/math/StoredRecords.h"

namespace
{
using Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction;
using Orvel::Audio::DSP::Functions::CWaveShapingFunction;
using Orvel::Math::IFunction;
using Orvel::Tests::ThroughXml;
using Orvel::Serialization::CMemDataObject;

// Builds a shaper in one expression, so that the tests can hold it as const.
CWaveShapingFunction Shape(double xDown, double yDown, double xUp, double yUp, double knee, double xScale,
                           double yAtOne)
{
    CWaveShapingFunction f;
    f.SetShape(xDown, yDown, xUp, yUp, knee, xScale, yAtOne);
    return f;
}

TEST(WaveShapingFunctionTest, DefaultsAreTheIdentity)
{
    const CWaveShapingFunction shaper;
    const CAsymWaveShapingFunction asym;
    for (double x : {-3.0, -0.5, 0.0, 0.25, 1.0, 4.0})
    {
        EXPECT_EQ(shaper.Evaluate(x), x);
        EXPECT_EQ(asym.Evaluate(x), x);
    }
}

TEST(WaveShapingFunctionTest, HardBreakpointsGiveTheThreeSlopes)
{
    const CWaveShapingFunction f = Shape(0.5, 0.5, 0.8, 0.65, 0.0, 1.0, 0.7);
    // Each slope is rise over run between neighbouring points, from the origin to x = 1: 0.5 / 0.5
    // = 1, then 0.15 / 0.3 = 0.5, then (0.7 - 0.65) / (1 - 0.8) = 0.25.
    EXPECT_DOUBLE_EQ(f.GetDownRatio(), 1.0);
    EXPECT_DOUBLE_EQ(f.GetMidRatio(), 0.5);
    EXPECT_NEAR(f.GetUpRatio(), 0.25, 1e-12);
    struct SCase
    {
        double x, y;
    };
    // The outer slopes run on past the end points: 1.4 gives 0.65 + 0.6 * 0.25 = 0.8, and -0.2
    // stays on the first slope.
    const SCase cases[] = {{0.3, 0.3}, {0.5, 0.5}, {0.6, 0.55}, {0.8, 0.65}, {1.0, 0.7}, {1.4, 0.8}, {-0.2, -0.2}};
    for (const SCase& c : cases)
        EXPECT_NEAR(f.Evaluate(c.x), c.y, 1e-12) << c.x;

    // Breakpoints given in the wrong order are swapped.
    const CWaveShapingFunction swapped = Shape(0.8, 0.65, 0.5, 0.5, 0.0, 1.0, 0.7);
    for (double x = -1.0; x <= 1.5; x += 0.05)
        EXPECT_EQ(swapped.Evaluate(x), f.Evaluate(x)) << x;

    // The drive scales only a breakpoint off the identity line.
    const CWaveShapingFunction driven = Shape(0.5, 0.5, 0.8, 0.65, 0.0, 0.9, 0.7);
    // The lower point has x equal to y and stays put; the upper one, 0.8 against 0.65, moves to
    // 0.72.
    EXPECT_DOUBLE_EQ(driven.GetXDown(), 0.5);
    EXPECT_DOUBLE_EQ(driven.GetXUp(), 0.8 * 0.9);
}

TEST(WaveShapingFunctionTest, KneesAreContinuousInValueAndSlope)
{
    const CWaveShapingFunction f = Shape(0.5, 0.5, 0.8, 0.65, 0.5, 1.0, 0.7);
    // These are half widths. The knees span 0.35 to 0.65 and 0.7 to 0.9, so they do not overlap
    // and the middle segment keeps a straight piece between them.
    EXPECT_DOUBLE_EQ(f.GetDownKnee(), 0.15);
    EXPECT_DOUBLE_EQ(f.GetUpKnee(), std::min(0.2 * 0.5, 0.15));
    const double h = 1e-7;
    for (double edge : {0.5 - 0.15, 0.5 + 0.15, 0.8 - 0.1, 0.8 + 0.1})
    {
        EXPECT_NEAR(f.Evaluate(edge + h), f.Evaluate(edge - h), 1e-6) << edge;
        // Both points of each difference lie on the same side of the edge, so the quotients are
        // one-sided slopes. A hard corner here would differ by 0.5 or 0.25, far above the
        // tolerance.
        const double left = (f.Evaluate(edge - h) - f.Evaluate(edge - 2 * h)) / h;
        const double right = (f.Evaluate(edge + 2 * h) - f.Evaluate(edge + h)) / h;
        EXPECT_NEAR(left, right, 1e-5) << edge;
    }
    // Inside a knee the curve bends from one slope to the other.
    EXPECT_LT(f.Evaluate(0.5), 0.5);
    // The slopes fall from 1 to 0.5 to 0.25, so a rounded corner cuts below the breakpoint; with
    // rising slopes it would pass above.
    EXPECT_LT(f.Evaluate(0.8), 0.65);
}

TEST(WaveShapingFunctionTest, ADriveThatMovesTheUpperBreakpointOntoOneKeepsTheSlopeFinite)
{
    // The upper point 2.0 is scaled onto x = 1: the upper segment has no
    // width, so it keeps the middle slope instead of dividing by zero.
    for (double knee : {0.0, 0.3, 1.0})
    {
        // Rise over run for the last segment would be (1.0 - 0.9) / (1 - 1). The nonzero knees
        // matter too, since they blend towards that same slope.
        const CWaveShapingFunction f = Shape(0.2, 0.1, 2.0, 0.9, knee, 0.5, 1.0);
        EXPECT_DOUBLE_EQ(f.GetUpRatio(), f.GetMidRatio()) << knee;
        for (double x = -2.0; x <= 2.0; x += 0.01)
            ASSERT_TRUE(std::isfinite(f.Evaluate(x))) << "knee " << knee << " at " << x;
    }
    // Both breakpoints at 0: every slope stays finite too.
    const CWaveShapingFunction collapsed = Shape(0.0, 0.3, 0.0, 0.3, 0.5, 1.0, 1.0);
    for (double x = -1.0; x <= 1.0; x += 0.01)
        ASSERT_TRUE(std::isfinite(collapsed.Evaluate(x))) << x;
}

TEST(WaveShapingFunctionTest, AsymmetricShaperMirrorsTheNegativeSide)
{
    CAsymWaveShapingFunction f;
    // The getters return references to the shaper's own two halves, so shaping them changes how it
    // evaluates at once.
    f.GetPositiveFunction().SetShape(0.5, 0.5, 0.8, 0.65, 0.5, 1.0, 0.7);
    f.GetNegativeFunction().SetShape(0.2, 0.3, 0.6, 0.5, 0.2, 1.0, 0.6);
    for (double x : {0.1, 0.45, 0.75, 1.0, 2.0})
    {
        EXPECT_EQ(f.Evaluate(x), f.GetPositiveFunction().Evaluate(x)) << x;
        // The negative half is shaped in positive coordinates and gets the magnitude; the result
        // is then negated. At x = 2 the positive side gives 0.65 + 1.2 * 0.25 = 0.95, and at -2
        // the other gives -(0.5 + 1.4 * 0.25) = -0.85.
        EXPECT_EQ(f.Evaluate(-x), -f.GetNegativeFunction().Evaluate(x)) << x;
    }
    EXPECT_EQ(f.Evaluate(0.0), f.GetPositiveFunction().Evaluate(0.0));
}

TEST(WaveShapingFunctionTest, StoredShapersAreRecreatedByIdentifierAndEvaluateAlike)
{
    CAsymWaveShapingFunction asym;
    // The two halves differ in every parameter, and no scale is 1, so a value lost or swapped
    // between the sides in storage changes the curve.
    asym.GetPositiveFunction().SetShape(0.3, 0.45, 0.7, 0.8, 0.4, 0.9, 0.95);
    asym.GetNegativeFunction().SetShape(0.1, 0.2, 0.5, 0.6, 1.0, 1.3, 0.9);
    const CWaveShapingFunction& single = asym.GetPositiveFunction();
    const IFunction* originals[] = {&single, &asym};
    for (const IFunction* original : originals)
    {
        const std::unique_ptr<IFunction> restored = ThroughXml(*original);
        ASSERT_NE(restored, nullptr);
        EXPECT_STREQ(restored->GetTypeId(), original->GetTypeId());
        const std::unique_ptr<IFunction> clone(original->Clone());
        for (double x = -1.5; x <= 1.5; x += 0.01)
        {
            // Exact equality means that stored numbers must come back to the last bit. It also
            // catches a scale applied twice: the upper x of 0.7 * 0.9 = 0.63 would become 0.567.
            EXPECT_EQ(restored->Evaluate(x), original->Evaluate(x)) << x;
            EXPECT_EQ(clone->Evaluate(x), original->Evaluate(x)) << x;
        }
    }

    // Registered under their own identifier and under IFunction.
    for (const char* id : {"{F85A01EE-14A2-433e-B0B0-1C0D7E087306}", "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}"})
    {
        EXPECT_TRUE(Orvel::Runtime::IsObjectFactoryRegistered(id, id)) << id;
        const std::unique_ptr<IFunction> created(Orvel::Runtime::CreateRuntimeObjectAs<IFunction>(id));
        ASSERT_NE(created, nullptr) << id;
        // Ties the registered identifier to the one the object reports, which is what a stored
        // form is looked up by.
        EXPECT_STREQ(created->GetTypeId(), id);
    }

    // An asymmetric shaper missing one side reports failure.
    CMemDataObject partialForm;
    // Only the negative side is written, so the load has to notice that the positive one is
    // absent. What the target holds after the failure is not checked.
    partialForm.WriteObject("negativeFunction", asym.GetNegativeFunction());
    CAsymWaveShapingFunction target;
    EXPECT_FALSE(target.DeSerialize(partialForm));
}

} // namespace
