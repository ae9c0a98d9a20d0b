// The image knob on the memory backend with real input: frames and look strips by
// pixel (strips made with cairo, one flat colour per frame and look), drags, wheel
// bursts timed on the layer's manual clock, keys, resets and the fine-edit dialog,
// each counted as gestures on a real parameter.

#include "../../ParamControlHostFixture.h"
#include "../../WidgetTestWindows.h"
#include "gui/controls/params/ImageParamKnob.h"
#include "gui/dialogs/ParamFineEditDialog.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using Orvel::Core::C2DSize;
using Orvel::DataModel::GUIWidgets::CGUIImageParamKnob;
using Orvel::Graphics::Testing::SCairoImage;

class ImageParamKnobTest : public CParamControlHostTest
{
public:
    void TearDown() override
    {
        if (knob)
            root.RemoveChild(knob.get());
        knob.reset();
        CParamControlHostTest::TearDown();
    }
    // A knob at (10, 10) of the host with strips of `frames` frames for every look.
    CGUIImageParamKnob& MakeKnob(int frames, bool stacked = true)
    {
        if (knob)
            root.RemoveChild(knob.get());
        knob = std::make_unique<CGUIImageParamKnob>(&param, &window.GetTimerProvider());
        auto& graphics = knob->GetKnobGraphics();
        graphics.SetImagesCount(frames);
        graphics.SetImageStripOrientation(stacked ? 1 : 0);
        for (int look = 0; look < 5; ++look)
            graphics.SetImageStripImage(look, MakeStrip(look, frames, stacked), nullptr);
        graphics.SizeImageStripGraphicsToFrame();
        Place(*knob);
        return *knob;
    }
    // The colour the knob shows now.
    std::uint32_t Shown()
    {
        SCairoImage image(kFrameSide, kFrameSide);
        knob->GetKnobGraphics().Draw(*image.surface);
        return image.Pixel(kFrameSide / 2, kFrameSide / 2);
    }

    std::unique_ptr<CGUIImageParamKnob> knob;
};

TEST_F(ImageParamKnobTest, TheNearestFrameOfTheLooksStripShows)
{
    struct Case
    {
        int frames;
        bool stacked;
        double value;
        int frame;
    };
    const Case cases[] = {
        {2, true, 0.0, 0},   {2, true, 0.49, 0},  {2, true, 0.5, 1},    {2, true, 1.0, 1},
        {11, true, 0.44, 4}, {11, true, 0.46, 5}, {11, false, 0.44, 4}, {11, false, 0.46, 5},
        {11, false, 1.0, 10},
    };
    for (const Case& c : cases)
    {
        param.SetValue(c.value);
        MakeKnob(c.frames, c.stacked);
        EXPECT_EQ(knob->GetSize(), C2DSize(kFrameSide, kFrameSide));
        EXPECT_EQ(Shown(), FrameColour(PushableWidget::kNormal, c.frame))
            << c.frames << (c.stacked ? " stacked " : " side by side ") << c.value;
    }

    // The looks: pointer over it, held down, disabled.
    param.SetValue(0.3);
    MakeKnob(11);
    MoveTo(10, 10);
    EXPECT_EQ(Shown(), FrameColour(PushableWidget::kHover, 3));
    Press();
    EXPECT_EQ(Shown(), FrameColour(PushableWidget::kPushed, 3));
    Release();
    knob->SetEnabled(false);
    EXPECT_EQ(Shown(), FrameColour(PushableWidget::kDisabled, 3));
}

TEST(ParamKnobFrames, PositionsNoIntegerCanHoldGiveTheNearestEnd)
{
    using Orvel::DataModel::GUIWidgets::FrameOfPosition;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double position;
        int frames;
        int frame;
    };
    const Case cases[] = {
        {0.46, 11, 5}, {0.5, 2, 1}, {kNaN, 11, 0}, {kInf, 11, 10}, {-kInf, 11, 0},
        {1e300, 101, 100}, {-3.0, 101, 0}, {0.7, 0, 0}, {0.7, -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameOfPosition(c.position, c.frames), c.frame) << c.position << " of " << c.frames;
}

TEST_F(ImageParamKnobTest, AKnobWithoutImagesDrawsNothingAndIsNeverHit)
{
    knob = std::make_unique<CGUIImageParamKnob>(&param, &window.GetTimerProvider());
    auto& graphics = knob->GetKnobGraphics();
    graphics.SizeImageStripGraphicsToFrame();
    EXPECT_EQ(knob->GetSize(), C2DSize(0, 0));
    graphics.SetSize({20, 20});
    SCairoImage image(20, 20);
    graphics.Draw(*image.surface);
    EXPECT_EQ(image.Pixel(10, 10), 0u);
    EXPECT_TRUE(graphics.HasAlpha());
    for (int x : {0, 10, 19})
        EXPECT_FALSE(graphics.HitTest({x, x})) << x;

    // An images count below 1 (skin text) is one frame: no division by zero.
    graphics.SetImagesCount(0);
    EXPECT_EQ(graphics.GetImagesCount(), 1);
    graphics.SetImageStripImage(PushableWidget::kNormal, MakeStrip(PushableWidget::kNormal, 1, true), nullptr);
    graphics.SizeImageStripGraphicsToFrame();
    EXPECT_EQ(graphics.GetSize(), C2DSize(kFrameSide, kFrameSide));
    param.SetValue(0.9);
    EXPECT_EQ(knob->GetParamControl().GetUnzoomedPositionsCount(), 1);
    SCairoImage one(20, 20);
    graphics.Draw(*one.surface);
    EXPECT_EQ(one.Pixel(10, 10), FrameColour(PushableWidget::kNormal, 0));
}

TEST_F(ImageParamKnobTest, EachDragIsOneGestureAtTheRateOfItsShiftState)
{
    struct Case
    {
        const char* what;
        bool horizontal;
        bool shift;
        int toX, toY; // from (10, 15)
        double value;
    };
    const Case cases[] = {
        {"30 px up", false, false, 10, -15, 0.7},
        {"30 px up with Shift", false, true, 10, -15, 0.25},
        {"30 px down", false, false, 10, 45, 0.0},
        {"horizontal, 30 px up", true, false, 10, -15, 0.2},
        {"horizontal, 30 px right", true, false, 40, 15, 0.7},
        {"horizontal, 30 px left and 30 up", true, false, -20, -15, 0.0},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        MakeKnob(101).SetHorizontal(c.horizontal);
        gestures.Clear();
        if (c.shift)
            Key(VK_SHIFT, true);
        MoveTo(10, 15);
        Press();
        MoveTo(c.toX, c.toY);
        Release();
        if (c.shift)
            Key(VK_SHIFT, false);
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_EQ(gestures.changesOutside, 0) << c.what;
        EXPECT_FALSE(knob->GetState().IsPushed()) << c.what;
    }
}

TEST_F(ImageParamKnobTest, ShiftMidDragChangesTheRateWithoutAJump)
{
    MakeKnob(101);
    MoveTo(10, 15);
    Press();
    MoveTo(10, 3); // 12 px: 0.2 coarse positions
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-9);
    Key(VK_SHIFT, true);
    MoveTo(10, 3);
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-9);
    MoveTo(10, -9); // 12 px more at a tenth of the rate
    EXPECT_NEAR(param.GetValue(), 0.42, 1e-9);
    Key(VK_SHIFT, false);
    MoveTo(10, -15); // back to the full rate from here
    EXPECT_NEAR(param.GetValue(), 0.52, 1e-9);
    Release();
}

TEST_F(ImageParamKnobTest, WheelAndKeysStepOnePositionAndPagesFive)
{
    struct Case
    {
        const char* what;
        std::vector<int> keys; // virtual keys pressed and released in turn; 0 one wheel notch
        bool shift;
        double value; // from 0
    };
    const Case cases[] = {
        {"a notch", {0}, false, 0.25},
        {"Shift and a notch", {0}, true, 0.025},
        {"Up", {VK_UP}, false, 0.25},
        {"Right", {VK_RIGHT}, false, 0.25},
        {"Shift and Up", {VK_UP}, true, 0.025},
        {"Page Up", {VK_PRIOR}, false, 1.0},
        {"Up, Up, Down", {VK_UP, VK_UP, VK_DOWN}, false, 0.25},
    };
    for (const Case& c : cases)
    {
        param.SetValue(0.0);
        MakeKnob(5);
        MoveTo(10, 10); // the knob takes the focus on entering
        if (c.shift)
            Key(VK_SHIFT, true);
        for (int key : c.keys)
        {
            if (key == 0)
                Wheel(1);
            else
            {
                Key(key, true);
                Key(key, false);
            }
        }
        if (c.shift)
            Key(VK_SHIFT, false);
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
        EXPECT_FALSE(param.IsCaptured() && c.keys[0] != 0) << c.what;
    }
}

TEST_F(ImageParamKnobTest, ABurstOfNotchesIsOneGestureEndingTheDelayAfterTheLast)
{
    SGestureRecorder gestures(param);
    param.SetValue(0.0);
    MakeKnob(101);
    MoveTo(10, 10);
    gestures.Clear();
    // By default notches less than half a second apart are one turn: one gesture, one
    // undo step.
    for (int i = 0; i < 5; ++i)
    {
        Wheel(1);
        clock.Advance(499);
        Pump();
    }
    EXPECT_NEAR(param.GetValue(), 0.05, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_TRUE(param.IsCaptured()) << "499 ms after the last notch";
    clock.Advance(1);
    Pump();
    EXPECT_FALSE(param.IsCaptured()) << "500 ms after the last notch";
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_EQ(gestures.changes, 5);
    // A notch that comes later starts a turn of its own.
    clock.Advance(100);
    Wheel(-1);
    clock.Advance(500);
    Pump();
    EXPECT_NEAR(param.GetValue(), 0.04, 1e-9);
    EXPECT_EQ(gestures.captures, 2);
    EXPECT_EQ(gestures.releases, 2);

    // Without a delay every notch is a gesture of its own; a reversed wheel goes down.
    knob->GetMouseControl().wheelEndDelay = 0;
    knob->GetMouseControl().SetReverseMouseWheel(true);
    gestures.Clear();
    for (int i = 0; i < 5; ++i)
        Wheel(1);
    EXPECT_NEAR(param.GetValue(), 0.0, 1e-9);
    EXPECT_EQ(gestures.captures, 5);
    EXPECT_EQ(gestures.releases, 5);
    EXPECT_FALSE(param.IsCaptured());
}

TEST_F(ImageParamKnobTest, ResetsAreOneGestureAndStartNoDrag)
{
    SGestureRecorder gestures(param);
    struct Case
    {
        const char* what;
        bool ctrlResets;
        int modifierKey; // held during the press; 0 none
        int button;
        double value; // after pressing on (10, 15) and moving to (10, -15)
    };
    const Case cases[] = {
        {"Alt+click", false, VK_MENU, 0, 0.5},
        {"Ctrl+click with the Control reset key", true, VK_CONTROL, 0, 0.5},
        {"Alt+click with the Control reset key drags", true, VK_MENU, 0, 0.7},
        {"right click", false, 0, 1, 0.5},
    };
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        MakeKnob(101).GetMouseControl().SetResetModifierKey(c.ctrlResets ? kModifierControl : kModifierAlt);
        MoveTo(10, 15);
        gestures.Clear();
        if (c.modifierKey != 0)
            Key(c.modifierKey, true);
        Press(c.button);
        MoveTo(10, -15);
        Release(c.button);
        if (c.modifierKey != 0)
            Key(c.modifierKey, false);
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what;
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_FALSE(param.IsCaptured()) << c.what;
    }

    // "d" resets as one gesture of its own.
    param.SetValue(0.2);
    gestures.Clear();
    Testing::TypeText("d");
    Pump();
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
}

TEST_F(ImageParamKnobTest, PlusAndMinusFollowTheValueAndStayOneGestureUntilAHandledKeyIsReleased)
{
    SGestureRecorder gestures(param);
    param.SetValue(0.5);
    MakeKnob(11);
    MoveTo(10, 10);
    knob->GetParamControl().SetReverse(true);
    const double position = knob->GetParamControl().GetPosition();
    // '+' and '-' arrive as characters; their releases carry only the key code, which
    // the knob does not handle: the presses stay one gesture until a handled key is
    // released, the focus is lost or a mouse gesture ends.
    for (int i = 0; i < 2; ++i)
    {
        Testing::TypeText("+");
        Pump();
        Key(0xBB, false); // the '+' key's release
    }
    EXPECT_NEAR(param.GetValue(), 0.7, 1e-9) << "+ raises the value";
    EXPECT_NEAR(knob->GetParamControl().GetPosition(), position - 0.2, 1e-9) << "and lowers the position";
    EXPECT_EQ(gestures.captures, 1) << "two presses, one gesture";
    EXPECT_EQ(gestures.releases, 0);
    EXPECT_TRUE(param.IsCaptured());
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_NEAR(param.GetValue(), 0.6, 1e-9) << "Up raises the position";
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1) << "the Up key's release ends the gesture";

    // '-' lowers the value; losing the focus ends its gesture.
    Testing::TypeText("-");
    Pump();
    Key(0xBD, false); // the '-' key's release
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9) << "- lowers the value";
    EXPECT_EQ(gestures.captures, 2);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_TRUE(param.IsCaptured());
    knob->SetFocus(false);
    Pump();
    EXPECT_EQ(gestures.releases, 2) << "losing the focus ends the gesture";
    EXPECT_FALSE(param.IsCaptured());

    // A click ends one too.
    knob->SetFocus(true);
    Testing::TypeText("+");
    Pump();
    Key(0xBB, false);
    EXPECT_NEAR(param.GetValue(), 0.6, 1e-9);
    EXPECT_EQ(gestures.captures, 3);
    EXPECT_TRUE(param.IsCaptured());
    Click();
    EXPECT_NEAR(param.GetValue(), 0.6, 1e-9) << "a click without a move changes nothing";
    EXPECT_EQ(gestures.captures, 3) << "the press takes the open gesture over";
    EXPECT_EQ(gestures.releases, 3);
    EXPECT_FALSE(param.IsCaptured());

    // Keys the knob does not handle are the chained target's: a letter is not.
    struct SKey
    {
        EKeyCode code;
        char character;
        bool handled;
    };
    struct SEvent : IKeyEvent
    {
        SEvent(EKeyCode code, char character) : code(code), character(std::uint8_t(character)) {}
        INativeEvent* GetNativeEvent() override { return nullptr; }
        EKeyCode GetKey() override { return code; }
        std::uint8_t GetCharacter() override { return character; }
        const char* GetUtf8Character() override { return nullptr; }
        bool IsModifierDown(int) override { return false; }
        std::uint16_t GetRepeatCount() override { return 1; }
        EKeyCode code;
        std::uint8_t character;
    };
    const SKey keys[] = {{kKeyCharacter, '+', true}, {kKeyCharacter, 'e', true}, {kKeyCharacter, 'E', true},
                         {kKeyCharacter, 'x', false}, {kKeyShift, 0, true}, {kKeyPageDown, 0, true}};
    for (const SKey& k : keys)
    {
        SEvent event(k.code, k.character);
        EXPECT_EQ(knob->GetKeyboardControl().IsKeyHandled(event), k.handled) << int(k.code) << " " << k.character;
    }
}

TEST_F(ImageParamKnobTest, AHeldKeyIsOneGestureUntilItsRelease)
{
    SGestureRecorder gestures(param);
    param.SetValue(0.0);
    MakeKnob(11);
    MoveTo(10, 10);
    gestures.Clear();
    for (int i = 0; i < 4; ++i)
        Key(VK_UP, true); // auto-repeat
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-9);
    EXPECT_TRUE(param.IsCaptured());
    Key(VK_UP, false);
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_EQ(gestures.changes, 4);

    // With the keys switched off they pass on and change nothing.
    knob->GetKeyboardControl().SetEnabled(false);
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-9);
}

TEST_F(ImageParamKnobTest, ASinglePositionStepsNothingAndANotchlessWheelMovesNothing)
{
    SGestureRecorder gestures(param);
    param.SetValue(0.0);
    MakeKnob(1);
    MoveTo(10, 10);
    gestures.Clear();
    knob->GetMouseControl().wheelEndDelay = 0;
    Wheel(1);
    Key(VK_UP, true);
    Key(VK_UP, false);
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_EQ(gestures.captures, 2) << "each still one gesture";
    EXPECT_EQ(gestures.releases, 2);
    // A notchless wheel event is a gesture like any other, without a step.
    MakeKnob(11);
    param.SetValue(0.3);
    gestures.Clear();
    knob->GetMouseControl().wheelEndDelay = 0;
    MoveTo(10, 10);
    Wheel(0);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.3);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
}

TEST_F(ImageParamKnobTest, ADoubleClickOpensOneDialogAndASecondReplacesIt)
{
    MakeKnob(11);
    MoveTo(10, 10);
    const auto doubleClick = [this]
    {
        Press();
        Release();
        clock.Advance(50);
        Press();
        Release();
        clock.Advance(2000);
    };
    doubleClick();
    auto* first = knob->GetMouseControl().GetFineEditDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_TRUE(param.IsCaptured()) << "the dialog holds the gesture";
    EXPECT_EQ(Testing::FindWindowByTitle("Drive"), first->GetHandle());
    first->DestroyNative();
    Pump();
    EXPECT_FALSE(param.IsCaptured());

    doubleClick();
    auto* second = knob->GetMouseControl().GetFineEditDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsCreated());
    second->DestroyNative();
    Pump();

    // "e" opens one at the knob's origin.
    knob->SetFocus(true);
    Testing::TypeText("e");
    Pump();
    auto* typed = knob->GetKeyboardControl().GetFineEditDialog();
    ASSERT_NE(typed, nullptr);
    RECT frame{};
    GetWindowRect(typed->GetHandle(), &frame);
    EXPECT_EQ(frame.left, 110);
    EXPECT_EQ(frame.top, 110);
    typed->DestroyNative();
    Pump();

    // Switched off: a double click opens nothing.
    MakeKnob(11);
    knob->GetMouseControl().fineEditEnabled = false;
    MoveTo(10, 10);
    doubleClick();
    EXPECT_EQ(knob->GetMouseControl().GetFineEditDialog(), nullptr);
    EXPECT_FALSE(param.IsCaptured());
}

// The box opens under the pointer and takes the focus; once it is closed, however, the
// pointer has not moved off the knob, and the wheel turns it at once.
TEST_F(ImageParamKnobTest, RightAfterItsBoxClosesTheWheelTurnsTheKnobUnderThePointer)
{
    struct Case
    {
        const char* typed;
        int closeKey;
        double value; // once the box is closed
    };
    const Case cases[] = {
        {"0.5", VK_RETURN, 0.5},
        {"0.5", VK_ESCAPE, 0.2},
    };
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        MakeKnob(11);
        knob->GetMouseControl().wheelEndDelay = 0;
        MoveTo(10, 10);
        Press();
        Release();
        clock.Advance(50);
        Press();
        Release();
        auto* dialog = knob->GetMouseControl().GetFineEditDialog();
        ASSERT_NE(dialog, nullptr) << c.typed;
        ASSERT_TRUE(dialog->IsCreated()) << c.typed;
        SendMessageA(dialog->GetEditBox().GetNativeHandle(), WM_SETTEXT, 0, LPARAM(""));
        Testing::TypeText(c.typed);
        Key(c.closeKey, true);
        Key(c.closeKey, false);
        ASSERT_FALSE(dialog->IsCreated()) << c.typed;
        ASSERT_NEAR(param.GetValue(), c.value, 1e-9) << c.typed;

        Wheel(1);
        EXPECT_NEAR(param.GetValue(), c.value + 0.1, 1e-9) << c.typed << ": the wheel did not reach the knob";
        EXPECT_TRUE(knob->HasFocus()) << c.typed;
        Key(VK_UP, true);
        Key(VK_UP, false);
        EXPECT_NEAR(param.GetValue(), c.value + 0.2, 1e-9) << c.typed << ": the keys did not follow";
        EXPECT_FALSE(param.IsCaptured()) << c.typed;
    }
}

// Another window has the keyboard (another program's, as X sees it): the wheel over the
// knob turns it all the same, without taking the keyboard from the other window. Over
// the window's background it turns nothing, not even the knob that had the focus when
// the window was last active. Once the window is active the knob takes the focus again.
TEST_F(ImageParamKnobTest, TheWheelTurnsTheKnobOfAWindowThatIsNotActiveAndLeavesTheKeyboardWhereItIs)
{
    param.SetValue(0.2);
    MakeKnob(11);
    knob->GetMouseControl().wheelEndDelay = 0;
    MoveTo(10, 10);
    SetActiveWindow(window.GetHandle());
    Wheel(1);
    ASSERT_TRUE(knob->HasFocus());
    ASSERT_NEAR(param.GetValue(), 0.3, 1e-9);

    HWND other = Orvel::Tests::WidgetTests::CreateHost(200, 100);
    ASSERT_NE(other, nullptr);
    SetWindowPos(other, nullptr, 700, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetActiveWindow(other);
    SetFocus(other);
    Pump();
    ASSERT_EQ(GetActiveWindow(), other);
    MoveTo(200, 150);
    Wheel(1);
    EXPECT_NEAR(param.GetValue(), 0.3, 1e-9) << "the background turned the knob";
    MoveTo(10, 10);
    Wheel(1);
    Wheel(1);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9) << "the wheel did not reach the knob of the inactive window";
    EXPECT_EQ(GetActiveWindow(), other) << "the wheel activated the knob's window";
    EXPECT_EQ(GetFocus(), other) << "the wheel took the keyboard";
    EXPECT_FALSE(param.IsCaptured());

    SetActiveWindow(window.GetHandle());
    Wheel(1);
    EXPECT_NEAR(param.GetValue(), 0.6, 1e-9);
    EXPECT_TRUE(knob->HasFocus());
    DestroyWindow(other);
}

} // namespace
