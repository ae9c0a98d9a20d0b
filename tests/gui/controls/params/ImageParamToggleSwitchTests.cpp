// The momentary toggle switch on the memory backend with real input: each hold writes
// the top and then the bottom in one gesture, leaving and re-entering while held are
// gestures of their own, and nothing but the left button and the push keys moves it.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/ImageParamToggleSwitch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIImageParamToggleSwitch;

class ImageParamToggleSwitchTest : public CParamControlHostTest
{
public:
    void SetUp() override
    {
        CParamControlHostTest::SetUp();
        param.GetValueChangedEvent().Connect(&onValue);
        param.GetCaptureEvent().Connect(&onCapture);
        param.GetReleaseEvent().Connect(&onRelease);
        toggle = std::make_unique<CGUIImageParamToggleSwitch>(&param);
        for (int look = 0; look < 5; ++look)
            toggle->GetImageGraphics().SetImage(look, MakeStrip(look, 1, true), nullptr);
        toggle->GetImageGraphics().UpdateSize();
        Place(*toggle);
        param.SetValue(0.5);
        log.clear();
    }
    void TearDown() override
    {
        param.GetValueChangedEvent().Disconnect(&onValue);
        param.GetCaptureEvent().Disconnect(&onCapture);
        param.GetReleaseEvent().Disconnect(&onRelease);
        root.RemoveChild(toggle.get());
        toggle.reset();
        CParamControlHostTest::TearDown();
    }

    std::unique_ptr<CGUIImageParamToggleSwitch> toggle;
    std::vector<std::string> log;
    Orvel::Tests::CCountingCommand onValue{[this]
                                           { log.push_back(std::to_string(int(param.GetValue() * 10))); }};
    Orvel::Tests::CCountingCommand onCapture{[this] { log.push_back("capture"); }};
    Orvel::Tests::CCountingCommand onRelease{[this] { log.push_back("release"); }};
};

TEST_F(ImageParamToggleSwitchTest, AHoldWritesTopThenBottomInOneGesture)
{
    MoveTo(10, 10);
    Press();
    EXPECT_TRUE(toggle->GetState().IsPushed());
    Release();
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "10", "0", "release"}));
    EXPECT_FALSE(toggle->GetState().IsPushed());
}

TEST_F(ImageParamToggleSwitchTest, LeavingAndReenteringWhileHeldAreGesturesOfTheirOwn)
{
    MoveTo(10, 10);
    Press();
    MoveTo(60, 10);
    MoveTo(10, 10);
    Release();
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "10", "0", "release", "capture", "10", "0", "release"}));
}

TEST_F(ImageParamToggleSwitchTest, OnlyTheLeftButtonAndThePushKeysMoveIt)
{
    MoveTo(10, 10); // the switch takes the focus
    Click(1);
    Wheel(1);
    Orvel::WinUi::Testing::TypeText("d");
    Pump();
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(param.GetValue(), 0.5);

    // A held key repeats; only its first key-down acts.
    for (int i = 0; i < 3; ++i)
        Key(VK_RETURN, true);
    EXPECT_TRUE(toggle->GetUserControl().IsDown());
    Key(VK_RETURN, false);
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "10", "0", "release"}));

    toggle->GetUserControl().GetKeysEnable().SetEnabled(false);
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    EXPECT_EQ(log.size(), 4u);
}

} // namespace
