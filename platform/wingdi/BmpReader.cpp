/*
 * Turns the bytes of a BMP file into a registered bitmap object. LoadImageW converts the path for
 * ReadBmpFile, which loads the whole file into memory and passes it to ReadBmp. ReadHeader fills
 * an SHeader and leaves the limits on sides and depth to ReadBmp, which checks those first, then
 * the colour table, then the extent of the pixels. The bitmap is created after these checks, and
 * its rows are copied or converted one at a time, with SChannel unpacking masked pixels.
 */
#include "platform/wingdi/BmpReader.h"

#include "platform/wingdi/GdiObjects.h"

#include "core/strings/Utf8Converter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <vector>

namespace Orvel::WinGdi
{
using namespace Detail;

namespace
{

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::int64_t kMaxFileSize = std::int64_t(1) << 30;

std::uint16_t U16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// One channel of a BI_BITFIELDS pixel, scaled to 8 bits.
struct SChannel
{
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // For the mask 0x07E0 this gives shift 5 and 6 bits. A zero mask leaves both at 0 and stands
    // for a channel that the file does not have.
    explicit SChannel(std::uint32_t m) : mask(m)
    {
        if (mask != 0)
        {
            shift = std::countr_zero(mask);
            bits = std::popcount(mask >> shift);
        }
    }
    // Adding one to an unbroken run of ones clears it: 0x3F & 0x40 is 0, but a mask with a gap
    // such as 5 gives 5 & 6 = 4. Extract needs unbroken masks because it takes the number of set
    // bits as the width of the value.
    bool Contiguous() const { return mask == 0 || ((mask >> shift) & ((mask >> shift) + 1)) == 0; }
    std::uint32_t Extract(std::uint32_t pixel, std::uint32_t absent) const
    {
        if (mask == 0)
            return absent;
        const std::uint32_t value = (pixel & mask) >> shift;
        // Wide channels keep their top 8 bits, so a 10-bit 1023 becomes 1023 >> 2 = 255. Leaving
        // here also keeps the shift by `bits` below from reaching 32, which would be undefined.
        if (bits >= 8)
            return value >> (bits - 8);
        // Scales with rounding so that the largest value reaches 255: with 5 bits, 31 gives (31 *
        // 255 + 15) / 31 = 255 and 16 gives 132.
        const std::uint32_t max = (1u << bits) - 1;
        return (value * 255 + max / 2) / max;
    }
};

struct SHeader
{
    std::int64_t width = 0;
    std::int64_t height = 0; // as stored: negative for top-down rows
    int bitsPerPixel = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
};

bool ReadHeader(const std::uint8_t* data, std::size_t size, SHeader& header)
{
    // The extra 4 bytes are the info header's size field, which has to be readable before the
    // header's length is known.
    if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint32_t headerSize = U32(data + kFileHeaderSize);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return false;
    // Once this holds, the fixed offsets used below lie inside the data; masks that follow a
    // 40-byte header need their own check.
    if (size < kFileHeaderSize + headerSize)
        return false;
    const std::uint8_t* info = data + kFileHeaderSize;
    header.paletteOffset = kFileHeaderSize + headerSize;
    if (headerSize == 12)
    {
        // Sides are unsigned 16-bit values here, so a core header cannot ask for top-down rows.
        header.width = U16(info + 4);
        header.height = U16(info + 6);
        if (U16(info + 8) != 1)
            return false;
        header.bitsPerPixel = U16(info + 10);
        header.paletteEntrySize = 3;
        return true;
    }
    header.width = std::int32_t(U32(info + 4));
    // The cast keeps the sign: 0xFFFFFFF6 becomes -10, which is ten rows stored top-down.
    header.height = std::int32_t(U32(info + 8));
    if (U16(info + 12) != 1)
        return false;
    header.bitsPerPixel = U16(info + 14);
    header.compression = U32(info + 16);
    header.colorsUsed = U32(info + 32);
    if (header.compression == BI_BITFIELDS)
    {
        // The masks follow a 40-byte header, or are part of the longer ones.
        const std::uint8_t* masks = info + 40;
        if (headerSize == 40)
        {
            // These 12 bytes lie beyond the header checked above, and the colour table starts
            // after them.
            if (size < header.paletteOffset + 12)
                return false;
            header.paletteOffset += 12;
        }
        for (int i = 0; i < 3; ++i)
            header.masks[i] = U32(masks + 4 * i);
        if (headerSize >= 56)
            header.masks[3] = U32(masks + 12);
    }
    return true;
}

} // namespace

HBITMAP ReadBmp(const std::uint8_t* data, std::size_t size)
{
    SHeader header;
    if (data == nullptr || !ReadHeader(data, size, header))
        return nullptr;
    const std::int64_t width = header.width;
    // Negated in 64 bits, so that even -2147483648 has a positive counterpart, which the side
    // limit then refuses.
    const std::int64_t height = header.height < 0 ? -header.height : header.height;
    const bool topDown = header.height < 0;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    const int bpp = header.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    const bool bitfields = header.compression == BI_BITFIELDS;
    if (header.compression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32)))
        return nullptr;

    // The colour table lies between the headers and the pixels.
    std::vector<RGBQUAD> palette;
    std::size_t paletteEnd = header.paletteOffset;
    if (bpp <= 8)
    {
        const std::uint32_t maximum = 1u << bpp;
        const std::uint32_t count = header.colorsUsed != 0 ? header.colorsUsed : maximum;
        if (count > maximum)
            return nullptr;
        paletteEnd = header.paletteOffset + std::size_t(count) * header.paletteEntrySize;
        if (paletteEnd > size)
            return nullptr;
        // Sized to 256 whatever the count, so indices beyond the file's own entries find black
        // instead of running off the table.
        palette.resize(256);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint8_t* entry =
                data + header.paletteOffset + std::size_t(i) * header.paletteEntrySize;
            palette[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
        }
    }

    const std::uint32_t offset = U32(data + 10);
    const std::int64_t rowBytes = DibRowBytes(width, bpp);
    // The pixels may not start inside the headers or the colour table; a gap before them is
    // accepted.
    if (offset < paletteEnd || rowBytes <= 0)
        return nullptr;
    // Summed in 64 bits because a 32-bit image at the side limit needs about 4.3 billion bytes,
    // more than 32 bits can count.
    if (std::int64_t(offset) + rowBytes * height > std::int64_t(size))
        return nullptr; // truncated: checked before anything is allocated

    SChannel red(0x7C00), green(0x03E0), blue(0x001F), alpha(0);
    if (bitfields)
    {
        red = SChannel(header.masks[0]);
        green = SChannel(header.masks[1]);
        blue = SChannel(header.masks[2]);
        alpha = SChannel(header.masks[3]);
        if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() || !alpha.Contiguous())
            return nullptr;
    }

    const int storedDepth = bpp == 4 ? 8 : bpp;
    auto bitmap = std::make_unique<CBitmapObject>(int(width), int(height), storedDepth, true);
    if (bpp <= 8)
        bitmap->SetPalette(bpp == 1 ? std::vector<RGBQUAD>(palette.begin(), palette.begin() + 2) : palette);
    for (std::int64_t fileRow = 0; fileRow < height; ++fileRow)
    {
        const std::uint8_t* in = data + offset + fileRow * rowBytes;
        // Row 0 of the bitmap is the top one, so the first row of a bottom-up file goes to height
        // - 1.
        const int y = int(topDown ? fileRow : height - 1 - fileRow);
        std::uint8_t* out = bitmap->Row(y);
        switch (bpp)
        {
        case 1:
        case 8:
        case 24:
            // Copies the row with its padding, which requires bitmap rows of at least rowBytes
            // bytes.
            std::copy_n(in, std::size_t(rowBytes), out);
            break;
        case 4:
            // The high half of a byte is the left pixel: x = 4 takes in[2] >> 4 and x = 5 takes
            // in[2] & 0x0F.
            for (std::int64_t x = 0; x < width; ++x)
                out[x] = std::uint8_t(x & 1 ? in[x >> 1] & 0x0F : in[x >> 1] >> 4);
            break;
        case 16:
            for (std::int64_t x = 0; x < width; ++x)
            {
                const std::uint32_t pixel = U16(in + 2 * x);
                bitmap->WritePixel(int(x), y,
                                   0xFF000000u | red.Extract(pixel, 0) << 16 | green.Extract(pixel, 0) << 8 |
                                       blue.Extract(pixel, 0));
            }
            break;
        case 32:
            if (!bitfields)
            {
                std::copy_n(in, std::size_t(rowBytes), out);
                break;
            }
            for (std::int64_t x = 0; x < width; ++x)
            {
                const std::uint32_t pixel = U32(in + 4 * x);
                // Without an alpha mask the pixel becomes opaque, while a missing colour channel
                // reads as 0.
                bitmap->WritePixel(int(x), y,
                                   alpha.Extract(pixel, 0xFF) << 24 | red.Extract(pixel, 0) << 16 |
                                       green.Extract(pixel, 0) << 8 | blue.Extract(pixel, 0));
            }
            break;
        }
    }
    // Until this release the unique_ptr owns the bitmap and would free it if a conversion threw.
    return static_cast<HBITMAP>(RegisterGdiObject(bitmap.release()));
}

HBITMAP ReadBmpFile(const char* path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return nullptr;
    const long length = std::ftell(file.get());
    // A failed ftell returns -1, which the first test catches along with empty files.
    if (length <= 0 || length > kMaxFileSize || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return nullptr;
    return ReadBmp(bytes.data(), bytes.size());
}

HGDIOBJ LoadImageW(void*, const char16_t* path, UINT type, int, int, UINT flags)
{
    // Loading from a file is the one mode served; the requested size is ignored, so the image
    // keeps the file's dimensions.
    if (type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) == 0 || path == nullptr)
        return nullptr;
    System::Utf8Converter converter;
    const char* utf8 = System::Utf8ConverterWideToUtf8(&converter, path);
    return ReadBmpFile(utf8);
}

} // namespace Orvel::WinGdi
