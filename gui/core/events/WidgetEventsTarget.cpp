/*
 * Implements two ready-made event receivers: one ends a chain of targets by running the owner's
 * window procedure on the event, the other hands the event to the next target. A class derived
 * from the forwarding one decides in each override whether the event travels further, by calling
 * the base method or not. Without a next target, forwarding simply stops.
 */
#include "gui/core/events/WidgetEventsTarget.h"

#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowInterfaces.h"

namespace Orvel::GUI
{

void CNativeWidgetEventsHandler::OnSize(const ISizeEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeWidgetEventsHandler::OnMove(const IPositionEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeWidgetEventsHandler::OnEnable(const IEnableEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeWidgetEventsHandler::OnOtherEvent(const IEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
// Answers without running the window procedure, so this end of the chain does not veto creation.
bool CNativeWidgetEventsHandler::OnCreate(const IWindowCreateEvent&)
{
    return true;
}
void CNativeWidgetEventsHandler::OnDestroy(const IEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeWidgetEventsHandler::OnTopLevelChanged(const IEvent&) {}
void CNativeWidgetEventsHandler::PassToWindowProc(const IEvent& event)
{
    RunWindowProc(m_windowProc, event);
}

void CWidgetEventsTarget::OnSize(const ISizeEvent& event)
{
    if (m_next != nullptr)
        m_next->OnSize(event);
}

void CWidgetEventsTarget::OnMove(const IPositionEvent& event)
{
    if (m_next != nullptr)
        m_next->OnMove(event);
}

void CWidgetEventsTarget::OnEnable(const IEnableEvent& event)
{
    if (m_next != nullptr)
        m_next->OnEnable(event);
}

void CWidgetEventsTarget::OnOtherEvent(const IEvent& event)
{
    if (m_next != nullptr)
        m_next->OnOtherEvent(event);
}

bool CWidgetEventsTarget::OnCreate(const IWindowCreateEvent& event)
{
    // An empty chain must answer true, because false would make the window's creation fail.
    return m_next == nullptr || m_next->OnCreate(event);
}

void CWidgetEventsTarget::OnDestroy(const IEvent& event)
{
    if (m_next != nullptr)
        m_next->OnDestroy(event);
}

void CWidgetEventsTarget::OnTopLevelChanged(const IEvent& event)
{
    if (m_next != nullptr)
        m_next->OnTopLevelChanged(event);
}

} // namespace Orvel::GUI
