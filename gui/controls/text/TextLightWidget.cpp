/*
 * Shows text the widget holds itself, through a drawer connected for the widget's lifetime.
 */
#include "gui/controls/text/TextLightWidget.h"

namespace Orvel::GUI::LightWidgets
{

CTextLightWidget::CTextLightWidget(bool transparentBackground, bool autoSize) : m_drawer(m_text, autoSize)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    m_drawer.UseSystemColors();
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    DisconnectGraphics();
}

void COpacityTextLightWidget::SetEnabled(bool enabled)
{
    CTextLightWidget::SetEnabled(enabled);
    // Reads IsEnabled() after the base call, so opacity follows the resulting state.
    SetOpacity(IsEnabled() ? 1.0f : 0.5f);
}

} // namespace Orvel::GUI::LightWidgets
