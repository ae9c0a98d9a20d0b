#pragma once

// The plug-in helper actions that follow a slot's plug-in as a whole: loading a
// preset file into it ("PluginHost::LoadPluginPreset"), listing its parameter
// names into a string ("PluginHost::ListPluginParameters") and running another
// action when one parameter's display changes
// ("PluginHost::PluginParameterDisplayChangedCallback").
//
// Threads: Connect, Disconnect and Execute run on the skin model's thread. The
// property and index listeners run on whichever thread changes them; the
// plug-in's preset and display notifications may come from any thread and
// only post to the model's invoker.

#include "hosting/actions/PluginActionSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Core
{
class IEventProvider;
}
namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::Audio::PluginHost
{

class CLoadPluginPresetAction : public AppEngine::CBaseCustomAction
{
public:
    // "plugin_property_id", "preset_path_string_id", "sync_path".
    CLoadPluginPresetAction(std::string propertyId, std::string pathStringId, bool syncPath);
    ~CLoadPluginPresetAction() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Loads the file the string names into the plug-in the property holds now,
    // through its presets manager; nothing for an empty path or a plug-in
    // without one (VST 2, VST 3). The result is not reported.
    void Execute() override;

private:
    void FollowPlugin();
    void OnPresetChanged();
    void UpdatePath();
    void HookPresets(bool attach);

    const std::string m_propertyId;
    const std::string m_pathStringId;
    const bool m_syncPath;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::ICaptureString* m_path = nullptr;
    CFollowedPluginHolder m_followed;
    // The manager the preset listener is attached to (of the followed plug-in).
    Plugin::IPresetsManager* m_presets = nullptr;
    Core::TCommand<CLoadPluginPresetAction> m_pluginListener{this, &CLoadPluginPresetAction::FollowPlugin};
    Core::TCommand<CLoadPluginPresetAction> m_presetListener{this, &CLoadPluginPresetAction::OnPresetChanged};
    Core::TCommand<CLoadPluginPresetAction> m_pathUpdate{this, &CLoadPluginPresetAction::UpdatePath};
    CPostedRun m_postedPathUpdate{m_pathUpdate, false};
};

class CListPluginParametersAction : public AppEngine::CBaseCustomAction
{
public:
    // "plugin_property_id", "params_list_string_id", "sync".
    CListPluginParametersAction(std::string propertyId, std::string listStringId, bool sync);
    ~CListPluginParametersAction() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Writes the display names of the plug-in's parameters, in index order,
    // separated by ";" (a ";" inside a name becomes a blank); "" without plug-in.
    void Execute() override;

private:
    void Rebind();
    void ReleaseFollowed();
    void OnDisplayNameChanged() { m_refresh.Request(); }

    const std::string m_propertyId;
    const std::string m_listStringId;
    const bool m_sync;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::ICaptureString* m_list = nullptr;
    CFollowedPluginHolder m_followed;
    // One per parameter of the followed plug-in; null where it has no "display_name".
    std::vector<std::unique_ptr<DataModel::Objects::IConstCaptureString>> m_names;
    Core::TCommand<CListPluginParametersAction> m_rebindListener{this, &CListPluginParametersAction::Rebind};
    Core::TCommand<CListPluginParametersAction> m_nameListener{
        this, &CListPluginParametersAction::OnDisplayNameChanged};
    Core::TCommand<CListPluginParametersAction> m_execute{this, &CListPluginParametersAction::Execute};
    CPostedRun m_refresh{m_execute, true};
};

class CPluginParameterDisplayChangedCallbackAction : public AppEngine::CBaseCustomAction
{
public:
    // "plugin_property_id", "param_index_param_id", "target_action_id".
    CPluginParameterDisplayChangedCallbackAction(std::string propertyId, std::string indexParamId,
                                                 std::string targetActionId);
    ~CPluginParameterDisplayChangedCallbackAction() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Runs the target action.
    void Execute() override;

private:
    void Rebind();
    void ReleaseFollowed();
    void OnDisplayChanged() { m_refresh.Request(); }

    const std::string m_propertyId;
    const std::string m_indexParamId;
    const std::string m_targetActionId;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::IConstCaptureParam* m_index = nullptr;
    DataModel::Objects::IConstAction* m_target = nullptr;
    CFollowedPluginHolder m_followed;
    std::unique_ptr<Core::IEventProvider> m_displayChanged;
    Core::TCommand<CPluginParameterDisplayChangedCallbackAction> m_rebindListener{
        this, &CPluginParameterDisplayChangedCallbackAction::Rebind};
    Core::TCommand<CPluginParameterDisplayChangedCallbackAction> m_displayListener{
        this, &CPluginParameterDisplayChangedCallbackAction::OnDisplayChanged};
    Core::TCommand<CPluginParameterDisplayChangedCallbackAction> m_execute{
        this, &CPluginParameterDisplayChangedCallbackAction::Execute};
    CPostedRun m_refresh{m_execute, true};
};

class CLoadPluginPresetActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override { return new CLoadPluginPresetActionFactory(); }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CListPluginParametersActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CListPluginParametersActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CPluginParameterDisplayChangedCallbackActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CPluginParameterDisplayChangedCallbackActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::Audio::PluginHost
