#pragma once

// A drawer that strokes the one-pixel outline of its area in one colour: the
// selection rectangle of the zoom selector. Nothing is drawn while the area is empty.
// GUI thread only.

#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::Graphics
{

class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    C2DRectangleGraphics() = default;

    CColor GetColor() const { return m_colour; }
    // A new colour redraws the whole area.
    void SetColor(const CColor& colour);
    double GetOpacity() const { return m_opacity; }

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return false; }
    // Taken as it is; the caller redraws.
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    CColor m_colour{255, 255, 255};
    double m_opacity = 1.0;
};

} // namespace Orvel::Graphics
