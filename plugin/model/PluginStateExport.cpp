/*
 * Publishes a plug-in's live state to a skin model as named objects such as "dsp.latency" or
 * "midi.input0.cc". ExportPluginState packs the model, filter, timers and polling flag into one
 * SExport and passes it through five exporters. Single values get a wrapper over a getter, and a
 * setter if writable, with a timer proxy on top; collection items get a proxy directly. The
 * wrappers and proxies work on the plug-in's own objects, so those have to outlive them. The row
 * helpers ask the filter before they allocate, so a row the skin does not use costs nothing.
 */
#include "plugin/model/PluginStateExport.h"

#include <limits>
#include <string>

#include "core/objects/DynamicObject.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/persistence/MetadataItems.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/CaptureObjectTimerProxy.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/midi/MIDIController.h"
#include "skin/model/ModelServices.h"
#include "skin/model/SkinModel.h"
#include "plugin/model/PluginWrapperInstances.h"

namespace Orvel::Audio::Plugin
{

namespace
{

using namespace DataModel;
using namespace DataModel::Objects;
using AppEngine::ISkinModel;
using AppEngine::ISkinModelExposure;

constexpr int kBoolean = 0;
constexpr int kInteger = 1;
constexpr int kReal = 2;
// Stands for "no upper limit" where the source gives none, as for the sample rate; kIntMax does
// the same for whole numbers such as the latency.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kIntMax = std::numeric_limits<int>::max();

struct SExport
{
    ISkinModel& model;
    ISkinModelExposure* filter;
    System::ITimerProvider& timers;
    // Forces polling for parameter rows; a row marked as polled does so even when this is false.
    bool polling;

    // No filter means that every id is accepted. The row helpers ask before they allocate, so a
    // refused id leaves no wrapper or proxy behind.
    bool Accepts(const std::string& id) const { return filter == nullptr || filter->IsExposed(id.c_str()); }
};

CParamInfo Description(int type, double min, double max, double defaultValue, const char* name,
                       const char* unit = nullptr, IParamValueToText* converter = nullptr)
{
    return CParamInfo(type, min, max, defaultValue, name, unit, nullptr, converter);
}

IParamValueToText* WholeNumbers()
{
    return new CParamValueToText("%.0f", false, "{value}");
}

// Texts are split at ";" and numbered from firstValue: Items("Paused;Playing", 0) gives 0 for
// "Paused" and 1 for "Playing".
IParamValueToText* Items(const char* items, int firstValue)
{
    return new CEnumToText(items, firstValue, false);
}

// A read-only row: a wrapper over the owner's getter (and change event, when
// it has one) behind a timer proxy.
template <class Owner, class C, class V>
void AddReadOnlyRow(SExport& e, const char* id, Owner* owner, V (C::*getter)() const,
                    Core::IEventProvider* event, const CParamInfo& info, bool polled = false)
{
    // A plug-in that lacks the value passes null, and the row is silently left out.
    if (owner == nullptr || !e.Accepts(id))
        return;
    auto* wrapper =
        new TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, V>(owner, getter, event);
    wrapper->GetWritableInfo() = info;
    // Only the proxy is added under the id, so the wrapper behind it is handed to the model
    // separately; the proxy refers to it and needs it for as long as it lives.
    AppEngine::AdoptConstCaptureObject(e.model, wrapper);
    auto* proxy = new CConstCaptureParamTimerProxy(*wrapper, e.timers);
    // Either reason is enough: the source has no event to wait for, or the whole export asked for
    // polling.
    proxy->SetPolling(polled || e.polling);
    e.model.AddObject(id, static_cast<IConstCaptureParamTimerProxy*>(proxy), e.filter, 1);
}

// A writable row: the same with the owner's setter. Answers the proxy, or
// null when nothing was made.
template <class Owner, class C, class V, class D, class S>
CCaptureParamTimerProxy*
AddWritableRow(SExport& e, const std::string& id, Owner* owner, V (C::*getter)() const, void (D::*setter)(S),
               Core::IEventProvider* event, const CParamInfo& info, bool polled = false)
{
    if (owner == nullptr || !e.Accepts(id))
        return nullptr;
    // The setter's class and argument type are deduced apart from the getter's, so the two may
    // come from different bases of Owner or differ in type.
    auto* wrapper =
        new TCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, V, DataModel::TWrapperSetType<V>>(owner, getter,
                                                                                                     setter, event);
    wrapper->GetWritableInfo() = info;
    AppEngine::AdoptCaptureObject(e.model, wrapper);
    auto* proxy = new CCaptureParamTimerProxy(*wrapper, e.timers);
    proxy->SetPolling(polled || e.polling);
    e.model.AddObject(id.c_str(), static_cast<ICaptureParamTimerProxy*>(proxy), e.filter, 1);
    return proxy;
}

// "Auto", then each alternative configuration: its name with the channel
// counts in parentheses, or the counts alone.
std::string IOConfigurationItems(const DSP::IProcessInfo& process)
{
    // Two alternatives, "Stereo" with 2 in and 2 out and an unnamed one with 1 in and 2 out, give
    // "Auto;Stereo (2 in-2 out);1 in-2 out".
    std::string items = "Auto";
    const Core::IVector<DSP::IIOConfiguration>& alternatives = process.GetAlternativeConfigurations();
    for (int k = 0; k < alternatives.GetCount(); ++k)
    {
        const DSP::IIOConfiguration& configuration = alternatives.GetAt(k);
        const std::string channels = std::to_string(configuration.GetInputs().GetCount()) + " in-" +
                                     std::to_string(configuration.GetOutputs().GetCount()) + " out";
        const char* name = configuration.GetName();
        items += ";";
        items += name != nullptr && *name != 0 ? std::string(name) + " (" + channels + ")" : channels;
    }
    return items;
}

// The largest bus count of the main and every alternative configuration.
int LargestBusCount(const DSP::IProcessInfo& process, bool inputs)
{
    // The process info is itself passed as a configuration for the main layout, so one lambda
    // serves both it and its alternatives.
    auto count = [inputs](const DSP::IIOConfiguration& configuration)
    { return (inputs ? configuration.GetInputBuses() : configuration.GetOutputBuses()).GetCount(); };
    // Starts from the main configuration, so an empty list of alternatives needs no special case.
    // With 1 main bus and alternatives of 2 and 1 the answer is 2.
    int largest = count(process);
    const Core::IVector<DSP::IIOConfiguration>& alternatives = process.GetAlternativeConfigurations();
    for (int k = 0; k < alternatives.GetCount(); ++k)
        largest = std::max(largest, count(alternatives.GetAt(k)));
    return largest;
}

void ExportProcessingRows(SExport& e, const IPluginGUIConnections& c)
{
    using IntValue = Core::TIConstValue<int>;
    using RealValue = Core::TIConstValue<double>;
    // Arguments are evaluated before AddReadOnlyRow can test its owner, so a missing source must
    // give a null event here instead of being dereferenced.
    auto eventOf = [](Core::IValueChangedEventProvider* source)
    { return source != nullptr ? &source->GetValueChangedEvent() : nullptr; };
    const DSP::IProcessInfo* process = c.GetProcessInfo();

    AddReadOnlyRow(e, "dsp.sample_rate", c.GetSampleRate(), &RealValue::GetValue, eventOf(c.GetSampleRate()),
                   Description(kReal, 0.0, kLargest, 0.0, "Sample Rate", "Hz"));
    AddReadOnlyRow(e, "dsp.max_block_size", c.GetMaxBlockSize(), &RealValue::GetValue,
                   eventOf(c.GetMaxBlockSize()),
                   Description(kReal, 0.0, kLargest, 0.0, "Max Block Size", "samples"));
    // The row needs the process info for its list of names; without it the row is left out even if
    // the plug-in has an index.
    if (process != nullptr)
    {
        const std::string items = IOConfigurationItems(*process);
        const int alternatives = process->GetAlternativeConfigurations().GetCount();
        // Index -1 is "Auto" and 0 the first alternative, so the range ends at the count minus
        // one: 3 alternatives give -1 to 2. With no alternatives the range is just -1.
        AddWritableRow(e, "dsp.audio_io_configuration", c.GetIOConfigurationIndex(),
                       &Core::TIValue<int>::GetValue, &Core::TIValue<int>::SetValue,
                       eventOf(c.GetIOConfigurationIndex()),
                       Description(kInteger, -1.0, alternatives - 1.0, -1.0, "DSP Audio I/O Config", nullptr,
                                   Items(items.c_str(), -1)));
    }
    // These counts only set the top of each range. Without process info kIntMax leaves the range
    // open, and the rows themselves are still made.
    const double inputs = process != nullptr ? process->GetInputs().GetCount() : kIntMax;
    const double outputs = process != nullptr ? process->GetOutputs().GetCount() : kIntMax;
    const double inputBuses = process != nullptr ? LargestBusCount(*process, true) : kIntMax;
    const double outputBuses = process != nullptr ? LargestBusCount(*process, false) : kIntMax;
    AddReadOnlyRow(e, "dsp.connected_inputs_count", c.GetConnectedInputsCount(), &IntValue::GetValue,
                   eventOf(c.GetConnectedInputsCount()),
                   Description(kInteger, 0.0, inputs, 0.0, "Connected Audio Inputs"));
    AddReadOnlyRow(e, "dsp.connected_outputs_count", c.GetConnectedOutputsCount(), &IntValue::GetValue,
                   eventOf(c.GetConnectedOutputsCount()),
                   Description(kInteger, 0.0, outputs, 0.0, "Connected Audio Outputs"));
    AddReadOnlyRow(e, "dsp.input_busses_count", c.GetInputBusesCount(), &IntValue::GetValue,
                   eventOf(c.GetInputBusesCount()),
                   Description(kInteger, 0.0, inputBuses, 0.0, "Audio Input Busses"));
    AddReadOnlyRow(e, "dsp.output_busses_count", c.GetOutputBusesCount(), &IntValue::GetValue,
                   eventOf(c.GetOutputBusesCount()),
                   Description(kInteger, 0.0, outputBuses, 0.0, "Audio Output Busses"));
    AddReadOnlyRow(e, "dsp.latency", c.GetLatency(), &IntValue::GetValue, eventOf(c.GetLatency()),
                   Description(kInteger, 0.0, kIntMax, 0.0, "Latency", "spl", WholeNumbers()));
}

// The filter is asked before the factory is made to create anything, and a factory that answers
// null adds nothing. The object goes in as it is, without a timer proxy.
void ExportDSPState(SExport& e, const IPluginGUIConnections& c)
{
    ICustomPropertyFactory* factory = c.GetDSPStateFactory();
    if (factory == nullptr || !e.Accepts("dsp.state"))
        return;
    if (ICaptureCustomProperty* state = factory->CreateCustomProperty())
        e.model.AddObject("dsp.state", state, e.filter, 1);
}

// Rows depend on what the plug-in has: no engine drops the running, sync and transport rows; an
// engine without a transport drops just the transport's own; the CPU meter is looked up apart from
// both.
void ExportEngineRows(SExport& e, const IPluginGUIConnections& c)
{
    using E = IAudioEngineControl;
    using T = ITransportControl;
    if (E* engine = c.GetEngineControl())
    {
        AddReadOnlyRow(e, "dsp.running", engine, &E::IsRunning, &engine->GetRunningChangedEvent(),
                       Description(kBoolean, 0.0, 1.0, 0.0, "DSP Running"));
        // One event serves all four sync rows, so a change to one setting notifies the rows of the
        // others too.
        Core::IEventProvider* sync = &engine->GetSyncSettingsChangedEvent();
        AddWritableRow(e, "dsp.transport.mtc_sync", engine, &E::GetMTCSync, &E::SetMTCSync, sync,
                       Description(kBoolean, 0.0, 1.0, 0.0, "MTC Sync"));
        AddWritableRow(e, "dsp.transport.midiclock_sync", engine, &E::GetMIDIClockSync, &E::SetMIDIClockSync,
                       sync, Description(kBoolean, 0.0, 1.0, 0.0, "MIDI Clock Sync"));
        AddWritableRow(e, "dsp.transport.mtc_output", engine, &E::GetMTCSend, &E::SetMTCSend, sync,
                       Description(kBoolean, 0.0, 1.0, 0.0, "MTC Output"));
        AddWritableRow(e, "dsp.transport.midiclock_output", engine, &E::GetMIDIClockSend,
                       &E::SetMIDIClockSend, sync, Description(kBoolean, 0.0, 1.0, 0.0, "MIDI Clock Output"));
        // The sync rows above share the "dsp.transport." prefix but belong to the engine, so they
        // are exported even when this is null.
        if (T* transport = engine->GetTransportControl())
        {
            AddWritableRow(e, "dsp.transport.playing", transport, &T::IsPlaying, &T::SetPlaying,
                           &transport->GetPlayingChangedEvent(),
                           Description(kBoolean, 0.0, 1.0, 0.0, "Play", nullptr, Items("Paused;Playing", 0)));
            AddWritableRow(
                e, "dsp.transport.recording", transport, &T::IsRecording, &T::SetRecording,
                &transport->GetRecordingChangedEvent(),
                Description(kBoolean, 0.0, 1.0, 0.0, "Record", nullptr, Items("Off;Recording", 0)));
            AddWritableRow(
                e, "dsp.transport.record_on_play", transport, &T::IsRecordOnPlay, &T::SetRecordOnPlay,
                &transport->GetRecordOnPlayChangedEvent(),
                Description(kBoolean, 0.0, 1.0, 0.0, "Record On Play", nullptr, Items("Off;On", 0)));
            // The position fires no event: its proxy polls.
            AddWritableRow(e, "dsp.transport.position", transport, &T::GetPosition, &T::SetPosition, nullptr,
                           Description(kInteger, 0.0, kLargest, 0.0, "Position", "spl"), true);
            AddWritableRow(e, "dsp.transport.bpm", transport, &T::GetTempo, &T::SetTempo,
                           &transport->GetTempoChangedEvent(),
                           Description(kInteger, 1.0, 400.0, 100.0, "BPM", "bpm"));
            // Top and bottom share one event, so each row is also notified when the other half
            // changes.
            Core::IEventProvider* signature = &transport->GetTimeSignatureChangedEvent();
            AddWritableRow(e, "dsp.transport.timesig.top", transport, &T::GetTimeSigTop, &T::SetTimeSigTop,
                           signature, Description(kInteger, 1.0, 32.0, 0.0, "Time Signature Top"));
            AddWritableRow(e, "dsp.transport.timesig.bottom", transport, &T::GetTimeSigBottom,
                           &T::SetTimeSigBottom, signature,
                           Description(kInteger, 1.0, 32.0, 0.0, "Time Signature Bottom"));
        }
    }
    if (ICpuMeter* meter = c.GetCpuMeter())
    {
        // The meter fires no event: both proxies poll.
        AddReadOnlyRow(e, "dsp.load", meter, &ICpuMeter::GetAverageLoad, nullptr,
                       Description(kReal, 0.0, 4.0, 0.0, "DSP Load"), true);
        AddReadOnlyRow(e, "dsp.max_load", meter, &ICpuMeter::GetPeakLoad, nullptr,
                       Description(kReal, 0.0, 4.0, 0.0, "Max DSP Load"), true);
    }
}

// "<id>.paused": a writable boolean over the proxy's pause state.
template <class Proxy>
void AddPauseSwitch(SExport& e, const std::string& id, Proxy* proxy)
{
    // For "dsp.input0" this is "dsp.input0.paused". The filter is asked for this id on its own, so
    // a proxy can exist without its switch.
    const std::string switchId = id + ".paused";
    if (!e.Accepts(switchId))
        return;
    // The wrapper reads and sets the pause state of the proxy itself, not of the plug-in's object,
    // so it must not be used once that proxy is gone.
    auto* wrapper = new TPauseParamWrapper<Proxy>(proxy, &Proxy::IsPaused, &Proxy::SetPaused);
    wrapper->GetWritableInfo() = Description(kBoolean, 0.0, 1.0, 0.0, switchId.c_str());
    e.model.AddObject(switchId.c_str(), static_cast<ICaptureParam*>(wrapper), e.filter, 1);
}

// One proxy per item of the collection under "<prefix><index>", with its
// pause switch.
template <class Proxy, class AddedAs, class Collection>
void ExportCollection(SExport& e, const char* prefix, Collection* collection)
{
    if (collection == nullptr)
        return;
    for (int i = 0; i < collection->GetCount(); ++i)
    {
        // The position in the collection becomes part of the id: the third input parameter is
        // "dsp.input2". Reordering a collection changes what a skin's ids refer to.
        const std::string id = prefix + std::to_string(i);
        // A refused id skips the pause switch too, so naming just the ".paused" id in a skin is
        // not enough to get one.
        if (!e.Accepts(id))
            continue;
        auto* proxy = new Proxy(collection->GetAt(i), e.timers);
        // Decided at compile time: proxies derived from CConstCaptureParamTimerProxy get the call,
        // and the other kinds are not told about the polling flag.
        if constexpr (std::is_base_of_v<CConstCaptureParamTimerProxy, Proxy>)
            proxy->SetPolling(e.polling);
        e.model.AddObject(id.c_str(), static_cast<AddedAs*>(proxy), e.filter, 1);
        AddPauseSwitch(e, id, proxy);
    }
}

// A property marked "read_only" is shown read-only, with a writable twin
// under "<id>.rw" that the pause switch controls.
void ExportInputProperties(SExport& e, CInputPropertyCollection* collection)
{
    if (collection == nullptr)
        return;
    for (int i = 0; i < collection->GetCount(); ++i)
    {
        const std::string id = "dsp.input_property" + std::to_string(i);
        if (!e.Accepts(id))
            continue;
        ICaptureCustomProperty& item = collection->GetAt(i);
        // Made in both cases: it is the main object of a writable property and the twin of a
        // read-only one.
        auto* writable = new CCaptureCustomPropertyTimerProxy(item, e.timers);
        if (IsReadOnlyObject(&item.GetInfo()))
        {
            auto* shown = new CConstCaptureCustomPropertyTimerProxy(item, e.timers);
            e.model.AddObject(id.c_str(), static_cast<IConstCaptureCustomPropertyTimerProxy*>(shown),
                              e.filter, 1);
            e.model.AddObject((id + ".rw").c_str(), static_cast<ICaptureCustomPropertyTimerProxy*>(writable),
                              e.filter, 1);
        }
        else
        {
            e.model.AddObject(id.c_str(), static_cast<ICaptureCustomPropertyTimerProxy*>(writable), e.filter,
                              1);
        }
        AddPauseSwitch(e, id, writable);
    }
}

// In these calls the first type is the proxy made and the second the interface it is added as;
// outputs use the const pair. The ids cannot clash, because a digit follows "dsp.input" directly
// while the longer prefixes go on with an underscore.
void ExportDSPObjects(SExport& e, const IPluginGUIConnections& c)
{
    ExportCollection<CCaptureParamTimerProxy, ICaptureParamTimerProxy>(e, "dsp.input", c.GetInputParams());
    ExportCollection<CCaptureParamTimerProxy, ICaptureParamTimerProxy>(e, "dsp.private_input",
                                                                       c.GetPrivateInputParams());
    ExportCollection<CConstCaptureParamTimerProxy, IConstCaptureParamTimerProxy>(e, "dsp.output",
                                                                                 c.GetOutputParams());
    ExportCollection<CConstCaptureParamTimerProxy, IConstCaptureParamTimerProxy>(e, "dsp.private_output",
                                                                                 c.GetPrivateOutputParams());
    ExportCollection<CCaptureCurveTimerProxy, ICaptureCurveTimerProxy>(e, "dsp.input_curve",
                                                                       c.GetInputCurves());
    ExportCollection<CConstCaptureCurveTimerProxy, IConstCaptureCurveTimerProxy>(e, "dsp.output_curve",
                                                                                 c.GetOutputCurves());
    ExportCollection<CCaptureStringTimerProxy, ICaptureStringTimerProxy>(e, "dsp.input_string",
                                                                         c.GetInputStrings());
    ExportCollection<CConstCaptureStringTimerProxy, IConstCaptureStringTimerProxy>(e, "dsp.output_string",
                                                                                   c.GetOutputStrings());
    ExportCollection<CCaptureSurfaceTimerProxy, ICaptureSurfaceTimerProxy>(e, "dsp.input_surface",
                                                                           c.GetInputSurfaces());
    ExportCollection<CConstCaptureSurfaceTimerProxy, IConstCaptureSurfaceTimerProxy>(e, "dsp.output_surface",
                                                                                     c.GetOutputSurfaces());
    ExportInputProperties(e, c.GetInputProperties());
    ExportCollection<CConstCaptureCustomPropertyTimerProxy, IConstCaptureCustomPropertyTimerProxy>(
        e, "dsp.output_property", c.GetOutputProperties());
}

// The six objects of one MIDI CC assignment, "<prefix><index>.<field>", named
// after the parameter's description.
void ExportCCSetting(SExport& e, const std::string& prefix, IMIDICCSetting& setting,
                     const IConstParamInfo* param, Core::ICommand* callback)
{
    using S = IMIDICCSetting;
    // With a parameter named "Gain" the rows are called "Gain Channel", "Gain min" and so on.
    // Without a parameter or a name, p is empty.
    const std::string p = param != nullptr && param->GetName() != nullptr ? param->GetName() : "";
    // The min and max rows take the parameter's own range and type instead of a fixed one; without
    // a parameter they fall back to a default description.
    const CParamInfo range = param != nullptr ? CParamInfo(*param) : CParamInfo();
    auto renamed = [&range](const std::string& name)
    {
        // Works on a copy, since the min and the max row both start from the same range and differ
        // only in name.
        CParamInfo info(range);
        info.SetName(name.c_str());
        return info;
    };
    // All six rows listen to one event: changing the channel also notifies type, number and the
    // rest.
    Core::IEventProvider* changed = &setting.GetChangedEvent();
    // Entries are null where the filter refused the id, and the loop below has to skip those.
    CCaptureParamTimerProxy* proxies[] = {
        AddWritableRow(
            e, prefix + ".channel", &setting, &S::GetChannel, &S::SetChannel, changed,
            Description(kInteger, 0.0, 16.0, 0.0, (p + " Channel").c_str(), nullptr, WholeNumbers())),
        AddWritableRow(e, prefix + ".type", &setting, &S::GetType, &S::SetType, changed,
                       Description(kInteger, 0.0, 8.0, 0.0, (p + " Ctrl Type").c_str(), nullptr,
                                   Items(GetMIDICCTypeDisplayList(), 0))),
        AddWritableRow(
            e, prefix + ".cc", &setting, &S::GetNumber, &S::SetNumber, changed,
            Description(kInteger, 0.0, 16383.0, 0.0, (p + " Ctrl #").c_str(), nullptr, WholeNumbers())),
        AddWritableRow(e, prefix + ".min", &setting, &S::GetMin, &S::SetMin, changed, renamed(p + " min")),
        AddWritableRow(e, prefix + ".max", &setting, &S::GetMax, &S::SetMax, changed, renamed(p + " max")),
        AddWritableRow(
            e, prefix + ".enabled", &setting, &S::IsMIDIEnabled, &S::SetMIDIEnabled, changed,
            Description(kBoolean, 0.0, 1.0, 0.0, (p + " Enabled").c_str(), nullptr, Items("Off;On", 0))),
    };
    if (callback == nullptr)
        return;
    for (CCaptureParamTimerProxy* proxy : proxies)
    {
        // The helper ties the proxy's change event to the callback and is owned by the model, so
        // the caller has nothing to release. Six accepted rows make six helpers on the same
        // callback.
        if (proxy != nullptr)
            e.model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(
                new CoreUtilities::CCallbackHelper(proxy->GetValueChangedEvent(), callback)));
    }
}

// There may be more CC settings than parameters: with 5 parameters, setting 5 gets null and so an
// empty name prefix. The index must not be negative.
template <class Params>
const IConstParamInfo* ParamInfoAt(const Params* params, int index)
{
    return params != nullptr && index < params->GetCount() ? &params->GetAt(index).GetInfo() : nullptr;
}

void ExportMIDI(SExport& e, const IPluginGUIConnections& c, Core::ICommand* inputCallback,
                Core::ICommand* outputCallback)
{
    IMIDIController* controller = c.GetMIDIController();
    if (controller == nullptr)
        return;
    const IConstObjectInfo* description = c.GetMIDIControllerInfo();
    // Only metadata goes under this id, taken from the description's user data. A missing
    // description does not stop the MIDI rows below.
    if (description != nullptr && e.Accepts("dsp.controller"))
        e.model.AddMetadataObjects("dsp.controller", description->GetUserData(), e.filter);

    // Always there: the skin may set the refresh period of the last message.
    auto* message = new CConstMIDICCMessageTimerProxy(controller->GetLastMIDIMessage(), e.timers);
    // Handed to the model at once, as the record and the two field wrappers below just point at
    // the proxy.
    AdoptMIDICCMessageProxy(e.model, message);
    auto* record = new Runtime::CDynamicObject();
    record->AddTypedInterface<System::IRefreshTime>(message, false);
    // Added to the object list directly and without the filter, unlike the objects around it, so
    // it exists even if the skin never names it.
    e.model.GetObjects()->AddObject("midi.last_message", record, 1);
    using Fields = TConstCaptureValueWrapper<CConstMIDICCMessageTimerProxy, IConstParamInfo, CParamInfo, int>;
    // Reads from the proxy instead of the controller and listens to the proxy's event, so the
    // field follows the proxy's refreshes and gets no timer proxy of its own.
    auto* channel = new Fields(message, &IConstMIDICCMessage::GetChannel, &message->GetChangedEvent());
    channel->GetWritableInfo() = Description(kInteger, 1.0, 16.0, 1.0, "Channel");
    e.model.AddObject("midi.last_message.channel", static_cast<IConstCaptureParam*>(channel), e.filter, 1);
    auto* number = new Fields(message, &IConstMIDICCMessage::GetNumber, &message->GetChangedEvent());
    number->GetWritableInfo() = Description(kInteger, 0.0, 127.0, 0.0, "CC");
    e.model.AddObject("midi.last_message.cc", static_cast<IConstCaptureParam*>(number), e.filter, 1);

    Core::IVector<IMIDICCSetting>& inputs = controller->GetInputCCSettings();
    // Settings and parameters are matched by index: setting 2 is named after input parameter 2 and
    // takes its range for min and max.
    for (int i = 0; i < inputs.GetCount(); ++i)
        ExportCCSetting(e, "midi.input" + std::to_string(i), inputs.GetAt(i),
                        ParamInfoAt(c.GetInputParams(), i), inputCallback);
    Core::IVector<IMIDICCSetting>& outputs = controller->GetOutputCCSettings();
    for (int i = 0; i < outputs.GetCount(); ++i)
        ExportCCSetting(e, "midi.output" + std::to_string(i), outputs.GetAt(i),
                        ParamInfoAt(c.GetOutputParams(), i), outputCallback);
}

} // namespace

// From here on the model owns the proxy through the adapter, so the caller must not delete it.
void AdoptMIDICCMessageProxy(AppEngine::ISkinModel& model, CConstMIDICCMessageTimerProxy* proxy)
{
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CConstMIDICCMessageTimerProxy>(proxy));
}

// The connections are read once, during this call: items added to a collection later get no
// objects. A null filter exports everything, and null callbacks leave changes to the MIDI settings
// unreported.
void ExportPluginState(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                       AppEngine::ISkinModelExposure* filter, Core::ICommand* inputSettingsCallback,
                       Core::ICommand* outputSettingsCallback, bool polling)
{
    System::ITimerProvider* timers = model.GetTimerProvider();
    // Every object is a timer proxy: without timers nothing could follow its source.
    if (timers == nullptr)
        return;
    // Lives for this call and carries all that the exporters share; none of the five reads back
    // what another has added.
    SExport e{model, filter, *timers, polling};
    ExportProcessingRows(e, connections);
    ExportDSPState(e, connections);
    ExportEngineRows(e, connections);
    ExportDSPObjects(e, connections);
    ExportMIDI(e, connections, inputSettingsCallback, outputSettingsCallback);
}

} // namespace Orvel::Audio::Plugin
