/*
 * Presents a model built around a processing core as a plug-in with host parameters, presets, an
 * editor and block processing. The constructor gives each model parameter a parameter object and a
 * host adapter, inputs first and outputs after, then connects them to the model. Remap sizes the
 * channel maps to the core's current configuration. Process gathers MIDI, points the maps at the
 * host's streams, lets the bridge prepare the core's inputs and runs the core or skips it at rest.
 * Output values return to the parameters when a synchronisation is due. Parameter 0 is the bypass
 * switch throughout.
 */
#include "plugin/builtin/AudioPluginFromCore.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/MIDIEventsSort.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/processing/ProcessingWake.h"

#include <algorithm>

namespace Orvel::Audio::Plugin
{

using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::IConstParamInfo;

namespace
{

constexpr std::size_t kMIDIEventsCapacity = 4096;
// Host inputs all below this magnitude make a silent block.
constexpr float kSilenceThreshold = 1e-10f;

} // namespace

// CParamAdapter ---------------------------------------------------------------------------------

void CParamAdapter::Bind(CParamObject* param)
{
    // The old parameter is disconnected first, so the listener follows one parameter at a time.
    // Binding to null only detaches, which the destructor relies on.
    if (m_param != nullptr)
        m_param->GetValueChangedEvent().Disconnect(&m_listener);
    m_param = param;
    if (m_param != nullptr)
        m_param->GetValueChangedEvent().AddListener(&m_listener);
}

void CParamAdapter::SetValueFromHost(double value)
{
    // While the count is above 0, OnParamChanged stays quiet, so a notification raised inside
    // SetValue does not echo the host's own write back to it. A count rather than a flag keeps the
    // guard up until the last of several overlapping writes has finished.
    m_echoGuard.fetch_add(1);
    SetValue(value);
    m_echoGuard.fetch_sub(1);
}

void CParamAdapter::OnParamChanged()
{
    if (m_echoGuard.load() <= 0)
        m_changed.Notify();
}

// The block's MIDI events as the core reads them.
class CAudioPluginFromCore::CEventsView : public virtual Core::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    // Refers to the vector instead of copying it, so the one view made at construction shows
    // whatever events the current block has gathered.
    explicit CEventsView(const std::vector<MIDI::CMIDIEvent>& events) : m_events(events) {}
    int GetCount() const override { return static_cast<int>(m_events.size()); }
    const MIDI::IConstMIDIEvent& GetAt(int index) const override
    {
        return m_events[static_cast<std::size_t>(index)];
    }

private:
    const std::vector<MIDI::CMIDIEvent>& m_events;
};

// Construction and teardown -------------------------------------------------------------------

CAudioPluginFromCore::CAudioPluginFromCore(std::unique_ptr<CAudioPluginInternalsBase> model)
    : m_model(std::move(model)), m_inputCount(m_model->GetInputParamInfos().GetCount()),
      m_outputCount(m_model->GetOutputParamInfos().GetCount()), m_inputsView(m_params, 0, m_inputCount),
      m_outputsView(m_params, m_inputCount, m_outputCount),
      m_adaptersView(m_adapters, 0, m_inputCount + m_outputCount),
      m_midiEventsView(std::make_unique<CEventsView>(m_midiEvents))
{
    m_settings.loadInitialPreset = false;
    const int count = m_inputCount + m_outputCount;
    // The views in the initialiser list were made over m_params while it was still empty; it must
    // be filled before ConnectProcessor hands them to the model.
    m_params.reserve(static_cast<std::size_t>(count));
    m_adapters.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // With 10 inputs and 3 outputs, i = 12 takes the description of output 2.
        const IConstParamInfo& info = i < m_inputCount
                                          ? m_model->GetInputParamInfos().GetAt(i)
                                          : m_model->GetOutputParamInfos().GetAt(i - m_inputCount);
        // Inputs share the model's inputs lock (a state change holds it); outputs have their own.
        Core::ILock* lock = i < m_inputCount
                                ? static_cast<Core::ILock*>(&m_model->GetBridge().GetInputsLock())
                                : static_cast<Core::ILock*>(&m_outputParamsLock);
        auto param = std::make_unique<CMTCaptureParam>(lock);
        param->GetWritableInfo().CopyFromKeepingUserData(info);
        param->GetWritableInfo().AttachUserData(
            const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetUserData()), false);
        // Set before any adapter or listener is attached, so the default reaches nobody as a
        // change.
        param->SetValue(info.GetDefault());
        m_params.push_back(std::move(param));
    }
    for (int i = 0; i < count; ++i)
    {
        m_adapters.push_back(std::make_unique<CParamAdapter>());
        m_adapters.back()->Bind(m_params[static_cast<std::size_t>(i)].get());
    }

    CMTInputStrings& strings = m_model->GetBridge().GetInputStrings();
    for (int i = 0; i < strings.GetCount(); ++i)
        m_strings.push_back(std::make_unique<CInputStringView>(strings.GetElement(i)));

    m_model->ConnectProcessor(m_inputsView, m_outputsView, nullptr, &m_outputCopyCommand);
    if (IPluginGUI* gui = m_model->GetGUI())
        m_editor = std::make_unique<CPluginEditor>(*gui);
    m_model->GetPresetsService().LoadInitialPreset();

    // Needs a model with at least one parameter, as the first is taken for the bypass.
    m_params[0]->GetValueChangedEvent().AddListener(&m_bypassCommand);
    // The initial preset was loaded before this listener was attached, so the flag is brought into
    // step by hand.
    OnBypassParam();
    m_model->GetProcessingResetEvent().AddListener(&m_remapCommand);
    // Blocks of up to this many gathered events need no reallocation during processing; the clear
    // at the end of Process keeps the capacity.
    m_midiEvents.reserve(kMIDIEventsCapacity);
}

CAudioPluginFromCore::~CAudioPluginFromCore()
{
    m_params[0]->GetValueChangedEvent().Disconnect(&m_bypassCommand);
    m_model->GetProcessingResetEvent().Disconnect(&m_remapCommand);
    // The editor forwards to the model's GUI: it goes before the model.
    m_editor.reset();
    m_model->Close();
    // The order matters from here on. Adapters still listen to the parameters and must let go
    // before those are destroyed. The input parameters were given the model's inputs lock and the
    // string views refer to the model's elements, so both go before the model.
    for (auto& adapter : m_adapters)
        adapter->Bind(nullptr);
    m_adapters.clear();
    m_params.clear();
    m_strings.clear();
    m_model.reset();
}

// Queries ----------------------------------------------------------------------------------------

const DataModel::Objects::IConstProductInfo& CAudioPluginFromCore::GetProductInfo() const
{
    return m_model->GetProductInfo();
}

// Like the two queries below, this is answered by the core itself, so the model must have one.
const DSP::IProcessInfo& CAudioPluginFromCore::GetProcessInfo() const
{
    return m_model->GetCore()->GetProcessInfo();
}

const DSP::IIOConfiguration& CAudioPluginFromCore::GetCurrentIOConfiguration() const
{
    return m_model->GetCore()->GetCurrentIOConfiguration();
}

int CAudioPluginFromCore::GetTailSize() const
{
    return m_model->GetCore()->GetTailSize();
}

const Core::IConstVector<IPreset>* CAudioPluginFromCore::GetFactoryPresets()
{
    return &m_model->GetFactoryPresets();
}

// Parameters and bypass ----------------------------------------------------------------------------

void CAudioPluginFromCore::SetParamValue(int index, double value)
{
    // The index runs over inputs and then outputs; a value outside that range is ignored.
    if (index < 0 || index >= static_cast<int>(m_adapters.size()))
        return;
    m_adapters[static_cast<std::size_t>(index)]->SetValueFromHost(value);
}

void CAudioPluginFromCore::OnBypassParam()
{
    const bool bypassed = m_params[0]->GetValue() > 0.5;
    // The exchange returns the previous state, so the event fires only when the state flips: a
    // move from 0.7 to 0.9 stays bypassed and notifies nobody.
    if (m_bypassed.exchange(bypassed) != bypassed)
        m_bypassChanged.Notify();
}

void CAudioPluginFromCore::SetBypass(bool bypass)
{
    // Writing the parameter runs the listener, which updates the flag and fires the event.
    m_params[0]->SetValue(bypass ? 1.0 : 0.0);
    // If the listener already ran, this call finds the flag up to date and fires nothing more.
    OnBypassParam();
}

void CAudioPluginFromCore::CopyOutputParams()
{
    DSP::IFilter* core = m_model->GetCore();
    if (core == nullptr)
        return;
    const Core::IConstValueVector<double>& values = core->GetOutputParamsValues();
    // The smallest of three counts limits the copy: the core's parameters, its values and the
    // model's outputs. With 10 inputs, value 2 lands in m_params[12]; outputs the core does not
    // supply keep their last value.
    const int count = std::min(core->GetOutputParams().GetCount(), values.GetCount());
    for (int i = 0; i < count && i < m_outputCount; ++i)
        m_params[static_cast<std::size_t>(m_inputCount + i)]->SetValue(values.GetAt(i));
}

// Initialisation -------------------------------------------------------------------------------------

void CAudioPluginFromCore::Init(double sampleRate, const CAudioInitSettings& settings)
{
    m_settings = settings;
    // Only the stored copy drops the initial preset; the model receives the caller's settings
    // unchanged.
    m_settings.loadInitialPreset = false;
    m_model->InitProcessing(sampleRate, settings);
    CCoreProcessingBridge& bridge = m_model->GetBridge();
    bridge.BeginProcessTiming();
    Remap();
    // The core refreshes its output values before CopyOutputParams reads them, so the parameters
    // show its state before the first block.
    if (DSP::IFilter* core = m_model->GetCore())
        core->UpdateOutputParams();
    CopyOutputParams();
    // A synchronisation that reports failure is recorded as pending.
    bridge.SetOutputSyncPending(!bridge.SyncCoreOutputs(false));
    bridge.EndProcessTiming(0);
}

void CAudioPluginFromCore::Remap()
{
    DSP::IFilter* core = m_model->GetCore();
    if (core == nullptr)
        return;
    const DSP::IIOConfiguration& configuration = core->GetCurrentIOConfiguration();
    const int inputs = configuration.GetInputs().GetCount();
    const int outputs = configuration.GetOutputs().GetCount();
    m_inputMap.GetItems().SetCount(inputs, false);
    m_outputMap.GetItems().SetCount(outputs, false);
    // Every output channel gets a spare buffer, so that a block bringing fewer
    // streams than announced still has somewhere to write each channel.
    m_spareOutputs.GetVector().SetCount(outputs, false);
    m_silence.SetCount(inputs);
    // A negative maximum leaves the buffers unsized here; MapOutputs sets them to the length of
    // each block anyway.
    if (m_settings.maxBlockSize >= 0)
        for (int i = 0; i < outputs; ++i)
            m_spareOutputs.GetVector()[i].SetSamplesCount(m_settings.maxBlockSize, false);
}

void CAudioPluginFromCore::Start()
{
    m_model->SetSuspended(false);
    if (DSP::IFilter* core = m_model->GetCore())
    {
        CCoreProcessingBridge& bridge = m_model->GetBridge();
        core->UpdateOutputParams();
        CopyOutputParams();
        bridge.SetOutputSyncPending(!bridge.SyncCoreOutputs(false));
    }
}

void CAudioPluginFromCore::Reset()
{
    // Ends a rest: Process puts the wake count into the key that RunCore compares, so the next
    // quiet block runs the core again.
    DSP::NoteProcessingWake();
    if (DSP::IFilter* core = m_model->GetCore())
    {
        // Not while the idle watchdog works on the core.
        Core::CLockGuard guard(m_model->GetBridge().GetProcessLock());
        core->Reset();
    }
    // The guard ended with the block above, so this function no longer holds the process lock
    // during the idle work.
    m_model->RunCoreIdle();
}

// Processing -----------------------------------------------------------------------------------------

void CAudioPluginFromCore::MapInputs(const CAudioProcessData& block)
{
    const int entries = m_inputMap.GetCount();
    m_silence.SetCount(entries);
    m_silence.SetSamplesCount(block.sampleCount);
    // If the core expects 4 inputs and the host brings 2, entries 0 and 1 read the host's streams
    // and entries 2 and 3 read silent channels 0 and 1. Host streams beyond the core's count are
    // left unmapped.
    const int host = block.inputs != nullptr ? std::min(block.inputs->GetCount(), entries) : 0;
    auto& items = m_inputMap.GetItems();
    for (int i = 0; i < entries; ++i)
    {
        if (i < host)
            items[i] = {block.inputs, i};
        else
            items[i] = {&m_silence, i - host};
    }
}

void CAudioPluginFromCore::MapOutputs(const CAudioProcessData& block)
{
    const int entries = m_outputMap.GetCount();
    const int samples = block.sampleCount;
    // Resized only when the block length differs from the one the buffer already has.
    for (int i = 0; i < m_spareOutputs.GetCount(); ++i)
        if (m_spareOutputs.GetVector()[i].GetSamplesCount() != samples)
            m_spareOutputs.GetVector()[i].SetSamplesCount(samples, false);
    // Split as in MapInputs; what the core writes to entries past the host's streams lands in
    // spare buffers and goes no further.
    const int host = block.outputs != nullptr ? std::min(block.outputs->GetCount(), entries) : 0;
    auto& items = m_outputMap.GetItems();
    for (int i = 0; i < entries; ++i)
    {
        if (i < host)
            items[i] = {block.outputs, i};
        else
            items[i] = {&m_spareOutputs, i - host};
    }
}

// Answers true when the core was skipped. Suppose a quiet block with wake count 7 produces
// nothing: its key is kept, and the next quiet block with the same key only clears the outputs. A
// count of 8 or a toggled bypass makes the keys differ and the core runs. A wake during the block
// has the same effect, because the kept key still carries the count read at its start.
bool CAudioPluginFromCore::RunCore(DSP::CAudioBlock& block, bool silent, bool quiet, const SRestKey& key)
{
    if (quiet && m_rest == key)
    {
        // At rest: the core produced nothing from the last such block, and
        // nothing that could make it produce anything has happened since.
        DSP::ClearAudioStreams(*block.outputs, block.sampleCount);
        return true;
    }
    DSP::CFilterBypassManager& bypass = m_model->GetBridge().GetBypassManager();
    // Process reports nothing about its output, so a block with audible input counts as having
    // produced something and cannot start a rest.
    bool produced = true;
    if (silent)
        produced = bypass.ProcessSilentInput(block);
    else
        bypass.Process(block);
    // Any block that fails one of these conditions also forgets an earlier rest.
    m_rest = quiet && !produced && bypass.IsPassingThrough() ? key : SRestKey{};
    return false;
}

void CAudioPluginFromCore::Process(CAudioProcessData& caller)
{
    CCoreProcessingBridge& bridge = m_model->GetBridge();
    CMIDIControlProcessor& midi = m_model->GetMIDIProcessor();
    DSP::IFilter* core = m_model->GetCore();
    const int samples = std::max(caller.sampleCount, 0);
    // Works on a copy, so replacing the queue, the events and the changes below leaves the host's
    // structure as it was.
    CAudioProcessData local = caller;

    // Read before anything of the block is taken: a change from here on ends a rest.
    const std::uint64_t wakes = DSP::GetProcessingWakeCount();
    bridge.BeginProcessTiming();
    if (core == nullptr)
    {
        // Closes the timing begun above, with no samples processed.
        bridge.EndProcessTiming(0);
        return;
    }

    // Events queued in the model for later blocks join this block's events when
    // due, unless the host keeps such a queue itself; the core queues into the
    // model's buffer then.
    if (caller.delayedMidiInput == nullptr)
    {
        local.delayedMidiInput = &m_model->GetQueuedMIDITarget();
        if (m_model->TakeQueuedMIDIEvents(m_midiEvents, samples))
        {
            // The host's events are appended to the queued ones, so the list must be sorted before
            // the core reads it. When nothing is due, the host's own list is used directly and
            // nothing is copied.
            if (caller.midiInput != nullptr)
                for (int i = 0; i < caller.midiInput->GetCount(); ++i)
                    m_midiEvents.emplace_back(caller.midiInput->GetAt(i));
            MIDI::SortMIDIEvents(m_midiEvents.data(), static_cast<int>(m_midiEvents.size()));
            local.midiInput = m_midiEventsView.get();
        }
    }
    if (local.midiInput != nullptr)
    {
        bool parsed = false;
        // The call stands before the `||` so that each event is processed; the other way round,
        // events after the first parsed one would be skipped. The message is published at most
        // once per block.
        for (int i = 0; i < local.midiInput->GetCount(); ++i)
            parsed = midi.ProcessMIDIInputEvent(local.midiInput->GetAt(i), m_lastMessage) || parsed;
        if (parsed)
            m_model->PublishLastMIDIMessage(m_lastMessage);
    }
    midi.AdvanceMIDIEditTimeouts(samples);

    // Read once, so the bypass manager and the rest key agree even if the parameter changes during
    // the block.
    const bool bypassed = m_params[0]->GetValue() > 0.5;
    bridge.GetBypassManager().SetBypass(bypassed);

    // A block without inputs counts as silent. Otherwise only streams the core will be given are
    // tested, and the first audible one ends the search.
    bool silent = true;
    if (caller.inputs != nullptr)
    {
        const int n = std::min(caller.inputs->GetCount(), m_inputMap.GetCount());
        for (int i = 0; i < n && silent; ++i)
            silent = DSP::IsStreamBelowThreshold(caller.inputs->GetAt(i), kSilenceThreshold);
    }
    MapInputs(caller);
    local.displayFlag = m_model->IsConnected() ? 1 : 0;
    MapOutputs(caller);

    DSP::CFilterPropertiesVariations* changes = bridge.PrepareCoreInputs(samples);
    // Changes supplied by the host take precedence over the bridge's. `changes` is kept apart
    // because the bridge's set is committed after the block in either case.
    if (local.inputChanges == nullptr)
        local.inputChanges = changes;
    const bool handedOver = m_model->HandOverLoadedCoreState();

    DSP::CAudioBlock block;
    block.inputs = &m_inputMap;
    block.outputs = &m_outputMap;
    block.sampleCount = samples;
    block.variations = local.inputChanges;
    block.midiInput = local.midiInput;
    block.midiOutput = local.midiOutput;
    block.transport = local.transport;
    block.request = local.displayFlag;
    block.delayedMidiInput = local.delayedMidiInput;
    block.offline = local.offline;
    // Each of these rules out a rest: audible input, changes from the bridge, a newly handed over
    // state, offline processing or a MIDI event.
    const bool quiet = silent && changes == nullptr && !handedOver && !block.offline &&
                       (local.midiInput == nullptr || local.midiInput->GetCount() == 0);
    bridge.NoteBlockRest(RunCore(block, silent, quiet, SRestKey{true, wakes, bypassed}));

    bridge.EndProcessBlock(samples);
    midi.AdvanceMIDIEditTimeouts(samples);
    // Committed only after the core has run, since the block may refer to these changes.
    if (changes != nullptr)
        changes->CommitBlock(true);
    m_model->RunCoreIdle();

    if (caller.midiOutput != nullptr)
    {
        midi.SendInputParamsMIDI(*caller.midiOutput);
        if (midi.IsProgramChangeOutputActive())
        {
            MIDI::CMIDIEvent event;
            // For each kind, j counts up until no further message is made; the event is refilled
            // by each call and passed on before the next.
            for (int kind = 0; kind < 3; ++kind)
                for (int j = 0; midi.MakeProgramChangeMessage(kind, event, j); ++j)
                    caller.midiOutput->AddEvent(event);
        }
    }

    DSP::IOutputDataSync& sync = bridge.GetOutputDataSync();
    if (sync.IsSyncDue())
    {
        sync.ResetCounter(false);
        core->UpdateOutputParams();
        CopyOutputParams();
        bridge.SetOutputSyncPending(!bridge.SyncCoreOutputs(false));
        // Sent only in blocks where a synchronisation was due, so output parameter MIDI follows
        // the refresh rate and not the block rate.
        if (caller.midiOutput != nullptr)
            midi.SendOutputParamsMIDI(*caller.midiOutput, core->GetOutputParamsValues());
    }

    // Left until the end because the core may read this vector through the events view during the
    // block.
    m_midiEvents.clear();
    bridge.EndProcessTiming(samples);
}

} // namespace Orvel::Audio::Plugin
