// The invisible knob over a parameter of a real plug-in model, driven with real input
// on the memory backend and the layer's manual clock: each drag and each burst of wheel
// notches becomes exactly one step of the model's undo history, and a knob destroyed
// mid-drag (a skin rebuilt under the pointer) leaves no gesture open.

#include "gui/controls/InvisibleParamControls.h"
#include "gui/core/LightWidgetAdapter.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/win32/Window.h"
#include "platform/winui/testing.h"
#include "platform/winui/winui_queue.h"
#include "plugin/state/PluginUndo.h"
#include "tests/plugin/PluginStateFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvel::Tests
{
namespace
{

using DataModel::GUIWidgets::CGUIInvisibleParamKnob;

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
    clock.Advance(200);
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

} // namespace
} // namespace Orvel::Tests
