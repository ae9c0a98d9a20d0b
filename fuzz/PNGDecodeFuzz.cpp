// PNG files come with skins and scripts from anywhere: the decoder must refuse
// every malformed file without reading outside the data or asking for more
// memory than its bounds allow, and what it accepts must be a 32-bit bitmap of
// premultiplied pixels (no colour above its alpha) whose transparency report
// matches its alphas.
#include "graphics/CairoGdi.h"
#include "graphics/PNGBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Orvel::Graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool hasTransparency = false;
    Orvel::WinGdi::HBITMAP bitmap = DecodePNGBitmap(data, size, &hasTransparency);
    if (bitmap == nullptr)
        return 0;
    const Orvel::Core::C2DSize bitmapSize = GetBitmapSize(bitmap);
    const auto* pixels = static_cast<const std::uint8_t*>(GetBitmapBits(bitmap));
    if (GetBitmapBitsPerPixel(bitmap) != 32 || bitmapSize.width <= 0 || bitmapSize.height <= 0 ||
        std::uint32_t(bitmapSize.width) > kMaxPNGBitmapSide ||
        std::uint32_t(bitmapSize.height) > kMaxPNGBitmapSide || pixels == nullptr)
        std::abort();
    bool translucent = false;
    const std::size_t count = std::size_t(bitmapSize.width) * std::size_t(bitmapSize.height);
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t* p = pixels + 4 * i;
        if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
            std::abort();
        translucent = translucent || p[3] != 255;
    }
    if (translucent != hasTransparency)
        std::abort();
    Orvel::WinGdi::DeleteObject(bitmap);
    return 0;
}
