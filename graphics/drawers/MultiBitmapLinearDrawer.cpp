#include "graphics/drawers/MultiBitmapLinearDrawer.h"

#include "core/base/NumericCast.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Graphics
{

namespace
{

// The nearest integer, halves away from zero, saturated (NaN gives 0). The sum is
// formed in double: in single precision 0.49999997 + 0.5 would round up to 1.
int RoundAwayFromZero(double value)
{
    return Core::SaturatingCast<int>(value < 0.0 ? value - 0.5 : value + 0.5);
}

} // namespace

template <typename T>
void CMultiBitmapLinearDrawer::Change(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetPosition(float position)
{
    // A NaN compares unequal to everything: it would redraw on every call.
    if (std::isnan(position) || position == m_position)
        return;
    m_position = position;
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetStateIndex(int index)
{
    Change(m_stateIndex, index);
}

void CMultiBitmapLinearDrawer::SetReverse(bool reverse)
{
    Change(m_reverse, reverse);
}

void CMultiBitmapLinearDrawer::SetHorizontal(bool horizontal)
{
    Change(m_horizontal, horizontal);
}

void CMultiBitmapLinearDrawer::SetMarginBefore(int margin)
{
    Change(m_marginBefore, margin);
}

void CMultiBitmapLinearDrawer::SetMarginAfter(int margin)
{
    Change(m_marginAfter, margin);
}

void CMultiBitmapLinearDrawer::UpdateSize()
{
    Core::C2DSize size(0, 0);
    for (const CDynamicImageCatalog* images : {&m_unselected, &m_selected})
        for (int i = 0; i < images->GetImageSlotCount(); ++i)
        {
            const Core::C2DSize image = images->GetImageSizeAt(i);
            size.width = std::max(size.width, image.width);
            size.height = std::max(size.height, image.height);
        }
    SetSize(size);
}

float CMultiBitmapLinearDrawer::DrawnPosition() const
{
    return std::isfinite(m_position) ? m_position : 0.0f;
}

void CMultiBitmapLinearDrawer::ComputePieces(SPiece (&pieces)[4]) const
{
    const Core::C2DSize size = GetSize();
    const int length = std::max(0, m_horizontal ? size.width : size.height);
    // Caps longer than the bar are cut to it, the minimum end's first, so the pieces
    // never overlap, never leave the bar and never get a negative length.
    const int before = std::clamp(m_marginBefore, 0, length);
    const int after = std::clamp(m_marginAfter, 0, length - before);
    const int middle = length - before - after;
    const float p = DrawnPosition();
    const int selected = std::clamp(RoundAwayFromZero(float(middle) * p), 0, middle);
    // Along the axis from the minimum end, in the forward direction; reversal swaps
    // every piece's images.
    pieces[0] = {0, before, p != 0.0f};
    pieces[1] = {before, before + selected, true};
    pieces[2] = {before + selected, before + middle, false};
    pieces[3] = {before + middle, length, p == 1.0f};
    for (SPiece& piece : pieces)
    {
        piece.selected = piece.selected != m_reverse;
        if (!m_horizontal)
        {
            // Rows are counted from the top: the minimum end is the bottom.
            const int start = length - piece.end;
            piece.end = length - piece.start;
            piece.start = start;
        }
    }
}

Core::C2DRectangle CMultiBitmapLinearDrawer::GetSelectedArea() const
{
    const Core::C2DSize size = GetSize();
    const int width = std::max(0, size.width);
    const int height = std::max(0, size.height);
    const int length = m_horizontal ? width : height;
    SPiece pieces[4];
    ComputePieces(pieces);
    // The forward drawing selects a run from the minimum end: its length f.
    int forward = 0;
    for (const SPiece& piece : pieces)
        if (piece.selected != m_reverse)
            forward += piece.end - piece.start;
    forward = std::clamp(forward, 0, length);
    if (m_horizontal)
        return m_reverse ? Core::C2DRectangle(forward, 0, width - forward, height)
                         : Core::C2DRectangle(0, 0, forward, height);
    return m_reverse ? Core::C2DRectangle(0, 0, width, height - forward)
                     : Core::C2DRectangle(0, height - forward, width, forward);
}

void CMultiBitmapLinearDrawer::DrawPiece(IDrawSurface& surface, const SPiece& piece, bool leftMiddle) const
{
    if (piece.end <= piece.start)
        return;
    const Core::C2DSize size = GetSize();
    const CDynamicImageCatalog& images = piece.selected ? m_selected : m_unselected;
    if (!m_horizontal)
    {
        const Core::C2DRectangle part(0, piece.start, size.width, piece.end - piece.start);
        images.DrawAt(m_stateIndex, surface, part, Core::C2DPoint(0, piece.start));
        return;
    }
    // A horizontal bar narrower than its image takes the left part of the middle from
    // further right in the image, by the excess width.
    int shift = 0;
    if (leftMiddle)
        shift = std::max(0, images.GetImageSizeAt(m_stateIndex).width - size.width);
    const Core::C2DRectangle part(piece.start + shift, 0, piece.end - piece.start, size.height);
    images.DrawAt(m_stateIndex, surface, part, Core::C2DPoint(piece.start, 0));
}

void CMultiBitmapLinearDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    SPiece pieces[4];
    ComputePieces(pieces);
    // The pieces never overlap, so their order shows nowhere.
    for (int i = 0; i < 4; ++i)
        DrawPiece(surface, pieces[i], m_horizontal && i == 1);
}

bool CMultiBitmapLinearDrawer::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize image = m_unselected.GetImageSizeAt(m_stateIndex);
    const double p = DrawnPosition();
    bool selected = false;
    if (m_horizontal)
        selected = point.x < RoundAwayFromZero(float(image.width) * float(p));
    else
        selected = point.y >= image.height - RoundAwayFromZero(float(image.height) * float(p));
    const CDynamicImageCatalog& images = selected ? m_selected : m_unselected;
    return images.HitTestAt(m_stateIndex, point, Core::C2DPoint(0, 0));
}

bool CMultiBitmapLinearDrawer::SetOpacity(double opacity)
{
    const bool unselected = m_unselected.SetOpacityAt(m_stateIndex, opacity);
    const bool selected = m_selected.SetOpacityAt(m_stateIndex, opacity);
    return unselected && selected;
}

bool CMultiBitmapLinearDrawer::HasAlpha()
{
    return m_unselected.HasAlphaAt(m_stateIndex) || m_selected.HasAlphaAt(m_stateIndex);
}

} // namespace Orvel::Graphics
