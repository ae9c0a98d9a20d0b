#pragma once

// A cross-thread proxy of a model action: it mirrors the action's enabled
// state, running state and description for a client thread, and executes the
// action on the owner thread (the caller waits).
//
// With a client invoker, enabled and description changes of the source post
// an Update to the client thread, and the source's running changes that the
// proxy did not start itself are mirrored there. Without one, source changes
// only mark the copies stale until the client calls Update, and only the
// proxy's own executions show as running.
//
// Threads: construct, use and destroy the proxy on the client thread (any
// thread without a client invoker); construction and destruction each wait for
// one call on the owner thread. The source and the invokers are not owned and
// must outlive the proxy. The proxy's events are plain providers notified on
// the client thread (or the caller's thread without a client invoker).

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/PostedCommandGate.h"
#include "datamodel/proxies/ProxyInterfaces.h"

#include <atomic>
#include <cstdint>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel::Objects
{

class IConstActionProxy : public virtual IConstAction, public virtual IProxyValueUpdate
{
};

class CConstActionMTProxy : public virtual IConstActionProxy
{
public:
    CConstActionMTProxy(IConstAction& source, System::IThreadInvoker* clientInvoker,
                        System::IThreadInvoker& ownerInvoker);
    CConstActionMTProxy(const CConstActionMTProxy&) = delete;
    CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;
    ~CConstActionMTProxy() override;

    // The copy; it starts true and follows the source from its first enabled change.
    bool IsEnabled() const override { return m_enabled.load(); }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // Nothing while the copy of the enabled state is false. Otherwise fires the
    // running event on the calling thread before and after the source runs.
    void Execute() override;

    bool IsRunning() const override { return m_running.load() != 0; }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_runningChangedEvent; }
    // The copy of the description, refreshed by Update.
    const IConstActionInfo& GetActionInfo() const override { return m_info; }

    // Refreshes a stale enabled state (firing its event when it changed) and a
    // stale description (firing the copy's changed event).
    void Update() override;
    void EnableUpdate(bool enabled) override;

private:
    using Self = CConstActionMTProxy;

    void Connect();
    void Disconnect();

    // Owner side.
    void OnRunningChanged();
    void OnEnabledChanged();
    void OnDescriptionChanged();
    void RefreshDescription();
    void RefreshEnabled();
    void ExecuteSource();

    // Client side.
    void RunningBegin();
    void RunningEnd();

    CActionInfo m_info;
    Core::TCommand<Self> m_runningBeginCommand{this, &Self::RunningBegin};
    Core::TCommand<Self> m_runningEndCommand{this, &Self::RunningEnd};
    Core::TCommand<IProxyValueUpdate> m_updateCommand{this, &IProxyValueUpdate::Update};
    Core::TCommand<Self> m_refreshDescriptionCommand{this, &Self::RefreshDescription};
    Core::TCommand<Self> m_refreshEnabledCommand{this, &Self::RefreshEnabled};
    Core::TCommand<Self> m_executeCommand{this, &Self::ExecuteSource};
    Core::TCommand<Self> m_onRunningChanged{this, &Self::OnRunningChanged};
    Core::TCommand<Self> m_onEnabledChanged{this, &Self::OnEnabledChanged};
    Core::TCommand<Self> m_onDescriptionChanged{this, &Self::OnDescriptionChanged};
    System::IThreadInvoker* const m_clientInvoker;
    System::IThreadInvoker& m_ownerInvoker;
    IConstAction& m_source;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Core::CEventProvider m_runningChangedEvent;
    std::atomic<bool> m_enabled{true};
    std::atomic<std::int32_t> m_running{0};
    std::atomic<bool> m_ownExecute{false};
    std::atomic<bool> m_updateEnabled{true};
    std::atomic<bool> m_descriptionStale{false};
    std::atomic<bool> m_enabledStale{false};
    System::CCriticalSection m_lock; // serialises Update with EnableUpdate; never held while calling out
    CPostedCommandGate m_gate;
};

} // namespace Orvel::DataModel::Objects
