// The menu button on the memory backend with real input and the layer's real pop-up
// menu, driven with keys from a helper thread: the items, their texts and check mark,
// the choice as one gesture, the display description, the stepping keys and wheel, the
// reset, the invisible form, and a window closed or a button deleted during the menu.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/input/MouseWheelCaptureTimerHelper.h"
#include "gui/controls/invisible/InvisibleParamDropDownList.h"
#include "gui/controls/params/ParamDropDownList.h"

#include "datamodel/description/ParamValueToText.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

namespace
{
using namespace Orvel;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using DataModel::GUIWidgets::CGUIImageParamDropDownList;
using DataModel::GUIWidgets::CGUIInvisibleParamDropDownList;
using DataModel::Objects::CParamInfo;

// A character key as the keyboard part receives it, with a repeat count.
struct SCharacterKey : public virtual IKeyEvent
{
    SCharacterKey(char c, int repeat) : character(std::uint8_t(c)), repeat(std::uint16_t(repeat)) {}
    INativeEvent* GetNativeEvent() override { return nullptr; }
    EKeyCode GetKey() override { return kKeyCharacter; }
    std::uint8_t GetCharacter() override { return character; }
    const char* GetUtf8Character() override { return nullptr; }
    bool IsModifierDown(int) override { return false; }
    std::uint16_t GetRepeatCount() override { return repeat; }
    std::uint8_t character;
    std::uint16_t repeat;
};

// The keypad's "+" and "-" keys, which the layer translates into those characters.
constexpr int kMenuKeyPadPlus = 0x6B;
constexpr int kMenuKeyPadMinus = 0x6D;

// A key's release as the platform delivers it: a key code and no character (a
// released "+" names no character; its key is outside the table of key codes).
struct SReleasedKey : public virtual IKeyEvent
{
    explicit SReleasedKey(EKeyCode key = kKeyUnknown) : key(key) {}
    INativeEvent* GetNativeEvent() override { return nullptr; }
    EKeyCode GetKey() override { return key; }
    std::uint8_t GetCharacter() override { return 0xFF; }
    const char* GetUtf8Character() override { return nullptr; }
    bool IsModifierDown(int) override { return false; }
    std::uint16_t GetRepeatCount() override { return 1; }
    EKeyCode key;
};

// Types the keys into the next pop-up menu that opens; runs `during` first, while the
// menu is open. False when no menu opened within the generous limit.
std::future<bool> TypeIntoNextMenu(std::vector<int> keys, std::function<void()> during = {})
{
    return std::async(std::launch::async,
                      [keys, during]
                      {
                          HWND level = nullptr;
                          for (const Orvel::Tests::CDeadline limit; (level == nullptr) && !limit.Passed();)
                          {
                              level = Testing::FindWindowByTitle("#OrvelMenu:0");
                              std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          }
                          if (level == nullptr)
                              return false;
                          Testing::WaitUntilIdle(level, 2000);
                          if (during)
                              during();
                          for (int key : keys)
                          {
                              Testing::KeyDown(key);
                              Testing::KeyUp(key);
                          }
                          return true;
                      });
}

class ImageParamMenuButtonTest : public CParamControlHostTest
{
public:
    void TearDown() override
    {
        Remove();
        CParamControlHostTest::TearDown();
    }
    void Remove()
    {
        if (button)
            root.RemoveChild(button.get());
        button.reset();
    }
    // A 20 x 20 button at (10, 10) over the fixture's parameter (0..1, default 0.5),
    // with `positions` positions (none for a negative count).
    CGUIImageParamDropDownList& MakeButton(int positions)
    {
        Remove();
        button = std::make_unique<CGUIImageParamDropDownList>(&param, &window.GetTimerProvider(), nullptr);
        for (int look = 0; look < 5; ++look)
            button->GetImageGraphics().SetImage(look, MakeStrip(look, 1, true), nullptr);
        button->GetImageGraphics().UpdateSize();
        if (positions >= 0)
            button->GetParamControl().SetPositionsCount(positions);
        Place(*button);
        MoveTo(10, 10);
        return *button;
    }
    // Clicks the button while the helper types `keys` into the menu; false when no
    // menu opened.
    bool ClickAndType(std::vector<int> keys)
    {
        auto typed = TypeIntoNextMenu(std::move(keys));
        Click();
        return typed.get();
    }
    const std::vector<std::string>& Items() { return button->GetMenuAction().GetLastItemTexts(); }

    std::unique_ptr<CGUIImageParamDropDownList> button;
};

TEST_F(ImageParamMenuButtonTest, TheMenuListsEveryPositionAndTheChoiceIsOneGesture)
{
    SGestureRecorder gestures(param);
    MakeButton(3);
    param.SetValue(0.0);
    gestures.Clear();
    ASSERT_TRUE(ClickAndType({VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"0.00", "0.50", "1.00"}));
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5) << "the second item sets position 0.5";
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_EQ(gestures.changesOutside, 0);

    // Dismissed: nothing is set, the gesture still begins and ends.
    gestures.Clear();
    ASSERT_TRUE(ClickAndType({VK_ESCAPE}));
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_FALSE(button->GetMenuAction().IsRunning());
}

TEST_F(ImageParamMenuButtonTest, TheCheckMarkSitsOnTheNearestItemOnlyInsideTheRange)
{
    MakeButton(3);
    struct Case
    {
        double value;
        int checked;
    };
    const Case cases[] = {{0.74, 1}, {0.76, 2}, {0.0, 0}, {1.0, 2}};
    for (const Case& c : cases)
    {
        param.SetValue(c.value);
        ASSERT_TRUE(ClickAndType({VK_ESCAPE}));
        EXPECT_EQ(button->GetMenuAction().GetLastCheckedItem(), c.checked) << c.value;
    }
    // A value outside the range (the parameter does not clip) checks nothing.
    param.SetClipValue(false);
    param.SetValue(1.7);
    ASSERT_TRUE(ClickAndType({VK_ESCAPE}));
    EXPECT_EQ(Items().size(), 3u);
    EXPECT_EQ(button->GetMenuAction().GetLastCheckedItem(), -1);
}

TEST_F(ImageParamMenuButtonTest, CountsWithoutPositionsOpenNoMenuAndOneItemSitsAtZero)
{
    // A continuous parameter has no positions: no menu, no gesture.
    SGestureRecorder gestures(param);
    MakeButton(-1);
    gestures.Clear();
    Click();
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(Testing::FindWindowByTitle("#OrvelMenu:0"), nullptr);
    EXPECT_EQ(gestures.captures, 0);

    // One position: one item at position 0, choosing it sets 0 (no division by zero).
    MakeButton(1);
    param.SetValue(0.8);
    ASSERT_TRUE(ClickAndType({VK_DOWN, VK_RETURN}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"0.00"}));
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0);

    // The item arithmetic of bad counts and positions never leaves its range.
    using DataModel::GUIWidgets::DropDownItemCount;
    using DataModel::GUIWidgets::DropDownItemIndex;
    using DataModel::GUIWidgets::DropDownItemPosition;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DropDownItemCount(2.99999), 3) << "a zoomed count just below three";
    EXPECT_EQ(DropDownItemCount(0.0), 0);
    EXPECT_EQ(DropDownItemCount(-1.0), 0);
    EXPECT_EQ(DropDownItemCount(nan), 0);
    EXPECT_EQ(DropDownItemIndex(0.74, 3), 1);
    EXPECT_EQ(DropDownItemIndex(nan, 3), 0);
    EXPECT_EQ(DropDownItemIndex(1e300, 3), std::numeric_limits<int>::max());
    EXPECT_EQ(DropDownItemIndex(0.9, 1), 0);
    EXPECT_EQ(DropDownItemPosition(0, 1), 0.0);
    EXPECT_EQ(DropDownItemPosition(2, 5), 0.5);
    // The real positions count, not the item count, spaces the items: 3.5 positions
    // list three items at 0, 0.4 and 0.8, and the check mark follows the same spacing.
    struct SItem
    {
        int index;
        double position;
    };
    for (const SItem& item : {SItem{0, 0.0}, SItem{1, 0.4}, SItem{2, 0.8}})
    {
        EXPECT_DOUBLE_EQ(DropDownItemPosition(item.index, 3.5), item.position) << item.index;
        EXPECT_EQ(DropDownItemIndex(item.position, 3.5), item.index) << item.index;
    }
    EXPECT_EQ(DropDownItemIndex(1.0, 3.5), 3) << "past the last item: no check mark";
}

TEST_F(ImageParamMenuButtonTest, TheDisplayDescriptionMakesTheTextsWhileTheChoiceSetsTheParameter)
{
    MakeButton(3);
    CParamInfo display(2, 100.0, 200.0, 150.0, "Shown");
    button->GetMenuAction().SetDisplayParamInfo(&display);
    param.SetValue(0.0);
    ASSERT_TRUE(ClickAndType({VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"100.00", "150.00", "200.00"}));
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    button->GetMenuAction().SetDisplayParamInfo(nullptr);
}

TEST_F(ImageParamMenuButtonTest, AnAmpersandInATextIsShownNotTakenAsAMnemonic)
{
    MakeButton(2);
    param.SetValue(0.0);
    button->GetMenuAction().GetItemTextViewer().GetConverter().SetTemplate("A&B {as_string}");
    // Were "&B" a mnemonic, typing b would choose the first item.
    ASSERT_TRUE(ClickAndType({'B', VK_ESCAPE}));
    EXPECT_EQ(Items().front(), "A&B 0.00");
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0);
    ASSERT_TRUE(ClickAndType({VK_DOWN, VK_DOWN, VK_RETURN}));
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
}

TEST_F(ImageParamMenuButtonTest, KeysStepByPositionsTheWheelIsReversedAndARightClickResets)
{
    SGestureRecorder gestures(param);
    auto& user = MakeButton(5).GetDropDownUserControl();
    param.SetValue(0.5);
    struct Case
    {
        char character;
        int repeat;
        bool reversed;
        double value;
    };
    // "+" raises the value also on a reversed control, whose positions run the other way.
    const Case cases[] = {{'+', 3, false, 1.0},
                          {'+', 1, false, 0.75},
                          {'-', 1, false, 0.25},
                          {'+', 3, true, 1.0},
                          {'-', 1, true, 0.25}};
    for (const Case& c : cases)
    {
        param.SetValue(0.5);
        button->GetParamControl().SetReverse(c.reversed);
        gestures.Clear();
        SCharacterKey key(c.character, c.repeat);
        user.OnKeyDown(key);
        EXPECT_TRUE(param.IsCaptured());
        SReleasedKey release;
        user.OnKeyUp(release);
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9)
            << c.character << " x" << c.repeat << " reversed " << c.reversed;
        EXPECT_EQ(gestures.captures, 1);
        EXPECT_EQ(gestures.releases, 1);
    }
    button->GetParamControl().SetReverse(false);

    // Up goes towards the top of the menu, Down towards its end.
    param.SetValue(0.5);
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_NEAR(param.GetValue(), 0.25, 1e-9);
    Key(VK_DOWN, true);
    Key(VK_DOWN, false);
    Key(VK_DOWN, true);
    Key(VK_DOWN, false);
    EXPECT_NEAR(param.GetValue(), 0.75, 1e-9);
    EXPECT_FALSE(param.IsCaptured());

    // A notch away from the user moves one position towards the start; the burst is
    // one gesture that ends after the delay. A notchless event moves nothing but is
    // a gesture all the same.
    gestures.Clear();
    Wheel(1);
    Wheel(1);
    EXPECT_NEAR(param.GetValue(), 0.25, 1e-9);
    EXPECT_TRUE(param.IsCaptured());
    clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs + 50);
    Pump();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(gestures.captures, 1);
    Wheel(0);
    EXPECT_NEAR(param.GetValue(), 0.25, 1e-9);
    clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs + 50);
    Pump();
    EXPECT_EQ(gestures.captures, 2);
    EXPECT_FALSE(param.IsCaptured());

    // A right click resets in one gesture, pushing the button while held.
    gestures.Clear();
    Press(1);
    EXPECT_TRUE(button->GetState().IsPushed());
    Release(1);
    clock.Advance(1000);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_TRUE(Items().empty()) << "no menu opened";
}

TEST_F(ImageParamMenuButtonTest, OneItemAndTooFewPositionsStepNothing)
{
    SGestureRecorder gestures(param);
    auto& user = MakeButton(1).GetDropDownUserControl();
    param.SetValue(0.4);
    gestures.Clear();
    SCharacterKey plus('+', 1);
    user.OnKeyDown(plus);
    EXPECT_TRUE(param.IsCaptured()) << "the key's gesture begins";
    SReleasedKey release;
    EXPECT_FALSE(user.IsKeyHandled(release));
    user.OnKeyUp(release);
    EXPECT_FALSE(param.IsCaptured()) << "its release, which names no character, ends it";
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    Wheel(2);
    clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs + 50);
    Pump();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.4);
    EXPECT_FALSE(param.IsCaptured());
}

// Real key presses: "+" and "-" reach the control as characters, their releases as
// key codes only, and each release ends the gesture its press began.
TEST_F(ImageParamMenuButtonTest, TheReleaseOfAPlusOrMinusKeyEndsItsGesture)
{
    SGestureRecorder gestures(param);
    auto& user = MakeButton(5).GetDropDownUserControl();
    struct SCase
    {
        int virtualKey;
        double value;
    };
    for (const SCase& c : {SCase{kMenuKeyPadPlus, 0.75}, SCase{kMenuKeyPadMinus, 0.25}})
    {
        param.SetValue(0.5);
        gestures.Clear();
        Key(c.virtualKey, true);
        EXPECT_TRUE(param.IsCaptured()) << c.virtualKey;
        Key(c.virtualKey, false);
        EXPECT_FALSE(param.IsCaptured()) << c.virtualKey << ": the release ended the gesture";
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.virtualKey;
        EXPECT_EQ(gestures.captures, 1) << c.virtualKey;
        EXPECT_EQ(gestures.releases, 1) << c.virtualKey;
    }

    // Keys switched off between the press and its release: the gesture still ends.
    gestures.Clear();
    SCharacterKey plus('+', 1);
    user.OnKeyDown(plus);
    user.GetKeysEnable().SetEnabled(false);
    SReleasedKey release;
    user.OnKeyUp(release);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(gestures.releases, 1);
    // ... and with the keys off a press begins nothing.
    user.OnKeyDown(plus);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(gestures.captures, 1);
}

// Without positions (none set, 0 or -1) the wheel moves nothing, but its burst is
// one gesture that ends after the end delay.
TEST_F(ImageParamMenuButtonTest, AWheelWithoutPositionsIsOneGestureThatMovesNothing)
{
    SGestureRecorder gestures(param);
    struct SCase
    {
        const char* positions;
        bool given;
        int count;
    };
    for (const SCase& c : {SCase{"unset", false, 0}, SCase{"0", true, 0}, SCase{"-1", true, -1}})
    {
        MakeButton(-1);
        if (c.given)
            button->GetParamControl().SetPositionsCount(c.count);
        const char* positions = c.positions;
        param.SetValue(0.4);
        gestures.Clear();
        Wheel(1);
        Wheel(-2);
        EXPECT_TRUE(param.IsCaptured()) << positions;
        clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs - 50);
        Pump();
        EXPECT_TRUE(param.IsCaptured()) << positions << ": before the end delay";
        clock.Advance(100);
        Pump();
        EXPECT_FALSE(param.IsCaptured()) << positions << ": after the end delay";
        EXPECT_DOUBLE_EQ(param.GetValue(), 0.4) << positions;
        EXPECT_EQ(gestures.captures, 1) << positions;
        EXPECT_EQ(gestures.releases, 1) << positions;
    }
}

TEST_F(ImageParamMenuButtonTest, ReturnOpensTheMenuOnItsRelease)
{
    MakeButton(3);
    param.SetValue(0.0);
    auto typed = TypeIntoNextMenu({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    Key(VK_RETURN, true);
    EXPECT_TRUE(Items().empty()) << "nothing opens on the press";
    Key(VK_RETURN, false);
    ASSERT_TRUE(typed.get());
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
}

TEST_F(ImageParamMenuButtonTest, AButtonDeletedDuringItsMenuIsNotTouchedAfterwards)
{
    MakeButton(3);
    param.SetValue(0.0);
    // Work posted to the GUI thread runs inside the menu's loop and deletes the button.
    auto typed = TypeIntoNextMenu({VK_DOWN, VK_DOWN, VK_RETURN},
                                  [this]
                                  {
                                      window.GetThreadInvoker().Post(new Orvel::Tests::CCountingCommand(
                                                                         [this]
                                                                         {
                                                                             root.RemoveChild(button.get());
                                                                             button.reset();
                                                                         }),
                                                                     true);
                                  });
    Click();
    ASSERT_TRUE(typed.get());
    EXPECT_EQ(button, nullptr);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0) << "nothing is set by a button that is gone";
    EXPECT_FALSE(param.IsCaptured()) << "its gesture ended with it";
}

TEST_F(ImageParamMenuButtonTest, AWindowCloseDuringTheMenuWaitsUntilTheMenuReturns)
{
    MakeButton(3);
    param.SetValue(0.0);
    const HWND topLevel = window.GetHandle();
    auto typed =
        TypeIntoNextMenu({VK_DOWN, VK_DOWN, VK_RETURN}, [topLevel] { Testing::RequestClose(topLevel); });
    Press();
    Release();
    ASSERT_TRUE(typed.get());
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5) << "the choice was set while the window still stood";
    // The deferred close then takes the window; the host goes with it.
    Remove();
    Pump();
    EXPECT_FALSE(IsWindow(topLevel));
}

TEST_F(ImageParamMenuButtonTest, AMenuWhoseWindowIsDestroyedDuringItsLoopEndsWithoutAChoice)
{
    SGestureRecorder gestures(param);
    MakeButton(3);
    param.SetValue(0.0);
    gestures.Clear();
    // Work posted to the GUI thread destroys the window while the menu is open; the
    // helper's keys then find no menu to choose in.
    auto typed = TypeIntoNextMenu(
        {VK_DOWN, VK_DOWN, VK_RETURN},
        [this]
        {
            window.GetThreadInvoker().Post(
                new Orvel::Tests::CCountingCommand([this] { window.DestroyNative(); }), true);
            Testing::WaitUntilIdle(Testing::FindWindowByTitle("#OrvelMenu:0"), 500);
        });
    Click();
    typed.get();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1) << "the menu's gesture ended with the menu";
    EXPECT_EQ(Testing::FindWindowByTitle("#OrvelMenu:0"), nullptr);
}

TEST_F(ImageParamMenuButtonTest, TheInvisibleMenuButtonActsAsTheImageOne)
{
    SGestureRecorder gestures(param);
    CGUIInvisibleParamDropDownList invisible(&param, &window.GetTimerProvider(), nullptr);
    invisible.SetSize({30, 20});
    invisible.GetParamControl().SetPositionsCount(3);
    Place(invisible);
    MoveTo(5, 5);
    param.SetValue(0.0);
    auto typed = TypeIntoNextMenu({VK_DOWN, VK_DOWN, VK_RETURN});
    Click();
    ASSERT_TRUE(typed.get());
    EXPECT_EQ(invisible.GetMenuAction().GetLastItemTexts().size(), 3u);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(invisible.GetMenuAction().GetLastCheckedItem(), 0);

    Wheel(-1); // reversed: towards the end
    clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs + 50);
    Pump();
    EXPECT_DOUBLE_EQ(param.GetValue(), 1.0);
    gestures.Clear();
    Click(1);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(gestures.captures, 1);

    // It follows its action's enable.
    invisible.GetMenuAction().SetEnabled(false);
    EXPECT_FALSE(invisible.IsEnabled());
    root.RemoveChild(&invisible);
}

} // namespace
