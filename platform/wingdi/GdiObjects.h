#pragma once

// The objects behind the seam's handles, shared by its sources only (other layers
// see wingdi.h). Kept in one header so that device contexts, bitmaps and the cairo
// bridge agree on the pixel layouts.

#include "platform/wingdi/ZeroedPixels.h"
#include "platform/wingdi/wingdi.h"

#include <pixman.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _FcPattern FcPattern;
typedef struct _cairo_font_face cairo_font_face_t;

namespace Orvel::WinGdi::Detail
{

constexpr int kMaxBitmapSide = 32767;
// Region and clip coordinates stay within ±2^30, so that sums of a coordinate and a
// size never leave the int range inside pixman.
constexpr std::int64_t kMaxCoordinate = 0x3FFFFFFF;

// a + b in the int range (coordinates plus origins and offsets from callers).
constexpr int AddClamped(std::int64_t a, std::int64_t b)
{
    const std::int64_t sum = a + b;
    return int(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
}
constexpr int ClampCoordinate(std::int64_t value)
{
    return int(value < -kMaxCoordinate ? -kMaxCoordinate : value > kMaxCoordinate ? kMaxCoordinate : value);
}

// Bytes per row of a DIB of this width and depth (rows padded to 4 bytes); 0 when the
// product overflows.
std::int64_t DibRowBytes(std::int64_t width, int bitsPerPixel);

class CBitmapObject final : public CGdiObject
{
public:
    // Zero-filled pixels of its own; the caller checked size and depth.
    CBitmapObject(int width, int height, int bitsPerPixel, bool dib);
    // 32-bit pixels owned by somebody else.
    CBitmapObject(int width, int height, int stride, void* bits);
    int Describe(int size, void* out) const override;

    // Pixel (x, y), inside the bitmap, as 0xAARRGGBB (alpha 255 below 32 bits).
    std::uint32_t ReadPixel(int x, int y) const;
    // Writes 0xAARRGGBB in the bitmap's own depth (alpha kept only at 32 bits).
    void WritePixel(int x, int y, std::uint32_t argb);
    // `count` pixels of row y from column x on: the depth is chosen once per run.
    void ReadRow(int x, int y, std::uint32_t* argb, int count) const;
    void WriteRow(int x, int y, const std::uint32_t* argb, int count);
    // The colour table of depths up to 8; a grey ramp is recognised so that writes
    // need no search for the nearest entry.
    void SetPalette(std::vector<RGBQUAD> entries);
    const std::vector<RGBQUAD>& Palette() const { return m_palette; }
    std::uint8_t* Row(int y) const { return bits + std::ptrdiff_t(y) * stride; }

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;
    std::uint8_t* bits = nullptr;
    bool dib = false;   // addressable pixels shown through GetObject
    bool stock = false; // never deleted
    bool external = false; // pixels owned by somebody else (CreateBitmapOverMemory)
    HDC selectedInto = nullptr;

private:
    CZeroedBytes m_storage;
    std::vector<RGBQUAD> m_palette;
    bool m_greyRamp = false; // entry i is (i, i, i) for every i
    std::uint8_t PaletteIndex(std::uint32_t argb) const;
};

class CFontObject final : public CGdiObject
{
public:
    explicit CFontObject(const LOGFONTW& font) : logFont(font) {}
    ~CFontObject() override;
    int Describe(int size, void* out) const override;

    // The fontconfig match of the face (resolved once); null when nothing matches.
    FcPattern* Match() const;
    TEXTMETRICW Metrics() const;
    // A new reference to the cairo face of the match; null when there is none.
    cairo_font_face_t* CairoFace() const;

    const LOGFONTW logFont;

private:
    mutable std::once_flag m_resolved;
    mutable FcPattern* m_match = nullptr;
    mutable TEXTMETRICW m_metrics;
    mutable cairo_font_face_t* m_face = nullptr;
    void Resolve() const;
};

class CRegionObject final : public CGdiObject
{
public:
    CRegionObject();
    ~CRegionObject() override;
    pixman_region32_t region;
};

struct SDCState
{
    POINT origin;
    bool clipped = false;
    std::unique_ptr<CRegionObject> clip; // device coordinates, when clipped
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
};

class CDCObject final : public CGdiObject
{
public:
    CDCObject();
    ~CDCObject() override;

    // The bitmap object drawn into; null for a display DC or a stale selection.
    CBitmapObject* Bitmap() const;
    // Whether (x, y) in device coordinates may be drawn (clip and system region).
    bool MayDraw(int x, int y) const;

    bool display = false;
    POINT origin;
    std::unique_ptr<CRegionObject> clip; // null when not clipped
    std::unique_ptr<CRegionObject> system;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    COLORREF textColour = 0;        // black
    COLORREF backColour = 0xFFFFFF; // white
    HWND window = nullptr;
    DCReleaseFunction release = nullptr;
    std::vector<SDCState> saved;
};

// Handle table look-ups, typed: null when the handle is unknown or of another kind.
CBitmapObject* AsBitmap(HGDIOBJ handle);
CFontObject* AsFont(HGDIOBJ handle);
CRegionObject* AsRegion(HGDIOBJ handle);
CDCObject* AsDC(HGDIOBJ handle);
// Removes and deletes an object of any kind, stock objects excepted.
bool DestroyObject(HGDIOBJ handle);

// The stock 1 × 1 monochrome bitmap of fresh memory DCs.
HBITMAP StockBitmap();
// Copies `source` into `target` (pixman copy), replacing it.
void CopyRegion(pixman_region32_t* target, const pixman_region32_t* source);

} // namespace Orvel::WinGdi::Detail
