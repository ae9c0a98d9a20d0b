/*
 * Ties a system button to an action through an action control. Changes in the control's enabled
 * state or action update the button, and a click runs the action.
 */
#include "gui/widgets/ActionButton.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action) : m_actionControl(action)
{
    m_actionControl.GetEnabledChangedEvent().Connect(&m_enabledListener);
    m_actionControl.GetActionChangedEvent().Connect(&m_actionListener);
    // The events report only later changes, so the initial state and caption are set by hand.
    SetEnabled(m_actionControl.IsEnabled());
    OnActionChanged();
}

CGUISysActionButton::~CGUISysActionButton()
{
    m_actionControl.GetEnabledChangedEvent().Disconnect(&m_enabledListener);
    m_actionControl.GetActionChangedEvent().Disconnect(&m_actionListener);
}

void CGUISysActionButton::OnClicked()
{
    Objects::IConstAction* action = m_actionControl.GetAction();
    // Checked again at the click, since the control may be disabled or have no action.
    if (!m_actionControl.IsEnabled() || action == nullptr)
        return;
    m_actionControl.Capture();
    action->Execute();
    m_actionControl.Release();
}

void CGUISysActionButton::OnEnabledChanged()
{
    SetEnabled(m_actionControl.IsEnabled());
}

void CGUISysActionButton::OnActionChanged()
{
    // Without an action the button keeps its previous caption.
    if (Objects::IConstAction* action = m_actionControl.GetAction())
        SetCaption(action->GetActionInfo().GetName());
}

} // namespace Orvel::DataModel::GUIWidgets
