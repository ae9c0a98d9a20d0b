/*
 * Reads and writes single pixels, either through GDI calls on a device context or directly in the
 * rows of a DIB. CreateDIBPixelAccess picks a row layout by bit depth, and the access object
 * passes that layout the address of row y and the column x. Each layout only converts between its
 * packed pixel and a CColor, so the lossy ones do not read back exactly what was written.
 */
#include "graphics/surface/PixelAccess.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"

#include <cstring>

namespace Orvel::Graphics
{
using namespace WinGdi;

CColor* CPixelAccess::GetPixel(CColor* out, const Core::C2DPoint& point)
{
    const COLORREF c = WinGdi::GetPixel(m_dc, point.x, point.y);
    *out = CColor{GetRValue(c), GetGValue(c), GetBValue(c)};
    return out;
}

void CPixelAccess::SetPixel(const Core::C2DPoint& point, const CColor& colour)
{
    WinGdi::SetPixel(m_dc, point.x, point.y, RGB(colour.red, colour.green, colour.blue));
}

// A bitmap without a handle leaves the DC null, which the destructor takes as nothing to undo.
CSysBitmapPixelAccess::CSysBitmapPixelAccess(const IBitmap& bitmap) : CPixelAccess(nullptr)
{
    if (HBITMAP handle = bitmap.GetHandle())
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, handle);
    }
}

CSysBitmapPixelAccess::~CSysBitmapPixelAccess()
{
    if (m_dc == nullptr)
        return;
    // The bitmap must leave the DC before the DC goes, so the object selected at the start is put
    // back first.
    if (m_previous != nullptr)
        SelectObject(m_dc, m_previous);
    ReleaseOrDeleteDC(m_dc);
}

CColor CDIB32BGRIterator::Read(const std::uint8_t* row, int x)
{
    std::uint32_t word;
    std::memcpy(&word, row + 4 * x, 4);
    // The alpha byte is dropped: 0x80402010 reads as red 0x40, green 0x20, blue 0x10.
    return CColor{std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word)};
}

void CDIB32BGRIterator::Write(std::uint8_t* row, int x, const CColor& c)
{
    const std::uint32_t word =
        0xFF000000u | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    std::memcpy(row + 4 * x, &word, 4);
}

CColor CDIB24BGRIterator::Read(const std::uint8_t* row, int x)
{
    return CColor{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

void CDIB24BGRIterator::Write(std::uint8_t* row, int x, const CColor& c)
{
    row[3 * x] = c.blue;
    row[3 * x + 1] = c.green;
    row[3 * x + 2] = c.red;
}

CColor CDIB16BGRIterator::Read(const std::uint8_t* row, int x)
{
    std::uint16_t word;
    std::memcpy(&word, row + 2 * x, 2);
    return CColor{std::uint8_t(((word >> 10) & 0x1F) << 3), std::uint8_t(((word >> 5) & 0x1F) << 3),
                  std::uint8_t((word & 0x1F) << 3)};
}

void CDIB16BGRIterator::Write(std::uint8_t* row, int x, const CColor& c)
{
    // The top five bits of each component are kept: 255, 128, 8 packs to 0x7C00 | 0x0200 | 0x0001
    // = 0x7E01 and reads back as 248, 128, 8.
    const std::uint16_t word = std::uint16_t((c.red & 0xF8) << 7 | (c.green & 0xF8) << 2 | c.blue >> 3);
    std::memcpy(row + 2 * x, &word, 2);
}

CColor CDIB8MonoIterator::Read(const std::uint8_t* row, int x)
{
    return CColor{row[x], row[x], row[x]};
}

void CDIB8MonoIterator::Write(std::uint8_t* row, int x, const CColor& c)
{
    row[x] = std::uint8_t((c.red + 2 * c.green + c.blue) >> 2);
}

CColor CDIB1MonoIterator::Read(const std::uint8_t* row, int x)
{
    const std::uint8_t level = (row[x >> 3] >> (x & 7)) & 1 ? 255 : 0;
    return CColor{level, level, level};
}

void CDIB1MonoIterator::Write(std::uint8_t* row, int x, const CColor& c)
{
    const std::uint8_t bit = std::uint8_t(1u << (x & 7));
    // Pure green gives 510 >> 2 = 127 and clears the bit; yellow gives 191 and sets it. The other
    // seven pixels in the byte are kept.
    if (((c.red + 2 * c.green + c.blue) >> 2) >= 128)
        row[x >> 3] |= bit;
    else
        row[x >> 3] &= std::uint8_t(~bit);
}

IRGBPixelAccess* CreateDIBPixelAccess(void* bits, const Core::C2DSize& size, int bitsPerPixel)
{
    if (bits == nullptr)
        return nullptr;
    switch (bitsPerPixel)
    {
    case 8:
        return new TDIBPixelAccess<CDIB8MonoIterator>(bits, size.width, size.height);
    case 16:
        return new TDIBPixelAccess<CDIB16BGRIterator>(bits, size.width, size.height);
    case 24:
        return new TDIBPixelAccess<CDIB24BGRIterator>(bits, size.width, size.height);
    case 32:
        return new TDIBPixelAccess<CDIB32BGRIterator>(bits, size.width, size.height);
    default:
        return nullptr;
    }
}

} // namespace Orvel::Graphics
