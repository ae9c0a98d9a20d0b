#pragma once

// The nine-image frame: four corners, four edges and a centre that follow whatever
// size the layout gives the box. Corners keep their natural size, edges grow along
// their length and the centre fills the rest; edges and centre repeat their image
// (the default) or stretch it. The box takes no input, so pointer events reach the
// widgets below and inside it. GUI thread only.

#include "graphics/drawers/ImageGraphics.h"
#include "gui/core/light/LightWidget.h"

#include <array>

namespace Orvel::DataModel::GUIWidgets
{

class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Piece indices, in drawing order.
    enum EPiece : int
    {
        kTopLeft = 0,
        kTop,
        kTopRight,
        kLeft,
        kCenter,
        kRight,
        kBottomLeft,
        kBottom,
        kBottomRight,
        kPieceCount
    };

    // Nine empty pieces, repeated edges and centre; the edges that meet a neighbour
    // snap to device pixels at fractional scales, so no seam shows between pieces.
    CImageGroupBoxGraphics();

    // Takes both (the mouse mask may be null); redraws the whole box. The pieces are
    // laid out again at the next SetSize only. An index outside 0..8 deletes both.
    void SetImage(int piece, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // 1 repeat, 2 stretch, for edges and centre; redraws only when it changed.
    void SetFillMode(int mode);
    int GetFillMode() const { return m_fillMode; }

    // Where the last layout put a piece, and how large it made it.
    Core::C2DPoint GetPiecePosition(int piece) const { return m_positions.at(piece); }
    Core::C2DSize GetPieceSize(int piece) const { return m_sizes.at(piece); }
    const Graphics::CImageGraphics& GetPiece(int piece) const { return m_pieces.at(piece); }

    // Stores the size (negative sides as 0) and always lays the pieces out again.
    void SetSize(const Core::C2DSize& size) override;
    // Each piece in index order at its position: later pieces cover earlier ones
    // where a box smaller than its corners makes them overlap.
    void Draw(Graphics::IDrawSurface& surface) override;
    // True when some piece is hit at the point.
    bool HitTest(const Core::C2DPoint& point) override;
    // Given to every piece; true only when all nine took it.
    bool SetOpacity(double opacity) override;
    // Whether anything beneath shows through: a transparent piece, or a gap between
    // the pieces that have images.
    bool HasAlpha() override;
    // An opaque box clips out its rectangle; a transparent one lets each piece clip
    // out its own opaque part.
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    // Pieces are drawn at their own resolution: the scale is ignored.
    void SetScale(double) override {}

private:
    bool IsEmpty(int piece) const;
    void Layout();

    std::array<Graphics::CImageGraphics, kPieceCount> m_pieces;
    std::array<Core::C2DPoint, kPieceCount> m_positions{};
    std::array<Core::C2DSize, kPieceCount> m_sizes{};
    int m_fillMode = 0;
};

class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
    // Not mouse sensitive.
    CGUIImageGroupBox();
    ~CGUIImageGroupBox() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &graphics; }

    CImageGroupBoxGraphics graphics;
};

} // namespace Orvel::DataModel::GUIWidgets
