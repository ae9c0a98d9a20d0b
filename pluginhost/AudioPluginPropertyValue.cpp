/*
 * Holds one hosted plug-in together with the settings it runs under. A request goes through Adapt,
 * where an optional init config may change it, and InitProcessor then starts the processor with
 * channel counts taken from the I/O map or the settings and capped by the processor. Oversampling
 * is decided in SetPlugin, which puts the plug-in behind a wrapper. The plug-in and the init
 * config are reference counted and shared between copies of this value, while the lock count
 * belongs to one value.
 */
#include "pluginhost/AudioPluginPropertyValue.h"

#include "pluginhost/AudioPluginWrapper.h"

#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/composition/AutoAudioIOMapper.h"
#include "serialization/XmlDataObject.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Orvel::Audio::PluginHost
{

namespace
{

constexpr char kStateLockId[] = "{6F363D38-016B-4C39-9FB4-A18240CE86B9}";

using CInitConfigItem = Core::MTRefCountItem<DSP::IAudioInitConfig*, Core::OwnedPtr<DSP::IAudioInitConfig>>;
using CPluginItem = Core::MTRefCountItem<Plugin::IAudioPlugin*, Core::OwnedPtr<Plugin::IAudioPlugin>>;

bool Is(const char* id, const char* wanted)
{
    return std::strcmp(id, wanted) == 0;
}

} // namespace

// SetProcessingSettings uses this to skip a new init, so a field missing here would let its
// changes go unnoticed.
bool operator==(const CAudioProcessingSettings& a, const CAudioProcessingSettings& b)
{
    return a.sampleRate == b.sampleRate && a.maxBlockSize == b.maxBlockSize &&
           a.inputChannels == b.inputChannels && a.outputChannels == b.outputChannels &&
           a.inputBuses == b.inputBuses && a.outputBuses == b.outputBuses && a.offline == b.offline;
}

// A copy refers to the same plug-in and init config, so each gets one more reference. The lock
// count is not copied: a lock taken through the original is for the original to release.
CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
      IDynamicPropertyValue(), IAudioPluginPropertyValue(), IAudioInit(), IPreferencesConnect(),
      IMetadataConnect(), IAudioProcessingOptions(), ILock(), IObjectStateLock(),
      m_effective(other.m_effective), m_requested(other.m_requested), m_plugin(other.m_plugin),
      m_ioMap(other.m_ioMap), m_ratio(other.m_ratio), m_quality(other.m_quality),
      m_offRatio(other.m_offRatio), m_offQuality(other.m_offQuality), m_infiniteTail(other.m_infiniteTail),
      m_latency(other.m_latency), m_initConfig(other.m_initConfig)
{
    if (m_plugin != nullptr)
        m_plugin->AddRef();
    if (m_initConfig != nullptr)
        m_initConfig->AddRef();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue()
{
    // However deep the lock was nested, setting the count to 1 makes one Unlock release it: a
    // count of 3 would only drop to 2. This comes before the plug-in's release because Unlock
    // reaches the lock through it.
    if (m_lockDepth != 0)
    {
        m_lockDepth = 1;
        Unlock();
    }
    if (m_plugin != nullptr)
        m_plugin->Release();
    ReleaseInitConfig();
}

Plugin::IAudioPlugin* CAudioPluginPropertyValue::GetPlugin() const
{
    return m_plugin != nullptr ? m_plugin->GetItem() : nullptr;
}

// Interfaces ---------------------------------------------------------------------------------

const void* CAudioPluginPropertyValue::GetConstInterface(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    if (Is(id, Runtime::TypeIdOf<CAudioPluginPropertyValue>()))
        return this;
    // Each base can sit at its own address in the object, so the cast has to name the interface
    // before the pointer becomes void.
    if (Is(id, Runtime::TypeIdOf<IAudioPluginPropertyValue>()))
        return static_cast<const IAudioPluginPropertyValue*>(this);
    if (Is(id, Runtime::TypeIdOf<Plugin::IAudioInit>()))
        return static_cast<const Plugin::IAudioInit*>(this);
    if (Is(id, Runtime::TypeIdOf<Plugin::IPreferencesConnect>()))
        return static_cast<const Plugin::IPreferencesConnect*>(this);
    if (Is(id, Runtime::TypeIdOf<Plugin::IMetadataConnect>()))
        return static_cast<const Plugin::IMetadataConnect*>(this);
    if (Is(id, kAudioPluginInterfaceId))
        return GetPlugin();
    if (Is(id, Runtime::TypeIdOf<DSP::CProcessorIOMap>()))
        return &m_ioMap;
    if (Is(id, Runtime::TypeIdOf<IAudioProcessingOptions>()))
        return static_cast<const IAudioProcessingOptions*>(this);
    return nullptr;
}

void* CAudioPluginPropertyValue::GetInterface(const char* id)
{
    if (id != nullptr && Is(id, kStateLockId))
    {
        // The lock interface is offered just when the plug-in has a state lock, so a caller that
        // gets it has something to lock.
        Plugin::IAudioPlugin* plugin = GetPlugin();
        return plugin != nullptr && plugin->GetStateLock() != nullptr
                   ? static_cast<Plugin::IObjectStateLock*>(this)
                   : nullptr;
    }
    return const_cast<void*>(GetConstInterface(id));
}

bool CAudioPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    // Identity, not content: a copy that shares the plug-in still compares unequal.
    return &other == this;
}

// Settings and initialisation ----------------------------------------------------------------

CAudioProcessingSettings CAudioPluginPropertyValue::Adapt(const CAudioProcessingSettings& settings) const
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (m_initConfig == nullptr || plugin == nullptr)
        return settings;
    DSP::CProcessingSettings asked;
    asked.sampleRate = settings.sampleRate;
    asked.maxBlockSize = settings.maxBlockSize;
    asked.inputChannels = settings.inputChannels;
    asked.outputChannels = settings.outputChannels;
    asked.adapterValue1 = settings.inputBuses;
    asked.adapterValue2 = settings.outputBuses;
    asked.adapterFlag = settings.offline != 0;
    // Starts as a copy of the request, so what the config leaves alone keeps the asked value.
    DSP::CProcessingSettings result = asked;
    m_initConfig->GetItem()->AdaptSettings(result, plugin->GetAudioProcessor()->GetProcessInfo(), asked);
    // The offline flag is passed in but not read back; it stays as requested.
    CAudioProcessingSettings adapted = settings;
    adapted.sampleRate = result.sampleRate;
    adapted.maxBlockSize = result.maxBlockSize;
    adapted.inputChannels = result.inputChannels;
    adapted.outputChannels = result.outputChannels;
    adapted.inputBuses = result.adapterValue1;
    adapted.outputBuses = result.adapterValue2;
    return adapted;
}

void CAudioPluginPropertyValue::SetProcessingSettings(const CAudioProcessingSettings& settings)
{
    const CAudioProcessingSettings adapted = Adapt(settings);
    // Both are compared because the same request can adapt differently once the config or the
    // plug-in has changed.
    if (m_requested == settings && m_effective == adapted)
        return;
    m_requested = settings;
    m_effective = adapted;
    InitProcessor(false);
}

void CAudioPluginPropertyValue::StartHeldPlugin(const Serialization::IReadDataStream* savedState)
{
    // Init waits until a sample rate above 0 has been requested. With a saved state the current
    // one need not be kept, as it is overwritten right after; a plug-in has to be held in that
    // case.
    if (GetRequestedSettings().sampleRate > 0.0)
        InitProcessor(savedState == nullptr);
    if (savedState != nullptr)
        GetPlugin()->DeSerialize(*savedState);
}

void CAudioPluginPropertyValue::InitProcessor(bool preserveState)
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return;
    // Read before Init and put back after it. It is empty if the state could not be written, and
    // the plug-in then stays as Init leaves it.
    const std::optional<std::string> kept = preserveState ? CaptureState() : std::nullopt;
    Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    const DSP::IProcessInfo& info = processor.GetProcessInfo();
    CAudioProcessingSettings s = m_requested;
    if (m_initConfig != nullptr)
    {
        s = Adapt(m_requested);
        m_effective = s;
    }
    // With a negative count in the map the settings decide, and the processor's own count caps
    // either. With 6 requested channels and a processor of 2, a map count of -1 gives 2 and a map
    // count of 1 gives 1.
    int inputs = m_ioMap.GetInputsCount() >= 0 ? m_ioMap.GetInputsCount() : s.inputChannels;
    int outputs = m_ioMap.GetOutputsCount() >= 0 ? m_ioMap.GetOutputsCount() : s.outputChannels;
    inputs = std::min(inputs, info.GetInputs().GetCount());
    outputs = std::min(outputs, info.GetOutputs().GetCount());
    Plugin::CAudioInitSettings init;
    init.maxBlockSize = s.maxBlockSize;
    init.inputSetSizing = 2;
    init.ioConfigurationIndex =
        DSP::FindBestIOConfiguration(info, inputs, outputs, s.inputBuses, s.outputBuses);
    init.inputChannels = inputs;
    init.outputChannels = outputs;
    init.offline = s.offline != 0;
    processor.Init(s.sampleRate, init);
    if (kept)
        ApplyState(*kept, nullptr);
}

std::optional<std::string> CAudioPluginPropertyValue::CaptureState() const
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    if (plugin == nullptr)
        return std::nullopt;
    Serialization::CXmlDataObject data("Root");
    if (!plugin->Serialize(data))
        return std::nullopt;
    char* written = nullptr;
    const bool saved = data.SaveToText(written);
    // Takes over the array before the checks, so it is freed on the failing path too.
    const std::unique_ptr<char[]> text(written);
    if (!saved || text == nullptr)
        return std::nullopt;
    return std::string(text.get());
}

bool CAudioPluginPropertyValue::ApplyState(const std::string& text, const Core::IConstNamedAttributes* context)
{
    Serialization::CXmlDataObject data("Root");
    if (!data.LoadFromText(text.c_str()))
        return false;
    // Unreadable text has returned false before the plug-in is touched. The context has to be in
    // place before DeSerialize reads the data.
    data.SetContext(context);
    return GetPlugin()->DeSerialize(data);
}

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map)
{
    if (map == m_ioMap)
        return;
    m_ioMap = map;
    InitProcessor(false);
}

void CAudioPluginPropertyValue::SetOversampling(double ratio, int quality)
{
    if (ratio == m_ratio && quality == m_quality)
        return;
    m_ratio = ratio;
    m_quality = quality;
    // The ratio takes effect in SetPlugin, where the wrapper is made, so InitProcessor would not
    // be enough.
    Reload();
}

void CAudioPluginPropertyValue::SetOfflineOversampling(double ratio, int quality)
{
    if (ratio == m_offRatio && quality == m_offQuality)
        return;
    m_offRatio = ratio;
    m_offQuality = quality;
    Reload();
}

// Host connection and plug-in ----------------------------------------------------------------

void CAudioPluginPropertyValue::ReleaseInitConfig()
{
    if (m_initConfig != nullptr)
        m_initConfig->Release();
    m_initConfig = nullptr;
}

void CAudioPluginPropertyValue::ConnectMetadata(const Runtime::INamedObjectsFactory& metadata)
{
    // The old config goes even if the new metadata has none; Adapt then returns requests
    // unchanged. The processor is not started again here; the next SetProcessingSettings compares
    // against the new config.
    ReleaseInitConfig();
    if (auto* config = Runtime::GetNamedObject<DSP::IAudioInitConfig>(metadata, "AudioInitConfig"))
        m_initConfig = new CInitConfigItem(config);
}

void CAudioPluginPropertyValue::DisconnectMetadata()
{
    ReleaseInitConfig();
}

// Takes over the given plug-in, or with null just lets go of the held one. It does not initialise
// the processor. A copy of this value may keep the old plug-in alive.
void CAudioPluginPropertyValue::SetPlugin(Plugin::IAudioPlugin* plugin)
{
    if (m_plugin != nullptr)
    {
        if (m_lockDepth != 0)
        {
            m_lockDepth = 1;
            Unlock();
        }
        m_plugin->Release();
        m_plugin = nullptr;
    }
    m_lockDepth = 0;
    if (plugin == nullptr)
        return;
    // An oversampled plug-in runs behind the wrapper, which owns it from here on.
    if (m_ratio != 1.0 || m_offRatio > 1.0)
    {
        // Ratio 1 with offline ratio 2 is wrapped, ratio 1 with 0 is not. Once wrapped, GetPlugin
        // returns the wrapper.
        auto* wrapper = new CAudioPluginWrapper(plugin, m_ratio, m_quality);
        wrapper->SetOfflineSettings(m_offRatio, m_offQuality);
        plugin = wrapper;
    }
    m_plugin = new CPluginItem(plugin);
}

// Nested calls are counted and just the outermost reaches the plug-in: two Lock and two Unlock
// calls lock and unlock it once. Without a state lock nothing is counted.
void CAudioPluginPropertyValue::Lock()
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IObjectStateLock* lock = plugin != nullptr ? plugin->GetStateLock() : nullptr;
    if (lock != nullptr && ++m_lockDepth == 1)
        lock->Lock();
}

void CAudioPluginPropertyValue::Unlock()
{
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IObjectStateLock* lock = plugin != nullptr ? plugin->GetStateLock() : nullptr;
    if (lock != nullptr && m_lockDepth > 0 && --m_lockDepth == 0)
        lock->Unlock();
}

// Saved form ---------------------------------------------------------------------------------

bool CAudioPluginPropertyValue::SerializeProcessingSettings(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteObject("ioMap", m_ioMap);
    // The write stands before ok in the condition so that it still runs after an earlier failure.
    ok = out.WriteDouble("oversamplingRatio", m_ratio) && ok;
    ok = out.WriteInt("oversamplingQuality", m_quality) && ok;
    // 0 and -1 are what the reader falls back to when these names are missing, so the two places
    // have to agree.
    if (m_offRatio != 0.0)
        ok = out.WriteDouble("offRatio", m_offRatio) && ok;
    if (m_offQuality != -1)
        ok = out.WriteInt("offQuality", m_offQuality) && ok;
    ok = out.WriteBool("infiniteTail", m_infiniteTail) && ok;
    ok = out.WriteInt("latency", m_latency) && ok;
    return ok;
}

bool CAudioPluginPropertyValue::DeSerializeProcessingSettings(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    // Starts from the held map, so a partial form without one changes nothing, while a complete
    // form without one goes back to the default map.
    DSP::CProcessorIOMap map(m_ioMap);
    if (!in.ReadObject("ioMap", map) && !partial)
        map = DSP::CProcessorIOMap();
    bool changed = false;
    if (map != m_ioMap)
    {
        m_ioMap = map;
        changed = true;
    }

    // A value missing from a complete form takes its default; from a partial one it stays.
    auto readDouble = [&](const char* name, double& value, double fallback)
    {
        if (!in.ReadDouble(name, value) && !partial)
            value = fallback;
    };
    auto readInt = [&](const char* name, int& value, int fallback)
    {
        if (!in.ReadInt(name, value) && !partial)
            value = fallback;
    };
    // Read into copies and compared as a group, so one difference is enough to set the flag. A
    // partial form with just a ratio of 2 keeps the quality and both offline values.
    double ratio = m_ratio, offRatio = m_offRatio;
    int quality = m_quality, offQuality = m_offQuality;
    readDouble("oversamplingRatio", ratio, 1.0);
    readInt("oversamplingQuality", quality, 1);
    readDouble("offRatio", offRatio, 0.0);
    readInt("offQuality", offQuality, -1);
    if (ratio != m_ratio || quality != m_quality || offRatio != m_offRatio || offQuality != m_offQuality)
    {
        m_ratio = ratio, m_quality = quality, m_offRatio = offRatio, m_offQuality = offQuality;
        changed = true;
    }
    if (!in.ReadBool("infiniteTail", m_infiniteTail) && !partial)
        m_infiniteTail = false;
    readInt("latency", m_latency, -1);
    // True if the I/O map or the oversampling changed; new tail and latency values do not count.
    // The plug-in is not restarted here, so that is left to the caller.
    return changed;
}

} // namespace Orvel::Audio::PluginHost
