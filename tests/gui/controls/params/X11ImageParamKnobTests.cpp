// The image knob in a window on a real X server, driven through XTest: a drag, wheel
// buttons 4 and 5 (each burst one gesture, ended by the wheel timer on the X11
// backend), keypad "+" (one gesture per press) and a held arrow key reproduce the values of the memory-backend
// tables; Alt+click resets without a window manager and opens no other window. The
// server's picture of the knob shows the frame of the value, and a screenshot is kept
// in the working folder. Needs DISPLAY (the X11* suites run under Xvfb); skips without.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/ImageParamKnob.h"

#include <gtest/gtest.h>

#include <filesystem>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
using namespace Orvel::GUI;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIImageParamKnob;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;
namespace W = Orvel::WinUi;

class X11ImageParamKnob : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window.SetSize({200, 150});
        window.SetPosition({300, 200});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        root.graphics.red = root.graphics.green = root.graphics.blue = 90;
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Drive"));
        param.SetValue(0.2);
        knob = std::make_unique<CGUIImageParamKnob>(&param, &window.GetTimerProvider());
        knob->GetKnobGraphics().SetImagesCount(101);
        for (int look = 0; look < 5; ++look)
            knob->GetKnobGraphics().SetImageStripImage(look, MakeStrip(look, 101, true), nullptr);
        knob->GetKnobGraphics().SizeImageStripGraphicsToFrame();
        knob->SetPosition({40, 40});
        root.AddChild(knob.get(), 0, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*GetOrCreateWidgetAdapter(window.GetHandle())));
        xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &originX, &originY, &child);
        Settle();
    }
    void TearDown() override
    {
        if (knob)
            root.RemoveChild(knob.get());
        host.reset();
        knob.reset();
        window.DestroyNative();
        X11PeerFixture::TearDown();
    }
    // A point of the knob, on the screen.
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_peer, -1, originX + 40 + x, originY + 40 + y, 0);
        Settle();
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_peer, button, down ? True : False, 0);
        Settle();
    }
    void KeySym(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, symbol), down ? True : False, 0);
        Settle();
    }
    int TopLevelCount()
    {
        ::Window rootWindow = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(m_peer, DefaultRootWindow(m_peer), &rootWindow, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return int(count);
    }
    // Waits on the real clock for the wheel gesture's timer.
    void WaitForRelease()
    {
        for (const Orvel::Tests::CDeadline limit; (param.IsCaptured()) && !limit.Passed();)
        {
            usleep(10000);
            Pump();
        }
    }

    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::Tests::LightWidgetTests::CBox root{"R", nullptr, {0, 0, 200, 150}};
    std::unique_ptr<CLightWidgetAdapter> host;
    CCaptureParam param;
    std::unique_ptr<CGUIImageParamKnob> knob;
    ::Window xwindow = 0;
    int originX = 0, originY = 0;
};

TEST_F(X11ImageParamKnob, XTestInputReproducesTheTablesAndTheServerShowsTheFrame)
{
    SGestureRecorder gestures(param);
    // Drag 30 px up from 0.2.
    MoveTo(10, 15);
    Button(1, true);
    MoveTo(10, -15);
    Button(1, false);
    EXPECT_NEAR(param.GetValue(), 0.7, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);

    // Wheel: two notches up, one down, ended by the timer. On a busy machine the
    // timer may run out between two notches, which splits the burst, so only
    // the pairing of captures and releases is certain, not their number.
    MoveTo(10, 10);
    gestures.Clear();
    for (unsigned button : {4u, 4u, 5u})
    {
        Button(button, true);
        Button(button, false);
    }
    EXPECT_NEAR(param.GetValue(), 0.71, 1e-9);
    WaitForRelease();
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_GE(gestures.captures, 1);
    EXPECT_LE(gestures.captures, 3);
    EXPECT_EQ(gestures.releases, gestures.captures);

    // Keypad "+" (a key without a virtual-key code: it presses as a character) steps
    // one position per press. Its release carries no character, so it is no key the
    // knob handles: the gesture stays open until a handled key is released.
    gestures.Clear();
    for (int press = 1; press <= 2; ++press)
    {
        KeySym(XK_KP_Add, true);
        EXPECT_TRUE(param.IsCaptured()) << press;
        KeySym(XK_KP_Add, false);
        EXPECT_NEAR(param.GetValue(), 0.71 + 0.01 * press, 1e-9) << press;
        EXPECT_TRUE(param.IsCaptured()) << press;
    }
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 0);
    // A held Up key repeats (the server's auto-repeat) within that gesture, which ends
    // with the key's release.
    KeySym(XK_Up, true);
    for (const Orvel::Tests::CDeadline limit; (param.GetValue() < 0.755) && !limit.Passed();)
    {
        usleep(10000);
        Pump();
    }
    EXPECT_TRUE(param.IsCaptured());
    KeySym(XK_Up, false);
    const double held = param.GetValue();
    EXPECT_GE(held, 0.755) << "the key repeated";
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_EQ(gestures.changesOutside, 0);

    // The server shows the value's frame of the hover strip (the pointer is over the knob).
    Settle();
    EXPECT_EQ(PixelAt(xwindow, 40 + 10, 40 + 10),
              FrameColour(PushableWidget::kHover, int(held * 100 + 0.5)) & 0xFFFFFFu);
    const std::filesystem::path shot = std::filesystem::current_path() / "X11ImageParamKnob.png";
    ASSERT_TRUE(W::Testing::SnapshotPng(window.GetHandle(), shot.c_str()));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);

    // Alt+click resets, starts no drag and opens no window (no window manager here).
    const int windows = TopLevelCount();
    gestures.Clear();
    KeySym(XK_Alt_L, true);
    Button(1, true);
    MoveTo(10, -20);
    Button(1, false);
    KeySym(XK_Alt_L, false);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);
    EXPECT_EQ(TopLevelCount(), windows);
}

} // namespace
