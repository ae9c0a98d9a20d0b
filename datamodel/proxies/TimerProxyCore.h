#pragma once

// The part that every timer-polled proxy shares: its own value-changed,
// capture and release events, the flags that the source's events set, the
// timer registration, the pause switch, the refresh period and the update lock.
// A proxy holds one and adds its value cache and its tick.
//
// A tick that leaves nothing marked rests the timer (see core/timers/TimerRest.h),
// unless the proxy polls; a mark wakes it.
//
// Threads: the source's events may fire on any thread (the audio thread); the
// three listeners then write one atomic flag each and wake the timer, lock-free. Everything
// else, the timer ticks included, runs on the thread of the timer provider (the
// GUI thread). The source and the timer provider are not owned and must outlive
// the core.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/timers/TimerRest.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

#include <atomic>

namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::DataModel
{

class CTimerProxyCore
{
public:
    static constexpr int kDefaultRefreshTimeMs = 50;

    // What a tick's gesture step found.
    enum class EGesture
    {
        Unchanged,
        Captured,
        Released
    };

    // Connects to the source's capture, release and value-changed events, in
    // this order, registers a timer of 50 ms that runs `tick` (not owned; it must
    // live as long as the core), and takes the source's gesture state without
    // firing anything.
    CTimerProxyCore(const Core::IConstCapture& captureSource, const Core::IValueChangedEventProvider& valueSource,
                    System::ITimerProvider& timerProvider, Core::ICommand& tick);
    CTimerProxyCore(const CTimerProxyCore&) = delete;
    CTimerProxyCore& operator=(const CTimerProxyCore&) = delete;
    // Disconnects in the same order, then removes the timer and deletes its command.
    ~CTimerProxyCore();

    Core::CEventProvider& ValueChangedEvent() const { return m_valueChangedEvent; }
    Core::CEventProvider& CaptureEvent() const { return m_captureEvent; }
    Core::CEventProvider& ReleaseEvent() const { return m_releaseEvent; }

    // Takes over the source's gesture state as its events last reported it.
    EGesture MirrorGesture();
    // Sets the state the listeners see; returns the previous one.
    bool ExchangeCaptured(bool captured) { return m_captured.exchange(captured); }
    bool IsCaptured() const { return m_captured.load(); }

    // Takes the source's value-change mark, clearing it.
    bool TakeValueChange() { return m_valueChanged.exchange(false); }
    void ClearValueChange() { m_valueChanged.store(false); }

    // Replaces the timer by one with the new period (the old command is
    // deleted and never runs again); the period goes to the provider unchanged.
    void SetRefreshTime(int periodMs);
    int GetRefreshTime() const { return m_refreshTimeMs.load(); }

    // While paused the tick does nothing; the source's marks accumulate.
    bool IsPaused() const { return !m_active.load(); }
    void SetPaused(bool paused);

    // A polling proxy reads its source on every tick: its timer never rests.
    void SetPolling(bool polling);
    // Whether the timer rests (nothing marked since the last tick).
    bool IsResting() const { return m_rest.IsResting(); }

    // Guards the update step; re-entrant, so listeners notified under it may
    // call back into the proxy.
    System::CCriticalSection& UpdateLock() const { return m_lock; }
    void EnableUpdate(bool enabled);
    bool IsUpdateEnabled() const { return m_updateEnabled.load(); }

private:
    void OnSourceValueChanged();
    void OnSourceCapture();
    void OnSourceRelease();
    void AddTimer(int periodMs);
    // The timer's command: the proxy's tick, then a rest when nothing is marked.
    void OnTimer();
    bool HasMarks() const;

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    std::atomic<bool> m_valueChanged{false};
    std::atomic<bool> m_captured{false};
    std::atomic<bool> m_sourceCaptured{false};
    const Core::IConstCapture& m_captureSource;
    const Core::IValueChangedEventProvider& m_valueSource;
    System::ITimerProvider& m_timerProvider;
    Core::ICommand& m_tick;
    Core::ICommand* m_timerCommand = nullptr; // handed to the provider, deleted through RemoveTimer
    Core::TCommand<CTimerProxyCore> m_onSourceValueChanged{this, &CTimerProxyCore::OnSourceValueChanged};
    Core::TCommand<CTimerProxyCore> m_onSourceCapture{this, &CTimerProxyCore::OnSourceCapture};
    Core::TCommand<CTimerProxyCore> m_onSourceRelease{this, &CTimerProxyCore::OnSourceRelease};
    std::atomic<bool> m_active{true};
    std::atomic<bool> m_polling{false};
    System::CTimerRest m_rest;
    std::atomic<int> m_refreshTimeMs{kDefaultRefreshTimeMs};
    mutable System::CCriticalSection m_lock;
    std::atomic<bool> m_updateEnabled{true};
};

} // namespace Orvel::DataModel
