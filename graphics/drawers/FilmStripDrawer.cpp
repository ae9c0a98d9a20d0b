/*
 * Maps a frame number to an offset inside the current strip, used alike for painting and hit
 * testing. The frames count and direction enter both the size and that offset, but their setters
 * do not recompute the size, so UpdateSize must follow them.
 */
#include "graphics/drawers/FilmStripDrawer.h"

#include <algorithm>

namespace Orvel::Graphics
{

void CMultiFilmStripDrawer::SetFramesCount(int count)
{
    // At least 1, because the count is a divisor in UpdateSize, Draw and HitTest.
    m_framesCount = std::max(count, 1);
}

void CMultiFilmStripDrawer::UpdateSize()
{
    Core::C2DSize largest;
    for (int i = 0; i < m_catalog.GetImageSlotCount(); ++i)
    {
        const Core::C2DSize size = m_catalog.GetImageSizeAt(i);
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    // Strips of 40x300 and 50x200 with 10 stacked frames give 50x300, then 50x30; the division
    // drops any remainder.
    if (m_vertical)
        largest.height /= m_framesCount;
    else
        largest.width /= m_framesCount;
    SetSize(largest);
}

void CMultiFilmStripDrawer::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    const bool sameImage = m_catalog.IsSameImage(m_imageIndex, index);
    m_imageIndex = index;
    if (!sameImage)
        InvalidateAll();
}

void CMultiFilmStripDrawer::SetFrame(int frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    InvalidateAll();
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    const Core::C2DSize strip = m_catalog.GetImageSizeAt(m_imageIndex);
    // For height 305, 10 frames and frame 3 the origin is 91.5, where whole-pixel frames of 30
    // would give 90.
    Geometry::Rectangle<double> source{{0.0, 0.0}, {double(size.width), double(size.height)}};
    // In doubles: strips whose length is not a multiple of the count still land frames
    // where they lie.
    if (m_vertical)
        source.origin.y += double(m_frame) * strip.height / m_framesCount;
    else
        source.origin.x += double(m_frame) * strip.width / m_framesCount;
    m_catalog.DrawAt(m_imageIndex, surface, source, SDoublePair{0.0, 0.0});
}

bool CMultiFilmStripDrawer::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize size = GetSize();
    // Without this check a point outside the frame could be tested against a neighbouring one.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    const Core::C2DSize strip = m_catalog.GetImageSizeAt(m_imageIndex);
    // The same offset cut to whole pixels (91 for 91.5); the product is taken in 64 bits so that
    // it cannot overflow.
    Core::C2DPoint inStrip = point;
    if (m_vertical)
        inStrip.y += int(static_cast<long long>(m_frame) * strip.height / m_framesCount);
    else
        inStrip.x += int(static_cast<long long>(m_frame) * strip.width / m_framesCount);
    return m_catalog.HitTestAt(m_imageIndex, inStrip, {0, 0});
}

bool CMultiFilmStripDrawer::SetOpacity(double opacity)
{
    return m_catalog.SetOpacityAt(m_imageIndex, opacity);
}

bool CMultiFilmStripDrawer::HasAlpha()
{
    return m_catalog.HasAlphaAt(m_imageIndex);
}

} // namespace Orvel::Graphics
