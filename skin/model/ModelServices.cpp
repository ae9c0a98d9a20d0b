/*
 * Connects models, their metadata and their events, with most of the care going into who deletes
 * what. Metadata containers decide through ServesInterface whether they take a handed-out object
 * back or the code here deletes it. Listener chains are built recursively, one node per item kept,
 * and are released from the first node. An import leaves the imported model where it is: the
 * target receives a record that refers to it and proxies that reach its objects through its own
 * thread invoker.
 */
#include "skin/model/ModelServices.h"

#include <memory>
#include <string>
#include <vector>

#include "datamodel/description/ObjectInfo.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "serialization/DataStream.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

using Runtime::IDynamicObject;

CEventProviderMux::CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second)
    : m_first(&first), m_second(&second)
{
    // Both providers now hold the address of a member of this object, so it must be taken off both
    // lists before it is destroyed. The destructor sees to that through Disconnect.
    first.AddListener(&m_forward);
    second.AddListener(&m_forward);
}

CEventProviderMux::~CEventProviderMux()
{
    Disconnect();
}

void CEventProviderMux::Disconnect()
{
    // The loop walks the addresses of the two members so that each can be set to null once its
    // listener is removed. A second call, or the destructor after an explicit Disconnect, then
    // finds nothing left to do.
    for (Core::IEventProvider** source : {&m_first, &m_second})
    {
        if (*source == nullptr)
            continue;
        Core::ICommand* listener = &m_forward;
        (*source)->RemoveListener(listener, false);
        *source = nullptr;
    }
}

MetadataHelperCallback::MetadataHelperCallback(const Runtime::INamedObjectsFactory& metadata,
                                               Core::IValueChangedEventProvider* source)
    : m_metadata(metadata), m_source(source)
{
}

MetadataHelperCallback::~MetadataHelperCallback()
{
    // The listeners were registered on the event of m_source, so they have to go while the source
    // still exists.
    m_undoListener.reset();
    m_changeListener.reset();
    // ServesInterface answers whether the container takes the source back; only when it does not
    // is the source deleted here.
    if (m_source != nullptr &&
        !m_metadata.ServesInterface(m_source, Runtime::TypeIdOf<Core::IValueChangedEventProvider>()))
        delete m_source;
    m_source = nullptr;
    m_children.reset();
    m_next.reset();
}

bool MetadataHelperCallback::IsEmpty() const
{
    // The builder asks this before it links the node, so m_next is still null then and the answer
    // depends on the item's own source, listeners and children.
    return m_source == nullptr && m_undoListener == nullptr && m_changeListener == nullptr &&
           m_children == nullptr && m_next == nullptr;
}

MetadataHelperCallback* BuildMetadataChangeCallbacks(System::IThreadInvoker* context,
                                                     const Runtime::INamedObjectsFactory* metadata,
                                                     Core::ICommand* changeCommand,
                                                     Core::ICommand* undoCommand)
{
    // This test also ends the recursion: an item whose description carries no metadata container
    // of its own yields null, and its node has no children.
    if (metadata == nullptr || (changeCommand == nullptr && undoCommand == nullptr))
        return nullptr;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
    if (names == nullptr)
        return nullptr;
    const DataModel::IDataModelPersistencyPolicy* policy = DataModel::GetDefaultPersistencyPolicy();
    // `first` owns the whole chain while `last` merely points at its tail, so nodes are appended
    // in the iterator's order and an early exit frees what was built.
    std::unique_ptr<MetadataHelperCallback> first;
    MetadataHelperCallback* last = nullptr;
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        // Only persistent values matter; the answer itself is not needed.
        void* serializable =
            metadata->GetObject(name, Runtime::TypeIdOf<Serialization::IValueSerializable>(), context);
        if (serializable == nullptr)
            continue;
        // The request served as a probe for value serialisation, so its answer is given back at
        // once, by the container or by deletion.
        if (!metadata->ServesInterface(serializable, Runtime::TypeIdOf<Serialization::IValueSerializable>()))
            delete static_cast<Serialization::IValueSerializable*>(serializable);

        auto* info = Runtime::GetNamedObject<DataModel::IConstObjectInfo>(*metadata, name, context);
        auto node = std::make_unique<MetadataHelperCallback>(
            *metadata, Runtime::GetNamedObject<Core::IValueChangedEventProvider>(*metadata, name, context));
        if (Core::IValueChangedEventProvider* source = node->m_source)
        {
            // The two policy questions are independent. An item that is persistent without a
            // context but not under "Undo" gets the change listener alone.
            if (changeCommand != nullptr && policy->IsPersistent(info, nullptr))
                node->m_changeListener = std::make_unique<CoreUtilities::CCallbackHelper>(
                    source->GetValueChangedEvent(), changeCommand);
            if (undoCommand != nullptr && policy->IsPersistent(info, "Undo"))
                node->m_undoListener = std::make_unique<CoreUtilities::CCallbackHelper>(
                    source->GetValueChangedEvent(), undoCommand);
        }
        // This stands outside the test for an event source: an item that cannot be listened to may
        // still have metadata of its own that can, and its node is then kept for the children.
        if (info != nullptr)
        {
            node->m_children.reset(
                BuildMetadataChangeCallbacks(context, info->GetUserData(), changeCommand, undoCommand));
            if (!metadata->ServesInterface(const_cast<DataModel::IConstObjectInfo*>(info),
                                           Runtime::TypeIdOf<DataModel::IConstObjectInfo>()))
                delete info;
        }
        if (node->IsEmpty())
            continue;
        // The address is taken before the move, because `node` is null afterwards.
        MetadataHelperCallback* added = node.get();
        if (last == nullptr)
            first = std::move(node);
        else
            last->m_next = std::move(node);
        last = added;
    }
    return first.release();
}

bool ImportSkinModel(ISkinModel& target, ISkinModel& imported, ISkinModelExposure* filter)
{
    // The proxies need a thread to run on, so without an invoker nothing is registered at all.
    System::IThreadInvoker* owner = imported.GetThreadInvoker();
    if (owner == nullptr)
        return false;
    const std::string name = imported.GetName();
    bool result = true;
    // A model without a name, or one the filter leaves out, gets no record, yet its exposed
    // objects are still offered to the filter further down.
    if (!name.empty() && (filter == nullptr || filter->IsExposed(name.c_str())))
    {
        auto* record = new Runtime::CDynamicObject();
        record->AddNamedObjectsFactory(
            new DataModel::CNamedObjectsMTProxyFactory(*imported.GetObjects(), *owner), true);
        // The record refers to the imported model without owning it, so that model must outlive
        // the record. The proxy factory added above, in contrast, belongs to the record.
        AddSkinModel(*record, &imported, false);
        result = target.GetObjects()->AddObject(name.c_str(), record, 1);
    }
    // The call stands before `result` in the condition, so the exposed objects are registered even
    // when adding the record failed; the failure still shows in the answer.
    return target.ExposeModelObjectsThroughMTProxies(name.c_str(), *owner, *imported.GetExposedObjects(),
                                                     filter) &&
           result;
}

bool AddSkinModel(Runtime::CDynamicObject& record, ISkinModel* model, bool owned)
{
    return record.AddTypedInterface<ISkinModel>(model, owned);
}

void AdoptCaptureObject(ISkinModel& model, DataModel::Objects::ICaptureParam* object)
{
    // The adapter carries the object into the model's list of owned things, so the caller must not
    // delete it after this call.
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::ICaptureParam>(object));
}

void AdoptConstCaptureObject(ISkinModel& model, DataModel::Objects::IConstCaptureParam* object)
{
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::IConstCaptureParam>(object));
}

} // namespace Orvel::AppEngine
