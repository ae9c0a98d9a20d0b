/*
 * Wires up widgets whose input handlers edit a bound parameter or run an action. An event enters
 * at the handler that the widget returns as its inner target, and the handler holds the base
 * class's own target as its next one. The constructors name CLightWidget explicitly to get that
 * base target; a plain virtual call would return the handler itself, making it its own successor.
 * Bindings and states are declared before the handlers that point to them, so they are built first
 * and destroyed last.
 */
#include "gui/controls/invisible/InvisibleParamControls.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

namespace
{

// Keys reach the control once it has the focus; like the image controls it takes the
// focus when the pointer enters, so that the wheel over it reaches it too.
void AcceptFocusLikeTheImageControls(CLightWidget& widget)
{
    widget.SetAcceptFocus(true);
    widget.SetAutoFocus(true);
}

} // namespace

// Knob ---------------------------------------------------------------------------------

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(System::ITimerProvider* timers)
    : m_state(this),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_state, &m_paramControl, timers),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl)
{
    // Done in this body because m_graphics does not exist yet while the base constructor runs, and
    // GetWidgetGraphics would not reach this class's override from there.
    ConnectGraphics();
    AcceptFocusLikeTheImageControls(*this);
}

CGUIInvisibleParamKnob::~CGUIInvisibleParamKnob()
{
    // The members are still alive in this body; by the time the base destructor runs, m_graphics
    // is gone.
    DisconnectGraphics();
}

void CGUIInvisibleParamKnob::SetPixelRange(int pixels)
{
    // Each handler keeps its own range, so both are set to keep drags and key steps on the same
    // scale.
    m_mouseControl.SetPixelRange(pixels);
    m_keyboardControl.SetPixelRange(pixels);
}

void CGUIInvisibleParamKnob::SetHorizontal(bool horizontal)
{
    m_mouseControl.SetHorizontal(horizontal);
}

void CGUIInvisibleParamKnob::SetFineEditDialogEnabled(bool enabled)
{
    // The double click and the key check separate flags; setting just one would leave the other
    // way into the dialog unchanged.
    m_mouseControl.fineEditEnabled = enabled;
    m_keyboardControl.fineEditEnabled = enabled;
}

// Slider -------------------------------------------------------------------------------

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(System::ITimerProvider* timers)
    : m_state(this),
      // Without a track drawer the jump measures the widget's own size.
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_state, &m_paramControl, timers, nullptr),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl)
{
    ConnectGraphics();
    m_graphics.GetSizeChangedEvent().Connect(&m_sizeListener);
    AcceptFocusLikeTheImageControls(*this);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
    // The listener is a member bound to this object, so it leaves the event before either is
    // destroyed.
    m_graphics.GetSizeChangedEvent().Disconnect(&m_sizeListener);
    DisconnectGraphics();
}

void CGUIInvisibleParamLinearSlider::SetPixelRange(int pixels)
{
    m_mouseControl.SetPixelRange(pixels);
    m_keyboardControl.SetPixelRange(pixels);
}

void CGUIInvisibleParamLinearSlider::SetHorizontal(bool horizontal)
{
    // Kept here as well as in the handler because OnSizeChanged picks the side to measure from it.
    m_horizontal = horizontal;
    m_mouseControl.SetHorizontal(horizontal);
}

void CGUIInvisibleParamLinearSlider::SetFineEditDialogEnabled(bool enabled)
{
    m_mouseControl.fineEditEnabled = enabled;
    m_keyboardControl.fineEditEnabled = enabled;
}

void CGUIInvisibleParamLinearSlider::OnSizeChanged()
{
    const Core::C2DSize size = m_graphics.GetSize();
    // A slider 20 wide and 120 high gets a range of 120 when vertical and 20 when horizontal. This
    // overwrites a range set by hand.
    SetPixelRange(m_horizontal ? size.width : size.height);
}

// Button -------------------------------------------------------------------------------

CGUIInvisibleParamButton::CGUIInvisibleParamButton()
    : m_state(this), m_userControl(&CLightWidget::GetInnerMouseTarget(),
                                   &CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl, &m_state)
{
    ConnectGraphics();
    AcceptFocusLikeTheImageControls(*this);
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton()
{
    DisconnectGraphics();
}

// Toggle switch ------------------------------------------------------------------------

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch()
    : m_state(this), m_userControl(&CLightWidget::GetInnerMouseTarget(),
                                   &CLightWidget::GetInnerKeyboardTarget(), this, &m_paramControl, &m_state)
{
    // Two positions leave just the bottom and the top, the pair a momentary switch moves between.
    m_paramControl.SetPositionsCount(2);
    m_userControl.SetTouchHoldEnabled(false);
    ConnectGraphics();
    AcceptFocusLikeTheImageControls(*this);
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
    DisconnectGraphics();
}

// Action button ------------------------------------------------------------------------

CGUIInvisibleActionButton::CGUIInvisibleActionButton()
    : m_state(this),
      m_userControl(&CLightWidget::GetInnerMouseTarget(), &CLightWidget::GetInnerKeyboardTarget(), this,
                    &m_actionControl, &m_rightClickActionControl, &m_state)
{
    ConnectGraphics();
    AcceptFocusLikeTheImageControls(*this);
    m_actionControl.GetEnabledChangedEvent().Connect(&m_enabledListener);
    // The event reports later changes only, so the state the action has now is copied once by
    // hand.
    FollowAction();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
    // Disconnected first, so that no change of the action can call FollowAction on a widget being
    // torn down.
    m_actionControl.GetEnabledChangedEvent().Disconnect(&m_enabledListener);
    DisconnectGraphics();
}

void CGUIInvisibleActionButton::FollowAction()
{
    SetEnabled(m_actionControl.IsEnabled());
}

} // namespace Orvel::DataModel::GUIWidgets
