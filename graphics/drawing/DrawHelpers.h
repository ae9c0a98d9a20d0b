#pragma once

// Small drawing helpers that widgets and the bitmap conversions share.

#include "graphics/drawing/DrawInterfaces.h"

#include <vector>

namespace Orvel::Graphics
{

// Draws the bitmap's rectangle (source, size) with its top-left corner at destination
// (extend none, bilinear filter), leaving the surface's state as it was.
void DrawBitmapRegion(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size);
// Removes the rectangle from the surface's clip: the clip extents and the rectangle
// wound the other way, clipped with the winding rule. Leaves the path set to them.
// Inside a CClipExclusionBatch of the surface the rectangle is only collected.
void ExcludeClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);

// While it lives, ExcludeClipRectangle on its surface (on this thread) collects the
// rectangles, and the batch removes their union from the clip in one step when it
// ends: a widget with many opaque children clips once instead of once per child,
// each of which costs as much as the clip has rectangles. It collects only where user
// space falls on whole device pixels and the clip is made of whole pixels, so the
// clip comes out exactly as the one-by-one exclusions make it; elsewhere each
// rectangle is excluded at once. A batch inside another one of the same surface
// leaves the collecting to the outer one. The path is left empty.
class CClipExclusionBatch
{
public:
    explicit CClipExclusionBatch(IDrawSurface& surface);
    ~CClipExclusionBatch();
    CClipExclusionBatch(const CClipExclusionBatch&) = delete;
    CClipExclusionBatch& operator=(const CClipExclusionBatch&) = delete;

private:
    friend void ExcludeClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
    IDrawSurface& m_surface;
    CClipExclusionBatch* m_outer;
    bool m_collecting = false;
    std::vector<Core::C2DRectangle> m_rectangles;
};
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// True when the current clip has no width or no height.
bool IsGraphicsClipEmpty(IDrawSurface& surface);
// The source becomes the colour, with opacity as alpha when it is below 1.
void SetDrawingColor(IDrawSurface& surface, const CColor& colour, double opacity);
// A new path between two whole-pixel points through the pixel centres, stroked with
// the current source and line width. A horizontal line starts on the pixel's left
// edge so that it covers its first pixel whole.
void DrawIntegerLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to);
// Strokes the outline through the rectangle's outer pixel centres; nothing below 1 x 1.
void StrokeRectangleOutline(IDrawSurface& surface, const Core::C2DRectangle& rectangle);

} // namespace Orvel::Graphics
