// The image action button on the memory backend with real input: which action runs,
// how often and when (release or press, over the button or not, keys), the enable that
// follows the left action, and an action that deletes the button while it runs.

#include "../../DragDropFixtures.h"
#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/ImageActionButton.h"

#include "datamodel/capture/links/Action.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIImageActionButton;
using Orvel::DataModel::Objects::CAction;

// Return, as the keyboard part of a widget receives it.
struct SReturnKey : public virtual IKeyEvent
{
    // The event is made by hand with nothing native behind it, so a handler can tell the key only
    // from GetKey().
    INativeEvent* GetNativeEvent() override { return nullptr; }
    EKeyCode GetKey() override { return kKeyEnter; }
    std::uint8_t GetCharacter() override { return 0; }
    const char* GetUtf8Character() override { return nullptr; }
    bool IsModifierDown(int) override { return false; }
    std::uint16_t GetRepeatCount() override { return 1; }
};

// The fixture owns the two actions and their counters, while each test builds its own button on
// them. The actions therefore outlive a button that is replaced or deleted in mid-test, and the
// counts can still be read afterwards.
class ImageActionButtonTest : public CParamControlHostTest
{
public:
    void TearDown() override
    {
        // The button has to leave `root` while the base fixture is still up, so this runs before
        // the base TearDown.
        RemoveButton();
        CParamControlHostTest::TearDown();
    }
    // Takes the button out of its parent before deleting it, so that `root` keeps no pointer to a
    // dead widget. With no button it does nothing, which lets TearDown follow a test whose action
    // has already removed it.
    void RemoveButton()
    {
        if (button)
            root.RemoveChild(button.get());
        button.reset();
    }
    // A 20 x 20 button at (10, 10); either action may be left out.
    CGUIImageActionButton& MakeButton(bool withLeft = true, bool withRight = true)
    {
        RemoveButton();
        // A null action leaves that side unbound; a test can still bind one later through the
        // side's control.
        button = std::make_unique<CGUIImageActionButton>(withLeft ? &left : nullptr, withRight ? &right : nullptr);
        for (int look = 0; look < 5; ++look)
            button->GetImageGraphics().SetImage(look, MakeStrip(look, 1, true), nullptr);
        button->GetImageGraphics().UpdateSize();
        Place(*button);
        // Counting starts at 0 for each new button. The actions themselves are not renewed, so one
        // that a test has disabled stays disabled for the next button.
        leftRuns.Reset();
        rightRuns.Reset();
        return *button;
    }
    void DoubleClick(int side)
    {
        Press(side);
        Release(side);
        Press(side); // within the double-click time: the layer sends a double click
        Release(side);
        // Moves the clock on by a second, so that the next press is not paired with this one as
        // another double click.
        clock.Advance(1000);
    }

    // Extra work for the left action; while it is empty a run is only counted. The check in the
    // lambda is needed because calling an empty std::function throws.
    std::function<void()> onLeft;
    Orvel::Tests::CCountingCommand leftRuns{[this] {
        if (onLeft)
            onLeft();
    }};
    Orvel::Tests::CCountingCommand rightRuns;
    // Holds a pointer to its counter, so the counters are declared above the actions.
    CAction left{&leftRuns};
    CAction right{&rightRuns};
    // Declared last and so destroyed first, before the actions it points to.
    std::unique_ptr<CGUIImageActionButton> button;
};

// Counts are read both after the press and after the release, which catches a run at the wrong
// moment as well as a second one. A left click set to run on press must show 1 after the press and
// still 1 after the release.
TEST_F(ImageActionButtonTest, EachSideRunsItsOwnActionOnceOnReleaseOrOnPress)
{
    struct Case
    {
        const char* what;
        bool onPress;
        int side; // 0 left, 1 right
        int leftAfterPress, rightAfterPress, leftAfterRelease, rightAfterRelease;
    };
    const Case cases[] = {
        {"left click", false, 0, 0, 0, 1, 0},
        {"right click", false, 1, 0, 0, 0, 1},
        {"left click, on press", true, 0, 1, 0, 1, 0},
        {"right click, on press", true, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        // A new button for each case, so neither the press mode nor the counts carry over from the
        // case before.
        MakeButton().GetUserControl().SetExecuteOnPress(c.onPress);
        MoveTo(10, 10);
        Press(c.side);
        EXPECT_TRUE(button->GetState().IsPushed()) << c.what;
        EXPECT_TRUE(button->GetLeftActionControl().IsCaptured()) << c.what << ": both sides are captured";
        EXPECT_TRUE(button->GetRightActionControl().IsCaptured()) << c.what;
        EXPECT_EQ(leftRuns.GetCount(), c.leftAfterPress) << c.what;
        EXPECT_EQ(rightRuns.GetCount(), c.rightAfterPress) << c.what;
        Release(c.side);
        EXPECT_FALSE(button->GetState().IsPushed()) << c.what;
        EXPECT_FALSE(button->GetLeftActionControl().IsCaptured()) << c.what;
        EXPECT_FALSE(button->GetRightActionControl().IsCaptured()) << c.what;
        EXPECT_EQ(leftRuns.GetCount(), c.leftAfterRelease) << c.what;
        EXPECT_EQ(rightRuns.GetCount(), c.rightAfterRelease) << c.what;
        clock.Advance(1000);
    }
}

TEST_F(ImageActionButtonTest, LeavingLetsGoAndReturningPushesAgain)
{
    MakeButton();
    MoveTo(10, 10);
    Press();
    // x = 60 is past the right edge of the 20 px wide button at x = 10, so the pointer leaves
    // while the mouse button is still held.
    MoveTo(60, 10);
    EXPECT_FALSE(button->GetState().IsPushed()) << "leaving lets go";
    Release();
    EXPECT_EQ(leftRuns.GetCount(), 0) << "released outside";
    // Lets the double-click time pass, so the press below is a plain first click.
    clock.Advance(1000);

    MoveTo(10, 10);
    Press();
    MoveTo(60, 10);
    MoveTo(10, 10);
    EXPECT_TRUE(button->GetState().IsPushed()) << "returning pushes again";
    EXPECT_EQ(leftRuns.GetCount(), 0) << "without running";
    Release();
    EXPECT_EQ(leftRuns.GetCount(), 1);
    EXPECT_FALSE(button->GetLeftActionControl().IsCaptured());
}

// The second press reaches the button as a double click instead of an ordinary press. A button
// that ignored that event would count 1 here, not 2.
TEST_F(ImageActionButtonTest, ARightDoubleClickRunsTheRightActionTwice)
{
    MakeButton();
    MoveTo(10, 10);
    DoubleClick(1);
    EXPECT_EQ(rightRuns.GetCount(), 2);
    EXPECT_EQ(leftRuns.GetCount(), 0);
    EXPECT_FALSE(button->GetState().IsPushed());
    DoubleClick(0);
    EXPECT_EQ(leftRuns.GetCount(), 2) << "a left double click is two clicks as well";
}

TEST_F(ImageActionButtonTest, ReturnActsOnItsReleaseAndSpaceDoesNothing)
{
    MakeButton();
    MoveTo(10, 10); // the button takes the focus
    Key(VK_RETURN, true);
    EXPECT_TRUE(button->GetState().IsPushed());
    // Execute-on-press is not set in this test, so by default the key press only pushes the button
    // and the run waits for the release.
    EXPECT_EQ(leftRuns.GetCount(), 0);
    Key(VK_RETURN, false);
    EXPECT_EQ(leftRuns.GetCount(), 1);
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(leftRuns.GetCount(), 1);

    button->GetUserControl().GetKeysEnable().SetEnabled(false);
    Key(VK_RETURN, true);
    Key(VK_RETURN, false);
    EXPECT_EQ(leftRuns.GetCount(), 1) << "keys switched off";
}

TEST_F(ImageActionButtonTest, TheButtonIsEnabledExactlyWhileItsLeftActionIs)
{
    MakeButton();
    left.SetEnabled(false);
    // Checked directly after the action changes, with no input in between: the button has to
    // follow the action by itself.
    EXPECT_FALSE(button->IsEnabled()) << "at once";
    EXPECT_EQ(button->GetState().GetValue(), PushableWidget::kDisabled);
    MoveTo(10, 10);
    Click();
    EXPECT_EQ(leftRuns.GetCount(), 0);
    left.SetEnabled(true);
    EXPECT_TRUE(button->IsEnabled());
    // The pointer has not moved since the refused click, so the button must work again without
    // being entered anew.
    Click();
    EXPECT_EQ(leftRuns.GetCount(), 1);

    MakeButton(false, false);
    EXPECT_FALSE(button->IsEnabled()) << "no left action";
    // `left` was enabled again above; binding a disabled action would leave the button disabled.
    button->GetLeftActionControl().Bind(&left);
    EXPECT_TRUE(button->IsEnabled()) << "binding one later enables it";

    // Without a right action a right click only shows the button pushed while held.
    MoveTo(10, 10);
    Press(1);
    EXPECT_TRUE(button->GetState().IsPushed());
    Release(1);
    EXPECT_FALSE(button->GetState().IsPushed());
    // Both counts were zeroed by MakeButton and neither can go below 0, so a sum of 0 means
    // neither action ran.
    EXPECT_EQ(leftRuns.GetCount() + rightRuns.GetCount(), 0);
}

TEST_F(ImageActionButtonTest, AnActionThatDeletesTheButtonLeavesItUntouched)
{
    // The action deletes the whole button; ASan reports any touch of it afterwards. The
    // events go straight to the button's input part: the host's own parts are not
    // made to outlive their widget.
    struct Case
    {
        const char* what;
        bool onPress;
        // The reference is dead once the call returns, so the lambdas must not use `b` after it.
        std::function<void(CGUIImageActionButton&)> act;
    };
    Orvel::Tests::DragDropTests::CTestMouseEvent mouse({10, 10});
    SReturnKey returnKey;
    const Case cases[] = {
        {"left release", false, [&](CGUIImageActionButton& b) { b.GetUserControl().OnLeftButtonUp(mouse); }},
        {"left press", true, [&](CGUIImageActionButton& b) { b.GetUserControl().OnLeftButtonDown(mouse); }},
        {"Return released", false, [&](CGUIImageActionButton& b) { b.GetUserControl().OnKeyUp(returnKey); }},
    };
    for (const Case& c : cases)
    {
        MakeButton().GetUserControl().SetExecuteOnPress(c.onPress);
        MoveTo(10, 10);
        // The release cases start from a button that is already held. The Return case is prepared
        // by this mouse press too; no key press is sent.
        if (!c.onPress)
            button->GetUserControl().OnLeftButtonDown(mouse);
        // Set only after the preparing press, so the deletion can come from nothing but the event
        // under test.
        onLeft = [this] { RemoveButton(); };
        c.act(*button);
        onLeft = nullptr;
        EXPECT_EQ(leftRuns.GetCount(), 1) << c.what;
        // RemoveButton clears the pointer, so null shows that the action really deleted the button
        // inside the handler.
        EXPECT_EQ(button, nullptr) << c.what;
    }
}

} // namespace
