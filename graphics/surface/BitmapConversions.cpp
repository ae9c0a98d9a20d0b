/*
 * Turns bitmaps into masked, monochrome, alpha-only or scaled copies, looks up single pixels and
 * plays a drawer's content onto a surface. Work on raw pixels is done at 32 bits, where rows have
 * no padding and the whole bitmap can be walked as one array of words. Each conversion returns a
 * new bitmap owned by the caller, and returns it even when its pixels could not be reached.
 * Temporary surfaces end before the functions return, so their drawing is complete when the caller
 * sees the result.
 */
#include "graphics/surface/BitmapConversions.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/drawing/DrawHelpers.h"
#include "graphics/surface/PixelAccess.h"

#include <cstring>
#include <memory>

namespace Orvel::Graphics
{
namespace
{

Core::C2DSize SizeOf(const IBitmap& bitmap)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    return size;
}

// The bitmap itself when it is 32-bit with addressable pixels of `size`, otherwise a
// 32-bit copy drawn into `holder`.
const IBitmap& As32Bits(const IBitmap& bitmap, const Core::C2DSize& size, std::unique_ptr<CDIBBitmap>& holder)
{
    // The size must match too, because CombineImageWithMask walks both inputs with one index. The
    // result may refer to the copy in holder, so holder has to outlive it.
    if (bitmap.GetBitsPerPixel() == 32 && bitmap.GetBits() != nullptr && SizeOf(bitmap) == size)
        return bitmap;
    holder = std::make_unique<CDIBBitmap>(size, 32);
    // Nothing is stretched: a bitmap smaller than the copy covers only part of it.
    DrawBitmapInto(bitmap, *holder);
    return *holder;
}

} // namespace

void DrawBitmapInto(const IBitmap& source, IBitmap& target)
{
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    if (!surface)
        return;
    const Core::C2DSize size = SizeOf(source);
    surface->GetSource().SetBitmap(source, 0, 0, 0, 4);
    surface->GetPath().Rectangle(0, 0, size.width, size.height);
    surface->FillPath();
}

ISharedBitmap* CombineImageWithMask(const IBitmap& image, const IBitmap& mask)
{
    const Core::C2DSize size = SizeOf(image);
    std::unique_ptr<CDIBBitmap> imageCopy, maskCopy;
    const IBitmap& image32 = As32Bits(image, size, imageCopy);
    const IBitmap& mask32 = As32Bits(mask, size, maskCopy);
    auto* result = new CDIBBitmap(size, 32);
    auto* out = static_cast<std::uint32_t*>(result->GetBits());
    const auto* in = static_cast<const std::uint32_t*>(image32.GetBits());
    const auto* alpha = static_cast<const std::uint32_t*>(mask32.GetBits());
    // An empty image has no pixel memory, so the new bitmap goes back as it is.
    if (out == nullptr || in == nullptr || alpha == nullptr)
        return result;
    const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t m = alpha[i], p = in[i];
        // The mask's colour, not its alpha byte, sets the opacity, with green counted twice: grey
        // 128 gives (128 + 2 * 128 + 128) >> 2 = 128.
        const std::uint32_t a = ((m & 0xFF) + 2 * ((m >> 8) & 0xFF) + ((m >> 16) & 0xFF)) >> 2;
        // The output is premultiplied: a channel of 200 at alpha 128 becomes 200 * 128 / 255 =
        // 100. No channel can exceed a, and the image's own alpha byte is ignored.
        out[i] = a << 24 | (((p >> 16) & 0xFF) * a / 255) << 16 | (((p >> 8) & 0xFF) * a / 255) << 8 |
                 ((p & 0xFF) * a / 255);
    }
    return result;
}

ISharedBitmap* MakeMonochromeCopy(const IBitmap& image)
{
    const Core::C2DSize size = SizeOf(image);
    std::unique_ptr<CDIBBitmap> copy;
    const IBitmap& image32 = As32Bits(image, size, copy);
    auto* result = new CDIBBitmap(size, 1);
    std::unique_ptr<IRGBPixelAccess> in(image32.CreatePixelAccess()), out;
    // 1-bit pixels are written through an iterator named here instead of CreatePixelAccess;
    // GetBitmapPixelColor reads them the same way.
    if (void* bits = result->GetBits())
        out = std::make_unique<TDIBPixelAccess<CDIB1MonoIterator>>(bits, size.width, size.height);
    if (!in || !out)
        return result;
    CColor colour;
    for (int y = 0; y < size.height; ++y)
    {
        for (int x = 0; x < size.width; ++x)
        {
            // Pixels go by coordinates, not by a flat index, because 1-bit rows pack eight pixels
            // to a byte and are padded.
            in->GetPixel(&colour, Core::C2DPoint(x, y));
            out->SetPixel(Core::C2DPoint(x, y), colour);
        }
    }
    return result;
}

IBitmap* MakeAlphaMask(const IBitmap& bitmap)
{
    const Core::C2DSize size = SizeOf(bitmap);
    CDIBBitmap temporary(size, 32);
    // Drawing starts from fully transparent pixels, so the alpha left afterwards comes from the
    // source alone.
    temporary.Clear();
    DrawBitmapInto(bitmap, temporary);
    if (auto* pixel = static_cast<std::uint32_t*>(temporary.GetBits()))
    {
        const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::uint32_t a = pixel[i] >> 24;
            // Alpha moves into the colour channels and the pixel becomes opaque: 0x80402010 turns
            // into 0xFF808080.
            pixel[i] = 0xFF000000u | a << 16 | a << 8 | a;
        }
    }
    auto* result = new CDIBBitmap(size, 8);
    std::unique_ptr<IDrawSurface> surface(result->CreateDrawSurface());
    if (surface)
        DrawBitmapRegion(*surface, temporary, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size);
    return result; // the surface goes first: an 8-bit bitmap is written when it ends
}

IBitmap* MakeScaledCopy(const IBitmap& bitmap, double scale)
{
    const Core::C2DSize size = SizeOf(bitmap);
    const Core::C2DSize scaled(RoundHalfAway(size.width * scale), RoundHalfAway(size.height * scale));
    auto* result = new CDIBBitmap(scaled, bitmap.GetBitsPerPixel());
    result->Clear();
    // An empty source would make the divisions below divide by zero.
    if (size.width <= 0 || size.height <= 0)
        return result;
    std::unique_ptr<IDrawSurface> surface(result->CreateDrawSurface());
    if (surface)
    {
        // The factors come from the rounded sizes, not from scale: a width of 5 at 1.5 gives 7.5,
        // rounded to 8, so x scales by 8 / 5 = 1.6 and the source fills the target exactly.
        surface->GetTransform().Scale(double(scaled.width) / size.width, double(scaled.height) / size.height);
        surface->GetSource().SetBitmap(bitmap, 0, 0, 3, 4);
        surface->GetPath().Clear();
        surface->GetPath().Rectangle(0, 0, size.width, size.height);
        // Paint fills everything inside the clip, so the clip is what keeps it to the bitmap's
        // rectangle.
        surface->ClipWithPath();
        surface->Paint();
    }
    return result;
}

CColor GetBitmapPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = SizeOf(bitmap);
    // A point outside gives a default CColor. Each call inside builds a new access object, which
    // is why MakeMonochromeCopy keeps one for its loops instead of calling this.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return {};
    std::unique_ptr<IRGBPixelAccess> access;
    if (bitmap.GetBitsPerPixel() == 1 && bitmap.GetBits() != nullptr)
        access = std::make_unique<TDIBPixelAccess<CDIB1MonoIterator>>(const_cast<void*>(bitmap.GetBits()),
                                                                      size.width, size.height);
    else
        access.reset(bitmap.CreatePixelAccess());
    if (!access)
        return {};
    CColor colour;
    access->GetPixel(&colour, point);
    return colour;
}

bool HitsGreyLevel(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = SizeOf(bitmap);
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    const CColor colour = GetBitmapPixelColor(bitmap, point);
    const int grey = (colour.blue + 2 * colour.green + colour.red) / 4;
    // The test is strict: level 51 is exactly 0.2 and misses, 52 hits. Pure green of 104 gives 2 *
    // 104 / 4 = 52.
    return grey / 255.0 > 0.2;
}

bool DrawDrawerRegion(I2DDrawer& drawer, IDrawSurface& surface, const Geometry::Rectangle<double>& source,
                      const SDoublePair& destination, double opacity)
{
    // This comes before SaveState, so a refusal leaves the surface untouched. At 1.0 and above the
    // drawer is not asked.
    if (opacity < 1.0 && !drawer.SetOpacity(opacity))
        return false;
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    // Together the two moves put the source origin on the destination: with source x 10 and
    // destination x 100, the drawer's x 10 lands at 100 + 10 - 10 = 100.
    surface.GetTransform().Translate(-source.origin.x, -source.origin.y);
    // A path left by the caller would otherwise become part of the clip.
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(source.origin.x, source.origin.y, source.size.x, source.size.y);
    surface.ClipWithPath();
    drawer.Draw(surface);
    surface.RestoreState();
    return true;
}

bool DrawDrawerRegion(I2DDrawer& drawer, IDrawSurface& surface, const Core::C2DRectangle& source,
                      const Core::C2DPoint& destination, double opacity)
{
    return DrawDrawerRegion(drawer, surface,
                            Geometry::Rectangle<double>{{double(source.x), double(source.y)},
                                                        {double(source.width), double(source.height)}},
                            SDoublePair{double(destination.x), double(destination.y)}, opacity);
}

bool DrawDrawerAt(I2DDrawer& drawer, IDrawSurface& surface, const Core::C2DPoint& destination, double opacity)
{
    if (opacity < 1.0 && !drawer.SetOpacity(opacity))
        return false;
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    // No clip is added here, so the drawer may paint as far as the surface's current clip allows,
    // with its origin at destination.
    drawer.Draw(surface);
    surface.RestoreState();
    return true;
}

} // namespace Orvel::Graphics
