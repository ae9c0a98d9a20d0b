/*
 * Builds fills and clips the same way: the surface's path is cleared, rectangles are added, then
 * it is filled or used as a clip. Only DrawBitmapRegion saves and restores the surface's state;
 * what the others change stays in force for later drawing.
 */
#include "graphics/DrawHelpers.h"

namespace Orvel::Graphics
{

void DrawBitmapRegion(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size)
{
    surface.SaveState();
    // With the origin at destination the path can start at (0, 0); the clip then keeps Paint
    // within size.
    surface.GetTransform().Translate(destination.x, destination.y);
    surface.GetSource().SetBitmap(bitmap, source.x, source.y, 0, 4);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(0, 0, size.width, size.height);
    surface.ClipWithPath();
    surface.Paint();
    surface.RestoreState();
}

void ExcludeClipRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    surface.GetSettings().SetFillRule(0);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    path.Rectangle(clip.origin.x, clip.origin.y, clip.size.x, clip.size.y);
    // Starting at the right edge with a negative width reverses the winding: x 10, width 30 runs
    // from 40 back to 10. Where both rectangles overlap the windings cancel to 0, which is outside
    // the path.
    path.Rectangle(double(rectangle.x) + rectangle.width, rectangle.y, -double(rectangle.width),
                   rectangle.height);
    surface.ClipWithPath();
}

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    surface.FillPath();
}

bool IsGraphicsClipEmpty(IDrawSurface& surface)
{
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    return clip.size.x == 0 || clip.size.y == 0;
}

void SetDrawingColor(IDrawSurface& surface, const CColor& colour, double opacity)
{
    // Channels go from 0..255 to 0..1, so 51 becomes 0.2.
    const double r = colour.red / 255.0, g = colour.green / 255.0, b = colour.blue / 255.0;
    if (opacity >= 1.0)
        surface.GetSource().SetRGB(r, g, b);
    else
        surface.GetSource().SetRGBA(r, g, b, opacity);
}

} // namespace Orvel::Graphics
