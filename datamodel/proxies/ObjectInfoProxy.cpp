/*
 * Keeps a local copy of another object's name and description, and renews it lazily. A source
 * change only sets the stale flag and notifies; the next read of a text sends Refresh to the owner
 * thread, which copies and clears the flag.
 */
#include "datamodel/proxies/ObjectInfoProxy.h"

#include "core/threads/ThreadInvoker.h"

namespace Orvel::DataModel
{

CConstObjectInfoProxy::CConstObjectInfoProxy(const IConstObjectInfo& source, System::IThreadInvoker* clientInvoker,
                                             System::IThreadInvoker& ownerInvoker)
    : m_source(source), m_ownerInvoker(ownerInvoker), m_clientInvoker(clientInvoker)
{
    // The command is a local object, so Invoke must have run it before returning; the same holds
    // for the one in the destructor.
    Core::TCommand<Self> connect(this, &Self::Connect);
    m_ownerInvoker.Invoke(&connect, false);
}

CConstObjectInfoProxy::~CConstObjectInfoProxy()
{
    // Closed before disconnecting, so that a change arriving in between leaves no notification to
    // run on a destroyed proxy.
    m_gate.Close();
    Core::TCommand<Self> disconnect(this, &Self::Disconnect);
    m_ownerInvoker.Invoke(&disconnect, false);
}

void CConstObjectInfoProxy::Connect()
{
    m_source.GetChangedEvent().Connect(&m_onSourceChanged);
    Refresh();
}

void CConstObjectInfoProxy::Disconnect()
{
    m_source.GetChangedEvent().Disconnect(&m_onSourceChanged);
}

void CConstObjectInfoProxy::Refresh()
{
    auto& changed = dynamic_cast<Core::CEventProvider&>(m_info.GetChangedEvent());
    changed.SetEnabled(false);
    m_info.CopyFromKeepingUserData(m_source);
    m_info.AttachUserData(const_cast<Runtime::IClonableNamedObjectsFactory*>(m_source.GetUserData()), false);
    changed.SetEnabled(true);
    m_stale.store(false);
}

void CConstObjectInfoProxy::RefreshIfStale() const
{
    if (m_stale.load())
        m_ownerInvoker.Invoke(&m_refreshCommand, false);
}

const char* CConstObjectInfoProxy::GetName() const
{
    RefreshIfStale();
    return m_info.GetName();
}

const char* CConstObjectInfoProxy::GetDescription() const
{
    RefreshIfStale();
    return m_info.GetDescription();
}

void CConstObjectInfoProxy::OnSourceChanged()
{
    // Set before notifying, so a listener that reads a text from its handler gets the new one.
    m_stale.store(true);
    if (m_clientInvoker != nullptr)
        m_gate.Post(*m_clientInvoker, m_notifyCommand);
    else
        m_changedEvent.Notify();
}

void CConstObjectInfoProxy::NotifyIfStale()
{
    if (m_stale.load())
        m_changedEvent.Notify();
}

} // namespace Orvel::DataModel
