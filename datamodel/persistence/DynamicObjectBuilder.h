#pragma once

// Publishing model objects as dynamic objects: each publishing operation makes
// a new CDynamicObject that answers, by interface identifier, for the object's
// faces (value, read-only value, value-changed event, gesture, description)
// and for value serialisers made for it here (IValueSerialize; writable
// objects also IValueSerializable and IValueDeSerialize, one object serving
// both and distinct from the IValueSerialize one). Custom properties get their
// file facets: a read-only property a file saver, a writable one a file loader.
//
// Every operation takes (object, owned, extra): with `owned` the dynamic
// object deletes the model object with itself; `extra` is the number of facets
// the caller will add, a size hint. The caller owns the answer; deleting it
// deletes the serialisers, loaders and savers made here. Facets that are other
// faces of the same object are registered as views (not owned), so a model
// object published without ownership must outlive its dynamic object.

#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "core/ThreadInvoker.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "datamodel/persistence/PersistencyPolicy.h"

namespace Orvel::DataModel
{

// What the serialisers of the published objects are made with; none of it is
// owned and all of it outlives the published objects. Each may be null.
class CDynamicObjectBuilder
{
public:
    CDynamicObjectBuilder(const IDataModelPersistencyPolicy* policy = nullptr,
                          Objects::ICustomPropertyInitFactory* initFactory = nullptr,
                          System::IThreadInvoker* invoker = nullptr)
        : m_policy(policy), m_initFactory(initFactory), m_invoker(invoker)
    {
    }

    // Read-only objects: the read-only face, value-changed event, read-only
    // gesture, description and a value serialiser; a custom property also a
    // file saver.
    Runtime::CDynamicObject* CreateConstParamDynamicObject(Objects::IConstCaptureParam* object, bool owned,
                                                           unsigned extra = 0) const;
    Runtime::CDynamicObject* CreateConstStringDynamicObject(Objects::IConstCaptureString* object, bool owned,
                                                            unsigned extra = 0) const;
    Runtime::CDynamicObject* MakeCurveDynamicObject(Objects::IConstCaptureCurve* object, bool owned,
                                                    unsigned extra = 0) const;
    Runtime::CDynamicObject* MakeSurfaceDynamicObject(Objects::IConstCaptureSurface* object, bool owned,
                                                      unsigned extra = 0) const;
    Runtime::CDynamicObject* MakeCustomPropertyDynamicObject(Objects::IConstCaptureCustomProperty* object,
                                                             bool owned, unsigned extra = 0) const;

    // Writable objects: the read-only facets above, then the writable face, the
    // gesture and a value deserialiser. A custom property gets a file loader
    // and its deserialiser, each with an initialiser of its own from the init
    // factory and the builder's invoker, and no file saver.
    Runtime::CDynamicObject* CreateParamDynamicObject(Objects::ICaptureParam* object, bool owned,
                                                      unsigned extra = 0) const;
    Runtime::CDynamicObject* CreateStringDynamicObject(Objects::ICaptureString* object, bool owned,
                                                       unsigned extra = 0) const;
    Runtime::CDynamicObject* MakeSerializableCurveDynamicObject(Objects::ICaptureCurve* object, bool owned,
                                                                unsigned extra = 0) const;
    Runtime::CDynamicObject* MakeSerializableSurfaceDynamicObject(Objects::ICaptureSurface* object,
                                                                  bool owned, unsigned extra = 0) const;
    Runtime::CDynamicObject*
    MakeSerializableCustomPropertyDynamicObject(Objects::ICaptureCustomProperty* object, bool owned,
                                                unsigned extra = 0) const;

    // Groups: stored as one object holding their members with the builder's policy.
    Runtime::CDynamicObject* MakeConstObjectsGroupDynamicObject(CObjectsGroup* group, bool owned,
                                                                unsigned extra = 0) const;
    Runtime::CDynamicObject* CreateObjectsGroupDynamicObject(CObjectsGroup* group, bool owned,
                                                             unsigned extra = 0) const;

private:
    const IDataModelPersistencyPolicy* const m_policy;
    Objects::ICustomPropertyInitFactory* const m_initFactory;
    System::IThreadInvoker* const m_invoker;
};

// Objects without value: one facet each, owned as requested.
Runtime::CDynamicObject* MakeActionDynamicObject(Objects::IConstAction* action, bool owned,
                                                 unsigned extra = 0);
Runtime::CDynamicObject* MakeEventDynamicObject(Core::IEventProvider* event, bool owned, unsigned extra = 0);
// A read-only collection: its IConstCollection face. A writable one: ICollection,
// owned as requested, and IConstCollection as a view of it.
Runtime::CDynamicObject* MakeConstCollectionDynamicObject(AppEngine::IConstCollection* collection, bool owned,
                                                          unsigned extra = 0);
Runtime::CDynamicObject* MakeCollectionDynamicObject(AppEngine::ICollection* collection, bool owned,
                                                     unsigned extra = 0);

} // namespace Orvel::DataModel
