#pragma once

// Cross-thread relays of events: a provider on the client's side whose
// listeners hear every notification of a source provider owned by another
// thread. The relay listens once on the source (connected and disconnected on
// the owner thread, synchronously, by construction and destruction); each
// notification of the source reaches the relay's listeners on the client
// thread (posted to the client invoker), or at once on the notifying thread
// when there is no client invoker or it already is the client thread.
//
// Listeners connect to the relay only, never to the source. The source and the
// invokers are not owned and must outlive the relay; notifications posted but
// not yet run when the relay is destroyed are dropped.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/PostedCommandGate.h"

#include <memory>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

class CEventProviderMTProxy : public System::CMTEventProvider
{
public:
    CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* clientInvoker,
                          System::IThreadInvoker& ownerInvoker);
    ~CEventProviderMTProxy() override;

private:
    void Relay();

    System::IThreadInvoker& m_ownerInvoker;
    System::IThreadInvoker* const m_clientInvoker;
    Core::IEventProvider& m_source;
    Core::TCommand<CEventProviderMTProxy> m_relay{this, &CEventProviderMTProxy::Relay};
    Core::TConstCommand<Core::INotify> m_notify;
    CPostedCommandGate m_gate;
};

// The value-changed event of an object owned by another thread, relayed as above.
class CValueChangedEventProviderMTProxy : public virtual Core::IValueChangedEventProvider
{
public:
    // Reads the source's value-changed event on the calling thread.
    CValueChangedEventProviderMTProxy(const Core::IValueChangedEventProvider& source,
                                      System::IThreadInvoker* clientInvoker, System::IThreadInvoker& ownerInvoker);

    Core::IEventProvider& GetValueChangedEvent() const override { return *m_event; }

private:
    std::unique_ptr<CEventProviderMTProxy> m_event;
};

} // namespace Orvel::DataModel
