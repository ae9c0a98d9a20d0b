#pragma once

// The window-less widget that shows a parameter's value as text and follows it: a
// light widget that owns a parameter text viewer and a text drawer showing the
// viewer's text. It takes no input: clicks fall through to the widgets beneath it
// unless it is made mouse sensitive again. The opacity form draws half opaque while
// disabled. GUI thread only.

#include "datamodel/controls/ParamTextViewer.h"
#include "gui/controls/text/TextDrawer.h"
#include "gui/core/light/LightWidget.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
    // The parameter may be null and connected later through GetViewer() (numbers then
    // keep one decimal, see CBaseParamTextViewer). The invoker receives the
    // description's metadata changes; it may be null. Starts in the system's
    // window-text colour on its window colour.
    CGUIParamTextWidget(Objects::IConstCaptureParam* param, System::IThreadInvoker* invoker,
                        bool transparentBackground, bool autoSize);
    ~CGUIParamTextWidget() override;

    Controls::CParamTextViewer& GetViewer() { return m_viewer; }
    Graphics::CTextDrawer& GetDrawer() { return m_drawer; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    Controls::CParamTextViewer m_viewer;
    Graphics::CTextDrawer m_drawer;
};

class CGUIOpacityParamTextWidget : public CGUIParamTextWidget
{
public:
    using CGUIParamTextWidget::CGUIParamTextWidget;

    // Opacity 1 while enabled, 0.5 while disabled.
    void SetEnabled(bool enabled) override;
};

} // namespace Orvel::DataModel::GUIWidgets
