// The skin widget's opacity on a real X server: the window's alpha reaches
// the server as _NET_WM_WINDOW_OPACITY, never below 35/255, and opaque again
// drops the property. Needs DISPLAY (the test script runs the X11* suites
// under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <vector>

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "skinui/loader/GUISkinWidget.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{

namespace W = Orvel::WinUi;
using X11SkinWidget = Orvel::Tests::X11PeerFixture;

using CTopWindow = Orvel::AppEngine::Testing::CTopWindow;

TEST_F(X11SkinWidget, SkinOpacityZeroLeavesTheWindowAtItsMinimumAlpha)
{
    CTopWindow window;
    window.SetSize({300, 200});
    window.SetPosition({200, 200});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    Orvel::AppEngine::CGUISkinWidget widget;
    widget.SetSize({300, 200});
    ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
    window.SetVisible(true);
    ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);

    // The layer's own connection sends the change; the server may serve this test's
    // connection first, so the read is repeated until it shows what is wanted.
    const auto readOpacity = [&]
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(m_peer, xwindow, XInternAtom(m_peer, "_NET_WM_WINDOW_OPACITY", False), 0, 1, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr)
        {
            const long* read = reinterpret_cast<const long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(static_cast<unsigned long>(read[i]) & 0xFFFFFFFFul);
            XFree(data);
        }
        return values;
    };
    const auto opacityOnceIs = [&](const std::vector<unsigned long>& wanted)
    {
        std::vector<unsigned long> values;
        for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
        {
            Pump();
            values = readOpacity();
            if (values == wanted)
                break;
            usleep(5000);
        }
        return values;
    };

    widget.SetSkinOpacity(0.0);
    EXPECT_EQ(opacityOnceIs({(0xFFFFFFFFul / 255ul) * 35ul}),
              (std::vector<unsigned long>{(0xFFFFFFFFul / 255ul) * 35ul}));
    EXPECT_EQ(widget.GetSkinOpacity(), 0.0);

    widget.SetSkinOpacity(1.0);
    EXPECT_TRUE(opacityOnceIs({}).empty()) << "opaque again drops the property";
    EXPECT_EQ(widget.GetSkinOpacity(), 1.0);
}

} // namespace
