// Window geometry: SetWindowPos and MoveWindow (z-order, move, size, show and hide with
// their messages and invalidation), window and client rectangles, coordinate mapping,
// and AdjustWindowRectEx.

#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/menus_internal.h"
#include "platform/winui/windows/window_internal.h"

#include <algorithm>

namespace Orvel::WinUi
{

using namespace Detail;

// Keeps window rectangles and converts between window, client and screen coordinates. Position and
// size changes funnel through one routine that updates the stored rectangle under the layer lock,
// then sends messages, invalidates and synchronises bars after releasing it. A child's rectangle
// is stored relative to its parent's client area, so screen results add the parent's client
// origin. Showing and hiding are handed to ShowWindow, which does its own messages and activation.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    bool moved = false;
    bool sized = false;
    bool reordered = false;
    HWND parent = nullptr;
    RECT before{};
    RECT after{};
    LPARAM sizeParam = 0;
    LPARAM originParam = 0;
    // -1 leaves the visibility alone, 1 shows and 0 hides; it is applied only after the geometry
    // messages.
    int show = -1;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return FALSE;
        before = w->rect;
        RECT rect = w->rect;
        if ((flags & SWP_NOMOVE) == 0)
        {
            // Right and bottom shift by the same distance before left and top are overwritten,
            // which keeps the size: moving left from 10 to 30 takes a right edge of 110 to 130.
            rect.right += x - rect.left;
            rect.bottom += y - rect.top;
            rect.left = x;
            rect.top = y;
        }
        if ((flags & SWP_NOSIZE) == 0)
        {
            // Measured from the possibly moved left and top, so the move has to come first. A
            // negative size becomes 0.
            rect.right = rect.left + std::max(0, width);
            rect.bottom = rect.top + std::max(0, height);
        }
        // Compares the results, not the flags, so a call that repeats the present place and size
        // sends neither WM_MOVE nor WM_SIZE.
        moved = rect.left != before.left || rect.top != before.top;
        sized = (rect.right - rect.left) != (before.right - before.left) ||
                (rect.bottom - rect.top) != (before.bottom - before.top);
        w->rect = rect;
        after = rect;
        ChildGeometryChanged();
        if ((flags & SWP_NOZORDER) == 0 && !w->messageOnly)
        {
            PlaceInZOrder(*w, insertAfter);
            reordered = true;
        }
        if ((flags & SWP_SHOWWINDOW) != 0 && (w->style & WS_VISIBLE) == 0)
            show = 1;
        else if ((flags & SWP_HIDEWINDOW) != 0 && (w->style & WS_VISIBLE) != 0)
            show = 0;
        parent = w->parent;
        // Packed under the lock after the new rectangle is stored, so the messages below carry the
        // new geometry without touching the window record again.
        sizeParam = ClientSizeParam(*w);
        originParam = ClientOriginParam(*w);
        if (sized)
            ResizeBackBuffer(*w);
    }
    if (moved)
        SendMessageA(window, WM_MOVE, 0, originParam);
    if (sized)
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, sizeParam);
    // A moved child paints itself at its new place: its parent's invalidation below
    // leaves out the area that the child covers.
    const bool childMoved = moved && parent != nullptr;
    if ((sized || childMoved || reordered || (flags & SWP_FRAMECHANGED) != 0) && (flags & SWP_NOREDRAW) == 0)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // The parent needs repainting both where the window was and where it is now.
    if ((moved || sized) && (flags & SWP_NOREDRAW) == 0)
    {
        InvalidateCovered(parent, before);
        InvalidateCovered(parent, after);
    }
    // SWP_NOACTIVATE matters only here, when the call really shows the window.
    if (show >= 0)
        ShowWindow(window, show != 0 ? ((flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW) : SW_HIDE);
    if (parent == nullptr && (moved || sized))
        SyncMenuBar(window);
    // A frame change after a new style may have shown or hidden a bar.
    if (parent == nullptr && (moved || sized || (flags & SWP_FRAMECHANGED) != 0))
        SyncScrollStrips(window);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // The null insertAfter has no effect, because SWP_NOZORDER keeps the present order.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return FALSE;
    *rect = w->rect;
    // Turns parent client coordinates into screen ones: with the parent's client origin at (100,
    // 120), a child stored at (5, 7) is reported at (105, 127). Top-levels are already in screen
    // coordinates.
    if ((w->style & WS_CHILD) != 0 && w->parent != nullptr)
        if (Window* parent = FindWindow(w->parent))
        {
            POINT origin = ClientOriginOnScreen(*parent);
            rect->left += origin.x;
            rect->right += origin.x;
            rect->top += origin.y;
            rect->bottom += origin.y;
        }
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return FALSE;
    *rect = ClientRectOf(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (point == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return FALSE;
    POINT origin = ClientOriginOnScreen(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (point == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return FALSE;
    POINT origin = ClientOriginOnScreen(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// A null window stands for the screen, with origin (0, 0). Both windows are resolved before a
// point changes, so a failed lookup leaves the array untouched.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    LayerGuard layer(LayerLock());
    POINT a{};
    POINT b{};
    if (from != nullptr)
    {
        Window* w = FindWindow(from);
        if (w == nullptr)
            return 0;
        a = ClientOriginOnScreen(*w);
    }
    if (to != nullptr)
    {
        Window* w = FindWindow(to);
        if (w == nullptr)
            return 0;
        b = ClientOriginOnScreen(*w);
    }
    // With client origins (100, 50) and (30, 20) the shift is (70, 30): the point (1, 1) becomes
    // (71, 31).
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i)
    {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed in 16-bit halves. Zero is also the failure result, so it alone does not
    // tell a failure from two equal origins.
    return MAKELPARAM(dx, dy);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (rect == nullptr)
        return FALSE;
    if ((style & WS_CHILD) != 0)
    {
        // A child with both edges gains 1 + 2 = 3 pixels on each side, so a 100 x 50 client needs
        // a 106 x 56 window. The menu argument is ignored for children.
        int inset = ((style & WS_BORDER) != 0 ? 1 : 0) + ((exStyle & WS_EX_CLIENTEDGE) != 0 ? 2 : 0);
        rect->left -= inset;
        rect->top -= inset;
        rect->right += inset;
        rect->bottom += inset;
    }
    else if (menu)
        rect->top -= kMenuBarHeight;
    return TRUE;
}

// The duration is ignored and the change happens at once.
BOOL AnimateWindow(HWND window, DWORD, DWORD flags)
{
    if (!IsWindow(window))
        return FALSE;
    const bool hide = (flags & AW_HIDE) != 0;
    // Hiding needs a visible window and showing a hidden one. Visibility includes the parents
    // here, so a child under a hidden parent counts as hidden.
    if ((IsWindowVisible(window) != FALSE) != hide)
        return FALSE;
    ShowWindow(window, hide ? SW_HIDE : (flags & AW_ACTIVATE) != 0 ? SW_SHOW : SW_SHOWNA);
    return TRUE;
}

} // namespace Orvel::WinUi
