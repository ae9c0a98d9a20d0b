/*
 * Holds one plug-in instance created by identifier, plus enough text to save it again when no
 * instance exists. SetPluginID and Reload both end in InstallPlugin, the one place here that swaps
 * the instance and moves its state between the live plug-in and m_pending. Dropping an instance
 * fills m_pending, and the next instance consumes it. The identifier also forms the key of the
 * saved state, so loading settles the identifier before it looks for the state.
 */
#include "pluginhost/BuiltInPluginPropertyValue.h"

#include "core/objects/NamedAttributes.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/objects/StaticFactory.h"
#include "core/strings/TextEncoding.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/FilterProductInfo.h"
#include "pluginhost/PluginLoadErrors.h"
#include "serialization/XmlDataObject.h"

#include <cstring>

ORVEL_REGISTER_CLASS(Orvel::Audio::PluginHost::CBuiltInPluginPropertyValue,
                     Orvel::Audio::PluginHost::IAudioPluginPropertyValue);
ORVEL_REGISTER_CLASS(Orvel::Audio::PluginHost::CBuiltInPluginPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);

namespace Orvel::Audio::PluginHost
{

namespace
{

// A text read from a stream, freed with delete[].
struct COwnedText
{
    char* text = nullptr;
    ~COwnedText() { delete[] text; }
};

// Leaves value untouched when the entry cannot be read, so the caller's earlier content acts as
// the default; an entry read as null becomes an empty string.
bool ReadText(const Serialization::IReadDataStream& in, const char* name, std::string& value)
{
    COwnedText read;
    if (!in.ReadString(name, read.text))
        return false;
    value = read.text != nullptr ? read.text : "";
    return true;
}

} // namespace

// The most derived class constructs the virtual bases, so they are listed here and start
// default-constructed. The copy shares the lock parameter object with the original.
CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
      IDynamicPropertyValue(), IAudioPluginPropertyValue(), IAudioInit(),
      IPreferencesConnect(), IMetadataConnect(), IAudioProcessingOptions(), ILock(), IObjectStateLock(),
      CAudioPluginPropertyValue(other), m_id(other.m_id), m_name(other.m_name), m_pending(other.m_pending),
      m_lockParam(other.m_lockParam)
{
}

std::string CBuiltInPluginPropertyValue::GetPluginName() const
{
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
    {
        const char* name = plugin->GetProductInfo().GetName();
        return name != nullptr ? name : "";
    }
    return m_name;
}

// Follows m_id: for the identifier "ABC" the text "pluginABC" is encoded. The unique_ptr frees the
// encoder's array after the result is copied.
std::string CBuiltInPluginPropertyValue::GetStateKey() const
{
    const std::string text = "plugin" + m_id;
    const std::unique_ptr<char[]> key(Core::Base64EncodeNameSafe(text.c_str(), text.size()));
    return key.get();
}

// Instance ---------------------------------------------------------------------------------------

bool CBuiltInPluginPropertyValue::SetPluginID(const char* identifier)
{
    const std::string id = identifier != nullptr ? identifier : "";
    auto* created =
        static_cast<Plugin::IAudioPlugin*>(Runtime::CreateRuntimeObject(id.c_str(), kAudioPluginInterfaceId));
    // A plug-in created under a new identifier must not receive the state kept for the old one.
    // With an unchanged identifier the pending text stays for InstallPlugin to hand over, which
    // Reload builds on.
    if (id != m_id)
    {
        if (created != nullptr)
            m_pending.reset();
        m_name.clear();
    }
    InstallPlugin(created, id.c_str());
    return GetPlugin() != nullptr;
}

void CBuiltInPluginPropertyValue::InstallPlugin(Plugin::IAudioPlugin* plugin, const char* identifier)
{
    if (plugin == nullptr)
    {
        // Even an empty text counts as pending: Serialize then writes "savedState" as true, and
        // DeSerialize keeps a state text without an instance only when m_pending is set.
        if (!m_pending)
            m_pending.emplace();
        if (GetPlugin() != nullptr)
        {
            // Has to run before SetPlugin replaces the instance. A failed capture leaves the
            // earlier pending text in place.
            if (std::optional<std::string> state = CaptureState())
                m_pending = std::move(state);
        }
    }
    m_id = identifier != nullptr ? identifier : "";
    SetPlugin(plugin);
    if (plugin == nullptr)
        return;
    const char* name = plugin->GetProductInfo().GetName();
    m_name = name != nullptr ? name : "";
    if (m_pending)
    {
        // Moving the text out leaves the optional engaged, so it is reset too; otherwise
        // HasPendingState would stay true with an instance held. An empty text is not applied.
        const std::string state = std::move(*m_pending);
        m_pending.reset();
        if (!state.empty())
            ApplyState(state, nullptr);
    }
    if (GetRequestedSettings().sampleRate > 0.0)
        InitProcessor(true);
}

bool CBuiltInPluginPropertyValue::Reload()
{
    // Installing null first is what captures the state; SetPluginID alone would replace the
    // instance without a capture. If creation then fails, the text stays pending and the result is
    // false.
    const std::string id = m_id;
    InstallPlugin(nullptr, id.c_str());
    return SetPluginID(id.c_str());
}

// Interfaces and host --------------------------------------------------------------------------

const void* CBuiltInPluginPropertyValue::GetConstInterface(const char* id) const
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CBuiltInPluginPropertyValue>()) == 0)
        return this;
    // The cast selects the IBuiltInPluginHolder part, which may lie at another address than the
    // whole object, before the pointer loses its type.
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<Plugin::IBuiltInPluginHolder>()) == 0)
        return static_cast<const Plugin::IBuiltInPluginHolder*>(this);
    return CAudioPluginPropertyValue::GetConstInterface(id);
}

void* CBuiltInPluginPropertyValue::GetInterface(const char* id)
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CBuiltInPluginPropertyValue>()) == 0)
        return this;
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<Plugin::IBuiltInPluginHolder>()) == 0)
        return static_cast<Plugin::IBuiltInPluginHolder*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

const char* CBuiltInPluginPropertyValue::GetTypeId() const
{
    return Runtime::TypeIdOf<CBuiltInPluginPropertyValue>();
}

bool CBuiltInPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!CAudioPluginPropertyValue::Equals(other))
        return false;
    const auto* same = static_cast<const CBuiltInPluginPropertyValue*>(
        other.GetConstInterface(Runtime::TypeIdOf<CBuiltInPluginPropertyValue>()));
    return same != nullptr && same->m_id == m_id;
}

void CBuiltInPluginPropertyValue::ConnectMetadata(const Runtime::INamedObjectsFactory& metadata)
{
    CAudioPluginPropertyValue::ConnectMetadata(metadata);
    m_lockParam.reset(
        Runtime::GetNamedObject<DataModel::Objects::IConstCaptureParam>(metadata, "host_controller_locked"));
}

void CBuiltInPluginPropertyValue::DisconnectMetadata()
{
    CAudioPluginPropertyValue::DisconnectMetadata();
    m_lockParam.reset();
}

// Saved form -------------------------------------------------------------------------------------

bool CBuiltInPluginPropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    SerializeProcessingSettings(out);
    out.WriteString("type", "Builtin");
    out.WriteString("pluginID", m_id.c_str());
    const bool held = GetPlugin() != nullptr;
    out.WriteBool("savedState", held || m_pending.has_value());
    const std::string key = GetStateKey();
    if (held)
    {
        if (std::optional<std::string> state = CaptureState())
            out.WriteString(key.c_str(), state->c_str());
        else
            // Failing the whole save for one plug-in would lose every other value.
            ErrorReporter::GetInstance().LogMessage(1, ("The state of the plug-in \"" + GetPluginName() +
                                                        "\" could not be written and is not saved")
                                                           .c_str());
    }
    else if (m_pending)
        out.WriteString(key.c_str(), m_pending->c_str());
    out.WriteString("pluginName", GetPluginName().c_str());
    return true;
}

bool CBuiltInPluginPropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool incremental = in.IsPartial();
    bool changed = DeSerializeProcessingSettings(in);
    std::string type;
    bool ok = ReadText(in, "type", type);
    std::string id = incremental ? m_id : std::string();
    const bool idFound = ReadText(in, "pluginID", id);
    ok = ok && idFound;
    // Runs after the processing settings, which InstallPlugin consults when it initialises a new
    // instance, and before GetStateKey, which needs the new m_id. Clearing changed avoids building
    // the plug-in a second time.
    if (idFound && id != m_id)
    {
        SetPluginID(id.c_str());
        changed = false;
    }
    if (GetPlugin() != nullptr && changed && GetRequestedSettings().sampleRate > 0.0)
        Reload();

    bool savedState = false;
    const bool hasSavedState = in.ReadBool("savedState", savedState);
    if (!hasSavedState)
        ok = false;
    if (hasSavedState || incremental)
    {
        std::string state;
        bool stateOk = false;
        if (ReadText(in, GetStateKey().c_str(), state))
        {
            if (GetPlugin() == nullptr)
            {
                stateOk = true;
                if (m_pending)
                    m_pending = std::move(state);
            }
            else
            {
                const Core::IConstNamedAttributes* outer = in.GetContext();
                const char* applicative = outer != nullptr ? outer->GetValue("ApplicativeContext") : nullptr;
                Core::CNamedAttributes locked;
                // The lock attribute goes along only when the context is "Preset" and a connected
                // lock parameter is non-zero; otherwise the state is applied with no attributes.
                const bool hostLocked = applicative != nullptr && std::strcmp(applicative, "Preset") == 0 &&
                                        m_lockParam != nullptr && m_lockParam->GetValue() != 0.0;
                if (hostLocked)
                    locked.SetValue("host_controller_locked", "true");
                stateOk = ApplyState(state, hostLocked ? &locked : nullptr);
            }
        }
        ok = ok && stateOk;
    }

    // Read after SetPluginID, which sets or clears m_name, so the stored name wins and is ready
    // for the missing plug-in report below.
    if (!ReadText(in, "pluginName", m_name) && !incremental)
        m_name.clear();
    if (GetPlugin() == nullptr)
        ReportMissingPlugin(m_name.c_str(), nullptr);
    // A failed entry does not undo what was read before it, and on a partial stream it does not
    // fail the load.
    return ok || incremental;
}

} // namespace Orvel::Audio::PluginHost
