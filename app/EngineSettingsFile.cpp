/*
 * Writes the audio and MIDI engine's setup as keyed values to a data stream, and applies such a
 * record to an engine again. Both directions carry on after a failed key and gather the outcome in
 * one flag, so a single bad key does not hide the rest. Reading closes the session first, applies
 * the values, and then reopens and restarts the engine if it was open or running before. MIDI
 * device selections are stored by name and matched against the devices present at reading time.
 */
#include "app/EngineSettingsFile.h"

#include "audioio/devices/AudioMIDISystems.h"
#include "engine/AudioMIDIEngine.h"
#include "serialization/DataStream.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::App
{

using Audio::Engine::CAudioMIDIEngine;

namespace
{

// A channel map as "itemCount" and "item<i>".
class CMapWriter : public virtual Serialization::ISerialize
{
public:
    // The count comes from the caller's current configuration. A count of 2 gives "itemCount" 2,
    // then "item0" and "item1".
    CMapWriter(CAudioMIDIEngine& engine, bool input, int count) : m_engine(engine), m_input(input), m_count(count)
    {
    }
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        bool ok = out.WriteInt("itemCount", m_count);
        for (int i = 0; i < m_count; ++i)
        {
            const int channel = m_input ? m_engine.GetInputChannelMap(i) : m_engine.GetOutputChannelMap(i);
            // The write stands left of the && so that it is carried out even after an earlier
            // failure; the other way round, the short circuit would skip it.
            ok = out.WriteInt(("item" + std::to_string(i)).c_str(), channel) && ok;
        }
        return ok;
    }

private:
    CAudioMIDIEngine& m_engine;
    bool m_input;
    int m_count;
};

class CMapReader : public virtual Serialization::IDeSerialize
{
public:
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        int count = 0;
        // A negative count is refused before the cast to an unsigned size, which would turn -1
        // into a huge number.
        if (!in.ReadInt("itemCount", count) || count < 0)
            return false;
        bool ok = true;
        // Slots start at -1. An unreadable item makes the result false, but the items after it are
        // still read.
        entries.assign(static_cast<std::size_t>(count), -1);
        for (int i = 0; i < count; ++i)
            ok = in.ReadInt(("item" + std::to_string(i)).c_str(), entries[static_cast<std::size_t>(i)]) && ok;
        return ok;
    }

    std::vector<int> entries;
};

// Gives null for a mode without a name, which makes WriteEngineSetup fail instead of writing a
// word that ModeOf could not read back.
const char* ModeName(int mode)
{
    switch (mode)
    {
    case 0:
        return "None";
    case 1:
        return "All";
    case 2:
        return "List";
    default:
        return nullptr;
    }
}

// The inverse of ModeName. Null and unknown words give -1, and case matters: "All" is 1 but "all"
// is -1.
int ModeOf(const char* name)
{
    const std::string text = name != nullptr ? name : "";
    if (text == "None")
        return 0;
    if (text == "All")
        return 1;
    if (text == "List")
        return 2;
    return -1;
}

// ReadString hands over an array that is released here. When the read fails, text keeps its old
// content; a null value is read as empty.
bool ReadText(const Serialization::IReadDataStream& in, const char* key, std::string& text)
{
    char* value = nullptr;
    if (!in.ReadString(key, value))
        return false;
    text = value != nullptr ? value : "";
    delete[] value;
    return true;
}

// The ";"-separated items of a device list.
std::vector<std::string> ListItems(const std::string& list)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // An empty list has no items. Allowing start to equal the size keeps a last empty item: "A;B;"
    // gives "A", "B" and "".
    while (start <= list.size() && !list.empty())
    {
        const std::size_t end = list.find(';', start);
        items.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return items;
}

// A ';' inside a device name would split it into two list items, so it becomes '_': "USB;1" is
// compared as "USB_1".
std::string ListName(const char* name)
{
    std::string text = name != nullptr ? name : "";
    for (char& c : text)
        if (c == ';')
            c = '_';
    return text;
}

// A missing or unknown mode leaves this direction of the engine as it was. There is no return
// value, so nothing found here affects the result of ReadEngineSetup.
void ApplyDeviceList(CAudioMIDIEngine& engine, const Serialization::IReadDataStream& in,
                     Audio::MIDIIO::IMIDISystem& midi, bool output)
{
    std::string modeText;
    if (!ReadText(in, output ? "midiOutputs" : "midiInputs", modeText))
        return;
    const int mode = ModeOf(modeText.c_str());
    if (mode < 0)
        return;
    if (output)
        engine.SetMIDIOutputsMode(mode);
    else
        engine.SetMIDIInputsMode(mode);
    // Mode 2 is "List", the one mode for which a device list is written, so the other modes need
    // no device flags.
    if (mode != 2)
        return;
    std::string list;
    if (!ReadText(in, output ? "midiOutputDevicesList" : "midiInputDevicesList", list))
        return;
    const std::vector<std::string> items = ListItems(list);
    auto& devices = output ? midi.GetOutputDevices() : midi.GetInputDevices();
    for (int i = 0; i < devices.GetCount(); ++i)
    {
        const std::string name = ListName(devices.GetAt(i).GetName());
        // Each present device is set on or off explicitly, so one missing from the list is
        // switched off. Listed names without a matching device are ignored, and two devices of the
        // same name are both switched on.
        bool active = false;
        for (const std::string& item : items)
            active = active || item == name;
        if (output)
            engine.SetMIDIOutputActive(i, active);
        else
            engine.SetMIDIInputActive(i, active);
    }
}

} // namespace

bool WriteEngineSetup(CAudioMIDIEngine& engine, Serialization::IWriteDataStream& out)
{
    const auto& configuration = engine.GetCurrentIOConfiguration();
    bool ok = out.WriteInt("configIndex", engine.GetIOConfigurationIndex());
    ok = out.WriteString("subSystemName", engine.GetSubSystemName()) && ok;
    ok = out.WriteString("inputDeviceName", engine.GetInputDeviceName()) && ok;
    ok = out.WriteString("outputDeviceName", engine.GetOutputDeviceName()) && ok;
    ok = out.WriteObject("audioInputsMap", CMapWriter(engine, true, configuration.GetInputs().GetCount())) && ok;
    ok = out.WriteObject("audioOutputsMap", CMapWriter(engine, false, configuration.GetOutputs().GetCount())) &&
         ok;
    ok = out.WriteInt("bufferSize", engine.GetBufferSize()) && ok;
    ok = out.WriteDouble("sampleRate", engine.GetSampleRate()) && ok;
    ok = out.WriteDouble("tempo", engine.GetTempo()) && ok;
    ok = out.WriteInt("timeSigTop", engine.GetTimeSigTop()) && ok;
    ok = out.WriteInt("timeSigBottom", engine.GetTimeSigBottom()) && ok;
    // The tap tempo setting is written if its object can serialise itself; otherwise the key is
    // left out and this is not a failure.
    if (auto* tapTempo = dynamic_cast<Serialization::ISerialize*>(&engine.GetTapTempoSetting()))
        ok = out.WriteObject("tapTempoSetting", *tapTempo) && ok;
    const char* inputs = ModeName(engine.GetMIDIInputsMode());
    const char* outputs = ModeName(engine.GetMIDIOutputsMode());
    // Earlier keys are already in the stream at this point, so after a false the output is
    // incomplete.
    if (inputs == nullptr || outputs == nullptr)
        return false;
    ok = out.WriteString("midiInputs", inputs) && ok;
    if (engine.GetMIDIInputsMode() == 2)
        ok = out.WriteString("midiInputDevicesList", engine.GetMIDIInputsList()) && ok;
    ok = out.WriteString("midiOutputs", outputs) && ok;
    if (engine.GetMIDIOutputsMode() == 2)
        ok = out.WriteString("midiOutputDevicesList", engine.GetMIDIOutputsList()) && ok;
    return ok;
}

bool ReadEngineSetup(CAudioMIDIEngine& engine, const Serialization::IReadDataStream& in,
                     Audio::MIDIIO::IMIDISystem& midi)
{
    // Both flags have to be taken before CloseSession changes the state they describe. A running
    // engine counts as open.
    const bool wasRunning = engine.IsRunningFlag();
    const bool wasOpen = wasRunning || engine.GetSession() != nullptr;
    engine.CloseSession();

    bool ok = true;
    int configIndex = -1;
    // A missing key leaves the engine's value alone and lowers the result; the keys after it are
    // still applied.
    if (in.ReadInt("configIndex", configIndex))
        engine.SetIOConfigurationIndex(configIndex);
    else
        ok = false;

    std::string subSystem, input, output;
    // Read into separate flags first, because chaining the calls with && would skip the later
    // names after one failure.
    const bool hasSubSystem = ReadText(in, "subSystemName", subSystem);
    const bool hasInput = ReadText(in, "inputDeviceName", input);
    const bool hasOutput = ReadText(in, "outputDeviceName", output);
    ok = ok && hasSubSystem && hasInput && hasOutput;
    // The names decide at the next opening: the indexes they replace are forgotten
    // (each setter clears its own name, so the names go in afterwards).
    if (hasSubSystem)
        engine.SetSubSystemIndex(-1);
    if (hasInput)
        engine.SetInputDeviceIndex(-1);
    if (hasOutput)
        engine.SetOutputDeviceIndex(-1);
    if (hasSubSystem)
        engine.SetSubSystemName(subSystem.c_str());
    if (hasInput)
        engine.SetInputDeviceName(input.c_str());
    if (hasOutput)
        engine.SetOutputDeviceName(output.c_str());

    for (const bool isInput : {true, false})
    {
        CMapReader map;
        const bool read = in.ReadObject(isInput ? "audioInputsMap" : "audioOutputsMap", map);
        ok = ok && read;
        // The entries are applied even if some could not be read; a map refused for its count is
        // empty and changes nothing.
        for (std::size_t i = 0; i < map.entries.size(); ++i)
        {
            if (isInput)
                engine.SetInputChannelMap(static_cast<int>(i), map.entries[i]);
            else
                engine.SetOutputChannelMap(static_cast<int>(i), map.entries[i]);
        }
    }

    int bufferSize = 0;
    if (in.ReadInt("bufferSize", bufferSize))
        engine.SetBufferSize(bufferSize);
    else
        ok = false;
    double sampleRate = 0.0;
    if (in.ReadDouble("sampleRate", sampleRate))
        engine.SetSampleRate(sampleRate);
    else
        ok = false;
    // Starts from the engine's own tempo because SetTempo is called whether or not the key could
    // be read.
    double tempo = engine.GetTempo();
    ok = in.ReadDouble("tempo", tempo) && ok;
    engine.SetTempo(tempo);
    int top = 0;
    if (in.ReadInt("timeSigTop", top))
        engine.SetTimeSigTop(top);
    else
        ok = false;
    int bottom = 0;
    if (in.ReadInt("timeSigBottom", bottom))
        engine.SetTimeSigBottom(bottom);
    else
        ok = false;
    // The outcome is not folded into ok, so a record without this object can still count as
    // complete.
    if (auto* tapTempo = dynamic_cast<Serialization::IDeSerialize*>(&engine.GetTapTempoSetting()))
        in.ReadObject("tapTempoSetting", *tapTempo);

    // The MIDI selections are made while the session is still closed, so they are in place when it
    // opens below.
    ApplyDeviceList(engine, in, midi, false);
    ApplyDeviceList(engine, in, midi, true);

    // Runs even when keys were missing, so the engine returns to its earlier state with whatever
    // was applied. The session is opened before Start is called.
    if (wasOpen)
        engine.OpenSession(false);
    if (wasRunning)
        engine.Start();
    return ok;
}

} // namespace Orvel::App
