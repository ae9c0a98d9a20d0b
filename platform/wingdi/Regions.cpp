// Regions over pixman: what window update regions, clip regions and the cairo clip
// transfer share.

#include "platform/wingdi/GdiObjects.h"
#include "platform/wingdi/RectsRegion.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Orvel::WinGdi
{
using namespace Detail;

namespace Detail
{

// Starts as a valid empty region, so the destructor and SetRect can finish it whether or not a
// shape was ever stored.
CRegionObject::CRegionObject()
{
    pixman_region32_init(&region);
}
CRegionObject::~CRegionObject()
{
    pixman_region32_fini(&region);
}

} // namespace Detail

namespace
{

// Derives the GDI result code from the number of rectangles pixman stores: 0 is NULLREGION, 1 is
// SIMPLEREGION, more is COMPLEXREGION. An L shape is therefore complex, since it needs two. The
// value is never ERROR, which callers return for bad handles or modes.
int Complexity(const pixman_region32_t* region)
{
    const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(region));
    return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Replaces the contents of `region`, which must already be initialised because its old storage is
// freed first. Corners must arrive sorted: a reversed or zero-sized rectangle gives an empty
// region.
void SetRect(pixman_region32_t* region, int left, int top, int right, int bottom)
{
    // Clamping comes before the subtraction: the widest result, 0x3FFFFFFF - (-0x3FFFFFFF) =
    // 2147483646, still fits an int. A rectangle wholly past the limit collapses to empty, as both
    // its edges clamp to the same value.
    left = ClampCoordinate(left);
    top = ClampCoordinate(top);
    right = ClampCoordinate(right);
    bottom = ClampCoordinate(bottom);
    pixman_region32_fini(region);
    if (right > left && bottom > top)
        pixman_region32_init_rect(region, left, top, unsigned(right - left), unsigned(bottom - top));
    else
        pixman_region32_init(region);
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // GDI accepts the corners in any order.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    auto* object = new CRegionObject;
    SetRect(&object->region, left, top, right, bottom);
    // The handle table owns the object from here on. A zero-area rectangle still yields a handle,
    // to an empty region.
    return static_cast<HRGN>(RegisterGdiObject(object));
}

HRGN CreateRectsRgn(const RECT* rects, int count)
{
    std::vector<pixman_box32_t> boxes;
    // A negative count reserves nothing and skips the loop; like a null `rects`, it ends in a
    // handle to an empty region.
    boxes.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; rects != nullptr && i < count; ++i)
    {
        const int left = ClampCoordinate(std::min(rects[i].left, rects[i].right));
        const int right = ClampCoordinate(std::max(rects[i].left, rects[i].right));
        const int top = ClampCoordinate(std::min(rects[i].top, rects[i].bottom));
        const int bottom = ClampCoordinate(std::max(rects[i].top, rects[i].bottom));
        if (right > left && bottom > top)
            boxes.push_back(pixman_box32_t{left, top, right, bottom});
    }
    auto* object = new CRegionObject;
    if (!boxes.empty())
    {
        // The constructor has already initialised the region and init_rects initialises it anew,
        // so the first state is finished beforehand. If init_rects fails, the region is made empty
        // again, which keeps it valid for the destructor.
        pixman_region32_fini(&object->region);
        if (!pixman_region32_init_rects(&object->region, boxes.data(), int(boxes.size())))
            pixman_region32_init(&object->region);
    }
    return static_cast<HRGN>(RegisterGdiObject(object));
}

int CombineRgnWithRect(HRGN handle, const RECT& rect, int mode)
{
    CRegionObject* object = AsRegion(handle);
    if (object == nullptr)
        return ERROR;
    pixman_region32_t box;
    pixman_region32_init(&box);
    SetRect(&box, std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom));
    // Modes other than the three below keep ERROR and leave the region unchanged, yet still reach
    // the release of `box`. Taking (2,2,4,4) out of (0,0,10,10) with RGN_DIFF leaves four
    // rectangles, so the result is COMPLEXREGION.
    int result = ERROR;
    switch (mode)
    {
    case RGN_AND:
        pixman_region32_intersect(&object->region, &object->region, &box);
        result = Complexity(&object->region);
        break;
    case RGN_OR:
        pixman_region32_union(&object->region, &object->region, &box);
        result = Complexity(&object->region);
        break;
    case RGN_DIFF:
        pixman_region32_subtract(&object->region, &object->region, &box);
        result = Complexity(&object->region);
        break;
    default:
        break;
    }
    pixman_region32_fini(&box);
    return result;
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
    CRegionObject* object = AsRegion(handle);
    if (object == nullptr)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    SetRect(&object->region, left, top, right, bottom);
    return TRUE;
}

int CombineRgn(HRGN target, HRGN a, HRGN b, int mode)
{
    CRegionObject* out = AsRegion(target);
    CRegionObject* first = AsRegion(a);
    // For RGN_COPY `b` is not even looked up, so it may be null or stale.
    CRegionObject* second = mode == RGN_COPY ? nullptr : AsRegion(b);
    if (out == nullptr || first == nullptr || (mode != RGN_COPY && second == nullptr))
        return ERROR;
    switch (mode)
    {
    case RGN_AND:
        pixman_region32_intersect(&out->region, &first->region, &second->region);
        break;
    case RGN_OR:
        pixman_region32_union(&out->region, &first->region, &second->region);
        break;
    case RGN_DIFF:
        pixman_region32_subtract(&out->region, &first->region, &second->region);
        break;
    case RGN_XOR:
    {
        // The target may be the same object as `a` or `b`, so both intermediate results are
        // computed before it is written. With (0,0,10,10) and (5,0,15,10), the union (0,0,15,10)
        // minus the intersection (5,0,10,10) leaves two rectangles, x 0 to 5 and 10 to 15.
        pixman_region32_t both, either;
        pixman_region32_init(&both);
        pixman_region32_init(&either);
        pixman_region32_intersect(&both, &first->region, &second->region);
        pixman_region32_union(&either, &first->region, &second->region);
        pixman_region32_subtract(&out->region, &either, &both);
        pixman_region32_fini(&both);
        pixman_region32_fini(&either);
        break;
    }
    case RGN_COPY:
        if (out != first)
            CopyRegion(&out->region, &first->region);
        break;
    default:
        return ERROR;
    }
    return Complexity(&out->region);
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
    CRegionObject* object = AsRegion(handle);
    if (object == nullptr)
        return ERROR;
    pixman_region32_translate(&object->region, dx, dy);
    return Complexity(&object->region);
}

int GetRgnBox(HRGN handle, RECT* box)
{
    CRegionObject* object = AsRegion(handle);
    if (object == nullptr || box == nullptr)
        return ERROR;
    const int complexity = Complexity(&object->region);
    // An empty region is a success with an all-zero box; only ERROR leaves `box` unwritten.
    if (complexity == NULLREGION)
    {
        *box = RECT{};
        return complexity;
    }
    const pixman_box32_t* extents = pixman_region32_extents(&object->region);
    *box = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    return complexity;
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    CRegionObject* object = AsRegion(handle);
    // Right and bottom edges are excluded: (0,0,10,10) contains (9,9) but not (10,10).
    return object != nullptr && pixman_region32_contains_point(&object->region, x, y, nullptr) ? TRUE : FALSE;
}

// An unknown handle equals nothing, not even itself.
BOOL EqualRgn(HRGN a, HRGN b)
{
    CRegionObject* first = AsRegion(a);
    CRegionObject* second = AsRegion(b);
    return first != nullptr && second != nullptr && pixman_region32_equal(&first->region, &second->region)
               ? TRUE
               : FALSE;
}

DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data)
{
    CRegionObject* object = AsRegion(handle);
    if (object == nullptr)
        return 0;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&object->region, &count);
    // Three rectangles need 32 + 3 × 16 = 80 bytes. A size query and a completed copy return this
    // same number, so the caller has to compare it with its own buffer size to know whether
    // anything was written.
    const DWORD needed = DWORD(sizeof(RGNDATAHEADER) + std::size_t(count) * sizeof(RECT));
    if (data == nullptr || size < needed)
        return needed;
    RGNDATAHEADER header;
    header.nCount = DWORD(count);
    header.nRgnSize = DWORD(std::size_t(count) * sizeof(RECT));
    // With no rectangles, `rcBound` keeps its zero default and only the header is written.
    if (count > 0)
    {
        const pixman_box32_t* extents = pixman_region32_extents(&object->region);
        header.rcBound = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    }
    std::memcpy(static_cast<void*>(data), &header, sizeof header);
    char* rects = reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER);
    for (int i = 0; i < count; ++i)
    {
        const RECT r{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        std::memcpy(rects + std::size_t(i) * sizeof(RECT), &r, sizeof r);
    }
    return needed;
}

} // namespace Orvel::WinGdi
