#pragma once

// A fixture for tests on a real X server: it switches the windowing layer to
// X11 and opens a second connection, the peer, through which a test injects
// input (XTest) and reads pixels and properties back from the server. Without
// DISPLAY the test skips; the test script runs these suites under Xvfb.
//
// Include it after GoogleTest and the layer's headers: Xlib's macros (None,
// Bool, Status) would break them.

#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace Orvel::Tests
{

class X11PeerFixture : public ::testing::Test
{
public:
    // A derived SetUp calls this first and returns when IsSkipped() or
    // HasFatalFailure() says there is no server to work with.
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display (DISPLAY is not set); the test script runs these under Xvfb";
        std::string error;
        ASSERT_TRUE(WinUi::UseX11Backend(&error)) << error;
        m_peer = XOpenDisplay(nullptr);
        ASSERT_NE(m_peer, nullptr);
    }

    // A derived TearDown destroys its windows first, so that the pump here
    // lets the backend forget their X windows.
    void TearDown() override
    {
        Pump();
        if (m_peer != nullptr)
            XCloseDisplay(m_peer);
        WinUi::Testing::UseMemoryBackend();
    }

    static void Pump() { WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }

    // Pumps until the server has the window mapped, as a test waits for MapNotify.
    ::Window WaitMapped(WinUi::HWND window)
    {
        for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
        {
            Pump();
            ::Window xwindow = WinUi::X11WindowOf(window);
            XWindowAttributes attributes{};
            if (xwindow != 0 && XGetWindowAttributes(m_peer, xwindow, &attributes) &&
                attributes.map_state == IsViewable)
                return xwindow;
            usleep(5000);
        }
        return 0;
    }

    // Gives the server time to deliver what the peer injected, then pumps it in.
    void Settle()
    {
        XSync(m_peer, False);
        for (int i = 0; i < 10; ++i)
        {
            usleep(5000);
            Pump();
        }
    }

    // The serial of the cursor the pointer shows now (XFixes); 0 when it cannot be read.
    unsigned long ShownCursorSerial()
    {
        unsigned long serial = 0;
        if (XFixesCursorImage* image = XFixesGetCursorImage(m_peer))
        {
            serial = image->cursor_serial;
            XFree(image);
        }
        return serial;
    }

    // The layer sends a cursor change without waiting for the server, and the server
    // may answer the peer before it reads the layer's request: after changing the
    // cursor, a test waits until the pointer shows another one than `before`.
    void WaitForCursorOtherThan(unsigned long before)
    {
        for (const Orvel::Tests::CDeadline limit; (ShownCursorSerial() == before) && !limit.Passed();)
            usleep(1000);
    }

    // The server's RGB at a point of an X window; ~0 when it cannot be read.
    unsigned long PixelAt(::Window xwindow, int x, int y)
    {
        XImage* image = XGetImage(m_peer, xwindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return ~0ul;
        unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    Display* m_peer = nullptr;
};

} // namespace Orvel::Tests
