#pragma once

// Small drawing helpers that widgets and the bitmap conversions share.

#include "graphics/DrawInterfaces.h"

namespace Orvel::Graphics
{

// Draws the bitmap's rectangle (source, size) with its top-left corner at destination
// (extend none, bilinear filter), leaving the surface's state as it was.
void DrawBitmapRegion(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size);
// Removes the rectangle from the surface's clip: the clip extents and the rectangle
// wound the other way, clipped with the winding rule. Leaves the path set to them.
void ExcludeClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// True when the current clip has no width or no height.
bool IsGraphicsClipEmpty(IDrawSurface& surface);
// The source becomes the colour, with opacity as alpha when it is below 1.
void SetDrawingColor(IDrawSurface& surface, const CColor& colour, double opacity);

} // namespace Orvel::Graphics
