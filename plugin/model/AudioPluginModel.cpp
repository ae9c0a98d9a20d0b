/*
 * Loads up to three skin models for a plug-in, shares two of them across the process, and keeps
 * the global model's state in a file. Work that touches the models is wrapped in a lambda and run
 * on a single message loop thread while the caller waits, so the model pointers and the table of
 * shared entries need no lock there. Models load in the order global, shared, instance, because
 * each later one imports the objects of the earlier ones, and they unload in reverse. A shared
 * entry is found by its file path and counted per user; the last user shuts it down and deletes
 * it.
 */
#include "plugin/model/AudioPluginModel.h"

#include "core/threads/CancellableThreadInvoker.h"
#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/objects/MessageLog.h"
#include "core/timers/MessageLoop.h"
#include "core/base/Ownership.h"
#include "core/files/Paths.h"
#include "core/threads/SingletonInstance.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "plugin/midi/LinkFunctions.h"
#include "plugin/model/PluginModelLoading.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "serialization/EmptyDataObject.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/SkinModel.h"

#include <atomic>
#include <functional>
#include <unordered_map>

namespace Orvel::Audio::Plugin
{

namespace
{

using CModelThread =
    Core::TSingletonInstance<System::CMessageLoopThread, CAudioPluginModel, System::CCriticalSection>;

// Not owned, and shared by all plug-in models of the process: a log must stay valid until it has
// been replaced and no message is still being written to it.
std::atomic<Core::IMessageLog*> g_stateFileLog{nullptr};

void LogStateFile(const char* what, const std::string& path)
{
    // Loaded once into a local, so that the null test and the call use the same pointer even if
    // SetStateFileLog runs in between.
    if (Core::IMessageLog* log = g_stateFileLog.load())
    {
        const std::string text = "Global model state \"" + path + "\" " + what;
        log->LogMessage(1, text.c_str(), 0);
    }
}

// Adapts a lambda to the command interface that the thread's Invoke takes. Whatever the lambda
// captures by reference must stay alive until Execute has run.
class CFunctionCommand : public virtual Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function) : m_function(std::move(function)) {}
    void Execute() override { m_function(); }

private:
    std::function<void()> m_function;
};

// Takes over a character array allocated with new[] and returns its text as a string; the array is
// freed on return. Null gives an empty string.
std::string Owned(char* text)
{
    std::unique_ptr<char[]> holder(text);
    return holder != nullptr ? std::string(holder.get()) : std::string();
}

// An empty path, which is what the path getters give without a data path, and a folder both count
// as no file. The loaders then skip that model without logging.
bool IsExistingFile(const std::string& path)
{
    return !path.empty() && System::PathExists(path.c_str()) && !System::IsDirectoryPath(path.c_str());
}

// The objects of a skin model and the thread that owns them, for the set-up of
// custom property values the model creates.
class CSkinModelPostCreateOwner : public virtual IPostCreateOwner
{
public:
    explicit CSkinModelPostCreateOwner(AppEngine::ISkinModel& model) : m_model(model) {}
    const Runtime::IConstDynamicObjectsDictionary& GetNamedObjects() const override
    {
        return *m_model.GetObjects();
    }
    // Dereferenced without a test: an owner may be built only for a model that has an invoker,
    // which Execute checks first.
    System::IThreadInvoker& GetOwnerInvoker() const override { return *m_model.GetThreadInvoker(); }

private:
    AppEngine::ISkinModel& m_model;
};

// Prepares a custom property value made by a product model: its context comes
// from the model the factory was made for (none when there is no such model).
class CSharedAudioPluginModelCustomPropertyInit : public virtual DataModel::Objects::ICustomPropertyInit
{
public:
    explicit CSharedAudioPluginModelCustomPropertyInit(AppEngine::ISkinModel* model) : m_model(model) {}

    // Keeps only the address, so the info must live until Execute has run. Without a Connect,
    // Metadata() gives null.
    void Connect(const DataModel::Objects::IConstCustomPropertyInfo& info) override { m_info = &info; }
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override
    {
        if (value == nullptr)
            return;
        // A model without an invoker is treated like no model at all, because the owner below has
        // to return its invoker by reference.
        if (m_model == nullptr || m_model->GetThreadInvoker() == nullptr)
        {
            ApplyPostCreateContext(*value, Metadata(), nullptr, nullptr);
            return;
        }
        const CSkinModelPostCreateOwner owner(*m_model);
        ApplyPostCreateContext(*value, Metadata(), &owner, nullptr);
    }

private:
    const Runtime::INamedObjectsFactory* Metadata() const
    {
        return m_info != nullptr ? m_info->GetUserData() : nullptr;
    }

    AppEngine::ISkinModel* m_model;
    const DataModel::Objects::IConstCustomPropertyInfo* m_info = nullptr;
};

class CSharedAudioPluginModelCustomPropertyInitFactory
    : public virtual DataModel::Objects::ICustomPropertyInitFactory
{
public:
    explicit CSharedAudioPluginModelCustomPropertyInitFactory(AppEngine::ISkinModel* model) : m_model(model)
    {
    }
    // The factory keeps no pointer to the new object, so deleting it is up to the receiver.
    DataModel::Objects::ICustomPropertyInit* CreateInit() override
    {
        return new CSharedAudioPluginModelCustomPropertyInit(m_model);
    }

private:
    AppEngine::ISkinModel* m_model;
};

} // namespace

// A model of the product: a cancellable invoker over the message loop thread,
// then the skin model that runs on it.
struct CAudioPluginModel::CLoadedModel
{
    explicit CLoadedModel(System::CMessageLoopThread& thread)
        : invoker(&thread), model(&thread.GetTimerSerializer(), &invoker, nullptr, nullptr)
    {
    }

    // Nothing of the model runs any more: its objects are off and the calls
    // queued for it are settled.
    void Shutdown()
    {
        // The model is switched off first so that it stops producing work, and the invoker is
        // closed before CancelAll so that no call can be queued behind the cancellation.
        model.SetEnabled(false);
        invoker.SetEnabled(false);
        invoker.CancelAll();
    }

    // The factory that prepares the model's custom property values, owned by the model.
    void SetInitFactoryFor(AppEngine::ISkinModel* owner)
    {
        // The owner may be null or a different model from this one: the shared model's values are
        // prepared for the global model. The model uses the factory by raw pointer, while the
        // destroy adapter hands it the duty of deleting it. Call this before loading, so that the
        // factory is in place when values are created.
        auto* factory = new CSharedAudioPluginModelCustomPropertyInitFactory(owner);
        model.SetCustomPropertyInitFactory(factory);
        model.AddOwnedObject(
            new CoreUtilities::TDestroyAdapter<CSharedAudioPluginModelCustomPropertyInitFactory>(factory));
    }

    // Must stay declared before the model: the model is given its address when constructed, and
    // since members are destroyed in reverse order, the invoker outlives the model.
    System::CCancellableThreadInvoker invoker;
    AppEngine::CSkinModel model;
};

// A model shared by the plug-ins of the process, with its count of users; it
// notifies its listeners on every change of the count.
class CAudioPluginModel::CSharedEntry : public Core::CEventProvider
{
public:
    // The count starts at zero, so whoever creates an entry must also call AddUser for itself.
    explicit CSharedEntry(std::unique_ptr<CLoadedModel> loaded) : m_loaded(std::move(loaded)) {}

    CLoadedModel& GetLoaded() { return *m_loaded; }
    int GetCount() const { return m_count; }
    void AddUser()
    {
        ++m_count;
        Notify();
    }
    // True when this was the last user: the caller deletes the entry.
    bool ReleaseUser()
    {
        // Listeners are told before the caller can delete the entry, so they still see a live
        // object even at zero. With two users the count drops to 1 and the result is false; the
        // next release gives 0 and true.
        --m_count;
        Notify();
        return m_count <= 0;
    }

private:
    std::unique_ptr<CLoadedModel> m_loaded;
    int m_count = 0;
};

namespace
{

// Model file path -> shared entry. Used on the message loop thread only.
AppEngine::ISkinModel* ModelOf(CAudioPluginModel::CLoadedModel* loaded)
{
    // Null is passed through, so that "not loaded" reaches callers as null instead of an address
    // computed from a null pointer.
    if (loaded == nullptr)
        return nullptr;
    return &loaded->model;
}

std::unordered_map<std::string, CAudioPluginModel::CSharedEntry*>& SharedModels()
{
    // Allocated once and never destroyed, so the table is still usable if a plug-in is released
    // while the process destroys its statics. Keys are compared as text: two spellings of the same
    // file's path would give two separate models.
    static auto* table = new std::unordered_map<std::string, CAudioPluginModel::CSharedEntry*>();
    return *table;
}

} // namespace

// Construction and the thread -------------------------------------------------------------------

// The global model as the owner of new values, looked up at each use: the
// model comes and goes with the plug-ins of the process.
class CAudioPluginModel::CGlobalModelOwner : public virtual IPostCreateOwner
{
public:
    // Only stores the reference, which matters because the CAudioPluginModel constructor passes
    // *this before it has finished.
    explicit CGlobalModelOwner(const CAudioPluginModel& models) : m_models(models) {}
    const Runtime::IConstDynamicObjectsDictionary& GetNamedObjects() const override
    {
        // Valid only while a global model is loaded. GetGlobalPostCreateOwner tests for that
        // before it hands this object out, so do not keep the owner beyond the global model's
        // life.
        return *m_models.GetGlobalModel()->GetObjects();
    }
    System::IThreadInvoker& GetOwnerInvoker() const override
    {
        return *m_models.GetGlobalModel()->GetThreadInvoker();
    }

private:
    const CAudioPluginModel& m_models;
};

CAudioPluginModel::CAudioPluginModel(CModelCallback callback)
    : m_callback(callback), m_globalOwner(std::make_unique<CGlobalModelOwner>(*this))
{
}

const IPostCreateOwner* CAudioPluginModel::GetGlobalPostCreateOwner() const
{
    // Tests exactly what the owner's methods dereference without a check: the global model and its
    // invoker.
    const AppEngine::ISkinModel* global = GetGlobalModel();
    if (global == nullptr || global->GetThreadInvoker() == nullptr)
        return nullptr;
    return m_globalOwner.get();
}

CAudioPluginModel::~CAudioPluginModel()
{
    // Without a thread no model can have been loaded, and there is no thread user to give back.
    if (m_thread != nullptr)
    {
        RunOnModelThread(
            [this]
            {
                UnloadInstanceModel();
                UnloadSharedModel();
                UnloadGlobalModel();
            });
        // Comes after the unloading has finished, because the models run on this thread. It
        // balances the single Acquire made in AcquireThread.
        CModelThread::Release();
    }
}

System::CMessageLoopThread& CAudioPluginModel::AcquireThread() const
{
    // The lock makes test and Acquire one step. Two first callers that both saw null would
    // otherwise add two users, while the destructor releases only one, and the thread would never
    // be let go. The pointer is atomic because other methods read it without this lock.
    Core::CLockGuard guard(&m_threadLock);
    if (m_thread.load() == nullptr)
        m_thread.store(&CModelThread::Acquire());
    return *m_thread.load();
}

template <class Function>
void CAudioPluginModel::RunOnModelThread(Function&& function) const
{
    // The command lives on this stack frame, and callers' lambdas refer to their own locals, so
    // the call below must not return before the command has run.
    CFunctionCommand command{std::function<void()>(std::forward<Function>(function))};
    AcquireThread().Invoke(&command, false);
}

template <class Function>
void CAudioPluginModel::RunOnStartedModelThread(Function&& function) const
{
    // No thread means that this plug-in has loaded nothing, so queries and unloads do not start
    // one just to find that out.
    if (m_thread == nullptr)
        return;
    RunOnModelThread(std::forward<Function>(function));
}

int CAudioPluginModel::GetThreadUserCount()
{
    return CModelThread::GetUserCount();
}

void CAudioPluginModel::SetStateFileLog(Core::IMessageLog* log)
{
    g_stateFileLog.store(log);
}

// Paths -------------------------------------------------------------------------------------------

void CAudioPluginModel::GetModelFilePath(std::string& path) const
{
    // Cleared first, so that the result is "" and not the caller's old text when the connections
    // have no data path.
    path.clear();
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        path = paths->GetModelFile();
}

void CAudioPluginModel::GetSharedModelFilePath(std::string& path) const
{
    path.clear();
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        path = paths->GetSharedModelFile();
}

void CAudioPluginModel::GetGlobalModelFilePath(std::string& path) const
{
    path.clear();
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        path = paths->GetGlobalModelFile();
}

std::string GlobalModelStateFileName(const char* modelName, const char* modelFile)
{
    std::string name = modelName != nullptr && *modelName != '\0' ? std::string(modelName)
                                                                  : Owned(Core::GetPathFileName(modelFile));
    // Tested before the replacement below and anywhere in the name, so "a..b" is refused as well
    // as "../a".
    if (name.empty() || name.find("..") != std::string::npos)
        return std::string();
    // Edits the string's own buffer in place, character for character, so the length stays the
    // same: "A/B" becomes "A_B", and the result is "A_B.xml".
    if (!Core::SanitizeFileName(name.data(), '_'))
        return std::string();
    return name + ".xml";
}

// Attaching -----------------------------------------------------------------------------------------

void CAudioPluginModel::Attach(const IPluginGUIConnections* connections)
{
    if (connections != nullptr)
    {
        // Stored before the loading starts, because the loaders read the file paths and the
        // plug-in's constants from this copy.
        m_connections = connections;
        m_attached = true;
        RunOnModelThread(
            [this]
            {
                LoadGlobalModel();
                LoadSharedModel();
                LoadInstanceModel();
            });
        return;
    }
    // The cast gives the null the same type as the pointer assigned above, so the same assignment
    // is chosen. Dropping the connections before the unloading is fine, since the unload methods
    // use the paths remembered at load time.
    m_connections = static_cast<const IPluginGUIConnections*>(nullptr);
    m_attached = false;
    RunOnStartedModelThread(
        [this]
        {
            UnloadInstanceModel();
            UnloadSharedModel();
            UnloadGlobalModel();
        });
}

void CAudioPluginModel::ReleaseInstanceModels()
{
    // The instance model goes first because it imports the shared model's objects.
    RunOnStartedModelThread(
        [this]
        {
            UnloadInstanceModel();
            UnloadSharedModel();
        });
}

void CAudioPluginModel::BeginStateLoad()
{
    SetInstanceModelLive(false);
}

void CAudioPluginModel::EndStateLoad()
{
    SetInstanceModelLive(true);
}

// Calls must come in pairs, false then true, without nesting, because m_enabledBeforeLoad holds
// only one value. With two starts in a row, the first records true and switches the model off, the
// second then records false, and the end leaves the model off.
void CAudioPluginModel::SetInstanceModelLive(bool live)
{
    RunOnStartedModelThread(
        [this, live]
        {
            // One loaded during the load comes on at its end.
            if (!live)
                m_enabledBeforeLoad = m_instance == nullptr || m_instance->model.IsEnabled();
            if (m_instance == nullptr)
                return;
            // The model stops before its proxies and resumes after them; one
            // switched off from outside stays off.
            if (!live)
                m_instance->model.SetEnabled(false);
            m_instance->model.SetProxyUpdatesEnabled(live);
            if (live && m_enabledBeforeLoad)
                m_instance->model.SetEnabled(true);
        });
}

// Loading (message loop thread) -----------------------------------------------------------------

CAudioPluginModel::CLoadedModel* CAudioPluginModel::UseSharedModel(const std::string& path, bool global,
                                                                   bool& created)
{
    created = false;
    auto& table = SharedModels();
    if (auto found = table.find(path); found != table.end())
    {
        // The file is not loaded again: this plug-in gets the model as it stands, built with the
        // constants of the plug-in that loaded it first.
        found->second->AddUser();
        return &found->second->GetLoaded();
    }

    // The thread pointer is set by now, because this code runs only on that thread, through
    // RunOnModelThread.
    auto* entry = new CSharedEntry(std::make_unique<CLoadedModel>(*m_thread.load()));
    entry->AddUser();
    CLoadedModel& loaded = entry->GetLoaded();
    // The global model imports nothing. The shared model imports the global one if it is loaded,
    // which is why LoadGlobalModel has to run first.
    AppEngine::ISkinModel* imported = global ? nullptr : ModelOf(m_global);
    loaded.SetInitFactoryFor(global ? &loaded.model : imported);
    CoreUtilities::CMemMessageLog log;
    // The log is a local while the model lives on, so it must be detached again before this method
    // returns.
    loaded.model.SetMessageLog(&log);
    const bool ok = LoadModelWithPluginConstants(path.c_str(), loaded.model, m_connections, &log, imported,
                                                 nullptr, m_callback);
    m_thread.load()->GetTimerSerializer().ResetCounters();
    loaded.model.SetMessageLog(nullptr);
    // Any error in the log discards either kind of model. A failed result without a logged error
    // discards only the global one.
    if ((global && !ok) || log.GetLevelCount(0) > 0)
    {
        // The entry is not in the table yet and has this one user, so it can be deleted whatever
        // ReleaseUser returns.
        loaded.Shutdown();
        entry->ReleaseUser();
        delete entry;
        return nullptr;
    }
    // Entered only after a successful load, so a file that failed is tried afresh the next time a
    // plug-in asks for it.
    table.emplace(path, entry);
    created = true;
    return &loaded;
}

void CAudioPluginModel::LoadGlobalModel()
{
    if (m_global != nullptr)
        return;
    std::string path;
    GetGlobalModelFilePath(path);
    if (!IsExistingFile(path))
        return;
    // Remembered as the key for the later release, when the connections may already be gone.
    m_globalPath = path;
    bool created = false;
    m_global = UseSharedModel(path, true, created);
    if (m_global == nullptr)
        m_globalPath.clear();
    else if (created)
        KeepGlobalModelState(*m_global, path);
}

void CAudioPluginModel::KeepGlobalModelState(CLoadedModel& loaded, const std::string& path)
{
    // Not tested for null: the global model's path came from this same object and was not empty,
    // so there is a data path.
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    const std::string folder = paths->GetUserSettingsFolder();
    if (folder.empty())
        return;
    System::CreateFolderRecursive(folder.c_str());
    const std::string name = GlobalModelStateFileName(loaded.model.GetName(), path.c_str());
    if (name.empty())
    {
        LogStateFile("is not kept: the name cannot name a file in the settings folder.",
                     *loaded.model.GetName() != '\0' ? std::string(loaded.model.GetName()) : path);
        return;
    }
    Core::CCharString file(folder.c_str());
    Core::AppendPathComponent(file, name.c_str());
    // The state file's title: the model's name as it stands in a file
    // name, so that it also names an element.
    const std::string entryName = Owned(Core::GetPathFileTitle(file.GetString()));
    // The constructor reads an existing state file, so the stored state is applied here, after the
    // model has loaded. The model owns the utility, which therefore lasts as long as the shared
    // entry and not just as long as the plug-in that loaded it first. Only that plug-in gets here,
    // so one model has one writer.
    auto* utility = new CGlobalModelAutoLoadSaveUtility(loaded.model, file.GetString(), entryName.c_str());
    loaded.model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CGlobalModelAutoLoadSaveUtility>(utility));
}

void CAudioPluginModel::LoadSharedModel()
{
    if (m_shared != nullptr)
        return;
    std::string path;
    GetSharedModelFilePath(path);
    if (!IsExistingFile(path))
        return;
    m_sharedPath = path;
    bool created = false;
    m_shared = UseSharedModel(path, false, created);
    if (m_shared == nullptr)
    {
        m_sharedPath.clear();
        return;
    }
    // Each plug-in adds its own listeners, even to a model that was already loaded. They are added
    // after loading, so the loading itself is not reported as a change.
    m_shared->model.GetStateChangedEvent().AddListener(&m_stateCommand);
    m_shared->model.GetUndoStateChangedEvent().AddListener(&m_undoCommand);
}

void CAudioPluginModel::LoadInstanceModel()
{
    // Unlike the global and shared models, the instance model is replaced when it is already
    // loaded, so a repeated Attach reads its file again.
    UnloadInstanceModel();
    std::string path;
    GetModelFilePath(path);
    if (!IsExistingFile(path))
        return;
    // Held by a unique_ptr until loading has succeeded, so the early return below destroys the
    // discarded model.
    auto loaded = std::make_unique<CLoadedModel>(*m_thread.load());
    m_modelPath = path;
    CoreUtilities::CMemMessageLog log;
    loaded->model.SetMessageLog(&log);
    LoadModelWithPluginState(path.c_str(), loaded->model, m_connections, &log, ModelOf(m_shared),
                             ModelOf(m_global), m_callback);
    m_thread.load()->GetTimerSerializer().ResetCounters();
    loaded->model.SetMessageLog(nullptr);
    if (log.GetLevelCount(0) > 0)
    {
        loaded->Shutdown();
        m_modelPath.clear();
        return;
    }
    // From here on the raw pointer owns the model, and UnloadInstanceModel deletes it.
    m_instance = loaded.release();
    m_instance->model.GetUndoStateChangedEvent().AddListener(&m_undoCommand);
    m_instance->model.GetStateChangedEvent().AddListener(&m_stateCommand);
    m_instance->model.GetEnabledChangedEvent().AddListener(&m_enabledCommand);
}

// Unloading (message loop thread) ---------------------------------------------------------------

void CAudioPluginModel::UnloadInstanceModel()
{
    if (m_instance == nullptr)
        return;
    // Switched off while the listeners are still connected, so a change event raised by this still
    // reaches them.
    m_instance->model.SetEnabled(false);
    m_instance->invoker.SetEnabled(false);
    m_instance->invoker.CancelAll();
    // The events belong to the model, so the listeners have to be taken off before it is deleted.
    m_instance->model.GetUndoStateChangedEvent().Disconnect(&m_undoCommand);
    m_instance->model.GetStateChangedEvent().Disconnect(&m_stateCommand);
    m_instance->model.GetEnabledChangedEvent().Disconnect(&m_enabledCommand);
    delete m_instance;
    m_instance = nullptr;
    m_modelPath.clear();
}

void CAudioPluginModel::ReleaseSharedEntry(std::string& path)
{
    auto& table = SharedModels();
    if (auto found = table.find(path); found != table.end())
    {
        // Copied out because erasing from the table makes the iterator invalid, while the entry is
        // still needed below.
        CSharedEntry* entry = found->second;
        // For the last user the model is stopped and leaves the table before the count reaches 0,
        // so listeners told of that 0 cannot find a dying entry by its path. With a count of 2,
        // neither step runs and the count just drops to 1.
        if (entry->GetCount() == 1)
        {
            entry->GetLoaded().Shutdown();
            table.erase(found);
        }
        if (entry->ReleaseUser())
            delete entry;
    }
    path.clear();
}

void CAudioPluginModel::UnloadSharedModel()
{
    if (m_shared == nullptr)
        return;
    // Needed even when other plug-ins keep the model alive: the commands are members of this
    // object, and the model would go on calling them after it is destroyed.
    m_shared->model.GetStateChangedEvent().Disconnect(&m_stateCommand);
    m_shared->model.GetUndoStateChangedEvent().Disconnect(&m_undoCommand);
    // Cleared before the release, which may delete the model it points to.
    m_shared = nullptr;
    ReleaseSharedEntry(m_sharedPath);
}

void CAudioPluginModel::UnloadGlobalModel()
{
    if (m_global == nullptr)
        return;
    // There are no listeners to take off: this plug-in adds none to the global model.
    m_global = nullptr;
    ReleaseSharedEntry(m_globalPath);
}

// Models --------------------------------------------------------------------------------------------

const AppEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
    return ModelOf(m_instance);
}

AppEngine::ISkinModel* CAudioPluginModel::GetModel()
{
    return ModelOf(m_instance);
}

const AppEngine::ISkinModel* CAudioPluginModel::GetSharedModel() const
{
    return ModelOf(m_shared);
}

AppEngine::ISkinModel* CAudioPluginModel::GetSharedModel()
{
    return ModelOf(m_shared);
}

const AppEngine::ISkinModel* CAudioPluginModel::GetGlobalModel() const
{
    return ModelOf(m_global);
}

AppEngine::ISkinModel* CAudioPluginModel::GetGlobalModel()
{
    return ModelOf(m_global);
}

// Enabling and state ----------------------------------------------------------------------------------

bool CAudioPluginModel::IsEnabled() const
{
    // This value stands when the thread was never started or no instance model is loaded.
    bool enabled = true;
    RunOnStartedModelThread(
        [this, &enabled]
        {
            if (m_instance != nullptr)
                enabled = m_instance->model.IsEnabled();
        });
    return enabled;
}

void CAudioPluginModel::SetEnabled(bool enabled)
{
    RunOnStartedModelThread(
        [this, enabled]
        {
            // Without an instance model the request is dropped and not remembered, so a model
            // loaded later does not pick it up.
            if (m_instance != nullptr)
                m_instance->model.SetEnabled(enabled);
        });
}

namespace
{

// Serialize and DeSerialize both take the child's name from here, so they agree. A state saved
// under another model name is not found, and is then treated as missing.
const char* StateEntryName(const AppEngine::ISkinModel& model)
{
    const char* name = model.GetName();
    return name != nullptr && *name != '\0' ? name : "model";
}

} // namespace

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& out) const
{
    RunOnStartedModelThread(
        [this, &out]
        {
            // Without an instance model nothing is written, and the save still counts as
            // successful.
            if (m_instance != nullptr)
                out.WriteObject(StateEntryName(m_instance->model), m_instance->model);
        });
    return true;
}

bool CAudioPluginModel::DeSerialize(const Serialization::IReadDataStream& in)
{
    RunOnStartedModelThread(
        [this, &in]
        {
            if (m_instance == nullptr)
                return;
            // Three outcomes: the child is read and the work is done; it is not read but the
            // stream is partial, so the model keeps its present state; or it is not read from a
            // full stream, and the model is reset below.
            if (in.ReadObject(StateEntryName(m_instance->model), m_instance->model) || in.IsPartial())
                return;
            // Reading from an object without content brings the model back to its defaults, so
            // that nothing of the previous state survives a full load.
            Serialization::CEmptyDataObject empty(in.IsPartial(), in.GetContext());
            m_instance->model.DeSerialize(empty);
        });
    return true;
}

// The global model's state file ---------------------------------------------------------------------

CGlobalModelAutoLoadSaveUtility::CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model,
                                                                 const char* file, const char* entry)
    : m_model(model), m_file(file != nullptr ? file : ""), m_entry(entry != nullptr ? entry : "")
{
    Serialization::CXmlDataObject state("Global");
    // A missing file is the normal first run: the model keeps its defaults and nothing is logged.
    if (System::PathExists(m_file.c_str()))
    {
        if (!state.LoadFile(m_file.c_str()) || !state.ReadObject(m_entry.c_str(), m_model))
            LogStateFile("cannot be read; the model keeps its defaults.", m_file);
    }
    // Added only after the state has been read, so that reading it does not trigger a save of the
    // same file.
    m_model.GetStateChangedEvent().AddListener(&m_listener);
}

CGlobalModelAutoLoadSaveUtility::~CGlobalModelAutoLoadSaveUtility()
{
    m_model.GetStateChangedEvent().Disconnect(&m_listener);
}

void CGlobalModelAutoLoadSaveUtility::OnChanged()
{
    // Must be set before the call, because Save returns at once while the flag is clear.
    m_changed = true;
    Save();
}

void CGlobalModelAutoLoadSaveUtility::Save()
{
    if (!m_changed)
        return;
    // Cleared up front and set again on either failure below, so a later Save still has something
    // to do.
    m_changed = false;
    Serialization::CXmlDataObject state("Global");
    // The whole state is first built in memory, so a failure here leaves the existing file
    // untouched.
    if (!state.WriteObject(m_entry.c_str(), m_model))
    {
        LogStateFile("cannot be written: the model's state was not stored.", m_file);
        m_changed = true;
        return;
    }
    // A temporary file renamed into place: a failed save keeps the previous state.
    if (!state.SaveFile(m_file.c_str()))
    {
        LogStateFile("cannot be saved; the previous file is kept.", m_file);
        m_changed = true;
    }
}

} // namespace Orvel::Audio::Plugin
