// Update regions, painting into the top-levels' 32-bit back buffers through the
// drawing seam's DCs, presentation, and brushes.

#include "platform/winui/queue/backend.h"
#include "platform/winui/windows/internal.h"
#include "platform/wingdi/RectsRegion.h"

#include <algorithm>
#include <cstring>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RECT IntersectionOf(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool RectsOverlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void UnionRect(RECT& into, const RECT& r)
{
    if (IsEmptyRect(r))
        return;
    if (IsEmptyRect(into))
    {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

bool RegionIsEmpty(HRGN region)
{
    RECT box;
    return region == nullptr || WinGdi::GetRgnBox(region, &box) <= WinGdi::NULLREGION;
}

std::uint64_t g_paintOrderEpoch = 1; // under the layer lock
std::uint64_t g_childGeometryEpoch = 1; // under the layer lock

void MarkNeedsPaint(Window& w)
{
    PaintOrderChanged();
    if (w.queue == nullptr)
        return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(w.queue->mutex);
        // A queue that knows it has painting to do, and is not waiting, needs no second
        // wake-up: a frame that invalidates 200 windows writes the eventfd once.
        wake = !w.queue->needsPaint || w.queue->waiting;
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

// The children's boxes of `parent`, made again when the tree's geometry changed since.
const std::vector<Window::SChildBox>& ChildBoxesOf(Window& parent)
{
    if (parent.childBoxesEpoch == g_childGeometryEpoch)
        return parent.childBoxes;
    parent.childBoxes.clear();
    parent.childBoxes.reserve(parent.children.size());
    for (HWND child : parent.children)
        if (const Window* c = FindWindow(child))
            parent.childBoxes.push_back({child, c->rect, (c->style & WS_VISIBLE) != 0});
    parent.childBoxesEpoch = g_childGeometryEpoch;
    return parent.childBoxes;
}

// The boxes of the visible siblings in front of `child` that overlap its rectangle,
// made again when the tree's geometry changed since (the same epoch as the boxes).
const std::vector<RECT>& FrontSiblingsOf(Window& child, Window& parent)
{
    if (child.frontSiblingsEpoch == g_childGeometryEpoch)
        return child.frontSiblings;
    child.frontSiblings.clear();
    const RECT& own = child.rect;
    for (const Window::SChildBox& sibling : ChildBoxesOf(parent))
    {
        if (sibling.handle == child.handle)
            break;
        if (sibling.visible && RectsOverlap(sibling.rect, own))
            child.frontSiblings.push_back(sibling.rect);
    }
    child.frontSiblingsEpoch = g_childGeometryEpoch;
    return child.frontSiblings;
}

// Limits `region` (client coordinates) to the part of the window's client area that
// can be seen: clipped by every ancestor's client area, less its children with
// WS_CLIPCHILDREN and less the siblings in front of it with WS_CLIPSIBLINGS.
void ClipToVisible(Window& w, HRGN region)
{
    // The client area within every ancestor's is a rectangle: found first, so that only
    // windows that reach into it cut anything.
    POINT origin = ClientOriginOnScreen(w);
    RECT bounds = ClientRectOf(w);
    for (const Window* current = &w; (current->style & WS_CHILD) != 0 && current->parent != nullptr;)
    {
        const Window* parent = FindWindow(current->parent);
        if (parent == nullptr)
            break;
        POINT parentOrigin = ClientOriginOnScreen(*parent);
        RECT parentClient = ClientRectOf(*parent);
        bounds = IntersectionOf(bounds, RECT{parentOrigin.x - origin.x, parentOrigin.y - origin.y,
                                             parentOrigin.x - origin.x + parentClient.right,
                                             parentOrigin.y - origin.y + parentClient.bottom});
        current = parent;
    }
    // Regions take the corners in any order: an empty intersection must stay empty.
    if (IsEmptyRect(bounds))
    {
        WinGdi::SetRectRgn(region, 0, 0, 0, 0);
        return;
    }
    if (WinGdi::CombineRgnWithRect(region, bounds, WinGdi::RGN_AND) <= WinGdi::NULLREGION)
        return;
    // Everything that cuts, taken out at once: removing 200 children one by one costs a
    // region operation each on an ever more complex region.
    std::vector<RECT> cuts;
    auto cut = [&](const RECT& r) {
        if (RectsOverlap(r, bounds))
            cuts.push_back(r);
    };
    // A sibling that misses the window's rectangle misses its visible part too: that
    // lies within the client area, which lies within the rectangle.
    for (Window* current = &w; (current->style & WS_CHILD) != 0 && current->parent != nullptr;)
    {
        Window* parent = FindWindow(current->parent);
        if (parent == nullptr)
            break;
        if ((current->style & WS_CLIPSIBLINGS) != 0)
        {
            POINT parentOrigin = ClientOriginOnScreen(*parent);
            const int dx = parentOrigin.x - origin.x;
            const int dy = parentOrigin.y - origin.y;
            for (const RECT& sibling : FrontSiblingsOf(*current, *parent))
                cut(RECT{sibling.left + dx, sibling.top + dy, sibling.right + dx, sibling.bottom + dy});
        }
        current = parent;
    }
    if ((w.style & WS_CLIPCHILDREN) != 0)
        for (const Window::SChildBox& child : ChildBoxesOf(w))
            if (child.visible)
                cut(child.rect);
    if (cuts.size() == 1)
    {
        WinGdi::CombineRgnWithRect(region, cuts.front(), WinGdi::RGN_DIFF);
    }
    else if (!cuts.empty())
    {
        HRGN covered = WinGdi::CreateRectsRgn(cuts.data(), int(cuts.size()));
        WinGdi::CombineRgn(region, region, covered, WinGdi::RGN_DIFF);
        WinGdi::DeleteObject(covered);
    }
}

// The part of the window's client area that can be seen, in its client coordinates.
HRGN VisibleRegion(Window& w)
{
    RECT client = ClientRectOf(w);
    HRGN visible = WinGdi::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    ClipToVisible(w, visible);
    return visible;
}

int ReleaseWindowDC(HWND, HDC dc)
{
    auto bitmap = static_cast<HBITMAP>(WinGdi::GetCurrentObject(dc, WinGdi::OBJ_BITMAP));
    WinGdi::DeleteDC(dc);
    if (bitmap != nullptr)
        WinGdi::DeleteObject(bitmap);
    return 1;
}

// A DC whose device space is the window's client space, over the top-level's back
// buffer, limited to `area` (client coordinates, taken over by the DC's system region).
HDC MakeWindowDC(HWND handle, Window& w, HRGN area)
{
    HWND topHandle = TopLevelOf(handle);
    Window* top = FindWindow(topHandle);
    if (top == nullptr || top->messageOnly)
        return nullptr;
    ResizeBackBuffer(*top);
    if (top->bufferWidth <= 0 || top->bufferHeight <= 0)
        return nullptr;
    POINT topOrigin = ClientOriginOnScreen(*top);
    POINT origin = ClientOriginOnScreen(w);
    int ox = origin.x - topOrigin.x;
    int oy = origin.y - topOrigin.y;
    // The bitmap starts at the client origin where it lies inside the buffer; a client
    // origin left of or above the buffer is made up by the viewport origin.
    int bx = std::clamp(ox, 0, top->bufferWidth - 1);
    int by = std::clamp(oy, 0, top->bufferHeight - 1);
    int width = top->bufferWidth - bx;
    int height = top->bufferHeight - by;
    std::uint32_t* bits = top->backBuffer.data() + std::size_t(by) * std::size_t(top->bufferWidth) + std::size_t(bx);
    HBITMAP bitmap = WinGdi::CreateBitmapOverMemory(width, height, top->bufferWidth * 4, bits);
    HDC dc = WinGdi::CreateCompatibleDC(nullptr);
    if (bitmap == nullptr || dc == nullptr)
    {
        if (dc != nullptr)
            WinGdi::DeleteDC(dc);
        if (bitmap != nullptr)
            WinGdi::DeleteObject(bitmap);
        return nullptr;
    }
    WinGdi::SelectObject(dc, bitmap);
    int shiftX = ox - bx;
    int shiftY = oy - by;
    if (shiftX != 0 || shiftY != 0)
    {
        WinGdi::SetViewportOrgEx(dc, shiftX, shiftY, nullptr);
        WinGdi::OffsetRgn(area, shiftX, shiftY);
    }
    WinGdi::SetDCSystemRegion(dc, area);
    WinGdi::SetDCWindow(dc, handle, &ReleaseWindowDC);
    // What is drawn here is shown when the paint batch ends.
    RECT box;
    if (WinGdi::GetRgnBox(area, &box) > WinGdi::NULLREGION)
    {
        box.left += bx;
        box.right += bx;
        box.top += by;
        box.bottom += by;
        UnionRect(top->dirty, box);
    }
    return dc;
}

} // namespace

// Shared helpers ------------------------------------------------------------------------

void Detail::PaintOrderChanged()
{
    ++g_paintOrderEpoch;
}

void Detail::ChildGeometryChanged()
{
    ++g_childGeometryEpoch;
}

HWND Detail::FindWindowToPaint(ThreadQueue& queue, HWND filter)
{
    LayerGuard layer(LayerLock());
    auto due = [&](HWND handle)
    {
        Window* w = FindWindow(handle);
        return w != nullptr && w->threadId == queue.threadId && (w->internalPaint || w->updatePending);
    };
    if (queue.paintEpoch != g_paintOrderEpoch)
    {
        // Parents before children: a pre-order walk from the top-levels. Painting only
        // takes windows off the list; anything that adds one or reorders the tree
        // changes the epoch and the list is made again.
        queue.paintOrder.clear();
        queue.paintNext = 0;
        queue.paintEpoch = g_paintOrderEpoch;
        std::vector<HWND> stack;
        const auto& order = TopLevelOrder();
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            stack.push_back(*it);
        while (!stack.empty())
        {
            HWND handle = stack.back();
            stack.pop_back();
            Window* w = FindWindow(handle);
            if (w == nullptr || w->threadId != queue.threadId)
                continue;
            if (w->internalPaint || w->updatePending)
                queue.paintOrder.push_back(handle);
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
                stack.push_back(*it);
        }
    }
    while (queue.paintNext < queue.paintOrder.size() && !due(queue.paintOrder[queue.paintNext]))
        ++queue.paintNext;
    for (std::size_t i = queue.paintNext; i < queue.paintOrder.size(); ++i)
    {
        HWND handle = queue.paintOrder[i];
        if ((filter == nullptr || handle == filter || IsChild(filter, handle)) && due(handle))
            return handle;
    }
    return nullptr;
}

void Detail::PresentDirty(DWORD threadId)
{
    std::vector<std::pair<HWND, RECT>> dirty;
    {
        LayerGuard layer(LayerLock());
        for (HWND top : TopLevelOrder())
        {
            Window* w = FindWindow(top);
            if (w == nullptr || w->threadId != threadId || IsEmptyRect(w->dirty))
                continue;
            dirty.emplace_back(top, w->dirty);
            w->dirty = RECT{};
        }
    }
    for (const auto& [window, rect] : dirty)
        GetDisplayBackend().Present(window, rect);
}

void Detail::FreePaintState(Window& w)
{
    if (w.update != nullptr)
        WinGdi::DeleteObject(w.update);
    w.update = nullptr;
    w.updatePending = false;
    w.backBuffer.Release();
    w.bufferWidth = w.bufferHeight = 0;
}

void Detail::ResizeBackBuffer(Window& w)
{
    if ((w.style & WS_CHILD) != 0 || w.messageOnly)
        return;
    RECT client = ClientRectOf(w);
    if (client.right == w.bufferWidth && client.bottom == w.bufferHeight)
        return;
    w.bufferWidth = client.right;
    w.bufferHeight = client.bottom;
    if (!w.backBuffer.Reset(std::size_t(w.bufferWidth) * std::size_t(w.bufferHeight),
                            GetDisplayBackend().PresentsFromSharedMemory()))
        w.bufferWidth = w.bufferHeight = 0;
    w.dirty = RECT{};
}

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

// Painting ------------------------------------------------------------------------------

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (paint == nullptr)
        return nullptr;
    *paint = PAINTSTRUCT{};
    HDC dc = nullptr;
    bool erase = false;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr)
            return nullptr;
        // BeginPaint validates the whole update region: what of it can be seen is
        // worked out in place and handed to the DC, then the region is emptied.
        HRGN owned = w->update == nullptr ? WinGdi::CreateRectRgn(0, 0, 0, 0) : nullptr;
        HRGN area = owned != nullptr ? owned : w->update;
        ClipToVisible(*w, area);
        erase = w->erase;
        w->updatePending = false;
        w->erase = false;
        w->internalPaint = false;
        WinGdi::GetRgnBox(area, &paint->rcPaint);
        PaintScrollBars(*w);
        dc = MakeWindowDC(window, *w, area);
        if (owned != nullptr)
            WinGdi::DeleteObject(owned);
        else
            WinGdi::SetRectRgn(w->update, 0, 0, 0, 0);
    }
    if (dc == nullptr)
        return nullptr;
    paint->hdc = dc;
    paint->fErase = TRUE;
    if (erase && SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0)
        paint->fErase = FALSE;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr || paint->hdc == nullptr)
        return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window)
{
    if (window == nullptr)
        return WinGdi::CreateDisplayDC();
    LayerGuard layer(LayerLock());
    Window* w = FindOwnWindow(window);
    if (w == nullptr)
        return nullptr;
    HRGN area = VisibleRegion(*w);
    HDC dc = MakeWindowDC(window, *w, area);
    WinGdi::DeleteObject(area);
    return dc;
}

// Brushes -------------------------------------------------------------------------------

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index > 30)
        return nullptr;
    LayerGuard layer(LayerLock());
    static auto* brushes = new std::array<HBRUSH, 31>{};
    HBRUSH& brush = (*brushes)[std::size_t(index)];
    if (brush == nullptr)
        brush = CreateSolidBrush(GetSysColor(index));
    return brush;
}

BOOL DeleteBrush(HBRUSH brush)
{
    for (int index = 0; index <= 30; ++index)
        if (brush == GetSysColorBrush(index))
            return FALSE; // system brushes stay
    return WinGdi::DeleteObject(brush);
}

HBRUSH ResolveClassBrush(HBRUSH background)
{
    auto value = reinterpret_cast<std::uintptr_t>(background);
    if (value > 0 && value <= 31)
        return GetSysColorBrush(int(value - 1));
    return background;
}

} // namespace Orvel::WinUi
