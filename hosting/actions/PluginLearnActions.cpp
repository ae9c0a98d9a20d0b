/*
 * Lets the user pick a hosted plug-in's parameters by touching them. Execute flips the learning
 * flag; while it is on, the base class keeps a reference on the plug-in's holder and one listener
 * for each learnable parameter, and rebuilds both when the slot's property changes. A delivered
 * touch reaches the derived action's OnParamTouched, which writes two index parameters or extends
 * a mapping table. Derived classes look up and release their own objects in ConnectTargets and
 * DisconnectTargets, and have to call Disconnect in their own destructors.
 */
#include "hosting/actions/PluginLearnActions.h"

#include "core/MessageLog.h"
#include "core/NamedAttributes.h"
#include "core/NamedObjectsFactory.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "pluginhost/ParamsMappingTable.h"
#include "skin/SkinAttributes.h"

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::ICaptureCustomProperty;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstAction;
using DataModel::Objects::IConstCaptureCustomProperty;
using DataModel::Objects::IConstCaptureParam;

namespace
{

std::string LearnActionText(const Core::IConstNamedAttributes& attributes, const char* name)
{
    // A missing attribute becomes an empty identifier, which the actions take to mean that the
    // optional status or learn-once parameter is not wanted.
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

// The number item `name` of a description's metadata is there and not 0.
bool LearnMetadataFlag(const DataModel::IConstObjectInfo& info, const char* name)
{
    const Runtime::INamedObjectsFactory* metadata = info.GetUserData();
    if (metadata == nullptr)
    {
        return false;
    }
    // The looked-up item is owned here and freed on return; only its value matters.
    const std::unique_ptr<IConstCaptureParam> item(
        Runtime::GetNamedObject<IConstCaptureParam>(*metadata, name));
    return item != nullptr && item->GetValue() != 0.0;
}

} // namespace

// The learner of one plug-in parameter: every touch, once delivered on the
// model's thread, goes to the action while the learner is still active.
class CPluginLearnActionBase::CParamLearner : public CLoadAudioPluginAction::CParameterListener
{
public:
    CParamLearner(System::IThreadInvoker* invoker, const Plugin::CParamObject* param,
                  CPluginLearnActionBase& action, int paramIndex)
        : CParameterListener(invoker, param), m_action(action), m_paramIndex(paramIndex)
    {
    }

protected:
    // One gesture therefore gives several touches. That does no harm, because the same indices are
    // written again or the mapping record is found to be present already.
    void ApplyCapture() override { Touch(); }
    void ApplyValueChange() override { Touch(); }
    void ApplyRelease() override { Touch(); }

private:
    void Touch()
    {
        // Tested at delivery, not when the notification was posted, so a touch still in the queue
        // when learning stops is dropped.
        if (m_active)
        {
            m_action.OnParamTouched(m_paramIndex);
        }
    }

    CPluginLearnActionBase& m_action;
    const int m_paramIndex;
};

// CPluginLearnActionBase ------------------------------------------------------------------

CPluginLearnActionBase::CPluginLearnActionBase(std::string propertyId, int mappingIndex,
                                               std::string statusParamId)
    : m_propertyId(std::move(propertyId)), m_statusParamId(std::move(statusParamId)),
      m_mappingIndex(mappingIndex)
{
}

CPluginLearnActionBase::~CPluginLearnActionBase()
{
    // The derived action has disconnected already; this only covers what a
    // half-made connection could have left.
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().Disconnect(&m_pluginListener);
    }
    // Disconnect cannot be used here: it calls DisconnectTargets, which is pure virtual again once
    // the derived part is gone.
    StopLearning();
}

bool CPluginLearnActionBase::HasLearner(int index) const
{
    // The negative test comes before the cast, which would turn -1 into a huge index.
    return index >= 0 && static_cast<size_t>(index) < m_learners.size() &&
           m_learners[static_cast<size_t>(index)] != nullptr;
}

bool CPluginLearnActionBase::Connect(AppEngine::IAppModelConnect& model)
{
    // Starting from the disconnected state keeps a second Connect from adding the property
    // listener twice or leaving old learners behind.
    Disconnect();
    Core::IMessageLog* log = GetMessageLog();
    m_invoker = model.GetThreadInvoker();
    m_property = FindPluginActionObject<IConstCaptureCustomProperty>(model, m_propertyId, log);
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().AddListener(&m_pluginListener);
    }
    // The derived index is stored, so later connections reuse it. If it is still -1 afterwards,
    // StartLearning makes no learners.
    if (m_mappingIndex == -1)
    {
        m_mappingIndex = DeriveSlotMappingIndex(m_propertyId);
    }
    m_beginCapture = FindPluginActionObject<IConstAction>(model, "gui.BeginCapture", log);
    m_endCapture = FindPluginActionObject<IConstAction>(model, "gui.EndCapture", log);
    // Called before the results are combined, so the derived action's objects are looked up even
    // when the property is missing.
    const bool targets = ConnectTargets(model, log);
    if (!m_statusParamId.empty())
    {
        m_status = FindPluginActionObject<ICaptureParam>(model, m_statusParamId, log);
    }
    // The status parameter does not count here: without it the action works but shows no state.
    // After a false result, the objects that were found stay connected until Disconnect.
    return m_property != nullptr && targets && m_beginCapture != nullptr && m_endCapture != nullptr;
}

void CPluginLearnActionBase::Disconnect()
{
    if (m_property != nullptr)
    {
        m_property->GetValueChangedEvent().Disconnect(&m_pluginListener);
    }
    m_property = nullptr;
    m_beginCapture = nullptr;
    m_endCapture = nullptr;
    DisconnectTargets();
    m_learning = false;
    // Has to run before the invoker is cleared, since the learners are handed to DisposeLater with
    // it.
    StopLearning();
    m_invoker = nullptr;
}

void CPluginLearnActionBase::Execute()
{
    if (m_property == nullptr)
    {
        return;
    }
    // The flag flips even when the slot is empty. Learning is then on without learners, and
    // OnPluginChanged makes them once a plug-in arrives.
    m_learning = !m_learning;
    if (m_status != nullptr)
    {
        const DataModel::Objects::IConstParamInfo& info = m_status->GetInfo();
        SetParamGesture(m_status, m_learning ? info.GetMax() : info.GetMin());
    }
    if (!m_learning)
    {
        // Stopping never depends on what the slot holds now.
        StopLearning();
    }
    else if (Runtime::GetConstInterfaceAs<IAudioPluginPropertyValue>(&m_property->GetValue()) != nullptr)
    {
        StartLearning();
    }
}

void CPluginLearnActionBase::StartLearning()
{
    // A followed holder means the learners have been set up already, so a second start changes
    // nothing.
    if (m_followed.Get() != nullptr || m_property == nullptr || m_mappingIndex == -1)
    {
        return;
    }
    // The reference lasts as long as learning does, because the learners are attached to parameter
    // objects of this plug-in.
    m_followed.Follow(GetPropertyPluginHolder(m_property));
    Plugin::IAudioPlugin* plugin = m_followed.GetPlugin();
    if (plugin == nullptr)
    {
        // The holder stays followed although it has no plug-in; the StopLearning call in
        // OnPluginChanged releases it before the next attempt.
        return;
    }
    // A slot that hosts the program's own plug-in ("self_plugin") offers its
    // macro parameters to nobody.
    const bool skipMacros = LearnMetadataFlag(m_property->GetInfo(), "self_plugin");
    const int count = GetPluginParamCount(plugin);
    // A learner's slot is its parameter's index. With 5 parameters and a skipped macro at index 2,
    // slots 0, 1, 3 and 4 are filled and slot 2 stays null.
    m_learners.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // Not null, because the index is below the count just read from the same plug-in.
        const Plugin::CParamObject* param = GetPluginParam(plugin, i);
        if (skipMacros && LearnMetadataFlag(param->GetInfo(), "is_macro"))
        {
            continue;
        }
        m_learners[static_cast<size_t>(i)] = std::make_unique<CParamLearner>(m_invoker, param, *this, i);
    }
}

// May be called when nothing is being learnt: the list is then empty and Drop has nothing to
// release. The learning flag is left to the caller, which lets OnPluginChanged restart afterwards.
void CPluginLearnActionBase::StopLearning()
{
    for (std::unique_ptr<CLoadAudioPluginAction::CParameterListener>& learner : m_learners)
    {
        if (learner != nullptr)
        {
            // Touches already posted for it find it inactive.
            learner->SetActive(false);
            // A touch can lead here through the learn-once parameter while that learner's own
            // method is still running, so it is handed over for later disposal, not destroyed on
            // the spot.
            CLoadAudioPluginAction::CParameterListener::DisposeLater(std::move(learner), m_invoker);
        }
    }
    m_learners.clear();
    m_followed.Drop();
}

void CPluginLearnActionBase::OnPluginChanged()
{
    if (m_property == nullptr)
    {
        return;
    }
    // The old learners are attached to the previous plug-in's parameters, so they go first; this
    // also empties the followed holder, without which StartLearning would return at once. The
    // learning flag and the status parameter keep their state across the change.
    StopLearning();
    if (m_learning)
    {
        StartLearning();
    }
}

void CPluginLearnActionBase::RunCapture(bool begin)
{
    // A capture action that was not found is skipped, and the writes around it still take place.
    if (IConstAction* action = begin ? m_beginCapture : m_endCapture)
    {
        action->Execute();
    }
}

void CPluginLearnActionBase::SetParamGesture(ICaptureParam* param, double value)
{
    if (param == nullptr)
    {
        return;
    }
    // The value is set between Capture and Release, so that each write is a complete gesture like
    // one made by a control.
    param->Capture();
    param->SetValue(value);
    param->Release();
}

// CLearnPluginParameterAction ---------------------------------------------------------------

CLearnPluginParameterAction::CLearnPluginParameterAction(std::string propertyId, int mappingIndex,
                                                         std::string statusParamId,
                                                         std::string pluginIndexParamId,
                                                         std::string paramIndexParamId)
    : CPluginLearnActionBase(std::move(propertyId), mappingIndex, std::move(statusParamId)),
      m_pluginIndexParamId(std::move(pluginIndexParamId)), m_paramIndexParamId(std::move(paramIndexParamId))
{
}

CLearnPluginParameterAction::~CLearnPluginParameterAction()
{
    // Needed in this destructor, while the call to DisconnectTargets still reaches this class.
    Disconnect();
}

bool CLearnPluginParameterAction::ConnectTargets(AppEngine::IAppModelConnect& model, Core::IMessageLog* log)
{
    m_pluginIndex = FindPluginActionObject<ICaptureParam>(model, m_pluginIndexParamId, log);
    m_paramIndex = FindPluginActionObject<ICaptureParam>(model, m_paramIndexParamId, log);
    // Only the parameter index target is required; SetParamGesture skips a plug-in index parameter
    // that was not found.
    return m_paramIndex != nullptr;
}

void CLearnPluginParameterAction::DisconnectTargets()
{
    // The status parameter stays known and keeps its value.
    m_pluginIndex = nullptr;
    m_paramIndex = nullptr;
}

// With mapping index 2, touching parameter 17 writes 2 and then 17, both between the begin and end
// capture actions.
void CLearnPluginParameterAction::OnParamTouched(int paramIndex)
{
    RunCapture(true);
    SetParamGesture(m_pluginIndex, GetMappingIndex());
    SetParamGesture(m_paramIndex, paramIndex);
    RunCapture(false);
}

AppEngine::ICustomAction*
CLearnPluginParameterActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // Without a mapping index attribute the action gets -1, which makes Connect derive the index
    // from the property identifier.
    return new CLearnPluginParameterAction(
        LearnActionText(attributes, "plugin_property_id"),
        Skin::GetIntAttribute(attributes, "plugin_param_mapping_index", -1),
        LearnActionText(attributes, "learning_status_param_id"),
        LearnActionText(attributes, "plugin_index_param_id"),
        LearnActionText(attributes, "param_index_param_id"));
}

// CAssignPluginParametersAction -------------------------------------------------------------

CAssignPluginParametersAction::CAssignPluginParametersAction(std::string propertyId, int mappingIndex,
                                                             std::string statusParamId,
                                                             std::string mappingPropertyId,
                                                             int mappedParameterIndex,
                                                             std::string learnOnceParamId)
    : CPluginLearnActionBase(std::move(propertyId), mappingIndex, std::move(statusParamId)),
      m_mappingPropertyId(std::move(mappingPropertyId)), m_mappedParameterIndex(mappedParameterIndex),
      m_learnOnceParamId(std::move(learnOnceParamId))
{
}

CAssignPluginParametersAction::~CAssignPluginParametersAction()
{
    // The learn-once listener is a member of this class and must leave its event before it is
    // destroyed.
    Disconnect();
}

bool CAssignPluginParametersAction::ConnectTargets(AppEngine::IAppModelConnect& model, Core::IMessageLog* log)
{
    m_mapping = FindPluginActionObject<ICaptureCustomProperty>(model, m_mappingPropertyId, log);
    if (!m_learnOnceParamId.empty())
    {
        m_learnOnce = FindPluginActionObject<ICaptureParam>(model, m_learnOnceParamId, log);
        if (m_learnOnce != nullptr)
        {
            m_learnOnce->GetValueChangedEvent().AddListener(&m_learnOnceListener);
        }
    }
    // Only the mapping property is required. A learn-once parameter that is not configured or not
    // found means that learning goes on until it is switched off.
    return m_mapping != nullptr;
}

void CAssignPluginParametersAction::DisconnectTargets()
{
    // The listener has to be removed while the pointer is still known; the base class has no part
    // in this event.
    if (m_learnOnce != nullptr)
    {
        m_learnOnce->GetValueChangedEvent().Disconnect(&m_learnOnceListener);
    }
    m_learnOnce = nullptr;
    m_mapping = nullptr;
    m_status = nullptr;
}

void CAssignPluginParametersAction::OnParamTouched(int paramIndex)
{
    if (!IsLearning())
    {
        return;
    }
    RunCapture(true);
    if (m_mapping != nullptr)
    {
        const auto* current = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&m_mapping->GetValue());
        m_mapping->Capture();
        // The table is changed as a copy and written back whole, since the current value is only
        // readable. When the property holds no mapping table yet, the copy starts out empty.
        CParamsMappingTable copy;
        if (current != nullptr)
        {
            copy = *current;
        }
        auto& map = copy.GetMap();
        const auto entry = static_cast<size_t>(m_mappedParameterIndex);
        bool present = false;
        // With entry 3 and a table of 2, the table grows to 4, leaving entry 2 with no records
        // added. A newly made entry needs no search for duplicates.
        if (map.size() < entry + 1)
        {
            map.resize(entry + 1);
        }
        else
        {
            for (const CParamsMappingTable::PluginParamIndex& record : map[entry].params)
            {
                present = present ||
                          (record.pluginPropIndex == GetMappingIndex() && record.paramIndex == paramIndex);
            }
        }
        // A pair that is already there is not added again and the property is not set, but the
        // gesture is still closed and learn-once still applies.
        if (!present)
        {
            map[entry].params.emplace_back(GetMappingIndex(), paramIndex);
            m_mapping->SetValue(copy);
        }
        m_mapping->Release();
    }
    // The maximum means learn-once is on. Writing the minimum ends the learning through
    // OnLearnOnceChanged, and it happens for a duplicate touch too.
    if (m_learnOnce != nullptr && m_learnOnce->GetValue() == m_learnOnce->GetInfo().GetMax())
    {
        SetParamGesture(m_learnOnce, m_learnOnce->GetInfo().GetMin());
    }
    RunCapture(false);
}

void CAssignPluginParametersAction::OnLearnOnceChanged()
{
    // Execute is a toggle, so the learning test matters: without it, a change to the minimum while
    // learning is off would switch it on. Moving the parameter to its minimum by other means while
    // learning stops it as well.
    if (m_learnOnce != nullptr && m_learnOnce->GetValue() == m_learnOnce->GetInfo().GetMin() && IsLearning())
    {
        Execute();
    }
}

AppEngine::ICustomAction*
CAssignPluginParametersActionFactory::CreateAction(const Core::IConstNamedAttributes& attributes)
{
    // A missing or unreadable attribute gives -1 and is refused below. A negative index must not
    // get through, because OnParamTouched casts it to an unsigned table position.
    const int mapped = Skin::GetAttributeStrictInt(attributes, "mapped_parameter_index", -1);
    if (mapped < 0)
    {
        if (Core::IMessageLog* log = GetMessageLog())
        {
            log->LogMessage(
                0,
                "cannot create action: mapped_parameter_index attribute should be a valid positive "
                "integer value",
                0);
        }
        return nullptr;
    }
    return new CAssignPluginParametersAction(
        LearnActionText(attributes, "plugin_property_id"),
        Skin::GetIntAttribute(attributes, "plugin_param_mapping_index", -1),
        LearnActionText(attributes, "learning_status_param_id"),
        LearnActionText(attributes, "param_mapping_property_id"), mapped,
        LearnActionText(attributes, "learn_once_param_id"));
}

} // namespace Orvel::Audio::PluginHost
