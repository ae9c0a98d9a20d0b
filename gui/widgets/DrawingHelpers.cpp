#include "gui/widgets/DrawingHelpers.h"

#include "graphics/drawing/DrawHelpers.h"
#include "graphics/drawing/DrawInterfaces.h"

#include <cmath>

namespace Orvel::GUI
{

namespace
{

constexpr double kByteToUnit = 0.00392156862745098;
constexpr double kStyleDegreesToRadians = 0.017453292519943295;
constexpr int kExtendNone = 0;
constexpr int kExtendPad = 3;
constexpr int kFilterBilinear = 4;

void RectanglePath(Graphics::IDrawSurface& graphics, double x, double y, double width, double height)
{
    graphics.GetPath().Clear();
    graphics.GetPath().Rectangle(x, y, width, height);
}

} // namespace

void PaintSurfaceScaled(Graphics::IDrawSurface& graphics, const Graphics::IBitmap& source,
                        const Core::C2DRectangle& from, const Core::C2DRectangle& to, int filter, double opacity,
                        bool pad)
{
    if (from.width == 0 || from.height == 0)
        return;
    graphics.SaveState();
    graphics.GetTransform().Translate(to.x, to.y);
    graphics.GetTransform().Scale(double(to.width) / from.width, double(to.height) / from.height);
    graphics.GetSource().SetBitmap(source, from.x, from.y, pad ? kExtendPad : kExtendNone, filter);
    RectanglePath(graphics, 0, 0, from.width, from.height);
    graphics.ClipWithPath();
    if (opacity != 1.0)
        graphics.PaintWithAlpha(opacity);
    else
        graphics.Paint();
    graphics.RestoreState();
}

void PaintSurfaceRegion(Graphics::IDrawSurface& graphics, const Graphics::IBitmap& source,
                        const Core::C2DPoint& from, const Core::C2DPoint& to, const Core::C2DSize& size,
                        std::uint8_t alpha)
{
    graphics.SaveState();
    graphics.GetTransform().Translate(to.x, to.y);
    graphics.GetSource().SetBitmap(source, from.x, from.y, kExtendNone, kFilterBilinear);
    RectanglePath(graphics, 0, 0, size.width, size.height);
    graphics.ClipWithPath();
    graphics.PaintWithAlpha(alpha * kByteToUnit);
    graphics.RestoreState();
}

void PaintSurfaceRegionOpaque(Graphics::IDrawSurface& graphics, const Graphics::IBitmap& source,
                              const Core::C2DPoint& from, const Core::C2DPoint& to, const Core::C2DSize& size)
{
    graphics.SaveState();
    graphics.GetTransform().Translate(to.x, to.y);
    graphics.GetSource().SetBitmap(source, from.x, from.y, kExtendNone, kFilterBilinear);
    RectanglePath(graphics, 0, 0, size.width, size.height);
    graphics.ClipWithPath();
    graphics.Paint();
    graphics.RestoreState();
}

void DrawPixelLine(Graphics::IDrawSurface& graphics, const Core::C2DPoint& from, const Core::C2DPoint& to)
{
    Graphics::DrawIntegerLine(graphics, from, to);
}

void StrokePixelRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& r)
{
    Graphics::StrokeRectangleOutline(graphics, r);
}

void ClipToRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& r)
{
    RectanglePath(graphics, r.x, r.y, r.width, r.height);
    graphics.ClipWithPath();
}

void FillRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& r)
{
    RectanglePath(graphics, r.x, r.y, r.width, r.height);
    graphics.FillPath();
}

void ClipOutsideRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& r)
{
    graphics.GetSettings().SetFillRule(0);
    Geometry::Rectangle<double> clip = graphics.GetClipping().GetClipExtents();
    graphics.GetPath().Clear();
    graphics.GetPath().Rectangle(clip.origin.x, clip.origin.y, clip.size.x, clip.size.y);
    // The same rectangle traced the other way round: the winding rule cuts it out.
    graphics.GetPath().Rectangle(r.x + r.width, r.y, -r.width, r.height);
    graphics.ClipWithPath();
}

bool IsGraphicsClipEmpty(Graphics::IDrawSurface& graphics)
{
    Geometry::Rectangle<double> clip = graphics.GetClipping().GetClipExtents();
    return clip.size.x == 0 || clip.size.y == 0;
}

void SetDrawingColor(Graphics::IDrawSurface& graphics, const SRGBColor& color, double opacity)
{
    double r = color.red * kByteToUnit;
    double g = color.green * kByteToUnit;
    double b = color.blue * kByteToUnit;
    if (opacity >= 1)
        graphics.GetSource().SetRGB(r, g, b);
    else
        graphics.GetSource().SetRGBA(r, g, b, opacity);
}

void DrawTextInRect(Graphics::IDrawSurface& graphics, const char* text, const Core::C2DRectangle& rectangle,
                    const STextStyle& style, const SDrawTextExtents* givenExtents)
{
    graphics.SaveState();
    graphics.GetTransform().Translate(rectangle.x, rectangle.y);
    const double W = rectangle.width;
    const double H = rectangle.height;
    double width = W;
    double height = H;
    SDrawTextExtents extents;
    if (givenExtents != nullptr)
        extents = *givenExtents;
    else
    {
        Geometry::Rectangle<double> box = graphics.GetFont().GetTextExtents(text, 0);
        extents = {box.origin.x, box.origin.y, box.size.x, box.size.y};
    }
    if (style.angle != 0)
    {
        double m = std::fabs(std::cos(style.angle * kStyleDegreesToRadians));
        double s = std::fabs(std::sin(style.angle * kStyleDegreesToRadians));
        if (std::fabs(m - s) >= 1e-6)
        {
            width = (m * W - s * H) / (m * m - s * s);
            height = (m * H - s * W) / (m * m - s * s);
        }
        else
        {
            height = extents.height;
            width = H / m - height;
        }
        double a = std::fmod(style.angle + 360, 360);
        double dx = 0;
        double dy = 0;
        if (a <= 90)
            dy = s * width;
        else if (a <= 180)
        {
            dx = m * width;
            dy = H;
        }
        else if (a <= 270)
        {
            dx = W;
            dy = H - s * width;
        }
        else
            dx = W - m * width;
        graphics.GetTransform().Translate(dx, dy);
        graphics.GetTransform().Rotate(-style.angle);
    }
    double v = height - extents.height;
    if (style.verticalAlignment != 2)
        v /= 2;
    double h = 0;
    if (style.horizontalAlignment == 1)
        h = (width - extents.width) / 2;
    else if (style.horizontalAlignment == 2)
        h = width - extents.width;
    double x = h - extents.xBearing;
    double y = v - extents.yBearing;
    graphics.SnapToDevicePixels(&x, &y);
    graphics.GetPath().Clear();
    graphics.GetPath().MoveTo(x, y);
    graphics.WriteText(text);
    graphics.RestoreState();
}

} // namespace Orvel::GUI
