#pragma once

// The custom property value that holds a hosted plug-in: the instance (shared
// by reference count among copies of the value), its I/O map, oversampling,
// infinite-tail and latency options, and the host's processing settings. It
// keeps the plug-in's processor initialised to match them: whenever the
// settings, the I/O map or the plug-in change it works out the channel counts
// and the I/O configuration and calls the processor's Init. Concrete values
// add how a plug-in of their kind is identified, created and saved.
//
// The value meets its host through three faces that every hosted plug-in
// value shares: IAudioInit (the host's processing settings), IMetadataConnect
// (the metadata of the property's description, where the host's
// "AudioInitConfig" adapts the settings to the plug-in) and IPreferencesConnect
// (the host's named objects, which each concrete value reads as it needs).

#include "core/threads/CriticalSection.h"
#include "core/base/RefCount.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/midi/LinkFunctions.h"
#include "pluginhost/PluginChainSlot.h"
#include "pluginhost/ProcessorIOMap.h"

#include <optional>
#include <string>

namespace Orvel::Core
{
class IConstNamedAttributes;
} // namespace Orvel::Core

namespace Orvel::Audio::DSP
{
class IAudioInitConfig;
} // namespace Orvel::Audio::DSP

namespace Orvel::Audio::PluginHost
{

// The host's processing settings: sample rate, block size, channel and bus
// counts (-1 channels: not given), offline rendering.
using CAudioProcessingSettings = Plugin::CProcessingSettings;
bool operator==(const CAudioProcessingSettings& a, const CAudioProcessingSettings& b);
inline bool operator!=(const CAudioProcessingSettings& a, const CAudioProcessingSettings& b)
{
    return !(a == b);
}

using CPluginHolder = Core::IRefCountItem<Plugin::IAudioPlugin*>;

// What every plug-in property value answers, whatever its kind.
class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    // The plug-in's display name, its identifier as text, its file ("" for none).
    virtual std::string GetPluginName() const = 0;
    virtual std::string GetPluginID() const = 0;
    virtual std::string GetPluginPath() const = 0;
    // Null while no plug-in is held.
    virtual CPluginHolder* GetPluginHolder() const = 0;
    virtual const DSP::CProcessorIOMap& GetIOMap() const = 0;
    virtual void SetIOMap(const DSP::CProcessorIOMap& map) = 0;
    virtual void SetOversampling(double ratio, int quality) = 0;
    virtual double GetOversamplingRatio() const = 0;
    virtual int GetOversamplingQuality() const = 0;
    // Offline ratio 0 and quality -1: not set.
    virtual void SetOfflineOversampling(double ratio, int quality) = 0;
    virtual double GetOfflineOversamplingRatio() const = 0;
    virtual int GetOfflineOversamplingQuality() const = 0;

    ~IAudioPluginPropertyValue() override = default;
};

class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue,
                                  public virtual Plugin::IAudioInit,
                                  public virtual Plugin::IPreferencesConnect,
                                  public virtual Plugin::IMetadataConnect,
                                  public virtual IAudioProcessingOptions,
                                  public virtual Plugin::IObjectStateLock
{
public:
    CAudioPluginPropertyValue() = default;
    // Shares the other's plug-in and init configuration; the lock depth starts at 0.
    CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);
    CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;
    // Releases a lock still held (once), then the plug-in and the init configuration.
    ~CAudioPluginPropertyValue() override;

    // Re-creates the plug-in from its source, keeping its state, so that a changed
    // oversampling takes effect. True when a plug-in is held afterwards.
    virtual bool Reload() = 0;

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    // Never true between two distinct values: the base compares nothing that
    // would make two plug-in slots interchangeable (their states differ).
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

    // IAudioPluginPropertyValue
    CPluginHolder* GetPluginHolder() const override { return m_plugin; }
    const DSP::CProcessorIOMap& GetIOMap() const override { return m_ioMap; }
    void SetIOMap(const DSP::CProcessorIOMap& map) override;
    void SetOversampling(double ratio, int quality) override;
    double GetOversamplingRatio() const override { return m_ratio; }
    int GetOversamplingQuality() const override { return m_quality; }
    void SetOfflineOversampling(double ratio, int quality) override;
    double GetOfflineOversamplingRatio() const override { return m_offRatio; }
    int GetOfflineOversamplingQuality() const override { return m_offQuality; }

    // IAudioProcessingOptions: stored only; the chain reads them.
    void SetInfiniteTail(bool infinite) { m_infiniteTail = infinite; }
    bool GetInfiniteTail() const { return m_infiniteTail; }
    void SetLatency(int latency) { m_latency = latency; }
    int GetLatency() const { return m_latency; }
    bool IsTailEndless() const override { return m_infiniteTail; }
    int GetLatencyOverride() const override { return m_latency; }

    // IAudioInit
    void SetProcessingSettings(const CAudioProcessingSettings& settings) override;
    const CAudioProcessingSettings& GetRequestedSettings() const { return m_requested; }
    const CAudioProcessingSettings& GetEffectiveSettings() const { return m_effective; }

    // IMetadataConnect: takes the metadata's "AudioInitConfig" (none when it
    // has none); it adapts the settings from the next SetProcessingSettings or
    // InitProcessor on. Disconnecting releases it.
    void ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) override;
    void DisconnectMetadata() override;

    // ILock: a counted hold of the plug-in's own state lock.
    void Lock() override;
    void Unlock() override;

    // The held plug-in (the item of the holder); null when none.
    Plugin::IAudioPlugin* GetPlugin() const;

protected:
    // Drops the held plug-in (its lock released once if held) and holds the new one
    // (null: none); a ratio other than 1 or an offline ratio above 1 holds it
    // inside an oversampling wrapper (CAudioPluginWrapper), which then owns it.
    // The processor is not initialised here.
    void SetPlugin(Plugin::IAudioPlugin* plugin);
    // Initialises the held plug-in's processor for the current settings and map.
    // With `preserveState` the plug-in's state is captured before and restored
    // after, so a processor that starts from its defaults at Init keeps it.
    void InitProcessor(bool preserveState);
    // Starts a plug-in just held: its processor initialised when settings were
    // requested, then `savedState` read into it; without a saved state (null) the
    // plug-in keeps its own.
    void StartHeldPlugin(const Serialization::IReadDataStream* savedState);
    // The held plug-in's state as XML text; nothing without a plug-in or when
    // it cannot be written.
    std::optional<std::string> CaptureState() const;
    // Reads `text` into the held plug-in (which must exist) with the context given.
    bool ApplyState(const std::string& text, const Core::IConstNamedAttributes* context);
    bool SerializeProcessingSettings(Serialization::IWriteDataStream& out) const;
    // True when the I/O map or the oversampling changed.
    bool DeSerializeProcessingSettings(const Serialization::IReadDataStream& in);

private:
    using CInitConfigHolder = Core::IRefCountItem<DSP::IAudioInitConfig*>;

    CAudioProcessingSettings Adapt(const CAudioProcessingSettings& settings) const;
    void ReleaseInitConfig();

    CAudioProcessingSettings m_effective;
    CAudioProcessingSettings m_requested;
    CPluginHolder* m_plugin = nullptr;
    DSP::CProcessorIOMap m_ioMap;
    double m_ratio = 1.0;
    int m_quality = 1;
    double m_offRatio = 0.0;
    int m_offQuality = -1;
    bool m_infiniteTail = false;
    int m_latency = -1;
    int m_lockDepth = 0;
    CInitConfigHolder* m_initConfig = nullptr;
};

} // namespace Orvel::Audio::PluginHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::PluginHost::IAudioPluginPropertyValue, "IAudioPluginPropertyValue",
                        "{1CB9A905-C305-400d-8779-1D74B17255AB}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::PluginHost::CAudioPluginPropertyValue, "CAudioPluginPropertyValue",
                        "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}");
