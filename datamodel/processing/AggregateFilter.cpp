#include "datamodel/processing/AggregateFilter.h"

#include "datamodel/description/NamedObjectsFactoryAggregate.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/AggregateFilterItem.h"
#include "math/Function.h"

#include <algorithm>
#include <string>

namespace Orvel::Audio::DSP
{

using AggregateDetail::IsFlagSet;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::CSurfaceInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

// Object groups -------------------------------------------------------------------

template <>
struct CAggregateFilter::TGroup<IConstParamInfo>
{
    using Own = CParamInfo;
    template <class A>
    static auto& OwnList(A& aggregate)
    {
        return aggregate.m_ownParams;
    }
    template <class A>
    static auto& List(A& aggregate, int group, bool output)
    {
        if (output)
            return group == kInputParams ? aggregate.m_outputParams : aggregate.m_privateOutputParams;
        return group == kInputParams ? aggregate.m_inputParams : aggregate.m_privateInputParams;
    }
    static const CParamInfos& ChildList(const IFilter& filter, int group, bool output)
    {
        if (output)
            return group == kInputParams ? filter.GetOutputParams() : filter.GetPrivateOutputParams();
        return group == kInputParams ? filter.GetInputParams() : filter.GetPrivateInputParams();
    }
};

template <>
struct CAggregateFilter::TGroup<IConstStringInfo>
{
    using Own = CStringInfo;
    template <class A>
    static auto& OwnList(A& aggregate)
    {
        return aggregate.m_ownStrings;
    }
    template <class A>
    static auto& List(A& aggregate, int, bool output)
    {
        return output ? aggregate.m_outputStrings : aggregate.m_inputStrings;
    }
    static const CStringInfos& ChildList(const IFilter& filter, int, bool output)
    {
        return output ? filter.GetOutputStrings() : filter.GetInputStrings();
    }
};

template <>
struct CAggregateFilter::TGroup<IConstCurveInfo>
{
    using Own = CCurveInfo;
    template <class A>
    static auto& OwnList(A& aggregate)
    {
        return aggregate.m_ownCurves;
    }
    template <class A>
    static auto& List(A& aggregate, int, bool output)
    {
        return output ? aggregate.m_outputCurves : aggregate.m_inputCurves;
    }
    static const CCurveInfos& ChildList(const IFilter& filter, int, bool output)
    {
        return output ? filter.GetOutputCurves() : filter.GetInputCurves();
    }
};

template <>
struct CAggregateFilter::TGroup<IConstSurfaceInfo>
{
    using Own = CSurfaceInfo;
    template <class A>
    static auto& OwnList(A& aggregate)
    {
        return aggregate.m_ownSurfaces;
    }
    template <class A>
    static auto& List(A& aggregate, int, bool output)
    {
        return output ? aggregate.m_outputSurfaces : aggregate.m_inputSurfaces;
    }
    static const CSurfaceInfos& ChildList(const IFilter& filter, int, bool output)
    {
        return output ? filter.GetOutputSurfaces() : filter.GetInputSurfaces();
    }
};

template <>
struct CAggregateFilter::TGroup<IConstCustomPropertyInfo>
{
    using Own = CCustomPropertyInfo;
    template <class A>
    static auto& OwnList(A& aggregate)
    {
        return aggregate.m_ownProperties;
    }
    template <class A>
    static auto& List(A& aggregate, int, bool output)
    {
        return output ? aggregate.m_outputProperties : aggregate.m_inputProperties;
    }
    static const CPropertyInfos& ChildList(const IFilter& filter, int, bool output)
    {
        return output ? filter.GetOutputProperties() : filter.GetInputProperties();
    }
};

namespace
{
template <class Own, class Info>
std::unique_ptr<Own> CopyDescription(const Info& info)
{
    auto copy = std::make_unique<Own>();
    copy->CopyFrom(info);
    return copy;
}

// The published copy of a child description: every field, then the metadata
// (the given one in front of the child's own), then the decorated name.
template <class Own, class Info>
std::unique_ptr<Own> MakePublishedCopy(const Info& info, const char* prefix, const char* suffix,
                                       const Runtime::IClonableNamedObjectsFactory* userData)
{
    std::unique_ptr<Own> copy = CopyDescription<Own>(info);
    if (userData != nullptr)
    {
        if (const Runtime::IClonableNamedObjectsFactory* childData = copy->GetUserData())
        {
            auto both = new Runtime::CNamedObjectsFactoryAggregate();
            both->Add(userData->Clone());
            both->Add(childData->Clone());
            copy->AttachUserData(both, true);
        }
        else
            copy->SetUserData(userData);
    }
    std::string name = prefix != nullptr ? prefix : "";
    name += info.GetName();
    if (suffix != nullptr)
        name += suffix;
    copy->SetName(name.c_str());
    return copy;
}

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

CAggregateFilter::~CAggregateFilter()
{
    // The scratch records share items with the children's fixed inputs; give them back first.
    m_scratchInputs.ReleaseObjectValues();
    ReleaseFilterSlotValueRefs(m_scratchVariations);
}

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
    for (int group = 0; group < kInputGroupCount; ++group)
        m_outputItems[group] = other.m_outputItems[group];

    for (const std::unique_ptr<CFilterItem>& source : other.m_items)
    {
        IFilter* child = source->filter.GetObject();
        auto item = std::make_unique<CFilterItem>(child != nullptr ? child->Clone() : nullptr, true);
        item->bypassParam = source->bypassParam;
        if (source->bypassManager)
        {
            item->bypassManager = std::make_unique<CFilterBypassManager>(*source->bypassManager);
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

    RemapList<IConstParamInfo>(other, kInputParams, false);
    RemapList<IConstParamInfo>(other, kPrivateInputParams, false);
    RemapList<IConstStringInfo>(other, kInputStrings, false);
    RemapList<IConstCurveInfo>(other, kInputCurves, false);
    RemapList<IConstSurfaceInfo>(other, kInputSurfaces, false);
    RemapList<IConstCustomPropertyInfo>(other, kInputProperties, false);
    RemapList<IConstParamInfo>(other, kInputParams, true);
    RemapList<IConstParamInfo>(other, kPrivateInputParams, true);
    RemapList<IConstStringInfo>(other, kInputStrings, true);
    RemapList<IConstCurveInfo>(other, kInputCurves, true);
    RemapList<IConstSurfaceInfo>(other, kInputSurfaces, true);
    RemapList<IConstCustomPropertyInfo>(other, kInputProperties, true);

    // The object outputs refer to the cloned children's values (own curves to the copy's descriptions).
    for (int element = 0; element < m_outputItems[kInputCurves].GetCount(); ++element)
    {
        const MappedFilterItem& mapped = m_outputItems[kInputCurves][element];
        if (mapped.child < 0)
        {
            const auto& item = m_outputCurves.GetItems()[element];
            m_outputCurveValues.GetVector()[element] = &m_ownCurves.GetAt(item.index).GetDefaultCurve();
        }
    }
    for (int group = kInputCurves; group < kInputGroupCount; ++group)
        for (int element = 0; element < m_outputItems[group].GetCount(); ++element)
            ReferToOutputObject(group, element);
}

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
    if (child < 0 || child >= GetChildCount())
        return nullptr;
    CFilterItem* item = m_items[static_cast<std::size_t>(child)].get();
    return item->filter.GetObject() != nullptr ? item : nullptr;
}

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

int CAggregateFilter::AddFilter(IFilter* filter, bool owned)
{
    auto item = std::make_unique<CFilterItem>(filter, owned);
    if (filter != nullptr)
    {
        const CParamInfos& params = filter->GetInputParams();
        item->inputParamMappers.SetCount(params.GetCount(), true);
        for (int i = 0; i < params.GetCount(); ++i)
            item->inputParamMappers[i] = {-1, 1.0, params.GetAt(i).GetDefault(), false};
        const CParamInfos& privateParams = filter->GetPrivateInputParams();
        item->privateInputParamMappers.SetCount(privateParams.GetCount(), true);
        for (int i = 0; i < privateParams.GetCount(); ++i)
            item->privateInputParamMappers[i] = {-1, 1.0, privateParams.GetAt(i).GetDefault(), false};
        GrowMappers(item->inputStringMappers, filter->GetInputStrings().GetCount(), CFilterStringMapper{});
        GrowMappers(item->inputPropertyMap, filter->GetInputProperties().GetCount(), -1);
        item->fixedInputs.InitFromFilter(*filter);
        GrowScratch(*filter);

        const IProcessInfo& childInfo = filter->GetProcessInfo();
        if (m_adaptInputs && childInfo.GetInputs().GetCount() > m_processInfo.GetInputs().GetCount())
            m_processInfo.GetInputInfos().GetVector().SetCount(childInfo.GetInputs().GetCount(), true);
        if (m_adaptOutputs && childInfo.GetOutputs().GetCount() > m_processInfo.GetOutputs().GetCount())
            m_processInfo.GetOutputInfos().GetVector().SetCount(childInfo.GetOutputs().GetCount(), true);
    }
    m_items.push_back(std::move(item));
    return GetChildCount() - 1;
}

void CAggregateFilter::SetInputMapping(CFilterItem& item, int group, int column, int index)
{
    switch (group)
    {
    case kInputParams:
        item.inputParamMappers[column] = {index, 1.0, 0.0, true};
        break;
    case kPrivateInputParams:
        item.privateInputParamMappers[column] = {index, 1.0, 0.0, true};
        break;
    case kInputStrings:
        item.inputStringMappers[column] = {index, 0, true};
        break;
    case kInputProperties:
        item.inputPropertyMap[column] = index;
        break;
    default:
        break;
    }
}

template <class Info>
int CAggregateFilter::MapInputTo(int group, int child, int column, const Info* info,
                                 std::unique_ptr<typename TGroup<Info>::Own> ownCopy)
{
    using Own = typename TGroup<Info>::Own;
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, false);
    if (column < 0 || column >= childList.GetCount())
        return -1;
    if (!ownCopy && info != nullptr)
        ownCopy = CopyDescription<Own>(*info);
    auto& list = TGroup<Info>::List(*this, group, false);
    if (ownCopy)
    {
        auto& own = TGroup<Info>::OwnList(*this);
        list.AddItem(own, own.Add(std::move(ownCopy)));
    }
    else
        list.AddItem(childList, column);
    const int index = list.GetCount() - 1;
    SetInputMapping(*item, group, column, index);
    return index;
}

template <class Info>
int CAggregateFilter::PublishInputs(int group, const char* prefix, const char* suffix,
                                    const Runtime::IClonableNamedObjectsFactory* userData, int onlyColumn)
{
    using Own = typename TGroup<Info>::Own;
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, false);
    const bool decorate = prefix != nullptr || suffix != nullptr || userData != nullptr;
    const int first = onlyColumn >= 0 ? onlyColumn : 0;
    const int end = onlyColumn >= 0 ? std::min(onlyColumn + 1, childList.GetCount()) : childList.GetCount();
    int last = -1;
    for (int column = first; column < end; ++column)
    {
        std::unique_ptr<Own> copy;
        if (decorate)
            copy = MakePublishedCopy<Own>(childList.GetAt(column), prefix, suffix, userData);
        last = MapInputTo<Info>(group, GetChildCount() - 1, column, nullptr, std::move(copy));
    }
    return last;
}

void CAggregateFilter::GrowOutputValues(int group)
{
    switch (group)
    {
    case kInputParams:
        m_outputValues.SetCount(m_outputValues.GetCount() + 1);
        break;
    case kPrivateInputParams:
        m_privateOutputValues.SetCount(m_privateOutputValues.GetCount() + 1);
        break;
    case kInputStrings:
        m_outputStringValues.GetVector().SetCount(m_outputStringValues.GetCount() + 1, false);
        break;
    case kInputCurves:
        m_outputCurveValues.GetVector().SetCount(m_outputCurveValues.GetCount() + 1, false);
        break;
    case kInputSurfaces:
        m_outputSurfaceValues.GetVector().SetCount(m_outputSurfaceValues.GetCount() + 1, false);
        break;
    case kInputProperties:
        m_outputPropertyValues.GetVector().SetCount(m_outputPropertyValues.GetCount() + 1, false);
        break;
    default:
        return;
    }
    if (CDirtyFlags* flags = GetOutputFlags(group))
    {
        auto& vector = flags->GetVector();
        vector.SetCount(vector.GetCount() + 1, false);
        vector[vector.GetCount() - 1].Clear();
    }
}

CDirtyFlags* CAggregateFilter::GetOutputFlags(int group) const
{
    switch (group)
    {
    case kInputStrings:
        return &m_outputStringsChanged;
    case kInputCurves:
        return &m_outputCurvesChanged;
    case kInputSurfaces:
        return &m_outputSurfacesChanged;
    case kInputProperties:
        return &m_outputPropertiesChanged;
    default:
        return nullptr;
    }
}

Core::IVector<Core::IDirty>* CAggregateFilter::ReferToOutputObject(int group, int element)
{
    const MappedFilterItem& mapped = m_outputItems[group][element];
    CFilterItem* item = GetItemWithFilter(mapped.child);
    if (item == nullptr)
        return nullptr;
    const IFilter& child = *item->filter.GetObject();
    switch (group)
    {
    case kInputStrings:
        m_outputStringValues.SetAt(element, child.GetOutputStringsValues().GetAt(mapped.childIndex));
        return &child.GetOutputStringsChanged();
    case kInputCurves:
        m_outputCurveValues.GetVector()[element] = &child.GetOutputCurvesValues().GetAt(mapped.childIndex);
        return &child.GetOutputCurvesChanged();
    case kInputSurfaces:
        m_outputSurfaceValues.GetVector()[element] =
            &child.GetOutputSurfacesValues().GetAt(mapped.childIndex);
        return &child.GetOutputSurfacesChanged();
    case kInputProperties:
        m_outputPropertyValues.GetVector()[element] =
            &child.GetOutputPropertiesValues().GetAt(mapped.childIndex);
        return &child.GetOutputPropertiesChanged();
    default:
        return nullptr;
    }
}

bool CAggregateFilter::TakeOutputObject(int group, int element)
{
    Core::IVector<Core::IDirty>* childFlags = ReferToOutputObject(group, element);
    const MappedFilterItem& mapped = m_outputItems[group][element];
    if (childFlags == nullptr || !IsFlagSet(*childFlags, mapped.childIndex))
        return false;
    GetOutputFlags(group)->GetVector()[element].SetDirty();
    childFlags->GetAt(mapped.childIndex).Clear();
    return true;
}

template <class Info>
int CAggregateFilter::MapOutputTo(int group, int column, const Info* info,
                                  std::unique_ptr<typename TGroup<Info>::Own> ownCopy)
{
    using Own = typename TGroup<Info>::Own;
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, true);
    if (column < 0 || column >= childList.GetCount())
        return -1;
    if (!ownCopy && info != nullptr)
        ownCopy = CopyDescription<Own>(*info);
    auto& list = TGroup<Info>::List(*this, group, true);
    if (ownCopy)
    {
        auto& own = TGroup<Info>::OwnList(*this);
        list.AddItem(own, own.Add(std::move(ownCopy)));
    }
    else
        list.AddItem(childList, column);
    const int element = list.GetCount() - 1;

    auto& items = m_outputItems[group];
    items.SetCount(element + 1, false);
    items[element] = {GetChildCount() - 1, column};
    GrowOutputValues(group);
    if (group >= kInputStrings)
        TakeOutputObject(group, element);
    return element;
}

template <class Info>
int CAggregateFilter::PublishOutputs(int group, const char* prefix, const char* suffix)
{
    using Own = typename TGroup<Info>::Own;
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, true);
    const bool decorate = prefix != nullptr || suffix != nullptr;
    int last = -1;
    for (int column = 0; column < childList.GetCount(); ++column)
    {
        std::unique_ptr<Own> copy;
        if (decorate)
            copy = MakePublishedCopy<Own>(childList.GetAt(column), prefix, suffix, nullptr);
        last = MapOutputTo<Info>(group, column, nullptr, std::move(copy));
    }
    return last;
}

void CAggregateFilter::PublishAll(const char* prefix, const char* suffix)
{
    PublishInputParams(prefix, suffix);
    PublishPrivateInputParams(prefix, suffix);
    PublishInputStrings(prefix, suffix);
    PublishInputProperties(prefix, suffix);
    PublishOutputParams(prefix, suffix);
    PublishPrivateOutputParams(prefix, suffix);
    PublishOutputStrings(prefix, suffix);
    PublishOutputCurves(prefix, suffix);
    PublishOutputSurfaces(prefix, suffix);
    PublishOutputProperties(prefix, suffix);
}

int CAggregateFilter::PublishInputParams(const char* prefix, const char* suffix,
                                         const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishInputs<IConstParamInfo>(kInputParams, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishPrivateInputParams(const char* prefix, const char* suffix,
                                                const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishInputs<IConstParamInfo>(kPrivateInputParams, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishInputStrings(const char* prefix, const char* suffix,
                                          const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishInputs<IConstStringInfo>(kInputStrings, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishInputProperties(const char* prefix, const char* suffix,
                                             const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishInputs<IConstCustomPropertyInfo>(kInputProperties, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishInputParam(int column, const char* prefix, const char* suffix,
                                        const Runtime::IClonableNamedObjectsFactory* userData)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || column < 0 || column >= item->filter.GetObject()->GetInputParams().GetCount())
        return -1;
    return PublishInputs<IConstParamInfo>(kInputParams, prefix, suffix, userData, column);
}

int CAggregateFilter::PublishOutputParams(const char* prefix, const char* suffix)
{
    return PublishOutputs<IConstParamInfo>(kInputParams, prefix, suffix);
}

int CAggregateFilter::PublishPrivateOutputParams(const char* prefix, const char* suffix)
{
    return PublishOutputs<IConstParamInfo>(kPrivateInputParams, prefix, suffix);
}

int CAggregateFilter::PublishOutputStrings(const char* prefix, const char* suffix)
{
    return PublishOutputs<IConstStringInfo>(kInputStrings, prefix, suffix);
}

int CAggregateFilter::PublishOutputCurves(const char* prefix, const char* suffix)
{
    return PublishOutputs<IConstCurveInfo>(kInputCurves, prefix, suffix);
}

int CAggregateFilter::PublishOutputSurfaces(const char* prefix, const char* suffix)
{
    return PublishOutputs<IConstSurfaceInfo>(kInputSurfaces, prefix, suffix);
}

int CAggregateFilter::PublishOutputProperties(const char* prefix, const char* suffix)
{
    return PublishOutputs<IConstCustomPropertyInfo>(kInputProperties, prefix, suffix);
}

int CAggregateFilter::MapInputParam(int child, int column, const IConstParamInfo* info)
{
    return MapInputTo<IConstParamInfo>(kInputParams, child, column, info, nullptr);
}

int CAggregateFilter::MapPrivateInputParam(int child, int column, const IConstParamInfo* info)
{
    return MapInputTo<IConstParamInfo>(kPrivateInputParams, child, column, info, nullptr);
}

int CAggregateFilter::MapInputString(int child, int column, const IConstStringInfo* info)
{
    return MapInputTo<IConstStringInfo>(kInputStrings, child, column, info, nullptr);
}

int CAggregateFilter::MapInputProperty(int child, int column, const IConstCustomPropertyInfo* info)
{
    return MapInputTo<IConstCustomPropertyInfo>(kInputProperties, child, column, info, nullptr);
}

int CAggregateFilter::MapOutputParam(int column, const IConstParamInfo* info)
{
    return MapOutputTo<IConstParamInfo>(kInputParams, column, info, nullptr);
}

int CAggregateFilter::MapPrivateOutputParam(int column, const IConstParamInfo* info)
{
    return MapOutputTo<IConstParamInfo>(kPrivateInputParams, column, info, nullptr);
}

int CAggregateFilter::MapOutputString(int column, const IConstStringInfo* info)
{
    return MapOutputTo<IConstStringInfo>(kInputStrings, column, info, nullptr);
}

int CAggregateFilter::MapOutputCurve(int column, const IConstCurveInfo* info)
{
    return MapOutputTo<IConstCurveInfo>(kInputCurves, column, info, nullptr);
}

int CAggregateFilter::MapOutputSurface(int column, const IConstSurfaceInfo* info)
{
    return MapOutputTo<IConstSurfaceInfo>(kInputSurfaces, column, info, nullptr);
}

int CAggregateFilter::MapOutputProperty(int column, const IConstCustomPropertyInfo* info)
{
    return MapOutputTo<IConstCustomPropertyInfo>(kInputProperties, column, info, nullptr);
}

int CAggregateFilter::AddOwnInputParam(const IConstParamInfo& info)
{
    m_inputParams.AddItem(m_ownParams, m_ownParams.Add(CopyDescription<CParamInfo>(info)));
    return m_inputParams.GetCount() - 1;
}

int CAggregateFilter::AddOwnInputProperty(const IConstCustomPropertyInfo& info)
{
    m_inputProperties.AddItem(m_ownProperties,
                              m_ownProperties.Add(CopyDescription<CCustomPropertyInfo>(info)));
    return m_inputProperties.GetCount() - 1;
}

int CAggregateFilter::AddOwnOutputCurve(const IConstCurveInfo& info)
{
    const int own = m_ownCurves.Add(CopyDescription<CCurveInfo>(info));
    m_outputCurves.AddItem(m_ownCurves, own);
    const int element = m_outputCurves.GetCount() - 1;
    auto& items = m_outputItems[kInputCurves];
    items.SetCount(element + 1, false);
    items[element] = {-1, -1};
    GrowOutputValues(kInputCurves);
    m_outputCurveValues.GetVector()[element] = &m_ownCurves.GetAt(own).GetDefaultCurve();
    m_outputCurvesChanged.GetVector()[element].SetDirty();
    return element;
}

bool CAggregateFilter::SetOwnOutputCurve(int element, const Math::IFunction& curve)
{
    const auto& items = m_outputItems[kInputCurves];
    if (element < 0 || element >= items.GetCount() || items[element].child != -1)
        return false;
    m_outputCurveValues.GetVector()[element] = &curve;
    m_outputCurvesChanged.GetVector()[element].SetDirty();
    return true;
}

void CAggregateFilter::AddBypassManager(CFilterItem& item)
{
    if (item.bypassManager)
        return;
    item.bypassManager = std::make_unique<CFilterBypassManager>();
    item.bypassManager->SetFadeTime(m_bypassFadeTime);
}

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
    item->bypassParam = m_inputParams.GetCount() - 1;
    AddBypassManager(*item);
    return item->bypassParam;
}

void CAggregateFilter::SetBypassParam(int index, CBypassSwitchTest isOn)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || item->bypassParam >= 0)
        return;
    item->bypassParam = index;
    item->isOn = isOn;
    AddBypassManager(*item);
}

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
    item->inputParamMappers[column] = {index, scale, offset, true};
    return index;
}

int CAggregateFilter::SetInputConstant(int column, double value)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr || column < 0 || column >= item->inputParamMappers.GetCount())
        return -1;
    CFilterParamMapper& mapper = item->inputParamMappers[column];
    mapper.scale = 0.0;
    mapper.offset = value;
    mapper.pending = true;
    return GetChildCount() - 1;
}

void CAggregateFilter::SetChildInitAdapter(IAudioInitConfig* adapter)
{
    if (CFilterItem* item = GetLastItemWithFilter())
        item->initAdapter = adapter;
}

void CAggregateFilter::SetBypassFadeTime(double ms)
{
    if (ms == m_bypassFadeTime)
        return;
    m_bypassFadeTime = ms;
    for (const std::unique_ptr<CFilterItem>& item : m_items)
        if (item->bypassManager)
            item->bypassManager->SetFadeTime(ms);
}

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
    m_processInfo = CProcessInfo(info);
    m_adaptInputs = false;
    m_adaptOutputs = false;
}
} // namespace Orvel::Audio::DSP
