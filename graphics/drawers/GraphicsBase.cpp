/*
 * Keeps the size and reports through two events: SetSize fires only the size event, the Invalidate
 * methods only the redraw event, so a resize by itself requests no repaint here.
 */
#include "graphics/drawers/GraphicsBase.h"

#include "graphics/drawing/DrawHelpers.h"

#include <algorithm>

namespace Orvel::Graphics
{

void C2DGraphicsBase::SetSize(const Core::C2DSize& size)
{
    // Clamped before comparing, so (-5, 10) over a stored (0, 10) counts as unchanged.
    const Core::C2DSize clamped{std::max(size.width, 0), std::max(size.height, 0)};
    if (clamped == m_size)
        return;
    // Stored before the event, so a listener calling GetSize reads the new size.
    m_size = clamped;
    m_sizeChanged.Notify();
}

bool C2DGraphicsBase::SetOpacity(double)
{
    return false;
}

void C2DGraphicsBase::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                        const Core::C2DRectangle& area)
{
    if (HasAlpha())
        return;
    const Core::C2DRectangle inside =
        Core::IntersectRectangles(Core::C2DRectangle{origin.x, origin.y, m_size.width, m_size.height}, area);
    if (inside.width >= 1 && inside.height >= 1)
        ExcludeClipRectangle(surface, inside);
}

void C2DGraphicsBase::SetScale(double) {}

void C2DGraphicsBase::InvalidateAll()
{
    InvalidateRect(Core::C2DRectangle{0, 0, m_size.width, m_size.height});
}

void C2DGraphicsBase::InvalidateRect(const Core::C2DRectangle& rectangle)
{
    m_redraw.Notify(rectangle);
}

bool C2DEmptyGraphics::HitTest(const Core::C2DPoint& point)
{
    // Right and bottom edges are outside: width 10 accepts x from 0 to 9.
    const Core::C2DSize size = GetSize();
    return m_mouseSensitive && point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

} // namespace Orvel::Graphics
