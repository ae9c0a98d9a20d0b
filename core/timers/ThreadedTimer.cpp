/*
 * Forwards timers to a synchronizing layer fed by the private loop, and turns the enabled flag
 * into starting or stopping that loop.
 */
#include "core/timers/ThreadedTimer.h"

namespace Orvel::System
{

CThreadedTimer::CThreadedTimer(IThreadInvoker* target, bool enabled)
    : m_target(target), m_synchronizedTimer(static_cast<ITimerProvider*>(&m_loop), target), m_enabled(enabled)
{
    if (m_enabled)
        m_loop.Start(-1.0f);
}

// Members are destroyed in reverse order of declaration, so m_synchronizedTimer unregisters its
// adapters while m_loop still exists.
CThreadedTimer::~CThreadedTimer() = default;

void CThreadedTimer::AddTimer(int periodMs, Core::ICommand* command)
{
    m_synchronizedTimer.AddTimer(periodMs, command);
}

void CThreadedTimer::RemoveTimer(Core::ICommand* command, bool deleteCommand)
{
    m_synchronizedTimer.RemoveTimer(command, deleteCommand);
}

void CThreadedTimer::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        m_loop.Start(-1.0f);
    else
        m_loop.Stop();
    m_enabledChangedEvent.Notify();
}

} // namespace Orvel::System
