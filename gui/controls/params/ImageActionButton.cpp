/*
 * Turns mouse buttons and the Enter key into runs of a left or a right action, on the press or on
 * the release. All input goes through Press and Release, which keep the pushed state and the
 * capture of both action controls in step. Running an action may delete the button, so both report
 * whether the object still exists, and handlers must return at once on false, without touching a
 * member or passing the event on.
 */
#include "gui/controls/params/ImageActionButton.h"

#include "gui/win32/messages/NativeEvents.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CActionButtonUserControl::CActionButtonUserControl(IMouseTarget* nextMouse, IKeyboardTarget* nextKeys,
                                                   IWidgetBase* widget, Controls::CActionControl* leftControl,
                                                   Controls::CActionControl* rightControl,
                                                   CPushableWidgetState* state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeys), m_widget(widget), m_leftControl(leftControl),
      m_rightControl(rightControl), m_state(state)
{
}

// Clearing the shared flag first tells an Execute still on the call stack that its object is gone.
CActionButtonUserControl::~CActionButtonUserControl()
{
    *m_alive = false;
    // Held while the skin is rebuilt: the press ends without running anything.
    if (IsPushed())
        ReleaseBoth();
}

bool CActionButtonUserControl::IsPushed() const
{
    return m_state->GetValue() == PushableWidget::kPushed;
}

// Both controls are captured whichever button was pressed, so a release need not know which one
// began the push. Each capture must be matched by one ReleaseBoth.
void CActionButtonUserControl::CaptureBoth()
{
    m_leftControl->Capture();
    m_rightControl->Capture();
}

void CActionButtonUserControl::ReleaseBoth()
{
    m_leftControl->Release();
    m_rightControl->Release();
}

bool CActionButtonUserControl::Execute(bool right)
{
    Objects::IConstAction* action = (right ? m_rightControl : m_leftControl)->GetAction();
    if (action == nullptr)
        return true;
    // The action may close the window that holds the button, deleting it.
    const std::shared_ptr<bool> alive = m_alive;
    // The local copy keeps the flag readable after a deletion, when m_alive itself no longer
    // exists.
    action->Execute();
    return *alive;
}

bool CActionButtonUserControl::Press(bool right, bool execute)
{
    // A second button or a repeated key down during a push neither captures again nor runs an
    // action; true only means that the object is alive.
    if (IsPushed())
        return true;
    CaptureBoth();
    m_state->SetPushed(true);
    if (execute && m_executeOnPress)
        return Execute(right);
    return true;
}

bool CActionButtonUserControl::Release(bool right, bool over)
{
    // The push may have ended already, through the pointer leaving or a right double click; the
    // action must not run then.
    if (!IsPushed())
        return true;
    // The action runs while the button is still pushed and captured. If it deletes the button, the
    // destructor has done the release, so nothing below may run.
    if (over && !m_executeOnPress && !Execute(right))
        return false;
    m_state->SetPushed(false);
    ReleaseBoth();
    return true;
}

void CActionButtonUserControl::OnLeftButtonDown(const IMouseEvent& event)
{
    if (Press(false, true))
        CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnLeftButtonUp(const IMouseEvent& event)
{
    if (!Release(false, m_widget->IsMouseOver()))
        return;
    // Clears the note left by a drag off the button, so that the pointer's next entry does not
    // push it again.
    m_rePush = false;
    CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(const IMouseEvent& event)
{
    // The second press of a double click is a press like the first.
    if (!Press(false, true))
        return;
    CMouseTarget::OnLeftButtonDown(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CActionButtonUserControl::OnRightButtonDown(const IMouseEvent& event)
{
    if (Press(true, true))
        CMouseTarget::OnRightButtonDown(event);
}

void CActionButtonUserControl::OnRightButtonUp(const IMouseEvent& event)
{
    if (!Release(true, m_widget->IsMouseOver()))
        return;
    m_rePush = false;
    CMouseTarget::OnRightButtonUp(event);
}

void CActionButtonUserControl::OnRightDoubleClick(const IMouseEvent& event)
{
    // The double click stands in for the second press; the release that follows finds
    // the button let go already, so the double click is a whole click of its own.
    if (!Press(true, true))
        return;
    CMouseTarget::OnRightButtonDown(event);
    if (!Release(true, m_widget->IsMouseOver()))
        return;
    m_rePush = false;
    CMouseTarget::OnRightButtonUp(event);
    CMouseTarget::OnRightDoubleClick(event);
}

void CActionButtonUserControl::OnMouseLeave(const IEvent& event)
{
    // Read before the push is cleared below. Only a push with the mouse captured is remembered,
    // since only then can the pointer come back with the button still held.
    m_rePush = IsPushed() && m_widget->HasMouseCapture();
    if (IsPushed())
    {
        m_state->SetPushed(false);
        ReleaseBoth();
    }
    CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnMouseEnter(const IMouseEvent& event)
{
    // Coming back restores the push without executing, or an action that runs on the press would
    // run twice in one click. With execution off, the left or right choice does not matter.
    if (m_rePush && !IsPushed())
        Press(false, false);
    else if (!m_rePush && IsPushed())
    {
        // A push begun without the pointer, such as a held Enter key, ends here without running
        // its action.
        m_state->SetPushed(false);
        ReleaseBoth();
    }
    CMouseTarget::OnMouseEnter(event);
}

void CActionButtonUserControl::OnKeyDown(const IKeyEvent& event)
{
    // The order of the conditions matters: Press has effects and may be reached only for an
    // enabled Enter key.
    if (m_keysEnable.IsEnabled() && const_cast<IKeyEvent&>(event).GetKey() == kKeyEnter && !Press(false, true))
        return;
    CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(const IKeyEvent& event)
{
    // A key release counts as over the button wherever the pointer is.
    if (m_keysEnable.IsEnabled() && const_cast<IKeyEvent&>(event).GetKey() == kKeyEnter && !Release(false, true))
        return;
    CKeyboardTarget::OnKeyUp(event);
}

bool CActionButtonUserControl::IsKeyHandled(const IKeyEvent& event)
{
    if (m_keysEnable.IsEnabled() && const_cast<IKeyEvent&>(event).GetKey() == kKeyEnter)
        return true;
    return CKeyboardTarget::IsKeyHandled(event);
}

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* leftAction, Objects::IConstAction* rightAction)
    : m_leftControl(leftAction), m_rightControl(rightAction), m_state(this), m_graphics(&m_state),
      m_userControl(&CLightWidget::GetInnerMouseTarget(), &CLightWidget::GetInnerKeyboardTarget(), this,
                    &m_leftControl, &m_rightControl, &m_state)
{
    ConnectGraphics();
    SetAutoFocus(true);
    m_leftControl.GetEnabledChangedEvent().AddListener(&m_enableFollower);
    // The listener hears only later changes, so the initial state is taken over here. The right
    // action's enabled state has no influence on the widget.
    FollowLeftAction();
}

CGUIImageActionButton::~CGUIImageActionButton()
{
    m_leftControl.GetEnabledChangedEvent().Disconnect(&m_enableFollower);
    DisconnectGraphics();
}

void CGUIImageActionButton::FollowLeftAction()
{
    SetEnabled(m_leftControl.IsEnabled());
}

} // namespace Orvel::DataModel::GUIWidgets
