#pragma once

// The window-less label: a light widget that shows a text it owns, drawn by a text
// drawer. The skin's plain TEXT element and the labels of the framework's own windows
// are made of it. The opacity form follows the enabled state: half opaque while
// disabled. GUI thread only.

#include "datamodel/capture/gestures/CaptureText.h"
#include "gui/controls/TextDrawer.h"
#include "gui/core/LightWidget.h"

namespace Orvel::GUI::LightWidgets
{

class CTextLightWidget : public CLightWidget
{
public:
    // Starts with an empty text in the system's window-text colour on its window
    // colour; autoSize makes the widget follow its text's size in both dimensions.
    CTextLightWidget(bool transparentBackground, bool autoSize);
    ~CTextLightWidget() override;

    // The shown text: every SetValue redraws (and re-sizes an auto-sized label).
    DataModel::CCaptureText& GetText() { return m_text; }
    Graphics::CTextDrawer& GetDrawer() { return m_drawer; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    DataModel::CCaptureText m_text;
    Graphics::CTextDrawer m_drawer;
};

class COpacityTextLightWidget : public CTextLightWidget
{
public:
    using CTextLightWidget::CTextLightWidget;

    // Opacity 1 while enabled, 0.5 while disabled.
    void SetEnabled(bool enabled) override;
};

} // namespace Orvel::GUI::LightWidgets
