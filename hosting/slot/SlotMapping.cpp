// Mapping of hosted plug-in parameters onto the skin's mapping controls, and
// learning which parameter goes onto which control.

#include "hosting/slot/SlotMapping.h"

#include "core/threads/ThreadInvoker.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamPositionMapper.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/persistence/MetadataItems.h"
#include "pluginhost/ParamsMappingTable.h"

#include <algorithm>

namespace Orvel::Audio::PluginHost
{

using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
using Slot = CLoadAudioPluginAction;

namespace
{

// Deletes a listener on the invoker's thread, after the apply commands
// already queued for it.
class CDeleteSlotListenerCommand : public virtual Core::ICommand
{
public:
    // Takes ownership of the listener.
    explicit CDeleteSlotListenerCommand(Slot::CParameterListener* listener) : m_listener(listener) {}
    void Execute() override { m_listener.reset(); }

private:
    // Owned here, so a command that is deleted without having run still frees its listener.
    std::unique_ptr<Slot::CParameterListener> m_listener;
};

template <class T>
void DisposeSlotListeners(std::vector<std::unique_ptr<T>>& listeners, System::IThreadInvoker* invoker)
{
    // Each listener is handed to DisposeLater, which leaves null pointers in the vector; clear()
    // then removes those.
    for (std::unique_ptr<T>& listener : listeners)
    {
        Slot::CParameterListener::DisposeLater(std::move(listener), invoker);
    }
    listeners.clear();
}

double SlotParamPosition(const DataModel::Objects::IConstCaptureParam& param)
{
    // Positions are the common scale between a hosted parameter and a control, whose value ranges
    // may differ. Each side converts with its own mapper.
    return param.GetInfo().GetPositionMapper().ValueToPosition(param.GetValue());
}

std::string SlotParamDisplayName(const DataModel::Objects::IConstCaptureParam& param)
{
    DataModel::CDisplayNameLookup lookup;
    DataModel::InitDisplayNameLookup(lookup, &param.GetInfo());
    // Copied into a string before the lookup's held object is deleted, so the returned name does
    // not depend on that object.
    std::string name = DataModel::GetDisplayNameOrName(lookup);
    DataModel::DeleteHeldObject(lookup);
    return name;
}

// Writes the text as one complete gesture. The pointer is not checked, so callers must test for
// null first.
void SetSlotStringGesture(ICaptureString* string, const char* text)
{
    string->Capture();
    string->SetValue(text);
    string->Release();
}

void ResetSlotLabel(ICaptureString* label)
{
    SetSlotStringGesture(label, label->GetInfo().GetDefault());
}

bool SlotLabelShowsDefault(const ICaptureString& label)
{
    const char* text = label.GetValue();
    const char* fallback = label.GetInfo().GetDefault();
    // Null and empty count as the same text, so a label holding null matches a default of "".
    return std::string(text != nullptr ? text : "") == std::string(fallback != nullptr ? fallback : "");
}

} // namespace

// CParameterListener -------------------------------------------------------------------------

Slot::CParameterListener::CParameterListener(System::IThreadInvoker* invoker, const Plugin::CParamObject* param)
    : m_param(param), m_invoker(invoker)
{
    // A listener may be made without a parameter; it then receives no events, and Disconnect and
    // the destructor have nothing to undo.
    if (m_param != nullptr)
    {
        m_param->GetCaptureEvent().AddListener(&m_captureEvent);
        m_param->GetValueChangedEvent().AddListener(&m_valueEvent);
        m_param->GetReleaseEvent().AddListener(&m_releaseEvent);
    }
}

Slot::CParameterListener::~CParameterListener()
{
    // Null after Disconnect, so a listener that went through DisposeLater is not taken off the
    // events a second time.
    if (m_param != nullptr)
    {
        m_param->GetCaptureEvent().Disconnect(&m_captureEvent);
        m_param->GetValueChangedEvent().Disconnect(&m_valueEvent);
        m_param->GetReleaseEvent().Disconnect(&m_releaseEvent);
    }
}

void Slot::CParameterListener::Disconnect()
{
    if (m_param == nullptr)
    {
        return;
    }
    m_param->GetCaptureEvent().Disconnect(&m_captureEvent);
    m_param->GetValueChangedEvent().Disconnect(&m_valueEvent);
    m_param->GetReleaseEvent().Disconnect(&m_releaseEvent);
    // Marks the listener as detached. An apply command still in the queue finds null here and must
    // not read the parameter.
    m_param = nullptr;
}

// Ends a listener in two steps: it stops listening at once, but is deleted through the invoker's
// queue. The apply commands posted earlier are members of the listener, so deleting it directly
// could leave the queue pointing at freed memory.
void Slot::CParameterListener::DisposeLater(std::unique_ptr<CParameterListener> listener,
                                            System::IThreadInvoker* invoker)
{
    if (listener == nullptr)
    {
        return;
    }
    listener->Disconnect();
    // Without an invoker the unique_ptr still owns the listener and deletes it on return.
    if (invoker != nullptr)
    {
        auto* command = new CDeleteSlotListenerCommand(listener.release());
        // When the post is refused the command is still ours. Deleting it deletes the listener
        // with it.
        if (!invoker->Post(command, true))
        {
            delete command;
        }
    }
}

void Slot::CParameterListener::PostApply(Core::ICommand& command)
{
    // An inactive listener stays connected but queues nothing. The command is a member of this
    // object, hence the false, in contrast to the deletion command above.
    if (m_active && m_invoker != nullptr)
    {
        m_invoker->Post(&command, false);
    }
}

void Slot::CParameterListener::OnCapture()
{
    PostApply(m_applyCapture);
}

void Slot::CParameterListener::OnValueChange()
{
    PostApply(m_applyValue);
}

void Slot::CParameterListener::OnRelease()
{
    PostApply(m_applyRelease);
}

// CMappedParameter ---------------------------------------------------------------------------

Slot::CMappedParameter::CMappedParameter(System::IThreadInvoker* invoker, const Plugin::CParamObject* param,
                                         ICaptureParam* control, double minimum, double maximum, int curve)
    : CParameterListener(invoker, param), m_control(control), m_min(minimum), m_max(maximum), m_curve(curve)
{
    // The parameter is already held, so its capture event has passed. The control is captured here
    // to match, and the later release then has its counterpart.
    if (param != nullptr && m_control != nullptr && param->IsCaptured())
    {
        m_control->Capture();
    }
}

void Slot::CMappedParameter::Disconnect()
{
    // The order matters: first no new events, then the release of a control still held, and
    // `m_control` is cleared last because ApplyRelease needs it. Apply commands that run later
    // find null and do nothing.
    CParameterListener::Disconnect();
    if (m_control != nullptr && m_control->IsCaptured())
    {
        ApplyRelease();
    }
    m_control = nullptr;
}

void Slot::CMappedParameter::OnCapture()
{
    // Set when the event arrives, not when the queued command runs, so the value changes that
    // follow are let through straight away.
    m_inGesture = true;
    CParameterListener::OnCapture();
}

void Slot::CMappedParameter::OnValueChange()
{
    // Changes outside a capture and release pair do not move the control; only a gesture on the
    // hosted parameter does.
    if (m_inGesture)
    {
        CParameterListener::OnValueChange();
    }
}

void Slot::CMappedParameter::OnRelease()
{
    m_inGesture = false;
    CParameterListener::OnRelease();
}

void Slot::CMappedParameter::ApplyCapture()
{
    if (m_control != nullptr)
    {
        m_control->Capture();
    }
}

void Slot::CMappedParameter::ApplyRelease()
{
    if (m_control != nullptr)
    {
        m_control->Release();
    }
}

// Runs from the queue and reads the parameter's value at that moment, so several queued changes
// all apply the latest value.
void Slot::CMappedParameter::ApplyValueChange()
{
    if (m_param == nullptr || m_control == nullptr)
    {
        return;
    }
    const double p = SlotParamPosition(*m_param);
    // Stretches the mapped range to 0..1. With min 0.25 and max 0.75, position 0.5 gives 0.5,
    // while 0.9 gives 1.3 and is clamped to 1. A reversed range works too: min 1, max 0 turns 0.25
    // into 0.75. Equal limits would divide by zero, so the limit itself is used.
    double n = m_max == m_min ? m_min : (p - m_min) / (m_max - m_min);
    n = std::max(std::min(n, 1.0), 0.0);
    const auto& mapper = m_control->GetInfo().GetPositionMapper();
    const double h = mapper.ValueToPosition(m_control->GetValue());
    // The curve receives the control's present position as well as the new one. Its result is
    // again a position, which the control's own mapper turns into a value.
    const double c = ApplyMappingCurve(m_curve, n, h);
    m_control->SetValue(mapper.PositionToValue(c));
}

// CParamLearner ------------------------------------------------------------------------------

Slot::CParamLearner::CParamLearner(System::IThreadInvoker* invoker, const Plugin::CParamObject* param, Slot& slot,
                                   int paramIndex, bool armed)
    : CParameterListener(invoker, param), m_slot(slot), m_paramIndex(paramIndex), m_armed(armed)
{
}

// Tries to map the learner's parameter while armed. Success disarms it, which matters because
// assigning a mapped parameter again would remove the mapping. After a failure it stays armed, so
// a later attempt can succeed once a control is free.
void Slot::CParamLearner::TryAssign()
{
    if (!m_armed)
    {
        return;
    }
    // Held through the assignment and the message, so both happen under the slot's host lock.
    Core::CLockGuard guard(m_slot.m_hostLock);
    const bool assigned = m_slot.AssignParameter(m_paramIndex);
    m_armed = !assigned;
    if (!assigned && m_slot.m_bound.message != nullptr)
    {
        SetSlotStringGesture(m_slot.m_bound.message, "Mapping failed: no control available.");
    }
}

// The slot's mapping operations ----------------------------------------------------------------

void Slot::SetMappedParametersActive(bool active)
{
    for (auto& mapped : m_mapped)
    {
        mapped->SetActive(active);
    }
}

void Slot::ReleaseMappedParameters()
{
    // Arms all learners again, since no mapped listener remains after this method.
    // RebuildMappedParameters then disarms those whose parameter it finds mapped.
    for (auto& learner : m_learners)
    {
        learner->SetArmed(true);
    }
    DisposeSlotListeners(m_mapped, m_invoker);
    if (m_bound.mappingProperty == nullptr)
    {
        return;
    }
    const auto* table = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&m_bound.mappingProperty->GetValue());
    for (size_t i = 0; i < m_bound.mappingEnabled.size(); ++i)
    {
        ICaptureParam* enabled = m_bound.mappingEnabled[i];
        if (enabled == nullptr)
        {
            continue;
        }
        // The enabled flag stays on while the mapping holds a record of whichever slot, since the
        // controls are common to them. Flags beyond the end of the table, or without a table, go
        // to 0.
        const bool keep = table != nullptr && i < table->GetMap().size() && !table->GetMap()[i].IsEmpty();
        if (!keep)
        {
            SetParamGesture(enabled, 0.0);
        }
    }
}

void Slot::RebuildMappedParameters()
{
    // Comes before the checks, so a slot that has lost its plug-in or has no mapping index still
    // sheds its old listeners.
    ReleaseMappedParameters();
    const int slot = m_config.mappingIndex;
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (m_bound.constPluginProperty == nullptr || m_bound.mappingProperty == nullptr || slot == -1 ||
        processor == nullptr)
    {
        return;
    }
    const auto* table = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&m_bound.mappingProperty->GetValue());
    if (table == nullptr)
    {
        return;
    }
    const bool active = IsAlive();
    Plugin::CParamObjects& params = processor->GetParams();
    const int paramCount = params.GetCount();
    // Mappings and controls are paired by index, so the shorter list sets the limit: ten mappings
    // and eight controls connect the first eight.
    const size_t mappings = std::min(m_bound.mappingParams.size(), table->GetMap().size());
    for (size_t j = 0; j < mappings; ++j)
    {
        const auto& mapping = table->GetMap()[j];
        for (const auto& record : mapping.params)
        {
            const int p = record.paramIndex;
            // Skips records that belong to other slots and indexes outside this plug-in's
            // parameters, which a table made for another plug-in may contain.
            if (record.pluginPropIndex != slot || p < 0 || p >= paramCount || m_bound.mappingParams[j] == nullptr)
            {
                continue;
            }
            const Plugin::CParamObject& param = params.GetAt(p);
            auto mapped = std::make_unique<CMappedParameter>(m_invoker, &param, m_bound.mappingParams[j],
                                                             record.min, record.max, record.curve);
            // Set before the listener joins the list, so it starts out in the same state as the
            // slot.
            mapped->SetActive(active);
            m_mapped.push_back(std::move(mapped));
            for (auto& learner : m_learners)
            {
                if (learner->GetParamIndex() == p)
                {
                    // A mapped parameter must not be learned again: AssignParameterInTable works
                    // as a toggle and would take the mapping out.
                    learner->SetArmed(false);
                }
            }
            // The label is written just for a mapping with a single parameter, and only while it
            // still shows its default, so a name given otherwise is kept.
            if (mapping.params.size() == 1 && j < m_bound.mappingNames.size() && m_bound.mappingNames[j] != nullptr &&
                SlotLabelShowsDefault(*m_bound.mappingNames[j]))
            {
                SetSlotStringGesture(m_bound.mappingNames[j], SlotParamDisplayName(param).c_str());
            }
            if (j < m_bound.mappingEnabled.size() && m_bound.mappingEnabled[j] != nullptr)
            {
                SetParamGesture(m_bound.mappingEnabled[j], 1.0);
            }
        }
    }
}

// Edits a copy of the table that AssignParameter passes in. Index -1 clears the slot; a mapped
// parameter is unmapped; an unmapped one takes the first empty mapping. False means that no
// control was left, and the table is then unchanged.
bool Slot::AssignParameterInTable(CParamsMappingTable& table, int paramIndex)
{
    const int slot = m_config.mappingIndex;
    auto& map = table.GetMap();
    auto label = [this](size_t i) -> ICaptureString* {
        return i < m_bound.mappingNames.size() ? m_bound.mappingNames[i] : nullptr;
    };
    if (paramIndex == -1)
    {
        for (size_t i = 0; i < map.size(); ++i)
        {
            // Checked before RemovePlugin, while the record is still there. The label is reset
            // only if this slot's parameter was the mapping's sole one, as otherwise other records
            // may remain.
            if (map[i].params.size() == 1 && map[i].params[0].pluginPropIndex == slot && label(i) != nullptr)
            {
                ResetSlotLabel(label(i));
            }
            map[i].RemovePlugin(slot);
        }
        return true;
    }

    bool found = false;
    long freeMapping = -1;
    for (size_t i = 0; i < map.size(); ++i)
    {
        // The loop does not stop at the first hit, so the parameter leaves every mapping it is in.
        // The first empty mapping is noted on the way, for use when there was no hit.
        if (map[i].RemoveParam(slot, paramIndex))
        {
            found = true;
            if (map[i].IsEmpty() && label(i) != nullptr)
            {
                ResetSlotLabel(label(i));
            }
        }
        else if (freeMapping == -1 && map[i].IsEmpty())
        {
            freeMapping = static_cast<long>(i);
        }
    }
    if (found)
    {
        return true;
    }
    if (freeMapping == -1)
    {
        freeMapping = static_cast<long>(map.size());
        // A new mapping is added only if a control exists at its index. With four full mappings
        // and eight controls the new one gets index 4; with four controls the assignment fails.
        if (static_cast<size_t>(freeMapping) >= m_bound.mappingParams.size())
        {
            return false;
        }
        map.emplace_back();
    }
    const auto b = static_cast<size_t>(freeMapping);
    map[b].AddParam(slot, paramIndex);
    // The mapping was empty before, so index 0 is the record just added.
    map[b].refIndex = 0;

    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    ICaptureParam* control = b < m_bound.mappingParams.size() ? m_bound.mappingParams[b] : nullptr;
    // The mapping is already in the table, so the result is still true. Only the steps that need
    // the control and the live parameter are left out.
    if (control == nullptr || processor == nullptr || processor->GetParams().GetCount() <= paramIndex)
    {
        return true;
    }
    const Plugin::CParamObject& param = processor->GetParams().GetAt(paramIndex);
    const auto& controlMapper = control->GetInfo().GetPositionMapper();
    // Moves the control to where the parameter stands now, so mapping does not make it jump. On a
    // linear control from 0 to 10, position 0.3 becomes 3.
    SetParamGesture(control, controlMapper.PositionToValue(SlotParamPosition(param)));

    DataModel::CDefaultPositionLookup controlDefault;
    DataModel::InitDefaultPositionLookup(controlDefault, &control->GetInfo());
    if (controlDefault.item != nullptr)
    {
        // The lookup reads the item; writing it needs its writable face.
        auto* writable = dynamic_cast<ICaptureParam*>(controlDefault.item.get());
        if (writable != nullptr)
        {
            DataModel::CDefaultPositionLookup paramDefault;
            DataModel::InitDefaultPositionLookup(paramDefault, &param.GetInfo());
            // The position is read before the held object is deleted. It then goes through the
            // mapper of the control's default item, so the control's default matches the
            // parameter's.
            const double position = DataModel::GetDefaultPosition(paramDefault);
            DataModel::DeleteHeldObject(paramDefault);
            SetParamGesture(writable, writable->GetInfo().GetPositionMapper().PositionToValue(position));
        }
    }
    DataModel::DeleteHeldObject(controlDefault);

    if (m_bound.message != nullptr)
    {
        const std::string text =
            SlotParamDisplayName(param) + " mapped to " + std::string(control->GetInfo().GetName());
        SetSlotStringGesture(m_bound.message, text.c_str());
    }
    return true;
}

bool Slot::AssignParameter(int paramIndex)
{
    DataModel::Objects::ICaptureCustomProperty* property = m_bound.mappingProperty;
    if (property == nullptr)
    {
        return false;
    }
    // Captured before the table is read, so reading, changing and writing form one gesture.
    // Release below is reached on failure too.
    property->Capture();
    // Starts as a default table, which is what gets edited when the property holds some other type
    // of value.
    CParamsMappingTable table;
    if (const auto* current = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&property->GetValue()))
    {
        table = *current;
    }
    const bool assigned = AssignParameterInTable(table, paramIndex);
    // A failed assignment writes nothing back, so the property keeps its value and does not
    // announce a change.
    if (assigned)
    {
        property->SetValue(table);
    }
    property->Release();
    return assigned;
}

void Slot::ToggleLearnMode()
{
    // The flag flips even when StartParamLearning returns early, so it tells which mode was asked
    // for, not whether learners exist.
    m_learnMode = !m_learnMode;
    if (m_learnMode)
    {
        StartParamLearning();
    }
    else
    {
        StopParamLearning();
    }
}

void Slot::StartParamLearning()
{
    const int slot = m_config.mappingIndex;
    Plugin::IAudioPlugin* plugin = GetPlugin();
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    // Learners that already exist are kept, so a second start does not attach two to one
    // parameter.
    if (!m_learners.empty() || m_bound.constPluginProperty == nullptr || m_bound.mappingProperty == nullptr ||
        slot == -1 || processor == nullptr)
    {
        return;
    }
    Plugin::CParamObjects& params = processor->GetParams();
    const int n = params.GetCount();
    std::vector<bool> mapped(static_cast<size_t>(n), false);
    if (const auto* table = Runtime::GetConstInterfaceAs<CParamsMappingTable>(&m_bound.mappingProperty->GetValue()))
    {
        for (const auto& mapping : table->GetMap())
        {
            for (const auto& record : mapping.params)
            {
                if (record.pluginPropIndex == slot && record.paramIndex >= 0 && record.paramIndex < n)
                {
                    mapped[static_cast<size_t>(record.paramIndex)] = true;
                    break;
                }
            }
        }
    }
    for (int i = 0; i < n; ++i)
    {
        // One learner per parameter, in index order. Those marked as mapped start disarmed, so
        // touching them does not undo their mapping.
        m_learners.push_back(
            std::make_unique<CParamLearner>(m_invoker, &params.GetAt(i), *this, i, !mapped[static_cast<size_t>(i)]));
    }
}

void Slot::StopParamLearning()
{
    // Also empties the list, which the next StartParamLearning requires. The learners are deleted
    // through the invoker, after the commands they have queued.
    DisposeSlotListeners(m_learners, m_invoker);
}

} // namespace Orvel::Audio::PluginHost
