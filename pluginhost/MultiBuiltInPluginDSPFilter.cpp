/*
 * Runs several instances of one built-in plug-in as parallel branches and lets SelectSlot choose
 * the one that is not bypassed. Each slot owns a property value holding its instance, and a slot
 * whose plug-in loaded also gets a one-slot chain filter as a child, linked through m_slotChild.
 * The filter's own parameters travel through m_paramMap to every loaded slot, on input updates and
 * again before each block. Init prepares the plug-ins first and then lets the branches attach
 * them.
 */
#include "pluginhost/MultiBuiltInPluginDSPFilter.h"

#include "datamodel/processing/FilterProperties.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugin/midi/LinkFunctions.h"
#include "pluginhost/PluginsChainFilter.h"

#include <algorithm>

namespace Orvel::Audio::PluginHost
{

CMultiBuiltInPluginDSPFilter::CMultiBuiltInPluginDSPFilter(const DSP::IProcessInfo& processInfo,
                                                           const char* pluginId, int slotCount)
    : m_pluginId(pluginId != nullptr ? pluginId : "")
{
    // Must precede BuildSlots, which hands the process info to each new branch; a negative slot
    // count gives no slots.
    SetProcessInfo(processInfo);
    BuildSlots(std::max(slotCount, 0));
}

CMultiBuiltInPluginDSPFilter::CMultiBuiltInPluginDSPFilter(const CMultiBuiltInPluginDSPFilter& other)
    : IFilter(), CFilterParallelizer(), m_pluginId(other.m_pluginId), m_paramMap(other.m_paramMap)
{
    // The branches are built anew rather than cloned: a cloned branch would
    // keep handing the other filter's plug-in instances to its slot.
    SetProductInfo(other.GetProductInfo());
    SetProcessInfo(other.GetProcessInfo());
    SetBypassFadeTime(other.GetBypassFadeTime());
    const DSP::CParamInfos& params = other.GetInputParams();
    ReserveOwnParams(params.GetCount());
    // The parameters are added in their old order because the copied m_paramMap is indexed by
    // parameter number.
    for (int j = 0; j < params.GetCount(); ++j)
        AddOwnInputParam(params.GetAt(j));
    BuildSlots(other.GetSlotCount());
}

CMultiBuiltInPluginDSPFilter::~CMultiBuiltInPluginDSPFilter() = default;

void CMultiBuiltInPluginDSPFilter::BuildSlots(int slotCount)
{
    m_slots.clear();
    // A slot that fails to load keeps its place with child -1, so slot numbers stay stable. If the
    // second of three slots fails, the table reads 0, -1, 1.
    m_slotChild.assign(static_cast<std::size_t>(slotCount), -1);
    for (int j = 0; j < slotCount; ++j)
    {
        auto value = std::make_unique<CBuiltInPluginPropertyValue>();
        if (value->SetPluginID(m_pluginId.c_str()))
        {
            CPluginsChainSettings settings;
            settings.slotCount = 1;
            // The branch gets a plain pointer to the value. Moving the unique_ptr into m_slots
            // transfers ownership but not the object, so the address stays valid as the vector
            // grows.
            settings.sharedValue = value.get();
            m_slotChild[static_cast<std::size_t>(j)] =
                AddFilter(new CPluginsChainFilter(GetProcessInfo(), settings), true);
            EnableBypassManager();
        }
        m_slots.push_back(std::move(value));
    }
}

int CMultiBuiltInPluginDSPFilter::AddForwardedParam(const DataModel::Objects::IConstParamInfo& info,
                                                    int target, bool usePosition)
{
    // The parameter has to exist first, because SetParamMapping ignores numbers outside the
    // current input parameters.
    const int index = AddOwnInputParam(info);
    SetParamMapping(index, target, usePosition);
    return index;
}

void CMultiBuiltInPluginDSPFilter::SetParamMapping(int param, int target, bool usePosition)
{
    if (param < 0 || param >= GetInputParams().GetCount())
        return;
    if (static_cast<int>(m_paramMap.size()) <= param)
        m_paramMap.resize(static_cast<std::size_t>(param) + 1);
    m_paramMap[static_cast<std::size_t>(param)] = CParamMapEntry{target, usePosition};
}

// Returns -1 both for an index out of range and for a slot without a branch, so callers need one
// test.
int CMultiBuiltInPluginDSPFilter::GetSlotChild(int index) const
{
    return index >= 0 && index < GetSlotCount() ? m_slotChild[static_cast<std::size_t>(index)] : -1;
}

CPluginsChainFilter* CMultiBuiltInPluginDSPFilter::GetBranch(int slot) const
{
    const int child = GetSlotChild(slot);
    return child >= 0 ? dynamic_cast<CPluginsChainFilter*>(GetChild(child)) : nullptr;
}

// An invalid index, or a slot without a branch, bypasses every child that has a manager.
// m_selected still records a valid slot that failed to load, but becomes -1 for an invalid index.
void CMultiBuiltInPluginDSPFilter::SelectSlot(int index)
{
    // Slots whose plug-in did not load have no branch, so slot and child
    // numbers differ once one fails: select by the slot's own child.
    const int selected = GetSlotChild(index);
    for (int child = 0; child < GetChildCount(); ++child)
        if (DSP::CFilterBypassManager* manager = GetChildBypassManager(child))
            manager->SetBypass(child != selected);
    m_selected = index >= 0 && index < GetSlotCount() ? index : -1;
}

Plugin::IAudioPlugin* CMultiBuiltInPluginDSPFilter::GetSlotPlugin(int index) const
{
    if (index < 0 || index >= GetSlotCount())
        return nullptr;
    return m_slots[static_cast<std::size_t>(index)]->GetPlugin();
}

// Parameters ---------------------------------------------------------------------------------

double CMultiBuiltInPluginDSPFilter::MapParamValue(int param, double value,
                                                   const DataModel::Objects::IConstParamInfo& target) const
{
    if (param < 0 || param >= static_cast<int>(m_paramMap.size()) || param >= GetInputParams().GetCount() ||
        !m_paramMap[static_cast<std::size_t>(param)].usePosition)
        return value;
    const double position = GetInputParams().GetAt(param).GetPositionMapper().ValueToPosition(value);
    return target.GetPositionMapper().PositionToValue(position);
}

void CMultiBuiltInPluginDSPFilter::ForwardInputParams(const DSP::IConstFilterProperties& inputs)
{
    const auto& values = inputs.GetParamsValues();
    const auto& changed = inputs.GetChanged(DSP::kInputParams);
    // The shortest of the three lists bounds the loop, so parameters beyond the end of m_paramMap
    // are not forwarded.
    const int count = std::min({static_cast<int>(m_paramMap.size()), values.GetCount(), changed.GetCount()});
    if (count == 0)
        return;
    // Bypassed slots are updated too, so a slot selected later already has the current values.
    for (const std::unique_ptr<CBuiltInPluginPropertyValue>& slot : m_slots)
    {
        Plugin::IAudioPlugin* plugin = slot->GetPlugin();
        Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
        if (processor == nullptr)
            continue;
        const Plugin::CConstParamObjects& params = processor->GetConstParams();
        for (int j = 0; j < count; ++j)
        {
            const int target = m_paramMap[static_cast<std::size_t>(j)].target;
            // A negative target leaves a parameter unforwarded, and the upper bound is checked
            // against each slot's own processor.
            if (!changed.GetAt(j).IsDirty() || target < 0 || target >= params.GetCount())
                continue;
            processor->SetParamValue(target,
                                     MapParamValue(j, values.GetAt(j), params.GetAt(target).GetInfo()));
        }
    }
}

// The end values go last, so where both sets mark a parameter as changed, the end value is the one
// that stays set when the block is processed.
void CMultiBuiltInPluginDSPFilter::ForwardVariations(const DSP::CAudioBlock& block)
{
    if (block.variations == nullptr)
        return;
    if (const DSP::IConstFilterProperties* start = block.variations->GetStartValues())
        ForwardInputParams(*start);
    if (const DSP::IConstFilterProperties* end = block.variations->GetEndValues())
        ForwardInputParams(*end);
}

// IFilter ------------------------------------------------------------------------------------

void CMultiBuiltInPluginDSPFilter::Init(double sampleRate, const DSP::CFilterInitConfig& config)
{
    // Comes first because the I/O configuration read below is the one in force after the base has
    // been initialised.
    CFilterParallelizer::Init(sampleRate, config);
    const DSP::IIOConfiguration& current = GetCurrentIOConfiguration();
    Plugin::CProcessingSettings settings;
    settings.sampleRate = sampleRate;
    settings.maxBlockSize = config.maxBlockSize;
    // A negative count means that the current configuration decides: -1 with two current inputs
    // gives 2, while an explicit 0 stays 0.
    settings.inputChannels =
        config.inputChannels >= 0 ? config.inputChannels : current.GetInputs().GetCount();
    settings.outputChannels =
        config.outputChannels >= 0 ? config.outputChannels : current.GetOutputs().GetCount();
    settings.inputBuses = current.GetInputBuses().GetCount();
    settings.outputBuses = current.GetOutputBuses().GetCount();
    settings.offline = config.offline ? 1 : 0;

    for (int j = 0; j < GetSlotCount(); ++j)
    {
        CPluginsChainFilter* branch = GetBranch(j);
        if (branch == nullptr)
            continue;
        // The branch's property description carries the host's automatic I/O
        // mapping, which adapts the settings to what the plug-in can take.
        const auto* description = branch->GetInputProperties().GetCount() > 0
                                      ? branch->GetInputProperties().GetAt(0).GetUserData()
                                      : nullptr;
        // Works on the slot's property value, the same object that the branch uses through
        // sharedValue, so the plug-in is prepared before UpdateInputs reaches it.
        Plugin::ApplyContextInterfaces(*m_slots[static_cast<std::size_t>(j)], description, nullptr,
                                       &settings);
        // The branch attaches its (now initialised) plug-in at once, whether or
        // not the host pushes inputs after Init.
        DSP::CFilterProperties defaults;
        defaults.InitFromFilter(*branch);
        branch->UpdateInputs(defaults);
    }
}

void CMultiBuiltInPluginDSPFilter::UpdateInputs(const DSP::IConstFilterProperties& inputs)
{
    CFilterParallelizer::UpdateInputs(inputs);
    ForwardInputParams(inputs);
}

void CMultiBuiltInPluginDSPFilter::Process(DSP::CAudioBlock& block)
{
    ForwardVariations(block);
    CFilterParallelizer::Process(block);
}

bool CMultiBuiltInPluginDSPFilter::ProcessSilentInput(DSP::CAudioBlock& block)
{
    // Parameter changes are forwarded for silent blocks as well, so the plug-ins do not miss
    // changes that fall into silence.
    ForwardVariations(block);
    return CFilterParallelizer::ProcessSilentInput(block);
}

} // namespace Orvel::Audio::PluginHost
