/*
 * Raises an elapsed event on each provider tick while enabled and not paused. The provider holds
 * this object by pointer from AddTimer to RemoveTimer, so the destructor withdraws it if still
 * enabled.
 */
#include "skin/factory/ModelTimer.h"

#include "core/timers/TimerProvider.h"

namespace Orvel::AppEngine
{

CAppEngineTimer::CAppEngineTimer(System::ITimerProvider* provider) : m_provider(provider) {}

CAppEngineTimer::~CAppEngineTimer()
{
    m_enabledChangedEvent.SetEnabled(false);
    if (m_enabled)
    {
        m_enabled = false;
        if (m_provider != nullptr)
            m_provider->RemoveTimer(this, false);
    }
}

void CAppEngineTimer::SetRefreshTime(int periodMs)
{
    if (periodMs == m_period)
        return;
    m_period = periodMs;
    // The provider gets the period only in AddTimer, so a running timer is registered anew; a
    // stopped one uses the new period when next enabled.
    if (m_enabled && m_provider != nullptr)
    {
        m_provider->RemoveTimer(this, false);
        m_provider->AddTimer(m_period, this);
    }
}

void CAppEngineTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_provider != nullptr)
    {
        if (enabled)
            m_provider->AddTimer(m_period, this);
        else
            m_provider->RemoveTimer(this, false);
    }
    m_enabledChangedEvent.Notify();
}

void CAppEngineTimer::Execute()
{
    // A tick during a pause is dropped, and does not use up a one-shot timer.
    if (m_paused)
        return;
    m_elapsedEvent.Notify();
    if (!m_repeats)
        SetEnabled(false);
}

void CAppEngineTimer::Pause(bool paused)
{
    m_paused = paused;
}

} // namespace Orvel::AppEngine
