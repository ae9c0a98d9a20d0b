// The General pane's driver type, device and channel lists: what they list and select
// (the sub-system and devices the engine runs on, or none while no device is open), the
// choices made in them, the devices' control panels, and the restarts when a device
// changes or the user asks.

#include "app/GeneralPrefsPane.h"

#include "engine/AudioMIDIEngine.h"
#include "gui/layout/LayoutCell.h"

namespace Orvel::App
{

// A dummy session counts as no device: a session object can exist while this is false, and the
// lists then show nothing as open.
bool CGeneralPrefsPane::IsDeviceOpen() const
{
    return m_engine->GetSession() != nullptr && !m_engine->IsOnDummySession();
}

// Without a driver type row there is no "None" to show, so the active sub-system is given even
// while no device is open. With the row, -1 stands for "None" and leaves the device lists empty.
int CGeneralPrefsPane::ShownSubSystemIndex() const
{
    return IsDeviceOpen() || !m_hasDriverTypeRow ? m_engine->GetActiveSubSystemIndex() : -1;
}

// Null when the index is -1 or out of range. The pointer goes straight into the sub-system list,
// so fetch it again after RelistDevices instead of keeping it.
Audio::IO::IAudioSubSystem* CGeneralPrefsPane::CurrentSubSystem()
{
    auto& subSystems = m_audioSystem.GetSubSystems();
    const int index = ShownSubSystemIndex();
    return index >= 0 && index < subSystems.GetCount() ? &subSystems.GetAt(index) : nullptr;
}

// A valid index is not enough: the device must also be one the engine holds as its input or
// output. Channel names and control panels are therefore asked of open devices, and callers take
// null as "nothing open on this side".
Audio::IO::IAudioDevice* CGeneralPrefsPane::DeviceAt(int index)
{
    Audio::IO::IAudioSubSystem* subSystem = CurrentSubSystem();
    if (!IsDeviceOpen() || subSystem == nullptr || index < 0 || index >= subSystem->GetDevices().GetCount())
        return nullptr;
    Audio::IO::IAudioDevice* device = &subSystem->GetDevices().GetAt(index);
    return device == m_engine->GetInputDevice() || device == m_engine->GetOutputDevice() ? device : nullptr;
}

// Snapshot that tells whether the lists are out of date. The devices stay at their defaults while
// none is open, but the rate is read from whatever session exists, the dummy one included.
CGeneralPrefsPane::SShownSetup CGeneralPrefsPane::ShownSetup() const
{
    SShownSetup shown;
    shown.subSystem = ShownSubSystemIndex();
    if (IsDeviceOpen())
    {
        shown.input = m_engine->GetInputDevice();
        shown.output = m_engine->GetOutputDevice();
    }
    if (Audio::IO::IAudioSession* session = m_engine->GetSession())
        shown.rate = session->GetSampleRate();
    return shown;
}

// Returns early when the pane is not built or the setup equals the one last drawn, so repeated
// notices don't rebuild the lists. RefillDeviceLists stores the new snapshot, which is what makes
// the next comparison work.
void CGeneralPrefsPane::OnEngineRunningChanged()
{
    if (m_root == nullptr || ShownSetup() == m_shownSetup)
        return;
    SelectShownDriverType();
    RefillDeviceLists();
    RefillChannelLists();
    SelectRunningRate();
    NotifyRefresh();
}

// Row k of the list stands for sub-system m_driverTypeMap[k]. Sub-systems without devices are left
// out, so rows and indices drift apart: with three sub-systems and the second empty, the map is
// {-1, 0, 2}. List and map must be filled in step.
void CGeneralPrefsPane::FillDriverTypeList()
{
    // While this is set OnDriverTypeSelected returns at once, so filling the list can't be taken
    // for a user's choice and switch the engine.
    m_selectingDriverType = true;
    m_driverTypeList.RemoveAllItems();
    m_driverTypeMap.clear();
    m_driverTypeList.AddItem("None");
    m_driverTypeMap.push_back(-1);
    auto& subSystems = m_audioSystem.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
    {
        if (subSystems.GetAt(i).GetDevices().GetCount() == 0)
            continue;
        m_driverTypeList.AddItem(subSystems.GetAt(i).GetName());
        m_driverTypeMap.push_back(i);
    }
    m_selectingDriverType = false;
    SelectShownDriverType();
}

void CGeneralPrefsPane::SelectShownDriverType()
{
    if (!m_hasDriverTypeRow)
        return;
    // Row 0 is "None", which also stays selected when the shown sub-system was left out of the
    // list for having no devices.
    int selected = 0;
    for (std::size_t k = 0; k < m_driverTypeMap.size(); ++k)
        if (m_driverTypeMap[k] == ShownSubSystemIndex())
            selected = int(k);
    m_selectingDriverType = true;
    m_driverTypeList.SetSelectedIndex(selected);
    m_selectingDriverType = false;
}

// Rebuilds both device lists with their maps, then selects the open devices. A map value is a
// catalogue index when 0 or more, -1 for "No Device", and kCameDevice or lower for a device that
// JACK lists but the catalogue doesn't hold yet.
void CGeneralPrefsPane::RefillDeviceLists()
{
    m_refillingDevices = true;
    m_inputDeviceMap.clear();
    m_outputDeviceMap.clear();
    Audio::IO::IAudioSubSystem* subSystem = CurrentSubSystem();
    // Stays true when there is no sub-system, so both rows remain visible, with empty lists.
    bool separate = true;
    if (subSystem == nullptr)
    {
        m_inputDeviceList.RemoveAllItems();
        m_outputDeviceList.RemoveAllItems();
    }
    else
    {
        separate = subSystem->AllowsSeparateInputAndOutput();
        auto& devices = subSystem->GetDevices();
        // JACK's clients as JACK lists them now.
        const Audio::IO::SDeviceListChanges changes = m_engine->GetDeviceListChanges();
        auto& subSystems = m_audioSystem.GetSubSystems();
        // The changes concern one sub-system. When another is shown they are ignored and
        // m_cameDevices is emptied, so no leftover entry can be offered or looked up.
        const bool changed = changes.subSystemIndex >= 0 && changes.subSystemIndex < subSystems.GetCount() &&
                             &subSystems.GetAt(changes.subSystemIndex) == subSystem;
        m_cameDevices = changed ? changes.came : std::vector<Audio::IO::SDeviceListChanges::SDevice>();
        // Hides devices that went, matched by name. They stay in the catalogue, so the indices of
        // the others still hold: if device 1 of three went, the map is {-1, 0, 2}. A device
        // without a name can't be matched and is shown.
        const auto shown = [&](int i)
        {
            const char* name = devices.GetAt(i).GetName();
            return !changed || name == nullptr ||
                   std::find(changes.went.begin(), changes.went.end(), name) == changes.went.end();
        };
        m_inputDeviceList.RemoveAllItems();
        m_inputDeviceList.AddItem("No Device");
        m_inputDeviceMap.push_back(-1);
        // Where one device serves both directions this list chooses for both, so a device without
        // input channels is listed too.
        for (int i = 0; i < devices.GetCount(); ++i)
            if ((!separate || devices.GetAt(i).GetInputChannelsCount() > 0) && shown(i))
            {
                m_inputDeviceList.AddItem(devices.GetAt(i).GetName());
                m_inputDeviceMap.push_back(i);
            }
        for (std::size_t k = 0; k < m_cameDevices.size(); ++k)
            if (!separate || m_cameDevices[k].inputChannels > 0)
            {
                m_inputDeviceList.AddItem(m_cameDevices[k].name.c_str());
                // Counts downwards from kCameDevice: the first such device gets kCameDevice, the
                // second kCameDevice - 1. ChosenDeviceName turns the value back into k, so
                // m_cameDevices must not change while the map is in use.
                m_inputDeviceMap.push_back(kCameDevice - int(k));
            }
        // With a single device for both directions the output map stays empty, and
        // ApplyDeviceSelection then reads -1 for the output.
        if (separate)
        {
            m_outputDeviceList.RemoveAllItems();
            m_outputDeviceList.AddItem("No Device");
            m_outputDeviceMap.push_back(-1);
            for (int i = 0; i < devices.GetCount(); ++i)
                if (devices.GetAt(i).GetOutputChannelsCount() > 0 && shown(i))
                {
                    m_outputDeviceList.AddItem(devices.GetAt(i).GetName());
                    m_outputDeviceMap.push_back(i);
                }
            for (std::size_t k = 0; k < m_cameDevices.size(); ++k)
                if (m_cameDevices[k].outputChannels > 0)
                {
                    m_outputDeviceList.AddItem(m_cameDevices[k].name.c_str());
                    m_outputDeviceMap.push_back(kCameDevice - int(k));
                }
        }
    }
    m_outputRowShown = separate;
    if (m_outputRow != nullptr)
        m_outputRow->SetDisplay(separate);
    if (m_inputLabel != nullptr)
        m_inputLabel->widget.GetText().SetValue(separate ? "Audio Input:" : "Audio Device:");

    // The open devices; "No Device" for a side that has none open.
    const int openInput =
        IsDeviceOpen() && m_engine->GetInputDevice() != nullptr ? m_engine->GetActiveInputDeviceIndex() : -1;
    const int openOutput = IsDeviceOpen() && m_engine->GetOutputDevice() != nullptr
                               ? m_engine->GetActiveOutputDeviceIndex()
                               : -1;
    // Row 0 is the fallback. With the map {-1, 0, 2} and device 2 open, the loop stops at row 2;
    // with nothing open, -1 matches row 0.
    int input = 0;
    for (std::size_t k = 0; k < m_inputDeviceMap.size(); ++k)
        if (m_inputDeviceMap[k] == openInput)
        {
            input = int(k);
            break;
        }
    m_inputDeviceList.SetSelectedIndex(input);
    // Where one device serves both directions the output map is empty and the loop below finds
    // nothing, so the output list follows the input's row.
    int output = input;
    for (std::size_t k = 0; k < m_outputDeviceMap.size(); ++k)
        if (m_outputDeviceMap[k] == openOutput)
        {
            output = int(k);
            break;
        }
    m_outputDeviceList.SetSelectedIndex(output);
    UpdateControlPanelButtons();
    // Taken once the lists match the engine; OnEngineRunningChanged compares against it to decide
    // whether to refill.
    m_shownSetup = ShownSetup();
    m_refillingDevices = false;
}

// Fills the channel lists from the open devices. All lists are emptied first, so a side without an
// open device ends up with no rows at all, not even "None".
void CGeneralPrefsPane::RefillChannelLists()
{
    m_refillingChannels = true;
    for (auto& list : m_inputChannelLists)
        list->RemoveAllItems();
    for (auto& list : m_outputChannelLists)
        list->RemoveAllItems();
    Audio::IO::IAudioSubSystem* subSystem = CurrentSubSystem();
    Audio::IO::IAudioDevice* inputDevice = DeviceAt(m_engine->GetActiveInputDeviceIndex());
    // Where input and output can't be chosen apart, the input device gives the output channels too
    // and the active output index is not consulted.
    Audio::IO::IAudioDevice* outputDevice = inputDevice;
    if (subSystem != nullptr && subSystem->AllowsSeparateInputAndOutput())
        outputDevice = DeviceAt(m_engine->GetActiveOutputDeviceIndex());

    for (const bool input : {true, false})
    {
        Audio::IO::IAudioDevice* device = input ? inputDevice : outputDevice;
        if (device == nullptr)
            continue;
        auto& lists = input ? m_inputChannelLists : m_outputChannelLists;
        const int channels = input ? device->GetInputChannelsCount() : device->GetOutputChannelsCount();
        for (std::size_t i = 0; i < lists.size(); ++i)
        {
            lists[i]->AddItem("None");
            for (int j = 0; j < channels; ++j)
            {
                const char* name = input ? device->GetInputChannelName(j) : device->GetOutputChannelName(j);
                // A channel without a name is numbered from 1: channel 0 becomes "Input 1" or
                // "Output 1".
                lists[i]->AddItem(name != nullptr && *name != '\0'
                                      ? name
                                      : Format(input ? "Input %d" : "Output %d", j + 1).c_str());
            }
            // Row 0 is "None", so channel j sits in row j + 1: a map value of -1 gives row 0 and 3
            // gives row 4. A channel the device lacks, such as 5 on a device with two, shows
            // "None"; the engine's map is left alone, as m_refillingChannels holds back
            // OnChannelSelected.
            const int mapped = (input ? m_engine->GetInputChannelMap(int(i)) : m_engine->GetOutputChannelMap(int(i))) + 1;
            lists[i]->SetSelectedIndex(mapped >= 0 && mapped < lists[i]->GetItemCount() ? mapped : 0);
        }
    }
    m_refillingChannels = false;
}

// Shows as many of the rows already built as the current configuration has inputs and outputs, and
// hides a column with none. Rows and channel lists run in parallel, so each row needs a list at
// the same index.
void CGeneralPrefsPane::UpdateChannelRows()
{
    const auto& configuration = m_engine->GetCurrentIOConfiguration();
    const int inputs = configuration.GetInputs().GetCount();
    const int outputs = configuration.GetOutputs().GetCount();
    if (m_inputsColumn != nullptr)
        m_inputsColumn->SetDisplay(inputs > 0);
    if (m_outputsColumn != nullptr)
        m_outputsColumn->SetDisplay(outputs > 0);
    for (std::size_t i = 0; i < m_inputRows.size(); ++i)
    {
        m_inputRows[i]->SetDisplay(int(i) < inputs);
        m_inputChannelLists[i]->SetEnabled(int(i) < inputs);
    }
    for (std::size_t i = 0; i < m_outputRows.size(); ++i)
    {
        m_outputRows[i]->SetDisplay(int(i) < outputs);
        m_outputChannelLists[i]->SetEnabled(int(i) < outputs);
    }
}

bool CGeneralPrefsPane::IsInputPanelButtonShown() const
{
    return m_inputPanelCell != nullptr && m_inputPanelCell->GetDisplay();
}

// DeviceAt gives null for a device that isn't open, so a button shows just for an open device that
// has a panel. Run this after the engine's devices change.
void CGeneralPrefsPane::UpdateControlPanelButtons()
{
    Audio::IO::IAudioDevice* input = DeviceAt(m_engine->GetActiveInputDeviceIndex());
    Audio::IO::IAudioDevice* output = DeviceAt(m_engine->GetActiveOutputDeviceIndex());
    if (m_inputPanelCell != nullptr)
        m_inputPanelCell->SetDisplay(input != nullptr && input->HasControlPanel());
    if (m_outputPanelCell != nullptr)
        m_outputPanelCell->SetDisplay(output != nullptr && output->HasControlPanel());
}

void CGeneralPrefsPane::OnConfigurationChanged()
{
    UpdateChannelRows();
    RefillChannelLists();
}

// Hands the chosen sub-system to the engine and picks devices for it, then refills the lists from
// what the engine really has. If nothing could be opened, the list goes back to "None".
void CGeneralPrefsPane::OnDriverTypeSelected()
{
    if (m_selectingDriverType)
        return;
    const int selected = m_driverTypeList.GetSelectedIndex();
    const int index = selected >= 0 && selected < int(m_driverTypeMap.size()) ? m_driverTypeMap[std::size_t(selected)]
                                                                               : -1;
    // Must be worked out before SetSubSystemIndex, after which the two would be equal. It compares
    // with the index the engine holds, not the active one that the list shows.
    const bool changed = index != m_engine->GetSubSystemIndex();
    m_engine->SetSubSystemIndex(index);
    if (changed)
        SelectDefaultDevices(index);
    else if (index >= 0 && index < m_audioSystem.GetSubSystems().GetCount() && !IsDeviceOpen())
    {
        // The driver type the engine holds, chosen again while none of its devices is
        // open: its devices as they were chosen, else its default ones, opened once.
        Audio::IO::IAudioSubSystem* subSystem = &m_audioSystem.GetSubSystems().GetAt(index);
        // Remembered to see whether choosing the default devices already changed the engine's
        // running state. If the count has moved, ReopenEngine is skipped, which keeps the devices
        // from being opened twice.
        const int changes = m_runningChanges;
        if (m_engine->FindInputDevice(subSystem) == nullptr &&
            m_engine->FindOutputDevice(subSystem, nullptr) == nullptr)
            SelectDefaultDevices(index);
        if (changes == m_runningChanges)
            ReopenEngine();
    }
    SelectShownDriverType();
    RefillDeviceLists();
    RefillChannelLists();
    NotifyRefresh();
}

namespace
{
// Looks for the wanted device by address, then for the first device with channels in the given
// direction. With a null wanted and input counts of 0, 2 and 4 the result is 1; it is -1 when no
// device qualifies.
int PlaceOfDevice(Core::IVector<Audio::IO::IAudioDevice>& devices, Audio::IO::IAudioDevice* wanted, bool input)
{
    for (int i = 0; i < devices.GetCount(); ++i)
        if (&devices.GetAt(i) == wanted)
            return i;
    for (int i = 0; i < devices.GetCount(); ++i)
        if ((input ? devices.GetAt(i).GetInputChannelsCount() : devices.GetAt(i).GetOutputChannelsCount()) > 0)
            return i;
    return -1;
}
} // namespace

void CGeneralPrefsPane::SelectDefaultDevices(int subSystemIndex)
{
    auto& subSystems = m_audioSystem.GetSubSystems();
    if (subSystemIndex < 0 || subSystemIndex >= subSystems.GetCount())
        return;
    Audio::IO::IAudioSubSystem& subSystem = subSystems.GetAt(subSystemIndex);
    auto& devices = subSystem.GetDevices();
    const int input = PlaceOfDevice(devices, subSystem.GetDefaultInputDevice(), true);
    // Without a usable device the engine keeps the index it has; -1 is not passed on.
    if (input >= 0)
        m_engine->SetInputDeviceIndex(input);
    if (subSystem.AllowsSeparateInputAndOutput())
    {
        const int output = PlaceOfDevice(devices, subSystem.GetDefaultOutputDevice(), false);
        if (output >= 0)
            m_engine->SetOutputDeviceIndex(output);
    }
}

// Applies the choice, then covers the case where the engine saw nothing new in it. The count has
// to be read before ApplyDeviceSelection, as that call may itself reopen the engine.
void CGeneralPrefsPane::OnDeviceChosen()
{
    if (m_refillingDevices)
        return;
    const int changes = m_runningChanges;
    ApplyDeviceSelection();
    // The engine already held the choice, so nothing reopened: while no device runs,
    // choosing it again opens it again (a port that was taken may be free now).
    if (changes == m_runningChanges &&
        m_engine->GetRunningState() != Audio::Engine::CAudioMIDIEngine::kDeviceRunning)
    {
        ReopenEngine();
        RefillDeviceLists();
        RefillChannelLists();
        NotifyRefresh();
    }
}

void CGeneralPrefsPane::ApplyDeviceSelection()
{
    // Lists that show no sub-system hold no choice: the engine keeps the one it has.
    if (m_refillingDevices || CurrentSubSystem() == nullptr)
        return;
    const int input = m_inputDeviceList.GetSelectedIndex();
    const int output = m_outputDeviceList.GetSelectedIndex();
    const int inputValue =
        input >= 0 && input < int(m_inputDeviceMap.size()) ? m_inputDeviceMap[std::size_t(input)] : -1;
    const int outputValue =
        output >= 0 && output < int(m_outputDeviceMap.size()) ? m_outputDeviceMap[std::size_t(output)] : -1;
    // One new device is enough to send both sides this way: relisting can move the catalogue
    // indices, so the other side must be found again by name as well.
    if (inputValue <= kCameDevice || outputValue <= kCameDevice)
    {
        OpenCameDevices(inputValue, outputValue);
        return;
    }
    m_engine->SetInputDeviceIndex(inputValue);
    m_engine->SetOutputDeviceIndex(outputValue);
    RefillChannelLists();
    UpdateControlPanelButtons();
    NotifyRefresh();
}

void CGeneralPrefsPane::OnChannelSelected(bool input, int index)
{
    if (m_refillingChannels)
        return;
    auto& lists = input ? m_inputChannelLists : m_outputChannelLists;
    // Undoes the shift made for "None": row 0 gives -1, meaning no channel, and row 3 gives
    // channel 2.
    const int channel = lists[std::size_t(index)]->GetSelectedIndex() - 1;
    if (input)
        m_engine->SetInputChannelMap(index, channel);
    else
        m_engine->SetOutputChannelMap(index, channel);
}

void CGeneralPrefsPane::OnInputControlPanel()
{
    if (Audio::IO::IAudioDevice* device = DeviceAt(m_engine->GetActiveInputDeviceIndex()))
        device->ShowControlPanel(GetNativeHandle());
}

void CGeneralPrefsPane::OnOutputControlPanel()
{
    if (Audio::IO::IAudioDevice* device = DeviceAt(m_engine->GetActiveOutputDeviceIndex()))
        device->ShowControlPanel(GetNativeHandle());
}

// Starts the engine even if it was stopped before the call. Code that must keep a stopped engine
// stopped checks IsRunningFlag and does these steps itself.
void CGeneralPrefsPane::ReopenEngine()
{
    m_engine->Stop();
    m_engine->OpenSession(false);
    m_engine->Start();
}

// Accepts any value from the device maps; kCameDevice - 2 gives the third entry of m_cameDevices.
// The name is returned as a copy, so it outlives a relisting, and is empty for "No Device" or a
// value out of range.
std::string CGeneralPrefsPane::ChosenDeviceName(int value)
{
    if (value <= kCameDevice)
    {
        const std::size_t k = std::size_t(kCameDevice - value);
        return k < m_cameDevices.size() ? m_cameDevices[k].name : std::string();
    }
    Audio::IO::IAudioSubSystem* subSystem = CurrentSubSystem();
    if (value < 0 || subSystem == nullptr || value >= subSystem->GetDevices().GetCount())
        return {};
    const char* name = subSystem->GetDevices().GetAt(value).GetName();
    return name != nullptr ? name : "";
}

// Opens a choice that includes a device the catalogue lacks. Names carry the choice across
// RelistDevices, since the indices and pointers from before it no longer hold.
void CGeneralPrefsPane::OpenCameDevices(int inputValue, int outputValue)
{
    const std::string inputName = ChosenDeviceName(inputValue);
    const std::string outputName = ChosenDeviceName(outputValue);
    Audio::IO::IAudioSubSystem* shown = CurrentSubSystem();
    const std::string subSystemName = shown != nullptr && shown->GetName() != nullptr ? shown->GetName() : "";
    // Read before Stop, so that an engine that wasn't running gets its session but is not started.
    const bool running = m_engine->IsRunningFlag();
    m_engine->Stop();
    m_engine->RelistDevices();
    // The sub-system shown, found again by name: no device of it is open now.
    Audio::IO::IAudioSubSystem* subSystem = nullptr;
    auto& subSystems = m_audioSystem.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
        if (const char* name = subSystems.GetAt(i).GetName(); name != nullptr && subSystemName == name)
            subSystem = &subSystems.GetAt(i);
    // Gives the first device of that name in the new catalogue: a newly listed device now found at
    // index 3 gives 3. An empty name, a device gone again or a missing sub-system gives -1, which
    // leaves that side without a device.
    const auto place = [&](const std::string& name)
    {
        for (int i = 0; subSystem != nullptr && !name.empty() && i < subSystem->GetDevices().GetCount(); ++i)
            if (const char* listed = subSystem->GetDevices().GetAt(i).GetName();
                listed != nullptr && name == listed)
                return i;
        return -1;
    };
    m_engine->SetInputDeviceIndex(place(inputName));
    m_engine->SetOutputDeviceIndex(place(outputName));
    m_engine->OpenSession(false);
    if (running)
        m_engine->Start();
    RefillAfterRelisting();
}

void CGeneralPrefsPane::RefillAfterRelisting()
{
    // The catalogue's objects are new: the lists are filled again whatever they showed.
    if (m_root == nullptr)
        return;
    // Filled before the device lists, since relisting can change which sub-systems have devices
    // and so which rows the driver type list has.
    if (m_hasDriverTypeRow)
        FillDriverTypeList();
    RefillDeviceLists();
    RefillChannelLists();
    SelectRunningRate();
    NotifyRefresh();
}

// Shows devices that came or went without touching the engine: the session stays open and the
// catalogue stays as it is. New ones enter the catalogue when one is chosen or the engine relists.
void CGeneralPrefsPane::ShowDevicesThereAre()
{
    if (m_root == nullptr)
        return;
    RefillDeviceLists();
    RefillChannelLists();
    NotifyRefresh();
}

// Relists when the engine says its device list is outdated; otherwise it reopens the engine if a
// restart is asked for, or does nothing.
void CGeneralPrefsPane::RelistChangedDevices(bool restart)
{
    if (!m_engine->IsDeviceListOutdated())
    {
        if (restart)
            ReopenEngine();
        return;
    }
    const bool running = m_engine->IsRunningFlag();
    m_engine->Stop();
    m_engine->RelistDevices();
    m_engine->OpenSession(false);
    // With restart false, an engine that was stopped gets a new session but stays stopped.
    if (running || restart)
        m_engine->Start();
    RefillAfterRelisting();
}

// If the devices were relisted, the lists are already filled and OnEngineRunningChanged finds
// nothing to do; after a plain reopening it picks up any difference. The last refresh comes either
// way.
void CGeneralPrefsPane::OnRestartEngine()
{
    RelistChangedDevices(true);
    OnEngineRunningChanged();
    NotifyRefresh();
}

void CGeneralPrefsPane::OnEngineDevicesChanged()
{
    // Comes first because ApplyDeviceSelection does nothing while no sub-system is shown, which
    // with a driver type row is the case until a device is open.
    ReopenEngine();
    ApplyDeviceSelection();
}

} // namespace Orvel::App
