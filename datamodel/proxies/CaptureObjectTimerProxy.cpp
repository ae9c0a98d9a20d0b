/*
 * Mirrors a capture object by polling: OnTimer picks up gesture and value changes and turns them
 * into the proxy's own events. A value change only empties the cache, and the next GetValue
 * refills it from the source. Writes go straight to the source, after which the cache is refilled
 * and listeners are notified at once, without waiting for the timer. CTimerProxyCore holds the
 * events, the enabled and paused states and the pending change that both classes share.
 */
#include "datamodel/proxies/CaptureObjectTimerProxy.h"

#include "datamodel/capture/objects/ValueTextInput.h"

#include <type_traits>

namespace Orvel::DataModel
{

template <typename T, typename Info>
TConstCaptureObjectTimerProxy<T, Info>::TConstCaptureObjectTimerProxy(const Source& source,
                                                                      System::ITimerProvider& timerProvider)
    : m_source(source), m_core(source, source, timerProvider, m_tick)
{
}

template <typename T, typename Info>
TConstCaptureObjectTimerProxy<T, Info>::~TConstCaptureObjectTimerProxy() = default;

template <typename T, typename Info>
void TConstCaptureObjectTimerProxy<T, Info>::OnTimer()
{
    // While paused nothing is mirrored or taken, so gesture and value changes are left for a later
    // call.
    if (m_core.IsPaused())
        return;
    // The gesture is taken once, but its event is placed around the value update: a capture is
    // announced before the value change, a release after it. Listeners thus see the changes of a
    // gesture inside it.
    const CTimerProxyCore::EGesture gesture = m_core.MirrorGesture();
    if (gesture == CTimerProxyCore::EGesture::Captured)
        m_core.CaptureEvent().Notify();
    Update();
    if (gesture == CTimerProxyCore::EGesture::Released)
        m_core.ReleaseEvent().Notify();
}

template <typename T, typename Info>
void TConstCaptureObjectTimerProxy<T, Info>::EmptyCache()
{
    if constexpr (std::is_same_v<T, const char*>)
        m_cache.SetValueSilently(nullptr);
    else
        m_cache.SetOwnedValue(nullptr, true);
    // A separate flag is needed because a null text in the cache could also be a value read from
    // the source.
    m_cacheFilled = false;
}

template <typename T, typename Info>
void TConstCaptureObjectTimerProxy<T, Info>::RefillCache()
{
    // Emptied first, so that an object kind clones the source's value even when
    // the cache holds an equal one, and the cache never aliases the source.
    EmptyCache();
    m_cache.SetValue(m_source.GetValue());
    // Set last, so that if reading or copying the value throws, the cache still counts as empty
    // and the next GetValue tries again.
    m_cacheFilled = true;
}

template <typename T, typename Info>
T TConstCaptureObjectTimerProxy<T, Info>::GetValue() const
{
    // Filled on first use, even with updates disabled. After that the same copy is answered until
    // Update empties it or a write refills it.
    if (!m_cacheFilled)
        const_cast<Self*>(this)->RefillCache();
    return m_cache.GetValue();
}

template <typename T, typename Info>
const char* TConstCaptureObjectTimerProxy<T, Info>::GetValueText() const
{
    // With updates enabled the cache is bypassed and the source makes the text. With updates
    // disabled the answer is null if the cache is empty, the cached text for the text kind, and
    // the description's name for the other kinds.
    if (m_core.IsUpdateEnabled())
        return m_source.GetValueText();
    if (!m_cacheFilled)
        return nullptr;
    if constexpr (std::is_same_v<T, const char*>)
        return Detail::CopyText(m_cache.GetValue());
    else
        return Detail::CopyText(m_source.GetInfo().GetName());
}

template <typename T, typename Info>
void TConstCaptureObjectTimerProxy<T, Info>::Update()
{
    // The lock is held through the notification, so listeners run under it. The enabled test comes
    // first, which leaves a change untaken while updates are disabled.
    Core::CLockGuard guard(m_core.UpdateLock());
    if (!m_core.IsUpdateEnabled() || !m_core.TakeValueChange())
        return;
    // Emptied before notifying, so that a listener calling GetValue gets the new value.
    EmptyCache();
    m_core.ValueChangedEvent().Notify();
}

template <typename T, typename Info>
TCaptureObjectTimerProxy<T, Info>::TCaptureObjectTimerProxy(TICaptureObject<T, Info>& source,
                                                            System::ITimerProvider& timerProvider)
    : Base(source, timerProvider), m_writableSource(source)
{
}

template <typename T, typename Info>
void TCaptureObjectTimerProxy<T, Info>::TakeWrite()
{
    // Refilled from the source, not from the argument of the write, so the cache holds what the
    // source made of it. The pending change is then cleared; otherwise the next Update would
    // announce the same write again.
    this->RefillCache();
    this->TimerCore().ClearValueChange();
    this->TimerCore().ValueChangedEvent().Notify();
}

template <typename T, typename Info>
void TCaptureObjectTimerProxy<T, Info>::SetValue(T value)
{
    // With updates disabled the write is dropped and does not reach the source;
    // TrySetValueFromText answers false in that case.
    if (!this->TimerCore().IsUpdateEnabled())
        return;
    m_writableSource.SetValue(value);
    TakeWrite();
}

template <typename T, typename Info>
bool TCaptureObjectTimerProxy<T, Info>::TrySetValueFromText(const char* text)
{
    if (!this->TimerCore().IsUpdateEnabled())
        return false;
    const bool taken = SetValueFromTextAnswered(m_writableSource, text);
    TakeWrite();
    return taken;
}

template <typename T, typename Info>
void TCaptureObjectTimerProxy<T, Info>::Capture()
{
    // Unlike the value writes, gestures are forwarded even with updates disabled. The former state
    // decides on the event: a second Capture reaches the source but notifies nobody.
    const bool wasCaptured = this->TimerCore().ExchangeCaptured(true);
    m_writableSource.Capture();
    if (!wasCaptured)
        this->TimerCore().CaptureEvent().Notify();
}

template <typename T, typename Info>
void TCaptureObjectTimerProxy<T, Info>::Release()
{
    // A Release without an earlier capture is still forwarded, but fires no event.
    const bool wasCaptured = this->TimerCore().ExchangeCaptured(false);
    m_writableSource.Release();
    if (wasCaptured)
        this->TimerCore().ReleaseEvent().Notify();
}

// One text kind and three kinds answered by reference; the type tests in EmptyCache and
// GetValueText separate these two groups. Each kind needs both a read-only and a writable
// instantiation.
template class TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
template class TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
template class TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
template class TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
template class TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
template class TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
template class TCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
template class TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

} // namespace Orvel::DataModel
