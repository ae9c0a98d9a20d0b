// The joystick in a window on a real X server, driven through XTest: a drag of the thumb
// moves X and Y by the pointer's travel over the thumb's travel, as in the
// memory-backend tables, a press beside the thumb starts nothing, and the server's
// picture shows the thumb at its new place; a screenshot is kept in the working folder.
// Needs DISPLAY (the X11* suites run under Xvfb); skips without.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/pads/ImageParamJoystick.h"

#include <gtest/gtest.h>

#include <filesystem>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace Orvel::GUI;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIImageParamJoystick;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Graphics::Testing::MakeImageResource;
namespace W = Orvel::WinUi;

constexpr std::uint32_t kThumb = 0xFFE0C040u;

class X11ImageParamJoystick : public Orvel::Tests::X11PeerFixture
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
        for (CCaptureParam* p : {&x, &y, &z})
        {
            p->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.5, "Axis"));
            p->SetValue(0.5);
        }
        // 100 x 60 with margins of 10 (travel 80 x 40) and a 20 x 20 thumb.
        joystick = std::make_unique<CGUIImageParamJoystick>(&x, &y, &z, &window.GetTimerProvider());
        auto& graphics = joystick->GetJoystickGraphics();
        for (int look = 0; look < 5; ++look)
            graphics.SetThumbImage(look, MakeImageResource(20, 20, [](int, int) { return kThumb; }), nullptr);
        graphics.SetThumbSize({20, 20});
        graphics.SetHMargin(10);
        graphics.SetVMargin(10);
        graphics.SetSize({100, 60});
        joystick->SetPosition({40, 40});
        root.AddChild(joystick.get(), 0, nullptr);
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
        if (joystick)
            root.RemoveChild(joystick.get());
        host.reset();
        joystick.reset();
        window.DestroyNative();
        X11PeerFixture::TearDown();
    }
    // A point of the joystick, on the screen.
    void MoveTo(int px, int py)
    {
        XTestFakeMotionEvent(m_peer, -1, originX + 40 + px, originY + 40 + py, 0);
        Settle();
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(m_peer, 1, down ? True : False, 0);
        Settle();
    }

    Orvel::Tests::WidgetTests::CHostWindow window;
    Orvel::Tests::LightWidgetTests::CBox root{"R", nullptr, {0, 0, 200, 150}};
    std::unique_ptr<CLightWidgetAdapter> host;
    CCaptureParam x, y, z;
    std::unique_ptr<CGUIImageParamJoystick> joystick;
    ::Window xwindow = 0;
    int originX = 0, originY = 0;
};

TEST_F(X11ImageParamJoystick, ADragOfTheThumbFollowsThePointer)
{
    SGestureRecorder gestures(x);
    // Beside the thumb (box 40..59 x 20..39 at the centre) nothing starts.
    MoveTo(5, 5);
    Button(true);
    MoveTo(30, 30);
    Button(false);
    EXPECT_DOUBLE_EQ(x.GetValue(), 0.5);
    EXPECT_EQ(gestures.captures, 0);

    // 20 px right and 10 px up on the thumb: a quarter of each travel.
    usleep(W::GetDoubleClickTime() * 1000u + 100000u);
    MoveTo(50, 30);
    Button(true);
    MoveTo(70, 20);
    Button(false);
    EXPECT_NEAR(x.GetValue(), 0.75, 1e-9);
    EXPECT_NEAR(y.GetValue(), 0.75, 1e-9);
    EXPECT_EQ(gestures.captures, 1);
    EXPECT_EQ(gestures.releases, 1);

    // The server shows the thumb at (60, 10) of the joystick and nothing where it was.
    MoveTo(150, 100);
    Settle();
    EXPECT_EQ(PixelAt(xwindow, 40 + 70, 40 + 20), kThumb & 0xFFFFFFu);
    EXPECT_NE(PixelAt(xwindow, 40 + 45, 40 + 35), kThumb & 0xFFFFFFu);
    const std::filesystem::path shot = std::filesystem::current_path() / "X11ImageParamJoystick.png";
    ASSERT_TRUE(W::Testing::SnapshotPng(window.GetHandle(), shot.c_str()));
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
}

} // namespace
