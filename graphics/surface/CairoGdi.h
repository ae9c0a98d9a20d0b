#pragma once

// The seam between the drawing surface, which knows only cairo, and the GDI-shaped
// layer that owns device contexts, bitmaps and fonts: cairo surfaces and contexts over
// bitmaps and DCs, clip and origin transfer between them, DIB sections and bitmap
// files, and GDI fonts made from and read into font descriptions.
//
// Every creator returns a new object that the caller releases, or null on failure. A
// surface made over a bitmap's pixels does not own them: the bitmap outlives it.

#include "core/base/Geometry.h"
#include "platform/wingdi/wingdi.h"

#include <cairo.h>

namespace Orvel::Graphics
{

class IBitmap;
class IFontDescription;

// Called before the first cairo object is made (every creator here does): cairo and
// fontconfig set themselves up, and at exit their static caches (toy and FreeType font
// faces, fontconfig's configuration) are released, so that leak checks see only real
// leaks. Statics that hold cairo objects call it before they are made, so that they go
// first at exit.
void EnsureCairoInitialised();

// Called by users of libraries that keep cairo objects of their own past our statics
// (librsvg renders text through pango, whose per-thread font maps and their fonts can
// outlive any release we make at exit): cairo's and fontconfig's statics are then left
// to the process's end instead of being reset under objects still alive, which aborts.
void KeepCairoStaticsAtExit();

// Surfaces and contexts -----------------------------------------------------------------

// A surface to read the bitmap from (patterns, masks, PNG files): its pixels directly
// at 1 or 32 bits per pixel, otherwise through a memory DC with the bitmap selected.
cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap);
// A surface to draw into the bitmap. At 1 or 32 bits its pixels directly (with a DC
// over the same pixels stored on the surface when the bitmap has a handle), other
// depths through a memory DC.
cairo_surface_t* CreateCairoSurfaceForDrawing(const IBitmap& bitmap);
// For offscreens: a DIB section of 1 or 32 bits directly (other depths null), a
// device-dependent bitmap through a memory DC.
cairo_surface_t* CreateCairoSurfaceForHandle(WinGdi::HBITMAP bitmap);
// A context drawing into whatever the DC has selected. The DC's viewport origin is
// moved into the context as a translation (the DC keeps (0, 0)), and the DC's clip
// (with the area the windowing layer lets it paint) becomes the context's clip.
cairo_t* CreateCairoContextForDC(WinGdi::HDC dc);
// A bitmap view of an image surface: an adapter over the DIB section of the surface's
// DC (not owning it) when there is one, otherwise a view of the surface itself.
IBitmap* CreateBitmapForCairoSurface(cairo_surface_t* surface);
// The bitmap view of a context's target (Part of the windowing layer's services).
IBitmap* CreateBitmapForCairoContext(cairo_t* context);
// The DC that drawing to the context's target may also use; null when none.
WinGdi::HDC GetCairoContextDC(cairo_t* context);
// cairo's PNG writer on the bitmap; false when the bitmap gives no surface or the
// write fails.
bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path);

// Clip and origin transfer --------------------------------------------------------------

// Makes later GDI output honour cairo's clip: the clip rectangles (or the clip extents
// when the clip is not rectangular) scaled by the context's and the device's scale,
// offset by the DC's origin, rounded half away from zero. The translation is not
// applied here: OffsetDCOriginFromCairo moves the DC's origin first.
void SelectCairoClipIntoDC(cairo_t* context, WinGdi::HDC dc);
// Moves the DC's origin by the context's (and device's) translation, rounded.
void OffsetDCOriginFromCairo(cairo_t* context, WinGdi::HDC dc);
// Clips the context to what the DC may paint (its clip and the windowing layer's
// system region); an empty area lets nothing through, an unlimited DC changes nothing.
void SelectDCClipIntoCairo(WinGdi::HDC dc, cairo_t* context);
// Clips the context to the region's rectangles; an empty region leaves it unclipped.
void SelectRegionIntoCairoClip(WinGdi::HRGN region, cairo_t* context);

// Bitmaps -------------------------------------------------------------------------------

// A zero-filled top-down DIB section (1-bit: black and white; 8-bit: grey ramp);
// null for a size that is not positive.
WinGdi::HBITMAP CreateDIBSectionBitmap(const Core::C2DSize& size, int bitsPerPixel);
// A BMP file as a DIB section: 32-bit files premultiplied by their alpha (hasAlpha
// true), 24-bit files converted to opaque 32 bits, other depths as loaded (hasAlpha
// false). A path ending in ".png" (any case) is read as a PNG file instead: premultiplied
// 32 bits, hasAlpha telling whether any pixel is not opaque. Null for a null or empty
// path and for any file that does not read.
WinGdi::HBITMAP LoadBitmapFile(const char* path, bool* hasAlpha);
// A 24-bit bitmap becomes a new opaque 32-bit DIB section (the given one deleted);
// anything else is returned unchanged.
WinGdi::HBITMAP ConvertBitmapTo32Bits(WinGdi::HBITMAP bitmap);
// The DIB section selected into the DC, else null.
WinGdi::HBITMAP GetDIBSectionOfDC(WinGdi::HDC dc);
Core::C2DSize GetBitmapSize(WinGdi::HBITMAP bitmap);
int GetBitmapBitsPerPixel(WinGdi::HBITMAP bitmap);
void* GetBitmapBits(WinGdi::HBITMAP bitmap);
void BlitBitmap(WinGdi::HDC target, WinGdi::HBITMAP bitmap, const Core::C2DPoint& source,
                const Core::C2DPoint& destination, const Core::C2DSize& size);

// Fonts ---------------------------------------------------------------------------------

// A GDI font for the description: character heights negated, the face name cut to
// 31 bytes at a UTF-8 sequence boundary. Null when the font cannot be made.
WinGdi::HFONT CreateSysFont(const IFontDescription& description);
// The description of a GDI font, through the description's setters.
void FillFontDescriptionFromSysFont(WinGdi::HFONT font, IFontDescription& description);
// The character height in pixels: -lfHeight for character heights (no DC needed),
// the cell height less the internal leading otherwise; 0 for a null font.
double GetSysFontPixelHeight(WinGdi::HFONT font, WinGdi::HDC dc);

// Small GDI wrappers ------------------------------------------------------------------

void IntersectClipRectangle(WinGdi::HDC dc, const Core::C2DRectangle& rectangle);
// True when the box cannot be read or has no width or no height.
bool IsRegionEmpty(WinGdi::HRGN region);
Core::C2DPoint GetViewportOrigin(WinGdi::HDC dc);
void OffsetViewportOrigin(WinGdi::HDC dc, int dx, int dy);
// ReleaseDC for a window's DC, DeleteDC otherwise; nothing for null.
void ReleaseOrDeleteDC(WinGdi::HDC dc);
void DeleteGDIObject(WinGdi::HGDIOBJ object);
int Win32SaveDC(WinGdi::HDC dc);
// Back to the most recently saved state.
void Win32RestoreDC(WinGdi::HDC dc);

// Rounds half away from zero and saturates to int.
int RoundHalfAway(double value);

} // namespace Orvel::Graphics
