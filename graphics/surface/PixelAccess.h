#pragma once

// Reading and writing single pixels of a bitmap. Points are pixels from the top-left
// corner; bounds are not checked: the caller keeps points inside the bitmap.

#include "graphics/drawing/DrawTypes.h"

#include "core/base/Geometry.h"
#include "platform/wingdi/wingdi.h"

#include <cstdint>

namespace Orvel::Graphics
{

class IBitmap;

class IRGBPixelAccess
{
public:
    virtual CColor* GetPixel(CColor* out, const Core::C2DPoint& point) = 0;
    virtual void SetPixel(const Core::C2DPoint& point, const CColor& colour) = 0;
    virtual ~IRGBPixelAccess() = default;
};

// Through a DC's GetPixel and SetPixel.
class CPixelAccess : public virtual IRGBPixelAccess
{
public:
    explicit CPixelAccess(WinGdi::HDC dc) : m_dc(dc) {}
    CColor* GetPixel(CColor* out, const Core::C2DPoint& point) override;
    void SetPixel(const Core::C2DPoint& point, const CColor& colour) override;

protected:
    WinGdi::HDC m_dc; // not owned
};

// GDI access to a bitmap through a memory DC of its own.
class CSysBitmapPixelAccess : public CPixelAccess
{
public:
    explicit CSysBitmapPixelAccess(const IBitmap& bitmap);
    CSysBitmapPixelAccess(const CSysBitmapPixelAccess&) = delete;
    CSysBitmapPixelAccess& operator=(const CSysBitmapPixelAccess&) = delete;
    ~CSysBitmapPixelAccess() override;

private:
    WinGdi::HGDIOBJ m_previous = nullptr;
};

// Pixel layouts of addressable rows, all top-down.
// 32: 0xAARRGGBB words; writing makes the pixel opaque.
struct CDIB32BGRIterator
{
    static int Stride(int width) { return 4 * width; }
    static CColor Read(const std::uint8_t* row, int x);
    static void Write(std::uint8_t* row, int x, const CColor& c);
};
// 24: bytes blue, green, red.
struct CDIB24BGRIterator
{
    static int Stride(int width) { return (3 * width + 3) & ~3; }
    static CColor Read(const std::uint8_t* row, int x);
    static void Write(std::uint8_t* row, int x, const CColor& c);
};
// 16: 5-5-5 words (red bits 10-14); each component read back shifted left by 3.
struct CDIB16BGRIterator
{
    static int Stride(int width) { return 2 * (width + (width & 1)); }
    static CColor Read(const std::uint8_t* row, int x);
    static void Write(std::uint8_t* row, int x, const CColor& c);
};
// 1: one bit per pixel, the leftmost pixel in the lowest bit of each byte (cairo's
// A1 rows on this little-endian target, padded to 32 bits); a set bit reads white,
// and writing sets it for a grey level (red + 2 green + blue) / 4 of 128 or more.
// Bitmaps give no pixel access of this layout themselves: 1-bit bitmaps are masks,
// read and made through the conversions only.
struct CDIB1MonoIterator
{
    static int Stride(int width) { return ((width + 31) / 32) * 4; }
    static CColor Read(const std::uint8_t* row, int x);
    static void Write(std::uint8_t* row, int x, const CColor& c);
};
// 8: one grey byte; writing stores (red + 2 green + blue) / 4.
struct CDIB8MonoIterator
{
    static int Stride(int width) { return (width + 3) & ~3; }
    static CColor Read(const std::uint8_t* row, int x);
    static void Write(std::uint8_t* row, int x, const CColor& c);
};

template <class Layout>
class TDIBPixelAccess : public virtual IRGBPixelAccess
{
public:
    TDIBPixelAccess(void* bits, int width, int height)
        : m_bits(static_cast<std::uint8_t*>(bits)), m_width(width), m_height(height),
          m_stride(Layout::Stride(width))
    {
    }

    CColor* GetPixel(CColor* out, const Core::C2DPoint& point) override
    {
        *out = Layout::Read(m_bits + std::ptrdiff_t(point.y) * m_stride, point.x);
        return out;
    }
    void SetPixel(const Core::C2DPoint& point, const CColor& colour) override
    {
        Layout::Write(m_bits + std::ptrdiff_t(point.y) * m_stride, point.x, colour);
    }

private:
    std::uint8_t* m_bits;
    int m_width;
    int m_height;
    int m_stride;
};

// The access object for addressable pixels of depth 8, 16, 24 or 32; null otherwise.
IRGBPixelAccess* CreateDIBPixelAccess(void* bits, const Core::C2DSize& size, int bitsPerPixel);

} // namespace Orvel::Graphics
