/*
 * Checks read-only parameters whose value is a curve or surface evaluated at the current values of
 * other parameters. The value, its text and its description follow the function and its inputs: a
 * change of either fires the value event, and the description comes from the function's output
 * axis. While an input is missing, that axis's default is reported. A capture of any source counts
 * as a capture of the derived parameter, merged into one gesture when several overlap.
 */
#include "datamodel/capture/objects/CaptureFunctionValueParams.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

// z = x * y.
class CProduct : public virtual Orvel::Math::IBinaryFunction
{
public:
    double Evaluate(double x, double y) const override { return x * y; }
    IBinaryFunction* Clone() const override { return new CProduct(); }
    const char* GetTypeId() const override { return "{7C0F5D2E-0000-4000-8000-00000000A101}"; }
    // There is no state to store, so nothing is written or read and both directions report
    // success.
    bool Serialize(Orvel::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }
};

// The range is set before the value and reaches below zero, so that the tests can use negative
// inputs such as -2.
std::unique_ptr<CCaptureParam> MakeParam(double value)
{
    auto param = std::make_unique<CCaptureParam>();
    param->GetWritableInfo().SetMin(-100.0);
    param->GetWritableInfo().SetMax(100.0);
    param->SetValue(value);
    return param;
}

// y = 2x, its y axis named "Level" with default 1.5.
struct SCurve
{
    CCaptureCurve curve{new Orvel::Tests::CLinearFunction(2.0), true};
    SCurve() { curve.GetWritableInfo().SetYInfo(CParamInfo(2, 0.0, 20.0, 1.5, "Level", "dB")); }
};

// With y = 2x and x = 3 the value is 6. Moving x to 4 and replacing the curve with y = 3x are one
// change each, giving 12. Replacing the y axis description reaches GetInfo without the parameter
// being set up again.
TEST(CaptureFunctionValueParamsTests, CurveReadAtTheXParameter)
{
    SCurve source;
    auto x = MakeParam(3.0);
    CCaptureCurveValueParam value(&source.curve, nullptr);
    EXPECT_EQ(value.GetValue(), 1.5); // no x: the description's default
    EXPECT_STREQ(value.GetInfo().GetName(), "Level");

    value.SetXParam(x.get());
    EXPECT_EQ(value.GetValue(), 6.0);
    // The text is a new array owned by the caller. Its unit comes from the y axis description.
    std::unique_ptr<const char[]> text(value.GetValueText());
    EXPECT_STREQ(text.get(), "6.00 dB");

    CCountingCommand changes;
    value.GetValueChangedEvent().AddListener(&changes);
    x->SetValue(4.0);
    source.curve.SetValue(Orvel::Tests::CLinearFunction(3.0));
    EXPECT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(value.GetValue(), 12.0);

    source.curve.GetWritableInfo().SetYInfo(CParamInfo(2, 0.0, 1.0, 0.0, "Gain"));
    EXPECT_STREQ(value.GetInfo().GetName(), "Gain");

    // After this the curve and x are no longer followed: moving x to 5 fires nothing, and the
    // value is 0 instead of 15.
    value.Disconnect();
    x->SetValue(5.0);
    EXPECT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(value.GetValue(), 0.0);
    value.GetValueChangedEvent().Disconnect(&changes);
}

// The two gestures overlap: x begins, the curve joins, x ends, the curve ends. Only the first
// begin and the last end are passed on, so a listener sees one unbroken gesture.
TEST(CaptureFunctionValueParamsTests, CaptureLastsWhileAnySourceIsCaptured)
{
    SCurve source;
    auto x = MakeParam(0.0);
    CCaptureCurveValueParam value(&source.curve, x.get());
    CCountingCommand captures;
    CCountingCommand releases;
    value.GetCaptureEvent().AddListener(&captures);
    value.GetReleaseEvent().AddListener(&releases);

    x->Capture();
    source.curve.Capture();
    EXPECT_EQ(captures.GetCount(), 1);
    EXPECT_TRUE(value.IsCaptured());
    x->Release();
    EXPECT_EQ(releases.GetCount(), 0);
    EXPECT_TRUE(value.IsCaptured());
    source.curve.Release();
    EXPECT_EQ(releases.GetCount(), 1);
    EXPECT_FALSE(value.IsCaptured());
    value.GetCaptureEvent().Disconnect(&captures);
    value.GetReleaseEvent().Disconnect(&releases);
}

// Both inputs are needed: with y missing the z axis default 7 is reported, and with both set 3 * 5
// = 15. Removing x later brings the default back even though y is still there.
TEST(CaptureFunctionValueParamsTests, SurfaceReadAtBothParameters)
{
    CCaptureSurface surface(new CProduct(), true);
    surface.GetWritableInfo().SetZInfo(CParamInfo(2, 0.0, 100.0, 7.0, "Depth"));
    auto x = MakeParam(3.0);
    auto y = MakeParam(5.0);
    CCaptureSurfaceValueParam value(&surface, x.get(), nullptr);
    EXPECT_EQ(value.GetValue(), 7.0); // y missing: the default
    EXPECT_STREQ(value.GetInfo().GetName(), "Depth");

    value.SetYParam(y.get());
    EXPECT_EQ(value.GetValue(), 15.0);

    CCountingCommand changes;
    CCountingCommand captures;
    CCountingCommand releases;
    value.GetValueChangedEvent().AddListener(&changes);
    value.GetCaptureEvent().AddListener(&captures);
    value.GetReleaseEvent().AddListener(&releases);
    // The listeners were added after SetYParam, so this is the first change counted; 3 * -2 = -6.
    y->SetValue(-2.0);
    EXPECT_EQ(value.GetValue(), -6.0);
    EXPECT_EQ(changes.GetCount(), 1);

    y->Capture();
    surface.Capture();
    // The surface is still captured, so y's release is not passed on until the surface ends as
    // well.
    y->Release();
    EXPECT_EQ(captures.GetCount(), 1);
    EXPECT_EQ(releases.GetCount(), 0);
    surface.Release();
    EXPECT_EQ(releases.GetCount(), 1);

    value.SetXParam(nullptr);
    EXPECT_EQ(value.GetValue(), 7.0);
    value.GetValueChangedEvent().Disconnect(&changes);
    value.GetCaptureEvent().Disconnect(&captures);
    value.GetReleaseEvent().Disconnect(&releases);
}

} // namespace
