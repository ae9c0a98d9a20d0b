#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/objects/DynamicObject.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/EventProviderMTProxy.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"

// How one model takes in the objects of another: by reference, by name only
// (removal), or through cross-thread proxies for a model on another thread.

namespace Orvel::AppEngine
{

using Runtime::IDynamicObject;

namespace
{

std::string Identifier(const std::string& prefix, const char* name)
{
    return prefix.empty() ? std::string(name) : prefix + "." + name;
}

// Walks objects and names together, stopping when either ends.
template <class F>
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects, F visit)
{
    const std::unique_ptr<Core::IIterator<IDynamicObject>> items(objects.CreateIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
    if (items == nullptr || names == nullptr)
        return;
    items->First();
    names->First();
    for (; !items->IsEnd() && !names->IsEnd(); items->Next(), names->Next())
        visit(names->GetCurrent(), items->GetCurrent());
}

bool Accepts(ISkinModelExposure* filter, const std::string& id)
{
    return filter == nullptr || filter->IsExposed(id.c_str());
}

// The cross-thread proxy of the first kind the object has, owned by the
// model; true (nothing added) for an object of no known kind.
bool AddMTProxy(ISkinModel& model, const char* id, IDynamicObject& object, System::IThreadInvoker* client,
                System::IThreadInvoker& owner, ISkinModelExposure* filter)
{
    using namespace DataModel;
    using namespace DataModel::Objects;
    if (auto* o = Runtime::GetInterfaceAs<ICaptureSurface>(&object))
        return model.AddObject(
            id, static_cast<ICaptureSurfaceProxy*>(new CCaptureSurfaceMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureSurface>(&object))
        return model.AddObject(
            id, static_cast<IConstCaptureSurfaceProxy*>(new CConstCaptureSurfaceMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureCurve>(&object))
        return model.AddObject(
            id, static_cast<ICaptureCurveProxy*>(new CCaptureCurveMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureCurve>(&object))
        return model.AddObject(
            id, static_cast<IConstCaptureCurveProxy*>(new CConstCaptureCurveMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureCustomProperty>(&object))
        return model.AddObject(
            id,
            static_cast<ICaptureCustomPropertyProxy*>(new CCaptureCustomPropertyMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureCustomProperty>(&object))
        return model.AddObject(id,
                               static_cast<IConstCaptureCustomPropertyProxy*>(
                                   new CConstCaptureCustomPropertyMTProxy(*o, client, owner)),
                               filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstAction>(&object))
        return model.AddObject(
            id, static_cast<IConstActionProxy*>(new CConstActionMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureParam>(&object))
        return model.AddObject(
            id, static_cast<ICaptureParamProxy*>(new CCaptureParamMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureParam>(&object))
        return model.AddObject(
            id, static_cast<IConstCaptureParamProxy*>(new CConstCaptureParamMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<ICaptureString>(&object))
        return model.AddObject(
            id, static_cast<ICaptureStringProxy*>(new CCaptureStringMTProxy(*o, client, owner)), filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<IConstCaptureString>(&object))
        return model.AddObject(
            id, static_cast<IConstCaptureStringProxy*>(new CConstCaptureStringMTProxy(*o, client, owner)),
            filter, 1);
    if (auto* o = Runtime::GetInterfaceAs<Core::IEventProvider>(&object))
        return model.AddObject(
            id, static_cast<Core::IEventProvider*>(new CEventProviderMTProxy(*o, client, owner)), filter, 1);
    return true;
}

} // namespace

bool CSkinModel::ImportModelObjects(ISkinModel& other, ISkinModelExposure* filter)
{
    return ImportModelObjectsExcept(other, filter, nullptr);
}

bool CSkinModel::ImportModelObjectsExcept(ISkinModel& other, ISkinModelExposure* filter,
                                          ISkinModelExposure* exclusion)
{
    const std::string prefix = other.GetName();
    bool result = true;
    ForEachObject(*other.GetObjects(),
                  [&](const char* name, IDynamicObject& object)
                  {
                      const std::string id = Identifier(prefix, name);
                      if (!Accepts(filter, id) || (exclusion != nullptr && exclusion->IsExposed(id.c_str())))
                          return;
                      result = m_objects.AddObject(id.c_str(), &object, 0) && result;
                  });
    return result;
}

bool CSkinModel::ExposeWorkerModel(ISkinModel& other, ISkinModelExposure* filter)
{
    System::IThreadInvoker* owner = other.GetThreadInvoker();
    // Without its thread, nothing of the other model can be reached safely.
    if (owner == nullptr)
        return false;
    const std::string name = other.GetName();
    bool result = true;
    if (!name.empty() && Accepts(filter, name))
    {
        auto* record = new Runtime::CDynamicObject();
        record->AddNamedObjectsFactory(
            new DataModel::CNamedObjectsMTProxyFactory(*other.GetObjects(), *owner), true);
        AddSkinModel(*record, &other, false);
        result = m_objects.AddObject(name.c_str(), record, 1);
    }
    return ExposeModelObjectsThroughMTProxies(name.c_str(), *owner, *other.GetObjects(), filter) && result;
}

bool CSkinModel::ExposeModelObjectsThroughMTProxies(const char* name, System::IThreadInvoker& ownerInvoker,
                                                    const Runtime::IConstDynamicObjectsDictionary& objects,
                                                    ISkinModelExposure* filter)
{
    const std::string prefix = name != nullptr ? name : "";
    // The other model lists the sub-objects it derived for its objects ("gain.max",
    // "gain.text"...), but the proxy of "gain" already derives this model's own
    // ones. An identifier that appeared during this call is that same object seen
    // through the proxy, and is skipped; one held before the call is a true clash.
    std::unordered_set<std::string> heldBefore;
    ForEachObject(objects,
                  [&](const char* objectName, IDynamicObject&)
                  {
                      std::string id = Identifier(prefix, objectName);
                      if (m_objects.GetObject(id.c_str()) != nullptr)
                          heldBefore.insert(std::move(id));
                  });
    bool result = true;
    ForEachObject(objects,
                  [&](const char* objectName, IDynamicObject& object)
                  {
                      const std::string id = Identifier(prefix, objectName);
                      if (!Accepts(filter, id))
                          return;
                      if (m_objects.GetObject(id.c_str()) != nullptr && heldBefore.count(id) == 0)
                          return;
                      result =
                          AddMTProxy(*this, id.c_str(), object, m_invoker, ownerInvoker, filter) && result;
                  });
    return result;
}

void CSkinModel::RemoveModelObjects(const ISkinModel& other)
{
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(
        other.GetObjects()->CreateNamesIterator());
    if (names == nullptr)
        return;
    // Names are copied first, so removing cannot disturb the walk when both models are one.
    std::vector<std::string> ids;
    for (names->First(); !names->IsEnd(); names->Next())
        ids.emplace_back(names->GetCurrent());
    for (const std::string& id : ids)
        RemoveObject(id.c_str());
}

} // namespace Orvel::AppEngine
