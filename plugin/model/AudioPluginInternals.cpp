/*
 * Holds the model behind an audio plug-in and wires the processing core, its bridge, MIDI,
 * presets, the editor and the shared default settings together. The constructor builds and
 * connects what the model owns, ConnectProcessor adds the caller's parameters, InitProcessing
 * prepares audio, and Close undoes it all before the core is destroyed. Changes, undo steps and
 * gestures travel through small callback objects, kept in m_connections and m_guiConnections, to a
 * few commands of the model. Purging and program changes are signalled to one worker thread that
 * the models share. Queued MIDI, the preset selection, the processing settings and the core's own
 * state each have a lock.
 */
#include "plugin/model/AudioPluginInternals.h"
#include "plugin/model/Presets.h"

#include "core/threads/CancellableThreadInvoker.h"
#include "core/timers/MessageLoop.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/objects/ObjectsFactory.h"
#include "core/threads/ThreadInvoker.h"
#include "core/threads/SingletonInstance.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/PackageInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/MIDIEventsSort.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/bridge/ModelObjectViews.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace
{

// Serves both as the reservation and as the refusal limit, so the queue never has to reallocate
// while its lock is held.
constexpr std::size_t kQueuedMIDICapacity = 4096;
// A parameter of this many steps is a momentary action: undo leaves it out.
constexpr int kActionSteps = 3;

// Copies `text` into `buffer` (size bytes, terminated), cutting it at a UTF-8
// character boundary so that no multi-byte character is split.
void CopyCutAtCharacter(char* buffer, std::size_t size, const char* text)
{
    buffer[0] = '\0';
    if (text == nullptr || size == 0)
        return;
    std::size_t length = std::strlen(text);
    // One byte is kept back for the terminator, so a buffer of 4 holds at most 3 bytes of text.
    if (length > size - 1)
    {
        // With size 4 and the bytes 61 62 C3 A9, length becomes 3. The byte at index 3 is A9, a
        // continuation, so length drops to 2, where C3 starts a character. Only "ab" is copied,
        // not a lone C3.
        length = size - 1;
        // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// A "locked" metadata switch with the given default.
CMTSharedMetadata* MakeLockedMetadata(double lockedDefault, const char* description)
{
    // Nothing here keeps the new object. The returned pointer is the only handle on it, and both
    // callers pass it straight to AttachUserData.
    auto* metadata = new CMTSharedMetadata;
    metadata->AddWritableParam("locked",
                               CParamInfo(2, 0.0, 1.0, lockedDefault, "locked", nullptr, description));
    return metadata;
}

// Runs one command on the capture event and another on the release event of a
// capture object it does not own.
class CGestureCallbacks : public virtual Core::ICommand
{
public:
    // The capture and both commands are held by reference, so all three must outlive this object.
    CGestureCallbacks(const Core::IConstCapture& capture, Core::ICommand& onCapture,
                      Core::ICommand& onRelease)
        : m_capture(capture), m_onCapture(onCapture), m_onRelease(onRelease)
    {
        // An ICommand has a single Execute, so this object listens for the capture itself and
        // leaves the release to the member command. Both are fully constructed by the time the
        // constructor body subscribes them.
        m_capture.GetCaptureEvent().AddListener(this);
        m_capture.GetReleaseEvent().AddListener(&m_releaseCommand);
    }
    ~CGestureCallbacks() override
    {
        // Both listeners are parts of this object, so they have to leave the events before its
        // memory goes.
        m_capture.GetCaptureEvent().Disconnect(this);
        m_capture.GetReleaseEvent().Disconnect(&m_releaseCommand);
    }
    void Execute() override { m_onCapture.Execute(); }

private:
    void OnRelease() { m_onRelease.Execute(); }

    const Core::IConstCapture& m_capture;
    Core::ICommand& m_onCapture;
    Core::ICommand& m_onRelease;
    Core::TCommand<CGestureCallbacks> m_releaseCommand{this, &CGestureCallbacks::OnRelease};
};

// Runs a command on an event it does not own.
class CEventCallback : public virtual Core::ICommand
{
public:
    // The event and the target must outlive the callback, which is why the lists holding these
    // objects are cleared before the things they refer to.
    CEventCallback(Core::IEventProvider& event, Core::ICommand& target) : m_event(event), m_target(target)
    {
        m_event.AddListener(this);
    }
    ~CEventCallback() override { m_event.Disconnect(this); }
    void Execute() override { m_target.Execute(); }

private:
    Core::IEventProvider& m_event;
    Core::ICommand& m_target;
};

// Declared but never defined: it only makes the worker holder below a type of its own, separate
// from other singletons of the same thread class.
struct CWorkerTag;

} // namespace

// The buffer a core queues MIDI into for later blocks: room for 4096 events,
// reserved once; events beyond that are refused.
class CAudioPluginInternalsBase::CQueuedMIDI : public MIDI::IMIDITarget
{
public:
    CQueuedMIDI() { m_events.reserve(kQueuedMIDICapacity); }

    bool AddEvent(const MIDI::IConstMIDIEvent& event) override
    {
        // AddEvent and Take share this lock, so events can be queued from one thread while another
        // collects them.
        Core::CLockGuard guard(m_lock);
        if (m_events.size() >= kQueuedMIDICapacity)
            return false;
        // A comparison with the last event is enough to notice disorder. Times 0, 10, 5 clear the
        // flag at 5, while equal times leave it set. Sorting is left to Take, which keeps adding
        // cheap.
        if (!m_events.empty() && event.GetTime() < m_events.back().GetTime())
            m_sorted = false;
        m_events.emplace_back(event);
        DSP::NoteProcessingWake();
        return true;
    }
    bool AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events) override
    {
        // AddEvent stands first in the && below so that it runs for every event, even after one
        // was refused. The result is true only if all were accepted. The lock is taken per event,
        // so events from another caller may land in between.
        bool all = true;
        for (int i = 0; i < events.GetCount(); ++i)
            all = AddEvent(events.GetAt(i)) && all;
        return all;
    }

    // Appends to `out` the events that fall within the next `samples` samples and shifts the rest
    // to the start of the following block. With 256 samples and events at 10, 300 and 700, the
    // first call delivers 10 and leaves 44 and 444; the second delivers 44 and leaves 188. `out`
    // is not cleared, and the result is true only if something was delivered.
    bool Take(std::vector<MIDI::CMIDIEvent>& out, int samples)
    {
        Core::CLockGuard guard(m_lock);
        if (m_events.empty())
            return false;
        if (!m_sorted)
        {
            // The loop below stops at the first event that is not yet due, so an unsorted queue
            // could hide a due event behind a later one.
            MIDI::SortMIDIEvents(m_events.data(), static_cast<int>(m_events.size()));
            m_sorted = true;
        }
        std::size_t due = 0;
        while (due < m_events.size() && m_events[due].GetTime() < samples)
            out.push_back(m_events[due++]);
        // Erasing from a vector keeps its capacity, so the reservation made in the constructor
        // still holds.
        m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(due));
        // Every remaining time moves by the same amount, so the order is unchanged and m_sorted
        // stays true.
        for (MIDI::CMIDIEvent& event : m_events)
            event.SetTime(event.GetTime() - samples);
        // Events still waiting keep every core that might be at rest awake: their
        // plug-in must see its blocks to deliver them.
        if (!m_events.empty())
            DSP::NoteProcessingWake();
        return due > 0;
    }

private:
    System::CCriticalSection m_lock;
    std::vector<MIDI::CMIDIEvent> m_events;
    bool m_sorted = true;
};

namespace
{
using CWorkerHolder = Core::TSingletonInstance<System::CMessageLoopThread, CWorkerTag, System::CCriticalSection>;
} // namespace

// The initialiser list already reads the core's parameter lists, so record.core must not be null.
// Members are initialised in the order the class declares them, so m_core has to be declared ahead
// of m_inputInfos and m_midi, and m_inputInfos ahead of m_midi.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(const PluginFromCoreSettings& record,
                                                     IStaticSettings& settings, const char* hostKind,
                                                     System::IThreadInvoker* guiInvoker)
    : m_staticSettings(settings), m_options(record.modelOptions), m_guiInvoker(guiInvoker), m_core(record.core),
      m_bypassInfo(0, 0.0, 1.0, 0.0, "Bypass", "", "",
                   new DataModel::Objects::CEnumToText("Off;On", 0, false)),
      m_inputInfos(m_bypassInfo, m_core->GetInputParams()), m_engineControl(record.engineControl),
      m_globalModel(record.modelCallback),
      m_midi(m_inputInfos.GetCount(), m_core->GetOutputParams().GetCount()), m_midiProcessor(m_midi),
      m_queuedMIDI(std::make_unique<CQueuedMIDI>())
{
    CopyCutAtCharacter(m_hostKind, sizeof(m_hostKind), hostKind);
    // The model owns the editor from here on. It may be null, which is why each later use checks
    // m_gui first.
    m_gui.reset(record.gui);
    if (m_guiInvoker != nullptr)
        m_guiPoster = std::make_unique<System::CCancellableThreadInvoker>(m_guiInvoker);

    // The two switches start out differently: bypass is locked by default (1.0), the MIDI
    // controller item is not (0.0).
    m_bypassInfo.AttachUserData(MakeLockedMetadata(1.0, "Item is Locked when loading presets"), true);
    m_midiInfo.SetName("MIDIController");
    m_midiInfo.AttachUserData(MakeLockedMetadata(0.0, "If true, item is Locked when loading presets"), true);

    // These starting values are set before the model subscribes to any of these properties, so
    // none of its own commands runs for them. An I/O configuration of -1 means that none is
    // chosen; InitProcessing accepts only values from 0 up.
    m_midiInputDefault.SetValue(true);
    m_midiOutputDefault.SetValue(true);
    m_cyclePresetsInBank.SetValue(false);
    m_programChangeChannel.SetValue(-1);
    m_selectedIOConfig.SetValue(-1);

    if (record.productInfo != nullptr)
        m_productInfo = std::make_unique<DSP::CFilterProductInfo>(*record.productInfo);
    if (record.packageInfo != nullptr)
    {
        m_packageInfo = std::make_unique<CPackageInfo>();
        m_packageInfo->CopyFrom(*record.packageInfo);
    }

    // The bridge works on a reference to the core, so it is created after the core and must let go
    // of it, through ReleaseCore, before the core is destroyed.
    m_bridge = std::make_unique<CCoreProcessingBridge>(*m_core);
    m_bridge->SetCpuMetering(m_options.cpuMeter);
    m_bridge->GetStateChangeBeginEvent().AddListener(&m_stateBeginCommand);
    m_bridge->GetStateChangeEndEvent().AddListener(&m_stateEndCommand);
    PrepareInputProperties();

    CAudioPluginDefaultSettings& defaults = m_staticSettings.GetDefaultSettings();
    defaults.GetInputCCSettingsChangedEvent().AddListener(&m_inputCCCommand);
    defaults.GetOutputCCSettingsChangedEvent().AddListener(&m_outputCCCommand);
    defaults.GetOutputRefreshRateChangedEvent().AddListener(&m_refreshRateCommand);
    defaults.GetMIDIOutForInputParamsEnabledChangedEvent().AddListener(&m_midiOutCommand);
    // Tells the destructor to take the four listeners off again. The settings can outlive this
    // model, and a command left subscribed there would point into a destroyed object.
    m_listeningToGlobals = true;
    m_selectedIOConfig.GetValueChangedEvent().AddListener(&m_ioConfigCommand);

    m_history.SetMaxStates(static_cast<int>(m_options.undoHistorySize));
    m_history.SetIncrementalRestore(true);

    defaults.SetDefaultOutputRefreshRate(record.productValue);
    m_staticSettings.Init(m_inputInfos, m_core->GetOutputParams());
    // The listeners above report changes only, so the starting values have to be fetched once by
    // hand.
    defaults.GetInputCCSettings(m_midi.GetInputCCSettings());
    defaults.GetOutputCCSettings(m_midi.GetOutputCCSettings());
    m_midi.SetMIDIOutForInputParamsEnabled(defaults.IsMIDIOutForInputParamsEnabled());
    m_bridge->SetOutputRefreshRate(defaults.GetOutputRefreshRate(), true);
    BuildPresets();

    // A core that returns a non-null pointer here is taken to have a state object of its own. The
    // answer is read once and then decides whether m_coreStateLock, RunCoreIdle and
    // HandOverLoadedCoreState come into play.
    m_hasCoreState = m_core->GetMIDIOutput() != nullptr;

    // Input objects other than parameters: the core sees them at the next block,
    // the GUI and undo hear of every change, gestures count towards the edit capture.
    CCoreProcessingBridge& bridge = *m_bridge;
    for (int i = 0; i < bridge.GetPrivateInputParams().GetCount(); ++i)
    {
        CParamObject& param = bridge.GetPrivateInputParams().GetAt(i);
        // A private parameter of type 3 still reports its changes and gestures; only the undo
        // callback is left out for it.
        WireInputObject(param, &param, param.GetInfo(), param.GetInfo().GetType() != kActionSteps);
    }
    for (int i = 0; i < bridge.GetInputStrings().GetCount(); ++i)
        WireInputObject(bridge.GetInputStrings().GetElement(i), &bridge.GetInputStrings().GetElement(i),
                        bridge.GetInputStrings().GetElement(i).GetInfo(), true);
    for (int i = 0; i < bridge.GetInputCurves().GetCount(); ++i)
        WireInputObject(bridge.GetInputCurves().GetElement(i), &bridge.GetInputCurves().GetElement(i),
                        bridge.GetInputCurves().GetElement(i).GetInfo(), true);
    for (int i = 0; i < bridge.GetInputSurfaces().GetCount(); ++i)
        WireInputObject(bridge.GetInputSurfaces().GetElement(i), &bridge.GetInputSurfaces().GetElement(i),
                        bridge.GetInputSurfaces().GetElement(i).GetInfo(), true);
    for (int i = 0; i < bridge.GetInputProperties().GetCount(); ++i)
        WireInputObject(bridge.GetInputProperties().GetElement(i), &bridge.GetInputProperties().GetElement(i),
                        bridge.GetInputProperties().GetElement(i).GetInfo(), true);

    // Model objects inside the outputs' metadata count as model changes too.
    for (int i = 0; i < bridge.GetPrivateOutputParams().GetCount(); ++i)
        WatchSubObjects(bridge.GetPrivateOutputParams().GetAt(i).GetInfo().GetUserData(), 0);
    for (int i = 0; i < bridge.GetOutputStrings().GetCount(); ++i)
        WatchSubObjects(bridge.GetOutputStrings().GetElement(i).GetInfo().GetUserData(), 0);
    for (int i = 0; i < bridge.GetOutputCurves().GetCount(); ++i)
        WatchSubObjects(bridge.GetOutputCurves().GetElement(i).GetInfo().GetUserData(), 0);
    for (int i = 0; i < bridge.GetOutputSurfaces().GetCount(); ++i)
        WatchSubObjects(bridge.GetOutputSurfaces().GetElement(i).GetInfo().GetUserData(), 0);
    for (int i = 0; i < bridge.GetOutputProperties().GetCount(); ++i)
        WatchSubObjects(bridge.GetOutputProperties().GetElement(i).GetInfo().GetUserData(), 0);

    // The editor's own changes, undo steps and gestures count as the model's.
    if (m_gui != nullptr)
    {
        // The editor's callbacks have a list of their own because Close must drop them before it
        // detaches the editor, well before it clears m_connections.
        m_guiConnections.push_back(
            std::make_unique<CEventCallback>(m_gui->GetStateChangedEvent(), m_itemChangedCommand));
        m_guiConnections.push_back(std::make_unique<CEventCallback>(m_gui->GetUndoEvent(), m_undoCommand));
        m_guiConnections.push_back(
            std::make_unique<CGestureCallbacks>(m_gui->GetEditCapture(), m_captureCommand, m_releaseCommand));
    }
    // The global model's changes and every MIDI assignment count as model changes.
    m_connections.push_back(
        std::make_unique<CEventCallback>(m_globalModel.GetStateChangedEvent(), m_itemChangedCommand));
    m_connections.push_back(
        std::make_unique<CEventCallback>(m_globalModel.GetUndoChangedEvent(), m_undoCommand));
    m_connections.push_back(
        std::make_unique<CEventCallback>(m_selectedIOConfig.GetValueChangedEvent(), m_itemChangedCommand));
    m_connections.push_back(
        std::make_unique<CEventCallback>(m_selectedIOConfig.GetValueChangedEvent(), m_undoCommand));
    // Each CC setting gets two callbacks, one for the change and one for undo. They are attached
    // after the defaults were filled in above, so that first filling does not count as an edit.
    for (Core::IVector<IMIDICCSetting>* list : {&m_midi.GetInputCCSettings(), &m_midi.GetOutputCCSettings()})
        for (int i = 0; i < list->GetCount(); ++i)
        {
            m_connections.push_back(
                std::make_unique<CEventCallback>(list->GetAt(i).GetChangedEvent(), m_itemChangedCommand));
            m_connections.push_back(
                std::make_unique<CEventCallback>(list->GetAt(i).GetChangedEvent(), m_undoCommand));
        }

    // Acquire is matched by the Release in the destructor; a non-null m_worker records that this
    // release is still owed.
    m_worker = &CWorkerHolder::Acquire();
    if (bridge.HasInputObjects())
    {
        if (m_options.flag11)
            for (int i = 0; i < bridge.GetInputProperties().GetCount(); ++i)
                bridge.GetInputProperties().GetElement(i).BindToThread();
        // The purge is needed only when there are input objects to purge. m_purgeRunning remembers
        // the choice, so that StopTimers removes only what was added.
        m_worker->AddSignal(m_purgeSignal);
        m_purgeRunning = true;
        // What building the objects replaced waits for its purge as any change does.
        m_purgeSignal.Raise();
    }
    // The worker learns of the signal before the MIDI processor can raise it. StopTimers goes the
    // opposite way, taking it from the processor first.
    m_worker->AddSignal(m_programChangeSignal);
    m_midiProcessor.SetProgramChangeSignal(&m_programChangeSignal);
    m_programChangeRunning = true;

    // A model of the host kind "SelfBuiltin" keeps the channel value -1 set above; every other
    // kind takes the channel from the default settings.
    if (std::strcmp(m_hostKind, "SelfBuiltin") != 0)
        m_programChangeChannel.SetValue(defaults.GetProgramChangeChannel());
    m_midiProcessor.SetProgramChangeChannel(m_programChangeChannel.GetValue());
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    // Close returns at once if it has already run, so a model closed earlier goes straight to the
    // remaining teardown.
    Close();
    if (m_listeningToGlobals)
    {
        CAudioPluginDefaultSettings& defaults = m_staticSettings.GetDefaultSettings();
        defaults.GetInputCCSettingsChangedEvent().Disconnect(&m_inputCCCommand);
        defaults.GetOutputCCSettingsChangedEvent().Disconnect(&m_outputCCCommand);
        defaults.GetOutputRefreshRateChangedEvent().Disconnect(&m_refreshRateCommand);
        defaults.GetMIDIOutForInputParamsEnabledChangedEvent().Disconnect(&m_midiOutCommand);
    }
    m_selectedIOConfig.GetValueChangedEvent().Disconnect(&m_ioConfigCommand);
    // The editor may still hold listeners on the model's events: it goes first.
    m_gui.reset();
    // The presets and the state code reach the model: they go before its members.
    ReleasePresets();
    m_state.reset();
    // The load handlers and the views watch the bridge's objects: they go first.
    m_delayLoad.clear();
    m_objectViews.reset();
    m_bridge->GetStateChangeBeginEvent().Disconnect(&m_stateBeginCommand);
    m_bridge->GetStateChangeEndEvent().Disconnect(&m_stateEndCommand);
    m_bridge.reset();
    // The shared thread is given up last, after Close has taken this model's signals and timer off
    // it.
    if (m_worker != nullptr)
    {
        m_worker = nullptr;
        CWorkerHolder::Release();
    }
}

int CAudioPluginInternalsBase::GetWorkerUserCount()
{
    return CWorkerHolder::GetUserCount();
}

// Connects one input object: any value change reaches m_inputsChangedCommand, while the
// item-changed and undo callbacks come from CreateItemChangedCallback, which looks at the object's
// info. Gestures are linked if a capture is given, and model objects in the metadata are followed
// too.
void CAudioPluginInternalsBase::WireInputObject(Core::IValueChangedEventProvider& value,
                                                Core::IConstCapture* capture,
                                                const DataModel::IConstObjectInfo& info, bool undo)
{
    m_connections.push_back(std::make_unique<ItemChangedCallback>(&value, &m_inputsChangedCommand));
    // The factory may return null, and then there is nothing to keep. Otherwise m_connections
    // takes over the raw pointer and deletes the callback when Close clears the list.
    if (Core::ICommand* changed = CreateItemChangedCallback(value, &info, &m_itemChangedCommand, nullptr))
        m_connections.emplace_back(changed);
    if (undo)
    {
        if (Core::ICommand* undoable = CreateItemChangedCallback(value, &info, &m_undoCommand, "Undo"))
            m_connections.emplace_back(undoable);
    }
    if (capture != nullptr)
        m_connections.push_back(
            std::make_unique<CGestureCallbacks>(*capture, m_captureCommand, m_releaseCommand));
    WatchSubObjects(info.GetUserData(), 0);
}

namespace
{

// A named object of a metadata store as one of its facets; handed back to the
// store (which deletes it) when the holder goes, unless taken.
template <class T>
class TNamedFacet
{
public:
    // The type id asked for and the cast target are the same T, so the two must stay in step. A
    // null object means that this entry does not offer the facet, and callers test Get() for it.
    TNamedFacet(const Runtime::INamedObjectsFactory& store, const char* name)
        : m_store(store), m_object(static_cast<T*>(store.GetObject(name, Runtime::TypeIdOf<T>(), nullptr)))
    {
    }
    ~TNamedFacet()
    {
        if (m_object != nullptr && !m_store.ServesInterface(m_object, Runtime::TypeIdOf<T>()))
            delete m_object;
    }
    // Two holders of the same object would both release it, so copying is ruled out.
    TNamedFacet(const TNamedFacet&) = delete;
    TNamedFacet& operator=(const TNamedFacet&) = delete;

    T* Get() const { return m_object; }
    // Leaves null behind, so the destructor does nothing and the caller becomes responsible for
    // the object.
    T* Take() { return std::exchange(m_object, nullptr); }

private:
    const Runtime::INamedObjectsFactory& m_store;
    T* m_object;
};

// Sub-objects nest only a few levels; this bounds a store that reaches itself.
constexpr int kMaxSubObjectDepth = 8;

} // namespace

// Goes through the named entries of a metadata store, subscribes to those that are model objects
// and then descends into each one's own metadata.
void CAudioPluginInternalsBase::WatchSubObjects(const Runtime::IClonableNamedObjectsFactory* userData,
                                                int depth)
{
    // Depths 0 to 8 are visited, nine levels in all. A store that contains itself is therefore
    // followed nine times and then left.
    if (userData == nullptr || depth > kMaxSubObjectDepth)
        return;
    std::unique_ptr<Core::IConstValueIterator<const char*>> names(userData->CreateNamesIterator());
    if (names == nullptr)
        return;
    const DataModel::IDataModelPersistencyPolicy& policy = *DataModel::GetDefaultPersistencyPolicy();
    for (names->First(); !names->IsEnd(); names->Next())
    {
        const char* name = names->GetCurrent();
        // The temporary facet serves only as a test and is released again before the next
        // statement runs.
        if (TNamedFacet<Serialization::IValueSerializable>(*userData, name).Get() == nullptr)
            continue; // not a model object
        TNamedFacet<DataModel::IConstObjectInfo> info(*userData, name);
        // An entry without object info cannot be ruled out by the policy, so it is treated as
        // persistent.
        if (info.Get() == nullptr || policy.IsPersistent(info.Get(), nullptr))
        {
            // Each callback needs a facet of its own: Take hands the object over to a callback
            // that deletes it, so the same pointer cannot serve a second one.
            TNamedFacet<Core::IValueChangedEventProvider> changed(*userData, name);
            if (changed.Get() != nullptr)
                m_connections.push_back(
                    std::make_unique<DeletableItemChangedCallback>(changed.Take(), &m_itemChangedCommand));
            // Reached only for entries that passed the general check, so an undo callback needs
            // both: persistent as such and persistent for "Undo".
            if (info.Get() == nullptr || policy.IsPersistent(info.Get(), "Undo"))
            {
                TNamedFacet<Core::IValueChangedEventProvider> undoSource(*userData, name);
                if (undoSource.Get() != nullptr)
                    m_connections.push_back(
                        std::make_unique<DeletableItemChangedCallback>(undoSource.Take(), &m_undoCommand));
            }
            TNamedFacet<Core::IConstCapture> capture(*userData, name);
            if (capture.Get() != nullptr)
                m_connections.push_back(std::make_unique<DeletableCaptureCallbacks>(
                    capture.Take(), &m_captureCommand, &m_releaseCommand));
        }
        // Runs for entries that are not persistent as well, so a persistent object nested inside
        // one of them is still watched.
        if (info.Get() != nullptr)
            WatchSubObjects(info.Get()->GetUserData(), depth + 1);
    }
}

// Reads a list of names separated by semicolons from the entry "update_triggers" and subscribes
// m_updateTriggersCommand to the changes of each named entry in the same store.
void CAudioPluginInternalsBase::WatchUpdateTriggers(const Runtime::IClonableNamedObjectsFactory* userData)
{
    if (userData == nullptr)
        return;
    // Copied into a string of its own because the facet that supplies the text is released at the
    // end of the inner block.
    std::string names;
    {
        TNamedFacet<DataModel::Objects::IConstCaptureString> list(*userData, "update_triggers");
        if (list.Get() == nullptr)
            return;
        const char* text = list.Get()->GetValue();
        names = text != nullptr ? text : "";
    }
    std::size_t start = 0;
    // For "a;;b" the passes yield "a" (start 0), an empty name (start 2) and "b" (start 3). Then
    // start becomes 5, which exceeds the size of 4 and ends the loop.
    while (start <= names.size())
    {
        std::size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = names.substr(start, end - start);
        start = end + 1;
        // A name the user data does not hold, or an entry without changes, is left out.
        if (name.empty())
            continue;
        TNamedFacet<Core::IValueChangedEventProvider> changed(*userData, name.c_str());
        if (changed.Get() != nullptr)
            m_connections.push_back(
                std::make_unique<DeletableItemChangedCallback>(changed.Take(), &m_updateTriggersCommand));
    }
}

// The list belongs to the core, so this may be called only until Close has destroyed it.
const Core::IConstVector<IConstParamInfo>& CAudioPluginInternalsBase::GetOutputParamInfos() const
{
    return m_core->GetOutputParams();
}

// The record's own product info comes first, then the core's. After Close the core is gone, and
// the static empty object keeps the returned reference valid.
const DSP::IConstFilterProductInfo& CAudioPluginInternalsBase::GetProductInfo() const
{
    if (m_productInfo != nullptr)
        return *m_productInfo;
    if (m_core != nullptr)
        return m_core->GetProductInfo();
    static const DSP::CFilterProductInfo empty;
    return empty;
}

// Connection and closing ---------------------------------------------------------------------

void CAudioPluginInternalsBase::ConnectProcessor(CParamObjects& inputs, CParamObjects& outputs,
                                                 Core::ICommand* notify, Core::ICommand* outputParams)
{
    // Both collections belong to the caller and are kept as plain pointers, so they must stay
    // alive until Close sets these to null.
    m_inputParams = &inputs;
    m_outputParams = &outputs;
    m_notify.store(notify);
    CGUIConnections connections;
    FillGUIConnections(connections);
    m_globalModel.Attach(&connections);
    // The editor copies the record: the local may go.
    if (m_gui != nullptr)
        m_gui->SetConnections(&connections);

    m_bridge->ConnectInputParams(inputs);
    // Sized in full before the loop, so the storage does not move between filling the slots and
    // handing its address to the MIDI processor below.
    m_midiInputParams.assign(static_cast<std::size_t>(inputs.GetCount()), nullptr);
    for (int i = 0; i < inputs.GetCount(); ++i)
    {
        CParamObject& param = inputs.GetAt(i);
        m_midiInputParams[static_cast<std::size_t>(i)] = &param;
        const DataModel::IConstObjectInfo& info = param.GetInfo();
        // Unlike the objects wired by WireInputObject, these parameters report to
        // m_paramChangedCommand.
        if (Core::ICommand* changed = CreateItemChangedCallback(param, &m_paramChangedCommand, nullptr))
            m_connections.emplace_back(changed);
        if (param.GetInfo().GetType() != kActionSteps)
        {
            if (Core::ICommand* undoable = CreateItemChangedCallback(param, &m_undoCommand, "Undo"))
                m_connections.emplace_back(undoable);
        }
        m_connections.push_back(
            std::make_unique<CGestureCallbacks>(param, m_captureCommand, m_releaseCommand));
        WatchSubObjects(info.GetUserData(), 0);
    }
    for (int i = 0; i < outputs.GetCount(); ++i)
        WatchSubObjects(outputs.GetAt(i).GetInfo().GetUserData(), 0);
    // The processor receives the address of the vector's storage. Close withdraws it by passing
    // null before the caller's parameters may go.
    m_midiProcessor.SetInputParams(m_midiInputParams.data(), static_cast<int>(m_midiInputParams.size()));
    m_midiOutputInfos.assign(static_cast<std::size_t>(m_core->GetOutputParams().GetCount()), nullptr);
    for (std::size_t i = 0; i < m_midiOutputInfos.size(); ++i)
        m_midiOutputInfos[i] = &m_core->GetOutputParams().GetAt(static_cast<int>(i));
    m_midiProcessor.SetOutputParamInfos(m_midiOutputInfos.data(), static_cast<int>(m_midiOutputInfos.size()));
    m_bridge->SetOutputParamsCommand(outputParams);
    InstallSelfPlugins();
    for (int i = 0; i < m_bridge->GetInputProperties().GetCount(); ++i)
        WatchUpdateTriggers(m_bridge->GetInputProperties().GetElement(i).GetInfo().GetUserData());
}

void CAudioPluginInternalsBase::StopTimers()
{
    // Without a worker no signal or timer was ever registered.
    if (m_worker == nullptr)
        return;
    if (m_purgeRunning)
    {
        // The signal first: once it is gone nothing arms the timer again.
        m_worker->RemoveSignal(m_purgeSignal);
        m_worker->RemoveTimer(&m_purgeTimer, false);
    }
    if (m_programChangeRunning)
    {
        // The processor loses its pointer before the signal leaves the worker, so it does not
        // raise a signal that nobody waits for.
        m_midiProcessor.SetProgramChangeSignal(nullptr);
        m_worker->RemoveSignal(m_programChangeSignal);
    }
    // With both flags cleared, a second call removes nothing twice.
    m_purgeRunning = m_programChangeRunning = false;
    m_bridge->StopIdleWatchdog();
}

// Takes the model apart from the outside in: background work, the editor, the caller's commands
// and parameters, and finally the core. Later calls return at once.
void CAudioPluginInternalsBase::Close()
{
    if (m_closed.load())
        return;
    StopPropertyLoads();
    StopTimers();
    // The editor lets go of the model's services before they go.
    m_guiConnections.clear();
    if (m_gui != nullptr)
        m_gui->SetConnections(nullptr);
    if (m_guiPoster != nullptr)
    {
        // Calls the timers posted and the GUI thread has not run yet are settled
        // there (at once when closing on the GUI thread, as models do).
        m_guiPoster->SetEnabled(false);
        Core::TCommand<System::CCancellableThreadInvoker> cancel{
            m_guiPoster.get(), &System::CCancellableThreadInvoker::CancelAll};
        m_guiInvoker->Invoke(&cancel, false);
    }
    // flag11 stays off from here until the input objects have been unbound and purged, and then
    // gets its old value back.
    const bool bindProperties = m_options.flag11;
    m_options.flag11 = false;
    // The caller's two commands are dropped early, so the rest of the teardown cannot notify an
    // owner that is closing.
    m_bridge->SetOutputParamsCommand(nullptr);
    m_notify.store(nullptr);
    m_globalModel.ReleaseInstanceModels();
    UnbindInputProperties();

    // The callbacks refer to the parameters and unsubscribe from them as they are destroyed, so
    // this has to happen while the caller's parameters still exist.
    m_connections.clear();
    m_bridge->DisconnectInputParams();
    m_midiProcessor.SetInputParams(nullptr, 0);
    m_midiProcessor.SetOutputParamInfos(nullptr, 0);
    m_inputParams = nullptr;
    m_outputParams = nullptr;
    EmptyCustomProperties();

    {
        // No block may run while the core goes.
        Core::CLockGuard processGuard(m_bridge->GetProcessLock());
        // The bridge gives up its reference first; the other way round it would briefly refer to a
        // destroyed core.
        m_bridge->ReleaseCore();
        m_core.reset();
    }
    UnbindInputProperties();
    PurgeInputObjects();
    m_options.flag11 = bindProperties;
    m_globalModel.Attach(nullptr);
    m_closed.store(true);
}

// The state lock is passed on only for a core with a state object; for others the bridge gets
// null. After Close there is no core and the call does nothing.
void CAudioPluginInternalsBase::SetSuspended(bool suspended)
{
    if (m_core == nullptr)
        return;
    m_bridge->Suspend(suspended, m_hasCoreState ? &m_coreStateLock : nullptr);
}

Serialization::ISerializable* CAudioPluginInternalsBase::GetCoreInternalState()
{
    // A core hands its state object out as an untyped pointer to a serialisable object.
    if (!m_hasCoreState || m_core == nullptr)
        return nullptr;
    return static_cast<Serialization::ISerializable*>(m_core->GetMIDIOutput());
}

void CAudioPluginInternalsBase::RunCoreIdle()
{
    // TryLock keeps the idle call from waiting: if the core's state is in use, this round is
    // simply skipped.
    if (!m_hasCoreState || m_core == nullptr || !m_coreStateLock.TryLock())
        return;
    // While a loaded state waits for HandOverLoadedCoreState, the core gets no idle call.
    if (!m_coreStateLoaded.load())
        m_core->OnIdle();
    m_coreStateLock.Unlock();
}

// Tells the core that its state was loaded and returns true only if that happened in this call. If
// the lock is taken, the loaded flag stays set, so a later call can try again.
bool CAudioPluginInternalsBase::HandOverLoadedCoreState()
{
    if (!m_hasCoreState || !m_coreStateLoaded.load() || m_core == nullptr || !m_coreStateLock.TryLock())
        return false;
    m_core->OnEditorChanged();
    m_coreStateLoaded.store(false);
    m_coreStateLock.Unlock();
    return true;
}

// State, presets ------------------------------------------------------------------------------

void CAudioPluginInternalsBase::LockState()
{
    m_bridge->LockState();
}

void CAudioPluginInternalsBase::UnlockState()
{
    m_bridge->UnlockState();
}

// The model takes ownership. While no serializer is set, Serialize and DeSerialize both return
// false.
void CAudioPluginInternalsBase::SetStateSerializer(std::unique_ptr<Serialization::ISerializable> serializer)
{
    m_state = std::move(serializer);
}

bool CAudioPluginInternalsBase::Serialize(Serialization::IWriteDataStream& out) const
{
    return m_state != nullptr && m_state->Serialize(out);
}

bool CAudioPluginInternalsBase::DeSerialize(const Serialization::IReadDataStream& in)
{
    return m_state != nullptr && m_state->DeSerialize(in);
}

CPresetSelection CAudioPluginInternalsBase::GetPresetSelection() const
{
    // The selection is copied under the lock, so bank and index belong to the same choice.
    Core::CLockGuard guard(m_presetsLock);
    return m_presetSelection;
}

void CAudioPluginInternalsBase::SetPresetSelection(const CPresetSelection& selection)
{
    {
        // The lock covers the assignment only. It is free again when the event is raised, so
        // listeners can read the new selection, and the MIDI processor already knows it by then.
        Core::CLockGuard guard(m_presetsLock);
        m_presetSelection = selection;
    }
    m_midiProcessor.SetCurrentPreset(selection.bank, selection.indexInBank);
    m_presetsEvent.Notify();
}

// Processing ------------------------------------------------------------------------------------

// The model's parts of an initialisation, run by the bridge with its process lock held.
class CAudioPluginInternalsBase::CInitSteps : public IInitProcessingSteps
{
public:
    explicit CInitSteps(CAudioPluginInternalsBase& model) : m_model(model) {}

    void ResetPresets() override
    {
        // The presets can be absent, so the pointer is tested while their service lock is held.
        Core::CLockGuard guard(m_model.m_presetsServiceLock);
        if (m_model.m_presets != nullptr)
            m_model.m_presets->ResetPresets();
    }

    // Custom property values that process audio follow the new set-up.
    void PrepareProperties(double sampleRate, const CAudioInitSettings& settings) override
    {
        CCoreProcessingBridge& bridge = *m_model.m_bridge;
        CProcessingSettings processing;
        processing.sampleRate = sampleRate;
        // A negative block size counts as 0, just as InitProcessing does for the MIDI processor.
        processing.maxBlockSize = settings.maxBlockSize < 0 ? 0 : settings.maxBlockSize;
        // The counts come from the bridge and not from `settings`, where both channel numbers are
        // -1 once the user has chosen an I/O configuration.
        processing.inputChannels = bridge.GetInputChannelCount();
        processing.outputChannels = bridge.GetOutputChannelCount();
        processing.inputBuses = bridge.GetInputBusCount();
        processing.outputBuses = bridge.GetOutputBusCount();
        processing.offline = settings.offline ? 1 : 0;
        {
            // Held only while the shared copy is stored. The update below works from the local
            // record, so slow property code does not block readers of the settings.
            Core::CLockGuard guard(m_model.m_processingSettingsLock);
            m_model.m_processingSettings = processing;
        }
        m_model.UpdatePropertiesForProcessing(processing);
    }

private:
    CAudioPluginInternalsBase& m_model;
};

void CAudioPluginInternalsBase::InitProcessing(double sampleRate, const CAudioInitSettings& config)
{
    if (m_core == nullptr)
        return;
    // A copy, because the user's choice of I/O configuration may replace parts of the host's
    // settings.
    CAudioInitSettings settings = config;
    const int selected = m_selectedIOConfig.GetValue();
    // With three alternatives, the values 0 to 2 are accepted. The default -1, or a stored 3 left
    // from a longer list, keeps the settings as they were passed in.
    if (m_options.ioConfigurationChoice && selected >= 0 &&
        selected < m_core->GetProcessInfo().GetAlternativeConfigurations().GetCount())
    {
        // The index now decides the layout, so the explicit channel counts are withdrawn with -1.
        settings.ioConfigurationIndex = selected;
        settings.inputChannels = -1;
        settings.outputChannels = -1;
    }
    // The MIDI processor is set up before the bridge, so it already knows the new rate and block
    // size when the bridge starts its own initialisation.
    m_midiProcessor.InitProcessing(settings.maxBlockSize < 0 ? 0 : settings.maxBlockSize, sampleRate);
    CInitSteps steps(*this);
    m_bridge->InitProcessing(sampleRate, settings, &steps);
}

bool CAudioPluginInternalsBase::TakeQueuedMIDIEvents(std::vector<MIDI::CMIDIEvent>& events, int samples)
{
    return m_queuedMIDI->Take(events, samples);
}

MIDI::IMIDITarget& CAudioPluginInternalsBase::GetQueuedMIDITarget()
{
    return *m_queuedMIDI;
}

void CAudioPluginInternalsBase::PublishLastMIDIMessage(const MIDI::CMIDIEvent& message)
{
    // Always published, so that learning the same control twice is still heard.
    m_midi.GetLastMIDIMessage().SetMessage(message, true);
}

void CAudioPluginInternalsBase::SetConnected(bool connected)
{
    m_connected.store(connected);
    m_bridge->SetConnected(connected);
}

// The program's model -----------------------------------------------------------------------------

CAudioPluginInternals::CAudioPluginInternals(const PluginFromCoreSettings& record, const char* hostKind,
                                             System::IThreadInvoker* guiInvoker)
    : CAudioPluginInternalsBase(record, GetProgramSettings(record.packageInfo), hostKind, guiInvoker)
{
}

// All models of this class share one settings object. Only the package of the very first call is
// used to build it; later calls get the same object whatever they pass. This sharing is why each
// model must take its listeners off when it is destroyed.
CAudioPluginInternalsBase::IStaticSettings&
CAudioPluginInternals::GetProgramSettings(const IPackageInfo* package)
{
    // Created once, thread-safely, on first use; kept until the program exits.
    static TAudioPluginConfig<CAudioPluginDllFilePaths> settings(package);
    return settings;
}

} // namespace Orvel::Audio::Plugin
