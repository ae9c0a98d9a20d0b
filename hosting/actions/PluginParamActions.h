#pragma once

// The plug-in helper actions that show and edit one parameter of a slot's
// plug-in with the skin's own controls, the parameter chosen by an index held
// in a skin parameter: its number of positions
// ("PluginHost::GetPluginParameterPositionsCount"), a position turned into the
// plug-in's text ("PluginHost::PluginParameterPositionToString") and a typed
// text parsed into a position ("PluginHost::PluginParameterStringToPosition").
//
// Threads: Connect, Disconnect and Execute run on the skin model's thread; the
// text actions' listeners execute on the thread that changed the object; the
// count item's notifications may come from any thread and are posted.

#include "hosting/actions/PluginActionSupport.h"

#include <memory>
#include <string>

namespace Orvel::Audio::PluginHost
{

// The identifiers the three actions read.
struct CPluginParamActionIds
{
    std::string property;    // "plugin_property_id"
    std::string indexParam;  // "param_index_param_id"
    std::string target;      // "positions_count_param_id" / "param_position_param_id"
    std::string valueString; // "param_value_string_id" (text actions)
};

class CPluginParameterGetPositionsCountAction : public AppEngine::CBaseCustomAction
{
public:
    // `defaultCount` is written when no count can be given; with `autoExecute`
    // the count follows the plug-in, the index and the parameter's count item.
    CPluginParameterGetPositionsCountAction(CPluginParamActionIds ids, double defaultCount, bool autoExecute);
    ~CPluginParameterGetPositionsCountAction() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Writes the selected parameter's positions count (1 or more) to the count
    // parameter, as one gesture; the default count without plug-in, for an
    // invalid index or a count of 0 or less.
    void Execute() override;

private:
    void Rebind();
    void ReleaseFollowed();
    void OnCountChanged() { m_refresh.Request(); }

    const CPluginParamActionIds m_ids;
    const double m_defaultCount;
    const bool m_autoExecute;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::IConstCaptureParam* m_index = nullptr;
    DataModel::Objects::ICaptureParam* m_count = nullptr;
    CFollowedPluginHolder m_followed;
    std::unique_ptr<DataModel::Objects::IConstCaptureParam> m_countItem;
    bool m_busy = false;
    Core::TCommand<CPluginParameterGetPositionsCountAction> m_rebindListener{
        this, &CPluginParameterGetPositionsCountAction::Rebind};
    Core::TCommand<CPluginParameterGetPositionsCountAction> m_countListener{
        this, &CPluginParameterGetPositionsCountAction::OnCountChanged};
    Core::TCommand<CPluginParameterGetPositionsCountAction> m_execute{
        this, &CPluginParameterGetPositionsCountAction::Execute};
    CPostedRun m_refresh{m_execute, true};
};

class CPluginParameterValueToStringAction : public AppEngine::CBaseCustomAction
{
public:
    CPluginParameterValueToStringAction(CPluginParamActionIds ids, bool sync);
    ~CPluginParameterValueToStringAction() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Writes the plug-in's text of the position parameter's position, with
    // " " and the parameter's unit when it has one; "" for an invalid index;
    // the string stays as it is without plug-in.
    void Execute() override;

private:
    void OnChanged();

    const CPluginParamActionIds m_ids;
    const bool m_sync;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::IConstCaptureParam* m_index = nullptr;
    DataModel::Objects::IConstCaptureParam* m_position = nullptr;
    DataModel::Objects::ICaptureString* m_text = nullptr;
    bool m_busy = false;
    Core::TCommand<CPluginParameterValueToStringAction> m_changeListener{
        this, &CPluginParameterValueToStringAction::OnChanged};
};

class CPluginParameterStringToValueAction : public AppEngine::CBaseCustomAction
{
public:
    CPluginParameterStringToValueAction(CPluginParamActionIds ids, bool sync);
    ~CPluginParameterStringToValueAction() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Parses the string with the plug-in parameter's converter and sets the
    // position parameter to the matching position; a text that does not parse
    // changes nothing. With "sync" the text is then rewritten from the stored position.
    void Execute() override;

private:
    void OnChanged();
    void OnGestureBegin();
    void OnGestureEnd();
    void AttachListeners(bool attach);

    const CPluginParamActionIds m_ids;
    const bool m_sync;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::IConstCaptureParam* m_index = nullptr;
    DataModel::Objects::ICaptureParam* m_position = nullptr;
    DataModel::Objects::ICaptureString* m_text = nullptr;
    bool m_busy = false;
    Core::TCommand<CPluginParameterStringToValueAction> m_changeListener{
        this, &CPluginParameterStringToValueAction::OnChanged};
    Core::TCommand<CPluginParameterStringToValueAction> m_gestureBegin{
        this, &CPluginParameterStringToValueAction::OnGestureBegin};
    Core::TCommand<CPluginParameterStringToValueAction> m_gestureEnd{
        this, &CPluginParameterStringToValueAction::OnGestureEnd};
};

class CPluginParameterGetPositionsCountActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CPluginParameterGetPositionsCountActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CPluginParameterValueToStringActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CPluginParameterValueToStringActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

class CPluginParameterStringToValueActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CPluginParameterStringToValueActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::Audio::PluginHost
