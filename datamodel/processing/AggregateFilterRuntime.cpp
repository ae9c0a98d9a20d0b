// The aggregate filter at run time: handing input values to the children,
// initialisation, processing, reset and suspension, and gathering the
// children's outputs.

#include "datamodel/processing/AggregateFilter.h"

#include "datamodel/processing/AggregateFilterItem.h"

namespace Orvel::Audio::DSP
{

using AggregateDetail::IsFlagSet;
using AggregateDetail::SetFlag;

namespace
{

// Maps one parameter group; true when any destination flag ends set.
bool MapParams(Core::TDynamicVector<CFilterParamMapper>& mappers, bool forcePush,
               const Core::IConstValueVector<double>& source,
               const Core::IConstVector<Core::IDirty>& sourceFlags, CFilterProperties& destination, int group)
{
    // The mapper count, not the source length, fixes how many values the child receives, so the
    // group is resized on every call.
    const int count = mappers.GetCount();
    destination.SetGroupCount(group, count);
    Core::IValueVector<double>& values =
        group == kInputParams ? destination.GetParamsValues() : destination.GetPrivateParamsValues();
    Core::IVector<Core::IDirty>& flags = destination.GetChanged(group);
    bool any = false;
    for (int j = 0; j < count; ++j)
    {
        CFilterParamMapper& mapper = mappers[j];
        bool changed;
        // A mapper whose index lies outside the source acts as a constant and yields its offset
        // alone. With scale 2 and offset 1, a source value of 3 gives 7, while index -1 gives 1.
        if (mapper.index < 0 || mapper.index >= source.GetCount())
        {
            values.SetAt(j, mapper.offset);
            changed = forcePush || mapper.pending;
        }
        else
        {
            values.SetAt(j, source.GetAt(mapper.index) * mapper.scale + mapper.offset);
            changed = mapper.pending || forcePush || IsFlagSet(sourceFlags, mapper.index);
        }
        // The pending mark is used up by a single mapping, so a changed mapper is reported once
        // even if its source value never moves.
        mapper.pending = false;
        SetFlag(flags, j, changed);
        any = any || changed;
    }
    return any;
}

// Maps the increments of each variation with the scale only. The offset already sits in the start
// values: with scale 2 and offset 1, a source going from 3 to 4 maps to 7 and 9, and the increment
// 1 maps to 2. Mappers without a source parameter get 0.0, since a constant does not vary.
void MapParamVariations(const Core::TDynamicVector<CFilterParamMapper>& mappers,
                        const Core::IConstVector<Core::IConstValueVector<double>>& source,
                        CParamsVariations& target)
{
    const int variations = source.GetCount();
    auto& vector = target.GetVector();
    vector.SetCount(variations, false);
    for (int k = 0; k < variations; ++k)
    {
        const Core::IConstValueVector<double>& increments = source.GetAt(k);
        CDynamicParamsValues& mapped = vector[k];
        mapped.SetCount(mappers.GetCount());
        for (int j = 0; j < mappers.GetCount(); ++j)
        {
            const CFilterParamMapper& mapper = mappers[j];
            const bool mappedIn = mapper.index >= 0 && mapper.index < increments.GetCount();
            mapped.SetAt(j, mappedIn ? increments.GetAt(mapper.index) * mapper.scale : 0.0);
        }
    }
}
} // namespace

// Inputs ------------------------------------------------------------------------

bool CAggregateFilter::MapChildInputs(int child, const IConstFilterProperties& source,
                                      CFilterProperties& destination)
{
    // Fills every input group of the destination for one child and tells whether anything in it
    // counts as changed. The call has side effects: it sets the bypass state and uses up the
    // pending marks and forcePush, so mapping the same source twice can give different flags.
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return false;

    const Core::IConstValueVector<double>& params = source.GetParamsValues();
    // The parameter says "on", so the bypass state is its inverse. Without an isOn function the
    // threshold is 0.5: a value of 0.7 leaves the child running, 0.2 bypasses it. The state is
    // passed on at each call, whether or not the parameter is flagged as changed.
    if (item->bypassParam >= 0 && item->bypassManager && item->bypassParam < params.GetCount())
    {
        const double value = params.GetAt(item->bypassParam);
        const bool on = item->isOn != nullptr ? item->isOn(value) : value >= 0.5;
        item->bypassed = !on;
        item->bypassManager->SetBypass(item->bypassed);
    }

    // Read once so that all groups below see the same value; the member is cleared only at the
    // end.
    const bool force = item->forcePush;
    bool any = MapParams(item->inputParamMappers, force, params, source.GetChanged(kInputParams), destination,
                         kInputParams);
    // The non-short-circuit operator matters: the private parameters must be written and their
    // pending marks cleared even when the first group already reported a change.
    any |= MapParams(item->privateInputParamMappers, force, source.GetPrivateParamsValues(),
                     source.GetChanged(kPrivateInputParams), destination, kPrivateInputParams);

    // Strings and properties fall back to these stored values where no source element is mapped;
    // curves and surfaces come from here in all cases.
    const CFilterProperties& fixed = item->fixedInputs;
    {
        const int count = item->inputStringMappers.GetCount();
        destination.SetGroupCount(kInputStrings, count);
        const auto& sourceStrings = source.GetStringsValues();
        const auto& sourceFlags = source.GetChanged(kInputStrings);
        auto& flags = destination.GetChanged(kInputStrings);
        for (int j = 0; j < count; ++j)
        {
            CFilterStringMapper& mapper = item->inputStringMappers[j];
            bool changed;
            // The changed flag of a fixed string cannot come from the source, so only a forced
            // push or a pending mapper raises it.
            if (mapper.index < 0 || mapper.index >= sourceStrings.GetCount())
            {
                destination.GetStringsValues().SetAt(j, fixed.GetStringsValues().GetAt(j));
                changed = force || mapper.pending;
            }
            else
            {
                destination.GetStringsValues().SetAt(j, sourceStrings.GetAt(mapper.index));
                changed = mapper.pending || force || IsFlagSet(sourceFlags, mapper.index);
            }
            mapper.pending = false;
            SetFlag(flags, j, changed);
            any = any || changed;
        }
    }
    {
        // Curves and surfaces take nothing from the source, so after the forced push their flags
        // stay false until forcePush is set again.
        const int curves = fixed.GetCurvesValues().GetCount();
        destination.SetGroupCount(kInputCurves, curves);
        for (int j = 0; j < curves; ++j)
        {
            destination.GetCurvesValues().SetAt(j, fixed.GetCurvesValues().GetAt(j));
            SetFlag(destination.GetChanged(kInputCurves), j, force);
        }
        const int surfaces = fixed.GetSurfacesValues().GetCount();
        destination.SetGroupCount(kInputSurfaces, surfaces);
        for (int j = 0; j < surfaces; ++j)
        {
            destination.GetSurfacesValues().SetAt(j, fixed.GetSurfacesValues().GetAt(j));
            SetFlag(destination.GetChanged(kInputSurfaces), j, force);
        }
        // A forced push of zero curves and surfaces is no change. Without the count test, a child
        // with no inputs at all would report one.
        any = any || (force && curves + surfaces > 0);
    }
    {
        const int count = item->inputPropertyMap.GetCount();
        destination.SetGroupCount(kInputProperties, count);
        const auto& sourceProperties = source.GetPropertiesValues();
        const auto& sourceFlags = source.GetChanged(kInputProperties);
        auto& flags = destination.GetChanged(kInputProperties);
        for (int j = 0; j < count; ++j)
        {
            // Properties are mapped by a bare index with no pending mark, so a new mapping of an
            // unchanged source property shows up only through forcePush.
            const int index = item->inputPropertyMap[j];
            bool changed;
            if (index < 0 || index >= sourceProperties.GetCount())
            {
                destination.GetPropertiesValues().SetAt(j, fixed.GetPropertiesValues().GetAt(j));
                changed = force;
            }
            else
            {
                destination.GetPropertiesValues().SetAt(j, sourceProperties.GetAt(index));
                changed = force || IsFlagSet(sourceFlags, index);
            }
            SetFlag(flags, j, changed);
            any = any || changed;
        }
    }
    // Cleared after the last group, so one forced push covers all of them.
    item->forcePush = false;
    return any;
}

// Maps the start record, the end record and the parameter increments for one child. The result is
// true when either record has changes or when any parameter variation remains after trimming.
bool CAggregateFilter::MapChildVariations(int child, const IConstFilterPropertiesVariations& source,
                                          CFilterPropertiesVariations& destination)
{
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return false;
    // Both calls are separate statements because each must fill its record; joining them with a
    // short-circuit operator would leave the end record stale. The start call uses up forcePush
    // and the pending marks, so those changes are flagged in the start record only. The bypass
    // state left behind follows the end values.
    const bool start = MapChildInputs(child, *source.GetStartValues(), destination.GetStartRecord());
    const bool end = MapChildInputs(child, *source.GetEndValues(), destination.GetEndRecord());

    MapParamVariations(item->inputParamMappers, source.GetVariations(kInputParams),
                       destination.GetVariationsOf(kInputParams));
    MapParamVariations(item->privateInputParamMappers, source.GetVariations(kPrivateInputParams),
                       destination.GetVariationsOf(kPrivateInputParams));
    // Only the two parameter groups carry variations; the others are emptied so that nothing from
    // an earlier use of the destination remains.
    for (int group = kInputStrings; group < kInputGroupCount; ++group)
        destination.GetVariationsOf(group).GetVector().SetCount(0, false);
    // Trimming comes before the counts are read, as the return value depends on what is left.
    destination.TrimVariations();
    return start || end || destination.GetVariations(kInputParams).GetCount() > 0 ||
           destination.GetVariations(kPrivateInputParams).GetCount() > 0;
}

// Hands one set of input values to the children in index order. On the early return no child is
// mapped, so forcePush and pending marks stay set for a later call.
void CAggregateFilter::UpdateInputs(const IConstFilterProperties& inputs)
{
    if (!FilterInputsHaveChanges(inputs))
        return;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        CFilterItem* item = GetItemWithFilter(child);
        if (item == nullptr)
            continue;
        // One scratch record serves all children in turn. Its contents belong to a child only
        // during that child's UpdateInputs call, because the next mapping overwrites them.
        if (MapChildInputs(child, inputs, m_scratchInputs))
            item->filter.GetObject()->UpdateInputs(m_scratchInputs);
        // Runs also for a child that had no changes, since mapping has filled the object values
        // either way.
        m_scratchInputs.ReleaseObjectValues();
    }
    // Called after all children have been served, even when none of them had changes to take.
    OnInputsUpdated(inputs);
}

void CAggregateFilter::OnInputsUpdated(const IConstFilterProperties&) {}

// With this answer no child is left out of output refreshing, tail checks or the processing check.
bool CAggregateFilter::IsChildActive(int) const
{
    return true;
}

// The result is the starting value in UpdateOutputObjects, so true there reports a change even if
// no child object is taken.
bool CAggregateFilter::HasOwnOutputObjectChanges() const
{
    return false;
}

// Initialisation ------------------------------------------------------------------

const IIOConfiguration& CAggregateFilter::GetCurrentIOConfiguration() const
{
    // An index outside the alternatives, such as -1, selects the main configuration; index 0 is
    // the first alternative, not the main one.
    const Core::IVector<IIOConfiguration>& alternatives = m_processInfo.GetAlternativeConfigurations();
    if (m_ioConfigurationIndex >= 0 && m_ioConfigurationIndex < alternatives.GetCount())
        return alternatives.GetAt(m_ioConfigurationIndex);
    return m_processInfo;
}

// Completes the configuration for one child. It reads m_sampleRate and, through
// GetCurrentIOConfiguration, m_ioConfigurationIndex, so Init must set both first. A slot without a
// filter leaves the configuration as it was.
void CAggregateFilter::PrepareChildInitConfig(CFilterInitConfig& config, int child)
{
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return;
    const IIOConfiguration& current = GetCurrentIOConfiguration();
    // A negative channel count means unspecified. Only then does the aggregate's own configuration
    // supply the number; an explicit 0 is kept.
    if (config.inputChannels < 0)
        config.inputChannels = current.GetInputs().GetCount();
    if (config.outputChannels < 0)
        config.outputChannels = current.GetOutputs().GetCount();
    const IProcessInfo& childInfo = item->filter.GetObject()->GetProcessInfo();
    if (item->initAdapter != nullptr)
    {
        CProcessingSettings requested;
        requested.sampleRate = m_sampleRate;
        requested.maxBlockSize = config.maxBlockSize;
        requested.inputChannels = config.inputChannels;
        requested.outputChannels = config.outputChannels;
        CProcessingSettings result = requested;
        // The values are taken from the returned reference, which need not be the working copy
        // passed in. Only block size and channel counts are carried over, so a changed sample rate
        // would have no effect here.
        const CProcessingSettings& adapted = item->initAdapter->AdaptSettings(result, childInfo, requested);
        config.maxBlockSize = adapted.maxBlockSize;
        config.inputChannels = adapted.inputChannels;
        config.outputChannels = adapted.outputChannels;
    }
    // Done last, because the choice has to be made with the channel counts the adapter settled on.
    ResolveIOConfiguration(childInfo, config);
}

// Initialises the children and caches what later calls need from them: the configuration, the
// channel counts and whether they have outputs. The aggregate's own rate and configuration index
// are stored first because preparing each child's configuration depends on them.
void CAggregateFilter::Init(double sampleRate, const CFilterInitConfig& config)
{
    m_sampleRate = sampleRate;
    m_ioConfigurationIndex = config.ioConfigurationIndex;
    const IIOConfiguration& current = GetCurrentIOConfiguration();
    m_inputChannels = config.inputChannels >= 0 ? config.inputChannels : current.GetInputs().GetCount();
    m_outputChannels = config.outputChannels >= 0 ? config.outputChannels : current.GetOutputs().GetCount();

    int longest[kInputGroupCount] = {};
    for (int child = 0; child < GetChildCount(); ++child)
    {
        CFilterItem& item = *m_items[static_cast<std::size_t>(child)];
        // Makes the next input mapping deliver every value, as a newly initialised child has
        // received none of them yet.
        item.forcePush = true;
        CFilterInitConfig childConfig = config;
        // The index refers to the aggregate's alternatives and means nothing in the child's list,
        // so it is reset before the child's own configuration is resolved.
        childConfig.ioConfigurationIndex = -1;
        PrepareChildInitConfig(childConfig, child);
        IFilter* filter = item.filter.GetObject();
        if (filter == nullptr)
            continue;
        // The filter goes first: the bypass manager is initialised with it, and its current
        // configuration is read only afterwards.
        filter->Init(sampleRate, childConfig);
        if (item.bypassManager)
        {
            item.bypassManager->Init(filter, sampleRate, config.maxBlockSize);
            item.bypassManager->SetFadeTime(m_bypassFadeTime);
        }
        item.currentConfiguration = &filter->GetCurrentIOConfiguration();
        item.childInputChannels = childConfig.inputChannels >= 0
                                      ? childConfig.inputChannels
                                      : item.currentConfiguration->GetInputs().GetCount();
        item.childOutputChannels = childConfig.outputChannels >= 0
                                       ? childConfig.outputChannels
                                       : item.currentConfiguration->GetOutputs().GetCount();
        // RefreshChildren skips children by these two flags, so outputs that a child gains later
        // are not noticed until the next Init.
        item.hasOutputParams =
            filter->GetOutputParams().GetCount() + filter->GetPrivateOutputParams().GetCount() > 0;
        item.hasOutputObjects = filter->GetOutputStrings().GetCount() + filter->GetOutputCurves().GetCount() +
                                    filter->GetOutputSurfaces().GetCount() +
                                    filter->GetOutputProperties().GetCount() >
                                0;
        // Keeps the longest list per group over all children: input parameter counts of 3, 8 and 5
        // give 8.
        const CFilterInputDescriptions inputs = CFilterInputDescriptions::Of(*filter);
        for (int group = 0; group < kInputGroupCount; ++group)
            longest[group] = std::max(longest[group], inputs.GetCount(group));
    }

    // Room for the most variations any block brings, each as long as the longest child list.
    const int variations = std::max(config.maxVariations, 0);
    for (int group = 0; group < kInputGroupCount; ++group)
    {
        auto& vector = m_scratchVariations.GetVariationsOf(group).GetVector();
        vector.SetCount(variations, false);
        for (int k = 0; k < variations; ++k)
            vector[k].SetCount(longest[group]);
        // Back to no variations; the calls above served only to size the storage. Passing false
        // for compacting keeps it from being given up here.
        vector.SetCount(0, false);
    }

    // Comes after the loop because the children must be initialised before they receive values.
    // The forcePush marks set there are still pending at this point.
    if (config.pushDefaultInputs)
    {
        CFilterProperties defaults;
        defaults.InitFromFilter(*this);
        UpdateInputs(defaults);
    }
    // With both marks false, the next output updates copy from every mapped child instead of only
    // from changed ones.
    m_outputParamsRefreshed = false;
    m_outputObjectsRefreshed = false;
}

// Processing ----------------------------------------------------------------------

void CAggregateFilter::ProcessFilterItem(int child, CAudioBlock& block)
{
    // A child with a bypass manager is processed through it and not called directly here, so the
    // manager decides what reaches the block. An empty slot leaves the block untouched.
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return;
    if (item->bypassManager)
        item->bypassManager->Process(block);
    else
        item->filter.GetObject()->Process(block);
}

bool CAggregateFilter::ProcessFilterItemSilent(int child, CAudioBlock& block)
{
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return false;
    if (item->bypassManager)
        return item->bypassManager->ProcessSilentInput(block);
    return item->filter.GetObject()->ProcessSilentInput(block);
}

// The latency is asked of the same object that does the processing, the manager if there is one,
// so the two stay consistent. An empty slot adds no delay.
int CAggregateFilter::GetFilterItemLatency(int child) const
{
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return 0;
    if (item->bypassManager)
        return item->bypassManager->GetLatency();
    return item->filter.GetObject()->GetLatency();
}

// A block with inputs needs processing in any case. Without them, one active child that asks for
// it is enough.
bool CAggregateFilter::IsProcessingRequired(const CAudioBlock& block) const
{
    if (block.inputs != nullptr)
        return true;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        const IFilter* filter = GetChild(child);
        if (filter != nullptr && IsChildActive(child) && filter->IsProcessingRequired(block))
            return true;
    }
    return false;
}

// One active child that keeps its tail decides for the whole aggregate; with no children the
// answer is false.
bool CAggregateFilter::KeepsTailWhenBypassed() const
{
    for (int child = 0; child < GetChildCount(); ++child)
    {
        const CFilterItem* item = GetItemWithFilter(child);
        if (item == nullptr || !IsChildActive(child))
            continue;
        const bool keeps = item->bypassManager ? item->bypassManager->KeepsTailWhenBypassed()
                                               : item->filter.GetObject()->KeepsTailWhenBypassed();
        if (keeps)
            return true;
    }
    return false;
}

// Here every child must agree, active or not: a single refusal gives false, and an aggregate
// without filters passes MIDI.
bool CAggregateFilter::PassesMIDIWhenBypassed() const
{
    for (int child = 0; child < GetChildCount(); ++child)
    {
        const IFilter* filter = GetChild(child);
        if (filter != nullptr && !filter->PassesMIDIWhenBypassed())
            return false;
    }
    return true;
}

// Resets inactive children too, so they hold no old state when they become active again. Each
// filter is reset before its bypass manager.
void CAggregateFilter::Reset()
{
    for (const std::unique_ptr<CFilterItem>& item : m_items)
    {
        if (IFilter* filter = item->filter.GetObject())
            filter->Reset();
        if (item->bypassManager)
            item->bypassManager->Reset();
    }
}

// Goes straight to the filters, past any bypass manager, and reaches inactive children as well.
void CAggregateFilter::SetSuspended(bool suspended)
{
    for (const std::unique_ptr<CFilterItem>& item : m_items)
        if (IFilter* filter = item->filter.GetObject())
            filter->SetSuspended(suspended);
}

void CAggregateFilter::Restart(std::int32_t mode)
{
    for (const std::unique_ptr<CFilterItem>& item : m_items)
        if (IFilter* filter = item->filter.GetObject())
            filter->Restart(mode);
}

// Outputs -------------------------------------------------------------------------

bool CAggregateFilter::RefreshChildren(bool (IFilter::*update)(), bool CFilterItem::*changed,
                                       bool CFilterItem::*has, bool refreshed)
{
    // Shared by parameters and objects: the member pointers choose the update call, the flag that
    // records its answer and the flag that says whether the child has such outputs.
    bool any = false;
    for (int child = 0; child < GetChildCount(); ++child)
    {
        CFilterItem& item = *m_items[static_cast<std::size_t>(child)];
        // Cleared before any skip, so that a child passed over this time does not keep a true from
        // an earlier refresh and get copied again.
        item.*changed = false;
        IFilter* filter = item.filter.GetObject();
        // A child without outputs of the kind has nothing to refresh, and nothing
        // of it is mapped: its answer could only say that nothing was copied.
        if (filter == nullptr || !(item.*has) || (refreshed && !IsChildActive(child)))
            continue;
        // The call stands in its own statement because each child must be updated, even after an
        // earlier one has reported a change.
        item.*changed = (filter->*update)();
        any = any || item.*changed;
    }
    return any;
}

// On the first pass after Init every child with a filter is copied, even if unchanged or inactive,
// because the aggregate's outputs have not been filled yet. Later only active children that
// reported a change are.
bool CAggregateFilter::ShouldCopyFrom(int child, bool CFilterItem::*changed, bool refreshed) const
{
    const CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return false;
    return !refreshed || (IsChildActive(child) && item->*changed);
}

// Refreshes the children first, then gathers their mapped values into the aggregate's public and
// private outputs. Returns true when at least one value was copied.
bool CAggregateFilter::UpdateOutputParams()
{
    const bool refreshed = m_outputParamsRefreshed;
    const bool changed =
        RefreshChildren(&IFilter::UpdateOutputParams, &CFilterItem::paramsChanged,
                        &CFilterItem::hasOutputParams, refreshed);
    // A first pass goes on even if no child reports a change, since the initial values still have
    // to be copied.
    if (!changed && refreshed)
        return false;

    bool result = false;
    // The group number indexes this two-entry array, so the public and private groups must be
    // numbered 0 and 1 in that order.
    CDynamicParamsValues* values[] = {&m_outputValues, &m_privateOutputValues};
    for (int group = kInputParams; group <= kPrivateInputParams; ++group)
    {
        const auto& items = m_outputItems[group];
        // The outputs of one child usually follow each other: what is asked of
        // the child once holds for all of them (nothing changes it meanwhile).
        int lastChild = -1;
        const Core::IConstValueVector<double>* source = nullptr;
        for (int element = 0; element < items.GetCount(); ++element)
        {
            const MappedFilterItem& mapped = items[element];
            // For elements from children 0, 0, 1 the lookup runs twice, not three times. If
            // children alternate the result is the same, only with more lookups.
            if (mapped.child != lastChild)
            {
                lastChild = mapped.child;
                source = nullptr;
                if (ShouldCopyFrom(mapped.child, &CFilterItem::paramsChanged, refreshed))
                {
                    // The pointer can be dereferenced because ShouldCopyFrom is true only for a
                    // slot that holds a filter.
                    const IFilter& child = *GetChild(mapped.child);
                    source = group == kInputParams ? &child.GetOutputParamsValues()
                                                   : &child.GetPrivateOutputParamsValues();
                }
            }
            if (source == nullptr)
                continue;
            values[group]->SetAt(element, source->GetAt(mapped.childIndex));
            result = true;
        }
    }
    // Set only after the copying, which still relies on the old value; from now on unchanged
    // children are skipped.
    m_outputParamsRefreshed = true;
    return result;
}

// The counterpart of UpdateOutputParams for strings, curves, surfaces and properties, with its own
// refreshed mark, so either kind can be updated without the other.
bool CAggregateFilter::UpdateOutputObjects()
{
    const bool refreshed = m_outputObjectsRefreshed;
    const bool changed =
        RefreshChildren(&IFilter::UpdateOutputObjects, &CFilterItem::objectsChanged,
                        &CFilterItem::hasOutputObjects, refreshed);
    if (!changed && refreshed)
        return false;

    bool result = HasOwnOutputObjectChanges();
    for (int group = kInputStrings; group < kInputGroupCount; ++group)
    {
        const auto& items = m_outputItems[group];
        // The take call stands left of the operator on purpose: it must run for every element,
        // even once the result is true.
        for (int element = 0; element < items.GetCount(); ++element)
            if (ShouldCopyFrom(items[element].child, &CFilterItem::objectsChanged, refreshed))
                result = TakeOutputObject(group, element) || result;
    }
    m_outputObjectsRefreshed = true;
    return result;
}

} // namespace Orvel::Audio::DSP
