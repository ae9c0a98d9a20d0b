// Bitmaps of the seam: DIB sections, compatible bitmaps, bitmaps over foreign memory,
// and the per-pixel conversions between their depths.

#include "platform/wingdi/GdiObjects.h"
#include "platform/wingdi/WindowDCs.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <limits>

namespace Orvel::WinGdi
{
namespace Detail
{

// Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) >> 5 gives 4
// words, so 16 bytes. A width or depth out of range gives 0.
std::int64_t DibRowBytes(std::int64_t width, int bitsPerPixel)
{
    if (width < 0 || width > kMaxBitmapSide || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return 0;
    return ((width * bitsPerPixel + 31) >> 5) * 4;
}

// Makes a bitmap that owns its pixels. At least one byte is requested even when the row size is 0,
// and a failed allocation throws, so no bitmap without memory gets registered.
CBitmapObject::CBitmapObject(int w, int h, int bpp, bool isDib)
    : width(w), height(h), bitsPerPixel(bpp), stride(int(DibRowBytes(w, bpp))), dib(isDib)
{
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    // A bitmap's pixels start black.
    if (!m_storage.Reset(bytes > 0 ? bytes : 1))
        throw std::bad_alloc();
    bits = m_storage.Data();
    // Only these two depths look their pixels up in a table, so only they get a default one. The
    // 256 greys also switch on m_greyRamp.
    if (bpp == 1)
        SetPalette({RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    else if (bpp == 8)
    {
        std::vector<RGBQUAD> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        SetPalette(std::move(grey));
    }
}

void CBitmapObject::SetPalette(std::vector<RGBQUAD> entries)
{
    m_palette = std::move(entries);
    // True only when entry i is the grey (i, i, i) for all 256 entries. ReadRow, WriteRow and
    // PaletteIndex then calculate instead of searching, so the flag must be renewed with every
    // change of the table.
    m_greyRamp = m_palette.size() == 256;
    for (std::size_t i = 0; m_greyRamp && i < m_palette.size(); ++i)
        m_greyRamp = m_palette[i].rgbRed == i && m_palette[i].rgbGreen == i && m_palette[i].rgbBlue == i;
}

void CBitmapObject::ReadRow(int x0, int y, std::uint32_t* argb, int count) const
{
    // Serves the cases that walk whole bytes: at 24 bits, x0 = 5 starts at byte 15. The default
    // case ignores it and passes the full x to ReadPixel, which finds the byte itself.
    const std::uint8_t* row = Row(y) + std::ptrdiff_t(x0) * bitsPerPixel / 8;
    switch (bitsPerPixel)
    {
    case 32:
        // Copies the alpha byte as stored; the other depths have none and report 0xFF.
        std::memcpy(argb, row, std::size_t(count) * 4);
        break;
    case 24:
        for (int x = 0; x < count; ++x, row += 3)
            argb[x] = 0xFF000000u | std::uint32_t(row[2]) << 16 | std::uint32_t(row[1]) << 8 | row[0];
        break;
    case 8:
        if (m_greyRamp)
        {
            // The multiplication copies the index into all three channels: 0x80 becomes 0x808080.
            for (int x = 0; x < count; ++x)
                argb[x] = 0xFF000000u | std::uint32_t(row[x]) * 0x010101u;
            break;
        }
        // An 8-bit bitmap with other colours needs the table for each pixel.
        [[fallthrough]];
    default:
        for (int x = 0; x < count; ++x)
            argb[x] = ReadPixel(x0 + x, y);
        break;
    }
}

void CBitmapObject::WriteRow(int x0, int y, const std::uint32_t* argb, int count)
{
    std::uint8_t* row = Row(y) + std::ptrdiff_t(x0) * bitsPerPixel / 8;
    switch (bitsPerPixel)
    {
    case 32:
        std::memcpy(row, argb, std::size_t(count) * 4);
        break;
    case 24:
        for (int x = 0; x < count; ++x, row += 3)
        {
            row[0] = std::uint8_t(argb[x]);
            row[1] = std::uint8_t(argb[x] >> 8);
            row[2] = std::uint8_t(argb[x] >> 16);
        }
        break;
    case 8:
        if (m_greyRamp)
        {
            for (int x = 0; x < count; ++x)
            {
                // Must stay the same formula as in PaletteIndex, or rows and single pixels would
                // be stored differently. For (10, 20, 31) the sum is 61 and 62 / 3 gives 20.
                const std::uint32_t sum =
                    ((argb[x] >> 16) & 0xFF) + ((argb[x] >> 8) & 0xFF) + (argb[x] & 0xFF);
                row[x] = std::uint8_t((sum + 1) / 3);
            }
            break;
        }
        [[fallthrough]];
    default:
        for (int x = 0; x < count; ++x)
            WritePixel(x0 + x, y, argb[x]);
        break;
    }
}

// Wraps 32-bit pixels that belong to the caller. Nothing is allocated or cleared, so the memory
// must outlive every use of the bitmap or be replaced through RetargetBitmapOverMemory.
CBitmapObject::CBitmapObject(int w, int h, int rowBytes, void* memory)
    : width(w), height(h), bitsPerPixel(32), stride(rowBytes), bits(static_cast<std::uint8_t*>(memory)),
      dib(true), external(true)
{
}

int CBitmapObject::Describe(int size, void* out) const
{
    if (size < int(sizeof(BITMAP)))
        return 0;
    BITMAP info;
    info.bmWidth = width;
    info.bmHeight = height;
    info.bmWidthBytes = stride;
    info.bmPlanes = 1;
    info.bmBitsPixel = WORD(bitsPerPixel);
    // Only bitmaps with the dib flag reveal their pixel address; one from CreateCompatibleBitmap
    // reports null.
    info.bmBits = dib ? bits : nullptr;
    std::memcpy(out, &info, sizeof info);
    return int(sizeof info);
}

// Finds the entry with the smallest squared distance in red, green and blue; alpha plays no part.
// Among equally near entries the lowest index wins, and an empty table gives 0.
std::uint8_t CBitmapObject::PaletteIndex(std::uint32_t argb) const
{
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (m_greyRamp)
        return std::uint8_t((r + g + b + 1) / 3); // the nearest grey is the rounded mean
    const std::vector<RGBQUAD>& palette = m_palette;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        const int dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return std::uint8_t(best);
}

// A pixel can hold an index beyond a short table; it reads as opaque black.
static std::uint32_t FromPalette(const std::vector<RGBQUAD>& palette, unsigned index)
{
    if (index >= palette.size())
        return 0xFF000000;
    const RGBQUAD& c = palette[index];
    return 0xFF000000u | std::uint32_t(c.rgbRed) << 16 | std::uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
}

std::uint32_t CBitmapObject::ReadPixel(int x, int y) const
{
    const std::uint8_t* row = Row(y);
    switch (bitsPerPixel)
    {
    case 32:
    {
        std::uint32_t word;
        std::memcpy(&word, row + 4 * x, 4);
        return word;
    }
    case 24:
        return 0xFF000000u | std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 |
               row[3 * x];
    case 16:
    {
        std::uint16_t word;
        std::memcpy(&word, row + 2 * x, 2);
        // Five bits per channel with red on top; bit 15 is ignored. The shift leaves the low three
        // bits 0, so the full value 31 reads as 248.
        const std::uint32_t r = (word >> 10) & 0x1F, g = (word >> 5) & 0x1F, b = word & 0x1F;
        return 0xFF000000u | (r << 3) << 16 | (g << 3) << 8 | (b << 3);
    }
    case 8:
        return FromPalette(m_palette, row[x]);
    case 1:
        // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 at bit 5.
        return FromPalette(m_palette, (row[x >> 3] >> (7 - (x & 7))) & 1);
    default:
        return 0;
    }
}

// Stores one pixel in the bitmap's depth. Alpha survives only at 32 bits; the table depths take
// the nearest entry.
void CBitmapObject::WritePixel(int x, int y, std::uint32_t argb)
{
    std::uint8_t* row = Row(y);
    switch (bitsPerPixel)
    {
    case 32:
        std::memcpy(row + 4 * x, &argb, 4);
        break;
    case 24:
        row[3 * x] = std::uint8_t(argb);
        row[3 * x + 1] = std::uint8_t(argb >> 8);
        row[3 * x + 2] = std::uint8_t(argb >> 16);
        break;
    case 16:
    {
        // The reverse of the split in ReadPixel: the top five bits of each channel move to bits
        // 10, 5 and 0. Red 0xF8 shifted left by 7 is 0x7C00, and a colour read from a 16-bit
        // bitmap is stored back unchanged.
        const std::uint16_t word =
            std::uint16_t(((argb >> 16) & 0xF8) << 7 | ((argb >> 8) & 0xF8) << 2 | (argb & 0xF8) >> 3);
        std::memcpy(row + 2 * x, &word, 2);
        break;
    }
    case 8:
        row[x] = PaletteIndex(argb);
        break;
    case 1:
    {
        // Eight pixels share the byte, so only this pixel's bit may change. For x = 10 the mask is
        // 0x20.
        const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
        if (PaletteIndex(argb) != 0)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= std::uint8_t(~mask);
        break;
    }
    default:
        break;
    }
}

} // namespace Detail

using namespace Detail;

// The depths that ReadPixel and WritePixel have a case for; any other would read as 0 and ignore
// writes.
static bool SupportedDepth(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 ||
           bitsPerPixel == 32;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD)
{
    // Cleared before the checks, so a refused call leaves the caller a null pointer.
    if (bits != nullptr)
        *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const std::int64_t width = header.biWidth;
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    const std::int64_t height = header.biHeight < 0 ? -std::int64_t(header.biHeight) : header.biHeight;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    if (!SupportedDepth(header.biBitCount) || header.biCompression != BI_RGB)
        return nullptr;
    auto* bitmap = new CBitmapObject(int(width), int(height), header.biBitCount, true);
    if (header.biBitCount <= 8)
    {
        // The caller's colour table replaces the default one.
        const std::size_t entries = std::size_t(1) << header.biBitCount;
        // Reads 2 entries at 1 bit and 256 at 8 bits, so bmiColors must hold that many. SetPalette
        // also decides anew whether the table is a grey ramp.
        bitmap->SetPalette(std::vector<RGBQUAD>(info->bmiColors, info->bmiColors + entries));
    }
    if (bits != nullptr)
        *bits = bitmap->bits;
    return static_cast<HBITMAP>(RegisterGdiObject(bitmap));
}

// A display context gives 32 bits. A memory context passes on the depth of its selected bitmap, or
// 1 bit when it has none, so the result depends on what is selected at the time of the call.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    CDCObject* context = AsDC(dc);
    if (context == nullptr || width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    int depth = 32;
    if (!context->display)
    {
        CBitmapObject* selected = context->Bitmap();
        depth = selected != nullptr ? selected->bitsPerPixel : 1;
    }
    auto* bitmap = new CBitmapObject(width, height, depth, false);
    return static_cast<HBITMAP>(RegisterGdiObject(bitmap));
}

HBITMAP CreateBitmapOverMemory(int width, int height, int stride, void* bits)
{
    // A row must hold its four bytes per pixel: a width of 100 needs a stride of at least 400, and
    // a negative stride is refused.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide || bits == nullptr ||
        stride < 4 * width)
        return nullptr;
    return static_cast<HBITMAP>(RegisterGdiObject(new CBitmapObject(width, height, stride, bits)));
}

// Points an existing handle at other memory or another size without a new registration. Bitmaps
// with their own storage are refused, and the checks precede the first assignment, so a failed
// call changes nothing.
BOOL RetargetBitmapOverMemory(HBITMAP handle, int width, int height, int stride, void* bits)
{
    CBitmapObject* bitmap = AsBitmap(handle);
    if (bitmap == nullptr || !bitmap->external || width <= 0 || height <= 0 || width > kMaxBitmapSide ||
        height > kMaxBitmapSide || bits == nullptr || stride < 4 * width)
        return FALSE;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = stride;
    bitmap->bits = static_cast<std::uint8_t*>(bits);
    return TRUE;
}

UINT GetBitmapColorTable(HBITMAP handle, UINT count, RGBQUAD* out)
{
    CBitmapObject* bitmap = AsBitmap(handle);
    if (bitmap == nullptr || out == nullptr)
        return 0;
    // Copies no more than the table holds and returns that number; a bitmap without a table gives
    // 0.
    const UINT n = std::min<UINT>(count, UINT(bitmap->Palette().size()));
    std::copy_n(bitmap->Palette().begin(), n, out);
    return n;
}

} // namespace Orvel::WinGdi
