// The invisible knob and click pad over parameters of a real plug-in model, driven with
// real input on the memory backend and the layer's manual clock: each drag and each burst
// of wheel notches becomes exactly one step of the model's undo history, and a control
// destroyed mid-drag (a skin rebuilt under the pointer) leaves no gesture open.

#include "gui/controls/input/MouseWheelCaptureTimerHelper.h"
#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/controls/invisible/InvisibleParamPad.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/api/winui_queue.h"
#include "platform/winui/queue/testing.h"
#include "plugin/state/PluginUndo.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvel::Tests
{
namespace
{

using DataModel::GUIWidgets::CGUIInvisibleParamKnob;
using DataModel::GUIWidgets::CGUIInvisibleParamPad;

class CKnobHostWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowClosable | GUI::kWindowOverlapped);
    }
};

class InvisibleControlUndoTest : public PluginStateFixture
{
protected:
    void SetUp() override
    {
        WinUi::Testing::UseMemoryBackend();
        WinUi::SetLayerClock(&clock);
        PluginStateFixture::SetUp();
        Make();
        undo = std::make_unique<Audio::Plugin::CPluginUndoRecorder>(Model());
        window.SetSize({300, 200});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        MakeKnob();
    }
    void TearDown() override
    {
        host.reset();
        knob.reset();
        window.DestroyNative();
        undo.reset();
        PluginStateFixture::TearDown();
        WinUi::SetLayerClock(nullptr);
    }
    // A 40 x 100 knob over "Drive" (0..10) filling a host at the window's origin.
    void MakeKnob()
    {
        host.reset();
        knob = std::make_unique<CGUIInvisibleParamKnob>(&window.GetTimerProvider());
        knob->GetParamControl().Bind(&Drive());
        knob->SetSize({40, 100});
        host = std::make_unique<GUI::CLightWidgetAdapter>(knob.get(), false);
        ASSERT_TRUE(host->Create(*GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        Pump();
    }
    Audio::Plugin::CParamObject& Drive() { return Params().GetAt(2); }
    void Pump() { WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }
    void MoveTo(int x, int y)
    {
        WinUi::Testing::MoveMouse(100 + x, 100 + y);
        Pump();
    }
    int Steps() { return Model().GetHistory().GetStepCount(); }

    WinUi::CManualClock clock;
    CKnobHostWindow window;
    std::unique_ptr<Audio::Plugin::CPluginUndoRecorder> undo;
    std::unique_ptr<CGUIInvisibleParamKnob> knob;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

TEST_F(InvisibleControlUndoTest, EachDragAndEachWheelBurstIsOneUndoStep)
{
    const int before = Steps();
    MoveTo(20, 80);
    WinUi::Testing::PressButton(0);
    Pump();
    for (int y : {70, 60, 50})
    {
        MoveTo(20, y);
        EXPECT_FALSE(undo->Flush()) << "no step while the drag goes on";
    }
    WinUi::Testing::ReleaseButton(0);
    Pump();
    EXPECT_NEAR(Drive().GetValue(), 5.0, 1e-9);
    EXPECT_TRUE(undo->Flush());
    EXPECT_EQ(Steps(), before + 1);
    clock.Advance(1000);

    // Three notches within the end delay, then the delay.
    for (int i = 0; i < 3; ++i)
    {
        WinUi::Testing::Wheel(1);
        Pump();
        clock.Advance(100);
        Pump();
        EXPECT_FALSE(undo->Flush()) << "notch " << i;
    }
    clock.Advance(Orvel::DataModel::GUIWidgets::kWheelGestureEndDelayMs);
    Pump();
    EXPECT_TRUE(undo->Flush());
    EXPECT_EQ(Steps(), before + 2);
    EXPECT_NEAR(Drive().GetValue(), 5.5, 1e-9);

    // One undo takes back the whole burst, the next the whole drag.
    undo->Undo();
    EXPECT_NEAR(Drive().GetValue(), 5.0, 1e-9);
    undo->Undo();
    EXPECT_NEAR(Drive().GetValue(), 0.0, 1e-9);
}

TEST_F(InvisibleControlUndoTest, AKnobDestroyedMidDragLeavesItsStepWhole)
{
    const int before = Steps();
    MoveTo(20, 80);
    WinUi::Testing::PressButton(0);
    Pump();
    MoveTo(20, 50);
    EXPECT_TRUE(Model().GetEditCapture().IsCaptured());
    MakeKnob(); // the skin is rebuilt under the held button
    EXPECT_FALSE(Model().GetEditCapture().IsCaptured());
    EXPECT_TRUE(undo->Flush());
    EXPECT_EQ(Steps(), before + 1);
    WinUi::Testing::ReleaseButton(0);
    Pump();
    MoveTo(20, 20);
    EXPECT_NEAR(Drive().GetValue(), 5.0, 1e-9) << "the new knob was never pressed";
    EXPECT_FALSE(undo->Flush());
}

// The click pad over "Gain" (x), "Drive" (y) and "Bypass" (z), all 0 at the bottom left.
class ClickPadUndoTest : public InvisibleControlUndoTest
{
protected:
    void TearDown() override
    {
        host.reset();
        pad.reset();
        InvisibleControlUndoTest::TearDown();
    }
    // A 200 x 100 pad at the window's origin; without z its axis is off as a skin
    // leaves it: disabled and without the fine-edit dialog.
    CGUIInvisibleParamPad& MakePad(bool withZ = true)
    {
        host.reset();
        pad = std::make_unique<CGUIInvisibleParamPad>(&window.GetTimerProvider());
        pad->GetXControl().Bind(&Gain());
        pad->GetYControl().Bind(&Drive());
        if (withZ)
            pad->GetZControl().Bind(&Bypass());
        else
        {
            pad->GetZControl().SetEnabled(false);
            pad->SetFineEditDialogEnabled(false);
        }
        pad->SetSize({200, 100});
        host = std::make_unique<GUI::CLightWidgetAdapter>(pad.get(), false);
        EXPECT_TRUE(host->Create(*GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        Pump();
        return *pad;
    }
    Audio::Plugin::CParamObject& Gain() { return Params().GetAt(1); }
    Audio::Plugin::CParamObject& Bypass() { return Params().GetAt(0); }
    void SetValues(double gain, double drive, double bypass)
    {
        Gain().SetValue(gain);
        Drive().SetValue(drive);
        Bypass().SetValue(bypass);
        undo->Flush();
    }
    void ExpectValues(double gain, double drive, double bypass, const char* what)
    {
        EXPECT_NEAR(Gain().GetValue(), gain, 1e-9) << what;
        EXPECT_NEAR(Drive().GetValue(), drive, 1e-9) << what;
        EXPECT_NEAR(Bypass().GetValue(), bypass, 1e-9) << what;
    }
    // The key of the numeric keypad, then the character it gives, then its release.
    void TypeKey(int virtualKey, const char* text)
    {
        WinUi::Testing::KeyDown(virtualKey);
        WinUi::Testing::TypeText(text);
        WinUi::Testing::KeyUp(virtualKey);
        Pump();
    }
    void Button(bool down)
    {
        down ? WinUi::Testing::PressButton(0) : WinUi::Testing::ReleaseButton(0);
        Pump();
    }

    std::unique_ptr<CGUIInvisibleParamPad> pad;
};

TEST_F(ClickPadUndoTest, APressJumpsToThePointAndTheDragFollowsItAsOneUndoStep)
{
    struct Case
    {
        const char* what;
        Core::C2DSize size; // after the build
        int pressX, pressY, toX, toY;
        double xAtPress, yAtPress, xAtEnd, yAtEnd;
    };
    const Case cases[] = {
        {"200 x 100", {200, 100}, 50, 25, 70, 35, 0.25, 0.75, 0.35, 0.65},
        {"resized to 400 wide", {400, 100}, 100, 50, 120, 50, 0.25, 0.5, 0.3, 0.5},
        {"the corners", {200, 100}, 0, 99, 199, 0, 0.0, 0.01, 0.995, 1.0},
    };
    for (const Case& c : cases)
    {
        SetValues(9.0, 1.0, 0.0);
        MakePad().SetSize(c.size);
        Pump();
        MoveTo(c.pressX, c.pressY);
        Button(true);
        ExpectValues(10.0 * c.xAtPress, 10.0 * c.yAtPress, 0.0, c.what);
        EXPECT_TRUE(pad->GetState().IsPushed()) << c.what;
        MoveTo(c.toX, c.toY);
        EXPECT_FALSE(undo->Flush()) << c.what << ": no step while the drag goes on";
        Button(false);
        ExpectValues(10.0 * c.xAtEnd, 10.0 * c.yAtEnd, 0.0, c.what);
        EXPECT_TRUE(undo->Flush()) << c.what;
        EXPECT_FALSE(undo->Flush()) << c.what;
        undo->Undo(); // the one step takes back both axes (and z)
        ExpectValues(9.0, 1.0, 0.0, c.what);
        clock.Advance(1000); // no double click with the next case
    }
}

TEST_F(ClickPadUndoTest, TheResetModifierResetsAllThreeWhereverThePointerIs)
{
    struct Case
    {
        const char* what;
        int resetKey; // kModifierAlt or kModifierControl
        int held;     // virtual key held during the press and the drag
        bool resets;
    };
    const Case cases[] = {
        {"Alt+click", GUI::kModifierAlt, WinUi::VK_MENU, true},
        {"Ctrl+click with the Control reset key", GUI::kModifierControl, WinUi::VK_CONTROL, true},
        {"Alt+click with the Control reset key", GUI::kModifierControl, WinUi::VK_MENU, false},
    };
    for (const Case& c : cases)
    {
        SetValues(7.0, 6.0, 1.0);
        MakePad().GetMouseControl().SetResetModifierKey(c.resetKey);
        MoveTo(50, 25);
        WinUi::Testing::KeyDown(c.held);
        Button(true);
        MoveTo(70, 35);
        Button(false);
        WinUi::Testing::KeyUp(c.held);
        Pump();
        if (c.resets)
            ExpectValues(1.0, 0.0, 0.0, c.what); // the defaults, not the pointer's point
        else
            ExpectValues(3.5, 6.5, 1.0, c.what);
        EXPECT_TRUE(undo->Flush()) << c.what;
        EXPECT_FALSE(undo->Flush()) << c.what;
        undo->Undo(); // the one step takes back both axes (and z)
        ExpectValues(7.0, 6.0, 1.0, c.what);
        clock.Advance(1000);
    }
}

TEST_F(ClickPadUndoTest, WithoutZTheWheelAndPlusMinusChangeNothingAndOpenNoDialog)
{
    for (bool withZ : {true, false})
    {
        const char* what = withZ ? "with z" : "without z";
        SetValues(3.0, 4.0, 0.0);
        CGUIInvisibleParamPad& made = MakePad(withZ);
        MoveTo(100, 50);
        made.SetFocus(true);
        Pump();
        WinUi::Testing::Wheel(1);
        Pump();
        clock.Advance(Orvel::DataModel::GUIWidgets::kWheelGestureEndDelayMs +
                      100); // past the end of the wheel gesture
        Pump();
        ExpectValues(3.0, 4.0, withZ ? 1.0 : 0.0, what);
        EXPECT_EQ(undo->Flush(), withZ) << what << ", the wheel";
        TypeKey(0x6D, "-"); // the keypad's minus
        ExpectValues(3.0, 4.0, 0.0, what);
        EXPECT_EQ(undo->Flush(), withZ) << what << ", -";
        TypeKey(0x6B, "+"); // the keypad's plus
        ExpectValues(3.0, 4.0, withZ ? 1.0 : 0.0, what);
        EXPECT_EQ(undo->Flush(), withZ) << what << ", +";

        WinUi::Testing::TypeText("e");
        Button(true);
        Button(false);
        clock.Advance(50);
        Button(true);
        Button(false);
        clock.Advance(2000);
        Pump();
        EXPECT_EQ(made.GetKeyboardControl().GetFineEditDialog() != nullptr, withZ) << what;
        EXPECT_EQ(made.GetMouseControl().GetFineEditDialog() != nullptr, withZ) << what;
        EXPECT_EQ(WinUi::Testing::FindWindowByTitle("Bypass") != nullptr, withZ) << what;
        host.reset();
        pad.reset(); // closes the dialogs
        Pump();
        EXPECT_FALSE(Model().GetEditCapture().IsCaptured()) << what;
    }
}

TEST_F(ClickPadUndoTest, APadDestroyedMidDragLeavesItsStepWhole)
{
    MakePad();
    undo->Flush();
    MoveTo(50, 25);
    Button(true);
    MoveTo(70, 35);
    EXPECT_TRUE(Model().GetEditCapture().IsCaptured());
    MakePad(); // the skin is rebuilt under the held button
    EXPECT_FALSE(Model().GetEditCapture().IsCaptured());
    EXPECT_TRUE(undo->Flush());
    Button(false);
    MoveTo(100, 50);
    EXPECT_NEAR(Gain().GetValue(), 3.5, 1e-9) << "the new pad was never pressed";
    EXPECT_FALSE(undo->Flush());
}

} // namespace
} // namespace Orvel::Tests
