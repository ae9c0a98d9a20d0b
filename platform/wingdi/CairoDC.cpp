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

cairo_user_data_key_t g_dcKey;
cairo_user_data_key_t g_copyKey;

// The 32-bit copy that a surface draws into, and the bitmap it stands for. The copy's
// memory is ours, so it is still there when cairo runs the record's destroy function
// (after the surface itself is finished).
struct SCopyTarget
{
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
    const int width = std::min(bitmap->width, target.width);
    const int height = std::min(bitmap->height, target.height);
    std::vector<std::uint32_t> opaque(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        const std::uint32_t* row = target.pixels.get() + std::ptrdiff_t(y) * target.width;
        for (int x = 0; x < width; ++x)
            opaque[std::size_t(x)] = row[x] | 0xFF000000u;
        bitmap->WriteRow(0, y, opaque.data(), width);
    }
}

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
    cairo_surface_set_user_data(surface, &g_dcKey, dc, nullptr);
    return surface;
}

void ClipCairoToDCDrawingRegion(HDC dc, cairo_t* context)
{
    if (context == nullptr)
        return;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetDCDrawingRegion(dc, region) == 1)
    {
        const DWORD size = GetRegionData(region, 0, nullptr);
        std::vector<char> buffer(size);
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        const DWORD count = size != 0 && GetRegionData(region, size, data) != 0 ? data->rdh.nCount : 0;
        cairo_new_path(context);
        for (DWORD i = 0; i < count; ++i)
        {
            RECT r;
            std::memcpy(&r, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof r);
            cairo_rectangle(context, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        if (count == 0)
            cairo_rectangle(context, 0, 0, 0, 0);
        cairo_clip(context);
    }
    DeleteObject(region);
}

HDC GetCairoSurfaceDC(cairo_surface_t* surface)
{
    return surface != nullptr ? static_cast<HDC>(cairo_surface_get_user_data(surface, &g_dcKey)) : nullptr;
}

void SyncCairoSurfaceToDC(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return;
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
