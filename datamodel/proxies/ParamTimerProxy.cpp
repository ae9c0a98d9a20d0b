/*
 * Mirrors a parameter into a cached value that is renewed by timer ticks. OnTimer leads to Update,
 * which takes the flags the source's events have set in the timer core, rereads the source and
 * fires the proxy's own events. The writable proxy sends writes and gestures straight to the
 * source, then updates the same cache and flags itself, so that the next tick does not report them
 * again.
 */
#include "datamodel/proxies/ParamTimerProxy.h"

#include "datamodel/capture/base/Value.h"
#include "datamodel/capture/objects/ValueTextInput.h"

namespace Orvel::DataModel
{

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(const Objects::IConstCaptureParam& source,
                                                           System::ITimerProvider& timerProvider)
    : m_source(source), m_cachedValue(source.GetValue()), m_core(source, source, timerProvider, m_tick)
{
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy() = default;

void CConstCaptureParamTimerProxy::OnTimer()
{
    if (!m_core.IsPaused())
        Update();
}

bool CConstCaptureParamTimerProxy::ReadSource()
{
    const double previous = m_cachedValue;
    m_cachedValue = m_source.GetValue();
    return !Objects::ParamFloatEquals()(m_cachedValue, previous);
}

void CConstCaptureParamTimerProxy::Update()
{
    Core::CLockGuard guard(m_core.UpdateLock());
    if (!m_core.IsUpdateEnabled())
        return;
    const CTimerProxyCore::EGesture gesture = m_core.MirrorGesture();
    if (gesture == CTimerProxyCore::EGesture::Captured)
        m_core.CaptureEvent().Notify();

    // The flag is taken before the source is read. A change signalled after this point sets it
    // again and is handled at the next tick; reading first could clear the flag of a change that
    // the cache had missed.
    const bool signalled = m_core.TakeValueChange();
    const bool polling = m_polling.load();
    if (signalled || polling)
    {
        const bool differs = ReadSource();
        // A signalled change is relayed even when the value came back to the
        // cached one; polling relays only real differences.
        if (differs || !polling)
            m_core.ValueChangedEvent().Notify();
    }

    if (gesture == CTimerProxyCore::EGesture::Released)
        m_core.ReleaseEvent().Notify();
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(Objects::ICaptureParam& source,
                                                 System::ITimerProvider& timerProvider)
    : CConstCaptureParamTimerProxy(source, timerProvider), m_writableSource(source)
{
}

void CCaptureParamTimerProxy::SetValue(double value)
{
    m_writableSource.SetValue(value);
    // The source's echo (fired during its SetValue) is taken here, together
    // with any change that was pending before.
    const bool wasPending = TimerCore().TakeValueChange();
    const bool differs = ReadSource();
    if (differs || wasPending)
        TimerCore().ValueChangedEvent().Notify();
}

bool CCaptureParamTimerProxy::TrySetValueFromText(const char* text)
{
    const bool taken = SetValueFromTextAnswered(m_writableSource, text);
    // Goes through the tick, so while the proxy is paused the text still reaches the source but
    // the cache stays as it was.
    OnTimer();
    return taken;
}

void CCaptureParamTimerProxy::Capture()
{
    // The proxy's state is switched before the source is called, so the source's echo finds it
    // already captured and a repeated Capture fires no second event.
    const bool wasCaptured = TimerCore().ExchangeCaptured(true);
    m_writableSource.Capture();
    if (!wasCaptured)
        TimerCore().CaptureEvent().Notify();
}

void CCaptureParamTimerProxy::Release()
{
    const bool wasCaptured = TimerCore().ExchangeCaptured(false);
    m_writableSource.Release();
    if (wasCaptured)
        TimerCore().ReleaseEvent().Notify();
}

} // namespace Orvel::DataModel
