#pragma once

// Light widgets that show a drawer: the widget's size is the drawer's size both ways,
// and the drawer's redraw requests and size changes reach the widget. Everything else
// (position, visibility, input, children) is the light widget's own. GUI thread only.

#include "gui/core/light/LightWidget.h"

#include "core/base/Ownership.h"
#include "graphics/drawers/ImageGraphics.h"

namespace Orvel::GUI::LightWidgets
{

// Shows a drawer given by its creator; deletes it with the widget when owned. A null
// drawer gives a widget without content.
class CGraphicsLightWidget : public CLightWidget
{
public:
    CGraphicsLightWidget(Graphics::I2DGraphics* drawer, bool owned);
    ~CGraphicsLightWidget() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return m_drawer.GetObject(); }

private:
    Core::TOwnership<Graphics::I2DGraphics> m_drawer;
};

// Shows its own image drawer, which its creator configures directly.
class CBitmapLightWidget : public CLightWidget
{
public:
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &imageDrawer; }

    Graphics::CImageGraphics imageDrawer;
};

} // namespace Orvel::GUI::LightWidgets
