#include "datamodel/controls/ActionControl.h"

namespace Orvel::DataModel::Controls
{

CActionControl::CActionControl(Objects::IConstAction* action)
{
    Bind(action);
}

CActionControl::~CActionControl()
{
    Release(); // a button pressed while its skin goes away ends its press
    Bind(nullptr);
}

void CActionControl::Bind(Objects::IConstAction* action)
{
    if (action != m_action)
        Release(); // the press belongs to the action being left
    bool wasEnabled = IsEnabled();
    if (m_action != nullptr)
    {
        m_action->GetEnabledChangedEvent().Disconnect(&m_enabledListener);
        m_action->GetActionInfo().GetChangedEvent().Disconnect(&m_infoListener);
    }
    m_action = action;
    if (action == nullptr)
        return;
    action->GetEnabledChangedEvent().Connect(&m_enabledListener);
    action->GetActionInfo().GetChangedEvent().Connect(&m_infoListener);
    m_actionChangedEvent.Notify();
    if (IsEnabled() != wasEnabled)
        m_enabledChangedEvent.Notify();
    m_infoChangedEvent.Notify();
}

bool CActionControl::IsEnabled() const
{
    return m_action != nullptr && m_action->IsEnabled();
}

} // namespace Orvel::DataModel::Controls
