// The layer's headers first: Xlib's macros (InputFocus, None ...) would break them.
#include "platform/winui/internal.h"
#include "platform/winui/native_children_x11.h"

#include <X11/Xlib.h>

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
    HWND handle = nullptr;
    HWND topLevel = nullptr;
    bool alive = false;
    bool visible = false;
    RECT rect{}; // in the top-level's client coordinates
};

bool SameNativeRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// Only records the handle; no X request is made here. An entry that already exists is left as it
// is, so registering a window twice keeps its current X window.
void CX11NativeChildren::Register(HWND child)
{
    m_children.emplace(child, SNativeChild{});
}

// Looks up without inserting. The answer is 0 for a window never registered, for one no Sync has
// reached yet, and for one whose top-level had no X window at the last Sync.
XWindowId CX11NativeChildren::WindowOf(HWND child) const
{
    auto it = m_children.find(child);
    return it != m_children.end() ? it->second.xwindow : 0;
}

// Works in two passes: the first copies what each layer window needs while holding the layer lock,
// the second compares that copy with the stored records and sends X requests with the lock
// released.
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
                    const POINT topOrigin = ClientOriginOnScreen(*top);
                    const RECT client = ClientRectOf(*w);
                    // The difference of the two client origins turns screen into top-level
                    // coordinates. With the child at (130, 240), the top-level at (100, 200) and a
                    // client area of 300 x 0, the rectangle is {30, 40, 330, 41}: each side is at
                    // least 1 because X refuses windows of zero size.
                    item.rect = RECT{origin.x - topOrigin.x, origin.y - topOrigin.y,
                                     origin.x - topOrigin.x + std::max(int(client.right), 1),
                                     origin.y - topOrigin.y + std::max(int(client.bottom), 1)};
                    item.visible = IsVisibleChain(*w);
                }
            }
            wanted.push_back(item);
        }
    }
    // Walks the copied list rather than the map, so erasing an entry below does not disturb the
    // loop.
    for (const SNativeChildWanted& want : wanted)
    {
        SNativeChild& native = m_children[want.handle];
        if (!want.alive)
        {
            // The server already destroyed it when its parent X window went.
            if (native.xwindow != 0 && topWindowOf(native.topLevel) == native.parent)
                XDestroyWindow(display, native.xwindow);
            // This ends the life of the record that native refers to, so nothing may use it
            // afterwards in this round.
            m_children.erase(want.handle);
            continue;
        }
        const XWindowId parent = topWindowOf(want.topLevel);
        // A native child goes with its parent X window; a new parent needs a new child.
        if (native.xwindow != 0 && native.parent != parent)
            native.xwindow = 0;
        if (parent == 0)
        {
            // The record is cleared but its entry stays, so a later Sync makes a new child once
            // the top-level has an X window again.
            native = SNativeChild{};
            continue;
        }
        if (native.xwindow == 0)
        {
            native.parent = parent;
            native.topLevel = want.topLevel;
            native.placed = want.rect;
            // A new X window starts unmapped; the visibility step below maps it in the same round
            // if needed.
            native.mapped = false;
            native.xwindow = XCreateSimpleWindow(display, parent, want.rect.left, want.rect.top,
                                                 unsigned(want.rect.right - want.rect.left),
                                                 unsigned(want.rect.bottom - want.rect.top), 0, 0,
                                                 BlackPixel(display, DefaultScreen(display)));
        }
        else if (!SameNativeRect(native.placed, want.rect))
        {
            native.placed = want.rect;
            XMoveResizeWindow(display, native.xwindow, want.rect.left, want.rect.top,
                              unsigned(want.rect.right - want.rect.left), unsigned(want.rect.bottom - want.rect.top));
        }
        if (want.visible && !native.mapped)
        {
            // The mapped flag limits this to one request per change from hidden to shown. Raising
            // puts the child on top of its sibling X windows.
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
