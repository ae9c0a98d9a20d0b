#include "skin/model/ModelServices.h"

#include <memory>
#include <string>
#include <vector>

#include "datamodel/persistence/MetadataPersistence.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/EventProviderMTProxy.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

using Runtime::IDynamicObject;

CEventProviderMux::CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second)
    : m_first(&first), m_second(&second)
{
    first.AddListener(&m_forward);
    second.AddListener(&m_forward);
}

CEventProviderMux::~CEventProviderMux()
{
    Disconnect();
}

void CEventProviderMux::Disconnect()
{
    for (Core::IEventProvider** source : {&m_first, &m_second})
    {
        if (*source == nullptr)
            continue;
        Core::ICommand* listener = &m_forward;
        (*source)->RemoveListener(listener, false);
        *source = nullptr;
    }
}

namespace
{

// The value-changed events of metadata items, each linked to one or two commands.
class CMetadataWatcher : public virtual Core::IDestroy
{
public:
    explicit CMetadataWatcher(const Runtime::INamedObjectsFactory& metadata) : m_metadata(metadata) {}
    ~CMetadataWatcher() override
    {
        for (SLink& link : m_links)
        {
            for (Core::ICommand* command : {link.state, link.undo})
            {
                if (command != nullptr)
                    link.provider->GetValueChangedEvent().RemoveListener(command, false);
            }
            if (!m_metadata.ServesInterface(link.provider,
                                            Runtime::TypeIdOf<Core::IValueChangedEventProvider>()))
                delete link.provider;
        }
    }

    void Add(Core::IValueChangedEventProvider* provider, Core::ICommand* state, Core::ICommand* undo)
    {
        if (state != nullptr)
            provider->GetValueChangedEvent().AddListener(state);
        if (undo != nullptr)
            provider->GetValueChangedEvent().AddListener(undo);
        m_links.push_back({provider, state, undo});
    }
    bool IsEmpty() const { return m_links.empty(); }

private:
    struct SLink
    {
        Core::IValueChangedEventProvider* provider;
        Core::ICommand* state;
        Core::ICommand* undo;
    };

    const Runtime::INamedObjectsFactory& m_metadata;
    std::vector<SLink> m_links;
};

} // namespace

Core::IDestroy* CreateMetadataWatcher(System::IThreadInvoker* invoker,
                                      const Runtime::INamedObjectsFactory* metadata,
                                      Core::ICommand* stateCommand, Core::ICommand* undoCommand)
{
    if (metadata == nullptr || (stateCommand == nullptr && undoCommand == nullptr))
        return nullptr;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
    if (names == nullptr)
        return nullptr;
    const DataModel::IDataModelPersistencyPolicy* policy = DataModel::GetDefaultPersistencyPolicy();
    auto watcher = std::make_unique<CMetadataWatcher>(*metadata);
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        const DataModel::CMetadataItemPersistentProxy item(*metadata, name);
        if (Runtime::GetConstInterfaceAs<Serialization::IValueSerializable>(&item) == nullptr)
            continue;
        const auto* info = Runtime::GetConstInterfaceAs<DataModel::IConstObjectInfo>(&item);
        Core::ICommand* state = policy->IsPersistent(info, nullptr) ? stateCommand : nullptr;
        Core::ICommand* undo = policy->IsPersistent(info, "Undo") ? undoCommand : nullptr;
        if (state == nullptr && undo == nullptr)
            continue;
        auto* provider = Runtime::GetNamedObject<Core::IValueChangedEventProvider>(*metadata, name, invoker);
        if (provider != nullptr)
            watcher->Add(provider, state, undo);
    }
    return watcher->IsEmpty() ? nullptr : watcher.release();
}

namespace
{

// The proxy of one exposed object of another model, registered in the target.
bool ImportObject(ISkinModel& target, const std::string& id, IDynamicObject& object,
                  System::IThreadInvoker* client, System::IThreadInvoker& owner, ISkinModelExposure* filter)
{
    using namespace DataModel;
    using namespace DataModel::Objects;
    const char* at = id.c_str();
    if (auto* o = Runtime::GetInterfaceAs<ICaptureParam>(&object))
        return target.AddObject(
            at, static_cast<ICaptureParamProxy*>(new CCaptureParamMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureParam>(&object))
        return target.AddObject(
            at, static_cast<IConstCaptureParamProxy*>(new CConstCaptureParamMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureString>(&object))
        return target.AddObject(
            at, static_cast<ICaptureStringProxy*>(new CCaptureStringMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureString>(&object))
        return target.AddObject(
            at, static_cast<IConstCaptureStringProxy*>(new CConstCaptureStringMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureCurve>(&object))
        return target.AddObject(
            at, static_cast<ICaptureCurveProxy*>(new CCaptureCurveMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureCurve>(&object))
        return target.AddObject(
            at, static_cast<IConstCaptureCurveProxy*>(new CConstCaptureCurveMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureSurface>(&object))
        return target.AddObject(
            at, static_cast<ICaptureSurfaceProxy*>(new CCaptureSurfaceMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureSurface>(&object))
        return target.AddObject(
            at, static_cast<IConstCaptureSurfaceProxy*>(new CConstCaptureSurfaceMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureCustomProperty>(&object))
        return target.AddObject(
            at,
            static_cast<ICaptureCustomPropertyProxy*>(new CCaptureCustomPropertyMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureCustomProperty>(&object))
        return target.AddObject(at,
                                static_cast<IConstCaptureCustomPropertyProxy*>(
                                    new CConstCaptureCustomPropertyMTProxy(*o, client, owner)),
                                filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstAction>(&object))
        return target.AddObject(
            at, static_cast<IConstActionProxy*>(new CConstActionMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<Core::IEventProvider>(&object))
        return target.AddObject(
            at, static_cast<Core::IEventProvider*>(new CEventProviderMTProxy(*o, client, owner)), filter, 1);
    return true;
}

} // namespace

bool ImportSkinModel(ISkinModel& target, ISkinModel& imported, ISkinModelExposure* filter)
{
    System::IThreadInvoker* owner = imported.GetThreadInvoker();
    if (owner == nullptr)
        return false;
    const std::string name = imported.GetName();
    bool result = true;
    if (!name.empty() && (filter == nullptr || filter->IsExposed(name.c_str())))
    {
        auto* object = new Runtime::CDynamicObject();
        object->AddTypedInterface<ISkinModel>(&imported, false);
        object->AddTypedInterface<Runtime::INamedObjectsFactory>(
            new DataModel::CNamedObjectsMTProxyFactory(*imported.GetObjects(), *owner), true);
        result = target.GetObjects()->AddObject(name.c_str(), object, 1);
    }
    const Runtime::IAppObjectsDictionary& exposed = *imported.GetExposedObjects();
    const std::unique_ptr<Core::IIterator<IDynamicObject>> objects(exposed.CreateIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(exposed.CreateNamesIterator());
    objects->First();
    names->First();
    for (; !objects->IsEnd() && !names->IsEnd(); objects->Next(), names->Next())
    {
        const std::string id = name + "." + names->GetCurrent();
        if (filter != nullptr && !filter->IsExposed(id.c_str()))
            continue;
        result = ImportObject(target, id, objects->GetCurrent(), target.GetThreadInvoker(), *owner, filter) &&
                 result;
    }
    return result;
}

} // namespace Orvel::AppEngine
