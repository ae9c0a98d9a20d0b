/*
 * Fills a rectangle at the drawer's own origin, as large as the base's size, with the stored
 * colour and opacity; only a changed colour asks for a redraw.
 */
#include "graphics/drawers/ColorDrawer.h"

#include "graphics/drawing/DrawHelpers.h"

namespace Orvel::Graphics
{

void CColorDrawer::SetColor(const CColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    InvalidateAll();
}

void CColorDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    SetDrawingColor(surface, m_colour, m_opacity);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, size.width, size.height);
    surface.FillPath();
}

bool CColorDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

} // namespace Orvel::Graphics
