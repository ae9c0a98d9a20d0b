/*
 * Collects source events in one atomic mark, m_pending, which Flush turns into a single
 * notification; the timer calls Flush, and so does OnSourceEvent on the invoker's thread.
 */
#include "datamodel/proxies/EventProviderProxy.h"

#include "core/threads/ThreadInvoker.h"
#include "core/timers/TimerProvider.h"

namespace Orvel::DataModel
{

CEventProviderProxy::CEventProviderProxy(Core::IEventProvider& source, System::ITimerProvider& timers,
                                         System::IThreadInvoker* invoker)
    : m_timers(timers), m_source(source), m_invoker(invoker)
{
    m_source.Connect(&m_sourceListener);
    Register(kDefaultRefreshTimeMs);
}

CEventProviderProxy::~CEventProviderProxy()
{
    m_source.Disconnect(&m_sourceListener);
    m_timers.RemoveTimer(m_timerCommand, true);
}

void CEventProviderProxy::Flush()
{
    // Tests and clears in one step. The base Notify is called directly, as the override would
    // clear the mark again and lose an event that came in between.
    if (m_pending.exchange(false))
        CEventProvider::Notify();
}

void CEventProviderProxy::Notify() const
{
    m_pending.store(false);
    CEventProvider::Notify();
}

void CEventProviderProxy::SetRefreshTime(int periodMs)
{
    // A pending mark survives the change of period and goes out with the new timer.
    m_timers.RemoveTimer(m_timerCommand, true);
    m_timerCommand = nullptr;
    Register(periodMs);
}

void CEventProviderProxy::OnSourceEvent()
{
    // Marked on the invoker's thread too, since Flush delivers nothing without the mark.
    m_pending.store(true);
    if (m_invoker != nullptr && m_invoker->IsTargetThread())
        Flush();
}

void CEventProviderProxy::Register(int periodMs)
{
    m_timerCommand = new Core::TCommand<CEventProviderProxy>(this, &CEventProviderProxy::Flush);
    m_timers.AddTimer(periodMs, m_timerCommand);
    m_refreshTimeMs = periodMs;
}

} // namespace Orvel::DataModel
