#pragma once

// The model of one loaded skin: every model object by string identifier
// (parameters, strings, curves, surfaces, custom properties, actions, events,
// collections and object groups; writable or read-only, plain, proxied or
// timer-proxied), the links and other connections the skin declares, the
// objects it owns, the identifiers that are persistent, exposed or required,
// the skin's script engine, and an enabled state that pauses and resumes its
// links.
//
// Every object added under an identifier also gets derived sub-objects under
// the identifier followed by a suffix (".min", ".max", ".default", ".unit",
// ".name", ".text_value", ".length", ".capturing", ".running", ".BeginCapture",
// ".EndCapture", ".ResetValue", ".value_changed", ".info", ".x_info",
// ".y_info", ".z_info" and ".meta.<item>"), so that skins and scripts can bind
// to a value's limits, text, gesture state and so on like to any object.
//
// Identifiers are compared exactly; a dot means nothing to the dictionaries.
// No lock: one thread at a time uses a model (the thread of its invoker);
// other threads reach its objects through proxies. The one exception is the
// switch of the proxies' updates, which a plug-in's thread may throw while the
// model's thread loads a skin: the list of proxies has a lock of its own.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/objects/MessageLog.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/ModelState.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModelExposure.h"

namespace Orvel::System
{
class IRefreshTime;
class ITimerProvider;
class IThreadInvoker;
} // namespace Orvel::System

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

template <typename T, typename Info>
using TConstWrapper = DataModel::TIConstCaptureObjectWrapper<T, Info>;
template <typename T, typename Info>
using TWrapper = DataModel::TICaptureObjectWrapper<T, Info>;

class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual System::ITimerProvider* GetTimerProvider() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    virtual Obj::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const = 0;
    // Affects objects added afterwards and the model state; answers the previous one.
    virtual Obj::ICustomPropertyInitFactory*
    SetCustomPropertyInitFactory(Obj::ICustomPropertyInitFactory* factory) = 0;
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
    // [0] switches the engine's native compilation on, [1] its garbage collection.
    virtual void SetScriptOptions(const unsigned char (&options)[2]) = 0;
    // Made on the first call (null without a factory, asked again next time).
    virtual IAppScriptEngine* GetScriptEngine() = 0;
    virtual IAppScriptEngine* FindScriptEngine() const = 0;
    // The persistent objects' saved values in the context.
    virtual bool CaptureState(CModelState& state, const Core::IConstNamedAttributes* context) const = 0;
    // Writes the state into the persistent objects, with the model disabled meanwhile.
    virtual void ApplyState(const CModelState& state) = 0;

    // Registration of one object under `id` with its derived sub-objects. Only
    // names that the filter (when given) exposes are registered; a refused
    // name counts as success. False when an identifier is taken (logged to
    // the model's log). Ownership 1: the model deletes the object in Clear,
    // whether or not the registration succeeded.
    virtual bool AddObject(const char* id, Obj::CCaptureParam* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureParam* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, TWrapper<double, Obj::IConstParamInfo>* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureParamProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureParamTimerProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureParam* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, TConstWrapper<double, Obj::IConstParamInfo>* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureParamProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureParamTimerProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureCurve* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureCurveProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureCurveTimerProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureCurve* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id,
                           TConstWrapper<const Math::IFunction&, Obj::IConstCurveInfo>* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureCurveProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureCurveTimerProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureString* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, TWrapper<const char*, Obj::IConstStringInfo>* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureStringProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureStringTimerProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureString* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, TConstWrapper<const char*, Obj::IConstStringInfo>* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureStringProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureStringTimerProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureSurface* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureSurfaceProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureSurfaceTimerProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureSurface* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id,
                           TConstWrapper<const Math::IBinaryFunction&, Obj::IConstSurfaceInfo>* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureSurfaceProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureSurfaceTimerProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureCustomProperty* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureCustomPropertyProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::ICaptureCustomPropertyTimerProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureCustomProperty* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureCustomPropertyProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstCaptureCustomPropertyTimerProxy* object,
                           ISkinModelExposure* filter, int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstAction* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstActionProxy* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, Obj::IConstActionWrapper* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, IConstCollection* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, ICollection* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    // An event: registered whatever the filter, without sub-objects.
    virtual bool AddObject(const char* id, Core::IEventProvider* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, DataModel::IObjectsGroup* object, ISkinModelExposure* filter,
                           int ownership) = 0;
    virtual bool AddObject(const char* id, DataModel::IConstObjectsGroup* object, ISkinModelExposure* filter,
                           int ownership) = 0;

    // Registers "<id>.meta.<item>" for every item of the metadata (null: nothing, true).
    virtual bool AddMetadataObjects(const char* id, const Runtime::INamedObjectsFactory* metadata,
                                    ISkinModelExposure* filter) = 0;
    // Paused at once while the model is disabled.
    virtual void AddPausableConnection(DataModel::IDisconnectAndPause* connection, int ownership) = 0;
    virtual void AddConnection(Core::IDisconnect* connection, int ownership) = 0;
    virtual void RemoveConnection(Core::IDisconnect* connection) = 0;
    virtual void AddOwnedObject(Core::IDestroy* object) = 0;
    virtual ISkinModelExposure* GetRequiredObjects() = 0;
    virtual ISkinModelExposure* GetExposedNames() = 0;
    virtual void SetProxyUpdatesEnabled(bool enabled) = 0;
    // Null object: the one registered under id (false when there is none).
    virtual bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object) = 0;
    virtual bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) = 0;
    virtual Runtime::IAppObjectsDictionary* GetExposedObjects() = 0;
    virtual const Runtime::IAppObjectsDictionary* GetExposedObjects() const = 0;
    virtual Runtime::IAppObjectsDictionary* GetPersistentObjects() = 0;
    virtual const Runtime::IAppObjectsDictionary* GetPersistentObjects() const = 0;
    virtual Runtime::IAppObjectsDictionary* GetObjects() = 0;
    virtual const Runtime::IAppObjectsDictionary* GetObjects() const = 0;
    // Leaves the object's sub-objects registered.
    virtual void RemoveObject(const char* id) = 0;

    // Other models' objects in this one, under "<other's name>.<object's name>"
    // (the bare name when the other model has none), each only when the filter
    // (when given) accepts the identifier. Every result is true when each
    // registration succeeded; a taken identifier fails that one registration
    // and the others go on.
    //
    // The other model's objects, not owned and without sub-objects: the other
    // model must outlive this one or be removed from it first.
    virtual bool ImportModelObjects(ISkinModel& other, ISkinModelExposure* filter) = 0;
    // The same, leaving out the identifiers that `exclusion` (when given) accepts.
    virtual bool ImportModelObjectsExcept(ISkinModel& other, ISkinModelExposure* filter,
                                          ISkinModelExposure* exclusion) = 0;
    // A model that runs on another thread: a record under its name (when it has
    // one that the filter accepts) answering its objects through cross-thread
    // proxies (INamedObjectsFactory) and the model itself (ISkinModel, not
    // owned), then every object of it through a cross-thread proxy.
    virtual bool ExposeWorkerModel(ISkinModel& other, ISkinModelExposure* filter) = 0;
    // One owned cross-thread proxy per object of `objects` (which live on
    // `ownerInvoker`'s thread) of the first kind it has, writable before
    // read-only: surface, curve, custom property, action, parameter, string,
    // event. Objects of none of these kinds are skipped, and so are identifiers
    // that the call's own proxies already registered as their sub-objects (the
    // other model's "gain.max" is the proxy of "gain"'s "max"); an identifier
    // held before the call fails its registration.
    virtual bool ExposeModelObjectsThroughMTProxies(const char* name, System::IThreadInvoker& ownerInvoker,
                                                    const Runtime::IConstDynamicObjectsDictionary& objects,
                                                    ISkinModelExposure* filter) = 0;
    // Removes every identifier the other model holds, as it stands (no prefix).
    virtual void RemoveModelObjects(const ISkinModel& other) = 0;
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetUndoStateChangedEvent() = 0;
};

class CSkinModel : public virtual ISkinModel
{
public:
    // None of the four is owned; each may be null except where the model's
    // links need an invoker.
    CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
               Obj::ICustomPropertyInitFactory* initFactory, Core::IMessageLog* log);
    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;
    // Disconnect, then Clear.
    ~CSkinModel() override;

    // Replaces the log of duplicate identifiers; answers the previous one.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log);

    // Disables the model, stops watching persistent objects and disconnects
    // every connection; the lists are emptied without deleting anything.
    virtual void Disconnect();
    // Disconnect, then empties the dictionaries and exposure lists, deletes the
    // owned objects and the script engine.
    virtual void Clear();

    const char* GetName() const override { return m_name.c_str(); }
    void SetName(const char* name) override { m_name = name != nullptr ? name : ""; }
    System::ITimerProvider* GetTimerProvider() const override { return m_timerProvider; }
    System::IThreadInvoker* GetThreadInvoker() const override { return m_invoker; }
    Obj::ICustomPropertyInitFactory* GetCustomPropertyInitFactory() const override { return m_initFactory; }
    Obj::ICustomPropertyInitFactory*
    SetCustomPropertyInitFactory(Obj::ICustomPropertyInitFactory* factory) override;
    IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
    void SetScriptOptions(const unsigned char (&options)[2]) override;
    IAppScriptEngine* GetScriptEngine() override;
    IAppScriptEngine* FindScriptEngine() const override { return m_scriptEngine.get(); }
    bool CaptureState(CModelState& state, const Core::IConstNamedAttributes* context) const override;
    void ApplyState(const CModelState& state) override;

    bool AddObject(const char* id, Obj::CCaptureParam* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureParam* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, TWrapper<double, Obj::IConstParamInfo>* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureParamProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureParamTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureParam* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, TConstWrapper<double, Obj::IConstParamInfo>* object,
                   ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureParamProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureParamTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureCurve* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureCurveProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureCurveTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureCurve* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, TConstWrapper<const Math::IFunction&, Obj::IConstCurveInfo>* object,
                   ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureCurveProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureCurveTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureString* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, TWrapper<const char*, Obj::IConstStringInfo>* object,
                   ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureStringProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureStringTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureString* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, TConstWrapper<const char*, Obj::IConstStringInfo>* object,
                   ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureStringProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureStringTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureSurface* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureSurfaceProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureSurfaceTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureSurface* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id,
                   TConstWrapper<const Math::IBinaryFunction&, Obj::IConstSurfaceInfo>* object,
                   ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureSurfaceProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureSurfaceTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureCustomProperty* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureCustomPropertyProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::ICaptureCustomPropertyTimerProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureCustomProperty* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureCustomPropertyProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstCaptureCustomPropertyTimerProxy* object,
                   ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Obj::IConstAction* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstActionProxy* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, Obj::IConstActionWrapper* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, IConstCollection* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, ICollection* object, ISkinModelExposure* filter, int ownership) override;
    bool AddObject(const char* id, Core::IEventProvider* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, DataModel::IObjectsGroup* object, ISkinModelExposure* filter,
                   int ownership) override;
    bool AddObject(const char* id, DataModel::IConstObjectsGroup* object, ISkinModelExposure* filter,
                   int ownership) override;

    bool AddMetadataObjects(const char* id, const Runtime::INamedObjectsFactory* metadata,
                            ISkinModelExposure* filter) override;
    void AddPausableConnection(DataModel::IDisconnectAndPause* connection, int ownership) override;
    void AddConnection(Core::IDisconnect* connection, int ownership) override;
    void RemoveConnection(Core::IDisconnect* connection) override;
    void AddOwnedObject(Core::IDestroy* object) override;
    ISkinModelExposure* GetRequiredObjects() override { return &m_requiredObjects; }
    ISkinModelExposure* GetExposedNames() override { return &m_exposedNames; }
    void SetProxyUpdatesEnabled(bool enabled) override;
    bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object) override;
    bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) override;
    Runtime::IAppObjectsDictionary* GetExposedObjects() override { return &m_exposedObjects; }
    const Runtime::IAppObjectsDictionary* GetExposedObjects() const override { return &m_exposedObjects; }
    Runtime::IAppObjectsDictionary* GetPersistentObjects() override { return &m_persistentObjects; }
    const Runtime::IAppObjectsDictionary* GetPersistentObjects() const override
    {
        return &m_persistentObjects;
    }
    Runtime::IAppObjectsDictionary* GetObjects() override { return &m_objects; }
    const Runtime::IAppObjectsDictionary* GetObjects() const override { return &m_objects; }
    void RemoveObject(const char* id) override;
    bool ImportModelObjects(ISkinModel& other, ISkinModelExposure* filter) override;
    bool ImportModelObjectsExcept(ISkinModel& other, ISkinModelExposure* filter,
                                  ISkinModelExposure* exclusion) override;
    bool ExposeWorkerModel(ISkinModel& other, ISkinModelExposure* filter) override;
    bool ExposeModelObjectsThroughMTProxies(const char* name, System::IThreadInvoker& ownerInvoker,
                                            const Runtime::IConstDynamicObjectsDictionary& objects,
                                            ISkinModelExposure* filter) override;
    void RemoveModelObjects(const ISkinModel& other) override;
    Core::IEventProvider& GetStateChangedEvent() override { return m_stateChangedEvent; }
    Core::IEventProvider& GetUndoStateChangedEvent() override { return m_undoStateChangedEvent; }

    // The model's state ("state") in the stream's context; reading a complete
    // stream without it resets the persistent objects to their defaults.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Enabling refreshes the proxies, resumes the links, then fires; disabling
    // fires, then pauses the links. Nothing when the state is unchanged.
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // The pieces of which the sub-object sets are made (internal).
    class CSubObjects;

private:
    struct SKind;
    friend class CSubObjects;

    // Registers a dynamic object made by `make` under id unless the filter
    // refuses the name: 1 added, 0 refused, -1 taken (logged; the wrapper is deleted).
    int Register(const std::string& id, ISkinModelExposure* filter,
                 const std::function<Runtime::CDynamicObject*()>& make);
    bool AddKind(const char* id, const SKind& kind, ISkinModelExposure* filter, Core::IDestroy* owned,
                 bool* registered = nullptr);
    template <class T>
    Core::IDestroy* Owned(T* object, int ownership)
    {
        return ownership == 1 ? new CoreUtilities::TDestroyAdapter<T>(object) : nullptr;
    }
    bool AddActionKind(const char* id, Obj::IConstAction* action, ISkinModelExposure* filter,
                       Core::IDestroy* owned);
    bool AddCollectionKind(const char* id, IConstCollection* collection, ICollection* writable,
                           ISkinModelExposure* filter, Core::IDestroy* owned);
    bool AddGroupKind(const char* id, DataModel::IConstObjectsGroup* group,
                      DataModel::IObjectsGroup* writable, ISkinModelExposure* filter, Core::IDestroy* owned);
    bool AddExposedUpdater(bool result, const char* id, ISkinModelExposure* filter,
                           DataModel::IProxyValueUpdate* updater);
    // Keeps the connection for Disconnect when it was registered and exposed, or
    // when the model owns it.
    bool AddExposedConnection(bool result, const char* id, ISkinModelExposure* filter,
                              Core::IDisconnect* connection, bool owned);
    bool AddTimerProxy(const char* id, SKind& kind, ISkinModelExposure* filter, Core::IDestroy* owned,
                       DataModel::IProxyValueUpdate* updater, System::IRefreshTime* refreshTime);
    void AddProxyUpdater(DataModel::IProxyValueUpdate* updater);
    void Unwatch(Runtime::IDynamicObject* object);
    void OnStateChanged() { m_stateChangedEvent.Notify(); }
    void OnUndoStateChanged() { m_undoStateChangedEvent.Notify(); }

    std::vector<DataModel::IDisconnectAndPause*> m_pausableConnections;
    std::vector<Core::IDisconnect*> m_connections;
    // Changed only by the model's thread, under the lock; SetProxyUpdatesEnabled
    // walks it under the lock from any thread.
    std::vector<DataModel::IProxyValueUpdate*> m_proxyUpdaters;
    System::CCriticalSection m_proxyUpdatersLock;
    std::vector<std::unique_ptr<Core::IDestroy>> m_ownedObjects;
    std::unordered_map<Runtime::IDynamicObject*, std::unique_ptr<Core::IDestroy>> m_persistentWatchers;
    System::ITimerProvider* const m_timerProvider;
    System::IThreadInvoker* const m_invoker;
    Obj::ICustomPropertyInitFactory* m_initFactory;
    Runtime::CAppObjectsDictionary m_persistentObjects;
    Runtime::CAppObjectsDictionary m_exposedObjects;
    Runtime::CAppObjectsDictionary m_objects;
    std::string m_name;
    Core::CEventProvider m_undoStateChangedEvent;
    Core::CEventProvider m_stateChangedEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    Core::TCommand<CSkinModel> m_stateChangedCommand{this, &CSkinModel::OnStateChanged};
    Core::TCommand<CSkinModel> m_undoStateChangedCommand{this, &CSkinModel::OnUndoStateChanged};
    bool m_enabled = false;
    CSkinModelExposure m_requiredObjects{true};
    CSkinModelExposure m_exposedNames{true};
    IAppScriptEngineFactory* m_scriptEngineFactory = nullptr;
    std::unique_ptr<IAppScriptEngine> m_scriptEngine;
    unsigned char m_scriptOptions[2] = {1, 1};
    std::unique_ptr<DataModel::CDynamicObjectBuilder> m_builder;
};

} // namespace Orvel::AppEngine

ORVEL_DECLARE_TYPE_INFO(Orvel::AppEngine::ISkinModel, "ISkinModel", "{B016A005-F4AF-4481-90F5-E26269045BAE}");
