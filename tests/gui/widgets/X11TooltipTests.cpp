// A tooltip on a real X server: the tip is an override-redirect window of its own that
// the server maps once the pointer has rested over its area (found among the root's
// children) and unmaps when the pointer leaves. Needs DISPLAY (the test script runs the
// X11* suites under Xvfb); skips without it.

#include "../LightWidgetFixtures.h"
#include "../NativeWidgetFixtures.h"

#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/Tooltip.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include "datamodel/capture/gestures/CaptureText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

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

class X11Tooltip : public Orvel::Tests::X11PeerFixture
{
public:
    // The root's mapped override-redirect children, as the server lists them.
    std::vector<::Window> MappedPopups()
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        std::vector<::Window> popups;
        if (!XQueryTree(m_peer, DefaultRootWindow(m_peer), &root, &parent, &children, &count))
            return popups;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_peer, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                popups.push_back(children[i]);
        }
        XFree(children);
        return popups;
    }
    // Pumps until `want` says yes, for at most four seconds.
    template <typename F>
    bool PumpUntil(F want)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Settle();
            if (want())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(X11Tooltip, ThePopupMapsAfterHoveringAndUnmapsOnLeave)
{
    Log log;
    Orvel::Tests::WidgetTests::CHostWindow window;
    window.SetSize({300, 200});
    window.SetPosition({400, 300});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    CBox root("R", &log, {0, 0, 300, 200}), a("A", &log, {20, 20, 60, 60});
    root.AddChild(&a, 0, nullptr);
    CLightWidgetAdapter host(&root, false);
    ASSERT_TRUE(host.Create(*GetOrCreateWidgetAdapter(window.GetHandle())));
    Widgets::CTooltip tooltip(0);
    tooltip.GetText().SetValue("Drive");
    ASSERT_TRUE(tooltip.CreateInLightWidget(a));
    ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Settle();
    std::vector<::Window> before = MappedPopups();

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(m_peer, -1, x + 40, y + 40, 0);
    XTestFakeMotionEvent(m_peer, -1, x + 45, y + 45, 0);
    XSync(m_peer, False);
    ASSERT_TRUE(PumpUntil([&] { return W::X11WindowOf(tooltip.GetTooltipWindow()) != 0; }));
    ::Window tipX = W::X11WindowOf(tooltip.GetTooltipWindow());
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            std::vector<::Window> now = MappedPopups();
            return std::find(now.begin(), now.end(), tipX) != now.end();
        }));
    EXPECT_EQ(std::find(before.begin(), before.end(), tipX), before.end());
    int tipLeft = 0, tipTop = 0;
    XTranslateCoordinates(m_peer, tipX, DefaultRootWindow(m_peer), 0, 0, &tipLeft, &tipTop, &child);
    EXPECT_GT(tipLeft, x + 45);
    EXPECT_GT(tipTop, y + 45);

    XTestFakeMotionEvent(m_peer, -1, x + 200, y + 150, 0); // off the widget
    XSync(m_peer, False);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            std::vector<::Window> now = MappedPopups();
            return std::find(now.begin(), now.end(), tipX) == now.end();
        }));
    tooltip.DestroyNative();
    root.RemoveAllChildren();
}

} // namespace
