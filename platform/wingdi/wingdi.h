#pragma once

// The GDI-shaped drawing seam: device contexts, bitmaps (DIB sections and
// device-dependent bitmaps), regions and fonts, with the names, structures and
// constants that the framework's drawing and windowing code calls. It is our own
// layer, written from what that code expects; pixels live in memory, regions are
// pixman regions and fonts are found through fontconfig and measured with FreeType.
//
// Handles are addresses of objects kept in one process-wide table; a handle that is
// not (or no longer) in the table is refused (null, 0 or FALSE results), never
// dereferenced. Object creation and deletion may happen on any thread; one DC or
// bitmap is used by one thread at a time, as in GDI.
//
// Differences from GDI that callers see: every DC draws into the bitmap selected into
// it (a window DC is a memory DC over the window's back buffer, made by the windowing
// layer); a "display" DC has no pixels and makes 32-bit compatible bitmaps; ROP codes
// other than SRCCOPY are not offered.

#include <cstddef>
#include <cstdint>

namespace Orvel::WinGdi
{

// Handles and basic types ----------------------------------------------------------

struct HDC__;
struct HBITMAP__;
struct HRGN__;
struct HFONT__;
struct HCURSOR__;
struct HBRUSH__;
struct HWND__;
using HDC = HDC__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HFONT = HFONT__*;
using HCURSOR = HCURSOR__*;
using HBRUSH = HBRUSH__*;
using HWND = HWND__*; // owned by the windowing layer; this layer only stores it
using HGDIOBJ = void*;

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using COLORREF = DWORD; // 0x00BBGGRR

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return DWORD(r) | DWORD(g) << 8 | DWORD(b) << 16;
}
constexpr BYTE GetRValue(COLORREF c)
{
    return BYTE(c);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return BYTE(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return BYTE(c >> 16);
}

struct POINT
{
    LONG x = 0;
    LONG y = 0;

    friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

struct RECT
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

// Objects in general ---------------------------------------------------------------

constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_REGION = 8;

// Deletes a bitmap, font, region or object registered by another layer. Refused
// (FALSE) for null, unknown or stock handles. As in GDI, deleting a bitmap that is
// still selected into a DC is refused too.
BOOL DeleteObject(HGDIOBJ object);

// Fills `out` (BITMAP for bitmaps, LOGFONTW for fonts, LOGBRUSH for brushes) with at most `size` bytes;
// returns the bytes written, 0 for an unknown handle or a too-small buffer.
int GetObject(HGDIOBJ object, int size, void* out);

// Bitmaps ----------------------------------------------------------------------------

struct BITMAP
{
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr; // non-null only for a DIB section
};

struct RGBQUAD
{
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER
{
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0; // negative: rows top-down
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

// The header followed by the colour table (1 << bits entries for 1, 4 and 8 bits
// per pixel); callers allocate room for the entries past the first.
struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// A DIB section of 1, 8, 16 (5-5-5), 24 or 32 bits per pixel, BI_RGB, zero-filled,
// rows padded to 4 bytes. Bottom-up requests (positive height) are stored top-down
// all the same: the framework only asks for top-down sections, and one row order
// keeps every pixel loop simple. `bits` receives the first row. Null for sizes that
// are not positive, sides above 32767, other depths or compressions.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
// A bitmap compatible with the DC: 32 bits for a display DC, otherwise the depth of
// the bitmap selected into the DC (1 bit for a fresh memory DC, as in GDI). Its
// pixels are not addressable (bmBits null).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A 32-bit DIB section over memory that the caller owns and keeps alive longer than
// the bitmap (a window's back buffer); `stride` is in bytes, at least 4 × width.
HBITMAP CreateBitmapOverMemory(int width, int height, int stride, void* bits);
// The colour table of a bitmap of 8 or fewer bits per pixel (entries written, up to
// `count`), 0 otherwise.
UINT GetBitmapColorTable(HBITMAP bitmap, UINT count, RGBQUAD* out);

// Device contexts --------------------------------------------------------------------

// A memory DC with a stock 1 × 1 monochrome bitmap selected; the reference DC is
// only checked for validity when not null.
HDC CreateCompatibleDC(HDC reference);
// A DC of the display: no pixels of its own; bitmaps compatible with it have 32 bits.
HDC CreateDisplayDC();
BOOL DeleteDC(HDC dc);
// Selects a bitmap or font and returns the previous one of that kind; null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// The window a DC belongs to, set by the windowing layer, with the function that
// releases such a DC (called by ReleaseDC); a DC without a window has neither.
using DCReleaseFunction = int (*)(HWND window, HDC dc);
void SetDCWindow(HDC dc, HWND window, DCReleaseFunction release);
HWND WindowFromDC(HDC dc);
// Hands a window DC back through its release function; DCs without one are deleted.
int ReleaseDC(HWND window, HDC dc);

// The colours a control draws its text with and behind its characters, as its parent
// set them in answer to WM_CTLCOLOREDIT or WM_CTLCOLORSTATIC: black and white in a new
// DC. The setters return the previous colour, CLR_INVALID for a bad DC.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);

// Saves origin, clip, text and background colours, and selected bitmap and font;
// returns the new depth (1 for the first save), 0 on failure. RestoreDC with a
// negative level goes back that many saves from the top, with a positive one to that
// depth; FALSE when there is none.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDC);

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);

// Pixels through the DC (logical coordinates, clip honoured when writing).
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies pixels between the bitmaps selected into two DCs (they may be the same),
// converting between depths; only SRCCOPY. The destination clip applies.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

// Regions ---------------------------------------------------------------------------

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

struct RGNDATAHEADER
{
    DWORD dwSize = 32;
    DWORD iType = 1; // RDH_RECTANGLES
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    RECT rcBound;
};

// The header followed by nCount RECTs (top to bottom, left to right).
struct RGNDATA
{
    RGNDATAHEADER rdh;
    char Buffer[1];
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// target = a op b (b ignored for RGN_COPY); the result's complexity, ERROR on failure.
int CombineRgn(HRGN target, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL EqualRgn(HRGN a, HRGN b);
// The region's rectangles: with a null `data` (or `size` too small) the size needed,
// otherwise the size written; 0 on failure.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);

// Clipping (clip regions are in device coordinates, rectangles in logical ones) ----------

// Copies the DC's clip region into `region`: 1 when the DC has one, 0 when it is not
// clipped, -1 on failure.
int GetClipRgn(HDC dc, HRGN region);
// The region (copied) becomes the clip; null removes the clip. Returns the complexity.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The part of the DC that drawing reaches, in logical coordinates.
int GetClipBox(HDC dc, RECT* box);

// The area that the windowing layer lets this DC paint (update region ∩ visible
// region), in device coordinates; null for none. Applied together with the clip.
BOOL SetDCSystemRegion(HDC dc, HRGN region);
// Clip ∩ system region into `region`: 1 when drawing is limited, 0 when it is not.
int GetDCDrawingRegion(HDC dc, HRGN region);
// Makes clip ∩ system region the DC's clip, so that GetClipRgn tells what a paint may
// reach, without a region object in between: 1 when drawing is limited, 0 when it is not
// (nothing changes), -1 for an unknown DC.
int SelectDrawingRegionAsClip(HDC dc);

// Brushes ----------------------------------------------------------------------------

constexpr UINT BS_SOLID = 0;

struct LOGBRUSH
{
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;
};

// A solid brush of the colour (what window classes erase their background with).
HBRUSH CreateSolidBrush(COLORREF colour);
// Fills the rectangle (logical coordinates, right and bottom excluded) or the region
// (device coordinates) with the brush's colour, opaque, within the DC's clip and
// system region. 0 on failure.
int FillRect(HDC dc, const RECT* rectangle, HBRUSH brush);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);

// Fonts ----------------------------------------------------------------------------

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// lfHeight < 0: character height (em) in pixels; > 0: cell height (ascent + descent);
// 0: the default height.
struct LOGFONTW
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};
};

// The UTF-8 form used by the framework's wrapper: the same fields, the face in UTF-8.
struct LOGFONTA
{
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICW
{
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
};

HFONT CreateFontIndirectW(const LOGFONTW* font);
// The face name is UTF-8; a name that does not convert gives null.
HFONT CreateFontIndirectUtf8(const LOGFONTA* font);
// Metrics of the font selected into the DC (the message font when none is), measured
// with FreeType on the file that fontconfig matches for the face, weight and slant.
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);

constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;

// Only the message font is filled here.
struct NONCLIENTMETRICSW
{
    UINT cbSize = sizeof(NONCLIENTMETRICSW);
    LOGFONTW lfMessageFont;
};

// SPI_GETNONCLIENTMETRICS only: the message font is the family fontconfig gives for
// "sans-serif", 12 px character height (9 pt at 96 dpi), normal weight.
BOOL SystemParametersInfoW(UINT action, UINT size, void* out, UINT winIni);

// Bitmap files ------------------------------------------------------------------------

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

// IMAGE_BITMAP from a file (LR_LOADFROMFILE) as a DIB section; the module is unused.
// Other image kinds are the windowing layer's. Null for anything that does not read.
HGDIOBJ LoadImageW(void* module, const char16_t* path, UINT type, int width, int height, UINT flags);

// Registration for objects of other layers (cursors, brushes) ----------------------------

// The base of every object behind a handle. Objects of other layers derive from it,
// register themselves, and are deleted by DeleteObject.
class CGdiObject
{
public:
    virtual ~CGdiObject() = default;
    // GetObject's answer for this object; 0 when it has none.
    virtual int Describe(int size, void* out) const;
};

// Adds an object to the handle table, which owns it from now on; returns its handle.
HGDIOBJ RegisterGdiObject(CGdiObject* object);
// The registered object behind a handle, null for any other handle.
CGdiObject* LookupGdiObject(HGDIOBJ handle);
// Number of live objects in the table (stock objects excluded), for leak checks.
std::size_t GetGdiObjectCount();

} // namespace Orvel::WinGdi
