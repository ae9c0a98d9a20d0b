/*
 * Passes a source's events on to listeners of another thread: construction connects m_relay on the
 * owner's thread, and Relay then chooses between direct delivery and a post through m_gate.
 * CValueChangedEventProviderMTProxy puts one such relay around an object's value-changed event.
 */
#include "datamodel/proxies/EventProviderMTProxy.h"

#include "core/threads/ThreadInvoker.h"

namespace Orvel::DataModel
{

namespace
{

// Carries a Connect or Disconnect call to the owner's thread; m_connect picks which.
class CConnectCommand : public Core::ICommand
{
public:
    CConnectCommand(Core::IEventProvider& source, Core::ICommand& listener, bool connect)
        : m_source(source), m_listener(listener), m_connect(connect)
    {
    }
    void Execute() override
    {
        if (m_connect)
            m_source.Connect(&m_listener);
        else
            m_source.Disconnect(&m_listener);
    }

private:
    Core::IEventProvider& m_source;
    Core::ICommand& m_listener;
    const bool m_connect;
};

} // namespace

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* clientInvoker,
                                             System::IThreadInvoker& ownerInvoker)
    : m_ownerInvoker(ownerInvoker), m_clientInvoker(clientInvoker), m_source(source), m_notify(this, &Core::INotify::Notify)
{
    // The command sits on the stack, so Invoke has to finish running it before it returns; the
    // destructor relies on the same.
    CConnectCommand connect(m_source, m_relay, true);
    m_ownerInvoker.Invoke(&connect, false);
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
    // Closed before the disconnect, because a queued notification refers to m_notify, a member
    // that is about to be destroyed.
    m_gate.Close();
    CConnectCommand disconnect(m_source, m_relay, false);
    m_ownerInvoker.Invoke(&disconnect, false);
}

void CEventProviderMTProxy::Relay()
{
    if (m_clientInvoker == nullptr || m_clientInvoker->IsTargetThread())
        Notify();
    else
        m_gate.Post(*m_clientInvoker, m_notify);
}

CValueChangedEventProviderMTProxy::CValueChangedEventProviderMTProxy(const Core::IValueChangedEventProvider& source,
                                                                     System::IThreadInvoker* clientInvoker,
                                                                     System::IThreadInvoker& ownerInvoker)
    : m_event(std::make_unique<CEventProviderMTProxy>(source.GetValueChangedEvent(), clientInvoker, ownerInvoker))
{
}

} // namespace Orvel::DataModel
