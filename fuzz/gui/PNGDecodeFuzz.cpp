// PNG files come with skins and scripts from anywhere: the decoder must refuse
// every malformed file without reading outside the data or asking for more
// memory than its bounds allow, and what it accepts must be a 32-bit bitmap of
// premultiplied pixels (no colour above its alpha) whose transparency report
// matches its alphas. Each input is decoded as it is and once more with every
// chunk's CRC made to match, so that mutations get past libpng's CRC checks
// into the chunk and image decoding behind them.
#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/PNGBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Orvel::Graphics;

namespace
{

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t BigEndian(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The chunks after the signature with their CRCs recomputed, as far as the
// chunk lengths lie inside the data.
std::vector<std::uint8_t> WithMatchingCrcs(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> out(data, data + size);
    std::size_t at = 8;
    while (at + 12 <= size)
    {
        const std::uint32_t length = BigEndian(out.data() + at);
        if (length > size - at - 12)
            break;
        const std::uint32_t crc = Crc32(out.data() + at + 4, length + 4);
        std::uint8_t* stored = out.data() + at + 8 + length;
        stored[0] = std::uint8_t(crc >> 24);
        stored[1] = std::uint8_t(crc >> 16);
        stored[2] = std::uint8_t(crc >> 8);
        stored[3] = std::uint8_t(crc);
        at += 12 + length;
    }
    return out;
}

void Check(const uint8_t* data, size_t size)
{
    bool hasTransparency = false;
    Orvel::WinGdi::HBITMAP bitmap = DecodePNGBitmap(data, size, &hasTransparency);
    if (bitmap == nullptr)
        return;
    const Orvel::Core::C2DSize bitmapSize = GetBitmapSize(bitmap);
    const auto* pixels = static_cast<const std::uint8_t*>(GetBitmapBits(bitmap));
    if (GetBitmapBitsPerPixel(bitmap) != 32 || bitmapSize.width <= 0 || bitmapSize.height <= 0 ||
        std::uint32_t(bitmapSize.width) > kMaxPNGBitmapSide ||
        std::uint32_t(bitmapSize.height) > kMaxPNGBitmapSide ||
        std::uint64_t(bitmapSize.width) * std::uint64_t(bitmapSize.height) > kMaxPNGBitmapPixels ||
        pixels == nullptr)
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(data, size);
    const std::vector<std::uint8_t> fixed = WithMatchingCrcs(data, size);
    if (!std::equal(fixed.begin(), fixed.end(), data))
        Check(fixed.data(), fixed.size());
    return 0;
}
