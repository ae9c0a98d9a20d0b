#include "gui/widgets/LightWidgets.h"

#include "graphics/drawing/DrawInterfaces.h"

namespace Orvel::GUI::LightWidgets
{

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* drawer, bool owned)
    : m_drawer(drawer, owned)
{
    ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    // The drawer may be a member of an object that outlives us: leave it untouched.
    DisconnectGraphics();
}

CBitmapLightWidget::CBitmapLightWidget()
{
    ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
    DisconnectGraphics();
}

} // namespace Orvel::GUI::LightWidgets
