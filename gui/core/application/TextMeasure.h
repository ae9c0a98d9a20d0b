#pragma once

// Text extents before anything is drawn: on the caller's surface, or on a small
// measuring surface that the process shares (any thread; uses are serialised).

#include "core/base/Geometry.h"

namespace Orvel::Graphics
{
class IDrawSurface;
class IFont;
} // namespace Orvel::Graphics

namespace Orvel::GUI
{

// The text's box relative to the drawing position, in the surface's units.
struct STextExtents
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Measures UTF-8 text as a typographic line in the font's face (null: the surface's
// current face) at `size` units. Without a surface, the shared one is used under its lock.
STextExtents MeasureText(const char* text, const Graphics::IFont* font, Graphics::IDrawSurface* surface,
                         double size);
// Width and height of MeasureText, rounded half away from zero.
Core::C2DSize MeasureTextSize(const char* text, const Graphics::IFont* font, Graphics::IDrawSurface* surface,
                              double size);
// The box text of that size needs when drawn at the angle (degrees), with 3 px to spare.
Core::C2DSize GetRotatedTextBoxSize(double width, double height, double angle);

} // namespace Orvel::GUI
