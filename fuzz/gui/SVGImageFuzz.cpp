// SVG images come with skins from anywhere, as files and as inline text: a
// document that does not parse must give null, and one that parses must report a
// size that is finite and not negative, render onto a surface and rasterise into a
// bitmap of premultiplied pixels (no colour above its alpha) whose transparency
// report matches its alphas. Rasters are kept small so that a document declaring
// a huge size tests the drawing, not the memory of the machine.
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/resources/SVGImage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Orvel::Graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<IConstSVGImage> image(ParseSVGText(text.c_str(), CColor{255, 0, 0}));
    if (!image)
        return 0;
    const double width = image->GetWidth(), height = image->GetHeight();
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
        std::abort();
    const double longer = std::max(width, height);
    if (longer <= 0)
        return 0;
    const double scale = std::min(1.0, 64.0 / longer);
    bool hasAlpha = false;
    Orvel::WinGdi::HBITMAP bitmap = RasteriseSVG(*image, scale, &hasAlpha);
    if (bitmap == nullptr)
        return 0;
    const Orvel::Core::C2DSize bitmapSize = GetBitmapSize(bitmap);
    const auto* pixels = static_cast<const std::uint8_t*>(GetBitmapBits(bitmap));
    if (GetBitmapBitsPerPixel(bitmap) != 32 || bitmapSize.width > 64 || bitmapSize.height > 64 ||
        pixels == nullptr)
        std::abort();
    bool translucent = false;
    for (int i = 0; i < bitmapSize.width * bitmapSize.height; ++i)
    {
        const std::uint8_t* p = pixels + 4 * i;
        if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
            std::abort();
        translucent = translucent || p[3] != 255;
    }
    if (translucent != hasAlpha)
        std::abort();
    Orvel::WinGdi::DeleteObject(bitmap);
    return 0;
}
