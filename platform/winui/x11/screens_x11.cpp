/*
 * Asks the X server for a screen's monitors, its work area and whether a window manager runs.
 * Monitors come through RandR functions looked up at run time, the rest from properties on the
 * root window, read by one shared helper. Each rectangle query has a fallback: the root window's
 * area for monitors, the caller's rectangle for the work area. Only the function table is kept
 * between calls, so the answers follow changes on the server.
 */
#include "platform/winui/x11/screens_x11.h"

#include "platform/winui/queue/paint_rects.h"
#include "platform/winui/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>

namespace Orvel::WinUi::Detail
{

namespace
{

using QueryExtensionFn = Bool (*)(Display*, int*, int*);
using GetMonitorsFn = XRRMonitorInfo* (*)(Display*, ::Window, Bool, int*);
using FreeMonitorsFn = void (*)(XRRMonitorInfo*);

// Either all three pointers are set or all are null, so testing one of them is enough.
struct SRandRFunctions
{
    QueryExtensionFn queryExtension = nullptr;
    GetMonitorsFn getMonitors = nullptr;
    FreeMonitorsFn freeMonitors = nullptr;
};

// Looked up once; the library stays loaded for the process.
const SRandRFunctions& RandRFunctions()
{
    // A failed lookup is remembered too: the library is not tried again later in the process.
    static const SRandRFunctions functions = []
    {
        SRandRFunctions found;
        void* library = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return found;
        found.queryExtension = reinterpret_cast<QueryExtensionFn>(dlsym(library, "XRRQueryExtension"));
        found.getMonitors = reinterpret_cast<GetMonitorsFn>(dlsym(library, "XRRGetMonitors"));
        found.freeMonitors = reinterpret_cast<FreeMonitorsFn>(dlsym(library, "XRRFreeMonitors"));
        // An older library can lack XRRGetMonitors; a partly filled table is emptied so that
        // callers see it as missing.
        if (found.queryExtension == nullptr || found.getMonitors == nullptr || found.freeMonitors == nullptr)
            found = SRandRFunctions();
        return found;
    }();
    return functions;
}

} // namespace

std::vector<RECT> QueryX11Monitors(Display* display, int screen)
{
    const RECT root{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const SRandRFunctions& randr = RandRFunctions();
    int eventBase = 0;
    int errorBase = 0;
    // The pointer test comes first, since queryExtension is null whenever getMonitors is.
    if (randr.getMonitors == nullptr || !randr.queryExtension(display, &eventBase, &errorBase))
        return {root};
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = randr.getMonitors(display, RootWindow(display, screen), True, &count);
    if (monitors == nullptr)
        return {root};
    // Monitors without an area do not count.
    std::vector<RECT> areas;
    for (int i = 0; i < count; ++i)
    {
        const XRRMonitorInfo& monitor = monitors[i];
        // Right and bottom are exclusive: a monitor at x 1920 that is 1280 wide spans 1920 to
        // 3200.
        const RECT area{monitor.x, monitor.y, monitor.x + monitor.width, monitor.y + monitor.height};
        if (!IsEmptyRect(area))
            areas.push_back(area);
    }
    randr.freeMonitors(monitors);
    // Keeps the result from ever being empty, so callers may use the first area without a test.
    if (areas.empty())
        areas.push_back(root);
    return areas;
}

// Two monitors of 1920 by 1080 and 1280 by 1024 side by side give 3200 by 1080, including the
// strip below the smaller one that no monitor shows.
RECT QueryX11MonitorsArea(Display* display, int screen)
{
    RECT area{0, 0, 0, 0};
    for (const RECT& monitor : QueryX11Monitors(display, screen))
        UnionRect(area, monitor);
    return area;
}

namespace
{

// The 32-bit items of a window's property of one type; empty when it is not set.
std::vector<long> ReadItems(Display* display, ::Window window, const char* name, Atom wanted)
{
    // True looks the atom up without creating it. A name that no client has interned cannot be set
    // on any window, so the answer is empty.
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // The length counts 32-bit units, so at most 1024 items are read. When the property has
    // another type, the call succeeds but returns that type and no items, hence the test of type.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, wanted, &type, &format, &count, &after,
                           &data) == Success &&
        type == wanted && format == 32 && data != nullptr)
    {
        // Format 32 comes as longs, whatever their size.
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    // Xlib may hand out a buffer even when there are no items or the type is wrong, so freeing it
    // does not depend on the test above.
    if (data != nullptr)
        XFree(data);
    return values;
}

std::vector<long> ReadRootCardinals(Display* display, int screen, const char* name)
{
    return ReadItems(display, RootWindow(display, screen), name, XA_CARDINAL);
}

} // namespace

bool QueryX11WindowManagerRuns(Display* display, int screen)
{
    // The manager names a window of its own on the root, and that window names itself
    // again; a name left behind by a manager that quit names a window that is gone.
    const std::vector<long> named =
        ReadItems(display, RootWindow(display, screen), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (named.size() != 1)
        return false;
    // Begins only now because the root window is there for certain, while the named window may be
    // gone; the BadWindow this read then causes is expected and not logged.
    CX11ErrorTrap trap(display);
    const std::vector<long> again =
        ReadItems(display, ::Window(named.front()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !trap.Failed() && again.size() == 1 && again.front() == named.front();
}

RECT QueryX11WorkArea(Display* display, int screen, const RECT& fallback)
{
    const std::vector<long> areas = ReadRootCardinals(display, screen, "_NET_WORKAREA");
    if (areas.size() < 4)
        return fallback;
    const std::vector<long> current = ReadRootCardinals(display, screen, "_NET_CURRENT_DESKTOP");
    std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current.front());
    // The property holds x, y, width and height for each desktop. With 8 items, desktop 1 needs 1
    // * 4 + 4 = 8 and uses items 4 to 7; desktop 2 would need 12, so the first desktop's area is
    // taken.
    if (desktop * 4 + 4 > areas.size())
        desktop = 0;
    const long* area = areas.data() + desktop * 4;
    const RECT work{static_cast<LONG>(area[0]), static_cast<LONG>(area[1]), static_cast<LONG>(area[0] + area[2]),
                    static_cast<LONG>(area[1] + area[3])};
    return IsEmptyRect(work) ? fallback : work;
}

} // namespace Orvel::WinUi::Detail
