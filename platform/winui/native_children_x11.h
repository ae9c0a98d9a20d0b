#pragma once

// Native X subwindows of layer child windows, for views that draw with their
// own X connection (OpenGL views, hosted plug-in editors). A native child lies
// inside its top-level's X window at the layer window's client rectangle and
// follows it: it moves, resizes, shows and hides with the layer window, lies
// above the layer's own (virtual) siblings, and goes when the layer window
// is destroyed. The layer draws nothing into it.

#include "platform/winui/winui.h"

#include <functional>
#include <map>

struct _XDisplay;

namespace Orvel::WinUi
{

// An X window id (Xlib's Window), kept out of this header: the layer's own
// headers must come before Xlib's macros.
using XWindowId = unsigned long;

class CX11NativeChildren
{
public:
    // Marks the window as having a native child; the next Sync creates it.
    void Register(HWND child);
    // Brings the native children in line with their layer windows. `topWindowOf`
    // answers the X window of a top-level (0 while it has none). GUI thread.
    void Sync(_XDisplay* display, const std::function<XWindowId(HWND)>& topWindowOf);
    // 0 while none exists.
    XWindowId WindowOf(HWND child) const;

private:
    struct SNativeChild
    {
        XWindowId xwindow = 0;
        XWindowId parent = 0;
        HWND topLevel = nullptr;
        RECT placed{};
        bool mapped = false;
    };
    std::map<HWND, SNativeChild> m_children;
};

} // namespace Orvel::WinUi
