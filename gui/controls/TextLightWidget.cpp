/*
 * Builds a label from a text and its drawer, coloured from the system palette, and dims the
 * opacity form while disabled.
 */
#include "gui/controls/TextLightWidget.h"

#include "gui/win32/WindowHelpers.h"

namespace Orvel::GUI::LightWidgets
{

Graphics::CColor SystemDrawColor(int kind)
{
    const SRgb color = GetSystemColor(kind);
    return {color.red, color.green, color.blue};
}

CTextLightWidget::CTextLightWidget(bool transparentBackground, bool autoSize) : m_drawer(m_text, autoSize)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    m_drawer.SetBackgroundColor(SystemDrawColor(3));
    m_drawer.SetTextColor(SystemDrawColor(0));
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    // Done here, while the drawer and text members still exist.
    DisconnectGraphics();
}

void COpacityTextLightWidget::SetEnabled(bool enabled)
{
    CTextLightWidget::SetEnabled(enabled);
    // Asks the widget for its state after the base call instead of trusting the argument.
    SetOpacity(IsEnabled() ? 1.0f : 0.5f);
}

} // namespace Orvel::GUI::LightWidgets
