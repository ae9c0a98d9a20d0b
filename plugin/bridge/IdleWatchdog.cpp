#include "plugin/bridge/IdleWatchdog.h"

namespace Orvel::Audio::Plugin
{

void CIdleWatchdog::Start(System::CMessageLoop& worker)
{
    m_worker = &worker;
    m_worker->AddSignal(m_blocksWake);
    m_running.store(true);
    // No timer until there is something to watch: the first wake arms it.
    m_resting.store(true);
}

void CIdleWatchdog::Stop()
{
    bool wasRunning = false;
    {
        Core::CLockGuard guard(m_lock);
        wasRunning = m_running.exchange(false);
    }
    // Outside the lock: a tick in progress may re-time the timer, and a blocks' wake
    // in progress arms it; both take the lock (the signal's removal waits for its wake).
    if (wasRunning && m_worker != nullptr)
    {
        m_worker->RemoveTimer(&m_tick, false);
        m_worker->RemoveSignal(m_blocksWake);
    }
}

void CIdleWatchdog::Wake()
{
    ArmResting(kPeriodMs);
}

void CIdleWatchdog::WatchComingBlocks()
{
    // At the period of the look for the end of blocks: blocks that rest and run the
    // core by turns wake it no more often than blocks that never rest.
    ArmResting(kTakeOverMs / 2);
}

void CIdleWatchdog::ArmResting(int periodMs)
{
    if (!m_resting.load())
        return;
    Core::CLockGuard guard(m_lock);
    if (m_running.load() && m_worker != nullptr && m_resting.exchange(false))
    {
        m_restsOnBlocks.store(false);
        m_periodMs = periodMs;
        m_worker->AddTimer(periodMs, &m_tick);
    }
}

void CIdleWatchdog::Time(int periodMs)
{
    if (periodMs == m_periodMs)
        return;
    Core::CLockGuard guard(m_lock);
    if (!m_running.load())
        return;
    m_periodMs = periodMs;
    m_worker->AddTimer(periodMs, &m_tick);
}

void CIdleWatchdog::Rest()
{
    {
        Core::CLockGuard guard(m_lock);
        if (m_running.load())
        {
            m_periodMs = 0;
            m_worker->RemoveTimer(&m_tick, false);
        }
    }
    // Set after the timer went: a wake from here on arms it again.
    m_resting.store(true);
}

void CIdleWatchdog::RestOnBlocks()
{
    Rest();
    m_restsOnBlocks.store(true);
}

} // namespace Orvel::Audio::Plugin
