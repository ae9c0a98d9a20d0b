#pragma once

// The model object of a TIMER element: a periodic or one-shot timer that a
// skin switches on and off and whose period it sets in milliseconds; each tick
// fires the elapsed event that actions, scripts and links listen to. The ticks
// come from the timer provider of the model's thread, with the timer's own
// command as the key, so one timer holds at most one running timer there.
// Single-thread object of the model's thread.

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/RefreshTime.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::AppEngine
{

class CAppEngineTimer : public virtual System::IRefreshTime,
                        public virtual Core::IConstEnable,
                        public virtual Core::IEnable,
                        public virtual Core::ICommand,
                        public virtual DataModel::IDisconnectAndPause
{
public:
    // The provider is not owned and must outlive the timer; null: the timer
    // keeps its state but never ticks.
    explicit CAppEngineTimer(System::ITimerProvider* provider);
    CAppEngineTimer(const CAppEngineTimer&) = delete;
    CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;
    // Removes a running timer from the provider.
    ~CAppEngineTimer() override;

    Core::IEventProvider& GetElapsedEvent() { return m_elapsedEvent; }

    // The same period again does nothing; another one restarts a running timer.
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override { return m_period; }
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;
    // Cleared: the first unpaused tick switches the timer off.
    void SetRepeats(bool repeats) { m_repeats = repeats; }
    bool GetRepeats() const { return m_repeats; }

    // The tick; dropped while paused.
    void Execute() override;
    // The timer keeps running while paused; only its ticks are dropped.
    void Pause(bool paused) override;
    // Nothing: the model stops a timer by pausing or destroying it.
    void Disconnect() override {}

private:
    mutable Core::CEventProvider m_enabledChangedEvent;
    Core::CEventProvider m_elapsedEvent;
    System::ITimerProvider* const m_provider;
    int m_period = 0;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_repeats = true;
};

} // namespace Orvel::AppEngine
