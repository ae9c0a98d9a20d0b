#pragma once

// A hosted VST 3 plug-in as it sits in a plug-in slot of the model: the bundle
// ("X.vst3", a folder) and the class identifier that pick the plug-in, its last
// known name, and its state while no plug-in holds it.
//
// Saved form, after the processing settings: "type" = "vst3", "path" (below),
// "pluginID" (the class identifier as 32 upper-case hex digits, in the
// identifier's byte order), "savedState", the state object under "plugin" +
// that text, "pluginName", "autoScaleEditor". The path is stored relative to
// the first VST 3 folder that holds it, without ".vst3" and with '/'.
//
// A bundle no longer at its place is looked for again in the VST 3 folders
// (same folder name, then a renamed bundle whose factory lists the class); a
// missing plug-in keeps its state, is saved again unchanged and is reported. A
// record read with the context attribute "loadExternalResources" = "false"
// (the scanner's reader) takes the identity and the state and touches no module.

#include "hosting/common/ModuleRelocation.h"
#include "hosting/vst3/VST3StateData.h"
#include "platform/vst3/VST3ClassID.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/PluginEditorScaling.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::VST3Host
{

class CVST3PluginAdapter;

// The VST 3 folders: $VST3_PATH (items split at ':' or ';') when set, else
// ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3; normalised, empty items dropped.
// Read at each use, so a changed environment counts at once.
std::vector<std::string> GetVST3PluginFolders();

// The identifier as the records write it: 32 upper-case hex digits.
std::string FormatVST3ClassID(const Platform::VST3::CVST3ClassID& classId);

class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                 public virtual PluginHost::IPluginEditorScaling
{
public:
    CVST3PluginPropertyValue() = default;
    // Shares the loaded plug-in; the saved state is copied.
    CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other);
    ~CVST3PluginPropertyValue() override = default;

    // Creates class `classId` of the bundle and holds it. The requested class
    // stays the identity; a state kept for another class is dropped. True
    // when a plug-in is held afterwards.
    bool LoadPlugin(const std::string& path, const Platform::VST3::CVST3ClassID& classId);
    // Holds the adapter (owned from now on) under that identity; null drops the
    // current plug-in, keeping its state for the next one.
    void SetPlugin(CVST3PluginAdapter* adapter, const std::string& path, const Platform::VST3::CVST3ClassID& classId);
    using CAudioPluginPropertyValue::SetPlugin;
    // Takes the identity of a plug-in without loading it (a description).
    void SetIdentity(const std::string& path, const Platform::VST3::CVST3ClassID& classId, const std::string& name)
    {
        m_path = path;
        m_classId = classId;
        m_name = name;
    }
    // Loads the stored class from a bundle the user chose in place of a missing one.
    bool Relocate(const std::string& path);
    bool Reload() override;

    // Creating the plug-in with the editor scaled by the system: stored and
    // reloads; nothing else changes on this platform.
    void SetAutoScaleEditor(bool autoScale);
    bool GetAutoScaleEditor() const { return m_autoScaleEditor; }
    // IPluginEditorScaling: the same option.
    bool GetAutoScale() const override { return m_autoScaleEditor; }
    void SetAutoScale(bool autoScale) override { SetAutoScaleEditor(autoScale); }

    const Platform::VST3::CVST3ClassID& GetClassID() const { return m_classId; }
    bool HasSavedState() const { return m_savedState != nullptr; }
    // The path as the record stores it.
    std::string GetStoredPath() const;

    // IAudioPluginPropertyValue: the plug-in's own name, else the stored name,
    // else the bundle's file title.
    std::string GetPluginName() const override;
    std::string GetPluginID() const override { return FormatVST3ClassID(m_classId); }
    std::string GetPluginPath() const override { return m_path; }

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CVST3PluginPropertyValue(*this); }
    // As the base, and then the same class, bundle path (case-sensitive) and scaling switch.
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

    // The VST 3 folders are no preference: nothing to connect.
    void ConnectPreferences(const Runtime::INamedObjectsFactory*) override {}

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Where stale bundle paths led, shared by every VST 3 value of the process.
    static Hosting::CModuleRelocationCache& GetRelocationCache();

private:
    std::string StateKey() const { return "plugin" + FormatVST3ClassID(m_classId); }

    std::string m_path;
    std::string m_name;
    Platform::VST3::CVST3ClassID m_classId;
    std::unique_ptr<CVST3StateData> m_savedState;
    bool m_autoScaleEditor = false;
};

// A candidate bundle for a missing one: the name rules of the checker, then
// the bundle's factory must list the class.
class CVST3PluginFileChecker : public Hosting::CPluginFileChecker
{
public:
    CVST3PluginFileChecker(const char* missingPath, const Platform::VST3::CVST3ClassID& classId)
        : CPluginFileChecker(missingPath), m_classId(classId)
    {
    }

protected:
    bool CheckModule(const char* path) override;

private:
    Platform::VST3::CVST3ClassID m_classId;
};

} // namespace Orvel::Audio::VST3Host

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::VST3Host::CVST3PluginPropertyValue, "CVST3PluginPropertyValue",
                        "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}");
