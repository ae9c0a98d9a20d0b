#pragma once

// Re-publishes the events of a source provider on the GUI thread. A model
// object's change event may fire on the audio thread; a dialog listens to this
// proxy instead. An event fired on the invoker's thread is delivered at once;
// one fired elsewhere only marks the proxy pending, and the next tick of the
// window timer delivers one notification for everything that arrived since.
// Listeners therefore read the source object's current state rather than count
// events.
//
// Threads: the source may fire on any thread. Construction, destruction,
// listener changes, Flush and every notification belong to the GUI thread (the
// timer provider's thread). The source and the timer provider are not owned
// and must outlive the proxy; the source must not fire while the proxy is
// being constructed or destroyed.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/timers/RefreshTime.h"

#include <atomic>

namespace Orvel::System
{
class ITimerProvider;
class IThreadInvoker;
} // namespace Orvel::System

namespace Orvel::DataModel
{

class CEventProviderProxy : public Core::CEventProvider, public virtual System::IRefreshTime
{
public:
    static constexpr int kDefaultRefreshTimeMs = 50;

    // invoker decides which thread may deliver at once; null makes every
    // event wait for the timer.
    CEventProviderProxy(Core::IEventProvider& source, System::ITimerProvider& timers,
                        System::IThreadInvoker* invoker);
    ~CEventProviderProxy() override;

    // Delivers one notification when an event is pending.
    virtual void Flush();

    // Clears the pending mark before the listeners run, so that an event
    // arriving from another thread while they run is delivered by the next
    // tick instead of being lost.
    void Notify() const override;

    // Re-registers the timer with the new period.
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override { return m_refreshTimeMs; }

private:
    void OnSourceEvent();
    void Register(int periodMs);

    mutable std::atomic<bool> m_pending{false};
    System::ITimerProvider& m_timers;
    Core::IEventProvider& m_source;
    System::IThreadInvoker* const m_invoker;
    Core::TCommand<CEventProviderProxy> m_sourceListener{this, &CEventProviderProxy::OnSourceEvent};
    Core::ICommand* m_timerCommand = nullptr; // owned; registered with m_timers
    int m_refreshTimeMs = kDefaultRefreshTimeMs;
};

} // namespace Orvel::DataModel
