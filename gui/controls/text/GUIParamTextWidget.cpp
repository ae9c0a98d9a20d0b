#include "gui/controls/text/GUIParamTextWidget.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUIParamTextWidget::CGUIParamTextWidget(Objects::IConstCaptureParam* param, System::IThreadInvoker* invoker,
                                         bool transparentBackground, bool autoSize)
    : m_viewer(param, invoker), m_drawer(m_viewer, autoSize)
{
    m_drawer.UseSystemColors();
    m_drawer.SetTransparentBackground(transparentBackground);
    ConnectGraphics();
    // A value display sits on top of controls; the click belongs to them.
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    DisconnectGraphics();
}

void CGUIOpacityParamTextWidget::SetEnabled(bool enabled)
{
    CGUIParamTextWidget::SetEnabled(enabled);
    SetOpacity(IsEnabled() ? 1.0f : 0.5f);
}

} // namespace Orvel::DataModel::GUIWidgets
