// A light-widget host in a window on a real X server: the server shows the light
// widgets' faces, and a press on one light widget released over another clicks the
// first. Needs DISPLAY (the test script runs the X11* suites under Xvfb); skips
// without it.

#include "../../LightWidgetFixtures.h"
#include "../../NativeWidgetFixtures.h"

#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace Orvel::Tests::LightWidgetTests;
using namespace Orvel::GUI;
namespace W = Orvel::WinUi;
namespace T = Orvel::WinUi::Testing;

using X11LightWidgetHost = Orvel::Tests::X11PeerFixture;

TEST_F(X11LightWidgetHost, TheServerShowsTheLightWidgetsAndAPressReleasedElsewhereClicksWhereItWentDown)
{
    Log log;
    Orvel::Tests::WidgetTests::CHostWindow window;
    window.SetSize({300, 200});
    window.SetPosition({400, 300});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    CBox root("R", &log, {0, 0, 300, 200}), a("A", &log, {20, 20, 60, 60}), b("B", &log, {150, 20, 60, 60});
    root.graphics.red = 100, root.graphics.green = 100, root.graphics.blue = 100;
    b.graphics.red = 0, b.graphics.green = 0, b.graphics.blue = 255;
    root.AddChild(&a, 0, nullptr);
    root.AddChild(&b, 0, nullptr);
    CLightWidgetAdapter host(&root, false);
    ASSERT_TRUE(host.Create(*GetOrCreateWidgetAdapter(window.GetHandle())));
    ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Settle();
    EXPECT_EQ(PixelAt(xwindow, 50, 50), 0xC82828u);
    EXPECT_EQ(PixelAt(xwindow, 180, 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(xwindow, 120, 50), 0x646464u);

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(m_peer, -1, x + 50, y + 50, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    Settle();
    XTestFakeMotionEvent(m_peer, -1, x + 180, y + 50, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    Log clicks;
    for (const std::string& entry : log)
        if (entry.rfind("A down", 0) == 0 || entry.rfind("A up", 0) == 0 || entry.rfind("A click", 0) == 0 ||
            entry.rfind("B ", 0) == 0)
            clicks.push_back(entry);
    EXPECT_EQ(clicks, (Log{"A down 30,30", "A up 160,30", "A click 160,30"}));
    EXPECT_EQ(host.GetInputManager().GetMouseCapture(), nullptr);
    root.RemoveAllChildren();
}

} // namespace
