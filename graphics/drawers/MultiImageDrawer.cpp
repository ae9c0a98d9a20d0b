/*
 * Passes drawing, hits, opacity and alpha on to the catalogue slot chosen by m_currentImage, so a
 * change of index switches all four at once.
 */
#include "graphics/drawers/MultiImageDrawer.h"

#include <algorithm>

namespace Orvel::Graphics
{

void CMultiImageDrawer::SetCurrentImage(int index)
{
    if (index == m_currentImage)
        return;
    m_currentImage = index;
    InvalidateAll();
}

// Returns the caller's own object, so the call can be nested as in UpdateSize. The maxima are
// independent: slots of 10 x 40 and 30 x 20 give 30 x 40.
Core::C2DSize& CMultiImageDrawer::GetContentSize(Core::C2DSize& out) const
{
    out = Core::C2DSize(0, 0);
    for (int i = 0; i < m_images.GetImageSlotCount(); ++i)
    {
        const Core::C2DSize size = m_images.GetImageSizeAt(i);
        out.width = std::max(out.width, size.width);
        out.height = std::max(out.height, size.height);
    }
    return out;
}

void CMultiImageDrawer::UpdateSize()
{
    Core::C2DSize content;
    SetSize(GetContentSize(content));
}

void CMultiImageDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    const Core::C2DSize image = m_images.GetImageSizeAt(m_currentImage);
    // The smaller extent on each axis keeps the copied part inside both image and drawer; a
    // missing image leaves it empty.
    const Core::C2DRectangle part(0, 0, std::min(size.width, image.width), std::min(size.height, image.height));
    if (part.width <= 0 || part.height <= 0)
        return;
    m_images.DrawAt(m_currentImage, surface, part, Core::C2DPoint(0, 0));
}

bool CMultiImageDrawer::HitTest(const Core::C2DPoint& point)
{
    return m_images.HitTestAt(m_currentImage, point, Core::C2DPoint(0, 0));
}

bool CMultiImageDrawer::SetOpacity(double opacity)
{
    return m_images.SetOpacityAt(m_currentImage, opacity);
}

bool CMultiImageDrawer::HasAlpha()
{
    return m_images.HasAlphaAt(m_currentImage);
}

} // namespace Orvel::Graphics
