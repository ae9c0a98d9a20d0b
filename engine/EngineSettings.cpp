// The engine's setup record: what WriteSettings stores and ReadSettings
// applies, and the whole-file forms of both.

#include "engine/AudioMIDIEngine.h"

#include "core/files/FileMessages.h"
#include "core/objects/MessageLog.h"
#include "serialization/VectorSerializer.h"
#include "serialization/XmlDataObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Orvel::Audio::Engine
{

namespace
{

// Stores the engine's setup as keyed values in a data stream, applies such a record back to the
// engine, and wraps both directions in an XML document on disk. Saving builds the whole document
// in memory before the file is written; loading checks the file and its root name before the
// engine is touched. Writer and reader share their keys, the MIDI mode names and the map item
// name, so a change on one side has to be made on the other. Applying a record happens between
// BeginReconfigure and EndReconfigure with the session closed, and channel maps change under the
// audio callback's lock. Failures are gathered into one result while the rest of the record is
// still handled.
constexpr const char* kMIDIModeNames[3] = {"None", "All", "List"};
constexpr const char* kMapItemName = "item";

// The mode of a stored name; -1 for any other text.
int MIDIModeOf(const char* name)
{
    // The position in the table is the mode: "List" gives 2. The match is exact and
    // case-sensitive, and a null name falls through to -1.
    for (int mode = 0; mode < 3; ++mode)
        if (name != nullptr && std::strcmp(name, kMIDIModeNames[mode]) == 0)
            return mode;
    return -1;
}

// A channel map as stored: the count, then one entry per item. A found count
// resizes (new entries 0) and each found item overwrites its entry; a missing
// count, a count outside 0..max, or a missing item fails. The map is taken
// only when the count was usable.
class CChannelMapReader : public virtual Serialization::IDeSerialize
{
public:
    CChannelMapReader(std::vector<int>& map, int maxCount) : m_map(map), m_maxCount(maxCount) {}

    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        int count = 0;
        // The count is stored under "itemCount". When it is missing, the map keeps its size and
        // values and nothing is marked as refused.
        if (!in.ReadInt((std::string(kMapItemName) + "Count").c_str(), count))
            return false;
        // Checked before the resize, so a damaged file can neither ask for a huge allocation nor
        // turn a negative count into a huge size_t.
        if (count < 0 || count > m_maxCount)
        {
            m_refusedCount = true;
            return false;
        }
        m_map.resize(static_cast<std::size_t>(count), 0);
        bool allRead = true;
        for (int i = 0; i < count; ++i)
        {
            const std::string name =
                Serialization::MakeStdContainerItemName(kMapItemName, static_cast<std::size_t>(i));
            // The read stands left of && so that it still runs after an earlier item failed; the
            // other way round, one missing item would skip all later ones.
            allRead = in.ReadInt(name.c_str(), m_map[static_cast<std::size_t>(i)]) && allRead;
        }
        return allRead;
    }

    // Tells a count that was found but out of range from one that was missing. DeSerialize returns
    // false for both, but ReadSettings logs only the first.
    bool RefusedCount() const { return m_refusedCount; }

private:
    // Refers to the caller's vector, which must outlive the reader and is changed in place.
    std::vector<int>& m_map;
    const int m_maxCount;
    bool m_refusedCount = false;
};

// Reads a string into `text`. A failed read leaves `text` as it was, while a successful read that
// yields null counts as an empty string.
bool ReadText(const Serialization::IReadDataStream& in, const char* key, std::string& text)
{
    char* raw = nullptr;
    if (!in.ReadString(key, raw))
        return false;
    // The array handed out by ReadString belongs to the caller; the holder frees it with delete[]
    // even if the copy into `text` throws.
    std::unique_ptr<char[]> holder(raw);
    text = raw != nullptr ? raw : "";
    return true;
}

// The device name as a list stores it.
std::string ListName(const char* name)
{
    // A ';' separates list entries, so one inside a name would split it in two: "Synth;2" becomes
    // "Synth_2". Two names that differ only in this way become the same entry.
    std::string text = name != nullptr ? name : "";
    for (char& c : text)
        if (c == ';')
            c = '_';
    return text;
}

// Looks for `name` as a whole entry of a ';' separated list, so "Synth" is not found in "Synth
// 2;Pad".
bool ListContains(const std::string& list, const std::string& name)
{
    std::size_t start = 0;
    // With the list "A;BC", the first pass compares the 1 character at 0 and the second the 2
    // characters at 2. Start may equal the size, which makes an empty list, or the end after a
    // trailing ';', one empty entry; beyond the size, compare would throw.
    while (start <= list.size())
    {
        const std::size_t end = list.find(';', start);
        const std::size_t stop = end == std::string::npos ? list.size() : end;
        if (list.compare(start, stop - start, name) == 0 && stop - start == name.size())
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

// Writes as much of the record as it can and returns false if any part failed. In each later line
// the write stands left of `&& ok`, so an earlier failure does not skip it.
bool CAudioMIDIEngine::WriteSettings(Serialization::IWriteDataStream& out)
{
    bool ok = out.WriteInt("configIndex", m_ioConfigurationIndex);
    ok = out.WriteString("subSystemName", m_subSystemName.GetString()) && ok;
    ok = out.WriteString("inputDeviceName", m_inputDeviceName.GetString()) && ok;
    ok = out.WriteString("outputDeviceName", m_outputDeviceName.GetString()) && ok;

    IO::IAudioDevice* input = m_inputDevice;
    IO::IAudioDevice* output = m_outputDevice;
    // Without a session, the devices are looked up from the chosen subsystem and names, the same
    // way ReadSettings finds them.
    if (m_session == nullptr)
    {
        IO::IAudioSubSystem* subSystem = FindSubSystem();
        input = FindInputDevice(subSystem);
        output = FindOutputDevice(subSystem, input);
    }
    if (input != nullptr && input->GetSerializable() != nullptr)
        ok = out.WriteObject("inputDeviceConfig", *input->GetSerializable()) && ok;
    // A device that serves both directions is stored once, under the input key; ReadSettings makes
    // the same test.
    if (output != nullptr && output != input && output->GetSerializable() != nullptr)
        ok = out.WriteObject("outputDeviceConfig", *output->GetSerializable()) && ok;

    // The maps change only on this thread: reading them needs no lock.
    using CMapWriter = Serialization::TVectorSerializer<Core::TDynamicVector<int>>;
    // The item name must be the one CChannelMapReader builds its keys from.
    ok = out.WriteObject("audioInputsMap", CMapWriter(m_audioCallback.GetInputMap(), kMapItemName)) && ok;
    ok = out.WriteObject("audioOutputsMap", CMapWriter(m_audioCallback.GetOutputMap(), kMapItemName)) && ok;

    ok = out.WriteInt("bufferSize", m_bufferSize) && ok;
    ok = out.WriteDouble("sampleRate", m_sampleRate) && ok;
    const double tempo = GetTempo();
    const int top = GetTimeSigTop();
    const int bottom = GetTimeSigBottom();
    ok = out.WriteDouble("tempo", tempo) && ok;
    ok = out.WriteInt("timeSigTop", top) && ok;
    ok = out.WriteInt("timeSigBottom", bottom) && ok;
    ok = out.WriteObject("tapTempoSetting", m_tapTempoSetting) && ok;
    ok = out.WriteObject("playControlSetting", m_playControlSetting) && ok;
    ok = out.WriteObject("recordControlSetting", m_recordControlSetting) && ok;
    ok = out.WriteObject("rewindControlSetting", m_rewindControlSetting) && ok;
    const bool mtcSync = m_mtcSync.load();
    const bool clockSync = m_midiClockSync.load();
    const bool mtcSend = m_mtcSend.load();
    const bool clockSend = m_midiClockSend.load();
    ok = out.WriteBool("mtcSync", mtcSync) && ok;
    ok = out.WriteBool("midiClockSync", clockSync) && ok;
    ok = out.WriteBool("mtcSend", mtcSend) && ok;
    ok = out.WriteBool("midiClockSend", clockSend) && ok;

    // Pairs the stored keys of one MIDI direction with its mode and list, so that inputs and
    // outputs take the same path.
    struct SDevices
    {
        const char* modeKey;
        const char* listKey;
        int mode;
        const Core::CCharString& list;
    };
    const SDevices devices[2] = {
        {"midiInputs", "midiInputDevicesList", m_midiInputsMode, m_midiInputsList},
        {"midiOutputs", "midiOutputDevicesList", m_midiOutputsMode, m_midiOutputsList}};
    for (const SDevices& d : devices)
    {
        // A mode outside 0..2 would index past the name table. It fails the result, but the other
        // direction is still written.
        if (d.mode < 0 || d.mode > 2)
        {
            ok = false;
            continue;
        }
        ok = out.WriteString(d.modeKey, kMIDIModeNames[d.mode]) && ok;
        // The device list is stored only in mode 2, "List"; ReadSettings likewise looks for it
        // only in that mode.
        if (d.mode == 2)
            ok = out.WriteString(d.listKey, d.list.GetString()) && ok;
    }
    return ok;
}

// Applies what it can read and returns false if a required value was missing or refused. False
// does not mean unchanged: values read before and after the failure stay applied. Device
// configurations, control settings, sync flags and MIDI device choices do not affect the result.
bool CAudioMIDIEngine::ReadSettings(const Serialization::IReadDataStream& in)
{
    // The audio thread never sees a half-applied record.
    const SReconfigure state = BeginReconfigure();
    CloseSession();
    bool ok = true;

    int configIndex = 0;
    if (in.ReadInt("configIndex", configIndex))
    {
        // Held while the index and both maps change, so that a holder of the lock never sees a new
        // configuration with maps sized for the old one.
        Core::CLockGuard guard(m_audioCallback.GetLock());
        m_ioConfigurationIndex = configIndex;
        const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
        auto& inputs = m_audioCallback.GetInputMap();
        auto& outputs = m_audioCallback.GetOutputMap();
        // The old channel choice is dropped: each map takes the configuration's channel count and
        // every entry becomes -1. These values remain where no stored map replaces them.
        inputs.SetCount(configuration.GetInputs().GetCount(), false);
        outputs.SetCount(configuration.GetOutputs().GetCount(), false);
        for (int k = 0; k < inputs.GetCount(); ++k)
            inputs[k] = -1;
        for (int k = 0; k < outputs.GetCount(); ++k)
            outputs[k] = -1;
    }
    else
        ok = false;

    std::string text;
    if (ReadText(in, "subSystemName", text))
    {
        m_subSystemName = text.c_str();
        // The old index went with the old name. It is reset here, as are the device indexes below,
        // before the lookups that follow the three names.
        m_subSystemIndex = -1;
    }
    else
        ok = false;
    if (ReadText(in, "inputDeviceName", text))
    {
        m_inputDeviceName = text.c_str();
        m_inputDeviceIndex = -1;
    }
    else
        ok = false;
    if (ReadText(in, "outputDeviceName", text))
    {
        m_outputDeviceName = text.c_str();
        m_outputDeviceIndex = -1;
    }
    else
        ok = false;

    {
        IO::IAudioSubSystem* subSystem = FindSubSystem();
        IO::IAudioDevice* input = FindInputDevice(subSystem);
        IO::IAudioDevice* output = FindOutputDevice(subSystem, input);
        // The result is ignored because a record need not hold this object: WriteSettings leaves
        // it out when there is no device or nothing to serialize.
        if (input != nullptr && input->GetSerializable() != nullptr)
            in.ReadObject("inputDeviceConfig", *input->GetSerializable());
        if (output != nullptr && output != input && output->GetSerializable() != nullptr)
            in.ReadObject("outputDeviceConfig", *output->GetSerializable());
    }

    for (bool input : {true, false})
    {
        Core::TDynamicVector<int>& target =
            input ? m_audioCallback.GetInputMap() : m_audioCallback.GetOutputMap();
        // The stream is read into a copy, so that parsing and logging happen without the audio
        // callback's lock; only the copy back is done under it. A stored count replaces the
        // configuration's: with 2 inputs at -1 and a stored count of 4, the copy starts as -1, -1,
        // 0, 0 before the found items overwrite it.
        std::vector<int> map(target.GetArray(), target.GetArray() + target.GetCount());
        CChannelMapReader reader(map, kMaxSettingsMapCount);
        const char* key = input ? "audioInputsMap" : "audioOutputsMap";
        ok = in.ReadObject(key, reader) && ok;
        if (reader.RefusedCount())
            LogRefused(key);
        Core::CLockGuard guard(m_audioCallback.GetLock());
        target.SetCount(static_cast<int>(map.size()), false);
        for (int k = 0; k < target.GetCount(); ++k)
            target[k] = map[static_cast<std::size_t>(k)];
    }

    int bufferSize = 0;
    if (in.ReadInt("bufferSize", bufferSize))
    {
        // The reported flag is cleared only for a size that differs, so reading the same size
        // again leaves it as it is.
        if (bufferSize != m_bufferSize)
            m_bufferSizeReported = false;
        m_bufferSize = bufferSize;
        m_bufferSizeChosen = true;
    }
    else
        ok = false;
    // A rate that is no positive number would reach the processor, the DSP
    // and the dummy session's timer: it is refused.
    double sampleRate = 0.0;
    if (in.ReadDouble("sampleRate", sampleRate))
    {
        // The comparison alone would let infinity through. A refused rate leaves both the current
        // rate and its chosen flag untouched.
        if (std::isfinite(sampleRate) && sampleRate > 0.0)
        {
            m_sampleRate = sampleRate;
            m_sampleRateChosen = true;
        }
        else
        {
            LogRefused("sampleRate");
            ok = false;
        }
    }
    else
        ok = false;

    // Starts from the current tempo, which is set again when the key is missing or the value
    // refused. Unlike the sample rate, 0 is accepted; -5 is logged and dropped.
    double tempo = GetTempo();
    double readTempo = 0.0;
    if (in.ReadDouble("tempo", readTempo))
    {
        if (std::isfinite(readTempo) && readTempo >= 0.0)
            tempo = readTempo;
        else
        {
            LogRefused("tempo");
            ok = false;
        }
    }
    else
        ok = false;
    SetTempo(tempo);

    int top = 0;
    if (in.ReadInt("timeSigTop", top))
        SetTimeSigTop(top);
    else
        ok = false;
    int bottom = 0;
    if (in.ReadInt("timeSigBottom", bottom))
        SetTimeSigBottom(bottom);
    else
        ok = false;

    in.ReadObject("tapTempoSetting", m_tapTempoSetting);
    in.ReadObject("playControlSetting", m_playControlSetting);
    in.ReadObject("recordControlSetting", m_recordControlSetting);
    in.ReadObject("rewindControlSetting", m_rewindControlSetting);

    // Each flag is seeded with its current value, so a read that leaves it untouched sets the same
    // value again. The new value goes through m_engineControl rather than straight into the
    // atomic.
    bool flag = m_mtcSync.load();
    in.ReadBool("mtcSync", flag);
    m_engineControl.SetMTCSync(flag);
    flag = m_midiClockSync.load();
    in.ReadBool("midiClockSync", flag);
    m_engineControl.SetMIDIClockSync(flag);
    flag = m_mtcSend.load();
    in.ReadBool("mtcSend", flag);
    m_engineControl.SetMTCSend(flag);
    flag = m_midiClockSend.load();
    in.ReadBool("midiClockSend", flag);
    m_engineControl.SetMIDIClockSend(flag);

    for (bool input : {true, false})
    {
        if (ReadText(in, input ? "midiInputs" : "midiOutputs", text))
        {
            // An unknown mode name leaves the current mode in place.
            const int mode = MIDIModeOf(text.c_str());
            if (mode >= 0)
                input ? SetMIDIInputsMode(mode) : SetMIDIOutputsMode(mode);
        }
        // Tests the mode now in force, not the text just read: if the key was missing and the mode
        // was already 2, the list is still read.
        if ((input ? m_midiInputsMode : m_midiOutputsMode) != 2)
            continue;
        Core::CCharString& list = input ? m_midiInputsList : m_midiOutputsList;
        if (!ReadText(in, input ? "midiInputDevicesList" : "midiOutputDevicesList", text))
        {
            list = "";
            continue;
        }
        list = text.c_str();
        auto& devices = input ? m_midiSystem.GetInputDevices() : m_midiSystem.GetOutputDevices();
        std::vector<bool>& flags = input ? m_midiInputFlags : m_midiOutputFlags;
        // Device names pass through ListName because a list entry cannot contain ';'. The loop
        // stops at the shorter of the device list and the flags.
        for (int i = 0; i < devices.GetCount() && i < static_cast<int>(flags.size()); ++i)
            flags[static_cast<std::size_t>(i)] = ListContains(text, ListName(devices.GetAt(i).GetName()));
    }

    // Nothing above returns early, so the state from BeginReconfigure is handed back on failed
    // reads as well.
    EndReconfigure(state);
    return ok;
}

void CAudioMIDIEngine::LogRefused(const char* key)
{
    Core::CCharString text;
    text.Format("audio: the setup's \"%s\" cannot be used; the engine keeps its current value", key);
    Log(1, text.GetString());
}

CAudioMIDIEngine::ESettingsFileStatus CAudioMIDIEngine::SaveSettingsFile(const char* path)
{
    Serialization::CXmlDataObject document(kSettingsRootName);
    // The file is not opened until the whole record is in the document, so a failure here leaves
    // the previous file alone.
    if (!WriteSettings(document))
    {
        const std::string text =
            "audio: " + Core::FileMessage("save the audio/MIDI setup file", path != nullptr ? path : "",
                                          "the setup could not be recorded whole",
                                          "The previous file is kept");
        Log(0, text.c_str());
        return kSettingsWriteFailed;
    }
    // A null path is only caught here, so it gives the save status once the record itself could be
    // written.
    if (path == nullptr || !document.SaveFile(path))
    {
        const std::string text =
            "audio: " + Core::FileMessage("save the audio/MIDI setup file", path != nullptr ? path : "",
                                          "the file could not be written", "The previous file is kept");
        Log(0, text.c_str());
        return kSettingsSaveFailed;
    }
    return kSettingsOK;
}

CAudioMIDIEngine::ESettingsFileStatus CAudioMIDIEngine::LoadSettingsFile(const char* path)
{
    struct stat info
    {
    };
    // Any failure of stat counts as missing, which is returned without a log message or a rename.
    // Past this point the path is not null.
    if (path == nullptr || ::stat(path, &info) != 0)
        return kSettingsMissing;
    Serialization::CXmlDataObject document(kSettingsRootName);
    // A readable XML document with another root name is treated like a damaged one. The null test
    // must come before strcmp.
    if (!document.LoadFile(path) || document.GetRootName() == nullptr ||
        std::strcmp(document.GetRootName(), kSettingsRootName) != 0)
    {
        // Kept aside: the save at exit would otherwise overwrite the only copy.
        const std::string kept = std::string(path) + kDamagedSettingsSuffix;
        // The engine keeps the setup it has (the default one, at a start), which the
        // next save writes in the file's place.
        const std::string now =
            std::rename(path, kept.c_str()) == 0
                ? "It was kept as \"" + Core::FullPathForMessage(kept) +
                      "\", and the default setup replaces it"
                : std::string("It could not be kept aside, and the default setup replaces it");
        const std::string text =
            "audio: " + Core::FileMessage("read the audio/MIDI setup file", path,
                                          "it is no audio/MIDI setup, or it is damaged", now);
        Log(0, text.c_str());
        // ReadSettings has not run, so the engine's setup is unchanged.
        return kSettingsUnreadable;
    }
    // An incomplete record is still applied as far as it could be read, and its file stays in
    // place.
    return ReadSettings(document) ? kSettingsOK : kSettingsIncomplete;
}

} // namespace Orvel::Audio::Engine
