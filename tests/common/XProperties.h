#pragma once

// A window's property as the X server holds it, read by a test's own connection.

#include <X11/Xlib.h>

#include <vector>

namespace Orvel::Tests
{

// The 32-bit items of a window's property, of any type (atoms, windows, cardinals);
// empty without the property.
inline std::vector<long> ItemsOf(Display* display, Window window, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32)
        items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
    if (data != nullptr)
        XFree(data);
    return items;
}

// The same items as atoms (a window's state, its type).
inline std::vector<Atom> AtomsOf(Display* display, Window window, const char* property)
{
    const std::vector<long> items = ItemsOf(display, window, property);
    return {items.begin(), items.end()};
}

// Whether a window manager runs on the display (it names its check window on the root).
inline bool WindowManagerRuns(Display* display)
{
    return ItemsOf(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK").size() == 1;
}

} // namespace Orvel::Tests
