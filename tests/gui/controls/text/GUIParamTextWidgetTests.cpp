// The parameter text widget: clicks pass through it to the control beneath unless it
// is made mouse sensitive, a value that formats to the same text causes no redraw,
// and the opacity form follows the enabled state once per change.

#include "../../LightWidgetHostFixture.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/controls/text/GUIParamTextWidget.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::WinUi;
using Orvel::Tests::LightWidgetTests::Log;
using Orvel::DataModel::GUIWidgets::CGUIOpacityParamTextWidget;
using Orvel::DataModel::GUIWidgets::CGUIParamTextWidget;
using Orvel::DataModel::Objects::CCaptureParam;

// Counts how often an event fires. The tests declare it after the widget it listens to, so it is
// destroyed first and has to be disconnected before the test ends.
struct CEventCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// "Level": 0 to 10, at 3.
struct SLevel
{
    SLevel()
    {
        param.GetWritableInfo().SetName("Level");
        // The maximum is raised before the value is set, so that 3 is within the range when it
        // arrives.
        param.GetWritableInfo().SetMax(10.0);
        param.SetValue(3.0);
    }
    CCaptureParam param;
};

// Adds nothing to the host fixture; root, the log and the input helpers are inherited.
class ParamTextOverControlTest : public Orvel::Tests::LightWidgetTests::LightWidgetHostTest
{
};

TEST_F(ParamTextOverControlTest, ClicksReachTheControlBeneathUnlessTheTextIsMouseSensitive)
{
    SLevel level;
    CGUIParamTextWidget text(&level.param, nullptr, true, false);
    text.SetPosition({100, 10});
    text.SetSize({50, 20});
    root.AddChild(&text, 0, nullptr); // above B
    // Checked before the loop sets the flag, as this is the default a new text widget has.
    EXPECT_FALSE(text.GetMouseSensitive());

    for (bool sensitive : {false, true})
    {
        text.SetMouseSensitive(sensitive);
        MoveTo(300, 150); // away first, so every round starts outside
        // Cleared once the pointer is away, so the log holds nothing but this round's events.
        log.clear();
        // Inside the text, which covers columns 100 to 149 and rows 10 to 29, and over B as well.
        MoveTo(110, 15);
        Testing::PressButton(0);
        Pump();
        Testing::ReleaseButton(0);
        Pump();
        bool bPressed = false;
        for (const std::string& entry : Input())
            bPressed = bPressed || entry.rfind("B down", 0) == 0;
        EXPECT_EQ(bPressed, !sensitive) << sensitive;
    }
    root.RemoveChild(&text);
}

TEST(GUIParamTextWidgetTest, OnlyANewTextRedraws)
{
    SLevel level;
    CGUIParamTextWidget text(&level.param, nullptr, true, false);
    // With the bare value as template the text is just the number with one decimal, so the steps
    // below can tell a new value from a new text.
    text.GetViewer().GetConverter().SetTemplate("{value}");
    text.SetSize({60, 20});
    EXPECT_STREQ(text.GetViewer().GetValue(), "3.0");
    CEventCounter redraws;
    // Listening starts after the template and size are set, so the redraws they cause are not
    // counted.
    text.GetRedrawRequestedEvent().AddListener(&redraws);
    struct SStep
    {
        double value;
        bool redraws;
    };
    // Each step starts from the value the previous one left. 3.02 is a new value but still reads
    // "3.0", so nothing is redrawn; 4.0 redraws the first time and not when it is set again.
    for (SStep step : {SStep{3.0, false}, SStep{3.02, false}, SStep{4.0, true}, SStep{4.0, false}})
    {
        redraws.count = 0;
        level.param.SetValue(step.value);
        EXPECT_EQ(redraws.count > 0, step.redraws) << step.value;
    }
    EXPECT_STREQ(text.GetViewer().GetValue(), "4.0");
    text.GetRedrawRequestedEvent().Disconnect(&redraws);
}

TEST(GUIParamTextWidgetTest, AnAutoSizedTextFollowsTheValuesWidth)
{
    SLevel level;
    // Raised from 10 so that 12345 fits the range and gives a longer text.
    level.param.GetWritableInfo().SetMax(100000.0);
    // The last argument turns on automatic sizing; the other tests pass false and set a size
    // themselves.
    CGUIParamTextWidget text(nullptr, nullptr, true, true);
    text.GetViewer().GetConverter().SetTemplate("{value}");
    text.GetViewer().Connect(level.param);
    const int narrow = text.GetSize().width;
    EXPECT_GT(narrow, 0);
    level.param.SetValue(12345.0);
    EXPECT_GT(text.GetSize().width, narrow);
    // The widget takes over exactly the size its drawer measured, in height as well as width.
    EXPECT_EQ(text.GetSize(), text.GetDrawer().GetSize());
}

TEST(GUIParamTextWidgetTest, TheOpacityFormIsHalfOpaqueWhileDisabledOncePerChange)
{
    SLevel level;
    CGUIOpacityParamTextWidget text(&level.param, nullptr, true, false);
    CEventCounter opacityChanges;
    text.GetOpacityChangedEvent().AddListener(&opacityChanges);
    struct SStep
    {
        bool enabled;
        float opacity;
        int changes;
    };
    // The counts add up over the steps, as the counter is not reset. The first step enables a
    // widget that is already enabled and the third repeats the disabling, so neither adds a
    // change.
    const SStep steps[] = {{true, 1.0f, 0}, {false, 0.5f, 1}, {false, 0.5f, 1}, {true, 1.0f, 2}};
    for (const SStep& step : steps)
    {
        text.SetEnabled(step.enabled);
        EXPECT_FLOAT_EQ(text.GetOpacity(), step.opacity) << step.enabled;
        EXPECT_EQ(opacityChanges.count, step.changes) << step.enabled;
    }
    text.GetOpacityChangedEvent().Disconnect(&opacityChanges);
}

} // namespace
