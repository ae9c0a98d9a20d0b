// The aggregate filter's building half: construction and copying, its
// children and their records, bypass switches and the settings of the whole.

#include "datamodel/processing/AggregateFilter.h"

#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/AggregateFilterGroups.h"
#include "datamodel/processing/AggregateFilterItem.h"

namespace Orvel::Audio::DSP
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

namespace
{
// Sets every element, not just the added ones, so existing mappings would be lost; it fits only
// the tables of a new item.
template <class T>
void GrowMappers(Core::TDynamicVector<T>& vector, int count, const T& value)
{
    vector.SetCount(count, true);
    for (int i = 0; i < count; ++i)
        vector[i] = value;
}
} // namespace

// Construction --------------------------------------------------------------------

CAggregateFilter::CAggregateFilter() = default;

// Members are destroyed in reverse order of declaration: m_items comes first in the class, so the
// owned children outlive the lists and value vectors that point into them.
CAggregateFilter::~CAggregateFilter()
{
    // The scratch records share items with the children's fixed inputs; give them back first.
    m_scratchInputs.ReleaseObjectValues();
    ReleaseFilterSlotValueRefs(m_scratchVariations);
}

// The initialisers copy the lists as they stand, so their entries still point into the other
// aggregate. The body then clones the children, redirects the list entries and finally the object
// outputs. This order matters, since both later steps look up the clones in m_items.
CAggregateFilter::CAggregateFilter(const CAggregateFilter& other)
    : IFilter(), m_scratchInputs(other.m_scratchInputs), m_scratchVariations(other.m_scratchVariations),
      m_bypassedByHost(other.m_bypassedByHost), m_bypassFadeTime(other.m_bypassFadeTime),
      m_ownParams(other.m_ownParams), m_ownStrings(other.m_ownStrings), m_ownCurves(other.m_ownCurves),
      m_ownSurfaces(other.m_ownSurfaces), m_ownProperties(other.m_ownProperties),
      m_ioConfigurationIndex(other.m_ioConfigurationIndex), m_productInfo(other.m_productInfo),
      m_inputParams(other.m_inputParams), m_privateInputParams(other.m_privateInputParams),
      m_inputStrings(other.m_inputStrings), m_inputCurves(other.m_inputCurves),
      m_inputSurfaces(other.m_inputSurfaces), m_inputProperties(other.m_inputProperties),
      m_outputParams(other.m_outputParams), m_privateOutputParams(other.m_privateOutputParams),
      m_outputStrings(other.m_outputStrings), m_outputCurves(other.m_outputCurves),
      m_outputSurfaces(other.m_outputSurfaces), m_outputProperties(other.m_outputProperties),
      m_processInfo(other.m_processInfo), m_adaptInputs(other.m_adaptInputs),
      m_adaptOutputs(other.m_adaptOutputs), m_privateOutputValues(other.m_privateOutputValues),
      m_outputValues(other.m_outputValues), m_outputStringValues(other.m_outputStringValues),
      m_outputCurveValues(other.m_outputCurveValues), m_outputSurfaceValues(other.m_outputSurfaceValues),
      m_outputPropertyValues(other.m_outputPropertyValues),
      m_outputStringsChanged(other.m_outputStringsChanged),
      m_outputCurvesChanged(other.m_outputCurvesChanged),
      m_outputSurfacesChanged(other.m_outputSurfacesChanged),
      m_outputPropertiesChanged(other.m_outputPropertiesChanged), m_inputChannels(other.m_inputChannels),
      m_outputChannels(other.m_outputChannels), m_sampleRate(other.m_sampleRate),
      m_outputParamsRefreshed(other.m_outputParamsRefreshed),
      m_outputObjectsRefreshed(other.m_outputObjectsRefreshed)
{
    // These entries hold child and output numbers, not addresses, so they are valid in the copy
    // unchanged.
    for (int group = 0; group < kInputGroupCount; ++group)
        m_outputItems[group] = other.m_outputItems[group];

    // An item without processor is copied too, so that each child keeps its index; RemapList and
    // m_outputItems rely on equal positions.
    for (const std::unique_ptr<CFilterItem>& source : other.m_items)
    {
        IFilter* child = source->filter.GetObject();
        // The clone is owned here even when the source item only referred to its child.
        auto item = std::make_unique<CFilterItem>(child != nullptr ? child->Clone() : nullptr, true);
        item->bypassParam = source->bypassParam;
        if (source->bypassManager)
        {
            item->bypassManager = std::make_unique<CFilterBypassManager>(*source->bypassManager);
            // The copied manager has to work on the clone, not on the child of the source.
            item->bypassManager->BindFilter(item->filter.GetObject());
        }
        item->inputParamMappers = source->inputParamMappers;
        item->privateInputParamMappers = source->privateInputParamMappers;
        item->inputPropertyMap = source->inputPropertyMap;
        item->inputStringMappers = source->inputStringMappers;
        item->forcePush = source->forcePush;
        item->bypassed = source->bypassed;
        item->isOn = source->isOn;
        item->initAdapter = source->initAdapter;
        item->childInputChannels = source->childInputChannels;
        item->childOutputChannels = source->childOutputChannels;
        item->fixedInputs = source->fixedInputs;
        m_items.push_back(std::move(item));
    }

    // The same group numbers serve inputs and outputs; the flag picks the side.
    for (const bool output : {false, true})
    {
        RemapList<IConstParamInfo>(other, kInputParams, output);
        RemapList<IConstParamInfo>(other, kPrivateInputParams, output);
        RemapList<IConstStringInfo>(other, kInputStrings, output);
        RemapList<IConstCurveInfo>(other, kInputCurves, output);
        RemapList<IConstSurfaceInfo>(other, kInputSurfaces, output);
        RemapList<IConstCustomPropertyInfo>(other, kInputProperties, output);
    }

    // The object outputs refer to the cloned children's values (own curves to the copy's descriptions).
    for (int element = 0; element < m_outputItems[kInputCurves].GetCount(); ++element)
    {
        const MappedFilterItem& mapped = m_outputItems[kInputCurves][element];
        if (mapped.child < 0)
        {
            const auto& item = m_outputCurves.GetItems()[element];
            // A curve shown through SetOwnOutputCurve is not carried over: it belongs to someone
            // else and need not live as long as the copy. The copy starts again from its own
            // description's default curve.
            m_outputCurveValues.GetVector()[element] = &m_ownCurves.GetAt(item.index).GetDefaultCurve();
        }
    }
    // Starts at the curves because parameters and strings are held by value, while curves,
    // surfaces and properties are held as pointers that would still lead to the source's children.
    for (int group = kInputCurves; group < kInputGroupCount; ++group)
        for (int element = 0; element < m_outputItems[group].GetCount(); ++element)
            ReferToOutputObject(group, element);
}

// Redirects each entry by comparing the address of its source list with the lists of the other
// aggregate. Only the source changes, never the index: an entry for column 5 of child 2 becomes
// column 5 of clone 2. This needs a clone to have its lists in the same order as the original, and
// a list getter to return the same object on each call.
template <class Info>
void CAggregateFilter::RemapList(const CAggregateFilter& other, int group, bool output)
{
    auto& items = TGroup<Info>::List(*this, group, output).GetItems();
    const auto* otherOwn = &TGroup<Info>::OwnList(other);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        if (items[i].source == otherOwn)
        {
            items[i].source = &TGroup<Info>::OwnList(*this);
            continue;
        }
        for (std::size_t k = 0; k < other.m_items.size(); ++k)
        {
            const IFilter* otherChild = other.m_items[k]->filter.GetObject();
            const IFilter* child = m_items[k]->filter.GetObject();
            // Items without processor have no lists to compare and are passed over.
            if (otherChild != nullptr && child != nullptr &&
                items[i].source == &TGroup<Info>::ChildList(*otherChild, group, output))
            {
                items[i].source = &TGroup<Info>::ChildList(*child, group, output);
                break;
            }
        }
    }
}

// Building ------------------------------------------------------------------------

CAggregateFilter::CFilterItem* CAggregateFilter::GetItemWithFilter(int child) const
{
    // An item without processor keeps its index but counts as missing here.
    if (child < 0 || child >= GetChildCount())
        return nullptr;
    CFilterItem* item = m_items[static_cast<std::size_t>(child)].get();
    return item->filter.GetObject() != nullptr ? item : nullptr;
}

// Without children the index is -1, which the range check turns into null. When the last item has
// no processor the answer is also null, not the item before it, so building calls never reach an
// earlier child by mistake.
CAggregateFilter::CFilterItem* CAggregateFilter::GetLastItemWithFilter() const
{
    return GetItemWithFilter(GetChildCount() - 1);
}

IFilter* CAggregateFilter::GetChild(int child) const
{
    CFilterItem* item = GetItemWithFilter(child);
    return item != nullptr ? item->filter.GetObject() : nullptr;
}

CFilterBypassManager* CAggregateFilter::GetChildBypassManager(int child) const
{
    if (child < 0 || child >= GetChildCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(child)]->bypassManager.get();
}

// A bad index reads as not bypassed.
bool CAggregateFilter::IsChildBypassed(int child) const
{
    return child >= 0 && child < GetChildCount() && m_items[static_cast<std::size_t>(child)]->bypassed;
}

int CAggregateFilter::GetChildInputChannels(int child) const
{
    return child >= 0 && child < GetChildCount()
               ? m_items[static_cast<std::size_t>(child)]->childInputChannels
               : 0;
}

int CAggregateFilter::GetChildOutputChannels(int child) const
{
    return child >= 0 && child < GetChildCount()
               ? m_items[static_cast<std::size_t>(child)]->childOutputChannels
               : 0;
}

// All children share these three records, so each group must fit the largest child. Groups only
// grow: children with 4, 10 and 6 input parameters leave room for 10.
void CAggregateFilter::GrowScratch(const IFilter& filter)
{
    const CFilterInputDescriptions inputs = CFilterInputDescriptions::Of(filter);
    CFilterProperties* records[] = {&m_scratchInputs, &m_scratchVariations.GetStartRecord(),
                                    &m_scratchVariations.GetEndRecord()};
    for (CFilterProperties* record : records)
        for (int group = 0; group < kInputGroupCount; ++group)
            if (record->GetChanged(group).GetCount() < inputs.GetCount(group))
                record->SetGroupCount(group, inputs.GetCount(group));
}

// The new item becomes the last one, which the building calls without a child argument then work
// on.
int CAggregateFilter::AddFilter(IFilter* filter, bool owned)
{
    auto item = std::make_unique<CFilterItem>(filter, owned);
    if (filter != nullptr)
    {
        const CParamInfos& params = filter->GetInputParams();
        item->inputParamMappers.SetCount(params.GetCount(), true);
        // With index -1 the offset alone is the child's value, so a parameter with default 0.5
        // holds 0.5. Nothing is pending, as no mapping has changed yet.
        for (int i = 0; i < params.GetCount(); ++i)
            item->inputParamMappers[i] = {-1, 1.0, params.GetAt(i).GetDefault(), false};
        const CParamInfos& privateParams = filter->GetPrivateInputParams();
        item->privateInputParamMappers.SetCount(privateParams.GetCount(), true);
        for (int i = 0; i < privateParams.GetCount(); ++i)
            item->privateInputParamMappers[i] = {-1, 1.0, privateParams.GetAt(i).GetDefault(), false};
        GrowMappers(item->inputStringMappers, filter->GetInputStrings().GetCount(), CFilterStringMapper{});
        // Properties have no scale or pending flag, just the aggregate index, with -1 for
        // unmapped.
        GrowMappers(item->inputPropertyMap, filter->GetInputProperties().GetCount(), -1);
        item->fixedInputs.InitFromFilter(*filter);
        GrowScratch(*filter);

        const IProcessInfo& childInfo = filter->GetProcessInfo();
        // Counts only grow: from 2 channels, a child with 6 raises the count to 6 and a later
        // child with 1 leaves it there. Inputs and outputs adapt separately.
        if (m_adaptInputs && childInfo.GetInputs().GetCount() > m_processInfo.GetInputs().GetCount())
            m_processInfo.GetInputInfos().GetVector().SetCount(childInfo.GetInputs().GetCount(), true);
        if (m_adaptOutputs && childInfo.GetOutputs().GetCount() > m_processInfo.GetOutputs().GetCount())
            m_processInfo.GetOutputInfos().GetVector().SetCount(childInfo.GetOutputs().GetCount(), true);
    }
    m_items.push_back(std::move(item));
    return GetChildCount() - 1;
}

// Keeps an existing manager, so EnableBypassManager and a switch added to the same child share
// one.
void CAggregateFilter::AddBypassManager(CFilterItem& item)
{
    if (item.bypassManager)
        return;
    item.bypassManager = std::make_unique<CFilterBypassManager>();
    // SetBypassFadeTime reaches only managers that already exist, so a new one takes the current
    // time here.
    item.bypassManager->SetFadeTime(m_bypassFadeTime);
}

// The switch becomes a description of the aggregate's own plus an entry in the input list. A child
// that already has a switch is refused before anything is added, so a failed call leaves no stray
// parameter.
int CAggregateFilter::AddBypassParam(const char* name, bool defaultOn,
                                     const Runtime::IClonableNamedObjectsFactory* userData)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || item->bypassParam >= 0)
        return -1;
    auto info = std::make_unique<CParamInfo>(0, 0.0, 1.0, defaultOn ? 1.0 : 0.0, name, nullptr, nullptr,
                                             new DataModel::Objects::CEnumToText("Off;On", 0, false), nullptr,
                                             userData);
    m_inputParams.AddItem(m_ownParams, m_ownParams.Add(std::move(info)));
    // The aggregate index is the position in the input list, not in m_ownParams: after 8 published
    // child parameters, the first own description has own index 0 but aggregate index 8.
    item->bypassParam = m_inputParams.GetCount() - 1;
    AddBypassManager(*item);
    return item->bypassParam;
}

// Adds no parameter, unlike AddBypassParam, so several children can follow one switch. The index
// is stored as given and must be that of an aggregate input parameter.
void CAggregateFilter::SetBypassParam(int index, CBypassSwitchTest isOn)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || item->bypassParam >= 0)
        return;
    item->bypassParam = index;
    item->isOn = isOn;
    AddBypassManager(*item);
}

// Leaves bypassParam alone, so no parameter is tied to the child by this call.
void CAggregateFilter::EnableBypassManager()
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr)
        return;
    AddBypassManager(*item);
    item->bypassManager->SetBypass(true);
}

int CAggregateFilter::MapInput(int column, int index, double scale, double offset)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || column < 0 || column >= item->inputParamMappers.GetCount())
        return -1;
    // Adds no aggregate parameter; the index is stored unchecked and must refer to an input of the
    // aggregate. With scale 0.01 and offset 0, an aggregate value of 50 reaches the child as 0.5.
    // The pending flag gets the new result to the child even if the aggregate value itself does
    // not change.
    item->inputParamMappers[column] = {index, scale, offset, true};
    return index;
}

int CAggregateFilter::SetInputConstant(int column, double value)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || column < 0 || column >= item->inputParamMappers.GetCount())
        return -1;
    CFilterParamMapper& mapper = item->inputParamMappers[column];
    // Scale 0 cancels the aggregate value without touching the index: for the constant 0.7, an
    // aggregate value of 3 gives 3 x 0 + 0.7 = 0.7. An unmapped parameter takes the offset
    // directly, so both cases end at the same value.
    mapper.scale = 0.0;
    mapper.offset = value;
    mapper.pending = true;
    // This is the child's index, unlike MapInput, which returns a parameter index.
    return GetChildCount() - 1;
}

// The adapter must outlive this aggregate and its clones, since they all keep the bare pointer.
void CAggregateFilter::SetChildInitAdapter(IAudioInitConfig* adapter)
{
    if (CFilterItem* item = GetLastItemWithFilter())
        item->initAdapter = adapter;
}

void CAggregateFilter::SetBypassFadeTime(double ms)
{
    if (ms == m_bypassFadeTime)
        return;
    // Stored as well as passed on, because managers created later read it in AddBypassManager.
    m_bypassFadeTime = ms;
    for (const std::unique_ptr<CFilterItem>& item : m_items)
        if (item->bypassManager)
            item->bypassManager->SetFadeTime(ms);
}

// Only spares regrowing the pointer vector; each description is allocated on its own, so addresses
// hold without this call.
void CAggregateFilter::ReserveOwnParams(int count)
{
    m_ownParams.Reserve(count);
}

void CAggregateFilter::SetProductInfo(const IConstFilterProductInfo& info)
{
    m_productInfo.CopyFrom(info);
}

void CAggregateFilter::SetProcessInfo(const IProcessInfo& info)
{
    // Replaces the whole description, including any channels that earlier AddFilter calls had
    // added.
    m_processInfo = CProcessInfo(info);
    m_adaptInputs = false;
    m_adaptOutputs = false;
}
} // namespace Orvel::Audio::DSP
