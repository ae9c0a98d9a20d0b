/*
 * Strokes a one-pixel frame just inside the drawer's area, with the stored colour and opacity
 * applied at each draw.
 */
#include "graphics/drawers/RectangleGraphics.h"

#include "graphics/drawing/DrawHelpers.h"

namespace Orvel::Graphics
{

void C2DRectangleGraphics::SetColor(const CColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    InvalidateAll();
}

void C2DRectangleGraphics::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    SetDrawingColor(surface, m_colour, m_opacity);
    surface.GetSettings().SetLineWidth(1.0);
    // Through the pixel centres, so that the line covers whole pixels.
    surface.GetPath().Clear();
    // For a 10 x 5 area the path runs from 0.5 to 9.5 and from 0.5 to 4.5, so the line fills
    // columns 0 and 9 and rows 0 and 4.
    surface.GetPath().Rectangle(0.5, 0.5, size.width - 1, size.height - 1);
    surface.StrokePath();
}

bool C2DRectangleGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

} // namespace Orvel::Graphics
