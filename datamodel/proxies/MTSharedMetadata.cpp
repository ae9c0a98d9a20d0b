/*
 * Keeps named parameters, strings, curves, surfaces, custom properties and events that share one
 * lock, and serves them to other threads through proxies. The typed Add methods lead to AddItem,
 * which builds the object, publishes it as a dynamic object and stores it in m_items. GetObject
 * asks the added factories first and then wraps m_items in a proxy factory for the client's
 * thread. Copying rebuilds the items through the same Add methods, against the new object's lock,
 * so a copy shares no item with its original.
 */
#include "datamodel/proxies/MTSharedMetadata.h"

#include "core/objects/DynamicObject.h"
#include "core/base/StdIterators.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "math/functions/Function.h"

#include <memory>

namespace Orvel::DataModel::Objects
{

using Runtime::CDynamicObject;
using Runtime::IDynamicObject;
using Runtime::TypeIdOf;

CMTSharedMetadata::CMTSharedMetadata(const CMTSharedMetadata& other) : Runtime::INamedObjectsFactory(), Runtime::IClonableNamedObjectsFactory()
{
    // Held to the end of the constructor, so that the factories, descriptions and values read
    // below belong to one state of the original.
    Core::CLockGuard guard(other.m_invoker.GetLock());
    if (other.m_factories)
        m_factories = std::make_unique<Runtime::CNamedObjectsFactoryAggregate>(*other.m_factories);
    std::unique_ptr<Core::IConstValueIterator<const char*>> names(other.m_items.CreateNamesIterator());
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        IDynamicObject* item = other.m_items.GetObject(name);
        if (item == nullptr)
            continue;
        // Each call answers whether the item has that interface, and the first yes ends the chain.
        // The writable kinds are asked before their read-only counterparts: an item that offers
        // both would otherwise come out read-only in the copy.
        if (AddWritableParamCopy(name, *item) || AddParamCopy(name, *item) || AddWritableStringCopy(name, *item) ||
            AddStringCopy(name, *item) || AddWritableCurveCopy(name, *item) || AddCurveCopy(name, *item) ||
            AddWritableSurfaceCopy(name, *item) || AddSurfaceCopy(name, *item) ||
            AddWritableCustomPropertyCopy(name, *item) || AddCustomPropertyCopy(name, *item))
            continue;
        // An item without a value that can be listened to becomes a new event under the same name;
        // the original's listeners are not carried over. An item with none of these interfaces is
        // left out.
        if (item->GetConstInterface(TypeIdOf<Core::IEventProvider>()) != nullptr)
            AddEvent(name);
    }
}

CMTSharedMetadata::~CMTSharedMetadata()
{
    // The items were built with a pointer to the shared lock, so they go first, while all members
    // still exist.
    m_items.Clear();
}

Runtime::IClonableNamedObjectsFactory* CMTSharedMetadata::Clone() const
{
    return new CMTSharedMetadata(*this);
}

void* CMTSharedMetadata::GetObject(const char* name, const char* interfaceId,
                                   System::IThreadInvoker* clientInvoker) const
{
    if (m_factories)
    {
        // A factory that knows the name wins, so it hides an item of the same name in m_items.
        if (void* object = m_factories->GetObject(name, interfaceId, clientInvoker))
            return object;
    }
    return CNamedObjectsMTProxyFactory(m_items, m_invoker).GetObject(name, interfaceId, clientInvoker);
}

bool CMTSharedMetadata::ServesInterface(void* object, const char* interfaceId) const
{
    if (m_factories && m_factories->ServesInterface(object, interfaceId))
        return true;
    return CNamedObjectsMTProxyFactory(m_items, m_invoker).ServesInterface(object, interfaceId);
}

Core::IConstValueIterator<const char*>* CMTSharedMetadata::CreateNamesIterator() const
{
    Core::IConstValueIterator<const char*>* items = m_items.CreateNamesIterator();
    Core::IConstValueIterator<const char*>* factories = m_factories ? m_factories->CreateNamesIterator() : nullptr;
    // With one side missing the other's iterator is returned as it is; the result is null only
    // when both are missing.
    if (items == nullptr || factories == nullptr)
        return items != nullptr ? items : factories;
    return new Core::TConstValueIteratorMux<const char*>(items, factories);
}

void CMTSharedMetadata::AddNamedObjectsFactory(const Runtime::IClonableNamedObjectsFactory& factory)
{
    // The aggregate is created on first use, so a null m_factories means that no factory was
    // added. What is stored is a clone, which leaves the passed factory with the caller.
    if (!m_factories)
        m_factories = std::make_unique<Runtime::CNamedObjectsFactoryAggregate>();
    m_factories->Add(factory.Clone());
}

namespace
{

// Items are published with their value serialisers, so that the editable ones
// are stored with their object; the store owns each item through its entry.
IDynamicObject* Publish(CMTCaptureParam* item, bool writable)
{
    const CDynamicObjectBuilder builder;
    return writable ? builder.CreateParamDynamicObject(item, true) : builder.CreateConstParamDynamicObject(item, true);
}

IDynamicObject* Publish(CMTCaptureString* item, bool writable)
{
    const CDynamicObjectBuilder builder;
    return writable ? builder.CreateStringDynamicObject(item, true) : builder.CreateConstStringDynamicObject(item, true);
}

IDynamicObject* Publish(CMTCaptureCurve* item, bool writable)
{
    const CDynamicObjectBuilder builder;
    return writable ? builder.MakeSerializableCurveDynamicObject(item, true) : builder.MakeCurveDynamicObject(item, true);
}

IDynamicObject* Publish(CMTCaptureSurface* item, bool writable)
{
    const CDynamicObjectBuilder builder;
    return writable ? builder.MakeSerializableSurfaceDynamicObject(item, true)
                    : builder.MakeSurfaceDynamicObject(item, true);
}

IDynamicObject* Publish(CMTCaptureCustomProperty* item, bool writable)
{
    const CDynamicObjectBuilder builder;
    return writable ? builder.MakeSerializableCustomPropertyDynamicObject(item, true)
                    : builder.MakeCustomPropertyDynamicObject(item, true);
}

} // namespace

// Builds, describes, fills and publishes one item of any kind; null tells the caller that the
// store did not take it. The returned pointer is the full object even for a read-only item, so the
// owner can still set a value that is published as read-only. The store owns the item, so the
// caller must not delete it.
template <typename Object, typename Info>
Object* CMTSharedMetadata::AddItem(const char* name, const Info& info, Runtime::IClonableNamedObjectsFactory* metadata,
                                   bool writable)
{
    using Kind = TCaptureKind<Info>;

    auto* object = new Object(&GetLock());
    // info may be a temporary, such as the ones SwitchInfo returns, so its contents go into the
    // item's own description. User data is attached after that, to the copy and not to info.
    object->GetWritableInfo().CopyFrom(info);
    if (metadata != nullptr)
        object->GetWritableInfo().AttachUserData(metadata, true);
    // A new item starts with the default of its description, not with whatever value the object
    // was constructed with.
    object->SetValue(Kind::GetDefault(info));

    IDynamicObject* published = Publish(object, writable);
    return m_items.AddObject(name, published, 1) ? object : nullptr;
}

CMTCaptureParam* CMTSharedMetadata::AddWritableParam(const char* name, const IConstParamInfo& info,
                                                     Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureParam>(name, info, metadata, true);
}

CMTCaptureParam* CMTSharedMetadata::AddParam(const char* name, const IConstParamInfo& info,
                                             Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureParam>(name, info, metadata, false);
}

CMTCaptureString* CMTSharedMetadata::AddWritableString(const char* name, const IConstStringInfo& info,
                                                       Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureString>(name, info, metadata, true);
}

CMTCaptureString* CMTSharedMetadata::AddString(const char* name, const IConstStringInfo& info,
                                               Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureString>(name, info, metadata, false);
}

CMTCaptureCurve* CMTSharedMetadata::AddWritableCurve(const char* name, const IConstCurveInfo& info,
                                                     Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureCurve>(name, info, metadata, true);
}

CMTCaptureCurve* CMTSharedMetadata::AddCurve(const char* name, const IConstCurveInfo& info,
                                             Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureCurve>(name, info, metadata, false);
}

CMTCaptureSurface* CMTSharedMetadata::AddWritableSurface(const char* name, const IConstSurfaceInfo& info,
                                                         Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureSurface>(name, info, metadata, true);
}

CMTCaptureSurface* CMTSharedMetadata::AddSurface(const char* name, const IConstSurfaceInfo& info,
                                                 Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureSurface>(name, info, metadata, false);
}

CMTCaptureCustomProperty* CMTSharedMetadata::AddWritableCustomProperty(const char* name,
                                                                       const IConstCustomPropertyInfo& info,
                                                                       Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureCustomProperty>(name, info, metadata, true);
}

CMTCaptureCustomProperty* CMTSharedMetadata::AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info,
                                                               Runtime::IClonableNamedObjectsFactory* metadata)
{
    return AddItem<CMTCaptureCustomProperty>(name, info, metadata, false);
}

// Copies the item if it offers the interface Asked. True means that the kind matched, even when
// the store then refused the item, so the constructor does not try it as another kind.
template <typename Asked, typename Adder>
bool CMTSharedMetadata::AddCopy(const char* name, IDynamicObject& source, Adder adder)
{
    // The pointer is cast to the very type whose id was asked for; the two must stay the same.
    const auto* found = static_cast<const Asked*>(source.GetConstInterface(TypeIdOf<Asked>()));
    if (found == nullptr)
        return false;
    // AddItem has set the default by now, and the source's current value replaces it: a parameter
    // with default 0 and value 0.7 is first 0, then 0.7 in the copy.
    if (auto* added = (this->*adder)(name, found->GetInfo(), nullptr))
        added->SetValue(found->GetValue());
    return true;
}

bool CMTSharedMetadata::AddWritableParamCopy(const char* name, IDynamicObject& source)
{
    // The pairing in these wrappers carries the access right over: the writable interface goes
    // with a writable Add method, the read-only one with its counterpart.
    return AddCopy<ICaptureParam>(name, source, &CMTSharedMetadata::AddWritableParam);
}

bool CMTSharedMetadata::AddParamCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<IConstCaptureParam>(name, source, &CMTSharedMetadata::AddParam);
}

bool CMTSharedMetadata::AddWritableStringCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<ICaptureString>(name, source, &CMTSharedMetadata::AddWritableString);
}

bool CMTSharedMetadata::AddStringCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<IConstCaptureString>(name, source, &CMTSharedMetadata::AddString);
}

bool CMTSharedMetadata::AddWritableCurveCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<ICaptureCurve>(name, source, &CMTSharedMetadata::AddWritableCurve);
}

bool CMTSharedMetadata::AddCurveCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<IConstCaptureCurve>(name, source, &CMTSharedMetadata::AddCurve);
}

bool CMTSharedMetadata::AddWritableSurfaceCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<ICaptureSurface>(name, source, &CMTSharedMetadata::AddWritableSurface);
}

bool CMTSharedMetadata::AddSurfaceCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<IConstCaptureSurface>(name, source, &CMTSharedMetadata::AddSurface);
}

bool CMTSharedMetadata::AddWritableCustomPropertyCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<ICaptureCustomProperty>(name, source, &CMTSharedMetadata::AddWritableCustomProperty);
}

bool CMTSharedMetadata::AddCustomPropertyCopy(const char* name, IDynamicObject& source)
{
    return AddCopy<IConstCaptureCustomProperty>(name, source, &CMTSharedMetadata::AddCustomProperty);
}

Core::INotify* CMTSharedMetadata::AddEvent(const char* name)
{
    // The caller receives the side that fires, while clients reach the same object as an event to
    // listen to. Null when the store did not take it.
    auto* event = new Core::CEventProvider(&GetLock());
    IDynamicObject* published = MakeEventDynamicObject(event, true);
    return m_items.AddObject(name, published, 1) ? event : nullptr;
}

namespace
{

// A two-valued item (0 and 1) with its two texts.
CParamInfo SwitchInfo(const char* name, const char* text, double defaultValue, const char* valueTexts)
{
    return CParamInfo(0, 0.0, 1.0, defaultValue, name, "", text, new CEnumToText(valueTexts, 0, false));
}

} // namespace

CMTCaptureParam* CMTSharedMetadata::AddPersistentParam(bool persistent)
{
    // The text follows the value: false gives 0.0, shown as "No", and true gives 1.0, shown as
    // "Yes".
    return AddParam("persistent",
                    SwitchInfo("Persistent", "Object not saved if false", persistent ? 1.0 : 0.0, "No;Yes"));
}

CMTCaptureParam* CMTSharedMetadata::AddPersistentWhenDefaultParam(bool persistent)
{
    return AddParam("persistent_when_default", SwitchInfo("Persistent When Default",
                                                          "Object not saved when default if false",
                                                          persistent ? 1.0 : 0.0, "No;Yes"));
}

CMTCaptureParam* CMTSharedMetadata::AddReadOnlyParam()
{
    return AddParam("read_only", SwitchInfo("Read Only", "Object not editable if true", 1.0, "No;Yes"));
}

CMTCaptureParam* CMTSharedMetadata::AddIsReferenceParam()
{
    return AddParam("is_reference", SwitchInfo("Is Reference Type",
                                               "Object can be cloned without much memory usage", 1.0, "No;Yes"));
}

CMTCaptureParam* CMTSharedMetadata::AddLockedParam()
{
    return AddParam("locked", SwitchInfo("Locked", "Item is Locked when loading presets", 1.0, "Off;On"));
}

CMTCaptureParam* CMTSharedMetadata::AddLockedParamWithDefault(bool locked)
{
    // Uses the same name as AddLockedParam, but writable and with a chosen start value; an object
    // needs one or the other.
    return AddWritableParam("locked", SwitchInfo("Locked", "If true, item is Locked when loading presets",
                                                 locked ? 1.0 : 0.0, "Off;On"));
}

CMTCaptureString* CMTSharedMetadata::AddLockContextParam(const char* contexts)
{
    // contexts goes in as part of the description, from which AddItem takes the item's first
    // value. This item is writable, unlike the persistence context below.
    return AddWritableString("lock_context", CStringInfo("Lock Context", "", contexts));
}

CMTCaptureString* CMTSharedMetadata::AddPersistenceContextParam(const char* contexts)
{
    return AddString("persistence_context", CStringInfo("Persistence Context", "", contexts));
}

CMTCaptureParam* CMTSharedMetadata::AddMaxSlopeParam(double slope)
{
    // slope is both the upper limit and the default: AddMaxSlopeParam(4.0) gives an item that
    // ranges from 0 to 4 and starts at 4.
    return AddParam("max_slope", CParamInfo(2, 0.0, slope, slope, "Max Parameter Slope", "", ""));
}

bool CMTSharedMetadata::AddSelfPluginParams()
{
    bool added = AddPersistentParam(false) != nullptr;
    // Each Add call stands to the left of &&, so it runs even after an earlier one failed; with
    // "added" in front, one failure would skip the rest. If only AddReadOnlyParam returns null,
    // the other three items are still added and the answer is false.
    added = AddReadOnlyParam() != nullptr && added;
    added = AddIsReferenceParam() != nullptr && added;
    added = AddParam("self_plugin", CParamInfo(0, 0.0, 1.0, 1.0, "[Private]", "", "")) != nullptr && added;
    return added;
}

} // namespace Orvel::DataModel::Objects
