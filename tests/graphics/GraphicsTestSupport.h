#pragma once

// Shared by the graphics tests: small bitmaps and readings of their pixels, and a
// count of a drawer's redraw requests.

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageResources.h"

#include "core/base/Command.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Orvel::Graphics::Testing
{

// The 0xAARRGGBB word of a 32-bit bitmap with addressable pixels.
inline std::uint32_t Word(const IBitmap& bitmap, int x, int y)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    return static_cast<const std::uint32_t*>(
        bitmap.GetBits())[std::size_t(y) * std::size_t(size.width) + std::size_t(x)];
}

inline void SetWord(IBitmap& bitmap, int x, int y, std::uint32_t word)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    static_cast<std::uint32_t*>(bitmap.GetBits())[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] =
        word;
}

inline void Fill(IBitmap& bitmap, std::uint32_t word)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            SetWord(bitmap, x, y, word);
}

// A bitmap image resource of the size (display size = pixel size), every pixel the
// premultiplied word paint(x, y).
inline CSharedBitmapResource* MakeImageResource(int width, int height,
                                                const std::function<std::uint32_t(int, int)>& paint,
                                                bool hasAlpha = false)
{
    auto* bitmap = new CDIBBitmap({width, height}, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetWord(*bitmap, x, y, paint(x, y));
    return new CSharedBitmapResource(bitmap, 1.0, hasAlpha, nullptr, "test image");
}

// A black mask with one white pixel: only that pixel hits.
inline CSharedBitmapResource* MakeOneHitMask(int width, int height, Core::C2DPoint hit)
{
    return MakeImageResource(
        width, height, [hit](int x, int y) { return x == hit.x && y == hit.y ? 0xFFFFFFFFu : 0xFF000000u; });
}

// A drawing surface over a fresh transparent ARGB image, at the device scale given.
struct SCairoImage
{
    explicit SCairoImage(int width, int height, double deviceScale = 1.0)
        : target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    {
        cairo_surface_set_device_scale(target, deviceScale, deviceScale);
        cairo_t* cr = cairo_create(target);
        surface = std::make_unique<CairoDrawSurface>(cr);
        cairo_destroy(cr);
    }
    ~SCairoImage()
    {
        surface.reset();
        cairo_surface_destroy(target);
    }
    SCairoImage(const SCairoImage&) = delete;
    SCairoImage& operator=(const SCairoImage&) = delete;

    // The premultiplied 0xAARRGGBB word at device pixel (x, y).
    std::uint32_t Pixel(int x, int y)
    {
        cairo_surface_flush(target);
        const unsigned char* data = cairo_image_surface_get_data(target);
        return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(target))[x];
    }
    cairo_t* Context() { return surface->GetContext(); }

    cairo_surface_t* target;
    std::unique_ptr<CairoDrawSurface> surface;
};

// Counts the redraw requests of a drawer.
struct SRedraws
{
    explicit SRedraws(C2DGraphicsBase& drawer) : drawer(drawer)
    {
        drawer.GetRedrawEvent().AddListener(&command);
    }
    ~SRedraws() { drawer.GetRedrawEvent().Disconnect(&command); }
    SRedraws(const SRedraws&) = delete;
    SRedraws& operator=(const SRedraws&) = delete;
    void OnRedraw(const Core::C2DRectangle&) { ++count; }

    C2DGraphicsBase& drawer;
    int count = 0;
    Core::TArgCommand<SRedraws, const Core::C2DRectangle&> command{this, &SRedraws::OnRedraw};
};

} // namespace Orvel::Graphics::Testing
