#pragma once

// The product's skin models behind one plug-in model: up to three model files
// in the data folder's "Model" folder.
// - The global model ("global.model") is loaded once per process and shared by
//   every instance of the product; its state is kept in "<name>.xml" (root
//   "Global") in the user settings folder and rewritten after each change of a
//   persistent object, so it survives a restart.
// - The shared model ("shared.model") is loaded once per process and shared;
//   its state is not kept. It sees the global model's objects.
// - The instance model ("model.model") is loaded for each plug-in; its state is
//   part of the plug-in's state. It sees the plug-in's objects ("dsp.",
//   "midi."), the shared model's and the global model's.
// A model whose file does not load, or whose loading logs an error, is
// discarded. Every model is built, changed, read and destroyed on one message
// loop thread of the process (its own, apart from the plug-in models' worker);
// the callers wait for it.

#include "core/threads/CriticalSection.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "datamodel/description/PluginFromCoreSettings.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <memory>
#include <string>

namespace Orvel::Core
{
class IMessageLog;
} // namespace Orvel::Core

namespace Orvel::System
{
class CMessageLoopThread;
} // namespace Orvel::System

namespace Orvel::AppEngine
{
class ISkinModel;
} // namespace Orvel::AppEngine

namespace Orvel::Audio::Plugin
{

class IPostCreateOwner;

class IAudioPluginModel
{
public:
    // The instance, shared and global models; null when not loaded. They
    // belong to the message loop thread: use them there only.
    virtual const AppEngine::ISkinModel* GetModel() const = 0;
    virtual AppEngine::ISkinModel* GetModel() = 0;
    virtual const AppEngine::ISkinModel* GetSharedModel() const = 0;
    virtual AppEngine::ISkinModel* GetSharedModel() = 0;
    virtual const AppEngine::ISkinModel* GetGlobalModel() const = 0;
    virtual AppEngine::ISkinModel* GetGlobalModel() = 0;
    // A persistent object of the instance or shared model changed (any thread).
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    // An object of the instance or shared model that undo records changed.
    virtual Core::IEventProvider& GetUndoChangedEvent() = 0;

    virtual ~IAudioPluginModel() = default;
};

class CAudioPluginModel : public virtual IAudioPluginModel,
                          public virtual Core::IEnable,
                          public virtual Serialization::ISerializable
{
public:
    // Loads nothing. The callback (may be null) runs before each model file is parsed.
    explicit CAudioPluginModel(CModelCallback callback);
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;
    // Unloads the instance, shared and global models, then releases the thread.
    ~CAudioPluginModel() override;

    // The model files of the connections' data path; "" without one.
    virtual void GetModelFilePath(std::string& path) const;
    virtual void GetSharedModelFilePath(std::string& path) const;
    virtual void GetGlobalModelFilePath(std::string& path) const;

    // With connections: keeps a copy of them and loads the global, the shared
    // and the instance model (each only when its file exists and it is not
    // loaded yet). With null: forgets them and unloads the instance, shared and
    // global models.
    void Attach(const IPluginGUIConnections* connections);
    bool IsAttached() const { return m_attached; }
    // Unloads the instance and shared models; the global model stays.
    void ReleaseInstanceModels();
    // Around the outermost load of a plug-in state: the instance model and its
    // proxies are switched off, so that nothing it holds writes to the plug-in
    // while the plug-in's state lock is held, and afterwards on again (the
    // model itself only when it was on before).
    void BeginStateLoad();
    void EndStateLoad();

    const AppEngine::ISkinModel* GetModel() const override;
    AppEngine::ISkinModel* GetModel() override;
    const AppEngine::ISkinModel* GetSharedModel() const override;
    AppEngine::ISkinModel* GetSharedModel() override;
    const AppEngine::ISkinModel* GetGlobalModel() const override;
    AppEngine::ISkinModel* GetGlobalModel() override;
    Core::IEventProvider& GetStateChangedEvent() override { return m_stateChanged; }
    Core::IEventProvider& GetUndoChangedEvent() override { return m_undoChanged; }

    // The instance model's state; true without an instance model.
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }
    void SetEnabled(bool enabled) override;

    // The instance model as one child object named by the model's name ("model"
    // when it has none). Always true. Reading a stream without that child
    // resets the instance model to its defaults unless the stream is partial.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    CModelCallback GetCallback() const { return m_callback; }

    // Where problems with the global model's state file are reported (level 1),
    // process-wide; null (the default) reports nothing. Not owned.
    static void SetStateFileLog(Core::IMessageLog* log);

    // The message loop thread's users (process-wide).
    static int GetThreadUserCount();

    // The global model's objects, on the models' thread, as the owner of the
    // plug-in's new custom property values; null while there is no global
    // model. The answer stays this object's.
    const IPostCreateOwner* GetGlobalPostCreateOwner() const;

    struct CLoadedModel;
    class CSharedEntry;

private:
    template <class Function>
    void RunOnModelThread(Function&& function) const;
    // The same when this plug-in has started the thread; nothing otherwise.
    template <class Function>
    void RunOnStartedModelThread(Function&& function) const;
    // Stops (false) or resumes (true) the instance model and its proxies around a state load.
    void SetInstanceModelLive(bool live);
    System::CMessageLoopThread& AcquireThread() const;

    void LoadGlobalModel();
    void LoadSharedModel();
    // The product model of `path` that the plug-ins of the process share: the
    // one already loaded, with one more user, or a new one (`created`) loaded
    // with the plug-in's constants and entered. The global model's custom
    // property values are prepared for itself; the shared model's for the global
    // model, whose objects it also takes in. Null, with nothing entered, when
    // the loading logs an error, or fails for the global model.
    CLoadedModel* UseSharedModel(const std::string& path, bool global, bool& created);
    // The new global model's state file in the user settings folder, when there is one.
    void KeepGlobalModelState(CLoadedModel& loaded, const std::string& path);
    void LoadInstanceModel();
    void UnloadInstanceModel();
    void UnloadSharedModel();
    void UnloadGlobalModel();
    // Detaches a shared model from this plug-in by its path; the last user
    // destroys it.
    void ReleaseSharedEntry(std::string& path);
    void OnStateChanged() { m_stateChanged.Notify(); }
    void OnUndoChanged() { m_undoChanged.Notify(); }
    void OnEnabledChanged() { m_enabledChanged.Notify(); }

    class CGlobalModelOwner;

    CModelCallback m_callback;
    CGUIConnections m_connections;
    std::unique_ptr<CGlobalModelOwner> m_globalOwner;
    bool m_attached = false;

    mutable System::CCriticalSection m_threadLock;
    mutable std::atomic<System::CMessageLoopThread*> m_thread{nullptr};

    // Message loop thread only.
    CLoadedModel* m_instance = nullptr;
    // Whether the instance model was on when the state load began (model thread).
    bool m_enabledBeforeLoad = true;
    CLoadedModel* m_shared = nullptr;
    CLoadedModel* m_global = nullptr;
    std::string m_modelPath;
    std::string m_sharedPath;
    std::string m_globalPath;

    System::CMTEventProvider m_stateChanged;
    System::CMTEventProvider m_undoChanged;
    mutable System::CMTEventProvider m_enabledChanged;
    Core::TCommand<CAudioPluginModel> m_stateCommand{this, &CAudioPluginModel::OnStateChanged};
    Core::TCommand<CAudioPluginModel> m_undoCommand{this, &CAudioPluginModel::OnUndoChanged};
    Core::TCommand<CAudioPluginModel> m_enabledCommand{this, &CAudioPluginModel::OnEnabledChanged};
};

// The state file of a global model: the model's state as the object `entry`
// under the root "Global", read when it is built and written (to a temporary
// file renamed into place) after every change of a persistent object of the
// model. A failed write is reported and tried again at the next change.
class CGlobalModelAutoLoadSaveUtility
{
public:
    // The model must outlive the utility.
    CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model, const char* file, const char* entry);
    CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
    CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;
    ~CGlobalModelAutoLoadSaveUtility();

    // Writes the state when it changed since the last successful write.
    void Save();
    const std::string& GetFile() const { return m_file; }

private:
    void OnChanged();

    AppEngine::ISkinModel& m_model;
    std::string m_file;
    std::string m_entry;
    bool m_changed = false;
    Core::TCommand<CGlobalModelAutoLoadSaveUtility> m_listener{this,
                                                               &CGlobalModelAutoLoadSaveUtility::OnChanged};
};

// The state file name of a global model: the model's name (or, without one,
// the model file's name) and ".xml", with every character that cannot stand in
// a file name ('/' and '\\' among them) replaced by '_'. Empty, so that no state
// file is kept, when the name is empty or holds "..": the file must stay inside
// the settings folder.
std::string GlobalModelStateFileName(const char* modelName, const char* modelFile);

} // namespace Orvel::Audio::Plugin
