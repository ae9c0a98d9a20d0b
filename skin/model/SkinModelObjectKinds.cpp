// The registration of actions, collections, events, groups and metadata items
// in a skin model with their derived sub-objects.

#include "skin/model/SkinModelSubObjects.h"

namespace Orvel::AppEngine
{

using DataModel::IConstObjectInfo;
using Runtime::CDynamicObject;

// Actions, collections, events, groups -----------------------------------------------------------

bool CSkinModel::AddActionKind(const char* id, Obj::IConstAction* action, ISkinModelExposure* filter,
                               Core::IDestroy* owned)
{
    SKind kind;
    kind.make = [&] { return DataModel::MakeActionDynamicObject(action, false); };
    kind.subObjects = [&](CSubObjects& p, const std::string& name)
    {
        bool r = p.Running(name, *action);
        r = p.ConstName(name, action->GetActionInfo()) && r;
        return p.Metadata(name, action->GetActionInfo()) && r;
    };
    return AddKind(id, kind, filter, owned);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstAction* object, ISkinModelExposure* filter,
                           int ownership)
{
    return AddActionKind(id, object, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, Obj::IConstActionProxy* object, ISkinModelExposure* filter,
                           int ownership)
{
    return AddExposedUpdater(AddActionKind(id, object, filter, Owned(object, ownership)), id, filter, object);
}

bool CSkinModel::AddObject(const char* id, Obj::IConstActionWrapper* object, ISkinModelExposure* filter,
                           int ownership)
{
    return AddExposedConnection(AddActionKind(id, object, filter, Owned(object, ownership)), id, filter,
                                object, ownership == 1);
}

bool CSkinModel::AddCollectionKind(const char* id, IConstCollection* collection, ICollection* writable,
                                   ISkinModelExposure* filter, Core::IDestroy* owned)
{
    SKind kind;
    kind.make = [&]
    {
        auto* object = new CDynamicObject();
        object->AddTypedInterface<IConstCollection>(collection, false);
        if (writable != nullptr)
            object->AddTypedInterface<ICollection>(writable, false);
        return object;
    };
    return AddExposedConnection(AddKind(id, kind, filter, owned), id, filter, collection, owned != nullptr);
}

bool CSkinModel::AddObject(const char* id, IConstCollection* object, ISkinModelExposure* filter,
                           int ownership)
{
    return AddCollectionKind(id, object, nullptr, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, ICollection* object, ISkinModelExposure* filter, int ownership)
{
    return AddCollectionKind(id, object, object, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, Core::IEventProvider* object, ISkinModelExposure*, int ownership)
{
    return m_objects.AddObject(id, DataModel::MakeEventDynamicObject(object, ownership == 1), 1);
}

bool CSkinModel::AddGroupKind(const char* id, DataModel::IConstObjectsGroup* group,
                              DataModel::IObjectsGroup* writable, ISkinModelExposure* filter,
                              Core::IDestroy* owned)
{
    auto* concrete = dynamic_cast<DataModel::CObjectsGroup*>(group);
    auto* capture = dynamic_cast<Core::ICapture*>(group);
    auto* changes = dynamic_cast<Core::IValueChangedEventProvider*>(group);
    SKind kind;
    kind.make = [&]
    {
        if (concrete != nullptr)
            return writable != nullptr ? m_builder->CreateObjectsGroupDynamicObject(concrete, false, 0)
                                       : m_builder->MakeConstObjectsGroupDynamicObject(concrete, false, 0);
        auto* object = new CDynamicObject();
        object->AddTypedInterface<DataModel::IConstObjectsGroup>(group, false);
        object->AddTypedInterface<IConstObjectInfo>(Mutable(group->GetInfo()), false);
        if (writable != nullptr)
            object->AddTypedInterface<DataModel::IObjectsGroup>(writable, false);
        return object;
    };
    kind.subObjects = [&](CSubObjects& p, const std::string& name)
    {
        bool r = capture == nullptr || p.Capturing(name, *capture);
        r = p.Metadata(name, group->GetInfo()) && r;
        if (writable != nullptr)
        {
            if (capture != nullptr)
                r = p.Gesture(name, *capture) && r;
            r = p.Reset(name, new Core::TCommand<DataModel::IObjectsGroup>(
                                  writable, &DataModel::IObjectsGroup::ResetToDefault)) &&
                r;
        }
        return (changes == nullptr || p.ValueChanged(name, *changes)) && r;
    };
    const bool result = AddKind(id, kind, filter, owned);
    if (auto* connection = dynamic_cast<Core::IDisconnect*>(group))
        AddExposedConnection(result, id, filter, connection, owned != nullptr);
    return result;
}

bool CSkinModel::AddObject(const char* id, DataModel::IObjectsGroup* object, ISkinModelExposure* filter,
                           int ownership)
{
    return AddGroupKind(id, object, object, filter, Owned(object, ownership));
}

bool CSkinModel::AddObject(const char* id, DataModel::IConstObjectsGroup* object, ISkinModelExposure* filter,
                           int ownership)
{
    return AddGroupKind(id, object, nullptr, filter, Owned(object, ownership));
}

// Metadata items ---------------------------------------------------------------------------

bool CSkinModel::AddMetadataObjects(const char* id, const Runtime::INamedObjectsFactory* metadata,
                                    ISkinModelExposure* filter)
{
    if (metadata == nullptr)
        return true;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
    if (names == nullptr)
        return true;
    bool result = true;
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const std::string item = names->GetCurrent() != nullptr ? names->GetCurrent() : "";
        const std::string full = std::string(id != nullptr ? id : "") + ".meta." + item;
        if (filter != nullptr && !filter->IsExposed(full.c_str()))
            continue;
        auto ask = [&](auto* typed)
        {
            using Face = std::remove_pointer_t<decltype(typed)>;
            return Runtime::GetNamedObject<Face>(*metadata, item.c_str(), m_invoker);
        };
        const char* at = full.c_str();
        if (auto* o = ask(static_cast<Obj::ICaptureParam*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::IConstCaptureParam*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::ICaptureString*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::IConstCaptureString*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::ICaptureCurve*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::IConstCaptureCurve*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::ICaptureSurface*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::IConstCaptureSurface*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::ICaptureCustomProperty*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Obj::IConstCaptureCustomProperty*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
        else if (auto* o = ask(static_cast<Core::IEventProvider*>(nullptr)))
            result = AddObject(at, o, filter, 1) && result;
    }
    return result;
}

} // namespace Orvel::AppEngine
