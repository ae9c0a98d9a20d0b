#include "datamodel/proxies/TimerProxyCore.h"

#include "core/timers/TimerProvider.h"

namespace Orvel::DataModel
{

namespace
{

// The command handed to the timer provider: the provider deletes it when the
// timer goes, while the proxy's tick command stays with the proxy.
class CTickForwarder : public Core::ICommand
{
public:
    explicit CTickForwarder(Core::ICommand& tick) : m_tick(tick) {}
    void Execute() override { m_tick.Execute(); }

private:
    Core::ICommand& m_tick;
};

} // namespace

CTimerProxyCore::CTimerProxyCore(const Core::IConstCapture& captureSource,
                                 const Core::IValueChangedEventProvider& valueSource,
                                 System::ITimerProvider& timerProvider, Core::ICommand& tick)
    : m_captureSource(captureSource), m_valueSource(valueSource), m_timerProvider(timerProvider), m_tick(tick)
{
    m_captureSource.GetCaptureEvent().Connect(&m_onSourceCapture);
    m_captureSource.GetReleaseEvent().Connect(&m_onSourceRelease);
    m_valueSource.GetValueChangedEvent().Connect(&m_onSourceValueChanged);
    AddTimer(kDefaultRefreshTimeMs);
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
    m_timerCommand = new CTickForwarder(m_tick);
    m_timerProvider.AddTimer(periodMs, m_timerCommand);
}

CTimerProxyCore::EGesture CTimerProxyCore::MirrorGesture()
{
    const bool now = m_sourceCaptured.load();
    if (m_captured.exchange(now) == now)
        return EGesture::Unchanged;
    return now ? EGesture::Captured : EGesture::Released;
}

void CTimerProxyCore::SetRefreshTime(int periodMs)
{
    m_timerProvider.RemoveTimer(m_timerCommand, true);
    AddTimer(periodMs);
    m_refreshTimeMs.store(periodMs);
}

void CTimerProxyCore::EnableUpdate(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    m_updateEnabled.store(enabled);
}

} // namespace Orvel::DataModel
