// Update regions: invalidation and validation of windows and their children,
// GetUpdateRgn and ScrollWindow (which moves back-buffer pixels and the invalid part).

#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/paint_rects.h"
#include "platform/winui/windows/internal.h"
#include "platform/wingdi/RectsRegion.h"

#include <algorithm>
#include <cstring>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

bool RegionIsEmpty(HRGN region)
{
    RECT box;
    return region == nullptr || WinGdi::GetRgnBox(region, &box) <= WinGdi::NULLREGION;
}

void MarkNeedsPaint(Window& w)
{
    PaintOrderChanged();
    if (w.queue == nullptr)
        return;
    bool wake = false;
    // The queue's own thread is not waiting unless it said so: it looks for painting
    // before it waits again (a meter tick's repaint then costs no second pass).
    const bool own = IsCurrentQueue(*w.queue);
    {
        std::lock_guard<std::mutex> guard(w.queue->mutex);
        // A queue that knows it has painting to do, and is not waiting, needs no second
        // wake-up: a frame that invalidates 200 windows writes the eventfd once.
        wake = w.queue->waiting || (!w.queue->needsPaint && !own);
        w.queue->needsPaint = true;
        // One write wakes the thread; until it waits again, nothing else needs to.
        w.queue->waiting = false;
    }
    if (wake)
        w.queue->Wake();
}

// `r` moved by (dx, dy), kept within the coordinates regions hold (as OffsetRgn would).
RECT ShiftedRect(const RECT& r, int dx, int dy)
{
    auto at = [](std::int64_t v) { return LONG(std::clamp<std::int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
    return RECT{at(std::int64_t(r.left) + dx), at(std::int64_t(r.top) + dy), at(std::int64_t(r.right) + dx),
                at(std::int64_t(r.bottom) + dy)};
}

void AddToUpdate(HWND handle, HRGN region, bool erase, bool allChildren, bool noChildren);
void AddRectToUpdate(HWND handle, const RECT& area, bool erase, bool allChildren, bool noChildren);

// Adds `part` (`w`'s client coordinates, not empty; a rectangle when `region` is null)
// to the update regions of `w`'s children.
void AddToChildrenUpdate(Window& w, HRGN region, const RECT& part, bool erase, bool allChildren, bool noChildren)
{
    POINT origin = ClientOriginOnScreen(w);
    for (HWND child : std::vector<HWND>(w.children))
    {
        Window* c = FindWindow(child);
        if (c == nullptr)
            continue;
        POINT childOrigin = ClientOriginOnScreen(*c);
        const int dx = origin.x - childOrigin.x;
        const int dy = origin.y - childOrigin.y;
        if (region == nullptr)
        {
            AddRectToUpdate(child, ShiftedRect(part, dx, dy), erase, allChildren, noChildren);
            continue;
        }
        HRGN childPart = WinGdi::CreateRectRgn(0, 0, 0, 0);
        WinGdi::CombineRgn(childPart, region, nullptr, WinGdi::RGN_COPY);
        WinGdi::OffsetRgn(childPart, dx, dy);
        AddToUpdate(child, childPart, erase, allChildren, noChildren);
        WinGdi::DeleteObject(childPart);
    }
}

// Marks the window for painting with `part` (client coordinates, not empty) added to
// its update region.
void MarkUpdate(Window& w, const RECT& part, HRGN region, bool erase)
{
    if (w.update == nullptr)
        w.update = WinGdi::CreateRectRgn(0, 0, 0, 0);
    if (region != nullptr)
        WinGdi::CombineRgn(w.update, w.update, region, WinGdi::RGN_OR);
    else
        WinGdi::CombineRgnWithRect(w.update, part, WinGdi::RGN_OR);
    w.updatePending = true;
    w.erase = w.erase || erase;
    MarkNeedsPaint(w);
}

bool UpdatesChildren(const Window& w, bool allChildren, bool noChildren)
{
    return !noChildren && (allChildren || (w.style & WS_CLIPCHILDREN) == 0);
}

// Adds `region` (the window's client coordinates; null for the whole client area) to
// the update region of the window and, unless it clips them, of its children.
void AddToUpdate(HWND handle, HRGN region, bool erase, bool allChildren, bool noChildren)
{
    Window* w = FindWindow(handle);
    if (w == nullptr || w->messageOnly || !IsVisibleChain(*w))
        return;
    RECT client = ClientRectOf(*w);
    HRGN part = WinGdi::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    if (region != nullptr)
        WinGdi::CombineRgn(part, part, region, WinGdi::RGN_AND);
    RECT box{};
    const int kind = WinGdi::GetRgnBox(part, &box);
    if (kind > WinGdi::NULLREGION)
    {
        MarkUpdate(*w, box, part, erase);
        // A rectangle goes on to the children as one: no region object for each.
        if (UpdatesChildren(*w, allChildren, noChildren))
            AddToChildrenUpdate(*w, kind == WinGdi::SIMPLEREGION ? nullptr : part, box, erase, allChildren,
                                noChildren);
    }
    else if (ScrollBarsTouched(*w, region))
    {
        // Only the bars beside the client area: a paint redraws them.
        w->internalPaint = true;
        MarkNeedsPaint(*w);
    }
    WinGdi::DeleteObject(part);
}

// AddToUpdate for a rectangle (client coordinates, not empty), as its children get it.
void AddRectToUpdate(HWND handle, const RECT& area, bool erase, bool allChildren, bool noChildren)
{
    Window* w = FindWindow(handle);
    if (w == nullptr || w->messageOnly || !IsVisibleChain(*w))
        return;
    RECT client = ClientRectOf(*w);
    const RECT part = IntersectionOf(client, area);
    if (!IsEmptyRect(part))
    {
        MarkUpdate(*w, part, nullptr, erase);
        if (UpdatesChildren(*w, allChildren, noChildren))
            AddToChildrenUpdate(*w, nullptr, part, erase, allChildren, noChildren);
        return;
    }
    if ((w->style & (WS_VSCROLL | WS_HSCROLL)) == 0)
        return;
    HRGN region = WinGdi::CreateRectRgn(area.left, area.top, area.right, area.bottom);
    if (ScrollBarsTouched(*w, region))
    {
        // Only the bars beside the client area: a paint redraws them.
        w->internalPaint = true;
        MarkNeedsPaint(*w);
    }
    WinGdi::DeleteObject(region);
}

void RemoveFromUpdate(HWND handle, HRGN region, bool children)
{
    Window* w = FindWindow(handle);
    if (w == nullptr)
        return;
    if (w->update != nullptr)
    {
        if (region == nullptr)
            WinGdi::SetRectRgn(w->update, 0, 0, 0, 0);
        else
            WinGdi::CombineRgn(w->update, w->update, region, WinGdi::RGN_DIFF);
        w->updatePending = !RegionIsEmpty(w->update);
        if (!w->updatePending)
            w->erase = false;
    }
    w->internalPaint = false;
    if (!children)
        return;
    POINT origin = ClientOriginOnScreen(*w);
    for (HWND child : w->children)
    {
        Window* c = FindWindow(child);
        if (c == nullptr)
            continue;
        if (region == nullptr)
        {
            RemoveFromUpdate(child, nullptr, true);
            continue;
        }
        POINT childOrigin = ClientOriginOnScreen(*c);
        HRGN childPart = WinGdi::CreateRectRgn(0, 0, 0, 0);
        WinGdi::CombineRgn(childPart, region, nullptr, WinGdi::RGN_COPY);
        WinGdi::OffsetRgn(childPart, origin.x - childOrigin.x, origin.y - childOrigin.y);
        RemoveFromUpdate(child, childPart, true);
        WinGdi::DeleteObject(childPart);
    }
}

HRGN RegionFromRect(const RECT* rect)
{
    return rect != nullptr ? WinGdi::CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

} // namespace

// Invalidation ------------------------------------------------------------------------------

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags)
{
    {
        LayerGuard layer(LayerLock());
        if (FindWindow(window) == nullptr)
            return FALSE;
        HRGN area = region;
        HRGN owned = nullptr;
        if (area == nullptr && rect != nullptr)
            area = owned = RegionFromRect(rect);
        bool allChildren = (flags & RDW_ALLCHILDREN) != 0;
        bool noChildren = (flags & RDW_NOCHILDREN) != 0;
        if ((flags & RDW_INVALIDATE) != 0)
            AddToUpdate(window, area, (flags & RDW_ERASE) != 0, allChildren, noChildren);
        if ((flags & RDW_INTERNALPAINT) != 0)
            if (Window* w = FindWindow(window))
            {
                w->internalPaint = true;
                MarkNeedsPaint(*w);
            }
        if ((flags & RDW_VALIDATE) != 0)
            RemoveFromUpdate(window, area, allChildren);
        if (owned != nullptr)
            WinGdi::DeleteObject(owned);
    }
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) != 0)
        UpdateWindow(window);
    return TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase)
{
    bool sendErase = false;
    int kind = WinGdi::ERROR;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr || region == nullptr)
            return WinGdi::ERROR;
        if (w->update == nullptr)
        {
            WinGdi::SetRectRgn(region, 0, 0, 0, 0);
            return WinGdi::NULLREGION;
        }
        kind = WinGdi::CombineRgn(region, w->update, nullptr, WinGdi::RGN_COPY);
        sendErase = erase && w->erase;
    }
    if (sendErase)
    {
        HDC dc = GetDC(window);
        if (dc != nullptr)
        {
            if (SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0)
            {
                LayerGuard layer(LayerLock());
                if (Window* w = FindWindow(window))
                    w->erase = false;
            }
            ReleaseDC(window, dc);
        }
    }
    return kind;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase)
{
    HRGN region = WinGdi::CreateRectRgn(0, 0, 0, 0);
    int kind = GetUpdateRgn(window, region, erase);
    RECT box{};
    if (kind > WinGdi::NULLREGION)
        WinGdi::GetRgnBox(region, &box);
    WinGdi::DeleteObject(region);
    if (rect != nullptr)
        *rect = box;
    return kind > WinGdi::NULLREGION ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    DWORD threadId = 0;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr)
            return FALSE;
        threadId = w->threadId;
    }
    ThreadQueue& queue = CurrentQueue();
    // Each window once: a procedure that does not validate must not hang the caller.
    std::vector<HWND> painted;
    for (;;)
    {
        HWND next = FindWindowToPaint(queue, window);
        if (next == nullptr || std::find(painted.begin(), painted.end(), next) != painted.end())
            break;
        painted.push_back(next);
        SendMessageA(next, WM_PAINT, 0, 0);
    }
    PresentDirty(threadId);
    return TRUE;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect)
{
    std::vector<HWND> children;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr)
            return FALSE;
        RECT area = ClientRectOf(*w);
        if (scrollRect != nullptr)
            area = IntersectionOf(area, *scrollRect);
        if (clipRect != nullptr)
            area = IntersectionOf(area, *clipRect);
        if (IsEmptyRect(area))
            return TRUE;
        // The pixels, inside the top-level's back buffer.
        Window* top = FindWindow(TopLevelOf(window));
        if (top != nullptr && !top->backBuffer.empty())
        {
            POINT origin = ClientOriginOnScreen(*w);
            POINT topOrigin = ClientOriginOnScreen(*top);
            RECT inBuffer{area.left + origin.x - topOrigin.x, area.top + origin.y - topOrigin.y,
                          area.right + origin.x - topOrigin.x, area.bottom + origin.y - topOrigin.y};
            inBuffer = IntersectionOf(inBuffer, RECT{0, 0, top->bufferWidth, top->bufferHeight});
            RECT target{inBuffer.left + dx, inBuffer.top + dy, inBuffer.right + dx, inBuffer.bottom + dy};
            target = IntersectionOf(target, inBuffer);
            if (!IsEmptyRect(target))
            {
                int width = target.right - target.left;
                auto row = [&](int y) { return top->backBuffer.data() + std::size_t(y) * std::size_t(top->bufferWidth); };
                // Rows are copied in the order that never reads a row already overwritten.
                if (dy > 0)
                    for (int y = target.bottom - 1; y >= target.top; --y)
                        std::memmove(row(y) + target.left, row(y - dy) + target.left - dx,
                                     std::size_t(width) * sizeof(std::uint32_t));
                else
                    for (int y = target.top; y < target.bottom; ++y)
                        std::memmove(row(y) + target.left, row(y - dy) + target.left - dx,
                                     std::size_t(width) * sizeof(std::uint32_t));
                UnionRect(top->dirty, target);
            }
        }
        // The invalid part moves with the pixels; what the move uncovered is invalid.
        HRGN areaRegion = WinGdi::CreateRectRgn(area.left, area.top, area.right, area.bottom);
        if (w->update != nullptr)
        {
            HRGN moved = WinGdi::CreateRectRgn(0, 0, 0, 0);
            WinGdi::CombineRgn(moved, w->update, areaRegion, WinGdi::RGN_AND);
            WinGdi::CombineRgn(w->update, w->update, areaRegion, WinGdi::RGN_DIFF);
            WinGdi::OffsetRgn(moved, dx, dy);
            WinGdi::CombineRgn(moved, moved, areaRegion, WinGdi::RGN_AND);
            WinGdi::CombineRgn(w->update, w->update, moved, WinGdi::RGN_OR);
            WinGdi::DeleteObject(moved);
            w->updatePending = !RegionIsEmpty(w->update);
        }
        HRGN covered = WinGdi::CreateRectRgn(area.left + dx, area.top + dy, area.right + dx, area.bottom + dy);
        HRGN uncovered = WinGdi::CreateRectRgn(0, 0, 0, 0);
        WinGdi::CombineRgn(uncovered, areaRegion, covered, WinGdi::RGN_DIFF);
        AddToUpdate(window, uncovered, true, false, true);
        WinGdi::DeleteObject(uncovered);
        WinGdi::DeleteObject(covered);
        WinGdi::DeleteObject(areaRegion);
        if (scrollRect == nullptr)
            children = w->children;
    }
    for (HWND child : children)
    {
        RECT rect;
        {
            LayerGuard layer(LayerLock());
            Window* c = FindWindow(child);
            if (c == nullptr)
                continue;
            rect = c->rect;
        }
        SetWindowPos(child, nullptr, rect.left + dx, rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    return TRUE;
}

} // namespace Orvel::WinUi
