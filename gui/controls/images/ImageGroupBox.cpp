#include "gui/controls/images/ImageGroupBox.h"

#include "graphics/drawing/DrawHelpers.h"
#include "graphics/resources/ImageResources.h"

#include <algorithm>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

using Graphics::CImageGraphics;

// The edges of each piece that meet a neighbouring piece.
constexpr int kSnappedEdges[CImageGroupBoxGraphics::kPieceCount] = {
    CImageGraphics::kSnapBottom | CImageGraphics::kSnapRight,
    CImageGraphics::kSnapLeft | CImageGraphics::kSnapBottom | CImageGraphics::kSnapRight,
    CImageGraphics::kSnapLeft | CImageGraphics::kSnapBottom,
    CImageGraphics::kSnapTop | CImageGraphics::kSnapBottom | CImageGraphics::kSnapRight,
    CImageGraphics::kSnapTop | CImageGraphics::kSnapLeft | CImageGraphics::kSnapBottom |
        CImageGraphics::kSnapRight,
    CImageGraphics::kSnapTop | CImageGraphics::kSnapLeft | CImageGraphics::kSnapBottom,
    CImageGraphics::kSnapTop | CImageGraphics::kSnapRight,
    CImageGraphics::kSnapTop | CImageGraphics::kSnapLeft | CImageGraphics::kSnapRight,
    CImageGraphics::kSnapTop | CImageGraphics::kSnapLeft};

constexpr int kFilledPieces[] = {CImageGroupBoxGraphics::kTop, CImageGroupBoxGraphics::kLeft,
                                 CImageGroupBoxGraphics::kCenter, CImageGroupBoxGraphics::kRight,
                                 CImageGroupBoxGraphics::kBottom};

} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
    SetFillMode(CImageGraphics::kFillRepeat);
    for (int piece = 0; piece < kPieceCount; ++piece)
        m_pieces[piece].SetSnappedEdges(kSnappedEdges[piece]);
}

void CImageGroupBoxGraphics::SetImage(int piece, Graphics::ISharedImageResource* image,
                                      Graphics::ISharedImageResource* mask)
{
    if (piece < 0 || piece >= kPieceCount)
    {
        delete image;
        delete mask;
        return;
    }
    m_pieces[piece].SetImage(image, mask);
    InvalidateAll();
}

void CImageGroupBoxGraphics::SetFillMode(int mode)
{
    const bool changed = mode != m_fillMode;
    m_fillMode = mode;
    for (int piece : kFilledPieces)
        m_pieces[piece].SetFillMode(mode);
    if (changed)
        InvalidateAll();
}

bool CImageGroupBoxGraphics::IsEmpty(int piece) const
{
    const Core::C2DSize size = m_pieces[piece].GetImageSize();
    return size.width == 0 || size.height == 0;
}

void CImageGroupBoxGraphics::SetSize(const Core::C2DSize& size)
{
    C2DGraphicsBase::SetSize(size);
    Layout();
}

void CImageGroupBoxGraphics::Layout()
{
    std::array<Core::C2DSize, kPieceCount> natural{};
    for (int piece = 0; piece < kPieceCount; ++piece)
        natural[piece] = m_pieces[piece].GetImageSize();
    const auto w = [&](int piece) { return natural[piece].width; };
    const auto h = [&](int piece) { return natural[piece].height; };
    const int width = GetSize().width;
    const int height = GetSize().height;

    m_positions = {Core::C2DPoint{0, 0},
                   {w(kTopLeft), 0},
                   {width - w(kTopRight), 0},
                   {0, h(kTopLeft)},
                   {w(kLeft), h(kTop)},
                   {width - w(kRight), h(kTopRight)},
                   {0, height - h(kBottomLeft)},
                   {w(kBottomLeft), height - h(kBottom)},
                   {width - w(kBottomRight), height - h(kBottomRight)}};
    m_sizes = natural;
    const auto positive = [](int value) { return std::max(value, 0); };
    m_sizes[kTop] = {positive(width - w(kTopRight) - w(kTopLeft)), h(kTop)};
    m_sizes[kBottom] = {positive(width - w(kBottomRight) - w(kBottomLeft)), h(kBottom)};
    m_sizes[kLeft] = {w(kLeft), positive(height - h(kBottomLeft) - h(kTopLeft))};
    m_sizes[kRight] = {w(kRight), positive(height - h(kBottomRight) - h(kTopRight))};
    m_sizes[kCenter] = {positive(width - w(kRight) - w(kLeft)), positive(height - h(kBottom) - h(kTop))};

    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        CImageGraphics& drawer = m_pieces[piece];
        drawer.SetSize(m_sizes[piece]);
        // A repeated edge repeats along its length only and keeps one image across it.
        const int column = piece % 3;
        const int row = piece / 3;
        drawer.SetStretchHorizontally(column != 1 && m_sizes[piece].width == natural[piece].width);
        drawer.SetStretchVertically(row != 1 && m_sizes[piece].height == natural[piece].height);
    }
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface)
{
    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        surface.SaveState();
        surface.GetTransform().Translate(m_positions[piece].x, m_positions[piece].y);
        m_pieces[piece].Draw(surface);
        surface.RestoreState();
    }
}

bool CImageGroupBoxGraphics::HitTest(const Core::C2DPoint& point)
{
    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        if (m_pieces[piece].HitTest({point.x - m_positions[piece].x, point.y - m_positions[piece].y}))
            return true;
    }
    return false;
}

bool CImageGroupBoxGraphics::SetOpacity(double opacity)
{
    bool all = true;
    for (CImageGraphics& piece : m_pieces)
        all = piece.SetOpacity(opacity) && all;
    return all;
}

bool CImageGroupBoxGraphics::HasAlpha()
{
    std::array<bool, kPieceCount> empty{};
    int emptyCount = 0;
    for (int piece = 0; piece < kPieceCount; ++piece)
    {
        empty[piece] = IsEmpty(piece);
        emptyCount += empty[piece] ? 1 : 0;
        if (!empty[piece] && m_pieces[piece].HasAlpha())
            return true;
    }
    if (emptyCount == kPieceCount)
        return true;
    if (emptyCount == kPieceCount - 1 && !empty[kCenter])
        return false;

    const auto at = [&](int row, int column) { return empty[row * 3 + column]; };
    std::array<bool, 3> rowEmpty{};
    std::array<bool, 3> columnEmpty{};
    int emptyRows = 0;
    int emptyColumns = 0;
    for (int i = 0; i < 3; ++i)
    {
        rowEmpty[i] = at(i, 0) && at(i, 1) && at(i, 2);
        columnEmpty[i] = at(0, i) && at(1, i) && at(2, i);
        emptyRows += rowEmpty[i] ? 1 : 0;
        emptyColumns += columnEmpty[i] ? 1 : 0;
    }

    // A gap opens where, inside a row or a column that has images, one piece has an
    // image and its neighbour towards an outer line that has images does not.
    bool gap = false;
    if (emptyColumns < 2)
    {
        for (int row = 0; row < 3 && !gap; ++row)
        {
            if (rowEmpty[row])
                continue;
            gap = (!columnEmpty[0] && at(row, 0) != at(row, 1)) || (!columnEmpty[2] && at(row, 1) != at(row, 2)) ||
                  (!columnEmpty[0] && !columnEmpty[2] && at(row, 0) != at(row, 2));
        }
    }
    if (emptyRows >= 2)
        return gap;
    for (int column = 0; column < 3 && !gap; ++column)
    {
        if (columnEmpty[column])
            continue;
        gap = (!rowEmpty[0] && at(0, column) != at(1, column)) || (!rowEmpty[2] && at(1, column) != at(2, column)) ||
              (!rowEmpty[0] && !rowEmpty[2] && at(0, column) != at(2, column));
    }
    return gap;
}

void CImageGroupBoxGraphics::ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                                               const Core::C2DRectangle& area)
{
    if (!HasAlpha())
    {
        C2DGraphicsBase::ExcludeOpaqueArea(surface, origin, area);
        return;
    }
    const Core::C2DRectangle visible =
        Core::IntersectRectangles(Core::C2DRectangle{origin.x, origin.y, GetSize().width, GetSize().height}, area);
    if (visible.width < 1 || visible.height < 1)
        return;
    for (int piece = 0; piece < kPieceCount && !Graphics::IsGraphicsClipEmpty(surface); ++piece)
    {
        m_pieces[piece].ExcludeOpaqueArea(
            surface, Core::C2DPoint{origin.x + m_positions[piece].x, origin.y + m_positions[piece].y}, visible);
    }
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
