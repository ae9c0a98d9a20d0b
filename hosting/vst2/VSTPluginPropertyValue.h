#pragma once

// A hosted VST 2 effect as it sits in a plug-in slot of the model: the module
// file and the unique ID that pick the effect (an ID picks one effect of a
// shell module), its last known name, and its state while no effect holds it.
//
// Saved form, after the processing settings: "type" = "vst", "path" (below),
// "pluginID", "savedState", the state object under "plugin" + ID in decimal,
// "pluginName", "autoScaleEditor". The path is stored relative to the first
// plug-in folder that holds it, without its ".so" and with '/', so a preset
// made on one machine finds the same effect in another machine's folders.
//
// A module no longer at its place is looked for again (same file name in the
// plug-in folders, then a renamed file that holds the same effect); a missing
// effect keeps its state, is saved again unchanged and is reported. A record
// read with the context attribute "loadExternalResources" = "false" (the
// scanner's reader) takes the identity and the state and touches no module.

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "hosting/common/ModuleRelocation.h"
#include "hosting/vst2/VSTStateData.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/PluginEditorScaling.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Orvel::Audio::VSTHost
{

class CVSTPluginAdapter;

class CVSTPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                public virtual PluginHost::IPluginEditorScaling
{
public:
    CVSTPluginPropertyValue() = default;
    // Shares the loaded effect and the folders preference; the saved state is
    // copied, the folder list is rebuilt at each use.
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other);
    ~CVSTPluginPropertyValue() override = default;

    // Creates the effect `pluginID` from the module (0: the module's own) and
    // holds it. True when an effect is held afterwards.
    bool LoadPlugin(const std::string& path, int pluginID);
    // Holds the adapter (owned from now on) under that identity; null drops the
    // current effect, keeping its state for the next one.
    void SetPlugin(CVSTPluginAdapter* adapter, const std::string& path, int pluginID);
    using CAudioPluginPropertyValue::SetPlugin;
    // Takes the identity of an effect without loading it (a description).
    void SetIdentity(const std::string& path, int pluginID, const std::string& name)
    {
        m_path = path;
        m_pluginID = pluginID;
        m_name = name;
    }
    // Loads the effect from a file the user chose in place of a missing one;
    // only an effect with the stored unique ID is taken.
    bool Relocate(const std::string& path);
    bool Reload() override;

    // The plug-in folders: the preference "vst_plugins_paths_x64" (else
    // "vst_plugins_path") when connected, else the default VST 2 folders
    // (Hosting::GetDefaultVSTFolders). Items split at ';', normalised, empty
    // ones dropped.
    std::vector<std::string> GetPluginFolders() const;

    // Creating the effect with the editor scaled by the system: stored and
    // reloads; nothing else changes on this platform.
    void SetAutoScaleEditor(bool autoScale);
    bool GetAutoScaleEditor() const { return m_autoScaleEditor; }
    // IPluginEditorScaling: the same option.
    bool GetAutoScale() const override { return m_autoScaleEditor; }
    void SetAutoScale(bool autoScale) override { SetAutoScaleEditor(autoScale); }

    int GetVSTPluginID() const { return m_pluginID; }
    bool HasSavedState() const { return m_savedState != nullptr; }
    // The path as the record stores it.
    std::string GetStoredPath() const;

    // IAudioPluginPropertyValue: the effect's own name, else the stored name,
    // else the module's file title.
    std::string GetPluginName() const override;
    std::string GetPluginID() const override { return std::to_string(m_pluginID); }
    std::string GetPluginPath() const override { return m_path; }

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CVSTPluginPropertyValue(*this); }
    // As the base (never two distinct values), and then the same effect (ID),
    // module path (case-sensitive) and scaling switch.
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

    void ConnectPreferences(const Runtime::INamedObjectsFactory* factory) override;

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Where stale module paths led, shared by every VST 2 value of the process.
    static Hosting::CModuleRelocationCache& GetRelocationCache();

private:
    std::string StateKey() const { return "plugin" + std::to_string(m_pluginID); }

    std::string m_path;
    std::string m_name;
    int m_pluginID = 0;
    std::shared_ptr<const DataModel::Objects::IConstCaptureString> m_foldersPreference;
    mutable std::mutex m_foldersLock;
    std::unique_ptr<CVSTStateData> m_savedState;
    bool m_autoScaleEditor = false;
};

// A candidate module for a missing one: the name rules of the checker, then an
// effect created with the ID must report that ID.
class CVSTPluginFileChecker : public Hosting::CPluginFileChecker
{
public:
    CVSTPluginFileChecker(const char* missingPath, int pluginID)
        : CPluginFileChecker(missingPath), m_pluginID(pluginID)
    {
    }

protected:
    bool CheckModule(const char* path) override;

private:
    int m_pluginID;
};

} // namespace Orvel::Audio::VSTHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::VSTHost::CVSTPluginPropertyValue, "CVSTPluginPropertyValue",
                        "{37B3E375-2258-4189-8507-350088B68F4C}");
