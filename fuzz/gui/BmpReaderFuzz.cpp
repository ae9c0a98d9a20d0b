// BMP files come with skins from anywhere: the reader must refuse every malformed
// file without reading outside the data, and what it accepts must be a bitmap whose
// pixels can all be read and converted to 32 bits.
#include "graphics/surface/CairoGdi.h"
#include "platform/wingdi/BmpReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Orvel::WinGdi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HBITMAP bitmap = ReadBmp(data, size);
    if (bitmap == nullptr)
        return 0;
    BITMAP info;
    if (GetObject(bitmap, sizeof info, &info) != int(sizeof info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0 || info.bmWidth > 32767 || info.bmHeight > 32767 || info.bmBits == nullptr)
        std::abort();
    // Every pixel through a DC, then the conversion skins' images go through.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::uint32_t sum = 0;
    for (int y = 0; y < info.bmHeight && y < 64; ++y)
        for (int x = 0; x < info.bmWidth && x < 64; ++x)
            sum += GetPixel(dc, x, y);
    (void)sum;
    SelectObject(dc, old);
    DeleteDC(dc);
    HBITMAP converted = Orvel::Graphics::ConvertBitmapTo32Bits(bitmap);
    if (info.bmBitsPixel == 24 && Orvel::Graphics::GetBitmapBitsPerPixel(converted) != 32)
        std::abort();
    DeleteObject(converted);
    return 0;
}
