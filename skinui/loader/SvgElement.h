#pragma once

// The widget of an inline svg element: its drawer (owned) shows the markup
// recorded from the element's content; the markup and the colour that
// currentColor takes can be changed later, each change redrawing the widget.
// GUI thread only.

#include "graphics/drawers/SVGDrawers.h"
#include "gui/widgets/LightWidgets.h"

namespace Orvel::AppEngine
{

class CSvgLightWidget : public GUI::LightWidgets::CGraphicsLightWidget
{
public:
    // Takes the drawer.
    explicit CSvgLightWidget(Graphics::CSVGSourceGraphics* drawer);

    Graphics::CSVGSourceGraphics& GetDrawer() { return m_drawer; }
    const char* GetInnerSVG() const { return m_drawer.GetInnerSVG().c_str(); }
    // Null is the empty markup.
    void SetInnerSVG(const char* text);
    Graphics::CColor GetCurrentColour() const { return m_drawer.GetCurrentColour(); }
    void SetCurrentColour(const Graphics::CColor& colour);

private:
    Graphics::CSVGSourceGraphics& m_drawer;
};

} // namespace Orvel::AppEngine
