#include "hosting/vst3/VST3PluginPropertyValue.h"

#include "core/NamedAttributes.h"
#include "core/Paths.h"
#include "core/StaticFactory.h"
#include "hosting/vst3/VST3PluginAdapter.h"
#include "pluginhost/PluginLoadErrors.h"
#include "serialization/MemDataObject.h"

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

std::string TakeVST3ValueText(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

bool ReadVST3ValueText(const Serialization::IReadDataStream& in, const char* name, std::string& value)
{
    char* text = nullptr;
    if (!in.ReadString(name, text))
        return false;
    value = TakeVST3ValueText(text);
    return true;
}

void AppendVST3Folders(const std::string& text, const char* separators, std::vector<std::string>& folders)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        Core::CCharString item(text.substr(start, end - start).c_str());
        Core::NormalizePath(item);
        if (item.GetLength() > 0)
            folders.emplace_back(item.GetString());
        start = end + 1;
    }
}

// The stored path made a bundle path again: ".vst3" added, then the first
// VST 3 folder that holds it; a path found nowhere stays relative.
std::string ResolveStoredVST3Path(const std::string& stored)
{
    Core::CCharString path((stored + ".vst3").c_str());
    Core::NormalizePath(path);
    if (Core::IsAbsolutePath(path))
        return path.GetString();
    for (const std::string& folder : GetVST3PluginFolders())
    {
        Core::CCharString candidate(path);
        Core::MakePathAbsolute(candidate, folder.c_str());
        if (System::PathExists(candidate.GetString()))
            return candidate.GetString();
    }
    return path.GetString();
}

} // namespace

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
    char text[33];
    classId.ToString(text);
    return text;
}

CVST3PluginPropertyValue::CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other)
    : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
      IDynamicPropertyValue(), IAudioPluginPropertyValue(), IAudioInit(), IPreferencesConnect(),
      IMetadataConnect(), IAudioProcessingOptions(), ILock(), IObjectStateLock(),
      CAudioPluginPropertyValue(other), m_path(other.m_path), m_name(other.m_name), m_classId(other.m_classId),
      m_savedState(other.m_savedState ? std::make_unique<CVST3StateData>(*other.m_savedState) : nullptr),
      m_autoScaleEditor(other.m_autoScaleEditor)
{
}

Hosting::CModuleRelocationCache& CVST3PluginPropertyValue::GetRelocationCache()
{
    static Hosting::CModuleRelocationCache cache(100);
    return cache;
}

// Identity and the plug-in ---------------------------------------------------------------------------

std::string CVST3PluginPropertyValue::GetPluginName() const
{
    if (Plugin::IAudioPlugin* plugin = GetPlugin())
    {
        const char* name = plugin->GetProductInfo().GetName();
        return name != nullptr ? name : "";
    }
    if (!m_name.empty())
        return m_name;
    return TakeVST3ValueText(Core::GetPathFileTitle(m_path.c_str()));
}

bool CVST3PluginPropertyValue::LoadPlugin(const std::string& path, const CVST3ClassID& classId)
{
    // The editor-scaling switch has no thread-wide setting to change here.
    CVST3PluginAdapter* adapter = CVST3PluginAdapter::Load(path.c_str(), classId);
    if (classId != m_classId)
    {
        if (adapter != nullptr)
            m_savedState.reset(); // the state of another class
        m_name.clear();
    }
    SetPlugin(adapter, path, classId);
    return GetPlugin() != nullptr;
}

void CVST3PluginPropertyValue::SetPlugin(CVST3PluginAdapter* adapter, const std::string& path,
                                         const CVST3ClassID& classId)
{
    if (adapter == nullptr)
    {
        if (!m_savedState)
            m_savedState = std::make_unique<CVST3StateData>();
        Plugin::IAudioPlugin* current = GetPlugin();
        if (current != nullptr && classId == m_classId)
        {
            Serialization::CMemDataObject live;
            if (current->Serialize(live))
                m_savedState->DeSerialize(live);
        }
    }
    m_path = path;
    m_classId = classId;
    CAudioPluginPropertyValue::SetPlugin(adapter);
    if (adapter == nullptr)
        return;
    const char* name = adapter->GetProductInfo().GetName();
    m_name = name != nullptr ? name : "";
    if (GetRequestedSettings().sampleRate > 0.0)
        InitProcessor(m_savedState == nullptr);
    if (m_savedState)
    {
        GetPlugin()->DeSerialize(m_savedState->GetValues());
        m_savedState.reset();
    }
}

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
    Core::CCharString path(m_path.c_str());
    for (const std::string& folder : GetVST3PluginFolders())
    {
        Core::CCharString relative(m_path.c_str());
        if (Core::MakePathRelative(relative, folder.c_str()))
        {
            path = relative;
            break;
        }
    }
    Core::CCharString stored(TakeVST3ValueText(Core::GetPathDirectory(path.GetString())).c_str());
    Core::AppendPathComponent(stored, TakeVST3ValueText(Core::GetPathFileTitle(path.GetString())).c_str());
    Core::ToForwardSlashes(stored);
    return stored.GetString();
}

bool CVST3PluginFileChecker::CheckModule(const char* path)
{
    return CVST3PluginAdapter::ModuleHasClass(path, m_classId);
}

// Interfaces ------------------------------------------------------------------------------------------

const void* CVST3PluginPropertyValue::GetConstInterface(const char* id) const
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CVST3PluginPropertyValue>()) == 0)
        return this;
    return CAudioPluginPropertyValue::GetConstInterface(id);
}

void* CVST3PluginPropertyValue::GetInterface(const char* id)
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CVST3PluginPropertyValue>()) == 0)
        return this;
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
    out.WriteString("path", GetStoredPath().c_str());
    out.WriteString("pluginID", FormatVST3ClassID(m_classId).c_str());
    Plugin::IAudioPlugin* plugin = GetPlugin();
    out.WriteBool("savedState", plugin != nullptr || m_savedState != nullptr);
    const std::string key = StateKey();
    if (plugin != nullptr)
        out.WriteObject(key.c_str(), *plugin);
    else if (m_savedState)
        out.WriteObject(key.c_str(), *m_savedState);
    out.WriteString("pluginName", GetPluginName().c_str());
    out.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

bool CVST3PluginPropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool keep = in.IsPartial();
    const bool settingsChanged = DeSerializeProcessingSettings(in);
    bool autoScale = keep ? m_autoScaleEditor : false;
    in.ReadBool("autoScaleEditor", autoScale);
    const bool scalingChanged = autoScale != m_autoScaleEditor;
    m_autoScaleEditor = autoScale;

    const Core::IConstNamedAttributes* context = in.GetContext();
    const char* external = context != nullptr ? context->GetValue("loadExternalResources") : nullptr;
    const bool loadExternal = external == nullptr || std::strcmp(external, "false") != 0;

    CVST3ClassID newID = keep ? m_classId : CVST3ClassID();
    std::string stored;
    std::string idText;
    const bool pathRead = ReadVST3ValueText(in, "path", stored);
    const bool idRead = ReadVST3ValueText(in, "pluginID", idText);
    if (idRead)
        CVST3ClassID::FromString(idText.c_str(), newID); // any other text leaves the identifier
    std::string newPath = m_path;
    if (pathRead)
        newPath = ResolveStoredVST3Path(stored);

    bool changed = settingsChanged || scalingChanged;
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
        changed = false;
    }
    if (GetPlugin() != nullptr && changed && GetRequestedSettings().sampleRate > 0.0)
        Reload();

    bool result = pathRead && idRead;
    bool readState = keep;
    if (!in.ReadBool("savedState", readState))
        result = false;
    if (readState)
    {
        Serialization::IDeSerialize* target = GetPlugin();
        if (target == nullptr)
            target = m_savedState.get();
        if (target != nullptr && !in.ReadObject(StateKey().c_str(), *target))
            result = in.ReadObject("plugin", *target) && result;
    }
    if (!ReadVST3ValueText(in, "pluginName", m_name) && !keep)
        m_name.clear();
    if (loadExternal && GetPlugin() == nullptr)
        PluginHost::ReportMissingPlugin(m_name.c_str(), m_path.c_str());
    return result || keep;
}

} // namespace Orvel::Audio::VST3Host
