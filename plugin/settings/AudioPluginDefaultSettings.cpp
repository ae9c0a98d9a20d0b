/*
 * Keeps the plug-in's global settings (skin file, MIDI CC tables for inputs and outputs, output
 * refresh rate, program change channel, MIDI-out switch) and stores them in one XML file.
 * InitParams sizes both tables and keeps copies of the parameters' mappers, from which
 * FillDefaults can rebuild the defaults later; it overwrites the tables, so it has to run before
 * Load. Load resets to defaults and reads the file over them through DeSerialize, while Save
 * writes through Serialize. The skin path and the two tables have a lock each; the plain numbers
 * and the switch are atomics. Change events come from the setters, not from loading or resetting.
 */
#include "plugin/settings/AudioPluginDefaultSettings.h"

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/objects/MessageLog.h"
#include "core/files/Paths.h"
#include "core/files/ProgramPaths.h"
#include "core/strings/StringFunctions.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "serialization/VectorSerializer.h"
#include "serialization/XmlDataObject.h"

#include <algorithm>

namespace Orvel::Audio::Plugin
{

namespace
{

// Written to every saved file and compared in DeSerialize: the refresh rate is expected from
// version 3 on, the program change channel from version 4 on. A new entry needs a higher number
// and a check of its own there, or older files would be reported as malformed.
constexpr int kSettingsVersion = 4;
// Shared by the writer and the reader of both tables, so the two sides agree on the entry names.
constexpr const char* kItemPrefix = "item";

// Takes over a new[] string and frees it once its text is copied; null gives an empty string.
std::string Owned(char* text)
{
    std::unique_ptr<char[]> holder(text);
    return holder != nullptr ? std::string(holder.get()) : std::string();
}

} // namespace

// The skin is taken from the parameter, not from m_dataPath, so the order in which the members are
// declared does not matter. The data folder is the base that skin paths are made relative to when
// written and absolute again when read.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(const IAudioPluginDataPath& dataPath)
    : m_skinFile(dataPath.GetFactorySkinFile()), m_dataPath(dataPath)
{
    char* folder = nullptr;
    System::GetProgramDataFolder(&folder);
    m_dataFolder = Owned(folder);
}

CAudioPluginDefaultSettings::~CAudioPluginDefaultSettings() = default;

void CAudioPluginDefaultSettings::InitParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                                             const Core::IConstVector<DataModel::Objects::IConstParamInfo>& outputs)
{
    auto init = [](System::CCriticalSection& lock, CMappers& mappers, CSettings& settings,
                   const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params, bool isInput) {
        Core::CLockGuard guard(lock);
        mappers.clear();
        // Clones are kept because the defaults are computed again on a reset and for the
        // GetDefault... calls, when the parameter lists are no longer at hand.
        for (int i = 0; i < params.GetCount(); ++i)
            mappers.emplace_back(params.GetAt(i).GetPositionMapper().Clone());
        // Must come before FillDefaults, which never grows the vector it fills.
        settings.GetVector().SetCount(params.GetCount(), false);
        FillDefaults(mappers, settings, isInput);
    };
    init(m_inputLock, m_inputMappers, m_inputSettings, inputs, true);
    init(m_outputLock, m_outputMappers, m_outputSettings, outputs, false);
}

// Fills as many entries as both lists have, so a caller's shorter vector gets only its own entries
// and an empty one stays empty. The caller holds the lock that guards the mappers.
void CAudioPluginDefaultSettings::FillDefaults(const CMappers& mappers, Core::IVector<IMIDICCSetting>& settings,
                                               bool inputs)
{
    const int count = std::min(static_cast<int>(mappers.size()), settings.GetCount());
    for (int i = 0; i < count; ++i)
    {
        IMIDICCSetting& setting = settings.GetAt(i);
        int channel = 0;
        int number = i;
        if (!inputs)
        {
            // Controller 0 is left to the bank select: outputs start at 1.
            channel = 1 + ((i + 1) / 128) % 16;
            number = (i + 1) % 128;
        }
        else if (count >= 128)
        {
            // With 128 inputs or more, one channel has too few controller numbers, so they spread
            // over channels 1 to 16: input 130 gets channel 2, number 2. From input 2048 on the
            // pairs repeat. With fewer inputs, the channel stays 0 and the number is the index.
            channel = 1 + (i / 128) % 16;
            number = i % 128;
        }
        setting.SetChannel(channel);
        setting.SetNumber(number);
        setting.SetMIDIEnabled(false);
        setting.SetAutomationEnabled(inputs);
        // The range is the parameter's full one, in its own units: the values at positions 0 and
        // 1.
        setting.SetMin(mappers[static_cast<std::size_t>(i)]->PositionToValue(0.0));
        setting.SetMax(mappers[static_cast<std::size_t>(i)]->PositionToValue(1.0));
    }
}

// Leaves the rate in use alone; the new default counts from the next reset, or when a file older
// than version 3 is read.
void CAudioPluginDefaultSettings::SetDefaultOutputRefreshRate(double hz)
{
    m_defaultRefreshRate.store(hz, std::memory_order_relaxed);
}

void CAudioPluginDefaultSettings::ResetToDefaults()
{
    {
        Core::CLockGuard guard(m_skinLock);
        m_skinFile = m_dataPath.GetFactorySkinFile();
    }
    {
        Core::CLockGuard guard(m_inputLock);
        FillDefaults(m_inputMappers, m_inputSettings, true);
    }
    {
        Core::CLockGuard guard(m_outputLock);
        FillDefaults(m_outputMappers, m_outputSettings, false);
    }
    m_refreshRate.store(GetDefaultOutputRefreshRate(), std::memory_order_relaxed);
}

void CAudioPluginDefaultSettings::Log(const char* what, const char* path) const
{
    if (m_log == nullptr)
        return;
    std::string text = std::string("Global settings \"") + path + "\" " + what;
    m_log->LogMessage(1, text.c_str(), 0);
}

void CAudioPluginDefaultSettings::Load()
{
    const char* path = m_dataPath.GetGlobalSettingsFile();
    if (Core::IsNullOrEmptyString(path))
        return;
    // Done before reading, because DeSerialize leaves most missing entries as they are; this is
    // what makes them fall back to defaults. With no settings path, nothing is reset.
    ResetToDefaults();
    // No file yet is a normal case and is not logged.
    if (!System::PathExists(path))
        return;
    Serialization::CXmlDataObject document("Root");
    if (!document.LoadFile(path))
    {
        Log("cannot be read; the defaults stay in use.", path);
        return;
    }
    // A false result does not undo anything: the entries that were read stay in effect.
    if (!DeSerialize(document))
        Log("has missing or malformed entries; they keep their defaults.", path);
}

bool CAudioPluginDefaultSettings::Save()
{
    const char* path = m_dataPath.GetGlobalSettingsFile();
    if (Core::IsNullOrEmptyString(path))
        return false;
    // MakeParentPath cuts the string in place, so it works on a copy; the full path is still
    // needed for saving and for the log.
    Core::CCharString folder(path);
    Core::MakeParentPath(folder);
    if (!System::CreateFolderRecursive(folder.GetString()))
    {
        Log("cannot be saved: its folder cannot be made.", path);
        return false;
    }
    Serialization::CXmlDataObject document("GlobalSettings");
    Serialize(document);
    if (!document.SaveFile(path))
    {
        Log("cannot be saved; the previous file is kept.", path);
        return false;
    }
    return true;
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    Core::CLockGuard guard(m_skinLock);
    m_skinFile = path != nullptr ? path : "";
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const Core::IConstVector<IMIDICCSetting>& settings)
{
    Core::CLockGuard guard(m_inputLock);
    CopyMIDICCSettings(settings, m_inputSettings);
    // Sent with the lock still held, so no other thread can change the table between the copy and
    // the event.
    m_inputEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const Core::IConstVector<IMIDICCSetting>& settings)
{
    Core::CLockGuard guard(m_outputLock);
    CopyMIDICCSettings(settings, m_outputSettings);
    m_outputEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double hz)
{
    const double current = GetOutputRefreshRate();
    // Neither smaller nor larger means unchanged, and no event is sent. NaN also fails both
    // comparisons, so it is never stored.
    if (!(hz < current || hz > current))
        return;
    m_refreshRate.store(hz, std::memory_order_relaxed);
    m_refreshRateEvent.Notify();
}

void CAudioPluginDefaultSettings::SetProgramChangeChannel(int channel)
{
    m_programChangeChannel.store(channel, std::memory_order_relaxed);
}

void CAudioPluginDefaultSettings::SetMIDIOutForInputParamsEnabled(bool enabled)
{
    // The exchange swaps and compares in one step: when two threads set the same new value, only
    // one of them sends the event.
    if (m_midiOut.exchange(enabled) != enabled)
        m_midiOutEvent.Notify();
}

void CAudioPluginDefaultSettings::GetSkinFile(char*& path) const
{
    Core::CLockGuard guard(m_skinLock);
    // Duplicated under the lock, as a setter may replace the text at any moment; the caller owns
    // the copy.
    path = Core::DuplicateString(m_skinFile.c_str());
}

void CAudioPluginDefaultSettings::GetInputCCSettings(Core::IVector<IMIDICCSetting>& settings) const
{
    Core::CLockGuard guard(m_inputLock);
    CopyMIDICCSettings(m_inputSettings, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(Core::IVector<IMIDICCSetting>& settings) const
{
    Core::CLockGuard guard(m_outputLock);
    CopyMIDICCSettings(m_outputSettings, settings);
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(char*& path) const
{
    path = Core::DuplicateString(m_dataPath.GetFactorySkinFile());
}

void CAudioPluginDefaultSettings::GetDefaultInputCCSettings(Core::IVector<IMIDICCSetting>& settings) const
{
    Core::CLockGuard guard(m_inputLock);
    FillDefaults(m_inputMappers, settings, true);
}

void CAudioPluginDefaultSettings::GetDefaultOutputCCSettings(Core::IVector<IMIDICCSetting>& settings) const
{
    Core::CLockGuard guard(m_outputLock);
    FillDefaults(m_outputMappers, settings, false);
}

bool CAudioPluginDefaultSettings::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteInt("version", kSettingsVersion);
    {
        Core::CLockGuard guard(m_skinLock);
        Core::CCharString skin(m_skinFile.c_str());
        // Works on a copy, so the path in use stays absolute; DeSerialize reverses this step.
        Core::MakePathRelative(skin, m_dataFolder.c_str());
        // The write stands before "&& ok" so that it still runs after an earlier failure; the
        // other way round, one failed entry would skip all that follow.
        ok = out.WriteString("skinFile", skin.GetString()) && ok;
    }
    {
        Core::CLockGuard guard(m_inputLock);
        ok = out.WriteObject("inputCCSettings",
                             Serialization::TVectorSerializer(m_inputSettings.GetVector(), kItemPrefix)) &&
             ok;
    }
    {
        Core::CLockGuard guard(m_outputLock);
        ok = out.WriteObject("outputCCSettings",
                             Serialization::TVectorSerializer(m_outputSettings.GetVector(), kItemPrefix)) &&
             ok;
    }
    ok = out.WriteDouble("outputRefreshRate", GetOutputRefreshRate()) && ok;
    ok = out.WriteInt("programChangeChannel", GetProgramChangeChannel()) && ok;
    ok = out.WriteBool("midiOutForInputParamsEnabled", IsMIDIOutForInputParamsEnabled()) && ok;
    return ok;
}

// Reads what is there and goes on past missing entries. A partial stream may lack any of them:
// these keep their present values and the result is still true. For a complete stream, the result
// is false when an expected entry is missing.
bool CAudioPluginDefaultSettings::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    int version = 0;
    bool ok = in.ReadInt("version", version);
    // A complete file without a version counts as older than all the checks below.
    if (!ok)
        version = 0;

    char* text = nullptr;
    if (in.ReadString("skinFile", text))
    {
        std::unique_ptr<char[]> holder(text);
        Core::CCharString skin(text != nullptr ? text : "");
        Core::MakePathAbsolute(skin, m_dataFolder.c_str());
        Core::CLockGuard guard(m_skinLock);
        m_skinFile = skin.GetString();
    }
    else
        ok = false;

    {
        Core::CLockGuard guard(m_inputLock);
        // The reader fills the live table directly, so the lock is held for the whole read.
        Serialization::TVectorDeSerializer reader(m_inputSettings.GetVector(), kItemPrefix);
        ok = in.ReadObject("inputCCSettings", reader) && ok;
    }
    {
        Core::CLockGuard guard(m_outputLock);
        Serialization::TVectorDeSerializer reader(m_outputSettings.GetVector(), kItemPrefix);
        ok = in.ReadObject("outputCCSettings", reader) && ok;
    }

    // A partial stream is asked for the entry whatever its version. A complete version 2 file gets
    // the default rate, and that is no error.
    if (version >= 3 || partial)
    {
        double rate = 0.0;
        if (in.ReadDouble("outputRefreshRate", rate))
            m_refreshRate.store(rate, std::memory_order_relaxed);
        else
            ok = false;
    }
    else
        m_refreshRate.store(GetDefaultOutputRefreshRate(), std::memory_order_relaxed);

    if (version >= 4 || partial)
    {
        int channel = 0;
        if (in.ReadInt("programChangeChannel", channel))
            m_programChangeChannel.store(channel, std::memory_order_relaxed);
        else
            ok = false;
    }
    else
        m_programChangeChannel.store(-1, std::memory_order_relaxed);

    // Has no version check: a complete file without this entry switches it off and still counts as
    // well-formed.
    bool midiOut = false;
    if (in.ReadBool("midiOutForInputParamsEnabled", midiOut))
        m_midiOut.store(midiOut, std::memory_order_relaxed);
    else if (!partial)
        m_midiOut.store(false, std::memory_order_relaxed);

    return ok || partial;
}

} // namespace Orvel::Audio::Plugin
