// The aggregate filter's mapping half: which of the children's inputs and
// outputs it shows as its own, under which descriptions.

#include "datamodel/processing/AggregateFilter.h"

#include "datamodel/description/NamedObjectsFactoryAggregate.h"
#include "datamodel/processing/AggregateFilterGroups.h"
#include "datamodel/processing/AggregateFilterItem.h"
#include "math/functions/Function.h"

#include <algorithm>
#include <string>

namespace Orvel::Audio::DSP
{

using AggregateDetail::CopyDescription;
using AggregateDetail::IsFlagSet;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstCustomPropertyInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

namespace
{
// The published copy of a child description: every field, then the metadata
// (the given one in front of the child's own), then the decorated name.
template <class Own, class Info>
std::unique_ptr<Own> MakePublishedCopy(const Info& info, const char* prefix, const char* suffix,
                                       const Runtime::IClonableNamedObjectsFactory* userData)
{
    std::unique_ptr<Own> copy = CopyDescription<Own>(info);
    if (userData != nullptr)
    {
        // A copy that already carries metadata gets a combined factory, while one without any
        // takes the given factory through SetUserData.
        if (const Runtime::IClonableNamedObjectsFactory* childData = copy->GetUserData())
        {
            // childData points at the metadata the copy holds now, so it is cloned into the new
            // factory before AttachUserData puts that factory in its place.
            auto both = new Runtime::CNamedObjectsFactoryAggregate();
            both->Add(userData->Clone());
            both->Add(childData->Clone());
            copy->AttachUserData(both, true);
        }
        else
            copy->SetUserData(userData);
    }
    // A std::string cannot be built from a null pointer, so a missing prefix starts as an empty
    // string. Prefix "L ", name "Gain" and a null suffix give "L Gain".
    std::string name = prefix != nullptr ? prefix : "";
    name += info.GetName();
    if (suffix != nullptr)
        name += suffix;
    copy->SetName(name.c_str());
    return copy;
}
} // namespace

// Appends one description to the aggregate's list and returns its position there. A ready ownCopy
// wins over info. With neither, the entry refers to the child's own description, so that list has
// to stay valid for as long as the entry is used.
template <class Info>
int CAggregateFilter::AddListEntry(int group, bool output, const Core::IConstVector<Info>& childList,
                                   int column, const Info* info,
                                   std::unique_ptr<typename TGroup<Info>::Own> ownCopy)
{
    if (!ownCopy && info != nullptr)
        ownCopy = CopyDescription<typename TGroup<Info>::Own>(*info);
    auto& list = TGroup<Info>::List(*this, group, output);
    if (ownCopy)
    {
        // The entry stores the index that Add returned and not its own position. The two differ
        // because inputs and outputs share one own list: after two copied inputs, the first copied
        // output has own index 2 but list position 0.
        auto& own = TGroup<Info>::OwnList(*this);
        list.AddItem(own, own.Add(std::move(ownCopy)));
    }
    else
        list.AddItem(childList, column);
    return list.GetCount() - 1;
}

// Records in the child's item which aggregate input feeds the given column. The column is not
// checked here, so the caller must have tested it against the child's list. A column has one slot:
// mapping it again replaces the earlier index, while the list entry made for that index remains.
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
    // Curves and surfaces have no input mapping in the item, so those groups change nothing here.
    default:
        break;
    }
}

// Shows one input of any child as a new aggregate input. With 3 input parameters present, mapping
// column 1 of child 0 appends entry 3, stores 3 in that child's inputParamMappers[1] and returns
// 3.
template <class Info>
int CAggregateFilter::MapInputTo(int group, int child, int column, const Info* info,
                                 std::unique_ptr<typename TGroup<Info>::Own> ownCopy)
{
    CFilterItem* item = GetItemWithFilter(child);
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, false);
    // Checked before the first change, so a refused call returns -1 and leaves the lists and
    // mappers as they were.
    if (column < 0 || column >= childList.GetCount())
        return -1;
    const int index = AddListEntry<Info>(group, false, childList, column, info, std::move(ownCopy));
    SetInputMapping(*item, group, column, index);
    return index;
}

// Adds one value slot for an output just appended to the description list. It has to run once for
// each new output, because values, flags and descriptions are all addressed by the same element
// number.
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
    // Parameter groups have no flag vector and get a null pointer here. For the object groups the
    // new flag is cleared explicitly, so it shows a change only once a later step marks it.
    if (CDirtyFlags* flags = GetOutputFlags(group))
    {
        auto& vector = flags->GetVector();
        vector.SetCount(vector.GetCount() + 1, false);
        vector[vector.GetCount() - 1].Clear();
    }
}

// Null for the parameter groups. The four groups with flags are the same four for which
// ReferToOutputObject can return the child's flags, and TakeOutputObject depends on that match.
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

// Brings one output value up to date and returns the child's flags for that group, which the
// caller tests and clears. Strings are copied, while the other objects are held by address and so
// depend on the child keeping them alive. Without a child item the result is null and the value
// stays as it was. Group and element must be valid, as neither is checked.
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
    {
        // A child marks every text it changes, so an unmarked one would copy the
        // same characters again; until the first refresh after an initialisation
        // every text is copied.
        Core::IVector<Core::IDirty>& flags = child.GetOutputStringsChanged();
        if (!m_outputObjectsRefreshed || IsFlagSet(flags, mapped.childIndex))
            m_outputStringValues.SetAt(element, child.GetOutputStringsValues().GetAt(mapped.childIndex));
        return &flags;
    }
    case kInputCurves:
        // The address is read again on each call, marked or not, so a child that now returns a
        // different object is followed. Surfaces and properties work the same way.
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

// Moves a change mark from the child to the aggregate and tells whether there was one. The value
// is refreshed even when the result is false, and a mark already set on the aggregate is left
// standing.
bool CAggregateFilter::TakeOutputObject(int group, int element)
{
    Core::IVector<Core::IDirty>* childFlags = ReferToOutputObject(group, element);
    const MappedFilterItem& mapped = m_outputItems[group][element];
    if (childFlags == nullptr || !IsFlagSet(*childFlags, mapped.childIndex))
        return false;
    // GetOutputFlags needs no null test here, since child flags were returned and the group
    // therefore has flags of its own.
    GetOutputFlags(group)->GetVector()[element].SetDirty();
    // Clearing the child's mark keeps the next call from reporting the same change again.
    childFlags->GetAt(mapped.childIndex).Clear();
    return true;
}

// Shows one output of the last child as a new aggregate output. Only the last child can be
// reached, so outputs must be mapped before another child is added. A missing child or a column
// out of range gives -1 with nothing changed.
template <class Info>
int CAggregateFilter::MapOutputTo(int group, int column, const Info* info,
                                  std::unique_ptr<typename TGroup<Info>::Own> ownCopy)
{
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, true);
    if (column < 0 || column >= childList.GetCount())
        return -1;
    const int element = AddListEntry<Info>(group, true, childList, column, info, std::move(ownCopy));

    // Entry number element in this table names the child and column behind output number element,
    // so the table grows in step with the description list.
    auto& items = m_outputItems[group];
    items.SetCount(element + 1, false);
    items[element] = {GetChildCount() - 1, column};
    // The slot and its flag must exist before TakeOutputObject writes to them.
    GrowOutputValues(group);
    // The comparison relies on both parameter groups being numbered below kInputStrings. Taking an
    // object at once gives its slot a value right after mapping, without waiting for a refresh.
    if (group >= kInputStrings)
        TakeOutputObject(group, element);
    return element;
}

// Publishes one column of the last child, or all of them when onlyColumn is negative. Returns the
// aggregate index of the last one published, or -1 if there was none.
template <class Info>
int CAggregateFilter::PublishColumns(int group, bool output, const char* prefix, const char* suffix,
                                     const Runtime::IClonableNamedObjectsFactory* userData, int onlyColumn)
{
    using Own = typename TGroup<Info>::Own;
    CFilterItem* item = GetLastItemWithFilter();
    if (item == nullptr)
        return -1;
    const Core::IConstVector<Info>& childList =
        TGroup<Info>::ChildList(*item->filter.GetObject(), group, output);
    // Any one decoration calls for a copy. Without them the copy stays null and AddListEntry
    // refers to the child's description directly.
    const bool decorate = prefix != nullptr || suffix != nullptr || userData != nullptr;
    const int first = onlyColumn >= 0 ? onlyColumn : 0;
    // For a list of 3, onlyColumn 1 gives the range 1 to 2 and publishes one column; onlyColumn 5
    // gives 5 to 3, so the loop does not run and the result is -1.
    const int end = onlyColumn >= 0 ? std::min(onlyColumn + 1, childList.GetCount()) : childList.GetCount();
    int last = -1;
    for (int column = first; column < end; ++column)
    {
        std::unique_ptr<Own> copy;
        if (decorate)
            copy = MakePublishedCopy<Own>(childList.GetAt(column), prefix, suffix, userData);
        last = output ? MapOutputTo<Info>(group, column, nullptr, std::move(copy))
                      : MapInputTo<Info>(group, GetChildCount() - 1, column, nullptr, std::move(copy));
    }
    return last;
}

// Each group is published independently: an empty one yields -1, which is ignored, and the rest
// still follow. Input curves and surfaces are not among them.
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

// New entries go to the end of the list, so the result also locates the first one. Publishing 3
// columns after 2 existing inputs returns 4, and the columns are inputs 2 to 4.
int CAggregateFilter::PublishInputParams(const char* prefix, const char* suffix,
                                         const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishColumns<IConstParamInfo>(kInputParams, false, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishPrivateInputParams(const char* prefix, const char* suffix,
                                                const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishColumns<IConstParamInfo>(kPrivateInputParams, false, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishInputStrings(const char* prefix, const char* suffix,
                                          const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishColumns<IConstStringInfo>(kInputStrings, false, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishInputProperties(const char* prefix, const char* suffix,
                                             const Runtime::IClonableNamedObjectsFactory* userData)
{
    return PublishColumns<IConstCustomPropertyInfo>(kInputProperties, false, prefix, suffix, userData, -1);
}

int CAggregateFilter::PublishInputParam(int column, const char* prefix, const char* suffix,
                                        const Runtime::IClonableNamedObjectsFactory* userData)
{
    CFilterItem* item = GetLastItemWithFilter();
    // The negative test matters beyond the range: PublishColumns would read a negative column as a
    // request for the whole list.
    if (item == nullptr || column < 0 || column >= item->filter.GetObject()->GetInputParams().GetCount())
        return -1;
    return PublishColumns<IConstParamInfo>(kInputParams, false, prefix, suffix, userData, column);
}

// Outputs use the same group numbers as inputs. The true argument is what selects the output lists
// on both the aggregate and the child.
int CAggregateFilter::PublishOutputParams(const char* prefix, const char* suffix)
{
    return PublishColumns<IConstParamInfo>(kInputParams, true, prefix, suffix, nullptr, -1);
}

int CAggregateFilter::PublishPrivateOutputParams(const char* prefix, const char* suffix)
{
    return PublishColumns<IConstParamInfo>(kPrivateInputParams, true, prefix, suffix, nullptr, -1);
}

int CAggregateFilter::PublishOutputStrings(const char* prefix, const char* suffix)
{
    return PublishColumns<IConstStringInfo>(kInputStrings, true, prefix, suffix, nullptr, -1);
}

int CAggregateFilter::PublishOutputCurves(const char* prefix, const char* suffix)
{
    return PublishColumns<IConstCurveInfo>(kInputCurves, true, prefix, suffix, nullptr, -1);
}

int CAggregateFilter::PublishOutputSurfaces(const char* prefix, const char* suffix)
{
    return PublishColumns<IConstSurfaceInfo>(kInputSurfaces, true, prefix, suffix, nullptr, -1);
}

int CAggregateFilter::PublishOutputProperties(const char* prefix, const char* suffix)
{
    return PublishColumns<IConstCustomPropertyInfo>(kInputProperties, true, prefix, suffix, nullptr, -1);
}

// A null info shows the child's own description; otherwise info is copied and need not outlive the
// call. Unlike the output methods, this one can address an earlier child.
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

// Adds an input without setting a mapper in any child, so the new value feeds no child through
// this call.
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

// Adds an output curve that comes from the aggregate and not from a child. It repeats the steps of
// MapOutputTo, with its own source for the value and the mark.
int CAggregateFilter::AddOwnOutputCurve(const IConstCurveInfo& info)
{
    const int own = m_ownCurves.Add(CopyDescription<CCurveInfo>(info));
    m_outputCurves.AddItem(m_ownCurves, own);
    const int element = m_outputCurves.GetCount() - 1;
    auto& items = m_outputItems[kInputCurves];
    items.SetCount(element + 1, false);
    // The -1 for the child marks the element as the aggregate's own, which SetOwnOutputCurve
    // checks, and keeps the table aligned with the list.
    items[element] = {-1, -1};
    GrowOutputValues(kInputCurves);
    // The default curve is taken from the stored copy and not from info, so the pointer does not
    // depend on the caller's description.
    m_outputCurveValues.GetVector()[element] = &m_ownCurves.GetAt(own).GetDefaultCurve();
    // No child flag exists to take over, so the first value is marked as changed here.
    m_outputCurvesChanged.GetVector()[element].SetDirty();
    return element;
}

bool CAggregateFilter::SetOwnOutputCurve(int element, const Math::IFunction& curve)
{
    const auto& items = m_outputItems[kInputCurves];
    // Elements mapped from a child are refused, since their value is taken from that child. The
    // range tests come first because the table is indexed last.
    if (element < 0 || element >= items.GetCount() || items[element].child != -1)
        return false;
    // Only the address is stored, so the caller must keep the curve alive while it is the output.
    // Passing the same curve again still marks a change, which lets a curve edited in place be
    // announced.
    m_outputCurveValues.GetVector()[element] = &curve;
    m_outputCurvesChanged.GetVector()[element].SetDirty();
    return true;
}

} // namespace Orvel::Audio::DSP
