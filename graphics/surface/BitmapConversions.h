#pragma once

// Conversions of loaded bitmaps (scaled copies, masked images, alpha masks), reading
// one pixel's colour, and drawing a region of a drawer with an opacity. New bitmaps
// are top-down DIB sections owned by the caller.

#include "graphics/drawing/DrawInterfaces.h"

namespace Orvel::Graphics
{

class ISharedBitmap;

// Draws source into target at (0, 0) at source's size; nothing when target gives no
// drawing surface.
void DrawBitmapInto(const IBitmap& source, IBitmap& target);
// A 32-bit bitmap of the image's size whose alpha is the mask's luminance
// (b + 2g + r) / 4, with the image's colours premultiplied by it. A mask of another
// size is first drawn into a bitmap of the image's size from its top-left corner.
ISharedBitmap* CombineImageWithMask(const IBitmap& image, const IBitmap& mask);
// A 1-bit bitmap of the image: white where the image, over black, has a grey level
// (b + 2g + r) / 4 of 128 or more, black elsewhere.
ISharedBitmap* MakeMonochromeCopy(const IBitmap& image);
// An 8-bit grey bitmap whose levels are the bitmap's alpha values.
IBitmap* MakeAlphaMask(const IBitmap& bitmap);
// The bitmap scaled by `scale` in its own depth, sizes rounded half away from zero;
// an empty bitmap when the new size is not positive.
IBitmap* MakeScaledCopy(const IBitmap& bitmap, double scale);
// Black outside [0, width) × [0, height) and for bitmaps without pixel access; a 1-bit
// mask reads black or white.
CColor GetBitmapPixelColor(const IBitmap& bitmap, const Core::C2DPoint& point);
// Whether the pixel hits: its grey level (b + 2g + r) / 4, divided by 255, exceeds 0.2.
// False outside the bitmap.
bool HitsGreyLevel(const IBitmap& bitmap, const Core::C2DPoint& point);

// Draws the drawer's region `source` (in its own coordinates) with its top-left
// corner at destination. Below opacity 1 the drawer is asked to draw with that
// opacity; when it cannot, nothing is drawn and the result is false.
bool DrawDrawerRegion(I2DDrawer& drawer, IDrawSurface& surface, const Geometry::Rectangle<double>& source,
                      const SDoublePair& destination, double opacity);
bool DrawDrawerRegion(I2DDrawer& drawer, IDrawSurface& surface, const Core::C2DRectangle& source,
                      const Core::C2DPoint& destination, double opacity);
// The whole drawer at destination, without clipping.
bool DrawDrawerAt(I2DDrawer& drawer, IDrawSurface& surface, const Core::C2DPoint& destination,
                  double opacity);

} // namespace Orvel::Graphics
