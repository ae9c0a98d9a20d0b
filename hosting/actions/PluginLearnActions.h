#pragma once

// The plug-in helper actions that pick plug-in parameters by touching them in
// the plug-in's own editor. Execute toggles a learning mode; while it is on,
// every parameter of the slot's plug-in (but the macro parameters of a
// "self_plugin" slot) has a learner, and a touch (gesture begin, value change,
// gesture end) reaches the action on the skin model's thread:
// - "PluginHost::TogglePluginParamLearn" writes the slot's mapping index and
//   the touched parameter's index into two skin parameters (last touch wins);
// - "PluginHost::TogglePluginParamsAssign" adds the touched parameter to one
//   entry of the parameter mapping table that a custom property holds,
//   optionally stopping after the first touch (learn once).
// Both run "gui.BeginCapture" and "gui.EndCapture" around their writes.
//
// Threads: Connect, Disconnect, Execute and the touches run on the model's
// thread; learners post from the plug-in's threads; the plug-in listener runs
// on the thread that changes the property.

#include "hosting/actions/PluginActionSupport.h"
#include "hosting/slot/SlotMapping.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::Audio::PluginHost
{

// What the two learning actions share: the plug-in property, the capture
// actions, the status parameter, the learning flag and the learners.
class CPluginLearnActionBase : public AppEngine::CBaseCustomAction
{
public:
    // `mappingIndex` -1 is derived at Connect from the property identifier.
    CPluginLearnActionBase(std::string propertyId, int mappingIndex, std::string statusParamId);
    ~CPluginLearnActionBase() override;

    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // Toggles learning; the status parameter follows (maximum on, minimum off).
    void Execute() override;

    bool IsLearning() const { return m_learning; }
    int GetMappingIndex() const { return m_mappingIndex; }
    // Learners now made (null entries for parameters that cannot be learnt included).
    size_t GetLearnerSlots() const { return m_learners.size(); }
    bool HasLearner(int index) const;

    // A learner's parameter was touched (model thread).
    virtual void OnParamTouched(int paramIndex) = 0;

protected:
    class CParamLearner;

    // The action's own objects; true when its required ones were found.
    virtual bool ConnectTargets(AppEngine::IAppModelConnect& model, Core::IMessageLog* log) = 0;
    virtual void DisconnectTargets() = 0;
    void RunCapture(bool begin);
    static void SetParamGesture(DataModel::Objects::ICaptureParam* param, double value);

    DataModel::Objects::ICaptureParam* m_status = nullptr;

private:
    void StartLearning();
    void StopLearning();
    void OnPluginChanged();

    const std::string m_propertyId;
    const std::string m_statusParamId;
    int m_mappingIndex;
    DataModel::Objects::IConstCaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::IConstAction* m_beginCapture = nullptr;
    DataModel::Objects::IConstAction* m_endCapture = nullptr;
    System::IThreadInvoker* m_invoker = nullptr;
    bool m_learning = false;
    CFollowedPluginHolder m_followed;
    std::vector<std::unique_ptr<CLoadAudioPluginAction::CParameterListener>> m_learners;
    Core::TCommand<CPluginLearnActionBase> m_pluginListener{this, &CPluginLearnActionBase::OnPluginChanged};
};

class CLearnPluginParameterAction : public CPluginLearnActionBase
{
public:
    CLearnPluginParameterAction(std::string propertyId, int mappingIndex, std::string statusParamId,
                                std::string pluginIndexParamId, std::string paramIndexParamId);
    ~CLearnPluginParameterAction() override;

    void OnParamTouched(int paramIndex) override;

private:
    bool ConnectTargets(AppEngine::IAppModelConnect& model, Core::IMessageLog* log) override;
    void DisconnectTargets() override;

    const std::string m_pluginIndexParamId;
    const std::string m_paramIndexParamId;
    DataModel::Objects::ICaptureParam* m_pluginIndex = nullptr;
    DataModel::Objects::ICaptureParam* m_paramIndex = nullptr;
};

class CAssignPluginParametersAction : public CPluginLearnActionBase
{
public:
    // `mappedParameterIndex`: the mapping table entry to fill (0 or more).
    CAssignPluginParametersAction(std::string propertyId, int mappingIndex, std::string statusParamId,
                                  std::string mappingPropertyId, int mappedParameterIndex,
                                  std::string learnOnceParamId);
    ~CAssignPluginParametersAction() override;

    void OnParamTouched(int paramIndex) override;

private:
    bool ConnectTargets(AppEngine::IAppModelConnect& model, Core::IMessageLog* log) override;
    void DisconnectTargets() override;
    void OnLearnOnceChanged();

    const std::string m_mappingPropertyId;
    const int m_mappedParameterIndex;
    const std::string m_learnOnceParamId;
    DataModel::Objects::ICaptureCustomProperty* m_mapping = nullptr;
    DataModel::Objects::ICaptureParam* m_learnOnce = nullptr;
    Core::TCommand<CAssignPluginParametersAction> m_learnOnceListener{
        this, &CAssignPluginParametersAction::OnLearnOnceChanged};
};

class CLearnPluginParameterActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CLearnPluginParameterActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

// Refuses (null, one error in its log) a "mapped_parameter_index" that is not
// a whole base-10 integer of 0 or more.
class CAssignPluginParametersActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CAssignPluginParametersActionFactory();
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;
};

} // namespace Orvel::Audio::PluginHost
