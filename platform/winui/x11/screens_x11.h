#pragma once

// The area the screen's monitors cover on an X display, for the virtual-screen metrics:
// the bounding rectangle of the active monitors that the RandR extension lists, or the
// root window where RandR is missing (library or extension) or lists none. libXrandr
// is opened at run time so that a system without it still runs. Call on the thread that
// owns the display.

#include "platform/winui/api/winui.h"

#include <X11/Xlib.h>

#include <vector>

namespace Orvel::WinUi::Detail
{

RECT QueryX11MonitorsArea(Display* display, int screen);
// Each active monitor's area, or the root window's alone.
std::vector<RECT> QueryX11Monitors(Display* display, int screen);
// The work area the window manager announces for the current desktop
// (_NET_WORKAREA), or `fallback` when it announces none.
RECT QueryX11WorkArea(Display* display, int screen, const RECT& fallback);
// True while a window manager that follows the desktop conventions (EWMH) runs on the
// screen: it then frames top-levels with their titles.
bool QueryX11WindowManagerRuns(Display* display, int screen);

} // namespace Orvel::WinUi::Detail
