// The parameter bindings: positions that follow the value, the gesture protocol, reset
// to the default (or the "default_value" item), fine mode and text entry.

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Orvel::DataModel::Controls::CParamControl;
using Orvel::DataModel::Controls::CParamTextControl;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CMTSharedMetadata;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CCountingCommand;

// A parameter of 0 to 100 (real unless another type is given), default 40.
void Describe(CCaptureParam& param, int type = 2, const char* name = "Gain")
{
    // With this range a position is the value divided by 100. The default of 40 differs from both
    // ends, so a reset cannot be mistaken for a clamped position.
    param.GetWritableInfo().CopyFrom(CParamInfo(type, 0.0, 100.0, 40.0, name));
}

TEST(ParamControlTest, PositionsAreClampedAndFollowTheValue)
{
    CCaptureParam param;
    Describe(param);
    param.SetValue(50.0);
    CParamControl control(&param);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.5);
    CCountingCommand moves;
    control.GetPositionChangedEvent().Connect(&moves);
    struct Case
    {
        double position;
        double value;
    };
    // 1.7 is held at 1 and gives 100, -0.2 is held at 0 and gives 0, and 0.25 gives 25. Each step
    // moves the position, hence the three events counted below.
    const Case cases[] = {{1.7, 100.0}, {-0.2, 0.0}, {0.25, 25.0}};
    for (const Case& c : cases)
    {
        control.SetPosition(c.position);
        EXPECT_DOUBLE_EQ(param.GetValue(), c.value) << c.position;
    }
    EXPECT_EQ(moves.GetCount(), 3);
    // A disabled control ignores both calls; otherwise the value would be 90 after the first or 40
    // after the second instead of 25.
    control.SetEnabled(false);
    control.SetPosition(0.9);
    control.ResetToDefault();
    EXPECT_DOUBLE_EQ(param.GetValue(), 25.0);
    control.GetPositionChangedEvent().Disconnect(&moves);

    // Binding a parameter whose value maps to the stored position fires nothing.
    CCaptureParam same;
    Describe(same);
    // 25 is position 0.25, which the last case left in the control.
    same.SetValue(25.0);
    control.GetPositionChangedEvent().Connect(&moves);
    control.Connect(same);
    EXPECT_EQ(moves.GetCount(), 3);
    // The second parameter was declared after the control and is destroyed before it, so the
    // control lets go of it here.
    control.Disconnect();
    EXPECT_FALSE(control.IsValueInView());
    EXPECT_EQ(control.GetParam(), nullptr);
    control.GetPositionChangedEvent().Disconnect(&moves);
}

TEST(ParamControlTest, GesturesAreNotNestedAndTheMirrorFollowsTheParameter)
{
    CCaptureParam param;
    Describe(param);
    CParamControl control(&param);
    std::vector<std::string> log;
    // The listeners ask for the parameter's state at the moment the event fires. The plain entries
    // expected below mean that the control announces a capture before it captures the parameter,
    // and a release after it has released it.
    CCountingCommand onCapture(
        [&] { log.push_back(param.IsCaptured() ? "capture (param captured)" : "capture"); });
    CCountingCommand onRelease(
        [&] { log.push_back(param.IsCaptured() ? "release (param captured)" : "release"); });
    control.GetCaptureEvent().Connect(&onCapture);
    control.GetReleaseEvent().Connect(&onRelease);
    control.Release(); // without a Capture: nothing
    control.Capture();
    // Captures are not counted: the second one fires nothing, and a single release ends the
    // gesture.
    control.Capture();
    EXPECT_TRUE(control.GetParamCaptureState().IsCaptured());
    control.Release();
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "release"}));
    EXPECT_FALSE(control.GetParamCaptureState().IsCaptured());
    param.Capture(); // another control's gesture shows in the mirror only
    EXPECT_TRUE(control.GetParamCaptureState().IsCaptured());
    EXPECT_FALSE(control.IsCaptured());
    param.Release();
    control.GetCaptureEvent().Disconnect(&onCapture);
    control.GetReleaseEvent().Disconnect(&onRelease);
}

TEST(ParamControlTest, ResetTakesTheDefaultValueItemOverTheDescriptionsDefault)
{
    CCaptureParam plain, withItem;
    Describe(plain);
    Describe(withItem);
    auto* metadata = new CMTSharedMetadata();
    // The item's 70 differs from the description's 40, so the result shows which of the two a
    // reset used. The pointer is kept because the item is changed again after it was attached.
    auto* item = metadata->AddWritableParam("default_value", CParamInfo(2, 0.0, 100.0, 70.0, "default"));
    withItem.GetWritableInfo().AttachUserData(metadata, true);
    {
        CParamControl plainControl(&plain), itemControl(&withItem);
        // 90 is neither default, so each reset has to move the value to pass.
        plain.SetValue(90.0);
        withItem.SetValue(90.0);
        plainControl.ResetToDefault();
        itemControl.ResetToDefault();
        EXPECT_DOUBLE_EQ(plain.GetValue(), 40.0);
        EXPECT_DOUBLE_EQ(withItem.GetValue(), 70.0);
        // The control was bound while the item held another value, so a default remembered from
        // the binding would fail here.
        item->SetValue(12.0); // the item's current value counts
        itemControl.ResetToDefault();
        EXPECT_DOUBLE_EQ(withItem.GetValue(), 12.0);
    }
}

TEST(ParamControlTest, FineModeMultipliesThePositionsUnlessTheParameterLimitsThem)
{
    CCaptureParam real, integer;
    Describe(real);
    integer.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 10.0, 0.0, "Steps")); // 11 steps of its own
    CParamControl control(&real);
    control.SetPositionsCount(11);
    control.SetFineMode(true);
    EXPECT_TRUE(control.IsFineMode());
    // Fine mode multiplies the intervals, not the positions: 11 positions have 10 intervals, and
    // 10 * 10 + 1 = 101. With a ratio of 5 it is 10 * 5 + 1 = 51. Both ends and the coarse
    // positions stay reachable.
    EXPECT_EQ(control.GetUnzoomedPositionsCount(), 101);
    control.SetFineRatio(5); // re-applied with the new ratio
    EXPECT_EQ(control.GetUnzoomedPositionsCount(), 51);
    control.SetFineMode(false);
    EXPECT_EQ(control.GetUnzoomedPositionsCount(), 11);
    // A ratio below 1 is raised to 1, so fine mode can never leave fewer positions than the coarse
    // setting.
    control.SetFineRatio(0);
    EXPECT_EQ(control.GetFineRatio(), 1);
    control.SetFineRatio(-3);
    EXPECT_EQ(control.GetFineRatio(), 1);

    CParamControl limited(&integer);
    limited.SetPositionsCount(11);
    // The integer parameter has no values between its 11 steps, so the request is refused and the
    // mode reads as off, rather than on without effect.
    limited.SetFineMode(true);
    EXPECT_FALSE(limited.IsFineMode());
    EXPECT_EQ(limited.GetUnzoomedPositionsCount(), 11);
}

TEST(ParamTextControlTest, TypedTextSetsTheParameterAndBadTextShowsTheValueAgain)
{
    CCaptureParam param;
    Describe(param);
    param.SetValue(20.0);
    CParamTextControl control(&param, nullptr);
    // Leaves only the number in the text, so the strings compared below hold no name.
    control.GetConverter().SetTemplate("{value}");
    EXPECT_STREQ(control.GetValue(), "20.0");
    std::vector<std::string> shown;
    // Reads the text while the event fires, so texts that are replaced at once are recorded too.
    CCountingCommand onText([&] { shown.push_back(control.GetValue()); });
    control.GetValueChangedEvent().Connect(&onText);
    control.SetValue("35");
    EXPECT_DOUBLE_EQ(param.GetValue(), 35.0);
    // Text that is no number leaves the parameter alone. It is announced once as typed and then
    // replaced by the text of the current value, which gives the last two entries below.
    control.SetValue("loud");
    EXPECT_DOUBLE_EQ(param.GetValue(), 35.0);
    EXPECT_STREQ(control.GetValue(), "35.0");
    // The parameter's own change already rebuilt the text before the typed text was announced.
    EXPECT_EQ(shown, (std::vector<std::string>{"35.0", "35.0", "loud", "35.0"}));
    control.GetValueChangedEvent().Disconnect(&onText);
}

} // namespace
