/*
 * Keeps one skin's objects, connections and state, and tears them down in a fixed order. Objects
 * enter one main dictionary; the persistent and exposed dictionaries only borrow pointers, so they
 * are emptied before it. Changes to persistent objects are turned into the model's state and undo
 * events, and saving or loading passes their values through a temporary CModelState. The enabled
 * flag ties this together: links run only while it is set, and applying a state or disconnecting
 * clears it first. Disconnect breaks every link while the objects still exist, and Clear deletes
 * them afterwards.
 */
#include "skin/model/SkinModel.h"

#include <algorithm>

#include "datamodel/persistence/PersistencyPolicy.h"
#include "skin/model/ModelServices.h"

namespace Orvel::AppEngine
{

using DataModel::IConstObjectInfo;
using Runtime::CDynamicObject;
using Runtime::IDynamicObject;

// Only the main dictionary receives the log, so duplicates in the persistent and exposed
// dictionaries are not reported through it.
CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
                       Obj::ICustomPropertyInitFactory* initFactory, Core::IMessageLog* log)
    : m_timerProvider(timerProvider), m_invoker(invoker), m_initFactory(initFactory), m_objects(log),
      m_builder(std::make_unique<DataModel::CDynamicObjectBuilder>(DataModel::GetDefaultPersistencyPolicy(),
                                                                   initFactory, invoker))
{
}

// Virtual calls made in a destructor stay in this class: a derived override of Disconnect or Clear
// does not run here.
CSkinModel::~CSkinModel()
{
    Disconnect();
    Clear();
}

Core::IMessageLog* CSkinModel::SetMessageLog(Core::IMessageLog* log)
{
    return m_objects.SetMessageLog(log);
}

Obj::ICustomPropertyInitFactory*
CSkinModel::SetCustomPropertyInitFactory(Obj::ICustomPropertyInitFactory* factory)
{
    Obj::ICustomPropertyInitFactory* previous = m_initFactory;
    m_initFactory = factory;
    // The builder was constructed with the old factory, so it is replaced to make later builds use
    // the new one.
    m_builder = std::make_unique<DataModel::CDynamicObjectBuilder>(DataModel::GetDefaultPersistencyPolicy(),
                                                                   factory, m_invoker);
    return previous;
}

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    IAppScriptEngineFactory* previous = m_scriptEngineFactory;
    m_scriptEngineFactory = factory;
    return previous;
}

// The options are read when the engine is created; changing them later leaves an existing engine
// as it is.
void CSkinModel::SetScriptOptions(const unsigned char (&options)[2])
{
    m_scriptOptions[0] = options[0];
    m_scriptOptions[1] = options[1];
}

// Lazy creation: an existing engine is returned as is. If the factory yields null nothing is
// stored, so the next call tries again.
IAppScriptEngine* CSkinModel::GetScriptEngine()
{
    if (m_scriptEngine != nullptr || m_scriptEngineFactory == nullptr)
        return m_scriptEngine.get();
    m_scriptEngine.reset(
        m_scriptEngineFactory->CreateScriptEngine(m_scriptOptions[0] != 0, m_scriptOptions[1] != 0));
    // The list holds a plain pointer so that Disconnect reaches the engine too; m_scriptEngine
    // remains the owner.
    if (m_scriptEngine != nullptr)
        m_connections.push_back(m_scriptEngine.get());
    return m_scriptEngine.get();
}

bool CSkinModel::CaptureState(CModelState& state, const Core::IConstNamedAttributes* context) const
{
    return state.Capture(m_persistentObjects, context);
}

// Disabling pauses the links, so they do not react to a half-applied state; enabling again
// refreshes the proxies first. An enabled model therefore fires its enabled-changed event twice, a
// disabled one not at all and stays disabled.
void CSkinModel::ApplyState(const CModelState& state)
{
    const bool wasEnabled = m_enabled;
    if (wasEnabled)
        SetEnabled(false);
    state.Apply(m_persistentObjects);
    if (wasEnabled)
        SetEnabled(true);
}

bool CSkinModel::Serialize(Serialization::IWriteDataStream& out) const
{
    CModelState state(m_initFactory);
    CaptureState(state, out.GetContext());
    return out.WriteObject("state", state);
}

bool CSkinModel::DeSerialize(const Serialization::IReadDataStream& in)
{
    CModelState state(m_initFactory);
    // A partial stream may hold only some values. Starting from the current ones lets whatever it
    // leaves out keep its present value when the state is applied.
    if (in.IsPartial())
        CaptureState(state, in.GetContext());
    const bool read = in.ReadObject("state", state);
    // A complete stream without a state applies an emptied one; a partial stream without it puts
    // the captured values back. Both return false.
    if (!read && !in.IsPartial())
        state.Clear();
    ApplyState(state);
    return read;
}

void CSkinModel::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (enabled)
    {
        // Unlocked: only this thread changes the list, and an update may call out.
        for (DataModel::IProxyValueUpdate* updater : m_proxyUpdaters)
            updater->Update();
        for (DataModel::IDisconnectAndPause* connection : m_pausableConnections)
            connection->Pause(false);
        // Set before the event fires, so a listener that asks IsEnabled sees the new value.
        // Disabling does the same, but notifies while the links still run.
        m_enabled = true;
        m_enabledChangedEvent.Notify();
        return;
    }
    m_enabled = false;
    m_enabledChangedEvent.Notify();
    for (DataModel::IDisconnectAndPause* connection : m_pausableConnections)
        connection->Pause(true);
}

int CSkinModel::Register(const std::string& id, ISkinModelExposure* filter,
                         const std::function<CDynamicObject*()>& make)
{
    // The filter is asked before `make` runs, so a refused name creates no wrapper.
    if (filter != nullptr && !filter->IsExposed(id.c_str()))
        return 0;
    return m_objects.AddObject(id.c_str(), make(), 1) ? 1 : -1;
}

void CSkinModel::AddPausableConnection(DataModel::IDisconnectAndPause* connection, int ownership)
{
    if (connection == nullptr)
        return;
    // A link that joins a disabled model must not run yet; the next SetEnabled(true) resumes it
    // with the rest.
    if (!m_enabled)
        connection->Pause(true);
    m_pausableConnections.push_back(connection);
    if (ownership == 1)
        m_ownedObjects.emplace_back(
            new CoreUtilities::TDestroyAdapter<DataModel::IDisconnectAndPause>(connection));
}

void CSkinModel::AddConnection(Core::IDisconnect* connection, int ownership)
{
    if (connection == nullptr)
        return;
    m_connections.push_back(connection);
    if (ownership == 1)
        m_ownedObjects.emplace_back(new CoreUtilities::TDestroyAdapter<Core::IDisconnect>(connection));
}

// Drops every occurrence of the pointer and ignores an unknown one. It neither disconnects nor
// deletes: an owned connection lives on until Clear.
void CSkinModel::RemoveConnection(Core::IDisconnect* connection)
{
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection),
                        m_connections.end());
}

// Takes ownership; Clear deletes in reverse order of arrival, so add an object after whatever it
// depends on.
void CSkinModel::AddOwnedObject(Core::IDestroy* object)
{
    if (object != nullptr)
        m_ownedObjects.emplace_back(object);
}

void CSkinModel::AddProxyUpdater(DataModel::IProxyValueUpdate* updater)
{
    Core::CLockGuard guard(m_proxyUpdatersLock);
    m_proxyUpdaters.push_back(updater);
}

// Any thread: a host may suspend the plug-in while the model's thread loads a
// skin. The lock also keeps a proxy alive while it is switched, since the model
// lets go of its proxies only after it has emptied the list.
void CSkinModel::SetProxyUpdatesEnabled(bool enabled)
{
    Core::CLockGuard guard(m_proxyUpdatersLock);
    for (DataModel::IProxyValueUpdate* updater : m_proxyUpdaters)
        updater->EnableUpdate(enabled);
}

namespace
{

// The value event wins when an object offers both interfaces; null means that the object has no
// change event to watch.
Core::IEventProvider* FindChangeEvent(IDynamicObject* object)
{
    if (auto* provider = Runtime::GetInterfaceAs<Core::IValueChangedEventProvider>(object))
        return &provider->GetValueChangedEvent();
    if (auto* collection = Runtime::GetInterfaceAs<ICollection>(object))
        return &collection->GetItemsChangedEvent();
    return nullptr;
}

} // namespace

bool CSkinModel::AddPersistentObject(const char* id, IDynamicObject* object)
{
    if (object == nullptr)
        object = m_objects.GetObject(id);
    if (object == nullptr)
        return false;
    // A taken identifier ends the call before any listener is added, so a repeated call does not
    // subscribe twice.
    if (!m_persistentObjects.AddObject(id, object, 0))
        return false;
    const auto* info = Runtime::GetConstInterfaceAs<IConstObjectInfo>(object);
    const DataModel::IDataModelPersistencyPolicy* policy = DataModel::GetDefaultPersistencyPolicy();
    // State and undo are decided separately: an object may feed both events, one or neither.
    if (Core::IEventProvider* event = FindChangeEvent(object))
    {
        if (policy->IsPersistent(info, nullptr))
            event->AddListener(&m_stateChangedCommand);
        if (policy->IsPersistent(info, "Undo"))
            event->AddListener(&m_undoStateChangedCommand);
    }
    // One watcher per object is enough, even when the object is persistent under several
    // identifiers.
    if (info != nullptr && info->GetUserData() != nullptr && m_persistentWatchers.count(object) == 0)
    {
        Core::IDestroy* watcher = BuildMetadataChangeCallbacks(
            m_invoker, info->GetUserData(), &m_stateChangedCommand, &m_undoStateChangedCommand);
        if (watcher != nullptr)
            m_persistentWatchers[object].reset(watcher);
    }
    return true;
}

bool CSkinModel::AddExposedObject(const char* id, IDynamicObject* object)
{
    if (object == nullptr)
        object = m_objects.GetObject(id);
    if (object == nullptr)
        return false;
    m_exposedObjects.AddObject(id, object, 0);
    return true;
}

// Removes both commands without asking the policy again, so the caller need not know which of them
// were added.
void CSkinModel::Unwatch(IDynamicObject* object)
{
    if (Core::IEventProvider* event = FindChangeEvent(object))
    {
        Core::ICommand* state = &m_stateChangedCommand;
        Core::ICommand* undo = &m_undoStateChangedCommand;
        event->RemoveListener(state, false);
        event->RemoveListener(undo, false);
    }
}

// The borrowing dictionaries let go before the main one. An object handed over with ownership is
// not deleted here but in Clear.
void CSkinModel::RemoveObject(const char* id)
{
    IDynamicObject* object = m_objects.GetObject(id);
    if (object == nullptr)
        return;
    Unwatch(object);
    // The watcher reads the object's description, which may go with the object.
    m_persistentWatchers.erase(object);
    m_exposedObjects.RemoveObject(id);
    m_persistentObjects.RemoveObject(id);
    m_objects.RemoveObject(id);
}

void CSkinModel::Disconnect()
{
    SetEnabled(false);
    {
        const std::unique_ptr<Core::IIterator<IDynamicObject>> persistent(
            m_persistentObjects.CreateIterator());
        for (persistent->First(); !persistent->IsEnd(); persistent->Next())
            Unwatch(&persistent->GetCurrent());
    }
    m_persistentWatchers.clear();
    // A connection may remove others while it lets go; walk copies.
    const std::vector<Core::IDisconnect*> connections = m_connections;
    const std::vector<DataModel::IDisconnectAndPause*> pausable = m_pausableConnections;
    // Emptied before the calls below, so a RemoveConnection made during them finds nothing to
    // change and a second Disconnect does not repeat them.
    m_connections.clear();
    m_pausableConnections.clear();
    {
        // The lock is released before the connections are told to disconnect, so none of that code
        // runs under it.
        Core::CLockGuard guard(m_proxyUpdatersLock);
        m_proxyUpdaters.clear();
    }
    for (Core::IDisconnect* connection : connections)
        connection->Disconnect();
    for (DataModel::IDisconnectAndPause* connection : pausable)
        connection->Disconnect();
}

void CSkinModel::Clear()
{
    Disconnect();
    m_exposedObjects.Clear();
    m_persistentObjects.Clear();
    m_objects.Clear();
    // Every owned connection let go of what it points to in Disconnect above,
    // whatever the order in which it was handed over (a text helper may come
    // before the parameter it describes). Sub-objects and links were added
    // after their parents: they go first.
    while (!m_ownedObjects.empty())
    {
        // Taken off the list before it is deleted, so the list is already consistent if the
        // destructor reaches back into the model.
        std::unique_ptr<Core::IDestroy> last = std::move(m_ownedObjects.back());
        m_ownedObjects.pop_back();
        last.reset();
    }
    m_requiredObjects.Clear();
    m_exposedNames.Clear();
    // Last, so the engine outlives the owned objects. Factory and options stay, so a later
    // GetScriptEngine can create a new one.
    m_scriptEngine.reset();
}

} // namespace Orvel::AppEngine
