#pragma once

// cairo over the seam's device contexts and fonts: what cairo's own Win32 back end
// offers elsewhere (a surface that draws into a DC, the DC of such a surface, a font
// face for a GDI font).

#include "platform/wingdi/wingdi.h"

#include <cairo.h>

namespace Orvel::WinGdi
{

// A surface drawing into the bitmap selected into the DC, in device coordinates
// (the DC's origin and clip are the caller's business). A 32-bit bitmap is drawn
// directly (`format` ARGB32 or RGB24 tells how cairo reads its fourth byte); other
// depths are drawn through a 32-bit copy that SyncCairoSurfaceToDC, and the
// surface's destruction, write back in the bitmap's depth. Null for a display DC, an
// unknown DC or a failing surface. The DC and its bitmap must outlive the surface.
cairo_surface_t* CreateCairoSurfaceForDC(HDC dc, cairo_format_t format);

// The DC a surface made above draws into; null for every other surface.
HDC GetCairoSurfaceDC(cairo_surface_t* surface);

// Flushes the surface and, for a surface drawn through a copy, writes the copy back
// into the DC's bitmap. Nothing for other surfaces. The copy is read from the bitmap
// once, when the surface is made: GDI output into a low-depth bitmap while such a
// surface is alive is overwritten by the next write-back (32-bit bitmaps, window back
// buffers included, are drawn directly and have no such copy).
void SyncCairoSurfaceToDC(cairo_surface_t* surface);

// Clips `context`, still in device coordinates, to what the DC may paint: its clip
// and the windowing layer's system region (an empty one lets nothing through).
// Nothing changes when the DC is not limited.
void ClipCairoToDCDrawingRegion(HDC dc, cairo_t* context);

// A new reference to the cairo face of a font (the file fontconfig matched for it);
// null for an unknown font or when nothing matched.
cairo_font_face_t* CreateCairoFontFaceForFont(HFONT font);

} // namespace Orvel::WinGdi
