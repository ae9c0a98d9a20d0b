/*
 * Wires three parameter controls, a pushed state and an empty graphic into one widget whose two
 * input controls do the editing. The mouse and the keyboard control work on the same three
 * parameter controls. The setters write to both, so that a drag and a key step keep one scale,
 * while the range getters read the mouse control alone.
 */
#include "gui/controls/invisible/ParamScratchPad.h"

#include "core/base/NumericCast.h"

namespace Orvel::DataModel::GUIWidgets
{

// The qualified CLightWidget calls fetch the base's targets as next in line; the overrides would
// return the very controls being built.
CParamScratchPad::CParamScratchPad(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* z,
                                   System::ITimerProvider* timers)
    : m_xControl(x), m_yControl(y), m_zControl(z), m_state(this),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_xControl, &m_yControl, &m_zControl, &m_state,
                     timers),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_xControl, &m_yControl, &m_zControl)
{
    ConnectGraphics();
    SetAcceptFocus(true);
}

CParamScratchPad::~CParamScratchPad()
{
    DisconnectGraphics();
}

void CParamScratchPad::SetFineEditEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

void CParamScratchPad::SetXPixelRange(int pixels)
{
    m_mouseControl.SetXPixelRange(pixels);
    m_keyboardControl.SetXPixelRange(pixels);
}

void CParamScratchPad::SetYPixelRange(int pixels)
{
    m_mouseControl.SetYPixelRange(pixels);
    m_keyboardControl.SetYPixelRange(pixels);
}

void CParamScratchPad::SetZPixelRange(int pixels)
{
    m_mouseControl.SetZPixelRange(pixels);
    m_keyboardControl.SetZPixelRange(pixels);
}

int CParamScratchPad::GetXPixelRange() const
{
    // Adding a half before the fraction is cut rounds to the nearest pixel: 99.6 becomes 100.1 and
    // then 100.
    return Core::SaturatingCast<int>(m_mouseControl.GetXPixelRange() + 0.5);
}

int CParamScratchPad::GetYPixelRange() const
{
    return Core::SaturatingCast<int>(m_mouseControl.GetYPixelRange() + 0.5);
}

int CParamScratchPad::GetZPixelRange() const
{
    return Core::SaturatingCast<int>(m_mouseControl.GetZPixelRange() + 0.5);
}

} // namespace Orvel::DataModel::GUIWidgets
