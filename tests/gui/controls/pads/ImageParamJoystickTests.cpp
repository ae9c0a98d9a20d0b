// The scratch pad and the joystick on the memory backend with real input: relative
// drags by pixel range (Shift finer, no jump when Shift changes, a range of 0 ignoring its
// axis), z by wheel and keys, resets, wheel bursts as one gesture, gestures ended when
// the widget goes mid-drag; the joystick's thumb placement, drawing and hit box, read
// back by pixel, and its drag following the pointer.

#include "../../ParamControlHostFixture.h"
#include "../../RedrawLogFixture.h"
#include "gui/controls/input/MouseWheelCaptureTimerHelper.h"
#include "gui/controls/invisible/ParamScratchPad.h"
#include "gui/controls/pads/ImageParamJoystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using namespace Orvel;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace ParamControlTests;
using DataModel::GUIWidgets::CGUIImageParamJoystick;
using DataModel::GUIWidgets::CImageJoystickGraphics;
using DataModel::GUIWidgets::CParamScratchPad;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using Graphics::Testing::MakeImageResource;

// An arrow or page key with a repeat count, as the keyboard part receives it.
struct SRepeatedKey : public virtual IKeyEvent
{
    SRepeatedKey(EKeyCode key, int repeat) : key(key), repeat(std::uint16_t(repeat)) {}
    INativeEvent* GetNativeEvent() override { return nullptr; }
    EKeyCode GetKey() override { return key; }
    std::uint8_t GetCharacter() override { return 0; }
    const char* GetUtf8Character() override { return nullptr; }
    bool IsModifierDown(int) override { return false; }
    std::uint16_t GetRepeatCount() override { return repeat; }
    EKeyCode key;
    std::uint16_t repeat;
};

class PadTest : public CParamControlHostTest
{
public:
    void SetUp() override
    {
        CParamControlHostTest::SetUp();
        for (CCaptureParam* p : {&y, &z})
        {
            p->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Axis"));
            p->SetValue(0.2);
        }
    }
    void TearDown() override
    {
        if (pad)
            root.RemoveChild(pad.get());
        pad.reset();
        if (joystick)
            root.RemoveChild(joystick.get());
        joystick.reset();
        CParamControlHostTest::TearDown();
    }
    // A 100 x 100 pad at (10, 10) over x (the fixture's parameter), y and z.
    CParamScratchPad& MakePad()
    {
        pad = std::make_unique<CParamScratchPad>(&param, &y, &z, &window.GetTimerProvider());
        pad->SetSize({100, 100});
        Place(*pad);
        return *pad;
    }
    void Drag(int fromX, int fromY, int toX, int toY)
    {
        MoveTo(fromX, fromY);
        Press();
        MoveTo(toX, toY);
        Release();
        clock.Advance(1000);
    }

    CCaptureParam y;
    CCaptureParam z;
    std::unique_ptr<CParamScratchPad> pad;
    std::unique_ptr<CGUIImageParamJoystick> joystick;
};

TEST_F(PadTest, ADragAddsTheTravelOverThePixelRange)
{
    struct Case
    {
        const char* what;
        bool shift;
        int xRange;
        double x, y;
    };
    // 20 px right and 10 px up from (0.2, 0.2) with the default ranges of 40.
    const Case cases[] = {
        {"plain", false, 40, 0.7, 0.45},
        {"Shift, ratio 10", true, 40, 0.25, 0.225},
        {"x range 0", false, 0, 0.2, 0.45},
    };
    for (const Case& c : cases)
    {
        SGestureRecorder gestures(param);
        MakePad().SetXPixelRange(c.xRange);
        param.SetValue(0.2);
        y.SetValue(0.2);
        gestures.Clear();
        if (c.shift)
            Key(VK_SHIFT, true);
        Drag(50, 50, 70, 40);
        if (c.shift)
            Key(VK_SHIFT, false);
        EXPECT_NEAR(param.GetValue(), c.x, 1e-9) << c.what;
        EXPECT_NEAR(y.GetValue(), c.y, 1e-9) << c.what;
        EXPECT_EQ(gestures.captures, 1) << c.what << ": one gesture per drag";
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_FALSE(pad->GetState().IsPushed()) << c.what;
        root.RemoveChild(pad.get());
        pad.reset();
    }
}

TEST_F(PadTest, ShiftPressedMidDragKeepsTheValueAndContinuesFinely)
{
    MakePad();
    param.SetValue(0.2);
    MoveTo(50, 50);
    Press();
    EXPECT_TRUE(pad->GetState().IsPushed());
    MoveTo(60, 50);
    EXPECT_NEAR(param.GetValue(), 0.45, 1e-9);
    Key(VK_SHIFT, true);
    MoveTo(60, 50);
    EXPECT_NEAR(param.GetValue(), 0.45, 1e-9) << "no jump";
    MoveTo(80, 50);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9) << "20 px at a tenth of the rate";
    Key(VK_SHIFT, false);
    Release();
}

TEST_F(PadTest, TheWheelMovesZByPositionsOrPixelsAndABurstIsOneGesture)
{
    SGestureRecorder gestures(z);
    auto& mouse = MakePad().GetMouseControl();
    MoveTo(50, 50);
    Click(); // the wheel goes to the focus, which a click gives the pad
    z.SetValue(0.5);
    pad->GetZControl().SetPositionsCount(5);
    Wheel(1);
    EXPECT_NEAR(z.GetValue(), 0.75, 1e-9) << "a quarter per notch";
    mouse.SetReverseMouseWheel(true);
    Wheel(1);
    Wheel(1);
    EXPECT_NEAR(z.GetValue(), 0.25, 1e-9) << "reversed";
    clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs + 50);
    Pump();

    // Three notches 100 ms apart: one gesture that ends the end delay after the last.
    gestures.Clear();
    mouse.SetReverseMouseWheel(false);
    pad->GetZControl().SetPositionsCount(-1);
    z.SetValue(0.5);
    for (int i = 0; i < 3; ++i)
    {
        Wheel(1);
        clock.Advance(100);
        Pump();
    }
    EXPECT_NEAR(z.GetValue(), 0.575, 1e-9) << "1/40 per notch of a continuous z";
    EXPECT_TRUE(z.IsCaptured());
    clock.Advance(DataModel::GUIWidgets::kWheelGestureEndDelayMs - 101);
    Pump();
    EXPECT_TRUE(z.IsCaptured()) << "1 ms before the end delay after the last notch";
    clock.Advance(2);
    Pump();
    EXPECT_FALSE(z.IsCaptured());
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);

    // With no delay each notch is its own gesture; a notchless event is none.
    gestures.Clear();
    mouse.SetWheelEndDelay(0);
    Wheel(1);
    Wheel(1);
    Wheel(0);
    EXPECT_EQ(gestures.captures, 2);
    EXPECT_FALSE(z.IsCaptured());
}

TEST_F(PadTest, KeysStepByTheirRepeatCountAndResetsTakeAllThree)
{
    auto& keys = MakePad().GetKeyboardControl();
    y.SetValue(0.2);
    SRepeatedKey up(kKeyArrowUp, 3);
    keys.OnKeyDown(up);
    EXPECT_TRUE(y.IsCaptured());
    keys.OnKeyUp(up);
    EXPECT_FALSE(y.IsCaptured());
    EXPECT_NEAR(y.GetValue(), 0.275, 1e-9) << "three steps of 1/40";
    SRepeatedKey pageDown(kKeyPageDown, 1);
    keys.OnKeyDown(pageDown);
    keys.OnKeyUp(pageDown);
    EXPECT_NEAR(y.GetValue(), 0.15, 1e-9) << "a page is five steps";

    // Alt+click and a right click reset x, y and z without a drag.
    for (int button : {0, 1})
    {
        param.SetValue(0.1);
        y.SetValue(0.9);
        z.SetValue(0.3);
        MoveTo(50, 50);
        if (button == 0)
            Key(VK_MENU, true);
        Press(button);
        MoveTo(90, 10);
        Release(button);
        if (button == 0)
            Key(VK_MENU, false);
        clock.Advance(1000);
        EXPECT_DOUBLE_EQ(param.GetValue(), 0.5) << button;
        EXPECT_DOUBLE_EQ(y.GetValue(), 0.5) << button;
        EXPECT_DOUBLE_EQ(z.GetValue(), 0.5) << button;
        EXPECT_FALSE(param.IsCaptured() || y.IsCaptured() || z.IsCaptured()) << button;
    }
}

TEST_F(PadTest, WithoutFineEditADoubleClickAndEOpenNothing)
{
    MakePad().SetFineEditEnabled(false);
    MoveTo(50, 50);
    Press();
    Release();
    Press();
    Release();
    Testing::TypeText("e");
    Pump();
    EXPECT_EQ(pad->GetMouseControl().GetFineEditDialog(), nullptr);
    EXPECT_EQ(pad->GetKeyboardControl().GetFineEditDialog(), nullptr);
}

TEST_F(PadTest, APadDestroyedMidDragLeavesNothingCaptured)
{
    MakePad();
    MoveTo(50, 50);
    Press();
    MoveTo(60, 40);
    Wheel(1);
    ASSERT_TRUE(param.IsCaptured() && y.IsCaptured() && z.IsCaptured());
    root.RemoveChild(pad.get());
    pad.reset();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_FALSE(y.IsCaptured());
    EXPECT_FALSE(z.IsCaptured());
    Release();
}

// The joystick ----------------------------------------------------------------------------

class JoystickTest : public PadTest
{
public:
    // A 100 x 60 area with margins 10 and a 20 x 20 thumb image (a thumb box of `box`).
    CGUIImageParamJoystick& MakeJoystick(Core::C2DSize box = {20, 20}, int margin = 10)
    {
        joystick = std::make_unique<CGUIImageParamJoystick>(&param, &y, &z, &window.GetTimerProvider());
        auto& graphics = joystick->GetJoystickGraphics();
        for (int look = 0; look < CImageJoystickGraphics::kLooks; ++look)
            graphics.SetThumbImage(
                look, MakeImageResource(20, 20, [look](int, int) { return FrameColour(look, 0); }), nullptr);
        graphics.SetThumbSize(box);
        graphics.SetHMargin(margin);
        graphics.SetVMargin(margin);
        graphics.SetSize({100, 60});
        Place(*joystick);
        return *joystick;
    }
};

TEST_F(JoystickTest, TheThumbSitsOnTheValuePointInsideTheMargins)
{
    struct Case
    {
        double x, y;
        int margin;
        Core::C2DPoint corner;
    };
    const Case cases[] = {
        {0.5, 0.5, 10, {40, 20}},
        {0.0, 0.0, 0, {-10, 50}}, // centred on the bottom-left corner
        {1.0, 1.0, 10, {80, 0}},
        {std::numeric_limits<double>::quiet_NaN(), 1e300, 0, {-10, -10}},
    };
    for (const Case& c : cases)
    {
        MakeJoystick({20, 20}, c.margin);
        param.SetClipValue(false);
        y.SetClipValue(false);
        param.SetValue(c.x);
        y.SetValue(c.y);
        const Core::C2DPoint corner = joystick->GetJoystickGraphics().GetThumbPosition();
        if (std::isfinite(c.x) && c.y <= 1.0)
            EXPECT_EQ(corner, c.corner) << c.x << ", " << c.y;
        else
            EXPECT_TRUE(corner.x >= -10 && corner.y <= 60) << "a bad value still gives a sound place";
        root.RemoveChild(joystick.get());
        joystick.reset();
    }
}

TEST_F(JoystickTest, ALargerBoxDrawsTheImageBottomRightAndHitsAsAWhole)
{
    param.SetValue(0.5);
    y.SetValue(0.5);
    auto& graphics = MakeJoystick({30, 30}).GetJoystickGraphics();
    const Core::C2DPoint corner = graphics.GetThumbPosition();
    EXPECT_EQ(corner, Core::C2DPoint(35, 15));
    Graphics::Testing::SCairoImage image(100, 60);
    graphics.Draw(*image.surface);
    const std::uint32_t thumb = FrameColour(joystick->GetState().GetValue(), 0);
    EXPECT_EQ(image.Pixel(corner.x + 10, corner.y + 10), thumb) << "the image's top-left corner";
    EXPECT_EQ(image.Pixel(corner.x + 29, corner.y + 29), thumb) << "the box's bottom-right corner";
    EXPECT_NE(image.Pixel(corner.x + 9, corner.y + 9), thumb) << "the box's free part";
    EXPECT_TRUE(graphics.HitTest({corner.x, corner.y}));
    EXPECT_TRUE(graphics.HitTest({corner.x + 29, corner.y + 29}));
    EXPECT_FALSE(graphics.HitTest({corner.x + 30, corner.y}));

    // With the box taken from the image, only the image hits.
    graphics.SetThumbSize({-1, -1});
    const Core::C2DPoint imageCorner = graphics.GetThumbPosition();
    EXPECT_TRUE(graphics.HitTest({imageCorner.x + 19, imageCorner.y}));
    EXPECT_FALSE(graphics.HitTest({imageCorner.x + 20, imageCorner.y}));
}

TEST_F(JoystickTest, ADragOnTheThumbFollowsThePointerAndAPressBesideItStartsNothing)
{
    SGestureRecorder gestures(param);
    param.SetValue(0.5);
    y.SetValue(0.5);
    MakeJoystick();
    gestures.Clear();
    // Beside the thumb the joystick is not hit: nothing starts.
    Drag(5, 5, 30, 30);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(gestures.captures, 0);

    // The travel is 80 x 40: 20 px right and 10 px up move a quarter each.
    Drag(50, 30, 70, 20);
    EXPECT_NEAR(param.GetValue(), 0.75, 1e-9);
    EXPECT_NEAR(y.GetValue(), 0.75, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetThumbPosition(), Core::C2DPoint(60, 10));

    // The wheel moves Z by one position, or 1/40 without a positions count.
    MoveTo(60, 20);
    z.SetValue(0.5);
    Wheel(1);
    EXPECT_NEAR(z.GetValue(), 0.525, 1e-9);
    joystick->GetZControl().SetPositionsCount(3);
    Wheel(1);
    EXPECT_NEAR(z.GetValue(), 1.0, 1e-9);
    clock.Advance(250);
    Pump();

    // An axis whose binding is switched off (no parameter named) never changes.
    joystick->GetYControl().SetEnabled(false);
    Drag(70, 20, 50, 40);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    EXPECT_NEAR(y.GetValue(), 0.75, 1e-9);
    Click(1);
    EXPECT_NEAR(y.GetValue(), 0.75, 1e-9) << "not even by a reset";
}

TEST_F(JoystickTest, AMoveRedrawsTheOldAndNewThumbOnly)
{
    param.SetValue(0.5);
    y.SetValue(0.5);
    auto& graphics = MakeJoystick().GetJoystickGraphics();
    SRedrawLog log(graphics);
    param.SetValue(0.75);
    ASSERT_EQ(log.rectangles.size(), 2u);
    EXPECT_EQ(log.rectangles[0], Core::C2DRectangle(40, 20, 20, 20));
    EXPECT_EQ(log.rectangles[1], Core::C2DRectangle(60, 20, 20, 20));
}

} // namespace
