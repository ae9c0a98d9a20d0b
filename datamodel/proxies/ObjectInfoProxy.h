#pragma once

// A cross-thread proxy of a description (IConstObjectInfo) owned by another
// thread. It keeps a copy of the name and the description text, re-read on the
// owner thread (the caller waits) at the first read after the source changed,
// and shares the source's metadata (not cloned, not owned). A change of the
// source fires the proxy's changed event on the client thread (posted), or at
// once on the source's thread without a client invoker; a posted notification
// is dropped when the client has read the new texts before it runs.
//
// Threads: construct, use and destroy on the client thread (any thread without
// a client invoker). The source and the invokers are not owned and must
// outlive the proxy; posted notifications that have not run at destruction
// are dropped.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/PostedCommandGate.h"
#include "datamodel/description/ObjectInfo.h"

#include <atomic>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

class CConstObjectInfoProxy : public virtual IConstObjectInfo
{
public:
    CConstObjectInfoProxy(const IConstObjectInfo& source, System::IThreadInvoker* clientInvoker,
                          System::IThreadInvoker& ownerInvoker);
    CConstObjectInfoProxy(const CConstObjectInfoProxy&) = delete;
    CConstObjectInfoProxy& operator=(const CConstObjectInfoProxy&) = delete;
    ~CConstObjectInfoProxy() override;

    // The copied texts, valid until the next refresh.
    const char* GetName() const override;
    const char* GetDescription() const override;
    // The source's metadata as last copied (no refresh).
    const Runtime::IClonableNamedObjectsFactory* GetUserData() const override { return m_info.GetUserData(); }
    // Thread-safe provider.
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }

private:
    using Self = CConstObjectInfoProxy;

    void Connect();
    void Disconnect();
    void OnSourceChanged();
    void NotifyIfStale();
    void Refresh();
    void RefreshIfStale() const;

    const IConstObjectInfo& m_source;
    System::IThreadInvoker& m_ownerInvoker;
    CObjectInfo m_info;
    System::IThreadInvoker* const m_clientInvoker;
    mutable System::CMTEventProvider m_changedEvent;
    Core::TCommand<Self> m_onSourceChanged{this, &Self::OnSourceChanged};
    std::atomic<bool> m_stale{true};
    Core::TCommand<Self> m_notifyCommand{this, &Self::NotifyIfStale};
    mutable Core::TCommand<Self> m_refreshCommand{this, &Self::Refresh};
    CPostedCommandGate m_gate;
};

} // namespace Orvel::DataModel
