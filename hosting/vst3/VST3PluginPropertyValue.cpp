/*
 * Holds one VST 3 plug-in as a property value: a path, a class identifier, and either the live
 * adapter or a saved state. LoadPlugin, Relocate and Reload all change the adapter through
 * SetPlugin, which keeps the state of a plug-in that goes while its class stays, and starts the
 * next adapter with what was saved. DeSerialize first reads the settings, then settles which
 * module to hold, and last reads the state into the plug-in or, without one, the saved state.
 */
#include "hosting/vst3/VST3PluginPropertyValue.h"

#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "core/objects/StaticFactory.h"
#include "hosting/common/PluginValueForms.h"
#include "hosting/vst3/VST3PluginAdapter.h"
#include "pluginhost/PluginLoadErrors.h"

#include <cstdlib>
#include <cstring>

ORVEL_REGISTER_CLASS(Orvel::Audio::VST3Host::CVST3PluginPropertyValue,
                     Orvel::Audio::PluginHost::IAudioPluginPropertyValue);
ORVEL_REGISTER_CLASS(Orvel::Audio::VST3Host::CVST3PluginPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);

namespace Orvel::Audio::VST3Host
{

using Platform::VST3::CVST3ClassID;

namespace
{

// Splits the text at any of the separator characters and appends the pieces that are not empty
// once normalised. With ":;", "/a::/b" is cut at 2 and 3 into "/a", an empty piece and "/b", so
// two folders are added.
void AppendVST3Folders(const std::string& text, const char* separators, std::vector<std::string>& folders)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        // The cap at the text's size turns "not found" into the end of the text. Without it, end +
        // 1 would wrap to 0 and the loop would start over.
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        Core::CCharString item(text.substr(start, end - start).c_str());
        Core::NormalizePath(item);
        if (item.GetLength() > 0)
            folders.emplace_back(item.GetString());
        start = end + 1;
    }
}

} // namespace

// A non-empty VST3_PATH replaces the standard folders entirely. Otherwise the user's own folder
// comes first, then the local and the system one, and an unset HOME just leaves the first out.
std::vector<std::string> GetVST3PluginFolders()
{
    std::vector<std::string> folders;
    if (const char* env = std::getenv("VST3_PATH"); env != nullptr && env[0] != '\0')
    {
        AppendVST3Folders(env, ":;", folders);
        return folders;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        AppendVST3Folders(std::string(home) + "/.vst3", ";", folders);
    AppendVST3Folders("/usr/local/lib/vst3;/usr/lib/vst3", ";", folders);
    return folders;
}

std::string FormatVST3ClassID(const CVST3ClassID& classId)
{
    // 32 hex digits and the terminating zero.
    char text[33];
    classId.ToString(text);
    return text;
}

// A saved state is copied in depth, so that both values can change or drop theirs independently.
CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
      IDynamicPropertyValue(), IAudioPluginPropertyValue(), IAudioInit(), IPreferencesConnect(),
      IMetadataConnect(), IAudioProcessingOptions(), ILock(), IObjectStateLock(),
      CAudioPluginPropertyValue(other), m_path(other.m_path), m_name(other.m_name), m_classId(other.m_classId),
      m_savedState(other.m_savedState ? std::make_unique<CVST3StateData>(*other.m_savedState) : nullptr),
      m_autoScaleEditor(other.m_autoScaleEditor)
{
}

// One cache serves every value, so a module found again for one is known to the others. It is made
// on the first call.
Hosting::CModuleRelocationCache& CVST3PluginPropertyValue::GetRelocationCache()
{
    static Hosting::CModuleRelocationCache cache(100);
    return cache;
}

// Identity and the plug-in ---------------------------------------------------------------------------

std::string CVST3PluginPropertyValue::GetPluginName() const
{
    return Hosting::HostedPluginName(GetPlugin(), m_name, m_path);
}

bool CVST3PluginPropertyValue::LoadPlugin(const std::string& path, const CVST3ClassID& classId)
{
    // The editor-scaling switch has no thread-wide setting to change here.
    CVST3PluginAdapter* adapter = CVST3PluginAdapter::Load(path.c_str(), classId);
    // This must run before SetPlugin, which overwrites m_classId. If class B loads where A was
    // held, A's saved state is dropped here, or SetPlugin would start B with it.
    if (classId != m_classId)
    {
        if (adapter != nullptr)
            m_savedState.reset(); // the state of another class
        m_name.clear();
    }
    SetPlugin(adapter, path, classId);
    return GetPlugin() != nullptr;
}

// Puts the adapter, or null, in place together with its path and identifier. With null, the value
// keeps its identity and a saved state that a later load can use.
void CVST3PluginPropertyValue::SetPlugin(CVST3PluginAdapter* adapter, const std::string& path,
                                         const CVST3ClassID& classId)
{
    if (adapter == nullptr)
    {
        if (!m_savedState)
            m_savedState = std::make_unique<CVST3StateData>();
        // The outgoing plug-in is asked for its state while it is still held, and only when the
        // identifier stays the same. Both this test and the call need the old members, so they
        // come before the assignments below.
        if (classId == m_classId)
            Hosting::KeepLiveState(GetPlugin(), *m_savedState);
    }
    m_path = path;
    m_classId = classId;
    CAudioPluginPropertyValue::SetPlugin(adapter);
    if (adapter == nullptr)
        return;
    const char* name = adapter->GetProductInfo().GetName();
    m_name = name != nullptr ? name : "";
    StartHeldPlugin(m_savedState ? &m_savedState->GetValues() : nullptr);
    // The plug-in has been started with the saved state, so the copy is no longer needed.
    m_savedState.reset();
}

// The new module is loaded before anything is changed, so a failure leaves the value as it was.
// The class stays the same, which keeps a saved state valid for the new adapter.
bool CVST3PluginPropertyValue::Relocate(const std::string& path)
{
    CVST3PluginAdapter* adapter = CVST3PluginAdapter::Load(path.c_str(), m_classId);
    if (adapter == nullptr)
        return false;
    SetPlugin(adapter, path, m_classId);
    return true;
}

bool CVST3PluginPropertyValue::Reload()
{
    const std::string path = m_path;
    const CVST3ClassID id = m_classId;
    // Dropping the plug-in first moves its state into m_savedState. LoadPlugin then gets the same
    // identifier, keeps that state and starts the new adapter with it.
    SetPlugin(nullptr, path, id);
    return LoadPlugin(path, id);
}

void CVST3PluginPropertyValue::SetAutoScaleEditor(bool autoScale)
{
    if (autoScale == m_autoScaleEditor)
        return;
    m_autoScaleEditor = autoScale;
    Reload();
}

std::string CVST3PluginPropertyValue::GetStoredPath() const
{
    return Hosting::MakeStoredPluginPath(m_path, GetVST3PluginFolders());
}

// Each candidate is loaded and unloaded for this test, so a bundle counts as found by the class it
// contains and not by its file name.
bool CVST3PluginFileChecker::CheckModule(const char* path)
{
    return CVST3PluginAdapter::ModuleHasClass(path, m_classId);
}

// Interfaces ------------------------------------------------------------------------------------------

const void* CVST3PluginPropertyValue::GetConstInterface(const char* id) const
{
    // Equals casts this untyped pointer straight back to the class, so it must be the address of
    // the whole object. The scaling interface below needs its own cast first, because its
    // subobject may lie at another address.
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CVST3PluginPropertyValue>()) == 0)
        return this;
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<PluginHost::IPluginEditorScaling>()) == 0)
        return static_cast<const PluginHost::IPluginEditorScaling*>(this);
    return CAudioPluginPropertyValue::GetConstInterface(id);
}

void* CVST3PluginPropertyValue::GetInterface(const char* id)
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CVST3PluginPropertyValue>()) == 0)
        return this;
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<PluginHost::IPluginEditorScaling>()) == 0)
        return static_cast<PluginHost::IPluginEditorScaling*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

const char* CVST3PluginPropertyValue::GetTypeId() const
{
    return Runtime::TypeIdOf<CVST3PluginPropertyValue>();
}

bool CVST3PluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!CAudioPluginPropertyValue::Equals(other))
        return false;
    // A value of another type gives null here and compares as unequal.
    const auto* same = static_cast<const CVST3PluginPropertyValue*>(
        other.GetConstInterface(Runtime::TypeIdOf<CVST3PluginPropertyValue>()));
    return same != nullptr && same->m_classId == m_classId && same->m_path == m_path &&
           same->m_autoScaleEditor == m_autoScaleEditor;
}

// Saved form -------------------------------------------------------------------------------------------

bool CVST3PluginPropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    SerializeProcessingSettings(out);
    out.WriteString("type", "vst3");
    // The scan's descriptions ask for the whole path.
    out.WriteString("path", (Hosting::StoresWholePluginPaths(out) ? Hosting::MakeStoredPluginPath(m_path, {})
                                                                   : GetStoredPath())
                                .c_str());
    out.WriteString("pluginID", FormatVST3ClassID(m_classId).c_str());
    Hosting::WritePluginState(out, StateKey(), GetPlugin(), m_savedState.get());
    out.WriteString("pluginName", GetPluginName().c_str());
    out.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

bool CVST3PluginPropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    // In a partial read, missing entries keep their present values. In a full read they fall back
    // to defaults, except the path, which stays.
    const bool keep = in.IsPartial();
    const bool settingsChanged = DeSerializeProcessingSettings(in);
    bool autoScale = keep ? m_autoScaleEditor : false;
    in.ReadBool("autoScaleEditor", autoScale);
    const bool scalingChanged = autoScale != m_autoScaleEditor;
    m_autoScaleEditor = autoScale;

    const bool loadExternal = Hosting::ReadsExternalResources(in);

    CVST3ClassID newID = keep ? m_classId : CVST3ClassID();
    std::string stored;
    std::string idText;
    const bool pathRead = Hosting::ReadOwnedValueText(in, "path", stored);
    const bool idRead = Hosting::ReadOwnedValueText(in, "pluginID", idText);
    if (idRead)
        CVST3ClassID::FromString(idText.c_str(), newID); // any other text leaves the identifier
    std::string newPath = m_path;
    if (pathRead)
        newPath = Hosting::ResolveStoredPluginPath(stored, ".vst3", GetVST3PluginFolders());

    bool changed = settingsChanged || scalingChanged;
    // Modules are touched only when the stream names a path or an identifier and the result
    // differs from what is held. Reading the same identity again leaves the running plug-in in
    // place.
    if ((pathRead || idRead) && (newPath != m_path || newID != m_classId))
    {
        // Searching loads candidate bundles: never while modules must stay unloaded.
        if (loadExternal && !Hosting::IsModulePath(newPath, Hosting::EModuleForm::kBundle))
        {
            CVST3PluginFileChecker checker(newPath.c_str(), newID);
            newPath = Hosting::FindMovedModule(newPath, GetVST3PluginFolders(), GetRelocationCache(), checker,
                                               Hosting::EModuleForm::kBundle);
        }
        if (loadExternal)
            LoadPlugin(newPath, newID);
        else
            SetPlugin(nullptr, newPath, newID);
        // The module was just settled with the new settings already stored, so the reload below
        // would only load it a second time.
        changed = false;
    }
    // Changed settings or scaling reach a plug-in that stays through a reload, and only once a
    // sample rate has been requested.
    if (GetPlugin() != nullptr && changed && GetRequestedSettings().sampleRate > 0.0)
        Reload();

    bool result = pathRead && idRead;
    // The target is chosen only now, since the steps above may have replaced both the plug-in and
    // the saved state.
    Serialization::IDeSerialize* target = GetPlugin();
    if (target == nullptr)
        target = m_savedState.get();
    // The call stands before "&& result" so that the state is read even when the path or
    // identifier was missing.
    result = Hosting::ReadPluginState(in, StateKey(), target, keep) && result;
    if (!Hosting::ReadOwnedValueText(in, "pluginName", m_name) && !keep)
        m_name.clear();
    if (loadExternal && GetPlugin() == nullptr)
        PluginHost::ReportMissingPlugin(m_name.c_str(), m_path.c_str());
    // A partial read may lack entries, so it reports success regardless.
    return result || keep;
}

} // namespace Orvel::Audio::VST3Host
