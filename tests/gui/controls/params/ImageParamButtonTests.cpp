// The image parameter button on the memory backend with real input: each click steps
// to the next position (looping or not), keys step on release, resets never show the
// button pushed, and a press that leaves and returns steps once.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/ImageParamButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIImageParamButton;

class ImageParamButtonTest : public CParamControlHostTest
{
public:
    void TearDown() override
    {
        // Detached first, so that `root` never holds a deleted child.
        if (button)
            root.RemoveChild(button.get());
        button.reset();
        CParamControlHostTest::TearDown();
    }
    // A 20 x 20 button; `positions` 0 leaves the count to the parameter (unset).
    CGUIImageParamButton& MakeButton(int positions, bool loop = true)
    {
        // The assignment below deletes the old button, so `root` has to let go of it first. The
        // new button is built before the old one dies, so for a moment both are bound to `param`.
        if (button)
            root.RemoveChild(button.get());
        button = std::make_unique<CGUIImageParamButton>(&param);
        if (positions > 0)
            button->GetKnobGraphics().SetImagesCount(positions);
        button->SetLoop(loop);
        // Each look's strip has as many frames as there are positions; with the count unset it has
        // a single frame.
        for (int look = 0; look < 5; ++look)
            button->GetKnobGraphics().SetImageStripImage(look, MakeStrip(look, positions > 0 ? positions : 1, true),
                                                         nullptr);
        button->GetKnobGraphics().SizeImageStripGraphicsToFrame();
        button->GetState().GetPushedChangedEvent().Connect(&onPushed);
        Place(*button);
        return *button;
    }
    // Notes the value after every click, so a wrong step in the middle of a series shows up, not
    // only a wrong end.
    std::vector<double> ClickTimes(int clicks)
    {
        std::vector<double> values;
        for (int i = 0; i < clicks; ++i)
        {
            Click();
            values.push_back(param.GetValue());
        }
        return values;
    }

    std::unique_ptr<CGUIImageParamButton> button;
    // Being declared after `button`, it would be destroyed before it; TearDown has already deleted
    // the button by then, so the event never outlives its listener.
    Orvel::Tests::CCountingCommand onPushed;
};

TEST_F(ImageParamButtonTest, ClicksStepToTheNextPositionAndLoopOrStay)
{
    struct Case
    {
        const char* what;
        int positions;
        bool loop;
        double from;
        std::vector<double> values;
    };
    // Three positions lie 1 / (3 - 1) = 0.5 apart, so clicks from 0 give 0.5, 1.0 and then 0.0 or,
    // without looping, 1.0 again. From 0.3 the nearest position is 0.5, so one click goes on to
    // 1.0. An unset count acts as two positions, 0 and 1.
    const Case cases[] = {
        {"unset count", 0, true, 0.0, {1.0, 0.0, 1.0}},
        {"unset count, loop off", 0, false, 0.0, {1.0, 1.0}},
        {"three positions", 3, true, 0.0, {0.5, 1.0, 0.0}},
        {"three positions, loop off", 3, false, 0.0, {0.5, 1.0, 1.0}},
        {"three positions from between steps", 3, true, 0.3, {1.0}},
        {"one position", 1, true, 0.0, {0.0}},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(c.from);
        MakeButton(c.positions, c.loop);
        MoveTo(10, 10);
        // Cleared after the value is set and the pointer has moved in, so only the clicks are
        // counted.
        gestures.Clear();
        EXPECT_EQ(ClickTimes(int(c.values.size())), c.values) << c.what;
        // Holds for clicks that change nothing as well: a single position, or the last one with
        // looping off, still gives one full gesture per click.
        EXPECT_EQ(gestures.captures, int(c.values.size())) << c.what;
        EXPECT_EQ(gestures.releases, int(c.values.size())) << c.what;
        EXPECT_EQ(gestures.changesOutside, 0) << c.what;
    }
}

TEST_F(ImageParamButtonTest, APressThatLeavesStepsOnlyWhenReleasedOverTheButton)
{
    SGestureRecorder gestures(param);
    param.SetValue(0.0);
    MakeButton(3);
    MoveTo(10, 10);
    Press();
    EXPECT_TRUE(button->GetState().IsPushed());
    MoveTo(60, 10);
    EXPECT_FALSE(button->GetState().IsPushed()) << "leaving lets go";
    MoveTo(10, 10);
    EXPECT_TRUE(button->GetState().IsPushed()) << "returning pushes again";
    Release();
    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(gestures.changes, 1);

    Press();
    MoveTo(60, 10);
    Release();
    // A step would have given 1.0.
    EXPECT_EQ(param.GetValue(), 0.5) << "released outside";
    EXPECT_FALSE(param.IsCaptured());
    // The abandoned press must close its gesture too, or the parameter would stay captured.
    EXPECT_EQ(gestures.captures, gestures.releases);
}

TEST_F(ImageParamButtonTest, ResetsNeverShowItPushed)
{
    SGestureRecorder gestures(param);
    struct Case
    {
        const char* what;
        int modifierKey;
        int button;
    };
    const Case cases[] = {{"Alt+click", VK_MENU, 0}, {"right click", 0, 1}};
    for (const Case& c : cases)
    {
        // Starting from 1.0 tells a reset from a step: the reset gives 0.5, while a step would
        // loop round to 0.0.
        param.SetValue(1.0);
        MakeButton(3);
        MoveTo(10, 10);
        gestures.Clear();
        // Assigns a fresh count to the same object, so the button's connection to it stays valid.
        onPushed = Orvel::Tests::CCountingCommand();
        if (c.modifierKey != 0)
            Key(c.modifierKey, true);
        Click(c.button);
        if (c.modifierKey != 0)
            Key(c.modifierKey, false);
        EXPECT_EQ(param.GetValue(), 0.5) << c.what;
        // Counting the events also catches a push that is over before the click returns, which a
        // look at the state afterwards would miss.
        EXPECT_EQ(onPushed.GetCount(), 0) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
    }
    param.SetValue(1.0);
    // Goes to the last case's button, which still has the focus, and continues its count of 0.
    Orvel::WinUi::Testing::TypeText("d");
    Pump();
    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(onPushed.GetCount(), 0);
}

TEST_F(ImageParamButtonTest, PushKeysStepOnReleaseSpaceAndSwitchedOffKeysDoNothing)
{
    param.SetValue(0.0);
    MakeButton(3);
    MoveTo(10, 10); // the button takes the focus
    Key(VK_RETURN, true);
    EXPECT_TRUE(button->GetState().IsPushed());
    EXPECT_EQ(param.GetValue(), 0.0);
    Key(VK_RETURN, false);
    EXPECT_EQ(param.GetValue(), 0.5);
    // Up is a push key here like Return: it steps to the next position on its release.
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_EQ(param.GetValue(), 1.0);

    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(param.GetValue(), 1.0);
    // Return and Up each change the pushed state twice, down and up, which makes 4; Space adds
    // none.
    EXPECT_EQ(onPushed.GetCount(), 4);

    button->GetUserControl().GetKeysEnable().SetEnabled(false);
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    EXPECT_EQ(param.GetValue(), 1.0);
    EXPECT_EQ(onPushed.GetCount(), 4);
}

} // namespace
