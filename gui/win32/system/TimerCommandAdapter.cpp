/*
 * Limits a command to one run per timer tick: Execute only sets a flag, and Tick clears it and
 * runs the command. Five requests between two ticks give one run.
 */
#include "gui/win32/system/TimerCommandAdapter.h"

namespace Orvel::System
{

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned)
    : m_provider(provider), m_command(command, owned)
{
    m_timerKey = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::Tick);
    m_provider->AddTimer(m_period, m_timerKey);
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
    m_provider->RemoveTimer(m_timerKey, true);
}

void CTimerCommandAdapter::Execute()
{
    m_pending = true;
}

void CTimerCommandAdapter::Tick()
{
    if (!m_pending)
        return;
    // Cleared first, so that a request made by the command itself runs at the next tick.
    m_pending = false;
    if (Core::ICommand* command = m_command.GetObject())
        command->Execute();
}

void CTimerCommandAdapter::SetRefreshTime(int periodMs)
{
    // The timer is removed by its old key before m_timerKey is replaced, as the key identifies it
    // to the provider. A pending request survives and runs at the new timer's first tick.
    m_provider->RemoveTimer(m_timerKey, true);
    m_timerKey = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::Tick);
    m_provider->AddTimer(periodMs, m_timerKey);
    m_period = periodMs;
}

int CTimerCommandAdapter::GetRefreshTime() const
{
    return m_period;
}

} // namespace Orvel::System
