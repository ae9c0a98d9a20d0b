// The slot's option commands: renaming, bypass, undo tracking, the processing
// and editor-scaling options of the plug-in value, the audio I/O window, the
// MIDI routes of the slot and the oversampling settings, with the entries the
// context menu shows for them.

#include "hosting/slot/LoadAudioPluginAction.h"

#include "core/objects/ObjectsFactory.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/dialogs/StringFineEditDialog.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/windows/Menus.h"
#include "hosting/windows/AudioPluginIOWindow.h"
#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/PluginEditorScaling.h"
#include "serialization/MemDataObject.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace Orvel::Audio::PluginHost
{

using MIDI::CMIDIRoutingTable;
using SlotRoute = MIDI::CMIDIRoutingTable::MIDIConnection;
using SlotOptionItem = CLoadAudioPluginAction::COptionItem;
using SlotOptionKind = CLoadAudioPluginAction::COptionItem::EKind;

namespace
{

// Route ends: a host MIDI port and a plug-in slot.
constexpr int kRouteHostPort = 0;
// The type alone tells what a route's index means: with this type it is a slot's mapping index,
// with the host type a position in the configured port list.
constexpr int kRoutePluginSlot = 1;
// Real channels count from 1 to 16, while 0 in a route stands for all channels; tables indexed by
// channel therefore need 17 entries.
constexpr int kRouteChannels = 16;

// Answers null both for a missing property and for a value that lacks the plug-in interface, so
// callers need one check only. The pointer belongs to the property's current value: fetch it again
// after anything that may have replaced that value.
const IAudioPluginPropertyValue* OptionsPluginValue(const DataModel::Objects::IConstCaptureCustomProperty* property)
{
    return property != nullptr ? Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&property->GetValue())
                               : nullptr;
}

// Adding 0.5 before the cast rounds to the nearest whole number, so a stored 1.9999 counts as 2.
// This holds for counts from 0 up; a missing parameter counts as 0.
int OptionsParamAsInt(const DataModel::Objects::IConstCaptureParam* param)
{
    return param != nullptr ? static_cast<int>(param->GetValue() + 0.5) : 0;
}

// The format must hold exactly one conversion for a double. With "2x (%.0f Hz)" and 96000.0 the
// answer is "2x (96000 Hz)"; text beyond 63 characters is cut, not overrun.
std::string OptionsRateCaption(const char* format, double rate)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, rate);
    return text;
}

// The number is shown as it is stored in a route, since route channels already count from 1.
std::string OptionsChannelCaption(int channel)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Channel %d", channel);
    return text;
}

// Base of the other item makers: it sets kind, caption and check mark and leaves the payload
// fields at their defaults. Which payload counts depends on the kind, see MakeOptionCommand.
SlotOptionItem OptionsCommandItem(SlotOptionKind kind, std::string caption, bool checked)
{
    SlotOptionItem item;
    item.kind = kind;
    item.caption = std::move(caption);
    item.checked = checked;
    return item;
}

// A default-made item serves as the separator, so this depends on Separator staying the default
// kind of COptionItem.
SlotOptionItem OptionsSeparator()
{
    return SlotOptionItem();
}

// The check mark of a sub-menu sums up what is inside it, so that a closed menu still shows that
// something is set; the caller works it out.
SlotOptionItem OptionsSubMenu(std::string caption, bool checked, std::vector<SlotOptionItem> items)
{
    SlotOptionItem item = OptionsCommandItem(SlotOptionKind::SubMenu, std::move(caption), checked);
    item.items = std::move(items);
    return item;
}

// Port -1 addresses the input ports as a whole and channel 0 all channels, so the "None" and "All"
// entries use the same payload as the single ones.
SlotOptionItem OptionsMIDIInItem(SlotOptionKind kind, std::string caption, bool checked, int port, int channel)
{
    SlotOptionItem item = OptionsCommandItem(kind, std::move(caption), checked);
    item.midiIn.port = port;
    item.midiIn.channel = channel;
    return item;
}

// The number is a port index for MIDI output kinds and a quality index for oversampling kinds; -1
// means all ports for the former and "same as realtime" for the offline quality.
SlotOptionItem OptionsNumberItem(SlotOptionKind kind, std::string caption, bool checked, int number)
{
    SlotOptionItem item = OptionsCommandItem(kind, std::move(caption), checked);
    item.number = number;
    return item;
}

// A ratio of 0.0 is used only by the offline menu, where it means following the realtime ratio.
SlotOptionItem OptionsRatioItem(SlotOptionKind kind, std::string caption, bool checked, double ratio)
{
    SlotOptionItem item = OptionsCommandItem(kind, std::move(caption), checked);
    item.ratio = ratio;
    return item;
}

using OptionsMIDIInCommand = Core::TArgCommandWrapper<Core::TArgCommand<CLoadAudioPluginAction, CLoadAudioPluginAction::MIDIInSpec>>;
using OptionsIntCommand = Core::TArgCommandWrapper<Core::TArgCommand<CLoadAudioPluginAction, int>>;
using OptionsDoubleCommand = Core::TArgCommandWrapper<Core::TArgCommand<CLoadAudioPluginAction, double>>;

} // namespace

// Single options ---------------------------------------------------------------------------

void CLoadAudioPluginAction::RenamePlugin()
{
    if (m_bound.customName == nullptr || m_bound.widget == nullptr)
    {
        return;
    }
    // An earlier rename window goes first, so m_renameWindow holds one window at most. If its
    // modal loop is still running, the object is parked in m_retiredRenameWindows instead of being
    // deleted.
    DropRenameWindow();
    auto dialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(*m_bound.customName);
    dialog->SetEditWidth(120);
    // The window stays hidden until it has been moved to the menu's position, otherwise it could
    // flash up elsewhere first.
    dialog->SetVisible(false);
    WinUi::HWND owner = m_bound.widget->GetNativeHandle();
    owner = owner != nullptr ? GUI::GetTopLevelOfHandle(owner) : nullptr;
    // A window that cannot be made has already ended its gesture.
    if (!dialog->Create(owner))
    {
        return;
    }
    dialog->SetPosition(m_menuPosition);
    dialog->SetVisible(true);
    // The member must own the window before the modal run starts: a second rename command arriving
    // during that run finds it there through DropRenameWindow and can close it.
    m_renameWindow = std::move(dialog);
    // The member may hold another window, or none, once RunModal returns, so this run keeps its
    // own pointer. It stays valid throughout because a replaced window moves to the retired list
    // and is erased only below.
    DataModel::GUIWidgets::CGUISysStringFineEditDialog* running = m_renameWindow.get();
    running->RunModal(false);
    // A Rename... chosen during this run replaced this window; it goes now that its run is over.
    std::erase_if(m_retiredRenameWindows, [running](const auto& retired) { return retired.get() == running; });
}

// Closes the native window at once but deletes the object only when no modal loop uses it. A
// window still in its loop is left to the RenamePlugin call that started it, which erases it after
// its RunModal returns.
void CLoadAudioPluginAction::DropRenameWindow()
{
    if (m_renameWindow == nullptr)
    {
        return;
    }
    m_renameWindow->DestroyNative();
    // Deleting a window whose modal loop is still on the stack would pull the
    // object from under that loop.
    if (m_renameWindow->IsModal())
    {
        // The move leaves m_renameWindow null, so the reset below deletes nothing on this path.
        m_retiredRenameWindows.push_back(std::move(m_renameWindow));
    }
    m_renameWindow.reset();
}

// The running processor decides the current state, not the bypass parameter. The parameter only
// follows, so the two agree again after a toggle even if they had drifted apart; without a loaded
// processor neither is touched.
void CLoadAudioPluginAction::ToggleBypass()
{
    const IAudioPluginPropertyValue* value = OptionsPluginValue(m_bound.constPluginProperty);
    CPluginHolder* holder = value != nullptr ? value->GetPluginHolder() : nullptr;
    Plugin::IAudioPlugin* plugin = holder != nullptr ? holder->GetItem() : nullptr;
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (processor == nullptr)
    {
        return;
    }
    // Read once before the switch, because both writes derive from the old state: a processor that
    // was bypassed gets false and the parameter 0.0.
    const bool bypassed = processor->IsBypassed();
    processor->SetBypass(!bypassed);
    if (m_bound.bypass != nullptr)
    {
        m_bound.bypass->SetValue(bypassed ? 0.0 : 1.0);
    }
}

void CLoadAudioPluginAction::ToggleTrackUndo()
{
    // m_tracking is what GetOptionMarks reports for the menu; the parameter receives the new state
    // as a gesture of its own.
    m_tracking = !m_tracking;
    SetParamGesture(m_bound.trackUndo, m_tracking ? 1.0 : 0.0);
}

// "Suspend on silence" is the opposite of an endless tail. With an endless tail the menu entry is
// unchecked; toggling sets the tail to finite, and the next GetOptionMarks shows the entry
// checked.
void CLoadAudioPluginAction::ToggleSuspendOnSilence()
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.pluginProperty;
    if (property == nullptr)
    {
        return;
    }
    // The gesture opens before the value is examined, so the Release at the end must be reached on
    // each path below, including those where the value offers no processing options. Do not add an
    // early return in between.
    property->Capture();
    // The processing options are read through their face; only the value's base
    // class has the setter.
    if (const auto* options = Runtime::GetConstInterfaceAs<IAudioProcessingOptions>(&property->GetValue()))
    {
        const bool infinite = options->IsTailEndless();
        // The property hands out its value read-only, so the change is made on a clone and stored
        // through SetValue, which also lets the property see it as a change.
        std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(property->GetValue().Clone());
        if (auto* copyOptions = Runtime::GetInterfaceAs<CAudioPluginPropertyValue>(copy.get()))
        {
            copyOptions->SetInfiniteTail(!infinite);
            property->SetValue(*copy);
        }
    }
    property->Release();
}

// Gathers what the menu needs in order to show the single options. The "offers" flags tell whether
// the value supports an option at all, apart from whether it is on; without a plug-in value only
// the undo mark is filled.
CLoadAudioPluginAction::COptionMarks CLoadAudioPluginAction::GetOptionMarks() const
{
    COptionMarks marks;
    marks.trackUndo = m_tracking;
    const IAudioPluginPropertyValue* value = OptionsPluginValue(m_bound.constPluginProperty);
    if (value == nullptr)
    {
        return marks;
    }
    // A holder can exist without a plug-in in it; the bypass mark then keeps its default.
    if (const CPluginHolder* holder = value->GetPluginHolder(); holder != nullptr && holder->GetItem() != nullptr)
    {
        const Plugin::IAudioProcessor* processor = holder->GetItem()->GetAudioProcessor();
        marks.bypassed = processor != nullptr && processor->IsBypassed();
    }
    if (const auto* options = Runtime::GetConstInterfaceAs<IAudioProcessingOptions>(value))
    {
        marks.offersSuspendOnSilence = true;
        // Inverted for the same reason as in ToggleSuspendOnSilence; the two must keep the same
        // sense or the check mark would show the opposite of the state.
        marks.suspendOnSilence = !options->IsTailEndless();
    }
    if (const auto* scaling = Runtime::GetConstInterfaceAs<IPluginEditorScaling>(value))
    {
        marks.offersAutoScale = true;
        marks.autoScale = scaling->GetAutoScale();
    }
    return marks;
}

// Describes the slot's present processing setup for a plug-in about to be created. The output is
// reset first, so nothing from an earlier use survives, and a parameter that is not bound leaves
// the default of its field.
CAudioProcessingSettings& CLoadAudioPluginAction::BuildProcessingSettings(CAudioProcessingSettings& out) const
{
    out = CAudioProcessingSettings();
    // Null is handled here so that the calls below can pass unbound parameters straight on. The
    // cast drops any fraction.
    const auto asInt = [](const DataModel::Objects::IConstCaptureParam* param, std::int32_t& field)
    {
        if (param != nullptr)
        {
            field = static_cast<std::int32_t>(param->GetValue());
        }
    };
    if (m_bound.sampleRate != nullptr)
    {
        out.sampleRate = m_bound.sampleRate->GetValue();
    }
    asInt(m_bound.maxBlockSize, out.maxBlockSize);
    asInt(m_bound.connectedInputs, out.inputChannels);
    asInt(m_bound.connectedOutputs, out.outputChannels);
    asInt(m_bound.inputBusses, out.inputBuses);
    asInt(m_bound.outputBusses, out.outputBuses);
    out.offline = 0;
    return out;
}

// The property value made anew from its saved state, so that the plug-in is
// created again with the changed option; `change` answers whether the new
// value took it. Nothing changes when the value cannot be saved or made again.
// The new value goes to the delay-load handler (may be null) before the property
// stores its clone, so that a value still loading reports its end there.
template <class Change>
static void RebuildSlotPluginValue(CLoadAudioPluginAction& slot, const CLoadAudioPluginAction::CBound& bound,
                                   DataModel::CCustomPropertyDelayLoadHandler* delayLoad, Change change)
{
    DataModel::Objects::ICaptureCustomProperty* property = bound.pluginProperty;
    if (property == nullptr)
    {
        return;
    }
    const DataModel::Objects::IDynamicPropertyValue& current = property->GetValue();
    // The state passes through memory only; the property is not touched until the new value is
    // complete.
    Serialization::CMemDataObject saved;
    if (!current.Serialize(saved))
    {
        return;
    }
    // The type id of the current value picks the class, so the new object can read what the old
    // one wrote. Until the end of this function the unique_ptr owns it, and each early return
    // frees it.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(
            Runtime::CreateRuntimeObject(current.GetTypeId(), Runtime::kDynamicPropertyValueCategoryId)));
    if (fresh == nullptr)
    {
        return;
    }
    // Settings and context interfaces are in place before DeSerialize, so whatever the value sets
    // up while reading its state can already use them.
    CAudioProcessingSettings settings;
    slot.BuildProcessingSettings(settings);
    Plugin::ApplyContextInterfaces(*fresh, property->GetInfo().GetUserData(), bound.global, &settings);
    fresh->DeSerialize(saved);
    // The change comes after the saved state has been read; made earlier, it would be overwritten
    // by the old option in that state.
    if (!change(*fresh))
    {
        return;
    }
    if (delayLoad != nullptr)
    {
        delayLoad->AttachPluginExtension(fresh.get());
    }
    // The gesture starts only now that nothing can fail any more in this function, so an abandoned
    // rebuild leaves no empty gesture behind.
    property->Capture();
    property->SetValue(*fresh);
    property->Release();
}

void CLoadAudioPluginAction::ToggleAutoScaleEditor()
{
    const auto* scaling = m_bound.constPluginProperty != nullptr
                              ? Runtime::GetConstInterfaceAs<IPluginEditorScaling>(&m_bound.constPluginProperty->GetValue())
                              : nullptr;
    if (scaling == nullptr)
    {
        return;
    }
    // The old setting is copied out and captured by value, because `scaling` points into the
    // property value that the rebuild replaces.
    const bool autoScale = scaling->GetAutoScale();
    RebuildSlotPluginValue(*this, m_bound, m_delayLoad.get(),
                           [autoScale](DataModel::Objects::IDynamicPropertyValue& fresh)
                           {
                               auto* freshScaling = Runtime::GetInterfaceAs<IPluginEditorScaling>(&fresh);
                               if (freshScaling == nullptr)
                               {
                                   // Answering false drops the new value, and the property keeps
                                   // the one it has.
                                   return false;
                               }
                               freshScaling->SetAutoScale(!autoScale);
                               return true;
                           });
}

void CLoadAudioPluginAction::EditAudioIO()
{
    const IAudioPluginPropertyValue* value = OptionsPluginValue(m_bound.constPluginProperty);
    if (value == nullptr)
    {
        return;
    }
    // The window works on this copy. The value's own map stays as it is until the window is
    // confirmed and the rebuild stores the result.
    DSP::CProcessorIOMap map(value->GetIOMap());
    // Without a model count the host offers no channel of that side.
    const int channels = std::max(OptionsParamAsInt(m_bound.connectedInputs),
                                  OptionsParamAsInt(m_bound.connectedOutputs));
    CPluginHolder* holder = value->GetPluginHolder();
    Plugin::IAudioPlugin* plugin = holder != nullptr ? holder->GetItem() : nullptr;
    // Both sides get the same count, the larger of the two: 2 connected inputs and 6 connected
    // outputs give 6 and 6. The processor may be null when the slot holds no loaded plug-in.
    Hosting::CAudioPluginIOWindow window(map, plugin != nullptr ? plugin->GetAudioProcessor() : nullptr, channels,
                                         channels);
    const char* custom = m_bound.customName != nullptr ? m_bound.customName->GetValue() : nullptr;
    // A custom name wins over the plug-in's own name, but an empty one counts as none. A slot
    // named "Bass" gives the title "Bass Audio I/O".
    std::string title = custom != nullptr && *custom != '\0' ? std::string(custom) : value->GetPluginName();
    title += " Audio I/O";
    window.SetTitle(title.c_str());
    WinUi::HWND owner = m_bound.widget != nullptr ? m_bound.widget->GetNativeHandle() : nullptr;
    owner = owner != nullptr ? GUI::GetTopLevelOfHandle(owner) : nullptr;
    // Leaving the window without confirming discards the edited copy.
    if (!window.RunModal(owner))
    {
        return;
    }
    // The value may have been replaced while the window was open.
    value = OptionsPluginValue(m_bound.constPluginProperty);
    // The comparison uses the value fetched again above. An unchanged map ends here, which spares
    // the plug-in from being created anew for nothing.
    if (value == nullptr || map == value->GetIOMap())
    {
        return;
    }
    // Capturing the map by reference is sound because the rebuild calls the lambda before it
    // returns and does not keep it.
    RebuildSlotPluginValue(*this, m_bound, m_delayLoad.get(),
                           [&map](DataModel::Objects::IDynamicPropertyValue& fresh)
                           {
                               auto* freshValue = Runtime::GetInterfaceAs<IAudioPluginPropertyValue>(&fresh);
                               if (freshValue == nullptr)
                               {
                                   return false;
                               }
                               freshValue->SetIOMap(map);
                               return true;
                           });
}

// MIDI routes ------------------------------------------------------------------------------

// Edits a copy of the shared routing table and stores it as one gesture when
// the edit changed it.
template <class Edit>
static void EditSlotRoutingTable(DataModel::Objects::ICaptureCustomProperty* property, int slotIndex, Edit edit)
{
    // A slot index of -1 means the slot has no place in the routing table, so there is nothing to
    // edit.
    if (property == nullptr || slotIndex == -1)
    {
        return;
    }
    const auto* table = Runtime::GetConstInterfaceAs<CMIDIRoutingTable>(&property->GetValue());
    if (table == nullptr)
    {
        return;
    }
    // The table holds the routes of other slots too, so the edit works on a full copy and those
    // routes are stored back unchanged.
    CMIDIRoutingTable copy(*table);
    // The edit answers whether it changed anything. Adding a route that brings no change therefore
    // opens no gesture and leaves the property alone.
    if (!edit(copy))
    {
        return;
    }
    property->Capture();
    property->SetValue(copy);
    property->Release();
}

// Routes one host port, or with port -1 each configured input port, to this slot on the given
// channel. With 3 ports, port -1 and channel 0 try the routes from ports 0, 1 and 2, all within a
// single gesture.
void CLoadAudioPluginAction::AddMIDIInputRoute(MIDIInSpec spec)
{
    const int slot = m_config.mappingIndex;
    const int ports = static_cast<int>(m_config.midiInputPorts.size());
    EditSlotRoutingTable(m_bound.midiRoutingProperty, slot,
                         [&](CMIDIRoutingTable& table)
                         {
                             if (spec.port != -1)
                             {
                                 return table.AddConnection(
                                     SlotRoute(kRouteHostPort, spec.port, kRoutePluginSlot, slot, spec.channel));
                             }
                             bool changed = false;
                             for (int port = 0; port < ports; ++port)
                             {
                                 // The |= matters: a short-circuiting || would stop calling
                                 // AddConnection after the first route that was added.
                                 changed |= table.AddConnection(
                                     SlotRoute(kRouteHostPort, port, kRoutePluginSlot, slot, spec.channel));
                             }
                             return changed;
                         });
}

// Unlike adding, there is no loop over the ports: port -1 and channel 0 go to RemoveConnections as
// they are, and the table decides which routes such a pattern matches.
void CLoadAudioPluginAction::RemoveMIDIInputRoute(MIDIInSpec spec)
{
    const int slot = m_config.mappingIndex;
    EditSlotRoutingTable(m_bound.midiRoutingProperty, slot,
                         [&](CMIDIRoutingTable& table)
                         {
                             return table.RemoveConnections(
                                 SlotRoute(kRouteHostPort, spec.port, kRoutePluginSlot, slot, spec.channel));
                         });
}

// The output direction swaps the ends: the slot is the source and the host port the destination.
// Output routes carry no channel choice, so the channel is always 0.
void CLoadAudioPluginAction::AddMIDIOutputRoute(int port)
{
    const int slot = m_config.mappingIndex;
    const int ports = static_cast<int>(m_config.midiOutputPorts.size());
    EditSlotRoutingTable(m_bound.midiRoutingProperty, slot,
                         [&](CMIDIRoutingTable& table)
                         {
                             if (port != -1)
                             {
                                 return table.AddConnection(SlotRoute(kRoutePluginSlot, slot, kRouteHostPort, port, 0));
                             }
                             bool changed = false;
                             for (int each = 0; each < ports; ++each)
                             {
                                 // As with the inputs, |= keeps the loop adding for the remaining
                                 // ports after one has succeeded.
                                 changed |= table.AddConnection(SlotRoute(kRoutePluginSlot, slot, kRouteHostPort, each, 0));
                             }
                             return changed;
                         });
}

// The pattern must name the ends in the same order as AddMIDIOutputRoute does, slot first. Port -1
// is passed on unchanged for the table to interpret.
void CLoadAudioPluginAction::RemoveMIDIOutputRoute(int port)
{
    const int slot = m_config.mappingIndex;
    EditSlotRoutingTable(m_bound.midiRoutingProperty, slot,
                         [&](CMIDIRoutingTable& table)
                         { return table.RemoveConnections(SlotRoute(kRoutePluginSlot, slot, kRouteHostPort, port, 0)); });
}

// Makes one pass over the table to collect flags for this slot, then builds the two menus from
// them. The answer is empty without a table or a slot index, and a side without configured ports
// gets no menu.
std::vector<SlotOptionItem> CLoadAudioPluginAction::GetMIDIRoutingItems() const
{
    std::vector<SlotOptionItem> menus;
    const int slot = m_config.mappingIndex;
    if (m_bound.midiRoutingProperty == nullptr || slot == -1)
    {
        return menus;
    }
    const auto* table = Runtime::GetConstInterfaceAs<CMIDIRoutingTable>(&m_bound.midiRoutingProperty->GetValue());
    if (table == nullptr)
    {
        return menus;
    }
    const auto& inputNames = m_config.midiInputPorts;
    const auto& outputNames = m_config.midiOutputPorts;
    const int inputs = static_cast<int>(inputNames.size());
    const int outputs = static_cast<int>(outputNames.size());
    std::vector<bool> inputRouted(inputNames.size(), false);
    // Entry 0 of each array is the "all channels" route, entries 1 to 16 the single channels; all
    // start as false.
    std::vector<std::array<bool, kRouteChannels + 1>> inputChannels(inputNames.size());
    std::vector<bool> outputRouted(outputNames.size(), false);
    bool anyInput = false;
    bool anyOutput = false;
    for (const SlotRoute& route : table->GetConnections())
    {
        if (route.destinationType == kRoutePluginSlot && route.destinationIndex == slot)
        {
            // Set before the port is checked against the list, so a route from a port that is not
            // configured now still checks the "MIDI Input" menu, although no entry inside can show
            // it.
            anyInput = true;
            if (route.sourceIndex >= 0 && route.sourceIndex < inputs)
            {
                inputRouted[route.sourceIndex] = true;
                // The channel comes from stored data and is used as an index, so values outside 0
                // to 16 are left out; the port still counts as routed.
                if (route.channel >= 0 && route.channel <= kRouteChannels)
                {
                    inputChannels[route.sourceIndex][route.channel] = true;
                }
            }
        }
        // A separate test instead of an else: a route from the slot to itself counts for both
        // directions.
        if (route.sourceType == kRoutePluginSlot && route.sourceIndex == slot)
        {
            anyOutput = true;
            if (route.destinationIndex >= 0 && route.destinationIndex < outputs)
            {
                outputRouted[route.destinationIndex] = true;
            }
        }
    }
    const auto count = [](const std::vector<bool>& flags)
    { return static_cast<int>(std::count(flags.begin(), flags.end(), true)); };

    // Besides hiding an empty menu, this keeps "None" and "All Inputs" from both being checked,
    // which would happen with 0 routed of 0 ports.
    if (inputs > 0)
    {
        std::vector<SlotOptionItem> items;
        items.push_back(OptionsMIDIInItem(SlotOptionKind::RemoveMIDIInput, "None", count(inputRouted) == 0, -1, 0));
        // Checked when each port has at least one route to the slot, on whatever channel. With 2
        // of 3 ports routed, neither this entry nor "None" is checked.
        items.push_back(OptionsMIDIInItem(SlotOptionKind::AddMIDIInput, "All Inputs", count(inputRouted) == inputs, -1, 0));
        items.push_back(OptionsSeparator());
        for (int port = 0; port < inputs; ++port)
        {
            const auto& channels = inputChannels[port];
            std::vector<SlotOptionItem> portItems;
            portItems.push_back(OptionsMIDIInItem(SlotOptionKind::RemoveMIDIInput, "None", !inputRouted[port], port, 0));
            // Reflects only the channel 0 route. A port routed on channels 1 to 16 one by one
            // leaves this unchecked, and a channel 0 route leaves the single channels unchecked.
            portItems.push_back(OptionsMIDIInItem(SlotOptionKind::AddMIDIInput, "All Channels", channels[0], port, 0));
            portItems.push_back(OptionsSeparator());
            for (int channel = 1; channel <= kRouteChannels; ++channel)
            {
                const bool on = channels[channel];
                // The kind follows the current state, so choosing an entry flips it: a checked
                // channel carries the remove command, an unchecked one the add command.
                portItems.push_back(OptionsMIDIInItem(on ? SlotOptionKind::RemoveMIDIInput : SlotOptionKind::AddMIDIInput,
                                                      OptionsChannelCaption(channel), on, port, channel));
            }
            items.push_back(OptionsSubMenu(inputNames[port], inputRouted[port], std::move(portItems)));
        }
        menus.push_back(OptionsSubMenu("MIDI Input", anyInput, std::move(items)));
    }
    if (outputs > 0)
    {
        std::vector<SlotOptionItem> items;
        items.push_back(OptionsNumberItem(SlotOptionKind::RemoveMIDIOutput, "None", count(outputRouted) == 0, -1));
        items.push_back(OptionsNumberItem(SlotOptionKind::AddMIDIOutput, "All Outputs", count(outputRouted) == outputs, -1));
        items.push_back(OptionsSeparator());
        for (int port = 0; port < outputs; ++port)
        {
            const bool on = outputRouted[port];
            // Works as a switch like the channel entries, but for the whole port.
            items.push_back(
                OptionsNumberItem(on ? SlotOptionKind::RemoveMIDIOutput : SlotOptionKind::AddMIDIOutput, outputNames[port], on, port));
        }
        menus.push_back(OptionsSubMenu("MIDI Output", anyOutput, std::move(items)));
    }
    return menus;
}

// Oversampling -----------------------------------------------------------------------------

// Sets one member of a ratio/quality pair on a copy of the plug-in value and
// stores the copy as one gesture; the value re-creates the plug-in if needed.
template <class Set>
static void SetSlotOversampling(DataModel::Objects::ICaptureCustomProperty* property, Set set)
{
    // The interface is tested on the stored value first, so a value of another kind is not cloned
    // for nothing.
    if (property == nullptr ||
        Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&property->GetValue()) == nullptr)
    {
        return;
    }
    // A clone is enough here, without the save and reload of RebuildSlotPluginValue, since the
    // setters work on an existing value.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(property->GetValue().Clone());
    auto* value = copy != nullptr ? Runtime::GetInterfaceAs<IAudioPluginPropertyValue>(copy.get()) : nullptr;
    if (value == nullptr)
    {
        return;
    }
    set(*value);
    // The copy is already changed at this point, so the gesture encloses nothing but the store.
    property->Capture();
    property->SetValue(*copy);
    property->Release();
}

// The value takes ratio and quality together, so the half that stays is read from the same copy.
// With ratio 2.0 and quality 1 stored, choosing 4.0 calls SetOversampling(4.0, 1).
void CLoadAudioPluginAction::SetRealtimeOversamplingRatio(double ratio)
{
    SetSlotOversampling(m_bound.pluginProperty, [ratio](IAudioPluginPropertyValue& value)
                        { value.SetOversampling(ratio, value.GetOversamplingQuality()); });
}

void CLoadAudioPluginAction::SetRealtimeOversamplingQuality(int quality)
{
    SetSlotOversampling(m_bound.pluginProperty, [quality](IAudioPluginPropertyValue& value)
                        { value.SetOversampling(value.GetOversamplingRatio(), quality); });
}

// A ratio of 0.0 makes the offline setting follow the realtime one; the offline quality is kept
// either way.
void CLoadAudioPluginAction::SetOfflineOversamplingRatio(double ratio)
{
    SetSlotOversampling(m_bound.pluginProperty, [ratio](IAudioPluginPropertyValue& value)
                        { value.SetOfflineOversampling(ratio, value.GetOfflineOversamplingQuality()); });
}

// Quality -1 follows the realtime quality, independently of the offline ratio, so one may follow
// while the other is fixed.
void CLoadAudioPluginAction::SetOfflineOversamplingQuality(int quality)
{
    SetSlotOversampling(m_bound.pluginProperty, [quality](IAudioPluginPropertyValue& value)
                        { value.SetOfflineOversampling(value.GetOfflineOversamplingRatio(), quality); });
}

// Builds the realtime and offline menus from the stored pairs. The offline menu has the same
// choices plus a "same as realtime" entry for ratio and for quality.
std::vector<SlotOptionItem> CLoadAudioPluginAction::GetOversamplingItems() const
{
    std::vector<SlotOptionItem> menus;
    const IAudioPluginPropertyValue* value = OptionsPluginValue(m_bound.constPluginProperty);
    if (value == nullptr)
    {
        return menus;
    }
    // Without a bound sample rate the captions read 0 Hz; the ratios can still be chosen.
    const double rate = m_bound.sampleRate != nullptr ? m_bound.sampleRate->GetValue() : 0.0;
    const double ratio = value->GetOversamplingRatio();
    const int quality = value->GetOversamplingQuality();
    const double offRatio = value->GetOfflineOversamplingRatio();
    const int offQuality = value->GetOfflineOversamplingQuality();
    // The ratios and the caption formats below are matched by index, so a new ratio needs its
    // format at the same place.
    static constexpr double kRatios[] = {1.0, 2.0, 4.0, 8.0, 16.0};
    static constexpr const char* kRatioFormats[] = {"None (%.0f Hz)", "2x (%.0f Hz)", "4x (%.0f Hz)", "8x (%.0f Hz)",
                                                    "16x (%.0f Hz)"};
    // The position in this list is the quality number stored in the value, so reordering it would
    // change the meaning of saved settings. The short suffixes below must keep the same order.
    static constexpr const char* kQualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
    static constexpr const char* kSameQualities[] = {" (Fast)", " (Normal)", " (Best)"};

    const auto addRatios = [&](std::vector<SlotOptionItem>& items, SlotOptionKind kind, double current)
    {
        for (size_t i = 0; i < std::size(kRatios); ++i)
        {
            // Comparing doubles exactly works because these powers of two have exact
            // representations and are stored as chosen. Any other stored ratio, such as 3.0,
            // leaves the entries unchecked.
            items.push_back(OptionsRatioItem(kind, OptionsRateCaption(kRatioFormats[i], kRatios[i] * rate),
                                             current == kRatios[i], kRatios[i]));
        }
    };
    const auto addQualities = [&](std::vector<SlotOptionItem>& items, SlotOptionKind kind, int current)
    {
        for (int q = 0; q < static_cast<int>(std::size(kQualities)); ++q)
        {
            items.push_back(OptionsNumberItem(kind, kQualities[q], current == q, q));
        }
    };

    std::vector<SlotOptionItem> realtime;
    addRatios(realtime, SlotOptionKind::RealtimeRatio, ratio);
    realtime.push_back(OptionsSeparator());
    addQualities(realtime, SlotOptionKind::RealtimeQuality, quality);
    // Checked as soon as oversampling is really on; the quality alone does not count, unlike in
    // the offline menu.
    menus.push_back(OptionsSubMenu("Oversampling (Realtime)", ratio != 1.0, std::move(realtime)));

    std::vector<SlotOptionItem> offline;
    // The caption shows the rate that following would give now: realtime ratio 2.0 at 48000 Hz
    // reads "Same As Realtime (96000 Hz)".
    offline.push_back(OptionsRatioItem(SlotOptionKind::OfflineRatio, OptionsRateCaption("Same As Realtime (%.0f Hz)", ratio * rate),
                                       offRatio == 0.0, 0.0));
    addRatios(offline, SlotOptionKind::OfflineRatio, offRatio);
    offline.push_back(OptionsSeparator());
    // The caption's spelling is the one users know from the saved menus' layout.
    std::string same = "Same As Reatime";
    // The stored quality serves as an index, so a number outside the list just leaves the suffix
    // away.
    if (quality >= 0 && quality < static_cast<int>(std::size(kSameQualities)))
    {
        same += kSameQualities[quality];
    }
    offline.push_back(OptionsNumberItem(SlotOptionKind::OfflineQuality, same, offQuality == -1, -1));
    addQualities(offline, SlotOptionKind::OfflineQuality, offQuality);
    // Checked when either half departs from following the realtime settings. A fixed ratio of 1.0
    // therefore counts as set, even though it means no oversampling.
    menus.push_back(
        OptionsSubMenu("Oversampling (Offline)", offRatio != 0.0 || offQuality != -1, std::move(offline)));
    return menus;
}

// Menu entries -----------------------------------------------------------------------------

Core::ICommand* CLoadAudioPluginAction::MakeOptionCommand(const COptionItem& item)
{
    using Self = CLoadAudioPluginAction;
    using MIDIInArg = Core::TArgCommand<Self, MIDIInSpec>;
    using IntArg = Core::TArgCommand<Self, int>;
    using DoubleArg = Core::TArgCommand<Self, double>;
    // Turns an item's kind and payload into a new command bound to this slot, which must outlive
    // the menu. The payload field read here has to be the one the item maker filled: midiIn,
    // number or ratio.
    switch (item.kind)
    {
    case SlotOptionKind::AddMIDIInput: return new OptionsMIDIInCommand(MIDIInArg(this, &Self::AddMIDIInputRoute), item.midiIn, 0);
    case SlotOptionKind::RemoveMIDIInput:
        return new OptionsMIDIInCommand(MIDIInArg(this, &Self::RemoveMIDIInputRoute), item.midiIn, 0);
    case SlotOptionKind::AddMIDIOutput: return new OptionsIntCommand(IntArg(this, &Self::AddMIDIOutputRoute), item.number, 0);
    case SlotOptionKind::RemoveMIDIOutput: return new OptionsIntCommand(IntArg(this, &Self::RemoveMIDIOutputRoute), item.number, 0);
    case SlotOptionKind::RealtimeRatio:
        return new OptionsDoubleCommand(DoubleArg(this, &Self::SetRealtimeOversamplingRatio), item.ratio, 0);
    case SlotOptionKind::RealtimeQuality:
        return new OptionsIntCommand(IntArg(this, &Self::SetRealtimeOversamplingQuality), item.number, 0);
    case SlotOptionKind::OfflineRatio:
        return new OptionsDoubleCommand(DoubleArg(this, &Self::SetOfflineOversamplingRatio), item.ratio, 0);
    case SlotOptionKind::OfflineQuality:
        return new OptionsIntCommand(IntArg(this, &Self::SetOfflineOversamplingQuality), item.number, 0);
    // These two kinds run nothing and end in the null answer; AppendOptionItems handles them
    // before it would ask for a command. With no default label, a compiler that checks enum
    // switches can report a kind that has no case.
    case SlotOptionKind::Separator:
    case SlotOptionKind::SubMenu: break;
    }
    return nullptr;
}

// Turns the item tree into native menu entries in list order, calling itself for sub-menus. The
// MIDI input tree needs this twice: once for the ports and once for the channels of a port.
void CLoadAudioPluginAction::AppendOptionItems(GUI::IMenu& menu, const std::vector<COptionItem>& items)
{
    for (const COptionItem& item : items)
    {
        int position = -1;
        if (item.kind == SlotOptionKind::Separator)
        {
            menu.AddSeparator();
            // A separator has no caption, command or check mark, so it must skip the
            // SetItemChecked call below, where the position would still be -1.
            continue;
        }
        if (item.kind == SlotOptionKind::SubMenu)
        {
            auto* sub = new GUI::CMenu(item.caption.c_str());
            // The sub-menu is filled before it is attached, so the parent receives it complete.
            AppendOptionItems(*sub, item.items);
            position = menu.AddSubMenu(sub, true);
        }
        else
        {
            auto* action = new DataModel::Objects::CAction(MakeOptionCommand(item), true);
            // The caption goes into the action's info before the menu takes the action, since no
            // caption is passed to AddActionItem itself.
            action->GetWritableActionInfo().SetName(item.caption.c_str());
            position = menu.AddActionItem(action, true, nullptr);
        }
        // Sub-menus are checked like plain entries, which is how "MIDI Input" shows a route
        // without being opened. The position must come from the add call just made, as the menu
        // may already have held other items.
        menu.SetItemChecked(position, item.checked);
    }
}

} // namespace Orvel::Audio::PluginHost
