// The slot's connection to the skin model, its load cycle and the tracking of
// the hosted plug-in's own state changes.

#include "hosting/slot/LoadAudioPluginAction.h"

#include "actions/objects/ObjectClipboardData.h"
#include "core/threads/ThreadInvoker.h"
#include "core/timers/TimerProvider.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/persistence/MetadataItems.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/dialogs/StringFineEditDialog.h"
#include "hosting/slot/LoadAudioPluginActionClipboard.h"
#include "hosting/slot/SlotMapping.h"

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::ICaptureCustomProperty;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
using DataModel::Objects::IConstCaptureCustomProperty;
using DataModel::Objects::IConstCaptureParam;

namespace
{

// Shared by the state and the bypass timers: a change left to one of them is passed on roughly 100
// ms later at most, if the model's thread is not busy.
constexpr int kSlotTimerPeriodMs = 100;
// Written to both editor position parameters when the slot is emptied while it has an editor
// window.
constexpr double kNoEditorPosition = 9999999.0;

template <class T>
T* FindSlotObject(AppEngine::IAppModelConnect& model, const std::string& id, Core::IMessageLog* log)
{
    return AppEngine::GetAppModelObject<T>(model, id.c_str(), log, "object");
}

// An empty id means the object is not configured: the result is null without a lookup, so nothing
// is logged and the users of the binding test for null.
template <class T>
T* FindSlotObjectIfNamed(AppEngine::IAppModelConnect& model, const std::string& id, Core::IMessageLog* log)
{
    return id.empty() ? nullptr : FindSlotObject<T>(model, id, log);
}

// Null stands for two cases, no property and a value that is no plug-in value. UpdateNameDisplay
// tests the property first to tell them apart.
const IAudioPluginPropertyValue* SlotPluginValue(const IConstCaptureCustomProperty* property)
{
    if (property == nullptr)
    {
        return nullptr;
    }
    return Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&property->GetValue());
}

// A value without the pending-load interface counts as not pending, so if it has no plug-in it is
// treated as a failed load.
bool SlotValueLoadPending(const IAudioPluginPropertyValue& value)
{
    const auto* pending = Runtime::GetConstInterfaceAs<DataModel::IPendingPropertyValueLoad>(&value);
    return pending != nullptr && pending->IsLoadPending();
}

// A null source is skipped, which lets Connect and Disconnect pass optional bindings without
// testing them.
void AttachSlotListener(Core::IValueChangedEventProvider* source, Core::ICommand& command, bool attach)
{
    if (source == nullptr)
    {
        return;
    }
    if (attach)
    {
        source->GetValueChangedEvent().AddListener(&command);
    }
    else
    {
        source->GetValueChangedEvent().Disconnect(&command);
    }
}

} // namespace

CLoadAudioPluginAction::CLoadAudioPluginAction(Core::ILock* hostLock, const Core::INotify* hostNotifier)
    : m_hostLock(hostLock), m_hostNotifier(hostNotifier)
{
}

CLoadAudioPluginAction::~CLoadAudioPluginAction()
{
    // A slot destroyed while still connected would leave listeners behind in
    // the model; undo the connection rather than leave dangling commands.
    if (m_connected)
    {
        Disconnect();
    }
    ReleaseSharedPresetMenu();
}

Plugin::IAudioPlugin* CLoadAudioPluginAction::GetPlugin() const
{
    return m_plugin != nullptr ? m_plugin->GetItem() : nullptr;
}

bool CLoadAudioPluginAction::Connect(AppEngine::IAppModelConnect& model)
{
    // Connecting again starts from an empty m_bound; without this the old listeners would stay
    // attached and the mapping vectors would grow.
    Disconnect();
    Core::IMessageLog* log = GetMessageLog();
    m_invoker = model.GetThreadInvoker();
    m_timers = model.GetTimerProvider();

    CBound& b = m_bound;
    // The property is looked up twice: the writable interface may be missing without a message and
    // is needed just for the delayed load, while the read-only one is required for the result.
    b.pluginProperty = FindSlotObjectIfNamed<ICaptureCustomProperty>(model, m_config.pluginPropertyId, nullptr);
    b.constPluginProperty = FindSlotObject<IConstCaptureCustomProperty>(model, m_config.pluginPropertyId, log);
    if (b.pluginProperty != nullptr)
    {
        m_delayLoad = std::make_unique<DataModel::CCustomPropertyDelayLoadHandler>(*b.pluginProperty, m_invoker);
        m_delayLoad->GetAppliedEvent().AddListener(&m_delayedLoadDone);
    }
    // -1 asks for an index derived from the property id. It is written back to the configuration,
    // so a later Connect keeps it even if the id has changed.
    if (m_config.mappingIndex == -1)
    {
        m_config.mappingIndex = DeriveSlotMappingIndex(m_config.pluginPropertyId);
    }

    b.sampleRate = FindSlotObject<IConstCaptureParam>(model, m_config.sampleRateParamId, log);
    b.maxBlockSize = FindSlotObject<IConstCaptureParam>(model, m_config.maxBlockSizeParamId, log);
    b.connectedInputs = FindSlotObject<IConstCaptureParam>(model, "dsp.connected_inputs_count", log);
    b.connectedOutputs = FindSlotObject<IConstCaptureParam>(model, "dsp.connected_outputs_count", log);
    b.inputBusses = FindSlotObject<IConstCaptureParam>(model, "dsp.input_busses_count", log);
    b.outputBusses = FindSlotObject<IConstCaptureParam>(model, "dsp.output_busses_count", log);
    b.alive = FindSlotObject<IConstCaptureParam>(model, "alive", log);
    b.widget = FindSlotObject<GUI::IWidget>(model, "orvelUI.widget", log);

    // These two are looked up without a log, so a model that lacks them causes no message.
    b.global = FindSlotObject<Runtime::INamedObjectsFactory>(model, "global", nullptr);
    b.zoom = FindSlotObject<IConstCaptureParam>(model, "gui.actual_zoom", nullptr);

    b.name = FindSlotObjectIfNamed<ICaptureString>(model, m_config.nameStringId, log);
    b.customName = FindSlotObjectIfNamed<ICaptureString>(model, m_config.customNameStringId, log);
    b.error = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.errorParamId, log);
    b.loaded = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.loadedParamId, log);
    b.bypass = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.bypassParamId, log);
    b.showEditor = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.showEditorParamId, log);
    b.hPosition = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.editorHPositionParamId, log);
    b.vPosition = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.editorVPositionParamId, log);
    if (m_config.trackUndo)
    {
        b.trackUndo = FindSlotObjectIfNamed<ICaptureParam>(model, m_config.trackUndoParamId, log);
    }
    if (!m_config.colorId.empty())
    {
        static constexpr const char* kComponents[3] = {".r", ".g", ".b"};
        for (int i = 0; i < 3; ++i)
        {
            // A colorId "slot.color" binds "slot.color.r", "slot.color.g" and "slot.color.b".
            b.color[i] = FindSlotObject<ICaptureParam>(model, m_config.colorId + kComponents[i], log);
        }
    }
    b.alwaysOnTop = FindSlotObjectIfNamed<IConstCaptureParam>(model, m_config.alwaysOnTopParamId, log);
    b.vstPath = FindSlotObjectIfNamed<ICaptureString>(model, m_config.vstPathStringId, log);
    b.mappingProperty = FindSlotObjectIfNamed<ICaptureCustomProperty>(model, m_config.paramMappingPropertyId, log);
    b.midiRoutingProperty =
        FindSlotObjectIfNamed<ICaptureCustomProperty>(model, m_config.midiRoutingPropertyId, log);
    b.message = FindSlotObjectIfNamed<ICaptureString>(model, m_config.messageStringId, log);

    // A null is stored for an id that is empty or not found, so index i in each of these vectors
    // still belongs to the i-th configured id.
    for (const std::string& id : m_config.mappingParametersIds)
    {
        b.mappingParams.push_back(FindSlotObjectIfNamed<ICaptureParam>(model, id, log));
    }
    for (const std::string& id : m_config.mappingNamesStringsIds)
    {
        b.mappingNames.push_back(FindSlotObjectIfNamed<ICaptureString>(model, id, log));
    }
    for (const std::string& id : m_config.mappingEnabledParamIds)
    {
        b.mappingEnabled.push_back(FindSlotObjectIfNamed<ICaptureParam>(model, id, log));
    }
    ConnectExtraData(model);
    m_connected = true;
    // Before any clipboard query of this process, so a copy from another instance keeps its slot formats.
    RegisterSlotClipboardFormats();

    // Listens on the read-only interface where there is no writable one. Disconnect makes the same
    // choice, as it must to remove the command from the object it was added to.
    AttachSlotListener(b.pluginProperty != nullptr ? static_cast<Core::IValueChangedEventProvider*>(b.pluginProperty)
                                                   : b.constPluginProperty,
                       m_propertyChanged, true);
    // Called by hand because a plug-in that is already in the property raised its change before
    // the listener was there.
    OnPluginPropertyChanged();
    AttachSlotListener(b.mappingProperty, m_mappingChanged, true);
    // While alive is 0 the mapping is put off, and OnAliveChanged builds it later. A model without
    // the parameter takes the other branch and gets its mapping now.
    if (b.alive != nullptr && b.alive->GetValue() == 0.0)
    {
        ReleaseMappedParameters();
        m_mappingPending = true;
    }
    else
    {
        RebuildMappedParameters();
    }
    AttachSlotListener(b.customName, m_nameChanged, true);
    UpdateNameDisplay();
    AttachSlotListener(b.alive, m_aliveChanged, true);
    AttachSlotListener(b.trackUndo, m_trackChanged, true);
    AttachSlotListener(b.bypass, m_bypassParamChanged, true);
    AttachSlotListener(b.showEditor, m_showEditorChanged, true);
    AttachSlotListener(b.hPosition, m_positionChanged, true);
    AttachSlotListener(b.vPosition, m_positionChanged, true);
    AttachSkinWindowListeners(true);

    const auto splitActions = SplitSlotList(m_config.extraMenuActionsIds.c_str());
    const auto splitChecked = SplitSlotList(m_config.extraMenuCheckedParamsIds.c_str());
    // The list of checked parameters may be shorter than the list of actions. Three actions and
    // one parameter give {parameter, null, null}, so both vectors keep the same length.
    for (size_t i = 0; i < splitActions.size(); ++i)
    {
        b.extraActions.push_back(FindSlotObjectIfNamed<DataModel::Objects::IConstAction>(model, splitActions[i], log));
        b.extraChecked.push_back(i < splitChecked.size()
                                     ? FindSlotObjectIfNamed<IConstCaptureParam>(model, splitChecked[i], log)
                                     : nullptr);
    }

    // Kept in a variable, like the capture's result below, so that a failure here does not skip
    // the remaining connections.
    const bool subActionsConnected = ConnectPresetFiles(model);

    // The owned capture joins the result; the scan's does not count.
    m_impulseCapture.SetMessageLog(log);
    m_impulseCapture.SetPluginPropertyId(m_config.pluginPropertyId);
    m_impulseCapture.SetSampleRateParamId(m_config.sampleRateParamId);
    m_impulseCapture.SetMaxBlockSizeParamId(m_config.maxBlockSizeParamId);
    const bool captureConnected = m_impulseCapture.Connect(model);
    if (!m_config.scannerOutputPath.empty())
    {
        m_scanAction.SetMessageLog(log);
        m_scanAction.Connect(model);
    }

    // Just these objects and sub-connections decide the result; other bindings that were not found
    // leave the slot working without them.
    return b.constPluginProperty != nullptr && b.sampleRate != nullptr && b.alive != nullptr && subActionsConnected &&
           captureConnected;
}

void CLoadAudioPluginAction::Disconnect()
{
    // Connect calls this first even on a slot that was never connected, so the call has to be
    // harmless then.
    if (!m_connected)
    {
        return;
    }
    CBound& b = m_bound;
    // The rename field edits the custom name string, which goes with the connection.
    DropRenameWindow();
    // Listeners come off before the editor and the plug-in are torn down, so that changes made on
    // the way do not run the slot's handlers.
    AttachSkinWindowListeners(false);
    DisconnectPresetFiles();
    AttachSlotListener(b.pluginProperty != nullptr ? static_cast<Core::IValueChangedEventProvider*>(b.pluginProperty)
                                                   : b.constPluginProperty,
                       m_propertyChanged, false);
    AttachSlotListener(b.mappingProperty, m_mappingChanged, false);
    AttachSlotListener(b.customName, m_nameChanged, false);
    AttachSlotListener(b.trackUndo, m_trackChanged, false);
    AttachSlotListener(b.bypass, m_bypassParamChanged, false);
    AttachSlotListener(b.showEditor, m_showEditorChanged, false);
    AttachSlotListener(b.hPosition, m_positionChanged, false);
    AttachSlotListener(b.vPosition, m_positionChanged, false);
    AttachSlotListener(b.alive, m_aliveChanged, false);
    m_impulseCapture.Disconnect();
    m_scanAction.Disconnect();
    DropEditorWindow();
    // Must come before m_timers is cleared: StopTimer would otherwise delete commands that the
    // provider still calls.
    UnloadPlugin();
    DisconnectExtraData();
    if (m_delayLoad != nullptr)
    {
        m_delayLoad->GetAppliedEvent().Disconnect(&m_delayedLoadDone);
        m_delayLoad.reset();
    }
    // The bindings are cleared last because the steps above still reach the model through them.
    m_invoker = nullptr;
    m_timers = nullptr;
    m_bound = CBound();
    m_connected = false;
}

// Load cycle -------------------------------------------------------------------------------

void CLoadAudioPluginAction::OnPluginPropertyChanged()
{
    // Read before the old plug-in goes, since the steps below may close its editor; at the end it
    // decides whether the new plug-in's editor opens.
    const bool editorShown = IsEditorShown();
    const IAudioPluginPropertyValue* value = SlotPluginValue(m_bound.constPluginProperty);
    CPluginHolder* holder = value != nullptr ? value->GetPluginHolder() : nullptr;
    // The same plug-in again needs no reload. With no holder on either side the method goes on, so
    // that a pending load that has now failed still updates the name and the error.
    if (holder != nullptr && holder == m_plugin)
    {
        return;
    }
    m_presetPath.clear();

    if (m_plugin != nullptr)
    {
        if (m_editorWindow != nullptr)
        {
            // An emptied slot loses its window and the stored position. For a replacement the
            // window stays and just its content goes, ready for the next editor.
            if (holder == nullptr)
            {
                DropEditorWindow();
                SetParamGesture(m_bound.hPosition, kNoEditorPosition);
                SetParamGesture(m_bound.vPosition, kNoEditorPosition);
                OnEditorClosed();
            }
            else
            {
                ClearEditorWindowContent();
            }
        }
        UnloadPlugin();
    }

    if (holder != nullptr)
    {
        // The slot's own reference, given back in UnloadPlugin. It keeps the old plug-in alive for
        // the unhooking after the property has moved on to another value.
        holder->AddRef();
        m_plugin = holder;
    }
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
    {
        if (m_bound.error != nullptr && m_bound.constPluginProperty != nullptr)
        {
            // The error is 1 when a value is present without a plug-in and no load is pending; an
            // empty slot and a load under way both give 0.
            m_bound.error->SetValue(value != nullptr && !SlotValueLoadPending(*value) ? 1.0 : 0.0);
        }
    }
    else
    {
        if (m_config.trackUndo)
        {
            HookStateTracking(*plugin, true);
            // This timer delivers changes the plug-in raises away from the model's thread, where
            // OnPluginStateChanged just leaves a flag.
            if (m_timers != nullptr && m_stateTimer == nullptr)
            {
                m_stateTimer = new Core::TCommand<CLoadAudioPluginAction>(
                    this, &CLoadAudioPluginAction::PassPendingStateChange);
                m_timers->AddTimer(kSlotTimerPeriodMs, m_stateTimer);
            }
        }
        if (m_bound.error != nullptr)
        {
            m_bound.error->SetValue(0.0);
        }
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        if (m_bound.bypass != nullptr && IsAlive() && processor != nullptr)
        {
            // On loading, the plug-in's own bypass state goes into the parameter, not the other
            // way round.
            SetParamGesture(m_bound.bypass, processor->IsBypassed() ? 1.0 : 0.0);
        }
        Core::IEventProvider* bypassEvent = processor != nullptr ? processor->GetBypassChangedEvent() : nullptr;
        if (bypassEvent != nullptr)
        {
            bypassEvent->AddListener(&m_pluginBypassChanged);
        }
        else if (m_bound.bypass != nullptr && m_timers != nullptr && m_bypassTimer == nullptr)
        {
            // A processor without a bypass event is polled instead. The command is on the heap,
            // and StopTimer sees to its deletion.
            m_bypassTimer =
                new Core::TCommand<CLoadAudioPluginAction>(this, &CLoadAudioPluginAction::PollPluginBypass);
            m_timers->AddTimer(kSlotTimerPeriodMs, m_bypassTimer);
        }
        // UnloadPlugin clears m_learnMode, so it is still set here only if the slot held no
        // plug-in before.
        if (m_learnMode)
        {
            StartParamLearning();
        }
        if (IsAlive())
        {
            RebuildMappedParameters();
        }
        else
        {
            ReleaseMappedParameters();
            m_mappingPending = true;
        }
    }

    UpdateNameDisplay();
    if (m_bound.loaded != nullptr)
    {
        m_bound.loaded->SetValue(plugin != nullptr ? 1.0 : 0.0);
    }
    // The editor reopens if it was showing before the change; otherwise a window kept from the
    // previous plug-in is closed.
    if (plugin != nullptr)
    {
        if (editorShown && m_bound.widget != nullptr)
        {
            OpenEditorWindow();
        }
        else if (m_editorWindow != nullptr)
        {
            CloseEditorNative();
        }
    }
}

// Attaches or detaches the three tracking commands through one code path, so that both touch the
// same events. This relies on the plug-in offering the same events and parameters at both times.
void CLoadAudioPluginAction::HookStateTracking(Plugin::IAudioPlugin& plugin, bool attach)
{
    auto hook = [attach](Core::IEventProvider& event, Core::ICommand& command) {
        if (attach)
        {
            event.AddListener(&command);
        }
        else
        {
            event.Disconnect(&command);
        }
    };
    Core::IEventProvider* changed = plugin.GetParamsChangedEvent();
    const Core::IConstCapture* capture = plugin.GetEditCapture();
    // One event for the whole plug-in is preferred, with the edit capture marking the gestures; if
    // either is missing, each parameter is hooked instead.
    if (changed != nullptr && capture != nullptr)
    {
        hook(*changed, m_stateChanged);
        hook(capture->GetCaptureEvent(), m_gestureBegin);
        hook(capture->GetReleaseEvent(), m_gestureEnd);
        return;
    }
    Plugin::IAudioProcessor* processor = plugin.GetAudioProcessor();
    if (processor == nullptr)
    {
        return;
    }
    Plugin::CParamObjects& params = processor->GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        const Plugin::CParamObject& param = params.GetAt(i);
        hook(param.GetCaptureEvent(), m_gestureBegin);
        // A change of a parameter that is not persistent is no change of state. Its gestures are
        // hooked all the same, which keeps begin and end paired.
        if (DataModel::IsPersistentByMetadata(&param.GetInfo()))
        {
            hook(param.GetValueChangedEvent(), m_stateChanged);
        }
        hook(param.GetReleaseEvent(), m_gestureEnd);
    }
}

// Clears the caller's pointer as well, since null is what OnPluginPropertyChanged tests before it
// starts a timer. The provider deletes the command when asked to with true; without a provider it
// is deleted here.
void CLoadAudioPluginAction::StopTimer(Core::ICommand*& timer)
{
    if (timer == nullptr)
    {
        return;
    }
    if (m_timers != nullptr)
    {
        m_timers->RemoveTimer(timer, true);
    }
    else
    {
        delete timer;
    }
    timer = nullptr;
}

// Takes away all that refers to the plug-in before the reference is released, because that release
// may be the last. It also copes with an empty slot, where the plug-in part is skipped.
void CLoadAudioPluginAction::UnloadPlugin()
{
    m_learnMode = false;
    StopParamLearning();
    ReleaseMappedParameters();
    DeleteGenericEditor();
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
    {
        // m_config.trackUndo has to be what it was at loading; if it was switched off in between,
        // the hooks and the timer would stay behind.
        if (m_config.trackUndo)
        {
            HookStateTracking(*plugin, false);
            StopTimer(m_stateTimer);
        }
        Plugin::IAudioProcessor* processor = plugin->GetAudioProcessor();
        if (Core::IEventProvider* bypassEvent = processor != nullptr ? processor->GetBypassChangedEvent() : nullptr)
        {
            bypassEvent->Disconnect(&m_pluginBypassChanged);
        }
        StopTimer(m_bypassTimer);
    }
    if (m_plugin != nullptr)
    {
        // Released here, on the GUI thread: the model's property still holds the
        // replaced value's reference until its purge, also on the GUI thread.
        m_plugin->Release();
        m_plugin = nullptr;
    }
    // A gesture cut off by the unload never reports its end. A depth left at 1 would turn the next
    // plug-in's outermost gesture into a nested one, which commits nothing.
    m_gestureDepth.store(0);
    m_pendingFlag.store(0);
}

// Makes the write a complete edit with capture and release. SyncBypassParam and PollPluginBypass
// set the value without one, as they follow the plug-in.
void CLoadAudioPluginAction::SetParamGesture(ICaptureParam* param, double value)
{
    if (param == nullptr)
    {
        return;
    }
    param->Capture();
    param->SetValue(value);
    param->Release();
}

void CLoadAudioPluginAction::SetStringGesture(ICaptureString* string, const char* text)
{
    if (string == nullptr)
    {
        return;
    }
    string->Capture();
    string->SetValue(text);
    string->Release();
}

void CLoadAudioPluginAction::UpdateNameDisplay()
{
    if (m_bound.name == nullptr)
    {
        return;
    }
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
    {
        std::string name = plugin->GetProductInfo().GetName();
        std::string prefix = m_config.displayPrefix;
        const char* custom = m_bound.customName != nullptr ? m_bound.customName->GetValue() : nullptr;
        // With the prefix "Slot 1: ", a custom name "Lead" shows as "Lead" and makes the title
        // prefix "Slot 1: Lead / ". Without it the product name is shown and the prefix stays as
        // configured.
        if (custom != nullptr && *custom != '\0')
        {
            name = custom;
            prefix += custom;
            prefix += " / ";
        }
        m_bound.name->SetValue(name.c_str());
        SetEditorTitlePrefix(prefix);
        return;
    }
    if (m_bound.constPluginProperty == nullptr)
    {
        return;
    }
    // A value without a plug-in is still loading or has failed; no value at all is an empty slot
    // and gets the configured text.
    if (const IAudioPluginPropertyValue* value = SlotPluginValue(m_bound.constPluginProperty))
    {
        m_bound.name->SetValue(SlotValueLoadPending(*value) ? "Loading..." : "Plug-In Missing!");
    }
    else
    {
        m_bound.name->SetValue(m_config.noPluginString.c_str());
    }
}

void CLoadAudioPluginAction::OnDelayedLoadDone()
{
    // The load cycle has already run through the property change; what is left
    // is to show the late plug-in's editor, or to say why it did not load.
    if (!IsEditorNativeOpen())
    {
        ShowEditorOrReportError(true, true);
    }
}

// Bypass -----------------------------------------------------------------------------------

void CLoadAudioPluginAction::OnBypassParamChanged()
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (processor != nullptr && m_bound.bypass != nullptr)
    {
        processor->SetBypass(m_bound.bypass->GetValue() != 0.0);
    }
}

void CLoadAudioPluginAction::OnPluginBypassChanged()
{
    if (m_invoker == nullptr)
    {
        return;
    }
    // The plug-in may raise its event on another thread, and the model's parameter is written on
    // the invoker's thread. m_syncBypass is a member, so it is posted with false and stays the
    // slot's.
    if (m_invoker->IsTargetThread())
    {
        SyncBypassParam();
    }
    else
    {
        m_invoker->Post(&m_syncBypass, false);
    }
}

void CLoadAudioPluginAction::SyncBypassParam()
{
    // Looked up anew because a posted call can arrive after the plug-in has been replaced or
    // unloaded.
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (m_bound.bypass != nullptr && IsAlive() && processor != nullptr)
    {
        m_bound.bypass->SetValue(processor->IsBypassed() ? 1.0 : 0.0);
    }
}

void CLoadAudioPluginAction::PollPluginBypass()
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (m_bound.bypass != nullptr && processor != nullptr)
    {
        m_bound.bypass->SetValue(processor->IsBypassed() ? 1.0 : 0.0);
    }
}

// State tracking ---------------------------------------------------------------------------

void CLoadAudioPluginAction::OnPluginGestureBegin()
{
    // fetch_add returns the depth from before, so only the outermost gesture clears the change
    // flag. A nested begin, from 1 to 2, keeps changes already noted.
    if (m_gestureDepth.fetch_add(1) == 0)
    {
        m_changeFlag.store(0);
    }
}

void CLoadAudioPluginAction::OnPluginStateChanged()
{
    // Two flags with separate uses: m_changeFlag notes that the gesture changed something and is
    // consumed by CommitPluginGesture, while m_pendingFlag marks a notification not yet given, so
    // a burst of changes leads to one.
    int expected = 0;
    m_changeFlag.compare_exchange_strong(expected, 1);
    // A failed exchange writes the value it found into expected, so it has to be set again before
    // the next one.
    expected = 0;
    if (!m_pendingFlag.compare_exchange_strong(expected, 1))
    {
        return;
    }
    if (m_invoker == nullptr || !m_invoker->IsTargetThread())
    {
        return; // the state-change timer passes it on
    }
    expected = 1;
    // The timer may have passed the change on already. Whoever turns the flag from 1 to 0
    // notifies, so the host hears of it once.
    if (m_pendingFlag.compare_exchange_strong(expected, 0) && m_hostNotifier != nullptr)
    {
        m_hostNotifier->Notify();
    }
}

void CLoadAudioPluginAction::PassPendingStateChange()
{
    int expected = 1;
    if (m_pendingFlag.compare_exchange_strong(expected, 0) && m_hostNotifier != nullptr)
    {
        m_hostNotifier->Notify();
    }
}

void CLoadAudioPluginAction::OnPluginGestureEnd()
{
    // fetch_sub returns the old depth: 2 gives 1, a nested end that returns below; 1 gives 0, the
    // outermost end. An end without a begin gives -1, is put back to 0 and still goes on to the
    // commit, where the change flag decides.
    const int depth = m_gestureDepth.fetch_sub(1) - 1;
    if (depth < 0)
    {
        m_gestureDepth.fetch_add(1);
    }
    else if (depth > 0)
    {
        return;
    }
    if (m_invoker == nullptr || !m_tracking)
    {
        return;
    }
    if (m_invoker->IsTargetThread())
    {
        CommitPluginGesture();
    }
    else
    {
        // Commits on the invoker's thread; the command is a member and is posted without handing
        // it over.
        m_invoker->Post(&m_commitGesture, false);
    }
}

void CLoadAudioPluginAction::CommitPluginGesture()
{
    int expected = 1;
    // Taking the flag lets a gesture without changes, or a second commit of the same one, do
    // nothing. Tracking is tested again because it may have been switched off since the post, and
    // the flag is used up even then.
    if (!m_changeFlag.compare_exchange_strong(expected, 0) || !m_tracking)
    {
        return;
    }
    // The host is notified under its own lock here, unlike the notifications for single state
    // changes, which do not take it.
    Core::CLockGuard guard(m_hostLock);
    if (m_hostNotifier != nullptr)
    {
        m_hostNotifier->Notify();
    }
}

void CLoadAudioPluginAction::OnTrackUndoParamChanged()
{
    if (m_bound.trackUndo != nullptr)
    {
        m_tracking = m_bound.trackUndo->GetValue() != 0.0;
    }
}

// Alive and mapping --------------------------------------------------------------------------

void CLoadAudioPluginAction::OnAliveChanged()
{
    const bool alive = IsAlive();
    if (m_editorWindow != nullptr && alive)
    {
        ShowEditorWindowForAlive();
    }
    SetMappedParametersActive(alive);
    // However often the mapping changed while the slot was not alive, it is rebuilt once, from its
    // current value. The flag is cleared first, so a postponement during the rebuild would not be
    // lost.
    if (m_mappingPending && alive)
    {
        m_mappingPending = false;
        RebuildMappedParameters();
    }
}

void CLoadAudioPluginAction::OnParamMappingChanged()
{
    // The same rule as in Connect: at alive 0 the old mapping is released at once and the new one
    // waits for OnAliveChanged, while a missing parameter does not hold it back.
    if (m_bound.alive != nullptr && m_bound.alive->GetValue() == 0.0)
    {
        ReleaseMappedParameters();
        m_mappingPending = true;
    }
    else
    {
        RebuildMappedParameters();
    }
}

} // namespace Orvel::Audio::PluginHost
