#pragma once

// The aggregate filter's object groups by description type: which description
// it copies into, which of its lists hold the group, and which child lists the
// group maps. Private to the composition sources of the filter.

#include "datamodel/processing/AggregateFilter.h"

#include <memory>

namespace Orvel::Audio::DSP
{

namespace AggregateDetail
{

// A copy of a description the aggregate owns.
template <class Own, class Info>
std::unique_ptr<Own> CopyDescription(const Info& info)
{
    auto copy = std::make_unique<Own>();
    copy->CopyFrom(info);
    return copy;
}

// A group with one list each way, in the aggregate and in a child (every group
// but the parameters, which also have a private list each way).
template <class OwnInfo, auto ownList, auto inputList, auto outputList, auto childInputs, auto childOutputs>
struct TOneListGroup
{
    using Own = OwnInfo;
    template <class A>
    static auto& OwnList(A& aggregate)
    {
        return aggregate.*ownList;
    }
    template <class A>
    static auto& List(A& aggregate, int, bool output)
    {
        return output ? aggregate.*outputList : aggregate.*inputList;
    }
    static const auto& ChildList(const IFilter& filter, int, bool output)
    {
        return output ? (filter.*childOutputs)() : (filter.*childInputs)();
    }
};
} // namespace AggregateDetail

template <>
struct CAggregateFilter::TGroup<DataModel::Objects::IConstParamInfo>
{
    using Own = DataModel::Objects::CParamInfo;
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
struct CAggregateFilter::TGroup<DataModel::Objects::IConstStringInfo>
    : AggregateDetail::TOneListGroup<DataModel::Objects::CStringInfo, &CAggregateFilter::m_ownStrings,
                                     &CAggregateFilter::m_inputStrings, &CAggregateFilter::m_outputStrings,
                                     &IFilter::GetInputStrings, &IFilter::GetOutputStrings>
{
};

template <>
struct CAggregateFilter::TGroup<DataModel::Objects::IConstCurveInfo>
    : AggregateDetail::TOneListGroup<DataModel::Objects::CCurveInfo, &CAggregateFilter::m_ownCurves,
                                     &CAggregateFilter::m_inputCurves, &CAggregateFilter::m_outputCurves,
                                     &IFilter::GetInputCurves, &IFilter::GetOutputCurves>
{
};

template <>
struct CAggregateFilter::TGroup<DataModel::Objects::IConstSurfaceInfo>
    : AggregateDetail::TOneListGroup<DataModel::Objects::CSurfaceInfo, &CAggregateFilter::m_ownSurfaces,
                                     &CAggregateFilter::m_inputSurfaces, &CAggregateFilter::m_outputSurfaces,
                                     &IFilter::GetInputSurfaces, &IFilter::GetOutputSurfaces>
{
};

template <>
struct CAggregateFilter::TGroup<DataModel::Objects::IConstCustomPropertyInfo>
    : AggregateDetail::TOneListGroup<DataModel::Objects::CCustomPropertyInfo,
                                     &CAggregateFilter::m_ownProperties, &CAggregateFilter::m_inputProperties,
                                     &CAggregateFilter::m_outputProperties, &IFilter::GetInputProperties,
                                     &IFilter::GetOutputProperties>
{
};

} // namespace Orvel::Audio::DSP
