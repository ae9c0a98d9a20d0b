/*
 * Draws, fills, strokes and clips through the surface's own path, replacing whatever path was
 * there. Exclusions cut holes by winding: the clip's extents run one way and each hole the other,
 * so the hole sums to zero. A batch registers itself per thread, gathers the rectangles passed to
 * ExcludeClipRectangle and cuts their union in its destructor.
 */
#include "graphics/drawing/DrawHelpers.h"

#include <cairo.h>

#include <cmath>

namespace Orvel::Graphics
{

namespace
{

// The innermost registered batch; the ones it displaced are reached through m_outer, so batches
// must end in reverse order of their start.
thread_local CClipExclusionBatch* g_batch = nullptr;

bool IsWhole(double value)
{
    // The finite test is needed because infinity equals its own floor.
    return std::isfinite(value) && value == std::floor(value);
}

// Whether user space maps to device pixels by a whole-pixel translation alone and
// the clip's extents lie on whole pixels.
bool IsPixelAligned(IDrawSurface& surface)
{
    auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextTypeId));
    if (context == nullptr)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    if (m.xx != 1.0 || m.yy != 1.0 || m.xy != 0.0 || m.yx != 0.0 || !IsWhole(m.x0) || !IsWhole(m.y0))
        return false;
    // Cairo applies the device scale and offset after the user matrix, which does not show them,
    // so both are checked separately.
    cairo_surface_t* target = cairo_get_target(context);
    double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (sx != 1.0 || sy != 1.0 || !IsWhole(ox) || !IsWhole(oy))
        return false;
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    return IsWhole(clip.origin.x) && IsWhole(clip.origin.y) && IsWhole(clip.size.x) && IsWhole(clip.size.y);
}

} // namespace

CClipExclusionBatch::CClipExclusionBatch(IDrawSurface& surface) : m_surface(surface), m_outer(g_batch)
{
    if (m_outer != nullptr && &m_outer->m_surface == &surface)
        return; // the outer batch collects
    // Decided once, here. The rectangles are cut under the transformation in force when the batch
    // ends, so it must then match the one they were given in.
    m_collecting = IsPixelAligned(surface);
    g_batch = this;
}

CClipExclusionBatch::~CClipExclusionBatch()
{
    // True for a batch that left the collecting to an outer one: it never registered and has
    // nothing to cut.
    if (g_batch != this)
        return;
    g_batch = m_outer;
    if (m_rectangles.empty())
        return;
    // The union as rectangles that do not overlap, each wound against the clip's
    // extents: with the winding rule every one of them is a hole.
    cairo_region_t* holes = cairo_region_create();
    for (const Core::C2DRectangle& r : m_rectangles)
    {
        const cairo_rectangle_int_t box{r.x, r.y, r.width, r.height};
        // Overlapping holes would wind 1 - 1 - 1 = -1 where they cross, which is not zero and
        // would stay in the clip; the union prevents that.
        cairo_region_union_rectangle(holes, &box);
    }
    m_surface.GetSettings().SetFillRule(0);
    IDrawPath& path = m_surface.GetPath();
    path.Clear();
    const Geometry::Rectangle<double> clip = m_surface.GetClipping().GetClipExtents();
    path.Rectangle(clip.origin.x, clip.origin.y, clip.size.x, clip.size.y);
    const int count = cairo_region_num_rectangles(holes);
    for (int i = 0; i < count; ++i)
    {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(holes, i, &box);
        // Starts at the right edge and runs left: x 10, width 20 becomes x 30, width -20.
        path.Rectangle(double(box.x) + box.width, box.y, -double(box.width), box.height);
    }
    cairo_region_destroy(holes);
    m_surface.ClipWithPath();
    path.Clear();
}

void DrawBitmapRegion(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size)
{
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    // The source pixel lands on the translated origin, so the rectangle to paint starts at (0, 0).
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
    if (g_batch != nullptr && g_batch->m_collecting && &g_batch->m_surface == &surface)
    {
        g_batch->m_rectangles.push_back(rectangle);
        return;
    }
    surface.GetSettings().SetFillRule(0);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    path.Rectangle(clip.origin.x, clip.origin.y, clip.size.x, clip.size.y);
    // Parts beyond the extents wind to -1 and count as inside the path, but clipping only
    // intersects with the present clip, so they add nothing.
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
    const double r = colour.red / 255.0, g = colour.green / 255.0, b = colour.blue / 255.0;
    if (opacity >= 1.0)
        surface.GetSource().SetRGB(r, g, b);
    else
        surface.GetSource().SetRGBA(r, g, b, opacity);
}

void DrawIntegerLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // From (2, 5) to (6, 5) the line runs from x 2 to 6.5 at y 5.5; the half keeps a line of width
    // 1 within row 5.
    if (from.y == to.y)
        path.MoveTo(from.x, from.y + 0.5);
    else
        path.MoveTo(from.x + 0.5, from.y + 0.5);
    path.LineTo(to.x + 0.5, to.y + 0.5);
    surface.StrokePath();
}

void StrokeRectangleOutline(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    if (rectangle.width < 1 || rectangle.height < 1)
        return;
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // A 10 x 6 rectangle at (0, 0) gives a path from 0.5 to 9.5 and 0.5 to 5.5, so a stroke of
    // width 1 stays inside it.
    path.Rectangle(rectangle.x + 0.5, rectangle.y + 0.5, rectangle.width - 1, rectangle.height - 1);
    surface.StrokePath();
}

} // namespace Orvel::Graphics
