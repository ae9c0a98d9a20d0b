#pragma once

// Native X subwindows of layer child windows, for views that draw with their
// own X connection (OpenGL views, hosted plug-in editors). A native child lies
// inside its top-level's X window at the layer window's client rectangle and
// follows it: it moves, resizes, shows and hides with the layer window, lies
// above the layer's own (virtual) siblings, and goes when the layer window
// is destroyed. The layer draws nothing into it: it has no background, and an
// Expose of it invalidates its layer window, whose own paint then draws it again.
// A caller may give the visual (and colormap) the child is made with, as GLX
// needs before the window exists.

#include "platform/winui/api/winui.h"

#include <functional>
#include <map>

struct _XDisplay;

namespace Orvel::WinUi
{

// An X window id (Xlib's Window), kept out of this header: the layer's own
// headers must come before Xlib's macros.
using XWindowId = unsigned long;

struct SNativeChildVisual
{
    // 0: the parent's visual (CopyFromParent).
    unsigned long visualId = 0;
    // 0: the layer makes one for the visual (freed with the child); else the
    // caller's, never freed here. Unused without a visual.
    unsigned long colormap = 0;
};

class CX11NativeChildren
{
public:
    // Marks the window as having a native child made with that visual; the next
    // Sync creates it. The visual of the first registration stays.
    void Register(HWND child, const SNativeChildVisual& visual);
    // The layer window whose native child is that X window; null for others.
    HWND ChildOf(XWindowId xwindow) const;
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
        SNativeChildVisual visual;
        XWindowId ownColormap = 0;
    };
    XWindowId Create(_XDisplay* display, XWindowId parent, const RECT& rect, SNativeChild& native);
    static void Forget(_XDisplay* display, SNativeChild& native, bool destroyWindow);
    std::map<HWND, SNativeChild> m_children;
};

} // namespace Orvel::WinUi
