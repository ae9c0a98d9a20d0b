// Device contexts: selection, saved states, viewport origin, clipping, and the pixel
// operations that go through a DC.

#include "platform/wingdi/GdiObjects.h"
#include "platform/wingdi/WindowDCs.h"

#include <algorithm>
#include <cstring>

namespace Orvel::WinGdi
{
using namespace Detail;

namespace Detail
{

// A fresh DC starts on the shared stock bitmap, so the first bitmap selected into it has a
// previous handle to return.
CDCObject::CDCObject() : bitmap(StockBitmap())
{
    if (CBitmapObject* stock = AsBitmap(bitmap))
        stock->selectedInto = nullptr; // the stock bitmap belongs to every fresh DC at once
}

// Frees the bitmap for selection into another DC. The mark is cleared only if it still names this
// DC. Here and in Select it is the object's address, while SelectObject compares it with a handle,
// so a DC's handle must equal its address.
CDCObject::~CDCObject()
{
    CBitmapObject* selected = AsBitmap(bitmap);
    if (selected != nullptr && !selected->stock && selected->selectedInto == reinterpret_cast<HDC>(this))
        selected->selectedInto = nullptr;
}

// Null for a display DC and also when the selected bitmap has been deleted, so callers must test
// the result before touching pixels.
CBitmapObject* CDCObject::Bitmap() const
{
    return display ? nullptr : AsBitmap(bitmap);
}

// Takes device coordinates. A region that is absent sets no limit, and the bitmap's edges are not
// tested here: GetPixel and SetPixel check those first.
bool CDCObject::MayDraw(int x, int y) const
{
    if (clip && !pixman_region32_contains_point(&clip->region, x, y, nullptr))
        return false;
    if (system && !pixman_region32_contains_point(&system->region, x, y, nullptr))
        return false;
    return true;
}

} // namespace Detail

namespace
{

HDC Register(CDCObject* dc)
{
    return static_cast<HDC>(RegisterGdiObject(dc));
}

// The DC's clip, made when it had none: the whole bitmap (GDI clips to the surface).
CRegionObject& EnsureClip(CDCObject& dc)
{
    if (!dc.clip)
    {
        dc.clip = std::make_unique<CRegionObject>();
        const CBitmapObject* bitmap = dc.Bitmap();
        const int w = bitmap != nullptr ? bitmap->width : kMaxBitmapSide;
        const int h = bitmap != nullptr ? bitmap->height : kMaxBitmapSide;
        // The new object already holds an initialised region, which is released before init_rect
        // sets it up again.
        pixman_region32_fini(&dc.clip->region);
        pixman_region32_init_rect(&dc.clip->region, 0, 0, unsigned(w), unsigned(h));
    }
    return *dc.clip;
}

// Describes the clip alone, without the system region. A DC with no clip counts as one rectangle.
int ClipComplexity(const CDCObject& dc)
{
    if (!dc.clip)
        return SIMPLEREGION;
    const int count = pixman_region32_n_rects(&dc.clip->region);
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The old mark is cleared before the new one is set, so selecting the bitmap that is already
// selected leaves it marked. Stock bitmaps are never marked, because many DCs share them.
void Select(CDCObject& dc, HBITMAP handle)
{
    CBitmapObject* old = AsBitmap(dc.bitmap);
    if (old != nullptr && !old->stock && old->selectedInto == reinterpret_cast<HDC>(&dc))
        old->selectedInto = nullptr;
    dc.bitmap = handle;
    CBitmapObject* now = AsBitmap(handle);
    if (now != nullptr && !now->stock)
        now->selectedInto = reinterpret_cast<HDC>(&dc);
}

} // namespace

HDC CreateCompatibleDC(HDC reference)
{
    // The reference is checked for validity and nothing is taken from it; null is accepted as
    // well.
    if (reference != nullptr && AsDC(reference) == nullptr)
        return nullptr;
    return Register(new CDCObject);
}

HDC CreateDisplayDC()
{
    auto* dc = new CDCObject;
    // The flag makes Bitmap() return null and SelectObject refuse bitmaps, although the DC still
    // holds the stock bitmap's handle.
    dc->display = true;
    return Register(dc);
}

BOOL DeleteDC(HDC dc)
{
    // The type check keeps a bitmap, font or region handle from being destroyed through this call.
    if (AsDC(dc) == nullptr)
        return FALSE;
    return DestroyObject(dc) ? TRUE : FALSE;
}

// Finds the kind of object by trying each type in turn. Bitmaps and fonts return the handle they
// replace, a region returns the clip's complexity, and any other object gives null.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return nullptr;
    if (CBitmapObject* bitmap = AsBitmap(object))
    {
        if (dc->display)
            return nullptr;
        // The mark counts only while it names a live DC, so one left by a DC that no longer exists
        // does not block the bitmap.
        if (!bitmap->stock && bitmap->selectedInto != nullptr && bitmap->selectedInto != handle &&
            AsDC(bitmap->selectedInto) != nullptr)
            return nullptr; // one DC at a time, as in GDI
        HGDIOBJ previous = dc->bitmap;
        Select(*dc, static_cast<HBITMAP>(object));
        return previous;
    }
    if (AsFont(object) != nullptr)
    {
        HGDIOBJ previous = dc->font;
        dc->font = static_cast<HFONT>(object);
        return previous;
    }
    if (CRegionObject* region = AsRegion(object))
    {
        // The region is copied into the clip, so the caller still owns it and may change or delete
        // it afterwards.
        SelectClipRgn(handle, static_cast<HRGN>(object));
        (void)region;
        return reinterpret_cast<HGDIOBJ>(std::intptr_t(ClipComplexity(*dc)));
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return nullptr;
    if (type == OBJ_BITMAP)
        return dc->display ? nullptr : dc->bitmap;
    if (type == OBJ_FONT)
        return dc->font;
    return nullptr;
}

// Ties the DC to a window and to the function that ReleaseDC will call for it. With a null
// function ReleaseDC deletes the DC.
void SetDCWindow(HDC handle, HWND window, DCReleaseFunction release)
{
    if (CDCObject* dc = AsDC(handle))
    {
        dc->window = window;
        dc->release = release;
    }
}

// Returns a DC to its starting state for reuse, with black text on white, no clip, no system
// region, no saved states and no window. The selected bitmap is the exception: it stays in place.
BOOL ResetDCState(HDC handle)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || dc->display)
        return FALSE;
    dc->origin = POINT{};
    dc->clip.reset();
    dc->system.reset();
    dc->saved.clear();
    dc->font = nullptr;
    dc->textColour = 0;
    dc->backColour = 0xFFFFFF;
    dc->window = nullptr;
    dc->release = nullptr;
    return TRUE;
}

HWND WindowFromDC(HDC handle)
{
    CDCObject* dc = AsDC(handle);
    return dc != nullptr ? dc->window : nullptr;
}

int ReleaseDC(HWND window, HDC handle)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return 0;
    // The release function receives the window that the caller passed, not the one stored in the
    // DC. It decides what becomes of the DC, so nothing here touches the DC afterwards.
    if (dc->release != nullptr)
        return dc->release(window, handle);
    return DeleteDC(handle);
}

COLORREF SetTextColor(HDC handle, COLORREF colour)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return CLR_INVALID;
    COLORREF previous = dc->textColour;
    // With the top byte removed, a colour set here can never be mistaken for CLR_INVALID when it
    // is returned later.
    dc->textColour = colour & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC handle)
{
    CDCObject* dc = AsDC(handle);
    return dc != nullptr ? dc->textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF colour)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return CLR_INVALID;
    COLORREF previous = dc->backColour;
    dc->backColour = colour & 0xFFFFFF;
    return previous;
}

COLORREF GetBkColor(HDC handle)
{
    CDCObject* dc = AsDC(handle);
    return dc != nullptr ? dc->backColour : CLR_INVALID;
}

// Pushes a snapshot and returns the new depth, counted from 1, which RestoreDC accepts as its
// argument. The system region and the window are not part of the snapshot, so restoring leaves
// them alone.
int SaveDC(HDC handle)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return 0;
    SDCState state;
    state.origin = dc->origin;
    state.bitmap = dc->bitmap;
    state.font = dc->font;
    state.textColour = dc->textColour;
    state.backColour = dc->backColour;
    if (dc->clip)
    {
        state.clipped = true;
        // A copy, since later clip operations change the DC's own region in place.
        state.clip = std::make_unique<CRegionObject>();
        CopyRegion(&state.clip->region, &dc->clip->region);
    }
    dc->saved.push_back(std::move(state));
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int savedDC)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || savedDC == 0)
        return FALSE;
    const int depth = int(dc->saved.size());
    // With three saved states, -1 gives 3 + -1 + 1 = 3, the newest, and -3 gives 1, the oldest. A
    // positive value names the depth directly.
    const int target = savedDC < 0 ? depth + savedDC + 1 : savedDC; // depth to go back to
    if (target < 1 || target > depth)
        return FALSE;
    // Moved out before the stack shrinks, because the resize discards this state together with the
    // newer ones.
    SDCState state = std::move(dc->saved[std::size_t(target - 1)]);
    dc->saved.resize(std::size_t(target - 1));
    dc->origin = state.origin;
    dc->font = state.font;
    dc->textColour = state.textColour;
    dc->backColour = state.backColour;
    // A state saved without a clip holds null here, so restoring it removes a clip that was set
    // since.
    dc->clip = std::move(state.clip);
    // A bitmap deleted since the save is skipped, and the DC then keeps its present one.
    if (AsBitmap(state.bitmap) != nullptr)
        Select(*dc, state.bitmap);
    return TRUE;
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return FALSE;
    if (previous != nullptr)
        *previous = dc->origin;
    dc->origin = POINT{x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, POINT* origin)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || origin == nullptr)
        return FALSE;
    *origin = dc->origin;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, POINT* previous)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return FALSE;
    if (previous != nullptr)
        *previous = dc->origin;
    // The sum is clamped, so repeated offsets stop at a limit instead of overflowing.
    dc->origin.x = AddClamped(dc->origin.x, dx);
    dc->origin.y = AddClamped(dc->origin.y, dy);
    return TRUE;
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    CDCObject* dc = AsDC(handle);
    CBitmapObject* bitmap = dc != nullptr ? dc->Bitmap() : nullptr;
    if (bitmap == nullptr)
        return CLR_INVALID;
    const int dx = AddClamped(x, dc->origin.x), dy = AddClamped(y, dc->origin.y);
    // The bitmap's edges have to be tested as well, because a clip region may reach beyond them.
    if (dx < 0 || dy < 0 || dx >= bitmap->width || dy >= bitmap->height || !dc->MayDraw(dx, dy))
        return CLR_INVALID;
    const std::uint32_t argb = bitmap->ReadPixel(dx, dy);
    return RGB(BYTE(argb >> 16), BYTE(argb >> 8), BYTE(argb));
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    CDCObject* dc = AsDC(handle);
    CBitmapObject* bitmap = dc != nullptr ? dc->Bitmap() : nullptr;
    if (bitmap == nullptr)
        return CLR_INVALID;
    const int dx = AddClamped(x, dc->origin.x), dy = AddClamped(y, dc->origin.y);
    if (dx < 0 || dy < 0 || dx >= bitmap->width || dy >= bitmap->height || !dc->MayDraw(dx, dy))
        return CLR_INVALID;
    bitmap->WritePixel(dx, dy,
                       0xFF000000u | std::uint32_t(GetRValue(colour)) << 16 |
                           std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour));
    // Read back after writing, so the result is the colour the bitmap could hold, which at low
    // depths may differ from the one asked for.
    const std::uint32_t stored = bitmap->ReadPixel(dx, dy);
    return RGB(BYTE(stored >> 16), BYTE(stored >> 8), BYTE(stored));
}

// Copies pixels between two DCs, each with its own origin. The target's clip and system region
// limit the result; those of the source are not consulted. A copy that falls wholly outside either
// bitmap succeeds without drawing.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    CDCObject* to = AsDC(target);
    CDCObject* from = AsDC(source);
    if (to == nullptr || from == nullptr || rop != SRCCOPY)
        return FALSE;
    CBitmapObject* out = to->Bitmap();
    CBitmapObject* in = from->Bitmap();
    if (out == nullptr || in == nullptr)
        return FALSE;
    if (width <= 0 || height <= 0)
        return TRUE;
    // 64-bit sums, so that neither these additions nor the negations below can overflow.
    const std::int64_t ox = std::int64_t(x) + to->origin.x, oy = std::int64_t(y) + to->origin.y;
    const std::int64_t ix = std::int64_t(sourceX) + from->origin.x,
                       iy = std::int64_t(sourceY) + from->origin.y;
    // Rows and columns that exist on both sides.
    const std::int64_t left = std::max<std::int64_t>({0, -ox, -ix});
    // All four limits are relative to the blit's own corner. With x = -5, origin 0 and width 20,
    // ox is -5 and left becomes 5, so the copy starts at source column ix + 5 and target column 0.
    const std::int64_t top = std::max<std::int64_t>({0, -oy, -iy});
    const std::int64_t right = std::min<std::int64_t>({width, out->width - ox, in->width - ix});
    const std::int64_t bottom = std::min<std::int64_t>({height, out->height - oy, in->height - iy});
    if (left >= right || top >= bottom)
        return TRUE;
    // Compares the bitmaps, not the DCs, since both handles may lead to the same pixels.
    const bool overlapping = out == in;
    const std::int64_t columns = right - left;
    // A blit within one bitmap reads everything before writing anything.
    std::vector<std::uint32_t> copy;
    if (overlapping)
    {
        // The copy holds just the visible part, packed without gaps, so the pixel at row r and
        // column c is found at (r - top) * columns + (c - left).
        copy.resize(std::size_t(columns * (bottom - top)));
        for (std::int64_t r = top; r < bottom; ++r)
            in->ReadRow(int(ix + left), int(iy + r), copy.data() + std::size_t((r - top) * columns), int(columns));
    }
    // The target's rectangles that may be drawn (clip and system region), copied in
    // whole runs per row.
    pixman_region32_t area;
    // The clipping above keeps this rectangle inside the target bitmap, and intersecting can only
    // shrink it, so each box below is valid for WriteRow.
    pixman_region32_init_rect(&area, int(ox + left), int(oy + top), unsigned(columns), unsigned(bottom - top));
    if (to->clip)
        pixman_region32_intersect(&area, &area, &to->clip->region);
    if (to->system)
        pixman_region32_intersect(&area, &area, &to->system->region);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &count);
    std::vector<std::uint32_t> run;
    for (int b = 0; b < count; ++b)
    {
        const pixman_box32_t& box = boxes[b];
        const int runLength = box.x2 - box.x1;
        if (!overlapping)
            run.resize(std::size_t(runLength));
        for (int ty = box.y1; ty < box.y2; ++ty)
        {
            // Back to the blit's own row and column.
            const std::int64_t r = ty - oy, c = box.x1 - ox;
            const std::uint32_t* pixels = nullptr;
            if (overlapping)
                pixels = copy.data() + std::size_t((r - top) * columns + (c - left));
            else
            {
                // Reads exactly the columns that this box will draw, so hidden parts of the source
                // row cost nothing.
                in->ReadRow(int(ix + c), int(iy + r), run.data(), runLength);
                pixels = run.data();
            }
            out->WriteRow(box.x1, ty, pixels, runLength);
        }
    }
    pixman_region32_fini(&area);
    return TRUE;
}

// Returns 1 when the clip was copied, 0 when the DC has none and -1 for a bad handle. In the last
// two cases `region` keeps its old contents.
int GetClipRgn(HDC handle, HRGN region)
{
    CDCObject* dc = AsDC(handle);
    CRegionObject* out = AsRegion(region);
    if (dc == nullptr || out == nullptr)
        return -1;
    if (!dc->clip)
        return 0;
    CopyRegion(&out->region, &dc->clip->region);
    return 1;
}

int SelectClipRgn(HDC handle, HRGN region)
{
    return ExtSelectClipRgn(handle, region, RGN_COPY);
}

// Combines the DC's clip with a copy of `region` and returns the complexity of the result. The
// region is used as it stands, in device coordinates, without adding the origin.
int ExtSelectClipRgn(HDC handle, HRGN region, int mode)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return ERROR;
    CRegionObject* source = AsRegion(region);
    if (source == nullptr)
    {
        // A null region has a meaning only with RGN_COPY; a handle that is not a region is refused
        // in every mode.
        if (region != nullptr || mode != RGN_COPY)
            return ERROR;
        dc->clip.reset(); // null with RGN_COPY removes the clip
        return SIMPLEREGION;
    }
    if (mode == RGN_COPY)
    {
        dc->clip = std::make_unique<CRegionObject>();
        CopyRegion(&dc->clip->region, &source->region);
        return ClipComplexity(*dc);
    }
    // The other modes need something to combine with, so an unclipped DC starts from its whole
    // surface. RGN_DIFF with a small inner rectangle then leaves the surface with a hole in it.
    CRegionObject& clip = EnsureClip(*dc);
    switch (mode)
    {
    case RGN_AND:
        pixman_region32_intersect(&clip.region, &clip.region, &source->region);
        break;
    case RGN_OR:
        pixman_region32_union(&clip.region, &clip.region, &source->region);
        break;
    case RGN_DIFF:
        pixman_region32_subtract(&clip.region, &clip.region, &source->region);
        break;
    case RGN_XOR:
    {
        pixman_region32_t both;
        pixman_region32_init(&both);
        // Exclusive or is built as the union minus the intersection. The intersection has to be
        // taken first, because the union overwrites the clip.
        pixman_region32_intersect(&both, &clip.region, &source->region);
        pixman_region32_union(&clip.region, &clip.region, &source->region);
        pixman_region32_subtract(&clip.region, &clip.region, &both);
        pixman_region32_fini(&both);
        break;
    }
    default:
        return ERROR;
    }
    return ClipComplexity(*dc);
}

// Shared by IntersectClipRect and ExcludeClipRect. The clip is stored in device coordinates, so
// moving the origin later does not move a clip made here.
static int CombineClipWithRect(HDC handle, int left, int top, int right, int bottom, bool exclude)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return ERROR;
    // Logical to device coordinates.
    left = ClampCoordinate(std::int64_t(left) + dc->origin.x);
    right = ClampCoordinate(std::int64_t(right) + dc->origin.x);
    top = ClampCoordinate(std::int64_t(top) + dc->origin.y);
    bottom = ClampCoordinate(std::int64_t(bottom) + dc->origin.y);
    // An empty or inverted rectangle becomes an empty region: intersecting with it leaves nothing
    // to draw on, while excluding it changes nothing.
    pixman_region32_t rect;
    if (right > left && bottom > top)
        pixman_region32_init_rect(&rect, left, top, unsigned(right - left), unsigned(bottom - top));
    else
        pixman_region32_init(&rect);
    CRegionObject& clip = EnsureClip(*dc);
    if (exclude)
        pixman_region32_subtract(&clip.region, &clip.region, &rect);
    else
        pixman_region32_intersect(&clip.region, &clip.region, &rect);
    pixman_region32_fini(&rect);
    return ClipComplexity(*dc);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return CombineClipWithRect(dc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return CombineClipWithRect(dc, left, top, right, bottom, true);
}

// Stores a copy, so the caller keeps its region. This limit is held apart from the clip: selecting
// or removing a clip does not affect it, and drawing must satisfy both.
BOOL SetDCSystemRegion(HDC handle, HRGN region)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return FALSE;
    CRegionObject* source = AsRegion(region);
    if (source == nullptr)
    {
        dc->system.reset();
        return region == nullptr ? TRUE : FALSE;
    }
    dc->system = std::make_unique<CRegionObject>();
    CopyRegion(&dc->system->region, &source->region);
    return TRUE;
}

// Like GetClipRgn, but with the system region included and with the same -1, 0 and 1 results. The
// bitmap's bounds are not applied, so the region may extend past them.
int GetDCDrawingRegion(HDC handle, HRGN region)
{
    CDCObject* dc = AsDC(handle);
    CRegionObject* out = AsRegion(region);
    if (dc == nullptr || out == nullptr)
        return -1;
    if (!dc->clip && !dc->system)
        return 0;
    if (dc->clip && dc->system)
        pixman_region32_intersect(&out->region, &dc->clip->region, &dc->system->region);
    else
        CopyRegion(&out->region, dc->clip ? &dc->clip->region : &dc->system->region);
    return 1;
}

// Folds the system region into the clip, for code that looks at the clip alone. The system region
// itself stays set, so a second call changes nothing. A SaveDC made beforehand lets RestoreDC
// bring back the earlier clip.
int SelectDrawingRegionAsClip(HDC handle)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr)
        return -1;
    if (!dc->system)
        return dc->clip ? 1 : 0; // the clip alone limits drawing already
    if (dc->clip)
        pixman_region32_intersect(&dc->clip->region, &dc->clip->region, &dc->system->region);
    else
    {
        dc->clip = std::make_unique<CRegionObject>();
        CopyRegion(&dc->clip->region, &dc->system->region);
    }
    return 1;
}

// Gives the bounding box of what can be drawn, in logical coordinates, and the complexity of that
// area, system region included. An empty area gives a zero rectangle and NULLREGION.
int GetClipBox(HDC handle, RECT* box)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || box == nullptr)
        return ERROR;
    pixman_region32_t area;
    const CBitmapObject* bitmap = dc->Bitmap();
    const int w = bitmap != nullptr ? bitmap->width : kMaxBitmapSide;
    const int h = bitmap != nullptr ? bitmap->height : kMaxBitmapSide;
    pixman_region32_init_rect(&area, 0, 0, unsigned(w), unsigned(h));
    if (dc->clip)
        pixman_region32_intersect(&area, &area, &dc->clip->region);
    if (dc->system)
        pixman_region32_intersect(&area, &area, &dc->system->region);
    const int count = pixman_region32_n_rects(&area);
    // Points into `area`, so the box is filled in before the region is released. The origin is
    // subtracted to get back to logical coordinates: an unclipped 100 by 50 bitmap with origin
    // (10, 20) gives -10, -20, 90, 30.
    const pixman_box32_t* e = pixman_region32_extents(&area);
    *box = count == 0 ? RECT{}
                      : RECT{AddClamped(e->x1, -std::int64_t(dc->origin.x)),
                             AddClamped(e->y1, -std::int64_t(dc->origin.y)),
                             AddClamped(e->x2, -std::int64_t(dc->origin.x)),
                             AddClamped(e->y2, -std::int64_t(dc->origin.y))};
    pixman_region32_fini(&area);
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace Orvel::WinGdi
