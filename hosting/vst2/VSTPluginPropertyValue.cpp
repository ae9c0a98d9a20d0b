#include "hosting/vst2/VSTPluginPropertyValue.h"

#include "core/files/FolderList.h"
#include "core/objects/NamedAttributes.h"
#include "core/objects/NamedObjectsFactory.h"
#include "core/files/Paths.h"
#include "core/objects/StaticFactory.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "hosting/common/PluginFolders.h"
#include "hosting/common/PluginValueForms.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "pluginhost/PluginLoadErrors.h"

#include <cstdlib>
#include <cstring>

ORVEL_REGISTER_CLASS(Orvel::Audio::VSTHost::CVSTPluginPropertyValue,
                     Orvel::Audio::PluginHost::IAudioPluginPropertyValue);
ORVEL_REGISTER_CLASS(Orvel::Audio::VSTHost::CVSTPluginPropertyValue,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);

namespace Orvel::Audio::VSTHost
{

namespace
{

bool IsVSTModuleFile(const std::string& path)
{
    return System::PathExists(path.c_str()) && !System::IsDirectoryPath(path.c_str());
}

} // namespace

CVSTPluginPropertyValue::CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other)
    : IDynamicObject(), IDeSerialize(), ISerialize(), ISerializable(), ITypeSerializable(),
      IDynamicPropertyValue(), IAudioPluginPropertyValue(), IAudioInit(), IPreferencesConnect(),
      IMetadataConnect(), IAudioProcessingOptions(), ILock(), IObjectStateLock(),
      CAudioPluginPropertyValue(other), m_path(other.m_path), m_name(other.m_name),
      m_pluginID(other.m_pluginID), m_foldersPreference(other.m_foldersPreference),
      m_savedState(other.m_savedState ? std::make_unique<CVSTStateData>(*other.m_savedState) : nullptr),
      m_autoScaleEditor(other.m_autoScaleEditor)
{
}

Hosting::CModuleRelocationCache& CVSTPluginPropertyValue::GetRelocationCache()
{
    static Hosting::CModuleRelocationCache cache(100);
    return cache;
}

// Identity and the effect --------------------------------------------------------------------------

std::string CVSTPluginPropertyValue::GetPluginName() const
{
    return Hosting::HostedPluginName(GetPlugin(), m_name, m_path);
}

bool CVSTPluginPropertyValue::LoadPlugin(const std::string& path, int pluginID)
{
    // The editor-scaling switch has no thread-wide setting to change here.
    CVSTPluginAdapter* adapter = LoadVSTPlugin(path.c_str(), pluginID);
    if (adapter != nullptr)
    {
        pluginID = adapter->GetVSTPluginUniqueID();
        if (pluginID != m_pluginID)
            m_savedState.reset(); // the state of another effect
    }
    if (pluginID != m_pluginID)
        m_name.clear();
    SetPlugin(adapter, path, pluginID);
    return GetPlugin() != nullptr;
}

void CVSTPluginPropertyValue::SetPlugin(CVSTPluginAdapter* adapter, const std::string& path, int pluginID)
{
    if (adapter == nullptr)
    {
        if (!m_savedState)
            m_savedState = std::make_unique<CVSTStateData>();
        if (pluginID == m_pluginID)
            Hosting::KeepLiveState(GetPlugin(), *m_savedState);
    }
    m_path = path;
    m_pluginID = pluginID;
    CAudioPluginPropertyValue::SetPlugin(adapter);
    if (adapter == nullptr)
        return;
    m_pluginID = adapter->GetVSTPluginUniqueID();
    const char* name = adapter->GetProductInfo().GetName();
    m_name = name != nullptr ? name : "";
    StartHeldPlugin(m_savedState ? &m_savedState->GetValues() : nullptr);
    m_savedState.reset();
}

bool CVSTPluginPropertyValue::Relocate(const std::string& path)
{
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(path.c_str(), m_pluginID));
    if (!adapter || adapter->GetVSTPluginUniqueID() != m_pluginID)
        return false;
    SetPlugin(adapter.release(), path, m_pluginID);
    return true;
}

bool CVSTPluginPropertyValue::Reload()
{
    const std::string path = m_path;
    const int id = m_pluginID;
    SetPlugin(nullptr, path, id);
    return LoadPlugin(path, id);
}

void CVSTPluginPropertyValue::SetAutoScaleEditor(bool autoScale)
{
    if (autoScale == m_autoScaleEditor)
        return;
    m_autoScaleEditor = autoScale;
    Reload();
}

// Folders and paths ----------------------------------------------------------------------------------

void CVSTPluginPropertyValue::ConnectPreferences(const Runtime::INamedObjectsFactory* factory)
{
    std::shared_ptr<const DataModel::Objects::IConstCaptureString> preference;
    if (factory != nullptr)
    {
        preference.reset(Hosting::FindVSTPluginsFolderObject(*factory));
    }
    const std::lock_guard<std::mutex> lock(m_foldersLock);
    m_foldersPreference = std::move(preference);
}

std::vector<std::string> CVSTPluginPropertyValue::GetPluginFolders() const
{
    std::vector<std::string> folders;
    {
        const std::lock_guard<std::mutex> lock(m_foldersLock);
        if (m_foldersPreference)
        {
            const char* text = m_foldersPreference->GetValue();
            Core::SplitFolderList(folders, text);
            return folders;
        }
    }
    return Hosting::GetDefaultVSTFolders();
}

std::string CVSTPluginPropertyValue::GetStoredPath() const
{
    return Hosting::MakeStoredPluginPath(m_path, GetPluginFolders());
}

bool CVSTPluginFileChecker::CheckModule(const char* path)
{
    return CheckVSTPluginUniqueID(path, m_pluginID);
}

// Interfaces ------------------------------------------------------------------------------------------

const void* CVSTPluginPropertyValue::GetConstInterface(const char* id) const
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CVSTPluginPropertyValue>()) == 0)
        return this;
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<PluginHost::IPluginEditorScaling>()) == 0)
        return static_cast<const PluginHost::IPluginEditorScaling*>(this);
    return CAudioPluginPropertyValue::GetConstInterface(id);
}

void* CVSTPluginPropertyValue::GetInterface(const char* id)
{
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<CVSTPluginPropertyValue>()) == 0)
        return this;
    if (id != nullptr && std::strcmp(id, Runtime::TypeIdOf<PluginHost::IPluginEditorScaling>()) == 0)
        return static_cast<PluginHost::IPluginEditorScaling*>(this);
    return CAudioPluginPropertyValue::GetInterface(id);
}

const char* CVSTPluginPropertyValue::GetTypeId() const
{
    return Runtime::TypeIdOf<CVSTPluginPropertyValue>();
}

bool CVSTPluginPropertyValue::Equals(const DataModel::Objects::IDynamicPropertyValue& other) const
{
    if (!CAudioPluginPropertyValue::Equals(other))
        return false;
    const auto* same = static_cast<const CVSTPluginPropertyValue*>(
        other.GetConstInterface(Runtime::TypeIdOf<CVSTPluginPropertyValue>()));
    return same != nullptr && same->m_pluginID == m_pluginID && same->m_path == m_path &&
           same->m_autoScaleEditor == m_autoScaleEditor;
}

// Saved form -------------------------------------------------------------------------------------------

bool CVSTPluginPropertyValue::Serialize(Serialization::IWriteDataStream& out) const
{
    SerializeProcessingSettings(out);
    out.WriteString("type", "vst");
    // The scan's descriptions ask for the whole path.
    out.WriteString("path", (Hosting::StoresWholePluginPaths(out) ? Hosting::MakeStoredPluginPath(m_path, {})
                                                                   : GetStoredPath())
                                .c_str());
    out.WriteInt("pluginID", m_pluginID);
    Hosting::WritePluginState(out, StateKey(), GetPlugin(), m_savedState.get());
    out.WriteString("pluginName", GetPluginName().c_str());
    out.WriteBool("autoScaleEditor", m_autoScaleEditor);
    return true;
}

bool CVSTPluginPropertyValue::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool keep = in.IsPartial();
    const bool settingsChanged = DeSerializeProcessingSettings(in);
    bool autoScale = keep ? m_autoScaleEditor : false;
    in.ReadBool("autoScaleEditor", autoScale);
    const bool scalingChanged = autoScale != m_autoScaleEditor;
    m_autoScaleEditor = autoScale;

    const bool loadExternal = Hosting::ReadsExternalResources(in);

    int newID = keep ? m_pluginID : 0;
    std::string stored;
    const bool pathRead = Hosting::ReadOwnedValueText(in, "path", stored);
    const bool idRead = in.ReadInt("pluginID", newID);
    std::string newPath = m_path;
    if (pathRead)
        newPath = Hosting::ResolveStoredPluginPath(stored, ".so", GetPluginFolders());

    bool changed = settingsChanged || scalingChanged;
    if ((pathRead || idRead) && (newPath != m_path || newID != m_pluginID))
    {
        // Searching loads candidate modules: never while modules must stay unloaded.
        if (loadExternal && !IsVSTModuleFile(newPath))
        {
            CVSTPluginFileChecker checker(newPath.c_str(), newID);
            newPath = Hosting::FindMovedModule(newPath, GetPluginFolders(), GetRelocationCache(), checker);
        }
        if (loadExternal)
            LoadPlugin(newPath, newID);
        else
            SetPlugin(nullptr, newPath, newID);
        changed = false;
    }
    if (GetPlugin() != nullptr && changed && GetRequestedSettings().sampleRate > 0.0)
        Reload();

    bool result = pathRead;
    Serialization::IDeSerialize* target = GetPlugin();
    if (target == nullptr)
        target = m_savedState.get();
    result = Hosting::ReadPluginState(in, StateKey(), target, keep) && result;
    if (!Hosting::ReadOwnedValueText(in, "pluginName", m_name) && !keep)
        m_name.clear();
    if (loadExternal && GetPlugin() == nullptr)
        PluginHost::ReportMissingPlugin(m_name.c_str(), m_path.c_str());
    return result || keep;
}

} // namespace Orvel::Audio::VSTHost
