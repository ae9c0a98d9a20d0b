#pragma once

// The track of linear meters and sliders: a bar painted from an unselected (empty) and
// a selected (filled) image of the same picture, one pair per look state. A position
// in [0, 1] splits the bar along its axis; a cap of fixed length at each end (the
// margins) switches as a whole. Every piece is copied 1:1 from the same rectangle of
// its image, never scaled. The owner fills both catalogues, sized to its look states,
// then calls UpdateSize. GUI thread only.

#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageCatalog.h"

namespace Orvel::Graphics
{

class CMultiBitmapLinearDrawer : public C2DGraphicsBase
{
public:
    CMultiBitmapLinearDrawer() = default;

    CDynamicImageCatalog& GetUnselectedImages() { return m_unselected; }
    CDynamicImageCatalog& GetSelectedImages() { return m_selected; }

    // Each setter redraws the whole drawer only when the value changes. A NaN position
    // is never stored; an infinite one draws as 0.
    void SetPosition(float position);
    void SetStateIndex(int index);
    // The selected images mark the part from the position to the maximum end.
    void SetReverse(bool reverse);
    // Horizontal: minimum end at the left; vertical (the default): at the bottom.
    void SetHorizontal(bool horizontal);
    // Cap lengths in pixels at the minimum end (bottom or left) and the maximum end; a
    // negative one counts as 0.
    void SetMarginBefore(int margin);
    void SetMarginAfter(int margin);
    float GetPosition() const { return m_position; }
    int GetStateIndex() const { return m_stateIndex; }
    bool IsReverse() const { return m_reverse; }
    bool IsHorizontal() const { return m_horizontal; }
    int GetMarginBefore() const { return m_marginBefore; }
    int GetMarginAfter() const { return m_marginAfter; }

    // The size becomes the largest width and height over both catalogues (empty slots
    // count as 0 x 0).
    void UpdateSize();
    // The part drawn with the selected images, in drawer coordinates; never negative,
    // never outside the drawer.
    Core::C2DRectangle GetSelectedArea() const;

    // Four pieces: the two caps and the two parts of the middle. Margins longer than the
    // bar leave an empty middle; an empty piece draws nothing.
    void Draw(IDrawSurface& surface) override;
    // The selected or the unselected image of the state decides, split at the position
    // on the unselected image's own size, margins and reversal left aside.
    bool HitTest(const Core::C2DPoint& point) override;
    // Both images of the state must accept (an empty slot accepts).
    bool SetOpacity(double opacity) override;
    // Transparent when either image of the state is, or is missing.
    bool HasAlpha() override;
    // The images are drawn at their own scale.
    void SetScale(double) override {}

private:
    // One piece along the axis: [start, end) clamped into the bar, and whether the
    // selected images paint it.
    struct SPiece
    {
        int start = 0;
        int end = 0;
        bool selected = false;
    };
    // The position the drawing uses: 0 for a non-finite one.
    float DrawnPosition() const;
    void ComputePieces(SPiece (&pieces)[4]) const;
    void DrawPiece(IDrawSurface& surface, const SPiece& piece, bool leftMiddle) const;
    template <typename T>
    void Change(T& field, T value);

    CDynamicImageCatalog m_unselected;
    CDynamicImageCatalog m_selected;
    float m_position = 0.0f;
    int m_stateIndex = 0;
    bool m_reverse = false;
    bool m_horizontal = false;
    int m_marginBefore = 0;
    int m_marginAfter = 0;
};

} // namespace Orvel::Graphics
