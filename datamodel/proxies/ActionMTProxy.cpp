/*
 * Carries source events from the owner thread towards the client, and client calls the other way.
 * Enabled and description events set a stale flag and, given a client invoker, post an Update,
 * which pulls the new values through refresh commands run on the owner thread and then fires the
 * proxy's events itself. Running is a count rather than a flag, because the proxy's own Execute
 * and mirrored source runs can overlap.
 */
#include "datamodel/proxies/ActionMTProxy.h"

#include "core/threads/ThreadInvoker.h"

namespace Orvel::DataModel::Objects
{

CConstActionMTProxy::CConstActionMTProxy(IConstAction& source, System::IThreadInvoker* clientInvoker,
                                         System::IThreadInvoker& ownerInvoker)
    : m_clientInvoker(clientInvoker), m_ownerInvoker(ownerInvoker), m_source(source)
{
    Core::TCommand<Self> connect(this, &Self::Connect);
    m_ownerInvoker.Invoke(&connect, false);
    if (m_running.load() != 0)
        m_runningChangedEvent.Notify();
}

CConstActionMTProxy::~CConstActionMTProxy()
{
    // Closed first, so that posted commands still waiting do not run on a proxy being torn down.
    m_gate.Close();
    Core::TCommand<Self> disconnect(this, &Self::Disconnect);
    m_ownerInvoker.Invoke(&disconnect, false);
}

void CConstActionMTProxy::Connect()
{
    m_source.GetRunningChangedEvent().Connect(&m_onRunningChanged);
    m_source.GetEnabledChangedEvent().Connect(&m_onEnabledChanged);
    static_cast<const IConstObjectInfo&>(m_source.GetActionInfo()).GetChangedEvent().Connect(&m_onDescriptionChanged);
    RefreshDescription();
    if (m_source.IsRunning())
        m_running.fetch_add(1);
}

void CConstActionMTProxy::Disconnect()
{
    m_source.GetRunningChangedEvent().Disconnect(&m_onRunningChanged);
    m_source.GetEnabledChangedEvent().Disconnect(&m_onEnabledChanged);
    static_cast<const IConstObjectInfo&>(m_source.GetActionInfo())
        .GetChangedEvent()
        .Disconnect(&m_onDescriptionChanged);
}

void CConstActionMTProxy::Execute()
{
    if (!m_enabled.load())
        return;
    // Only the steps 0 to 1 and 1 to 0 notify. If a mirrored run already holds the count at 1,
    // this goes to 2 and back to 1 without an event.
    if (m_running.fetch_add(1) == 0)
        m_runningChangedEvent.Notify();
    m_ownerInvoker.Invoke(&m_executeCommand, false);
    if (m_running.fetch_sub(1) == 1)
        m_runningChangedEvent.Notify();
}

void CConstActionMTProxy::ExecuteSource()
{
    // Tells OnRunningChanged that running events fired inside this call belong to Execute;
    // otherwise the same run would be counted twice.
    m_ownExecute.store(true);
    m_source.Execute();
    m_ownExecute.store(false);
}

void CConstActionMTProxy::OnRunningChanged()
{
    // The proxy's own Execute has counted and notified already.
    if (m_clientInvoker == nullptr || m_ownExecute.load())
        return;
    m_gate.Post(*m_clientInvoker, m_source.IsRunning() ? m_runningBeginCommand : m_runningEndCommand);
}

// Enabled and description changes are posted, never invoked: the owner thread
// must not wait for the client, whose Update itself calls the owner thread.
void CConstActionMTProxy::OnEnabledChanged()
{
    m_enabledStale.store(true);
    if (m_clientInvoker != nullptr)
        m_gate.Post(*m_clientInvoker, m_updateCommand);
}

void CConstActionMTProxy::OnDescriptionChanged()
{
    m_descriptionStale.store(true);
    if (m_clientInvoker != nullptr)
        m_gate.Post(*m_clientInvoker, m_updateCommand);
}

void CConstActionMTProxy::RunningBegin()
{
    if (m_running.fetch_add(1) == 0)
        m_runningChangedEvent.Notify();
}

void CConstActionMTProxy::RunningEnd()
{
    // An end whose begin was never counted (the proxy connected in between) is ignored.
    std::int32_t count = m_running.load();
    // A failed exchange reloads count, so the loop ends with the value before the decrement: 1
    // means this call reached zero and must notify, 0 means nothing was taken.
    while (count > 0 && !m_running.compare_exchange_weak(count, count - 1))
    {
    }
    if (count == 1)
        m_runningChangedEvent.Notify();
}

void CConstActionMTProxy::RefreshDescription()
{
    // The copy's event is silenced because this runs on the owner thread; Update notifies later on
    // its own thread.
    auto& changed = dynamic_cast<Core::CEventProvider&>(m_info.GetChangedEvent());
    changed.SetEnabled(false);
    const IConstActionInfo& source = m_source.GetActionInfo();
    m_info.CopyFromKeepingUserData(source);
    m_info.AttachUserData(const_cast<Runtime::IClonableNamedObjectsFactory*>(source.GetUserData()), false);
    m_info.SetGraphics(source.GetGraphics(), false);
    changed.SetEnabled(true);
    m_descriptionStale.store(false);
}

void CConstActionMTProxy::RefreshEnabled()
{
    // Cleared before the read, so a change marked after this point leaves the flag set for another
    // Update.
    m_enabledStale.store(false);
    m_enabled.store(m_source.IsEnabled());
}

void CConstActionMTProxy::Update()
{
    {
        // The guard covers only this check. Disabling does not stop an Update already past it, and
        // stale flags survive an early return, so a later Update still refreshes.
        Core::CLockGuard guard(m_lock);
        if (!m_updateEnabled.load())
            return;
    }
    if (m_enabledStale.load())
    {
        // Compares the copies, not the number of changes: a source that went from true to false
        // and back fires nothing.
        const bool wasEnabled = m_enabled.load();
        m_ownerInvoker.Invoke(&m_refreshEnabledCommand, false);
        if (m_enabled.load() != wasEnabled)
            m_enabledChangedEvent.Notify();
    }
    if (m_descriptionStale.load())
    {
        m_ownerInvoker.Invoke(&m_refreshDescriptionCommand, false);
        dynamic_cast<Core::CEventProvider&>(m_info.GetChangedEvent()).Notify();
    }
}

void CConstActionMTProxy::EnableUpdate(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    m_updateEnabled.store(enabled);
}

} // namespace Orvel::DataModel::Objects
