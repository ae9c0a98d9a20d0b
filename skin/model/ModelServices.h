#pragma once

// Services that skin models use around their objects: one event fed by two
// others, the listeners on persistent metadata items, the import of one
// model's exposed objects into another model as thread-safe proxies, and the
// handing of objects to a model for destruction.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/NamedObjectsFactory.h"
#include "core/Ownership.h"
#include "core/TypeInfo.h"
#include <memory>

#include "core/DynamicObject.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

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

// One node of a chain of listeners on the persistent metadata items of an
// object: the item's value-changed event source (from the metadata container)
// with a listener running the undo command and one running the change
// command, the chain built for the item's own metadata, and the next item's
// node. Destroying a node disconnects and frees, in this order, the undo
// listener, the change listener, the event source, the children and the next
// node; destroying the first node frees the whole chain.
class MetadataHelperCallback : public virtual Core::IDestroy
{
public:
    // The source, when given, was handed out by `metadata`, which must
    // outlive the node and takes it back.
    MetadataHelperCallback(const Runtime::INamedObjectsFactory& metadata,
                           Core::IValueChangedEventProvider* source);
    MetadataHelperCallback(const MetadataHelperCallback&) = delete;
    MetadataHelperCallback& operator=(const MetadataHelperCallback&) = delete;
    ~MetadataHelperCallback() override;

    Core::IValueChangedEventProvider* GetEventSource() const { return m_source; }
    bool HasUndoListener() const { return m_undoListener != nullptr; }
    bool HasChangeListener() const { return m_changeListener != nullptr; }
    MetadataHelperCallback* GetChildren() const { return m_children.get(); }
    MetadataHelperCallback* GetNext() const { return m_next.get(); }

private:
    friend MetadataHelperCallback* BuildMetadataChangeCallbacks(System::IThreadInvoker*,
                                                                const Runtime::INamedObjectsFactory*,
                                                                Core::ICommand*, Core::ICommand*);
    bool IsEmpty() const;

    const Runtime::INamedObjectsFactory& m_metadata;
    Core::IValueChangedEventProvider* m_source;
    std::unique_ptr<CoreUtilities::CCallbackHelper> m_undoListener;
    std::unique_ptr<CoreUtilities::CCallbackHelper> m_changeListener;
    std::unique_ptr<MetadataHelperCallback> m_children;
    std::unique_ptr<MetadataHelperCallback> m_next;
};

// Attaches the commands to the value-changed events of the metadata items that
// are persistent values, recursively through the items' own metadata: the
// change command to the items the default persistency policy keeps persistent
// without a context, the undo command to those persistent in the "Undo"
// context. Every value-serialisable item whose event source exists keeps a
// node, listened to or not. Event sources are asked for with `context` (the
// invoker on whose thread the caller listens). Null when there is no
// container, both commands are null, or no item qualifies; the caller deletes
// the answer.
MetadataHelperCallback* BuildMetadataChangeCallbacks(System::IThreadInvoker* context,
                                                     const Runtime::INamedObjectsFactory* metadata,
                                                     Core::ICommand* changeCommand,
                                                     Core::ICommand* undoCommand);

// Registers in `target`, under the imported model's name (when it has one and
// the filter lists it), an object answering for the imported model, and then
// every object of its exposed dictionary whose name prefixed with "<name>."
// the filter lists, as a thread-safe proxy owned by `target` (so it gets its
// derived sub-objects and is refreshed whenever `target` is enabled). The
// proxies run their reads and writes on the imported model's thread and
// deliver changes on `target`'s. False when a registration failed or the
// imported model has no thread invoker.
bool ImportSkinModel(ISkinModel& target, ISkinModel& imported, ISkinModelExposure* filter);

// The record of a model that lives elsewhere: `model` as the object's
// ISkinModel facet, deleted with the record when owned.
bool AddSkinModel(Runtime::CDynamicObject& record, ISkinModel* model, bool owned);

// Hand an object to the model, which deletes it with itself.
void AdoptCaptureObject(ISkinModel& model, DataModel::Objects::ICaptureParam* object);
void AdoptConstCaptureObject(ISkinModel& model, DataModel::Objects::IConstCaptureParam* object);

} // namespace Orvel::AppEngine
