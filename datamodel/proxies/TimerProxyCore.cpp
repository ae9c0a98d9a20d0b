/*
 * Lets changes from any thread reach a proxy as work done on the timer's thread. Source events
 * only set a flag and wake the timer; the next tick runs the proxy's command, which picks the
 * flags up through the core. After the tick the timer rests if no flag is left, so an idle proxy
 * costs no ticks until the next event.
 */
#include "datamodel/proxies/TimerProxyCore.h"

#include "core/timers/TimerProvider.h"

namespace Orvel::DataModel
{


CTimerProxyCore::CTimerProxyCore(const Core::IConstCapture& captureSource,
                                 const Core::IValueChangedEventProvider& valueSource,
                                 System::ITimerProvider& timerProvider, Core::ICommand& tick)
    : m_captureSource(captureSource), m_valueSource(valueSource), m_timerProvider(timerProvider), m_tick(tick),
      m_rest(timerProvider)
{
    m_captureSource.GetCaptureEvent().Connect(&m_onSourceCapture);
    m_captureSource.GetReleaseEvent().Connect(&m_onSourceRelease);
    m_valueSource.GetValueChangedEvent().Connect(&m_onSourceValueChanged);
    AddTimer(kDefaultRefreshTimeMs);
    // Both flags start equal, so a gesture already under way is not reported as new by the first
    // MirrorGesture.
    const bool captured = m_captureSource.IsCaptured();
    m_sourceCaptured.store(captured);
    m_captured.store(captured);
}

CTimerProxyCore::~CTimerProxyCore()
{
    m_captureSource.GetCaptureEvent().Disconnect(&m_onSourceCapture);
    m_captureSource.GetReleaseEvent().Disconnect(&m_onSourceRelease);
    m_valueSource.GetValueChangedEvent().Disconnect(&m_onSourceValueChanged);
    m_timerProvider.RemoveTimer(m_timerCommand, true);
}

void CTimerProxyCore::AddTimer(int periodMs)
{
    // Handed to the provider, which deletes it when the timer goes; the proxy's tick
    // command stays with the proxy.
    m_timerCommand = new System::TRestingTimerCommand<CTimerProxyCore>(*this, &CTimerProxyCore::OnTimer, m_rest);
    m_timerProvider.AddTimer(periodMs, m_timerCommand);
}

void CTimerProxyCore::OnTimer()
{
    m_tick.Execute();
    if (!m_polling.load())
        m_rest.RestUnless([this] { return HasMarks(); });
}

bool CTimerProxyCore::HasMarks() const
{
    // A change not taken (paused, or updates off) or a gesture not mirrored yet.
    return m_valueChanged.load() || m_sourceCaptured.load() != m_captured.load() || m_polling.load();
}

void CTimerProxyCore::OnSourceValueChanged()
{
    // The mark is stored before the wake; a tick woken first could find nothing and rest again.
    m_valueChanged.store(true);
    m_rest.Wake();
}

void CTimerProxyCore::OnSourceCapture()
{
    m_sourceCaptured.store(true);
    m_rest.Wake();
}

void CTimerProxyCore::OnSourceRelease()
{
    m_sourceCaptured.store(false);
    m_rest.Wake();
}

void CTimerProxyCore::SetPaused(bool paused)
{
    m_active.store(!paused);
    if (!paused)
        m_rest.Wake();
}

void CTimerProxyCore::SetPolling(bool polling)
{
    m_polling.store(polling);
    if (polling)
        m_rest.Wake();
}

CTimerProxyCore::EGesture CTimerProxyCore::MirrorGesture()
{
    const bool now = m_sourceCaptured.load();
    // Only the state at the tick counts: a capture and release that both fall between two ticks
    // leave the flag as it was and yield Unchanged.
    if (m_captured.exchange(now) == now)
        return EGesture::Unchanged;
    return now ? EGesture::Captured : EGesture::Released;
}

void CTimerProxyCore::SetRefreshTime(int periodMs)
{
    // Removal comes first because AddTimer overwrites m_timerCommand, the pointer by which the old
    // timer is found.
    m_timerProvider.RemoveTimer(m_timerCommand, true);
    AddTimer(periodMs);
    m_refreshTimeMs.store(periodMs);
}

void CTimerProxyCore::EnableUpdate(bool enabled)
{
    {
        Core::CLockGuard guard(m_lock);
        m_updateEnabled.store(enabled);
    }
    if (enabled)
        m_rest.Wake();
}

} // namespace Orvel::DataModel
