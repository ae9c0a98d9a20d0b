#pragma once

// Timer-polled proxies of strings, curves, surfaces and custom properties: a
// capture object that another thread changes, shown on the GUI thread. The
// source's change events only mark the proxy; a timer tick on the GUI thread
// (every 50 ms unless changed) empties the proxy's cache and fires one
// value-changed notification per tick however many changes came, without
// comparing values; the next GetValue fetches the value from the source (a copy
// of the text, a clone of the object). Gestures are mirrored around the value
// step: a capture before it, a release after it; a gesture begun and ended
// within one period is not seen. Parameters have proxies of their own
// (datamodel/proxies/ParamTimerProxy.h) that compare values.
//
// Threads: the source's events may fire on any thread and only set atomic
// flags. Ticks, reads, writes and gestures run on the timer provider's thread
// (the GUI thread); writes reach the source at once on that thread, so the
// source must accept them there. The source and the timer provider are not
// owned and must outlive the proxy.

#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "datamodel/proxies/TimerProxyCore.h"
#include "math/Function.h"

namespace Orvel::DataModel
{

template <typename T, typename Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
public:
    using Source = TIConstCaptureObject<T, Info>;

    // Connects to the source's events and starts the 50 ms timer; the value is
    // not read yet and nothing fires.
    TConstCaptureObjectTimerProxy(const Source& source, System::ITimerProvider& timerProvider);
    TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
    TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;
    ~TConstCaptureObjectTimerProxy() override;

    // The tick, unless paused: the gesture step, Update, the release step.
    virtual void OnTimer();

    // The switch behind the proxy's "paused" parameter. Resuming does not tick
    // at once; the next tick passes on what accumulated.
    bool IsPaused() const { return m_core.IsPaused(); }
    void SetPaused(bool paused) { m_core.SetPaused(paused); }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_core.ValueChangedEvent(); }
    // The cache, filled from the source first when it is empty. A text pointer
    // or object reference stays valid until the cache is emptied or replaced.
    T GetValue() const override;
    Core::IEventProvider& GetCaptureEvent() const override { return m_core.CaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_core.ReleaseEvent(); }
    bool IsCaptured() const override { return m_core.IsCaptured(); }
    // The source's description.
    const Info& GetInfo() const override { return m_source.GetInfo(); }
    const Info& GetObjectInfo() const override { return m_source.GetInfo(); }
    // The source's text while updates are enabled. While disabled: null with an
    // empty cache, else a copy of the cached text (strings) or of the source
    // description's name (the other kinds). delete[] by the caller.
    const char* GetValueText() const override;

    // Passes a marked change on: empties the cache and fires the value-changed
    // event, under the proxy's lock; nothing while updates are disabled.
    void Update() override;
    void EnableUpdate(bool enabled) override { m_core.EnableUpdate(enabled); }

    void SetRefreshTime(int periodMs) override { m_core.SetRefreshTime(periodMs); }
    int GetRefreshTime() const override { return m_core.GetRefreshTime(); }

protected:
    CTimerProxyCore& TimerCore() { return m_core; }
    // Replaces the cache by the source's current value.
    void RefillCache();

private:
    using Self = TConstCaptureObjectTimerProxy;
    using Cache = Core::TValue<T, Core::CEventProvider, typename TCaptureKind<Info>::Equals>;

    void EmptyCache();

    const Source& m_source;
    mutable Cache m_cache;
    mutable bool m_cacheFilled = false; // timer thread only
    Core::TCommand<Self> m_tick{this, &Self::OnTimer};
    CTimerProxyCore m_core;
};

template <typename T, typename Info>
class TCaptureObjectTimerProxy
    : public TConstCaptureObjectTimerProxy<T, Info>,
      public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, Info>, TICaptureObject<T, Info>>
{
public:
    using Base = TConstCaptureObjectTimerProxy<T, Info>;

    TCaptureObjectTimerProxy(TICaptureObject<T, Info>& source, System::ITimerProvider& timerProvider);

    // While updates are enabled: writes to the source, caches the value as the
    // source reads it back, drops a pending source change and fires the
    // value-changed event once, at once. Ignored while updates are disabled.
    void SetValue(T value) override;
    void SetValueFromText(const char* text) override { TrySetValueFromText(text); }
    // As SetValue, with a text; answers whether the source took it (false for
    // kinds without a text form, and while updates are disabled).
    bool TrySetValueFromText(const char* text);
    // Forwarded to the source whatever the proxy's state; the proxy's event fires
    // at once when its own state changes, and the source's echo adds nothing.
    void Capture() override;
    void Release() override;

private:
    void TakeWrite();

    TICaptureObject<T, Info>& m_writableSource;
};

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{
using CConstCaptureStringTimerProxy = TConstCaptureObjectTimerProxy<const char*, IConstStringInfo>;
using CCaptureStringTimerProxy = TCaptureObjectTimerProxy<const char*, IConstStringInfo>;
using CConstCaptureCurveTimerProxy = TConstCaptureObjectTimerProxy<const Math::IFunction&, IConstCurveInfo>;
using CCaptureCurveTimerProxy = TCaptureObjectTimerProxy<const Math::IFunction&, IConstCurveInfo>;
using CConstCaptureSurfaceTimerProxy = TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using CCaptureSurfaceTimerProxy = TCaptureObjectTimerProxy<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using CConstCaptureCustomPropertyTimerProxy =
    TConstCaptureObjectTimerProxy<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using CCaptureCustomPropertyTimerProxy =
    TCaptureObjectTimerProxy<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
} // namespace Orvel::DataModel::Objects

// Instantiated once, in the source file, for the four kinds.
namespace Orvel::DataModel
{
extern template class TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
extern template class TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
extern template class TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
extern template class TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                                    Objects::IConstCustomPropertyInfo>;
extern template class TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
extern template class TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
extern template class TCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
extern template class TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                               Objects::IConstCustomPropertyInfo>;
} // namespace Orvel::DataModel
