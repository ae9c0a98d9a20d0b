#pragma once

// Small drawing sequences that every drawer uses on a drawing surface: painting part
// of a bitmap (scaled or not, with an opacity), pixel-aligned lines and outlines,
// clipping to or outside a rectangle, the drawing colour, and one line of text placed
// in a rectangle with alignment and rotation. Helpers that do not save and restore
// leave their path, clip, source and fill rule in effect for the caller.

#include "core/base/Geometry.h"

#include <cstdint>

namespace Orvel::Graphics
{
class IBitmap;
class IDrawSurface;
} // namespace Orvel::Graphics

namespace Orvel::GUI
{

struct STextStyle
{
    int verticalAlignment = 1;   // 2 bottom, anything else centred
    int horizontalAlignment = 0; // 0 left, 1 centre, 2 right
    double angle = 0;            // degrees
};

struct SRGBColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The text's ink box relative to its drawing position.
struct SDrawTextExtents
{
    double xBearing = 0;
    double yBearing = 0;
    double width = 0;
    double height = 0;
};

// Nothing for an empty source rectangle. filter: the pattern filters of the surface
// (4 bilinear); pad extends the edge pixels.
void PaintSurfaceScaled(Graphics::IDrawSurface& graphics, const Graphics::IBitmap& source,
                        const Core::C2DRectangle& from, const Core::C2DRectangle& to, int filter, double opacity,
                        bool pad);
void PaintSurfaceRegion(Graphics::IDrawSurface& graphics, const Graphics::IBitmap& source,
                        const Core::C2DPoint& from, const Core::C2DPoint& to, const Core::C2DSize& size,
                        std::uint8_t alpha);
void PaintSurfaceRegionOpaque(Graphics::IDrawSurface& graphics, const Graphics::IBitmap& source,
                              const Core::C2DPoint& from, const Core::C2DPoint& to, const Core::C2DSize& size);
void DrawPixelLine(Graphics::IDrawSurface& graphics, const Core::C2DPoint& from, const Core::C2DPoint& to);
// A one-pixel outline along the rectangle's outer pixels; nothing below 1 × 1.
void StrokePixelRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& rectangle);
void ClipToRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& rectangle);
void FillRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& rectangle);
// Afterwards only the part of the old clip outside the rectangle can be drawn.
void ClipOutsideRectangle(Graphics::IDrawSurface& graphics, const Core::C2DRectangle& rectangle);
bool IsGraphicsClipEmpty(Graphics::IDrawSurface& graphics);
void SetDrawingColor(Graphics::IDrawSurface& graphics, const SRGBColor& color, double opacity);
// Draws one line of UTF-8 text in the rectangle (extents measured when null).
void DrawTextInRect(Graphics::IDrawSurface& graphics, const char* text, const Core::C2DRectangle& rectangle,
                    const STextStyle& style, const SDrawTextExtents* extents);

} // namespace Orvel::GUI
