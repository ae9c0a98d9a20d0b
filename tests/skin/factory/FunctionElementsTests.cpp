// Formula objects and the curve and surface elements of a model section.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureValuesOverTime.h"
#include "math/formula/FormulaBuilder.h"
#include "skin/factory/FormulaObject.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCaptureCurve;
using DataModel::Objects::IConstCaptureParam;
using DataModel::Objects::IConstCaptureSurface;
using Lines = std::vector<std::string>;

using CLoadedModel = CModelSectionHost;

// Load's second argument turns on the pre-parse, which creates only the objects something
// requires. TEST_USES names c, and c's formula in turn requires a, so a exists although TEST_USES
// does not list it.
TEST(FormulaObject, CurveFollowsItsBoundParameterOncePerChange)
{
    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='c'/><PARAM id='a' max='10' default='1'/>"
                            "<FORMULA_CURVE id='c' variable='t' formula='t*a' x_max='4' y_unit='dB'/>",
                            true));
    auto* a = loaded.Get<ICaptureParam>("a");
    auto* curve = loaded.Get<IConstCaptureCurve>("c");
    ASSERT_TRUE(a != nullptr && curve != nullptr) << "a variable of the formula is required by the pre-parse";
    // With a at its default of 1, t*a at t=2 gives 2*1 = 2. No change of a has happened yet, so
    // the value must come from the binding itself.
    EXPECT_EQ(curve->GetValue().Evaluate(2.0), 2.0) << "bound at the link stage";
    EXPECT_TRUE(loaded.factory.GetRequiredObjects().IsExposed("t"))
        << "the pre-parse reads the formula with its default variable: t names an object";
    // Being required does not create an object: no element declares t, so the lookup gives null
    // and the load still succeeds.
    EXPECT_EQ(loaded.model.GetObjects()->GetObject("t"), nullptr);
    EXPECT_EQ(curve->GetInfo().GetXInfo().GetMax(), 4.0);
    EXPECT_STREQ(curve->GetInfo().GetYInfo().GetUnit(), "dB");

    // The counter is attached after the load, so whatever fired while the variables were being
    // bound is not in its count.
    CEventCounter changes(curve->GetValueChangedEvent());
    a->SetValue(3.0);
    EXPECT_EQ(changes.count, 1);
    // The curve recalculates from the new parameter value: 2*3 = 6.
    EXPECT_EQ(curve->GetValue().Evaluate(2.0), 6.0);
    a->SetValue(3.0);
    EXPECT_EQ(changes.count, 1) << "an unchanged value fires nothing";

    // After the model's Disconnect the curve keeps the last function it calculated. With the
    // binding still alive, a=5 would give 10 at t=2 instead of 6.
    loaded.model.Disconnect();
    a->SetValue(5.0);
    EXPECT_EQ(changes.count, 1) << "the model's teardown unbinds the variables";
    EXPECT_EQ(curve->GetValue().Evaluate(2.0), 6.0);
}

// Binds the variables by hand, without a model, to show how a formula object merges the gestures
// of its sources. Its combined gesture begins with the first captured source and ends when the
// last one is released.
TEST(FormulaObject, GesturesOfBoundObjectsAreOneGesture)
{
    // The sources are declared before the sum, so they are destroyed after it and outlive the
    // object bound to them.
    CCaptureParam a;
    CCaptureParam b;
    // The variable named unbound is never connected. It counts as 0 in the results below, and the
    // formula still evaluates.
    CFormulaParam sum(Math::CreateParametrizedConstantFromFormula("a+b+unbound"));
    // Captured before it is bound, so the binding has to look at the state of the source and
    // cannot rely on a later capture event.
    b.Capture();
    CEventCounter captures(sum.GetCaptureEvent());
    CEventCounter releases(sum.GetReleaseEvent());
    sum.ConnectParamVariable("b", b);
    EXPECT_EQ(captures.count, 1) << "a source already in a gesture starts one at binding";
    sum.ConnectParamVariable("a", a);
    // The gestures overlap: b already holds the combined gesture, so a joins it without a second
    // capture event. Releasing b leaves a holding it, and the release event comes only once a lets
    // go too.
    a.Capture();
    EXPECT_EQ(captures.count, 1);
    b.Release();
    EXPECT_EQ(releases.count, 0);
    a.Release();
    EXPECT_EQ(releases.count, 1);
    EXPECT_FALSE(sum.IsCaptured()) << "the object's own flag is not the sources'";

    // The maximum is raised before the value is set, so that 4 lies within the range when it
    // arrives. The sum is then 4 + 2.5 + 0 = 6.5.
    a.GetWritableInfo().SetMax(10.0);
    a.SetValue(4.0);
    b.GetWritableInfo().SetMax(10.0);
    b.SetValue(2.5);
    EXPECT_EQ(sum.GetValue(), 6.5);
    // Writing text has no effect here, because the value follows from the formula and its sources:
    // the sum stays at 6.5.
    sum.SetValueFromText("100");
    EXPECT_EQ(sum.GetValue(), 6.5);

    CEventCounter changes(sum.GetValueChangedEvent());
    // Both a and b in the formula now read parameter b, so the sum becomes 2.5 + 2.5 = 5 with a
    // single change event.
    sum.ConnectParamVariable("a", b);
    EXPECT_EQ(changes.count, 1) << "rebinding reads the new source at once";
    EXPECT_EQ(sum.GetValue(), 5.0);
    a.SetValue(1.0);
    EXPECT_EQ(changes.count, 1) << "the replaced binding is gone";
    sum.ConnectParamVariable("nothing", a);
    EXPECT_EQ(changes.count, 1) << "a name the formula does not use changes nothing";

    // Parameter a is still in a gesture when the sum disconnects, yet the sum ends with no
    // captures counted. The later write of 7 to b does not reach it either.
    a.Capture();
    sum.Disconnect();
    EXPECT_EQ(sum.GetCaptureCount(), 0);
    b.SetValue(7.0);
    EXPECT_EQ(changes.count, 1);
}

// Curve and surface variables are used as functions inside the formula, so each new function set
// on a source has to reach the formula and fire one change of the result.
TEST(FormulaObject, CurveAndSurfaceVariablesAreCopiedIntoTheFormula)
{
    DataModel::Objects::CCaptureCurve shape;
    DataModel::Objects::CCaptureSurface mix;
    CFormulaCurve curve(Math::CreateParametrizedFunctionFromFormula("shape(x) + mix(x, 1)", "x"));
    // Both variables are connected while their sources still hold their initial functions; the two
    // SetValue calls below deliver the ones that are evaluated.
    curve.ConnectCurveVariable("shape", shape);
    curve.ConnectSurfaceVariable("mix", mix);
    CEventCounter changes(curve.GetValueChangedEvent());
    const Math::CConstantFunction three(3.0);
    shape.SetValue(three);
    EXPECT_EQ(changes.count, 1);
    const Math::CConstantBinaryFunction ten(10.0);
    mix.SetValue(ten);
    EXPECT_EQ(changes.count, 2);
    // shape gives 3 and mix gives 10 whatever their arguments, so the result is 3 + 10 = 13.
    EXPECT_EQ(curve.GetValue().Evaluate(0.5), 13.0);
}

// Mixes parameter and curve variables in one formula. Only f is listed in TEST_USES; a, b and
// shape are created because the formula refers to them.
TEST(FormulaObject, FormulaParamFollowsItsParameterAndCurveVariables)
{
    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='f'/><PARAM id='a' max='10' default='2'/>"
                            "<PARAM id='b' max='10' default='3'/><CURVE id='shape' y_default='0.5'/>"
                            "<FORMULA_PARAM id='f' formula='a*b+shape(1)' max='100' unit='dB' "
                            "value_format='.2'/>",
                            true));
    auto* f = loaded.Get<IConstCaptureParam>("f");
    auto* a = loaded.Get<ICaptureParam>("a");
    ASSERT_TRUE(f != nullptr && a != nullptr) << "the pre-parse requires every variable of the formula";
    // The object exists, as the read-only lookup above proves, but it does not offer the writable
    // interface, so this lookup gives null.
    EXPECT_EQ(loaded.Get<ICaptureParam>("f"), nullptr) << "a formula parameter is read-only";
    // 2*3 + 0.5 = 6.5, where 0.5 is the constant default of the curve shape.
    EXPECT_EQ(f->GetValue(), 6.5);
    // The text is allocated for the caller, and the array form of unique_ptr releases it with the
    // matching delete[].
    const std::unique_ptr<const char[]> text(f->GetValueText());
    EXPECT_STREQ(text.get(), "6.50 dB");

    CEventCounter changes(f->GetValueChangedEvent());
    a->SetValue(4.0);
    EXPECT_EQ(changes.count, 1);
    // Only the product changes: 4*3 + 0.5 = 12.5.
    EXPECT_EQ(f->GetValue(), 12.5);
    const Math::CConstantFunction one(1.0);
    // Replacing the function of a curve variable counts as a change just as a parameter write
    // does: 12 + 1 = 13.
    loaded.Get<DataModel::Objects::ICaptureCurve>("shape")->SetValue(one);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(f->GetValue(), 13.0);
    EXPECT_EQ(loaded.Problems(), Lines{});
}

// Loads without a pre-parse, so both elements are made although nothing refers to them.
TEST(CurveElements, PlainCurvesAndSurfacesStartConstantAtTheirDefault)
{
    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<CURVE id='c' y_max='1' y_default='0.5' name='Shape'/>"
                            "<SURFACE id='s' z_max='2' z_default='1.5' x_min='-1'/>"));
    auto* curve = loaded.Get<DataModel::Objects::ICaptureCurve>("c");
    auto* surface = loaded.Get<DataModel::Objects::ICaptureSurface>("s");
    ASSERT_TRUE(curve != nullptr && surface != nullptr);
    // The points include x=-3, which lies below the x_min of -1 given to the surface. The axis
    // range describes the surface but does not limit where it can be evaluated.
    for (double x : {-3.0, 0.0, 7.5})
    {
        EXPECT_EQ(curve->GetValue().Evaluate(x), 0.5);
        EXPECT_EQ(surface->GetValue().Evaluate(x, -x), 1.5);
    }
    EXPECT_STREQ(curve->GetInfo().GetName(), "Shape");
    EXPECT_EQ(surface->GetInfo().GetXInfo().GetMin(), -1.0);
    const Math::CConstantFunction two(2.0);
    // A plain curve is writable, unlike a formula curve: the constant set here replaces the
    // default function.
    curve->SetValue(two);
    EXPECT_EQ(curve->GetValue().Evaluate(1.0), 2.0);
    EXPECT_EQ(loaded.Problems(), Lines{});
}

// A value parameter evaluates its curve or surface at the current values of other parameters. The
// requirement passes down a chain: cv requires c and x, sv requires s, x and y.
TEST(CurveElements, ValueParametersReadTheirCurveAtTheirParameters)
{
    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='cv;sv'/>"
                            "<PARAM id='x' max='10' default='3'/><PARAM id='y' max='10' default='2'/>"
                            "<FORMULA_CURVE id='c' formula='x*x'/>"
                            "<FORMULA_SURFACE id='s' formula='x-y'/>"
                            "<CURVE_VALUE_PARAM id='cv' curve_id='c' x_param_id='x'/>"
                            "<SURFACE_VALUE_PARAM id='sv' surface_id='s' x_param_id='x' y_param_id='y'/>",
                            true));
    auto* cv = loaded.Get<IConstCaptureParam>("cv");
    auto* sv = loaded.Get<IConstCaptureParam>("sv");
    ASSERT_TRUE(cv != nullptr && sv != nullptr) << "the pre-parse requires the value parameters' sources";
    // x=3 and y=2 give 3*3 = 9 on the curve and 3-2 = 1 on the surface.
    EXPECT_EQ(cv->GetValue(), 9.0);
    EXPECT_EQ(sv->GetValue(), 1.0);
    // One write to x has to move both value parameters: 4*4 = 16 and 4-2 = 2.
    loaded.Get<ICaptureParam>("x")->SetValue(4.0);
    EXPECT_EQ(cv->GetValue(), 16.0);
    EXPECT_EQ(sv->GetValue(), 2.0);
}

// TEST_USES lists srf.paused but not rec.paused, so only the surface recorder gets a pause
// sub-parameter, although both elements could have one.
TEST(CurveElements, RecordersOverTimeTakeTheirSettings)
{
    CLoadedModel loaded;
    ASSERT_TRUE(loaded.Load("<TEST_USES ids='rec;srf;srf.paused'/>"
                            "<PARAM id='level' max='1'/><CURVE id='shape'/>"
                            "<CURVE_FROM_PARAM_OVER_TIME id='rec' param_id='level' comment='history'/>"
                            "<SURFACE_FROM_CURVE_OVER_TIME id='srf' curve_id='shape' duration_ms='2000' "
                            "paused='1' name='Waterfall'/>",
                            true));
    auto* rec = loaded.Get<IConstCaptureCurve>("rec");
    auto* srf = loaded.Get<IConstCaptureSurface>("srf");
    ASSERT_TRUE(rec != nullptr && srf != nullptr);
    // The x axis runs back in seconds from the duration in milliseconds, so 5000 ms gives a
    // minimum of -5. The element for rec sets no duration_ms.
    EXPECT_EQ(rec->GetInfo().GetXInfo().GetMin(), -5.0) << "5000 ms by default";
    EXPECT_STREQ(rec->GetInfo().GetDescription(), "history");
    EXPECT_STREQ(srf->GetInfo().GetName(), "Waterfall");
    EXPECT_EQ(loaded.Get<ICaptureParam>("rec.paused"), nullptr) << "not required";
    // The pause state is not part of the read-only surface interface, so the test casts to the
    // recorder class to compare the sub-parameter with the object it controls.
    auto* recorder = dynamic_cast<DataModel::Objects::CCaptureSurfaceFromCurveOverTime*>(srf);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->IsPaused());
    auto* paused = loaded.Get<ICaptureParam>("srf.paused");
    ASSERT_NE(paused, nullptr);
    // The attribute paused='1' supplies both the current value and the default of the
    // sub-parameter.
    EXPECT_EQ(paused->GetValue(), 1.0);
    EXPECT_EQ(paused->GetInfo().GetDefault(), 1.0);
    // Writing the sub-parameter changes the recorder itself. The text of value 0 is "running", not
    // a number.
    paused->SetValue(0.0);
    EXPECT_FALSE(recorder->IsPaused());
    const std::unique_ptr<const char[]> text(paused->GetValueText());
    EXPECT_STREQ(text.get(), "running");
    EXPECT_EQ(loaded.Problems(), Lines{});
}

// Each row is one faulty section whose load must fail with an exact list of messages. A missing id
// attribute and an empty one give the same message.
TEST(CurveElements, BrokenElementsReportAndFail)
{
    const struct
    {
        const char* body;
        // Decides which stage meets the fault first. With the pre-parse on, the broken formula
        // '1+' is reported under the object's id f; without it, the message comes from creating
        // the element.
        bool withPreParse;
        // The messages expected before the closing fatal line. An empty list means that the load
        // logs nothing but that line.
        Lines problems;
        // The id of an object that must still be in the model after the failed load, or null when
        // this is not checked. Value parameters and recorders are registered even when their
        // sources are missing or unknown.
        const char* registered;
    } cases[] = {
        {"<FORMULA_PARAM id='f' formula=''/>", false, {"0:Cannot create param, invalid formula."}, nullptr},
        {"<FORMULA_PARAM id='f' formula='1+'/>",
         true,
         {"0:f: cannot create object (invalid formula)"},
         nullptr},
        {"<FORMULA_CURVE id='c' formula='(('/>", false, {"0:Cannot create curve, invalid formula."}, nullptr},
        {"<FORMULA_SURFACE formula='x'/>", false, {"0:Cannot create surface, id field is empty."}, nullptr},
        {"<CURVE/>", false, {"0:Cannot create curve, id field is empty."}, nullptr},
        {"<SURFACE id=''/>", false, {"0:Cannot create surface, id field is empty."}, nullptr},
        {"<CURVE_FROM_PARAM_OVER_TIME/>", false, {"0:Cannot create curve, id field is empty."}, nullptr},
        {"<SURFACE_FROM_CURVE_OVER_TIME/>", false, {}, nullptr},
        {"<CURVE id='c'/><CURVE_VALUE_PARAM id='v' curve_id='c'/>",
         false,
         {"0:Cannot create curve, an id field is missing."},
         "v"},
        {"<SURFACE_VALUE_PARAM id='v' x_param_id='p'/>",
         false,
         {"0:Cannot create surface, an id field is missing."},
         "v"},
        {"<CURVE_FROM_PARAM_OVER_TIME id='r' param_id='nothing'/>",
         false,
         {"0:nothing: Unknown identifier (object does not exist)."},
         "r"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        CLoadedModel loaded;
        EXPECT_FALSE(loaded.Load(c.body, c.withPreParse));
        // Copied because the table is const, and the closing line that each failed load adds is
        // appended here instead of being repeated in the rows.
        Lines expected = c.problems;
        expected.push_back("0:Fatal error: model parsing failed");
        EXPECT_EQ(loaded.Problems(), expected);
        if (c.registered != nullptr)
        {
            EXPECT_NE(loaded.model.GetObjects()->GetObject(c.registered), nullptr);
        }
    }
}

// With the pre-parse on, persistent='true' and exposed='true' each keep an object that nothing
// refers to. Elements with neither mark are skipped without failing the load, formula surfaces
// included.
TEST(CurveElements, DeclaredCurvesAreMadeOnlyWhenNeeded)
{
    CLoadedModel loaded;
    ASSERT_TRUE(
        loaded.Load("<CURVE id='kept' persistent='true'/><CURVE id='lost'/>"
                    "<SURFACE id='shown' exposed='true'/><FORMULA_SURFACE id='unused' formula='x*y'/>",
                    true));
    EXPECT_NE(loaded.Get<DataModel::Objects::ICaptureCurve>("kept"), nullptr);
    EXPECT_EQ(loaded.model.GetObjects()->GetObject("lost"), nullptr);
    EXPECT_NE(loaded.Get<DataModel::Objects::ICaptureSurface>("shown"), nullptr);
    EXPECT_EQ(loaded.model.GetObjects()->GetObject("unused"), nullptr);
}

} // namespace
