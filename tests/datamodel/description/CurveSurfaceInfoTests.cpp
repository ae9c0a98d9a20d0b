/*
 * Checks which default function a curve or surface description hands out. Until one is set, it is
 * a constant at the default of the value axis, y for a curve and z for a surface, and follows that
 * axis when it is replaced. Once set explicitly, it ignores later axis changes. For curves the way
 * of copying matters: CopyFrom freezes the current default, while the copy constructor keeps
 * following the axis unless the default was explicit.
 */
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/functions/ConstantFunction.h"

#include <gtest/gtest.h>

using namespace Orvel::DataModel::Objects;
using Orvel::Math::CConstantBinaryFunction;
using Orvel::Math::CConstantFunction;

namespace
{

// Only the default matters to these tests; type and range are fixed.
CParamInfo AxisWithDefault(double value)
{
    return CParamInfo(2, 0.0, 1.0, value);
}

} // namespace

TEST(CurveInfo, DefaultCurveFollowsTheYAxisUntilSetExplicitly)
{
    CCurveInfo info("curve", "text");
    EXPECT_EQ(info.GetDefaultCurve().Evaluate(-5.0), 0.0);

    info.SetYInfo(AxisWithDefault(0.5));
    EXPECT_EQ(info.GetDefaultCurve().Evaluate(0.0), 0.5);
    EXPECT_EQ(info.GetDefaultCurve().Evaluate(100.0), 0.5);

    info.SetDefaultCurve(CConstantFunction(2.0));
    info.SetYInfo(AxisWithDefault(0.75));
    EXPECT_EQ(info.GetDefaultCurve().Evaluate(0.0), 2.0);
}

TEST(CurveInfo, CopiesGetAnExplicitDefaultCurve)
{
    CCurveInfo original("curve", "text");
    original.SetYInfo(AxisWithDefault(0.5));
    (void)original.GetDefaultCurve(); // builds the cached constant

    // CopyFrom turns the original's constant 0.5 into an explicit default, so the axis default 0.9
    // set afterwards has no effect.
    CCurveInfo copied("other", "");
    copied.CopyFrom(original);
    copied.SetYInfo(AxisWithDefault(0.9));
    EXPECT_EQ(copied.GetDefaultCurve().Evaluate(0.0), 0.5);
    EXPECT_STREQ(copied.GetName(), "curve");

    // The copy constructor clones only an explicit default: this copy follows its axis.
    CCurveInfo constructed(original);
    constructed.SetYInfo(AxisWithDefault(0.9));
    EXPECT_EQ(constructed.GetDefaultCurve().Evaluate(0.0), 0.9);

    // Self-copy keeps a working default.
    copied.CopyFrom(copied);
    EXPECT_EQ(copied.GetDefaultCurve().Evaluate(0.0), 0.5);
}

TEST(CurveInfo, BuiltFromAxesAndACurve)
{
    const CConstantFunction curve(3.0);
    const CCurveInfo info("curve", "text", CParamInfo(2, 20.0, 20000.0, 1000.0, "freq", "Hz"),
                          AxisWithDefault(0.25), &curve);
    EXPECT_STREQ(info.GetXInfo().GetUnit(), "Hz");
    EXPECT_EQ(info.GetYInfo().GetDefault(), 0.25);
    // The description holds its own clone, not the caller's object. The given curve also wins over
    // the y axis default of 0.25.
    EXPECT_NE(&info.GetDefaultCurve(), &curve);
    EXPECT_EQ(info.GetDefaultCurve().Evaluate(0.0), 3.0);
}

TEST(SurfaceInfo, DefaultSurfaceFollowsTheZAxisUntilSetExplicitly)
{
    CSurfaceInfo info("surface", "text");
    EXPECT_EQ(info.GetDefaultSurface().Evaluate(1.0, 2.0), 0.0);
    info.SetZInfo(AxisWithDefault(0.5));
    EXPECT_EQ(info.GetDefaultSurface().Evaluate(1.0, 2.0), 0.5);
    info.SetYInfo(AxisWithDefault(0.8)); // not the z axis
    EXPECT_EQ(info.GetDefaultSurface().Evaluate(1.0, 2.0), 0.5);

    // The cast selects the constructor that takes the interface, which has to carry over the axes
    // and the default.
    const CSurfaceInfo fromInterface(static_cast<const IConstSurfaceInfo&>(info));
    EXPECT_EQ(fromInterface.GetDefaultSurface().Evaluate(0.0, 0.0), 0.5);
    EXPECT_EQ(fromInterface.GetYInfo().GetDefault(), 0.8);

    info.SetDefaultSurface(CConstantBinaryFunction(4.0));
    info.SetZInfo(AxisWithDefault(0.1));
    EXPECT_EQ(info.GetDefaultSurface().Evaluate(0.0, 0.0), 4.0);
    const CSurfaceInfo copied(info);
    EXPECT_EQ(copied.GetDefaultSurface().Evaluate(0.0, 0.0), 4.0);
}
