#pragma once

// The fixture of the X11 backend's suites: windows of a recording class that paint
// themselves one colour, the messages they were sent, and input injected through the
// peer connection. Include it last: it brings in Xlib, whose macros (None, Bool,
// Status) would break the headers before it.

#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

#include "tests/common/WaitFor.h"
#include "tests/common/X11PeerFixture.h"
#include "tests/common/XProperties.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Orvel::Tests::WinUiTest
{

namespace T = Orvel::WinUi::Testing;

struct SBackendSeen
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class X11Backend : public Orvel::Tests::X11PeerFixture
{
public:
    // Keys reach the layer through any of its windows: the pointer goes over `xwindow`
    // and Return is pressed.
    void PressReturnOver(::Window xwindow)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 5, 5, &x, &y, &child);
        XTestFakeMotionEvent(m_peer, -1, x, y, 0);
        const KeyCode enter = XKeysymToKeycode(m_peer, XK_Return);
        XTestFakeKeyEvent(m_peer, enter, True, 0);
        XTestFakeKeyEvent(m_peer, enter, False, 0);
        XSync(m_peer, False);
    }

    // The X window of the layer's top-level titled `title` once the server shows it
    // mapped (0 when it never does), and the top-level in `handle`.
    ::Window WaitForViewable(const char* title, HWND* handle = nullptr)
    {
        ::Window xwindow = 0;
        for (const Orvel::Tests::CDeadline limit; xwindow == 0 && !limit.Passed();)
        {
            HWND window = T::FindWindowByTitle(title);
            xwindow = window != nullptr ? X11WindowOf(window) : 0;
            XWindowAttributes attributes{};
            if (xwindow != 0 &&
                (!XGetWindowAttributes(m_peer, xwindow, &attributes) || attributes.map_state != IsViewable))
                xwindow = 0;
            if (xwindow == 0)
                usleep(1000);
            else if (handle != nullptr)
                *handle = window;
        }
        return xwindow;
    }

    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CurrentRecorder().handler = [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result)
        {
            bool recorded = (m >= WM_MOUSEMOVE && m <= WM_MOUSELAST && m != WM_MOUSEMOVE) ||
                            (m >= WM_KEYDOWN && m <= WM_CHAR) || m == WM_CLOSE || m == WM_DESTROY ||
                            m == WM_VSCROLL || m == WM_HSCROLL;
            if (recorded)
                seen.push_back({w, m, wp, lp});
            if (m == WM_PAINT)
            {
                PaintSolid(w);
                *result = 0;
                return true;
            }
            return false;
        };
    }

    void TearDown() override
    {
        CurrentRecorder().handler = nullptr;
        for (HWND window : m_windows)
            if (IsWindow(window))
                DestroyWindow(window);
        X11PeerFixture::TearDown(); // its pump lets the backend forget the destroyed windows' X windows
    }

    HWND Make(DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND owner = nullptr)
    {
        HWND window = CreateWindowExA(exStyle, RecordingClass(), "x11 test", style, x, y, w, h, owner,
                                      nullptr, nullptr, nullptr);
        m_windows.push_back(window);
        return window;
    }

    std::vector<UINT> Messages(HWND window) const
    {
        std::vector<UINT> messages;
        for (const SBackendSeen& s : seen)
            if (s.window == window)
                messages.push_back(s.message);
        return messages;
    }

    std::vector<Atom> AtomsOf(::Window xwindow, const char* property)
    {
        return Orvel::Tests::AtomsOf(m_peer, xwindow, property);
    }

    std::vector<HWND> m_windows;
    std::vector<SBackendSeen> seen;
};

} // namespace Orvel::Tests::WinUiTest
