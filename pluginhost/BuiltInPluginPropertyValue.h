#pragma once

// The property value that holds a plug-in compiled into the program, created
// from the run-time registry by its identifier (category of built-in plug-ins),
// or a plug-in installed directly (a model's own "Wrapped" face). While no
// instance exists (not created yet, being rebuilt, or unknown to this program)
// the value keeps the identifier, the last known name and the plug-in's state
// text, and writes them back unchanged, so a preset naming a missing plug-in
// survives loading and saving; reading one reports the plug-in as missing.
//
// Saved form, after the processing settings: "type" = "Builtin", "pluginID",
// "savedState", the state under "plugin" + identifier encoded name-safe (the
// plug-in's own state as XML text, root "Root"), "pluginName".

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "plugin/model/AudioPluginCoreWrapper.h"
#include "pluginhost/AudioPluginPropertyValue.h"

#include <memory>
#include <optional>
#include <string>

namespace Orvel::Audio::PluginHost
{

class CBuiltInPluginPropertyValue : public CAudioPluginPropertyValue,
                                    public virtual Plugin::IBuiltInPluginHolder
{
public:
    CBuiltInPluginPropertyValue() = default;
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);
    ~CBuiltInPluginPropertyValue() override = default;

    // Creates and installs the plug-in registered under the identifier; a new
    // identifier forgets the stored name (and the pending state when the plug-in
    // exists). True when an instance is held afterwards.
    bool SetPluginID(const char* identifier);
    // Holds the given plug-in (owned from now on; null: none) under the identifier
    // (null: ""). Dropping an instance keeps its state as pending state; a new
    // instance receives the pending state.
    void InstallPlugin(Plugin::IAudioPlugin* plugin, const char* identifier) override;
    // Rebuilds the instance of the same identifier, keeping its state.
    bool Reload() override;

    // The product name of the instance, else the stored name.
    std::string GetPluginName() const override;
    std::string GetPluginID() const override { return m_id; }
    // A built-in plug-in has no file.
    std::string GetPluginPath() const override { return std::string(); }
    std::string GetPluginUniqueName() const { return GetPluginName() + "-" + m_id; }
    // The key under which the state is saved.
    std::string GetStateKey() const;
    bool HasPendingState() const { return m_pending.has_value(); }

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override { return new CBuiltInPluginPropertyValue(*this); }
    bool Equals(const DataModel::Objects::IDynamicPropertyValue& other) const override;

    // After the base connection, looks up the host's "host_controller_locked"
    // parameter in the metadata; disconnecting forgets it.
    void ConnectMetadata(const Runtime::INamedObjectsFactory& metadata) override;
    void DisconnectMetadata() override;
    // The lock comes with the metadata: the preferences add nothing here.
    void ConnectPreferences(const Runtime::INamedObjectsFactory*) override {}

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    std::string m_id;
    std::string m_name;
    std::optional<std::string> m_pending;
    std::shared_ptr<const DataModel::Objects::IConstCaptureParam> m_lockParam;
};

} // namespace Orvel::Audio::PluginHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::PluginHost::CBuiltInPluginPropertyValue, "CBuiltInPluginPropertyValue",
                        "{3E2902C6-FFDD-448D-8848-B2BE23C77690}");
