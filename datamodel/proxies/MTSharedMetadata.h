#pragma once

// The shared metadata of a model object's description: named items (thread-
// safe capture objects and events) that tell how the object is treated (saved
// with presets, locked, how fast it may move...). Audio and user-interface
// threads share it, so every item is created with the one re-entrant lock of
// the store: the critical section of its mutex invoker. Other threads reach an
// item through GetObject, which hands out a new cross-thread proxy of it.
//
// Items are added while the store is built, on the thread that builds it; the
// adding and copying operations take no lock of their own. Item names are
// unique: adding a taken name discards the new item.

#include "core/DynamicObjectsDictionary.h"
#include "core/MutexThreadInvoker.h"
#include "core/NamedObjectsFactory.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/description/NamedObjectsFactoryAggregate.h"

#include <memory>

namespace Orvel::DataModel::Objects
{

class CMTSharedMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    CMTSharedMetadata() = default;
    // Holds the other's lock for the whole copy and re-creates each of its items,
    // in order, by kind (writable before read-only, so a writable item stays
    // writable), with the item's description and current value. Events are
    // re-created empty; items of other kinds are not copied.
    CMTSharedMetadata(const CMTSharedMetadata& other);
    CMTSharedMetadata& operator=(const CMTSharedMetadata&) = delete;
    // Deletes the items, then the lock.
    ~CMTSharedMetadata() override;

    // The lock of every item; lives as long as the store.
    Core::ILock& GetLock() { return m_invoker.GetLock(); }
    // The invoker that runs commands under that lock, on the calling thread.
    System::IThreadInvoker& GetInvoker() { return m_invoker; }
    const Runtime::IConstDynamicObjectsDictionary& GetItems() const { return m_items; }

    // A copy with its own items and its own lock, owned by the caller.
    IClonableNamedObjectsFactory* Clone() const override;
    // The added factories answer first (a new object of theirs); otherwise a
    // new cross-thread proxy of the named item's facet (client invoker as
    // given, the store's invoker as owner); null when there is no such item or
    // facet. The caller deletes it (or hands it back to ServesInterface).
    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker* clientInvoker) const override;
    bool ServesInterface(void* object, const char* interfaceId) const override;
    // The item names in the order they were added, then the names of the added
    // factories.
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override;

    // Appends a clone of `factory` (the caller keeps its own) to the factories
    // asked before the items: loaders and savers of property values, for instance.
    void AddNamedObjectsFactory(const Runtime::IClonableNamedObjectsFactory& factory);

    // Adding an item: a new thread-safe object with the store's lock, a copy of
    // `info` (with a clone of info's own metadata), then `metadata` when not
    // null attached to the item's description (taken over, not cloned), the
    // value set to info's default, published under `name`. The writable forms
    // publish the object's writable and read-only interfaces, the others only
    // the read-only ones. The answer is the new item (owned by the store), or
    // null when the name is null or taken (the new item is then deleted with
    // `metadata`).
    CMTCaptureParam* AddWritableParam(const char* name, const IConstParamInfo& info,
                                      Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureParam* AddParam(const char* name, const IConstParamInfo& info,
                              Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureString* AddWritableString(const char* name, const IConstStringInfo& info,
                                        Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureString* AddString(const char* name, const IConstStringInfo& info,
                                Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureCurve* AddWritableCurve(const char* name, const IConstCurveInfo& info,
                                      Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureCurve* AddCurve(const char* name, const IConstCurveInfo& info,
                              Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureSurface* AddWritableSurface(const char* name, const IConstSurfaceInfo& info,
                                          Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureSurface* AddSurface(const char* name, const IConstSurfaceInfo& info,
                                  Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureCustomProperty* AddWritableCustomProperty(const char* name, const IConstCustomPropertyInfo& info,
                                                        Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    CMTCaptureCustomProperty* AddCustomProperty(const char* name, const IConstCustomPropertyInfo& info,
                                                Runtime::IClonableNamedObjectsFactory* metadata = nullptr);

    // Copying an item of another store: false when `source` does not offer the
    // kind's interface (writable forms: the writable interface; the others: the
    // read-only one). Otherwise adds an item with the source's description, sets
    // its value to the source's current value, and answers true. The source is
    // read on the calling thread: hold its store's lock.
    bool AddWritableParamCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddParamCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddWritableStringCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddStringCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddWritableCurveCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddCurveCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddWritableSurfaceCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddSurfaceCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddWritableCustomPropertyCopy(const char* name, Runtime::IDynamicObject& source);
    bool AddCustomPropertyCopy(const char* name, Runtime::IDynamicObject& source);

    // An event item whose listeners run under the store's lock; null when the
    // name is null or taken. The answer belongs to the store.
    Core::INotify* AddEvent(const char* name);

    // The items the framework itself reads (persistence, locks, presets, the
    // audio engine). Each answers the new item, or null when its name is taken.
    // "persistent": 0 keeps the object out of every save and restore.
    CMTCaptureParam* AddPersistentParam(bool persistent);
    // "persistent_when_default": 0 leaves the object out of full saves while it
    // holds its default.
    CMTCaptureParam* AddPersistentWhenDefaultParam(bool persistent);
    // "read_only" = 1.
    CMTCaptureParam* AddReadOnlyParam();
    // "is_reference" = 1: the value is re-created from its stored type, never
    // read into a copy of the current one.
    CMTCaptureParam* AddIsReferenceParam();
    // "locked" = 1, read-only: presets do not change the object.
    CMTCaptureParam* AddLockedParam();
    // "locked" with the given default, editable (a user may lock and unlock).
    CMTCaptureParam* AddLockedParamWithDefault(bool locked);
    // "lock_context", editable: the contexts in which a lock holds.
    CMTCaptureString* AddLockContextParam(const char* contexts);
    // "persistence_context": the contexts in which the object is saved and restored.
    CMTCaptureString* AddPersistenceContextParam(const char* contexts);
    // "max_slope": how fast a parameter may move, 0 to `slope`, default `slope`.
    CMTCaptureParam* AddMaxSlopeParam(double slope);
    // The marks of an object that stands for the plug-in itself: "persistent" = 0,
    // "read_only", "is_reference", then "self_plugin" = 1. False when any name
    // was taken (the others are still added).
    bool AddSelfPluginParams();

private:
    template <typename Object, typename Info>
    Object* AddItem(const char* name, const Info& info, Runtime::IClonableNamedObjectsFactory* metadata,
                    bool writable);
    template <typename Asked, typename Adder>
    bool AddCopy(const char* name, Runtime::IDynamicObject& source, Adder adder);

    // Deleted in reverse order: the factories, then the items, then the lock.
    mutable System::CMutexThreadInvoker m_invoker;
    Runtime::CDynamicObjectsDictionary m_items;
    std::unique_ptr<Runtime::CNamedObjectsFactoryAggregate> m_factories; // none until the first is added
};

} // namespace Orvel::DataModel::Objects
