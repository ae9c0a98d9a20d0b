/*
 * Builds the knob from a parameter control, a look state, strip graphics and separate mouse and
 * keyboard parts, which all work on the same parameter control.
 */
#include "gui/controls/params/ImageParamKnob.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUIImageParamKnob::CGUIImageParamKnob(Objects::ICaptureParam* param, System::ITimerProvider* timers)
    : m_paramControl(param), m_state(this), m_graphics(&m_paramControl, &m_state),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_state, &m_paramControl, timers),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl)
{
    ConnectGraphics();
    SetAutoFocus(true);
    m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
    DisconnectGraphics();
}

void CGUIImageParamKnob::SetHorizontal(bool horizontal)
{
    m_mouseControl.SetHorizontal(horizontal);
}

// Both parts get the same range, so that drags and key steps keep one scale.
void CGUIImageParamKnob::SetPixelRange(int pixels)
{
    m_mouseControl.SetPixelRange(pixels);
    m_keyboardControl.SetPixelRange(pixels);
}

} // namespace Orvel::DataModel::GUIWidgets
