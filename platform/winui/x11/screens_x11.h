#pragma once

// The area the screen's monitors cover on an X display, for the virtual-screen metrics:
// the bounding rectangle of the active monitors that the RandR extension lists, or the
// root window where RandR is missing (library or extension) or lists none. libXrandr
// is opened at run time so that a system without it still runs. Call on the thread that
// owns the display.

#include "platform/winui/api/winui.h"

#include <X11/Xlib.h>

namespace Orvel::WinUi::Detail
{

RECT QueryX11MonitorsArea(Display* display, int screen);

} // namespace Orvel::WinUi::Detail
