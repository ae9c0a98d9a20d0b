#pragma once

// A light-widget host on the memory backend for the parameter controls, on the layer's
// manual clock: real input is injected at points of a control placed at (10, 10) of the
// host, strips are made with one flat colour per frame and look, and a recorder counts
// the gestures on a real parameter and the value changes inside and outside them.

#include "LightWidgetFixtures.h"
#include "NativeWidgetFixtures.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui_queue.h"

#include "../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "tests/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace ParamControlTests
{

constexpr int kFrameSide = 20;

// The flat colour of a frame of a look's strip.
inline std::uint32_t FrameColour(int look, int frame)
{
    return 0xFF000000u | std::uint32_t(look + 1) << 16 | std::uint32_t(frame);
}

// A strip of `frames` frames of one look, stacked or side by side.
inline Orvel::Graphics::ISharedImageResource* MakeStrip(int look, int frames, bool stacked)
{
    const int width = stacked ? kFrameSide : kFrameSide * frames;
    const int height = stacked ? kFrameSide * frames : kFrameSide;
    return Orvel::Graphics::Testing::MakeImageResource(
        width, height, [=](int x, int y) { return FrameColour(look, (stacked ? y : x) / kFrameSide); });
}

// Counts the gestures on the parameter and the value changes inside and outside them.
struct SGestureRecorder
{
    explicit SGestureRecorder(Orvel::DataModel::Objects::CCaptureParam& param) : param(param)
    {
        param.GetCaptureEvent().Connect(&onCapture);
        param.GetReleaseEvent().Connect(&onRelease);
        param.GetValueChangedEvent().Connect(&onChange);
    }
    ~SGestureRecorder()
    {
        param.GetCaptureEvent().Disconnect(&onCapture);
        param.GetReleaseEvent().Disconnect(&onRelease);
        param.GetValueChangedEvent().Disconnect(&onChange);
    }
    void Clear() { captures = releases = changes = changesOutside = 0; }

    Orvel::DataModel::Objects::CCaptureParam& param;
    int captures = 0, releases = 0, changes = 0, changesOutside = 0;
    Orvel::Tests::CCountingCommand onCapture{[this] { ++captures; }};
    Orvel::Tests::CCountingCommand onRelease{[this] { ++releases; }};
    Orvel::Tests::CCountingCommand onChange{[this] { param.IsCaptured() ? ++changes : ++changesOutside; }};
};

class CParamControlHostTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Orvel::WinUi::Testing::UseMemoryBackend();
        Orvel::WinUi::SetLayerClock(&clock);
        window.SetSize({400, 300});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(Orvel::WinUi::HWND(nullptr)));
        nativeParent = Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(nativeParent, nullptr);
        root.graphics.transparent = true;
        host = std::make_unique<Orvel::GUI::CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*nativeParent));
        param.GetWritableInfo().CopyFrom(Orvel::DataModel::Objects::CParamInfo(2, 0.0, 1.0, 0.5, "Drive"));
        param.SetValue(0.2);
    }
    // A derived fixture takes its control out of the host first.
    void TearDown() override
    {
        Release();
        root.RemoveAllChildren();
        host.reset();
        window.DestroyNative();
        Orvel::WinUi::SetLayerClock(nullptr);
    }
    // Puts the control at (10, 10) of the host; a click on the new control is never
    // taken as the second click of a double click on the last one.
    void Place(Orvel::GUI::ILightWidget& control)
    {
        clock.Advance(1000);
        control.SetPosition({10, 10});
        root.AddChild(&control, 0, nullptr);
        Pump();
    }

    void Pump() { Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000); }
    // A point of the control, in its own coordinates.
    void MoveTo(int x, int y)
    {
        Orvel::WinUi::Testing::MoveMouse(100 + 10 + x, 100 + 10 + y);
        Pump();
    }
    void Press(int button = 0)
    {
        Orvel::WinUi::Testing::PressButton(button);
        Pump();
    }
    void Release(int button = 0)
    {
        Orvel::WinUi::Testing::ReleaseButton(button);
        Pump();
    }
    void Click(int button = 0)
    {
        Press(button);
        Release(button);
        clock.Advance(1000); // no double clicks
    }
    void Key(int virtualKey, bool down)
    {
        down ? Orvel::WinUi::Testing::KeyDown(virtualKey) : Orvel::WinUi::Testing::KeyUp(virtualKey);
        Pump();
    }
    void Wheel(int notches)
    {
        Orvel::WinUi::Testing::Wheel(notches);
        Pump();
    }

    Orvel::WinUi::CManualClock clock;
    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::GUI::CWidgetBase* nativeParent = nullptr;
    Orvel::Tests::LightWidgetTests::CBox root{"R", nullptr, {0, 0, 300, 200}};
    std::unique_ptr<Orvel::GUI::CLightWidgetAdapter> host;
    Orvel::DataModel::Objects::CCaptureParam param;
};

} // namespace ParamControlTests
