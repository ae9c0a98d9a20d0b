#pragma once

// A drawer that fills its whole area with one colour: the background of widgets and
// panes. GUI thread only.

#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::Graphics
{

class CColorDrawer : public C2DGraphicsBase
{
public:
    // hit is the answer of every hit test.
    CColorDrawer(const CColor& colour, bool hit) : m_colour(colour), m_hit(hit) {}

    CColor GetColor() const { return m_colour; }
    // A new colour redraws the whole area.
    void SetColor(const CColor& colour);

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return m_hit; }
    // Taken as it is; the caller redraws.
    bool SetOpacity(double opacity) override;
    // Below full opacity the layers beneath show through, so they must be drawn.
    bool HasAlpha() override { return m_opacity < 1.0; }

private:
    CColor m_colour;
    bool m_hit;
    double m_opacity = 1.0;
};

} // namespace Orvel::Graphics
