#pragma once

// The plug-in model: the object between one DSP core and everything that is
// not audio processing. It owns the core, mirrors every input and output of the
// core as thread-safe model objects (the GUI, scripts, MIDI, presets and undo
// work on those), keeps the model's own values (MIDI defaults, program change
// channel, selected I/O configuration), the MIDI controller, the preset
// selection and the undo history, and works on one worker thread shared by
// every model of the process: the purge of replaced input values while any
// wait, and the program changes as the audio thread captures them (both sleep
// while there is nothing to do), besides the bridge's idle watchdog.
//
// Numbering: model input parameter 0 is the model's own "Bypass" ("Off;On",
// default 0, locked against preset loads); model input parameter i + 1 is the
// core's input parameter i. The parameter objects themselves belong to the
// plug-in made from the core, which hands them over once (ConnectProcessor).
//
// Threads: the model is built, connected, closed and destroyed on the GUI
// thread. The audio thread reaches it only through the processing bridge and
// the MIDI processor; it never waits for the GUI. Work that must run on the
// GUI thread goes through the IThreadInvoker the model is given (it may be
// null: that work then runs on the worker thread).
//
// How state, presets and undo reach the model: see plugin/README.md.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/timers/MessageLoop.h"
#include "core/timers/TimerProvider.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/PluginFromCoreSettings.h"
#include "datamodel/processing/MIDIEvent.h"
#include "datamodel/processing/ProcessingWake.h"
#include "plugin/bridge/CoreProcessingBridge.h"
#include "plugin/bridge/ModelCallbacks.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/interfaces/PluginGUI.h"
#include "plugin/interfaces/PresetsManager.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/model/AudioPluginModel.h"
#include "plugin/settings/AudioPluginDefaultSettings.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "plugin/values/CustomPropertyPostCreate.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::System
{
class IThreadInvoker;
class CCancellableThreadInvoker;
} // namespace Orvel::System

namespace Orvel::DataModel
{
class CCustomPropertyDelayLoadHandler;
} // namespace Orvel::DataModel

namespace Orvel::Audio::Plugin
{

class CModelObjectViews;
class CPresetsManager;

// What a product's plug-ins share process-wide: the file layout and the global
// default settings. Init hands the first model's parameter lists to the global
// settings and loads "global.pref"; later calls do nothing.
class IAudioPluginStaticSettings
{
public:
    virtual void Init(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                      const Core::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) = 0;
    virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
    virtual const IAudioPluginDataPath& GetDataPath() const = 0;

    virtual ~IAudioPluginStaticSettings() = default;
};

// The static settings over one file layout.
template <class Paths>
class TAudioPluginConfig : public virtual IAudioPluginStaticSettings
{
public:
    template <class... Args>
    explicit TAudioPluginConfig(Args&&... args) : m_paths(std::forward<Args>(args)...), m_settings(m_paths)
    {
    }

    void Init(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
              const Core::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) override
    {
        Core::CLockGuard guard(m_lock);
        if (m_initialised)
            return;
        m_initialised = true;
        m_settings.InitParams(inputs, outputs);
        m_settings.Load();
    }
    CAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
    const IAudioPluginDataPath& GetDataPath() const override { return m_paths; }
    Paths& GetPaths() { return m_paths; }

private:
    System::CCriticalSection m_lock;
    bool m_initialised = false;
    Paths m_paths;
    CAudioPluginDefaultSettings m_settings;
};

// The points at which the model's life reaches its presets. By default they
// go to the model's own presets manager; SetPresetsService puts other hooks in
// their place (the model keeps answering for its presets manager).
class IModelPresetsService
{
public:
    // The plug-in's initial state, once, when the plug-in made from the core is built.
    virtual void LoadInitialPreset() = 0;
    // Processing initialisation with the initialisation record's preset flag set.
    virtual void ResetPresets() = 0;
    // Pending program changes and MIDI preset/bank triggers, on the worker thread
    // soon after the audio thread captured them.
    virtual void RunPendingProgramChanges() = 0;

    virtual ~IModelPresetsService() = default;
};

// The current preset: name, file path, the path last loaded in the "Init"
// context, and its place in the preset lists (-1: none).
struct CPresetSelection
{
    std::string name = "Default Settings";
    std::string path;
    std::string initPath;
    int globalIndex = -1;
    int bank = -1;
    int indexInBank = -1;
};

// Observable model values, each with its own change event (any thread).
template <typename T>
using TModelValue = Core::TValue<T, System::CMTEventProvider>;

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IPresetsManager,
                                  public virtual ICustomPropertyFactory,
                                  public virtual ICustomPropertyInitHost,
                                  public virtual IConnectNotify,
                                  public virtual ICpuMeter
{
public:
    using IStaticSettings = IAudioPluginStaticSettings;

    // Takes ownership of the record's core (and GUI). The static settings (not
    // owned) must outlive the model. hostKind is cut to at most 255 bytes at a
    // character boundary. guiInvoker (not owned, may be null) runs commands on
    // the GUI thread.
    CAudioPluginInternalsBase(const PluginFromCoreSettings& record, IStaticSettings& settings,
                              const char* hostKind, System::IThreadInvoker* guiInvoker = nullptr);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    // Closes (when not done yet), then releases the shared worker thread.
    ~CAudioPluginInternalsBase() override;

    // Connection and closing ---------------------------------------------------------
    // The plug-in's parameter objects (model numbering; not owned, they must
    // stay until Close). notify (may be null) runs on every item change;
    // outputParams copies the core's output parameters into the plug-in's
    // objects (run by the idle watchdog).
    void ConnectProcessor(CParamObjects& inputs, CParamObjects& outputs, Core::ICommand* notify,
                          Core::ICommand* outputParams);
    // Stops the timers, disconnects every listener, destroys the core. A second call does nothing.
    void Close();
    bool IsClosed() const { return m_closed.load(); }
    void SetSuspended(bool suspended);
    void RunCoreIdle();

    // Objects ---------------------------------------------------------------------
    // Null after Close.
    DSP::IFilter* GetCore() { return m_core.get(); }
    // "Bypass" then the core's input parameter descriptions.
    const Core::IConstVector<DataModel::Objects::IConstParamInfo>& GetInputParamInfos() const
    {
        return m_inputInfos;
    }
    const Core::IConstVector<DataModel::Objects::IConstParamInfo>& GetOutputParamInfos() const;
    // The plug-in's parameter objects; null before ConnectProcessor and after Close.
    CParamObjects* GetInputParams() { return m_inputParams; }
    CParamObjects* GetOutputParams() { return m_outputParams; }
    // The private parameters, strings, curves, surfaces and custom properties,
    // the inputs lock, the outputs lock and the processing operations.
    CCoreProcessingBridge& GetBridge() { return *m_bridge; }
    CMIDIController& GetMIDIController() { return m_midi; }
    CMIDIControlProcessor& GetMIDIProcessor() { return m_midiProcessor; }
    // The MIDI controller as a model object: named "MIDIController", its
    // metadata "locked" (default 0) says whether preset loads leave it alone.
    const DataModel::CObjectInfo& GetMIDIControllerInfo() const { return m_midiInfo; }
    // The product's global, shared and instance models.
    CAudioPluginModel& GetGlobalModel() { return m_globalModel; }
    // The connection points of the model (those the model has), as its editor
    // and its model files see them.
    void FillGUIConnections(CGUIConnections& connections);
    // The hosting application's audio engine; null inside a plug-in host.
    IAudioEngineControl* GetEngineControl() const { return m_engineControl; }
    // The editor the record brought (owned; connected from ConnectProcessor
    // until Close, deleted with the model); null when the plug-in has none.
    IPluginGUI* GetGUI() const { return m_gui.get(); }
    IStaticSettings& GetStaticSettings() { return m_staticSettings; }
    const IStaticSettings& GetStaticSettings() const { return m_staticSettings; }
    const PluginModelOptions& GetOptions() const { return m_options; }
    const char* GetHostKind() const { return m_hostKind; }
    System::IThreadInvoker* GetGUIInvoker() { return m_guiInvoker; }
    const DSP::IConstFilterProductInfo& GetProductInfo() const;
    // The model's copy of the record's package description; null when the record had none.
    const IPackageInfo* GetPackageInfo() const { return m_packageInfo.get(); }

    // Model values ----------------------------------------------------------------
    TModelValue<bool>& GetMIDIInputDefault() { return m_midiInputDefault; }
    TModelValue<bool>& GetMIDIOutputDefault() { return m_midiOutputDefault; }
    TModelValue<bool>& GetCyclePresetsInBank() { return m_cyclePresetsInBank; }
    // -1 off, 0 any channel, 1..16.
    TModelValue<int>& GetProgramChangeChannel() { return m_programChangeChannel; }
    // -1: the main configuration. A change re-initialises processing when it ran.
    TModelValue<int>& GetSelectedIOConfig() { return m_selectedIOConfig; }
    // Fires after a change of the selected I/O configuration re-initialised processing.
    Core::IEventProvider& GetProcessingResetEvent() { return m_processingReset; }

    // Changes and gestures ----------------------------------------------------------
    // Fires after every change of an input object or parameter (any thread).
    Core::IEventProvider& GetParamsChangedEvent() { return m_paramsChanged; }
    // Fires after a change that undo should record (not for 3-step parameters).
    Core::IEventProvider& GetUndoEvent() { return m_undoEvent; }
    // Captured while at least one edit gesture on an input object is in progress.
    const Core::IConstCapture& GetEditCapture() const { return m_editCapture; }
    int GetGesturesInProgress() const { return m_gestures.load(); }
    Serialization::CIncrementalHistoryManager& GetHistory() { return m_history; }

    // State -------------------------------------------------------------------------
    // The nesting state lock: the outermost LockState holds the inputs lock until
    // the matching UnlockState, so a state change reaches the core in one block.
    // Around the outermost bracket the editor's skin model is suspended and the
    // global model's instance model is switched off (Begin/EndStateLoad).
    void LockState();
    void UnlockState();
    // Set while a state is being read (readers tell "loading" from "user edit").
    void SetStateLoading(bool loading) { m_stateLoading.store(loading); }
    bool IsStateLoading() const { return m_stateLoading.load(); }
    // Taken around every use of the core's internal state object.
    System::CCriticalSection& GetCoreStateLock() { return m_coreStateLock; }
    bool HasCoreInternalState() const { return m_hasCoreState; }
    // The core's internal state object (IFilter::GetMIDIOutput); null when the
    // core had none when the model was built, and after Close. Use it under
    // GetCoreStateLock.
    Serialization::ISerializable* GetCoreInternalState();
    // The command the plug-in handed over with ConnectProcessor; null: none.
    Core::ICommand* GetConnectNotify() const { return m_notify.load(); }
    // Set by the state reader after it loaded the core's internal state; the
    // next RunCoreIdle tells the core (IFilter::OnEditorChanged) and clears it.
    void SetCoreStateLoaded()
    {
        m_coreStateLoaded.store(true);
        DSP::NoteProcessingWake();
    }
    // Audio thread, before the core processes: tells the core of a loaded
    // internal state when the core state lock is free (else a later block does).
    // True when it did.
    bool HandOverLoadedCoreState();
    // The plug-in state (Serialize / DeSerialize forward to it); null: none yet.
    void SetStateSerializer(std::unique_ptr<Serialization::ISerializable> serializer);
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Presets -------------------------------------------------------------------------
    // The model's presets, built with it: the factory presets scanned, the
    // default-preset mode settled and the user presets scanned.
    IPresetsManager* GetPresetsManager() { return this; }
    CPresetsManager& GetPresets() { return *m_presetsManager; }
    // Replaces the preset hooks (null: back to the model's own presets
    // manager), on the GUI thread; a tick of the program-change timer in
    // progress finishes first.
    void SetPresetsService(std::unique_ptr<IModelPresetsService> service);
    IModelPresetsService& GetPresetsService() { return *m_presets; }
    // The current preset, copied under the presets lock.
    CPresetSelection GetPresetSelection() const;
    void SetPresetSelection(const CPresetSelection& selection);

    // IPresetsManager: the model's presets manager.
    const Core::IConstVector<IPreset>& GetFactoryPresets() const override;
    const Core::IFolder<int>& GetFactoryPresetsFolder() const override;
    const Core::IConstVector<IPreset>& GetUserPresets() const override;
    const Core::IFolder<int>& GetUserPresetsFolder() const override;
    void RefreshPresets() override;
    char* GetCurrentPresetName() const override;
    char* GetCurrentPresetPath() const override;
    int GetCurrentPresetIndex() const override;
    void LoadPreviousPreset() override;
    void LoadNextPreset() override;
    Core::IEventProvider& GetPresetsEvent() override { return m_presetsEvent; }
    void SetCurrentPresetPath(const char* path) override;
    bool SavePreset(const char* path, const char* context) override;
    bool LoadPreset(const char* path, const char* context) override;
    bool TryLoadPreset(const char* path, const char* context, char** refusal) override;
    bool SaveAsUserDefault() override;
    bool LoadInitialPreset() override;
    void ClearUserDefault() override;

    // Processing (audio thread, through the plug-in made from the core) ----------
    void InitProcessing(double sampleRate, const CAudioInitSettings& config);
    // Moves events queued in the model's MIDI buffer that fall inside the block
    // into `events` (appended, in time order); later ones move down by the block length.
    bool TakeQueuedMIDIEvents(std::vector<MIDI::CMIDIEvent>& events, int samples);
    // The target a core queues MIDI for later blocks into (4096 events reserved).
    MIDI::IMIDITarget& GetQueuedMIDITarget();
    // Publishes the last parsed MIDI message, with notification (GUI side of MIDI learn).
    void PublishLastMIDIMessage(const MIDI::CMIDIEvent& message);

    // CPU meter and connection --------------------------------------------------------
    void SetConnected(bool connected) override;
    bool IsConnected() const { return m_connected.load(); }
    double GetAverageLoad() const override { return m_bridge->GetAverageLoad(); }
    double GetPeakLoad() const override { return m_bridge->GetPeakLoad(); }

    // Custom properties -----------------------------------------------------------------
    // Prepares every custom property value made for the model (context, sample
    // rate, processing set-up); the state reader hands it to the values it creates.
    DataModel::Objects::ICustomPropertyInitFactory& GetCustomPropInitFactory()
    {
        return m_customPropInitFactory;
    }
    // The handler that applies a value of input custom property i still loading
    // when the load completes (on the GUI thread when there is an invoker).
    DataModel::CCustomPropertyDelayLoadHandler& GetDelayLoadHandler(int index);
    // A CDSPStateProperty over the core's internal state object.
    DataModel::Objects::ICaptureCustomProperty* CreateCustomProperty() override;
    // The processing set-up of the last initialisation (sample rate 0.0, block
    // size 0, channels -1 before any).
    CProcessingSettings GetProcessingSettings() const override;
    // The global model's objects once the processor connected and there is one.
    const IPostCreateOwner* GetPostCreateOwner() const override
    {
        return m_globalModel.GetGlobalPostCreateOwner();
    }

    // Run by the GUI on its own thread at its timer: without an invoker, the
    // work that belongs to the GUI thread (purging custom properties bound to
    // it, program changes) is done here. The command is an IRestingTimer: with an
    // invoker (or once closed) it has nothing to do, and the GUI's timer may rest.
    Core::ICommand& GetGUITickCommand() { return m_guiTick; }

    // The callback the state reader runs around the custom property values it
    // creates, made with the current processing set-up.
    std::unique_ptr<CCustomPropertyValuePostCreateCallback>
    MakeCustomPropertyPostCreate(std::vector<IPropertyValueHolder*>* holders, std::vector<void*>* rows,
                                 const char* rowInterfaceId) const
    {
        return std::make_unique<CCustomPropertyValuePostCreateCallback>(
            GetProcessingSettings(), holders, rows, rowInterfaceId);
    }

    // The shared worker thread's user count (process-wide).
    static int GetWorkerUserCount();

private:
    class CQueuedMIDI;

    // The purge's period while replaced input values wait for their readers to let go.
    static constexpr int kPurgePeriodMs = 100;

    void OnGlobalInputCCSettings();
    void OnGlobalOutputCCSettings();
    void OnGlobalRefreshRate();
    void OnGlobalMIDIOut();
    void OnSelectedIOConfig();
    void OnItemChanged();
    void OnParameterChanged();
    void OnUndo();
    void OnCaptureCount();
    void OnReleaseCount();
    void OnInputObjectsChanged();
    void OnUpdateTriggers();
    void OnPurgeTimer();
    void OnPurgeStart();
    // Whether an input object still holds a replaced value for the purge.
    bool HasRetiredInputObjects();
    void OnProgramChangeSignal();
    void RunProgramChanges();
    void OnGUITick();
    void OnStateChangeBegin();
    void OnStateChangeEnd();
    void PurgeInputObjects();
    void WireInputObject(Core::IValueChangedEventProvider& value, Core::IConstCapture* capture,
                         const DataModel::IConstObjectInfo& info, bool undo);
    void WatchSubObjects(const Runtime::IClonableNamedObjectsFactory* userData, int depth);
    void StopTimers();
    // The presets manager and the hooks over it (construction), and their release (teardown).
    void BuildPresets();
    void ReleasePresets();
    void PrepareInputProperties();
    // The load handlers stop watching their properties (Close).
    void StopPropertyLoads();
    // Input custom properties marked "self_plugin" get a value holding the model as a hosted plug-in.
    void InstallSelfPlugins();
    // The entries of a custom property's user data that its "update_triggers"
    // text names (";"-separated) make the next block hand every input to the core.
    void WatchUpdateTriggers(const Runtime::IClonableNamedObjectsFactory* userData);
    void UpdatePropertiesForProcessing(const CProcessingSettings& settings);
    class CInitSteps;
    // Every input custom property holds an empty value (the value it replaces
    // and those still retired lose their context); so does every output one.
    void EmptyCustomProperties();
    // Any thread may purge the input custom properties again.
    void UnbindInputProperties();

    IStaticSettings& m_staticSettings;
    PluginModelOptions m_options;
    System::IThreadInvoker* m_guiInvoker;
    // What the timers post to the GUI thread goes through this, so that closing
    // settles every call still queued there before the model goes.
    std::unique_ptr<System::CCancellableThreadInvoker> m_guiPoster;
    char m_hostKind[256] = {};
    std::unique_ptr<DSP::IFilter> m_core;
    std::unique_ptr<DSP::CFilterProductInfo> m_productInfo;
    std::unique_ptr<CPackageInfo> m_packageInfo;
    std::unique_ptr<IPluginGUI> m_gui;

    DataModel::Objects::CParamInfo m_bypassInfo;
    class CInputInfos : public virtual Core::IConstVector<DataModel::Objects::IConstParamInfo>
    {
    public:
        CInputInfos(const DataModel::Objects::IConstParamInfo& first,
                    const Core::IConstVector<DataModel::Objects::IConstParamInfo>& rest)
            : m_first(first), m_rest(rest)
        {
        }
        int GetCount() const override { return m_rest.GetCount() + 1; }
        const DataModel::Objects::IConstParamInfo& GetAt(int index) const override
        {
            return index == 0 ? m_first : m_rest.GetAt(index - 1);
        }

    private:
        const DataModel::Objects::IConstParamInfo& m_first;
        const Core::IConstVector<DataModel::Objects::IConstParamInfo>& m_rest;
    };
    CInputInfos m_inputInfos;

    IAudioEngineControl* m_engineControl;
    TConstObjectsView<DataModel::Objects::IConstCaptureParam, DataModel::Objects::ICaptureParam>
        m_outputParamsView;
    TConstObjectsView<DataModel::Objects::IConstCaptureParam, DataModel::Objects::ICaptureParam>
        m_privateOutputParamsView;
    CAudioPluginModel m_globalModel;
    CMIDIController m_midi;
    CMIDIControlProcessor m_midiProcessor;
    DataModel::CObjectInfo m_midiInfo;

    TModelValue<bool> m_midiInputDefault;
    TModelValue<bool> m_midiOutputDefault;
    TModelValue<bool> m_cyclePresetsInBank;
    TModelValue<int> m_programChangeChannel;
    TModelValue<int> m_selectedIOConfig;

    std::unique_ptr<CQueuedMIDI> m_queuedMIDI;
    CAudioCustomPropInitFactory m_customPropInitFactory{*this};
    // One load handler per input custom property. The custom property code
    // owns the handler's class: it makes, stops and deletes them.
    class CPropertyLoad;
    struct CPropertyLoadDelete
    {
        void operator()(CPropertyLoad* load) const;
    };
    std::vector<std::unique_ptr<CPropertyLoad, CPropertyLoadDelete>> m_delayLoad;
    mutable System::CCriticalSection m_processingSettingsLock;
    CProcessingSettings m_processingSettings;
    Serialization::CIncrementalHistoryManager m_history{this};

    mutable System::CCriticalSection m_presetsLock;
    CPresetSelection m_presetSelection;
    System::CMTEventProvider m_presetsEvent;
    // Made once the global settings are set up; gone before the state code and the bridge.
    std::unique_ptr<CPresetsManager> m_presetsManager;
    // Guards the hooks against the program-change timer and processing initialisation.
    System::CCriticalSection m_presetsServiceLock;
    std::unique_ptr<IModelPresetsService> m_presets;
    std::unique_ptr<Serialization::ISerializable> m_state;

    System::CCriticalSection m_coreStateLock;
    bool m_hasCoreState = false;
    std::atomic<bool> m_coreStateLoaded{false};
    std::atomic<bool> m_stateLoading{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_closed{false};

    System::CMTEventProvider m_paramsChanged;
    System::CMTEventProvider m_undoEvent;
    System::CMTEventProvider m_processingReset;
    DataModel::CCapture m_editCapture;
    System::CCriticalSection m_gestureLock;
    std::atomic<int> m_gestures{0};

    // Built over the core after the members above.
    std::unique_ptr<CCoreProcessingBridge> m_bridge;
    // The bridge's strings, curves, surfaces and custom properties as the
    // connections hand them out; made with the first connections, gone before the bridge.
    std::unique_ptr<CModelObjectViews> m_objectViews;
    CParamObjects* m_inputParams = nullptr;
    CParamObjects* m_outputParams = nullptr;
    // The arrays the MIDI processor reads (it keeps the pointers).
    std::vector<DataModel::Objects::ICaptureParam*> m_midiInputParams;
    std::vector<const DataModel::Objects::IConstParamInfo*> m_midiOutputInfos;
    std::atomic<Core::ICommand*> m_notify{nullptr};
    // Every callback object construction and connection create; emptied by Close.
    std::vector<std::unique_ptr<Core::ICommand>> m_connections;
    // The model's commands on the editor's changed and undo events and its edit capture.
    std::vector<std::unique_ptr<Core::ICommand>> m_guiConnections;

    Core::TCommand<CAudioPluginInternalsBase> m_inputCCCommand{
        this, &CAudioPluginInternalsBase::OnGlobalInputCCSettings};
    Core::TCommand<CAudioPluginInternalsBase> m_outputCCCommand{
        this, &CAudioPluginInternalsBase::OnGlobalOutputCCSettings};
    Core::TCommand<CAudioPluginInternalsBase> m_refreshRateCommand{
        this, &CAudioPluginInternalsBase::OnGlobalRefreshRate};
    Core::TCommand<CAudioPluginInternalsBase> m_midiOutCommand{this,
                                                               &CAudioPluginInternalsBase::OnGlobalMIDIOut};
    Core::TCommand<CAudioPluginInternalsBase> m_ioConfigCommand{
        this, &CAudioPluginInternalsBase::OnSelectedIOConfig};
    Core::TCommand<CAudioPluginInternalsBase> m_itemChangedCommand{this,
                                                                   &CAudioPluginInternalsBase::OnItemChanged};
    Core::TCommand<CAudioPluginInternalsBase> m_paramChangedCommand{
        this, &CAudioPluginInternalsBase::OnParameterChanged};
    Core::TCommand<CAudioPluginInternalsBase> m_undoCommand{this, &CAudioPluginInternalsBase::OnUndo};
    Core::TCommand<CAudioPluginInternalsBase> m_captureCommand{this,
                                                               &CAudioPluginInternalsBase::OnCaptureCount};
    Core::TCommand<CAudioPluginInternalsBase> m_releaseCommand{this,
                                                               &CAudioPluginInternalsBase::OnReleaseCount};
    Core::TCommand<CAudioPluginInternalsBase> m_inputsChangedCommand{
        this, &CAudioPluginInternalsBase::OnInputObjectsChanged};
    Core::TCommand<CAudioPluginInternalsBase> m_updateTriggersCommand{
        this, &CAudioPluginInternalsBase::OnUpdateTriggers};
    Core::TCommand<CAudioPluginInternalsBase> m_purgeTimer{this, &CAudioPluginInternalsBase::OnPurgeTimer};
    Core::TCommand<CAudioPluginInternalsBase> m_purgeStart{this, &CAudioPluginInternalsBase::OnPurgeStart};
    Core::TCommand<CAudioPluginInternalsBase> m_programChangeCommand{
        this, &CAudioPluginInternalsBase::OnProgramChangeSignal};
    // Raised by a change of an input object (any thread, the audio thread too):
    // the worker then runs the purge timer until nothing retired is left.
    System::CLoopSignal m_purgeSignal{&m_purgeStart};
    // Raised by the MIDI processor on the audio thread when a program change or
    // a preset or bank trigger arrives.
    System::CLoopSignal m_programChangeSignal{&m_programChangeCommand};
    Core::TCommand<CAudioPluginInternalsBase> m_purgeOnGUI{this,
                                                           &CAudioPluginInternalsBase::PurgeInputObjects};
    Core::TCommand<CAudioPluginInternalsBase> m_programChangesOnGUI{
        this, &CAudioPluginInternalsBase::RunProgramChanges};
    // Whether the GUI's tick has any work: only without an invoker, for the options that leave work to it.
    bool IsGUITickIdle() const;
    class CGUITick : public Core::ICommand, public System::IRestingTimer
    {
    public:
        explicit CGUITick(CAudioPluginInternalsBase& owner) : m_owner(owner) {}
        void Execute() override { m_owner.OnGUITick(); }
        bool IsResting() const override { return m_owner.IsGUITickIdle(); }

    private:
        CAudioPluginInternalsBase& m_owner;
    };
    CGUITick m_guiTick{*this};
    Core::TCommand<CAudioPluginInternalsBase> m_stateBeginCommand{
        this, &CAudioPluginInternalsBase::OnStateChangeBegin};
    Core::TCommand<CAudioPluginInternalsBase> m_stateEndCommand{this,
                                                                &CAudioPluginInternalsBase::OnStateChangeEnd};
    System::CMessageLoop* m_worker = nullptr;
    bool m_purgeRunning = false;
    bool m_programChangeRunning = false;
    // Whether the purge timer runs: armed and disarmed on the worker thread, read
    // by the threads that change input objects to decide whether to raise.
    std::atomic<bool> m_purgeTimerArmed{false};
    bool m_listeningToGlobals = false;
};

// The model the standalone application makes: the program's static settings
// (its own file layout and global settings), created on first use and kept
// until the program exits.
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
    CAudioPluginInternals(const PluginFromCoreSettings& record, const char* hostKind,
                          System::IThreadInvoker* guiInvoker = nullptr);

    static IStaticSettings& GetProgramSettings(const IPackageInfo* package);
};

} // namespace Orvel::Audio::Plugin
