// The layer's headers first: Xlib's macros (InputFocus, None ...) would break them.
#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/window_internal.h"
#include "platform/winui/x11/native_children_x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// What the core holds of one layer window with a native child.
struct SNativeChildWanted
{
    // Sync fills one of these per registered child while it holds the layer lock, and works from
    // the copies after letting go of it.
    HWND handle = nullptr;
    HWND topLevel = nullptr;
    // False when the core no longer knows the window or is destroying it; Sync then uses nothing
    // but the handle.
    bool alive = false;
    bool visible = false;
    RECT rect{}; // in the top-level's client coordinates
};

bool SameNativeRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// Only notes the wish and makes no X request. emplace leaves an existing entry alone, so
// registering a window again keeps its first visual and any X window it already has.
void CX11NativeChildren::Register(HWND child, const SNativeChildVisual& visual)
{
    SNativeChild native;
    native.visual = visual;
    m_children.emplace(child, native);
}

HWND CX11NativeChildren::ChildOf(XWindowId xwindow) const
{
    // Children still waiting for their X window hold 0 as well, so a search for 0 would match one
    // of them.
    if (xwindow == 0)
        return nullptr;
    for (const auto& [handle, native] : m_children)
        if (native.xwindow == xwindow)
            return handle;
    return nullptr;
}

// Makes the X window unmapped and leaves storing its id to the caller. The rectangle must be at
// least 1 by 1, as X refuses an empty window with BadValue; Sync sees to that.
XWindowId CX11NativeChildren::Create(_XDisplay* display, XWindowId parent, const RECT& rect, SNativeChild& native)
{
    XSetWindowAttributes attributes{};
    // No background: the server never clears what the child's own drawing left there.
    attributes.background_pixmap = 0;
    // The default border is copied from the parent, which X refuses with BadMatch when the child's
    // depth differs, so a pixel is given.
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask;
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask;
    Visual* visual = nullptr;
    int depth = CopyFromParent;
    // Without a visual id, or with one the server does not know, visual and depth stay at the
    // parent's and the caller's colormap is not used.
    if (native.visual.visualId != 0)
    {
        XVisualInfo pattern{};
        pattern.visualid = native.visual.visualId;
        int count = 0;
        XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
        if (found != nullptr && count > 0)
        {
            visual = found[0].visual;
            depth = found[0].depth;
            native.ownColormap = 0;
            // A window with another visual than its parent's also needs a colormap of that visual;
            // inheriting the parent's would fail with BadMatch.
            attributes.colormap = native.visual.colormap;
            if (attributes.colormap == 0)
            {
                native.ownColormap = XCreateColormap(display, parent, visual, AllocNone);
                attributes.colormap = native.ownColormap;
            }
            mask |= CWColormap;
        }
        // The list belongs to the caller, while the Visual it points to belongs to the display and
        // stays valid after the free.
        if (found != nullptr)
            XFree(found);
    }
    return XCreateWindow(display, parent, rect.left, rect.top, unsigned(rect.right - rect.left),
                         unsigned(rect.bottom - rect.top), 0, depth, InputOutput, visual, mask, &attributes);
}

// Drops the X side of an entry, which itself stays registered. Pass false for destroyWindow when
// the window went with its parent, since destroying it again would raise BadWindow. A colormap
// made here is a server resource of its own and outlives the window, so it is freed either way.
void CX11NativeChildren::Forget(_XDisplay* display, SNativeChild& native, bool destroyWindow)
{
    if (destroyWindow && native.xwindow != 0)
        XDestroyWindow(display, native.xwindow);
    if (native.ownColormap != 0)
        XFreeColormap(display, native.ownColormap);
    native.ownColormap = 0;
    native.xwindow = 0;
}

XWindowId CX11NativeChildren::WindowOf(HWND child) const
{
    auto it = m_children.find(child);
    return it != m_children.end() ? it->second.xwindow : 0;
}

// Works in two passes: the first copies the wanted state under the layer lock, the second sends
// the X requests and calls topWindowOf without it. The copied list also lets the second pass erase
// from m_children as it goes.
void CX11NativeChildren::Sync(_XDisplay* display, const std::function<XWindowId(HWND)>& topWindowOf)
{
    if (m_children.empty())
        return;
    std::vector<SNativeChildWanted> wanted;
    {
        LayerGuard layer(LayerLock());
        for (const auto& [handle, native] : m_children)
        {
            SNativeChildWanted item;
            item.handle = handle;
            Detail::Window* w = FindWindow(handle);
            item.alive = w != nullptr && !w->destroying;
            if (item.alive)
            {
                item.topLevel = TopLevelOf(handle);
                Detail::Window* top = FindWindow(item.topLevel);
                if (top != nullptr)
                {
                    const POINT origin = ClientOriginOnScreen(*w);
                    // The top-level's X window begins at its menu strip, above its client area.
                    POINT topOrigin = ClientOriginOnScreen(*top);
                    topOrigin.y -= ClientOffsetInWindow(*top).y;
                    const RECT client = ClientRectOf(*w);
                    // With the child's client area at screen (130, 170), the top-level's at (100,
                    // 120) and a 20 pixel menu strip, topOrigin is (100, 100) and the child lands
                    // at (30, 70). An empty client area still gives one pixel each way.
                    item.rect = RECT{origin.x - topOrigin.x, origin.y - topOrigin.y,
                                     origin.x - topOrigin.x + std::max(int(client.right), 1),
                                     origin.y - topOrigin.y + std::max(int(client.bottom), 1)};
                    item.visible = IsVisibleChain(*w);
                }
            }
            wanted.push_back(item);
        }
    }
    for (const SNativeChildWanted& want : wanted)
    {
        SNativeChild& native = m_children[want.handle];
        if (!want.alive)
        {
            // The server already destroyed it when its parent X window went.
            Forget(display, native, native.xwindow != 0 && topWindowOf(native.topLevel) == native.parent);
            m_children.erase(want.handle);
            continue;
        }
        const XWindowId parent = topWindowOf(want.topLevel);
        // A native child goes with its parent X window; a new parent needs a new child.
        if (native.xwindow != 0 && native.parent != parent)
            Forget(display, native, false);
        if (parent == 0)
        {
            // The entry waits without a window; the first Sync that finds a parent again creates a
            // new one.
            Forget(display, native, false);
            native.mapped = false;
            continue;
        }
        if (native.xwindow == 0)
        {
            native.parent = parent;
            // Kept because a dead window's top-level is no longer looked up: the branch for dead
            // windows needs it to tell whether the parent X window still stands.
            native.topLevel = want.topLevel;
            native.placed = want.rect;
            native.mapped = false;
            native.xwindow = Create(display, parent, want.rect, native);
        }
        else if (!SameNativeRect(native.placed, want.rect))
        {
            // Requests go out only when the rectangle differs from the last one sent, so a Sync
            // with no change costs the server nothing.
            native.placed = want.rect;
            XMoveResizeWindow(display, native.xwindow, want.rect.left, want.rect.top,
                              unsigned(want.rect.right - want.rect.left), unsigned(want.rect.bottom - want.rect.top));
        }
        // A new window starts unmapped, so it is shown here in the same pass. Raising it on each
        // map puts it above its X siblings.
        if (want.visible && !native.mapped)
        {
            XMapRaised(display, native.xwindow);
            native.mapped = true;
        }
        else if (!want.visible && native.mapped)
        {
            XUnmapWindow(display, native.xwindow);
            native.mapped = false;
        }
    }
}

} // namespace Orvel::WinUi
