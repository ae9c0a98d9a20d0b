/*
 * Connects cairo to the bitmaps and fonts behind GDI handles. CreateCairoSurfaceForDC either wraps
 * a 32-bit bitmap's own memory or sets up an SCopyTarget that holds a converted copy, and it tags
 * the surface with its DC. SyncCairoSurfaceToDC and the destruction of the surface both bring such
 * a copy back through WriteBack. Clipping is separate: the caller applies
 * ClipCairoToDCDrawingRegion to its own cairo context.
 */
#include "platform/wingdi/CairoDC.h"

#include "platform/wingdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Orvel::WinGdi
{
using namespace Detail;

namespace
{

// cairo tells user data apart by the address of the key, so the keys need no contents. g_dcKey
// finds the DC of a surface, and g_copyKey is attached just to surfaces that draw through a copy.
cairo_user_data_key_t g_dcKey;
cairo_user_data_key_t g_copyKey;

// The 32-bit copy that a surface draws into, and the bitmap it stands for. The copy's
// memory is ours, so it is still there when cairo runs the record's destroy function
// (after the surface itself is finished).
struct SCopyTarget
{
    // Held as a handle, not a pointer, so that WriteBack can look it up again and notice that the
    // bitmap is gone.
    HBITMAP bitmap;
    int width;
    int height;
    std::unique_ptr<std::uint32_t[]> pixels;
};

void WriteBack(const SCopyTarget& target)
{
    CBitmapObject* bitmap = AsBitmap(target.bitmap);
    if (bitmap == nullptr)
        return; // deleted before the surface: nothing to write into
    // The bitmap is looked up afresh on each call, so the smaller of the two sizes bounds both the
    // reads and the writes.
    const int width = std::min(bitmap->width, target.width);
    const int height = std::min(bitmap->height, target.height);
    std::vector<std::uint32_t> opaque(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        const std::uint32_t* row = target.pixels.get() + std::ptrdiff_t(y) * target.width;
        // Forces full alpha and leaves the colours as cairo stored them, premultiplied: 0x80808080
        // is written as 0xFF808080.
        for (int x = 0; x < width; ++x)
            opaque[std::size_t(x)] = row[x] | 0xFF000000u;
        bitmap->WriteRow(0, y, opaque.data(), width);
    }
}

// cairo calls this when the surface goes away, so drawing that was never synced still reaches the
// bitmap before the copy is freed.
void WriteBackAndFree(void* record)
{
    auto* target = static_cast<SCopyTarget*>(record);
    WriteBack(*target);
    delete target;
}

} // namespace

cairo_surface_t* CreateCairoSurfaceForDC(HDC dc, cairo_format_t format)
{
    CDCObject* context = AsDC(dc);
    CBitmapObject* bitmap = context != nullptr ? context->Bitmap() : nullptr;
    if (bitmap == nullptr || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return nullptr;
    cairo_surface_t* surface = nullptr;
    if (bitmap->bitsPerPixel == 32)
    {
        surface = cairo_image_surface_create_for_data(bitmap->bits, format, bitmap->width, bitmap->height,
                                                      bitmap->stride);
    }
    else
    {
        // Owned by hand until cairo_surface_set_user_data succeeds; from then on WriteBackAndFree
        // deletes it.
        auto* target =
            new SCopyTarget{static_cast<HBITMAP>(context->bitmap), bitmap->width, bitmap->height,
                            // filled from the bitmap next, so not zeroed first
                            std::unique_ptr<std::uint32_t[]>(
                                new std::uint32_t[std::size_t(bitmap->width) * std::size_t(bitmap->height)])};
        for (int y = 0; y < bitmap->height; ++y)
            bitmap->ReadRow(0, y, target->pixels.get() + std::size_t(y) * std::size_t(bitmap->width),
                            bitmap->width);
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target->pixels.get()),
                                                      CAIRO_FORMAT_ARGB32, bitmap->width, bitmap->height,
                                                      4 * bitmap->width);
        // cairo reports failure through a surface in an error state, not through null. If
        // attaching the record fails, its destroy function will not run, so both the surface and
        // the record are released here.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_set_user_data(surface, &g_copyKey, target, WriteBackAndFree) !=
                CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface); // before the memory it was made over
            delete target;
            return nullptr;
        }
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // No destroy function is given, because the surface merely refers to the DC and does not own
    // it.
    cairo_surface_set_user_data(surface, &g_dcKey, dc, nullptr);
    return surface;
}

void ClipCairoToDCDrawingRegion(HDC handle, cairo_t* context)
{
    if (context == nullptr)
        return;
    CDCObject* dc = AsDC(handle);
    if (dc == nullptr || (!dc->clip && !dc->system))
        return;
    // Read straight from the DC's regions: every window paint passes here, and a region
    // object made and deleted for each would cost more than the clip itself.
    pixman_region32_t both;
    const pixman_region32_t* area = dc->clip ? &dc->clip->region : &dc->system->region;
    const bool intersected = dc->clip && dc->system;
    // `both` is initialised in this case alone, so the same flag decides at the end whether it is
    // released.
    if (intersected)
    {
        pixman_region32_init(&both);
        pixman_region32_intersect(&both, &dc->clip->region, &dc->system->region);
        area = &both;
    }
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(area), &count);
    // Drops any path the caller had begun, which would otherwise become part of the clip.
    cairo_new_path(context);
    for (int i = 0; i < count; ++i)
        cairo_rectangle(context, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
    // A rectangle without area stands for an empty region, so that the clip lets nothing through.
    if (count == 0)
        cairo_rectangle(context, 0, 0, 0, 0);
    // cairo_clip intersects with the clip already in force, so this can narrow the context but not
    // widen it.
    cairo_clip(context);
    if (intersected)
        pixman_region32_fini(&both);
}

HDC GetCairoSurfaceDC(cairo_surface_t* surface)
{
    return surface != nullptr ? static_cast<HDC>(cairo_surface_get_user_data(surface, &g_dcKey)) : nullptr;
}

void SyncCairoSurfaceToDC(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return;
    // Flushing first makes pending drawing reach the pixel memory that WriteBack reads. For a
    // directly drawn bitmap the flush is all that is needed.
    cairo_surface_flush(surface);
    if (auto* target = static_cast<SCopyTarget*>(cairo_surface_get_user_data(surface, &g_copyKey)))
        WriteBack(*target);
}

cairo_font_face_t* CreateCairoFontFaceForFont(HFONT font)
{
    CFontObject* object = AsFont(font);
    return object != nullptr ? object->CairoFace() : nullptr;
}

} // namespace Orvel::WinGdi
