#pragma once

// Services that skin models use around their objects: one event fed by two
// others, the watching of persistent metadata items, and the import of one
// model's exposed objects into another model as thread-safe proxies.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/NamedObjectsFactory.h"
#include "core/Ownership.h"
#include "core/TypeInfo.h"
#include "datamodel/capture/Connect.h"

namespace Orvel::Runtime
{
class INamedObjectsFactory;
}
namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::AppEngine
{

class ISkinModel;
class ISkinModelExposure;

// An event that fires whenever either of two events fires, until disconnected.
// Both events must outlive the connection.
class CEventProviderMux : public Core::CEventProvider, public virtual Core::IDisconnect
{
public:
    CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second);
    CEventProviderMux(const CEventProviderMux&) = delete;
    CEventProviderMux& operator=(const CEventProviderMux&) = delete;
    ~CEventProviderMux() override;

    void Disconnect() override;

private:
    void Forward() { Notify(); }

    Core::IEventProvider* m_first;
    Core::IEventProvider* m_second;
    Core::TCommand<CEventProviderMux> m_forward{this, &CEventProviderMux::Forward};
};

// Links the value-changed event of every value-serialisable metadata item
// that the persistency policy keeps persistent to `stateCommand`, and of those
// persistent in the "Undo" context to `undoCommand`, so that a change of such
// an item marks the model's state as changed. Events are asked for on the
// invoker's thread. Null when there is no metadata, both commands are null, or
// no item qualifies; the caller deletes the answer, which unlinks everything.
Core::IDestroy* CreateMetadataWatcher(System::IThreadInvoker* invoker,
                                      const Runtime::INamedObjectsFactory* metadata,
                                      Core::ICommand* stateCommand, Core::ICommand* undoCommand);

// Registers in `target`, under the imported model's name (when it has one and
// the filter lists it), an object answering for the imported model, and then
// every object of its exposed dictionary whose name prefixed with "<name>."
// the filter lists, as a thread-safe proxy owned by `target` (so it gets its
// derived sub-objects and is refreshed whenever `target` is enabled). The
// proxies run their reads and writes on the imported model's thread and
// deliver changes on `target`'s. False when a registration failed.
bool ImportSkinModel(ISkinModel& target, ISkinModel& imported, ISkinModelExposure* filter);

} // namespace Orvel::AppEngine

ORVEL_DECLARE_TYPE_INFO(Orvel::Runtime::INamedObjectsFactory, "INamedObjectsFactory",
                        "{8E6869B9-E0DC-43A7-B321-D2F84D6916B2}");
