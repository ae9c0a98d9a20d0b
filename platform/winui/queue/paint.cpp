// Painting into the top-levels' 32-bit back buffers through the drawing seam's DCs:
// what of a window can be seen, window DCs, the order windows paint in, presentation,
// back buffers and brushes. Update regions are kept in invalidation.cpp.

#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/paint_rects.h"
#include "platform/winui/windows/internal.h"
#include "platform/wingdi/RectsRegion.h"
#include "platform/wingdi/WindowDCs.h"

#include <algorithm>
#include <array>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

std::uint64_t g_paintOrderEpoch = 1; // under the layer lock
std::uint64_t g_childGeometryEpoch = 1; // under the layer lock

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

// Window DCs with their bitmaps, handed out again once released (as Win32 hands out
// its common DCs): a frame of 200 child windows then paints through one DC and one
// bitmap object instead of adding and removing two handles of the drawing seam's
// table for each child. A DC taken while another is out (GetDC inside a paint) is a
// second one. Any thread may take and release them; like the layer's other tables the
// pool is never destroyed.
class CWindowDCPool
{
public:
    // A DC with a 32-bit bitmap over `bits` selected; null when none can be made.
    HDC Acquire(int width, int height, int stride, std::uint32_t* bits)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SWindowDC taken;
        if (!m_free.empty())
        {
            taken = m_free.back();
            m_free.pop_back();
            // A kept DC that a second ReleaseDC deleted (its handle perhaps re-used since)
            // no longer holds our bitmap: only the bitmap is ours to drop.
            if (WinGdi::GetCurrentObject(taken.dc, WinGdi::OBJ_BITMAP) != taken.bitmap)
            {
                WinGdi::DeleteObject(taken.bitmap);
                taken = SWindowDC{};
            }
            else if (WinGdi::RetargetBitmapOverMemory(taken.bitmap, width, height, stride, bits) == FALSE)
            {
                Delete(taken);
                taken = SWindowDC{};
            }
        }
        if (taken.dc == nullptr)
        {
            taken.bitmap = WinGdi::CreateBitmapOverMemory(width, height, stride, bits);
            taken.dc = WinGdi::CreateCompatibleDC(nullptr);
            if (taken.bitmap == nullptr || taken.dc == nullptr ||
                WinGdi::SelectObject(taken.dc, taken.bitmap) == nullptr)
            {
                Delete(taken);
                return nullptr;
            }
        }
        m_out.push_back(taken);
        return taken.dc;
    }

    // Takes back a DC that Acquire handed out, in a fresh DC's state; false for any
    // other DC.
    bool Release(HDC dc)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto out = std::find_if(m_out.begin(), m_out.end(), [dc](const SWindowDC& d) { return d.dc == dc; });
        if (out == m_out.end())
            return false;
        const SWindowDC back = *out;
        m_out.erase(out);
        // A bitmap the painter selected and left there is the painter's: ours goes back.
        // A DC deleted meanwhile (its handle perhaps re-used) is not ours to keep.
        if (WinGdi::GetCurrentObject(dc, WinGdi::OBJ_BITMAP) != back.bitmap &&
            WinGdi::SelectObject(dc, back.bitmap) == nullptr)
        {
            WinGdi::DeleteObject(back.bitmap);
            return true;
        }
        if (m_free.size() < kKept && WinGdi::ResetDCState(dc) != FALSE)
            m_free.push_back(back);
        else
            Delete(back);
        return true;
    }

private:
    struct SWindowDC
    {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
    };
    static constexpr std::size_t kKept = 4;
    std::mutex m_mutex;
    std::vector<SWindowDC> m_out;
    std::vector<SWindowDC> m_free;

    static void Delete(const SWindowDC& d)
    {
        if (d.dc != nullptr)
            WinGdi::DeleteDC(d.dc);
        if (d.bitmap != nullptr)
            WinGdi::DeleteObject(d.bitmap);
    }
};

CWindowDCPool& WindowDCs()
{
    static auto* pool = new CWindowDCPool;
    return *pool;
}

int ReleaseWindowDC(HWND, HDC dc)
{
    if (WindowDCs().Release(dc))
        return 1;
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
    HDC dc = WindowDCs().Acquire(width, height, top->bufferWidth * 4, bits);
    if (dc == nullptr)
        return nullptr;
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
