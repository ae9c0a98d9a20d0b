#pragma once

// Timer-polled proxies of parameters: a parameter that another thread changes
// (a level, a latency, an engine state) shown on the GUI thread. The proxy
// keeps the value in a double and refreshes it on a GUI timer (every 50 ms
// unless changed): after the source has signalled a change, or at every tick in
// polling mode, for sources whose value changes without an event (transport
// position, CPU load). Its own events fire on the timer's thread only.
//
// A signalled change is relayed once per tick, even to an equal value; in
// polling mode only a different value is relayed (a NaN on either side counts
// as equal). Gestures are mirrored around the value step: a capture before it,
// a release after it; a gesture begun and ended within one period is not seen.
//
// Threads: the source's events may fire on any thread and only set atomic
// flags. Ticks, reads, writes and gestures run on the timer provider's thread;
// writes and gestures reach the source at once on that thread, so the source
// must accept them there (the thread-safe capture objects do). The source and
// the timer provider are not owned and must outlive the proxy.

#include "datamodel/description/ParamInfo.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "datamodel/proxies/TimerProxyCore.h"

#include <atomic>

namespace Orvel::DataModel
{

class CConstCaptureParamTimerProxy : public virtual Objects::IConstCaptureParamTimerProxy
{
public:
    // Reads the source's value and gesture state, connects to its events and
    // starts the 50 ms timer; nothing fires.
    CConstCaptureParamTimerProxy(const Objects::IConstCaptureParam& source, System::ITimerProvider& timerProvider);
    CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
    CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;
    ~CConstCaptureParamTimerProxy() override;

    // The tick: Update, unless paused.
    virtual void OnTimer();

    // Polling mode: read the source at every tick. Off at construction; creators
    // over sources without change events switch it on right after.
    void SetPolling(bool polling)
    {
        m_polling.store(polling);
        m_core.SetPolling(polling);
    }
    bool IsPolling() const { return m_polling.load(); }
    // The switch behind the proxy's "paused" parameter.
    bool IsPaused() const { return m_core.IsPaused(); }
    void SetPaused(bool paused) { m_core.SetPaused(paused); }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_core.ValueChangedEvent(); }
    // The cached value.
    double GetValue() const override { return m_cachedValue; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_core.CaptureEvent(); }
    Core::IEventProvider& GetReleaseEvent() const override { return m_core.ReleaseEvent(); }
    bool IsCaptured() const override { return m_core.IsCaptured(); }
    // The source's own description and text (the text shows the source's
    // current value, not the cache).
    const Objects::IConstParamInfo& GetInfo() const override { return m_source.GetInfo(); }
    const Objects::IConstParamInfo& GetObjectInfo() const override { return m_source.GetObjectInfo(); }
    const char* GetValueText() const override { return m_source.GetValueText(); }

    // One refresh, under the proxy's lock, nothing while updates are disabled.
    void Update() override;
    void EnableUpdate(bool enabled) override { m_core.EnableUpdate(enabled); }

    void SetRefreshTime(int periodMs) override { m_core.SetRefreshTime(periodMs); }
    int GetRefreshTime() const override { return m_core.GetRefreshTime(); }

protected:
    CTimerProxyCore& TimerCore() { return m_core; }
    // Stores the source's current value; true when it differs from the cache.
    bool ReadSource();

private:
    const Objects::IConstCaptureParam& m_source;
    double m_cachedValue;
    std::atomic<bool> m_polling{false};
    Core::TCommand<CConstCaptureParamTimerProxy> m_tick{this, &CConstCaptureParamTimerProxy::OnTimer};
    CTimerProxyCore m_core;
};

class CCaptureParamTimerProxy : public CConstCaptureParamTimerProxy,
                                public virtual Objects::ICaptureParamTimerProxy
{
public:
    CCaptureParamTimerProxy(Objects::ICaptureParam& source, System::ITimerProvider& timerProvider);

    // Writes through to the source and caches the value as the source reads it
    // back (clamped, for instance). Fires the value-changed event at once when
    // the cache changed or a source change was pending; the pending change is
    // taken, so the next tick does not fire for the source's echo.
    void SetValue(double value) override;
    void SetValueFromText(const char* text) override { TrySetValueFromText(text); }
    // Forwards the text to the source and refreshes at once (as a tick would);
    // answers false when the source's description cannot read the text.
    bool TrySetValueFromText(const char* text);
    // Forwarded to the source whatever the proxy's state; the proxy's event fires
    // at once when its own state changes, and the source's echo adds nothing.
    void Capture() override;
    void Release() override;

private:
    Objects::ICaptureParam& m_writableSource;
};

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{
using DataModel::CCaptureParamTimerProxy;
using DataModel::CConstCaptureParamTimerProxy;
} // namespace Orvel::DataModel::Objects
