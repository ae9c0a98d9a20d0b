/*
 * Reduces a widget's condition to one value for its look. Both classes listen to the widget's
 * state-changed event, work the look out afresh in Update and store it with SetValue; the pushable
 * one also mixes in a pushed flag set from outside. The widget must outlive the state, whose
 * destructor still reaches into it to disconnect.
 */
#include "gui/controls/input/WidgetStates.h"

#include "gui/core/light/LightWidget.h"

namespace Orvel::GUI
{

CPushableWidgetState::CPushableWidgetState(ILightWidget* widget)
    : TValue(PushableWidget::kNormal), m_widget(widget)
{
    if (m_widget != nullptr)
        m_widget->GetWidgetStateChangedEvent().AddListener(&m_updateCommand);
    Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
    if (m_widget != nullptr)
        m_widget->GetWidgetStateChangedEvent().Disconnect(&m_updateCommand);
}

void CPushableWidgetState::Update()
{
    using namespace PushableWidget;
    EStateValue look = kNormal;
    // The first match wins: a pushed widget that gets disabled shows kDisabled, yet m_pushed stays
    // set, so an Update after re-enabling gives kPushed again.
    if (m_widget == nullptr)
        look = m_pushed ? kPushed : kNormal;
    else if (!m_widget->IsEnabled())
        look = kDisabled;
    else if (m_pushed)
        look = kPushed;
    else if (m_widget->IsMouseOver())
        look = kHover;
    else if (m_widget->HasFocus())
        look = kFocus;
    SetValue(look);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    Update();
    // Sent after Update, so listeners already read the new look.
    m_pushedChanged.Notify();
}

CInactiveWidgetState::CInactiveWidgetState(ILightWidget* widget)
    : TValue(InactiveWidget::kActive), m_widget(widget)
{
    if (m_widget != nullptr)
        m_widget->GetWidgetStateChangedEvent().AddListener(&m_updateCommand);
    Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
    if (m_widget != nullptr)
        m_widget->GetWidgetStateChangedEvent().Disconnect(&m_updateCommand);
}

void CInactiveWidgetState::Update()
{
    bool enabled = m_widget == nullptr || m_widget->IsEnabled();
    SetValue(enabled ? InactiveWidget::kActive : InactiveWidget::kInactive);
}

} // namespace Orvel::GUI
