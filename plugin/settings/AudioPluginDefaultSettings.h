#pragma once

// The global settings of one plug-in product, common to all its instances and
// presets, kept in the per-user file "global.pref": the skin the GUI opens, the
// default MIDI CC assignments of the input and output parameters, the refresh
// rate of output displays, the MIDI program change channel and the switch that
// sends input parameter changes as MIDI CC. Changes are kept only when a
// caller calls Save; the object never saves on its own.
//
// Threads: all plug-in models of one product share the object. The skin file
// and each CC list are guarded by a recursive lock of their own (one operation
// never holds two); the refresh rate, the program change channel and the MIDI
// out switch are atomics. Events run on the calling thread: the CC list events
// with the list's lock held, the others after the value is stored.
//
// "global.pref" (XML, root "GlobalSettings"), entries in order: "version" 4,
// "skinFile" (relative to the program's data folder when below it),
// "inputCCSettings" and "outputCCSettings" ("itemCount", then "item0" ...,
// each a MIDI CC setting record), "outputRefreshRate" (Hz),
// "programChangeChannel" (-1 off, 0 any, 1-16), "midiOutForInputParamsEnabled".

#include "core/base/CollectionViews.h"
#include "core/base/Collections.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "plugin/midi/MIDICCSetting.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Core
{
class IMessageLog;
}
namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
class IParamPositionMapper;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::Plugin
{

class IAudioPluginDataPath;

class IAudioPluginDefaultSettings
{
public:
    // Resets the skin, the CC assignments and the refresh rate to their
    // defaults, then reads "global.pref" when there is one.
    virtual void Load() = 0;
    // Writes "global.pref" whole (temporary file renamed into place); false,
    // with the previous file kept and one line logged, when that fails.
    virtual bool Save() = 0;
    // Absolute path of the skin the GUI opens; no event.
    virtual void SetSkinFile(const char* path) = 0;
    // Copies the first min(n, m) assignments field by field; fires the input event.
    virtual void SetInputCCSettings(const Core::IConstVector<IMIDICCSetting>& settings) = 0;
    virtual void SetOutputCCSettings(const Core::IConstVector<IMIDICCSetting>& settings) = 0;
    // Hz; fires only when the value differs (a NaN counts as equal).
    virtual void SetOutputRefreshRate(double hz) = 0;
    // -1 off, 0 any channel, 1-16; no event.
    virtual void SetProgramChangeChannel(int channel) = 0;
    // Fires only when the value differs.
    virtual void SetMIDIOutForInputParamsEnabled(bool enabled) = 0;
    // A new array (delete[] by the caller).
    virtual void GetSkinFile(char*& path) const = 0;
    // Copies the first min(n, m) of its assignments into the given list.
    virtual void GetInputCCSettings(Core::IVector<IMIDICCSetting>& settings) const = 0;
    virtual void GetOutputCCSettings(Core::IVector<IMIDICCSetting>& settings) const = 0;
    virtual double GetOutputRefreshRate() const = 0;
    virtual int GetProgramChangeChannel() const = 0;
    virtual bool IsMIDIOutForInputParamsEnabled() const = 0;
    // The data path's default skin, as a new array (delete[] by the caller).
    virtual void GetDefaultSkinFile(char*& path) const = 0;
    // Fills the first assignments of the list (as many as there are
    // parameters) with the defaults; type and curve keep their values.
    virtual void GetDefaultInputCCSettings(Core::IVector<IMIDICCSetting>& settings) const = 0;
    virtual void GetDefaultOutputCCSettings(Core::IVector<IMIDICCSetting>& settings) const = 0;
    virtual double GetDefaultOutputRefreshRate() const = 0;
    virtual Core::IEventProvider& GetInputCCSettingsChangedEvent() = 0;
    virtual Core::IEventProvider& GetOutputCCSettingsChangedEvent() = 0;
    // Exposed for listeners; nothing raises it.
    virtual Core::IEventProvider& GetReservedEvent() = 0;
    virtual Core::IEventProvider& GetOutputRefreshRateChangedEvent() = 0;
    virtual Core::IEventProvider& GetMIDIOutForInputParamsEnabledChangedEvent() = 0;

    virtual ~IAudioPluginDefaultSettings() = default;
};

class CAudioPluginDefaultSettings : public virtual IAudioPluginDefaultSettings,
                                    public virtual Serialization::ISerializable
{
public:
    // The data path (not owned) must outlive the object.
    explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath& dataPath);
    CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
    CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;
    ~CAudioPluginDefaultSettings() override;

    // The parameters of the plug-in: one assignment per parameter, each filled
    // with its default. Called once, before the first Load.
    void InitParams(const Core::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                    const Core::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);
    // The value that resets take (not the current one).
    virtual void SetDefaultOutputRefreshRate(double hz);
    // Where unreadable files and failed saves are reported (not owned); null for nowhere.
    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

    void Load() override;
    bool Save() override;
    void SetSkinFile(const char* path) override;
    void SetInputCCSettings(const Core::IConstVector<IMIDICCSetting>& settings) override;
    void SetOutputCCSettings(const Core::IConstVector<IMIDICCSetting>& settings) override;
    void SetOutputRefreshRate(double hz) override;
    void SetProgramChangeChannel(int channel) override;
    void SetMIDIOutForInputParamsEnabled(bool enabled) override;
    void GetSkinFile(char*& path) const override;
    void GetInputCCSettings(Core::IVector<IMIDICCSetting>& settings) const override;
    void GetOutputCCSettings(Core::IVector<IMIDICCSetting>& settings) const override;
    double GetOutputRefreshRate() const override { return m_refreshRate.load(std::memory_order_relaxed); }
    int GetProgramChangeChannel() const override { return m_programChangeChannel.load(std::memory_order_relaxed); }
    bool IsMIDIOutForInputParamsEnabled() const override { return m_midiOut.load(std::memory_order_relaxed); }
    void GetDefaultSkinFile(char*& path) const override;
    void GetDefaultInputCCSettings(Core::IVector<IMIDICCSetting>& settings) const override;
    void GetDefaultOutputCCSettings(Core::IVector<IMIDICCSetting>& settings) const override;
    double GetDefaultOutputRefreshRate() const override
    {
        return m_defaultRefreshRate.load(std::memory_order_relaxed);
    }
    Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return m_inputEvent; }
    Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return m_outputEvent; }
    Core::IEventProvider& GetReservedEvent() override { return m_reservedEvent; }
    Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return m_refreshRateEvent; }
    Core::IEventProvider& GetMIDIOutForInputParamsEnabledChangedEvent() override { return m_midiOutEvent; }

    // The entries of "global.pref"; true when all were written.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Reads what is there (see the file comment); a version below 3 resets the
    // refresh rate, below 4 the program change channel, unless the stream is
    // partial. Stored lists never change the number of assignments. False when
    // an entry is missing or unreadable on a complete stream. No event.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    using CSettings = Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;
    using CMappers = std::vector<std::unique_ptr<DataModel::Objects::IParamPositionMapper>>;

    static void FillDefaults(const CMappers& mappers, Core::IVector<IMIDICCSetting>& settings, bool inputs);
    void ResetToDefaults();
    void Log(const char* what, const char* path) const;

    CSettings m_inputSettings;
    CSettings m_outputSettings;
    std::string m_skinFile;
    const IAudioPluginDataPath& m_dataPath;
    std::atomic<int> m_programChangeChannel{-1};
    std::atomic<bool> m_midiOut{false};
    System::CMTEventProvider m_inputEvent;
    System::CMTEventProvider m_outputEvent;
    System::CMTEventProvider m_reservedEvent;
    System::CMTEventProvider m_refreshRateEvent;
    System::CMTEventProvider m_midiOutEvent;
    CMappers m_inputMappers;
    CMappers m_outputMappers;
    mutable System::CCriticalSection m_inputLock;
    mutable System::CCriticalSection m_outputLock;
    mutable System::CCriticalSection m_skinLock;
    std::string m_dataFolder;
    std::atomic<double> m_refreshRate{50.0};
    std::atomic<double> m_defaultRefreshRate{50.0};
    Core::IMessageLog* m_log = nullptr;
};

} // namespace Orvel::Audio::Plugin
