#include "platform/winui/x11/screens_x11.h"

#include "platform/winui/queue/paint_rects.h"

#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>

namespace Orvel::WinUi::Detail
{

namespace
{

using QueryExtensionFn = Bool (*)(Display*, int*, int*);
using GetMonitorsFn = XRRMonitorInfo* (*)(Display*, ::Window, Bool, int*);
using FreeMonitorsFn = void (*)(XRRMonitorInfo*);

struct SRandRFunctions
{
    QueryExtensionFn queryExtension = nullptr;
    GetMonitorsFn getMonitors = nullptr;
    FreeMonitorsFn freeMonitors = nullptr;
};

// Looked up once; the library stays loaded for the process.
const SRandRFunctions& RandRFunctions()
{
    static const SRandRFunctions functions = []
    {
        SRandRFunctions found;
        void* library = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return found;
        found.queryExtension = reinterpret_cast<QueryExtensionFn>(dlsym(library, "XRRQueryExtension"));
        found.getMonitors = reinterpret_cast<GetMonitorsFn>(dlsym(library, "XRRGetMonitors"));
        found.freeMonitors = reinterpret_cast<FreeMonitorsFn>(dlsym(library, "XRRFreeMonitors"));
        if (found.queryExtension == nullptr || found.getMonitors == nullptr || found.freeMonitors == nullptr)
            found = SRandRFunctions();
        return found;
    }();
    return functions;
}

} // namespace

RECT QueryX11MonitorsArea(Display* display, int screen)
{
    RECT root{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const SRandRFunctions& randr = RandRFunctions();
    int eventBase = 0;
    int errorBase = 0;
    if (randr.getMonitors == nullptr || !randr.queryExtension(display, &eventBase, &errorBase))
        return root;
    int count = 0;
    XRRMonitorInfo* monitors = randr.getMonitors(display, RootWindow(display, screen), True, &count);
    if (monitors == nullptr)
        return root;
    // Monitors without an area add nothing.
    RECT area{0, 0, 0, 0};
    for (int i = 0; i < count; ++i)
    {
        const XRRMonitorInfo& monitor = monitors[i];
        UnionRect(area, RECT{monitor.x, monitor.y, monitor.x + monitor.width, monitor.y + monitor.height});
    }
    randr.freeMonitors(monitors);
    return IsEmptyRect(area) ? root : area;
}

} // namespace Orvel::WinUi::Detail
