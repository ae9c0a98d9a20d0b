/*
 * Holds a parameter at 1 while a button or key is down and puts it back to 0 when let go. Mouse
 * and key handlers pass their wish to SetDown, which compares it with m_down and does the capture,
 * the writes and the release. Dragging off the switch lets go, and coming back with the button
 * still held takes hold again as a new gesture.
 */
#include "gui/controls/params/ImageParamToggleSwitch.h"

#include "gui/controls/params/ImageParamButton.h"
#include "gui/win32/messages/NativeEvents.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CToggleSwitchUserControl::CToggleSwitchUserControl(IMouseTarget* nextMouse, IKeyboardTarget* nextKeys,
                                                   ILightWidget* widget, Controls::CParamControl* control,
                                                   CPushableWidgetState* state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeys), m_widget(widget), m_control(control), m_state(state)
{
}

CToggleSwitchUserControl::~CToggleSwitchUserControl()
{
    // Does the part of SetDown(false) that concerns the parameter; the look state is left alone. A
    // switch that is not held writes nothing.
    if (m_down)
    {
        m_control->SetPosition(0.0);
        m_control->Release();
    }
}

void CToggleSwitchUserControl::SetDown(bool down)
{
    if (down == m_down)
        return;
    // Stored before the parameter is written, so a call that comes back in during the write with
    // the same wish returns at once.
    m_down = down;
    if (down)
    {
        m_control->Capture();
        m_state->SetPushed(true);
        m_control->SetPosition(1.0);
        return;
    }
    // The bottom is written before the release, so that both ends of the hold fall in one gesture.
    m_control->SetPosition(0.0);
    m_state->SetPushed(false);
    m_control->Release();
}

void CToggleSwitchUserControl::OnLeftButtonDown(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    SetDown(true);
}

void CToggleSwitchUserControl::OnLeftButtonUp(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    SetDown(false);
    // A release outside finds the switch already let go by the leave; clearing the wish keeps the
    // next entry from holding it with no button down.
    m_rePush = false;
}

void CToggleSwitchUserControl::OnLeftDoubleClick(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    SetDown(true);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CToggleSwitchUserControl::OnMouseLeave(const IEvent& event)
{
    CMouseTarget::OnMouseLeave(event);
    // Must come before SetDown(false), which clears m_down.
    m_rePush = m_down && m_widget->HasMouseCapture();
    SetDown(false);
}

void CToggleSwitchUserControl::OnMouseEnter(const IMouseEvent& event)
{
    CMouseTarget::OnMouseEnter(event);
    SetDown(m_rePush);
}

void CToggleSwitchUserControl::OnKeyDown(const IKeyEvent& event)
{
    // A held key repeats its key-downs; only the first changes anything.
    if (m_keysEnable.IsEnabled() && IsPushKey(const_cast<IKeyEvent&>(event).GetKey()))
        SetDown(true);
    CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(const IKeyEvent& event)
{
    if (m_keysEnable.IsEnabled() && IsPushKey(const_cast<IKeyEvent&>(event).GetKey()))
        SetDown(false);
    CKeyboardTarget::OnKeyUp(event);
}

bool CToggleSwitchUserControl::IsKeyHandled(const IKeyEvent& event)
{
    // The same test as in the key handlers, so the keys claimed here are those that work the
    // switch.
    if (m_keysEnable.IsEnabled() && IsPushKey(const_cast<IKeyEvent&>(event).GetKey()))
        return true;
    return CKeyboardTarget::IsKeyHandled(event);
}

// The graphics get the look state only, not the parameter: the image follows the hold, not the
// value.
CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Objects::ICaptureParam* param)
    : m_paramControl(param), m_state(this), m_graphics(&m_state),
      m_userControl(&CLightWidget::GetInnerMouseTarget(), &CLightWidget::GetInnerKeyboardTarget(), this,
                    &m_paramControl, &m_state)
{
    ConnectGraphics();
    SetAutoFocus(true);
    m_userControl.SetTouchHoldEnabled(false);
    m_paramControl.SetPositionsCount(2);
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
