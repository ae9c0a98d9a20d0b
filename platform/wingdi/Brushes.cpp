// Solid brushes and the fills that window backgrounds are erased with.

#include "platform/wingdi/GdiObjects.h"

#include <cstring>
#include <typeinfo>
#include <vector>

namespace Orvel::WinGdi
{
using namespace Detail;

namespace
{

// The colour is fixed at construction, so a brush can be used for several DCs without any record
// of where it is in use.
class CBrushObject final : public CGdiObject
{
public:
    explicit CBrushObject(COLORREF c) : colour(c) {}
    int Describe(int size, void* out) const override
    {
        // A buffer that is too small gets nothing written and 0 as the result, never a partial
        // LOGBRUSH.
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH brush;
        brush.lbColor = colour;
        std::memcpy(out, &brush, sizeof brush);
        return int(sizeof brush);
    }
    const COLORREF colour;
};

// Compares the exact dynamic type, so a live handle of another kind, such as a font or a region,
// gives null instead of a bad cast.
CBrushObject* AsBrush(HGDIOBJ handle)
{
    CGdiObject* object = LookupGdiObject(handle);
    return object != nullptr && typeid(*object) == typeid(CBrushObject) ? static_cast<CBrushObject*>(object)
                                                                        : nullptr;
}

// Fills `area` (device coordinates) within the bitmap, the clip and the system region.
bool Fill(HDC handle, pixman_region32_t* area, HBRUSH brush)
{
    // `area` is narrowed in place and remains the caller's to release. An area that ends up empty
    // still counts as a successful fill.
    CDCObject* dc = AsDC(handle);
    CBrushObject* solid = AsBrush(brush);
    CBitmapObject* bitmap = dc != nullptr ? dc->Bitmap() : nullptr;
    if (dc == nullptr || solid == nullptr)
        return false;
    if (bitmap == nullptr)
        return true; // a display DC has no pixels to fill
    pixman_region32_t bounds;
    pixman_region32_init_rect(&bounds, 0, 0, unsigned(bitmap->width), unsigned(bitmap->height));
    // This must come before the drawing: pixman_fill and WriteRow receive the boxes as they are,
    // so the boxes have to lie inside the bitmap.
    pixman_region32_intersect(area, area, &bounds);
    pixman_region32_fini(&bounds);
    if (dc->clip)
        pixman_region32_intersect(area, area, &dc->clip->region);
    if (dc->system)
        pixman_region32_intersect(area, area, &dc->system->region);
    // A COLORREF keeps red in its low byte, the reverse of ARGB: 0x000000FF becomes 0xFFFF0000.
    const std::uint32_t argb = 0xFF000000u | std::uint32_t(GetRValue(solid->colour)) << 16 |
                               std::uint32_t(GetGValue(solid->colour)) << 8 | GetBValue(solid->colour);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(area, &count);
    std::vector<std::uint32_t> run;
    for (int i = 0; i < count; ++i)
    {
        const int width = boxes[i].x2 - boxes[i].x1;
        // A window's erase fills most of a frame's pixels: 32-bit rows take pixman's
        // vector fill, other depths their own conversion.
        if (bitmap->bitsPerPixel == 32 && bitmap->stride > 0 && bitmap->stride % 4 == 0 &&
            pixman_fill(reinterpret_cast<std::uint32_t*>(bitmap->bits), bitmap->stride / 4, 32, boxes[i].x1,
                        boxes[i].y1, width, boxes[i].y2 - boxes[i].y1, argb))
            continue;
        // One row of the colour serves the whole box; this path is also taken when pixman_fill
        // declines and returns false.
        run.assign(std::size_t(width), argb);
        for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
            bitmap->WriteRow(boxes[i].x1, y, run.data(), width);
    }
    return true;
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF colour)
{
    // The top byte is dropped, leaving just the three colour bytes that Fill reads.
    return static_cast<HBRUSH>(RegisterGdiObject(new CBrushObject(colour & 0x00FFFFFF)));
}

int FillRect(HDC handle, const RECT* rectangle, HBRUSH brush)
{
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || rectangle == nullptr)
        return 0;
    // Added in 64 bits before clamping, so a rectangle near the integer limits cannot wrap round
    // to the other side.
    const int left = ClampCoordinate(std::int64_t(rectangle->left) + dc->origin.x);
    const int top = ClampCoordinate(std::int64_t(rectangle->top) + dc->origin.y);
    const int right = ClampCoordinate(std::int64_t(rectangle->right) + dc->origin.x);
    const int bottom = ClampCoordinate(std::int64_t(rectangle->bottom) + dc->origin.y);
    // An empty or inverted rectangle becomes an empty region, because its negative sides would
    // turn into huge unsigned ones. The call then paints nothing and still returns 1 if the brush
    // is valid.
    pixman_region32_t area;
    if (right > left && bottom > top)
        pixman_region32_init_rect(&area, left, top, unsigned(right - left), unsigned(bottom - top));
    else
        pixman_region32_init(&area);
    const bool filled = Fill(handle, &area, brush);
    pixman_region32_fini(&area);
    return filled ? 1 : 0;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush)
{
    CRegionObject* source = AsRegion(region);
    if (source == nullptr)
        return FALSE;
    // Fill cuts its area down to what can be drawn, so it works on a copy and the caller's region
    // keeps its shape.
    pixman_region32_t area;
    pixman_region32_init(&area);
    CopyRegion(&area, &source->region);
    const bool filled = Fill(handle, &area, brush);
    pixman_region32_fini(&area);
    return filled ? TRUE : FALSE;
}

} // namespace Orvel::WinGdi
