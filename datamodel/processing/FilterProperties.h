#pragma once

// A processor's input values as one record: six groups (0 parameters, 1
// private parameters, 2 strings, 3 curves, 4 surfaces, 5 custom properties),
// each with one changed flag per value; and the pair of records (block start
// and block end) with per-sample increments that lets a processor glide its
// parameters across a block.
//
// Strings, curves, surfaces and custom properties travel as shared,
// reference-counted items: a slot takes a reference on the item it receives
// and gives back the one it held. Only the reference counts are thread-safe; a
// record itself is used by one thread at a time.
//
// Once sized, the per-block operations (flag tests and clearing, CopyChanged,
// ComputeRamps, CommitBlock) allocate nothing and may run on the audio thread.
// Indices are not checked.

#include "core/base/CollectionViews.h"
#include "core/base/RefCount.h"
#include "core/strings/ValueVector.h"
#include "datamodel/processing/Dirty.h"
#include "datamodel/processing/DynamicParamsValues.h"

namespace Orvel::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Orvel::Math

namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Audio::DSP
{

// Group indices of input records and variations.
enum EFilterInputGroup : int
{
    kInputParams = 0,
    kPrivateInputParams = 1,
    kInputStrings = 2,
    kInputCurves = 3,
    kInputSurfaces = 4,
    kInputProperties = 5,
    kInputGroupCount = 6,
};

using CStringItem = Core::IRefCountItem<const char*>;
using CCurveItem = Core::IRefCountItem<const Math::IFunction&>;
using CSurfaceItem = Core::IRefCountItem<const Math::IBinaryFunction&>;
using CPropertyItem = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

// Vectors of item slots: a slot is null until set; reading a null slot is a
// caller error.
using CStringItems = Core::ValueVector<CStringItem&, Core::RefCountItemPtr<const char*>>;
using CCurveItems = Core::ValueVector<CCurveItem&, Core::RefCountItemPtr<const Math::IFunction&>>;
using CSurfaceItems = Core::ValueVector<CSurfaceItem&, Core::RefCountItemPtr<const Math::IBinaryFunction&>>;
using CPropertyItems =
    Core::ValueVector<CPropertyItem&, Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>>;

using CDirtyFlags = Core::TDynamicCollection<Core::CDirty, Core::IDirty, Core::IVector<Core::IDirty>,
                                             Core::TDynamicVector<Core::CDirty>>;

// New items holding a copy of the text (null reads as "") or a clone of the
// value; the caller holds the one reference and gives it back with Release.
CStringItem* CreateStringItem(const char* text);
CCurveItem* CreateCurveItem(const Math::IFunction& curve);
CSurfaceItem* CreateSurfaceItem(const Math::IBinaryFunction& surface);
CPropertyItem* CreatePropertyItem(const DataModel::Objects::IDynamicPropertyValue& value);

class IConstFilterProperties
{
public:
    virtual const Core::IConstValueVector<double>& GetParamsValues() const = 0;
    virtual const Core::IConstValueVector<double>& GetPrivateParamsValues() const = 0;
    virtual const Core::IConstValueVector<CStringItem&>& GetStringsValues() const = 0;
    virtual const Core::IConstValueVector<CCurveItem&>& GetCurvesValues() const = 0;
    virtual const Core::IConstValueVector<CSurfaceItem&>& GetSurfacesValues() const = 0;
    virtual const Core::IConstValueVector<CPropertyItem&>& GetPropertiesValues() const = 0;
    // The flags of group 0 to 5.
    virtual const Core::IConstVector<Core::IDirty>& GetChanged(int group) const = 0;

    virtual ~IConstFilterProperties() = default;
};

class IFilterProperties : public virtual IConstFilterProperties
{
public:
    using IConstFilterProperties::GetChanged;
    using IConstFilterProperties::GetCurvesValues;
    using IConstFilterProperties::GetParamsValues;
    using IConstFilterProperties::GetPrivateParamsValues;
    using IConstFilterProperties::GetPropertiesValues;
    using IConstFilterProperties::GetStringsValues;
    using IConstFilterProperties::GetSurfacesValues;

    virtual Core::IValueVector<double>& GetParamsValues() = 0;
    virtual Core::IValueVector<double>& GetPrivateParamsValues() = 0;
    virtual Core::IValueVector<CStringItem&>& GetStringsValues() = 0;
    virtual Core::IValueVector<CCurveItem&>& GetCurvesValues() = 0;
    virtual Core::IValueVector<CSurfaceItem&>& GetSurfacesValues() = 0;
    virtual Core::IValueVector<CPropertyItem&>& GetPropertiesValues() = 0;
    virtual Core::IVector<Core::IDirty>& GetChanged(int group) = 0;

    ~IFilterProperties() override = default;
};

// The six input description lists of a processor, borrowed.
struct CFilterInputDescriptions
{
    const Core::IConstVector<DataModel::Objects::IConstParamInfo>& params;
    const Core::IConstVector<DataModel::Objects::IConstParamInfo>& privateParams;
    const Core::IConstVector<DataModel::Objects::IConstStringInfo>& strings;
    const Core::IConstVector<DataModel::Objects::IConstCurveInfo>& curves;
    const Core::IConstVector<DataModel::Objects::IConstSurfaceInfo>& surfaces;
    const Core::IConstVector<DataModel::Objects::IConstCustomPropertyInfo>& properties;

    // The lists of any processor that offers the six input getters.
    template <class Filter>
        requires requires(const Filter& filter) { filter.GetInputProperties(); }
    static CFilterInputDescriptions Of(const Filter& filter)
    {
        return {filter.GetInputParams(),   filter.GetPrivateInputParams(), filter.GetInputStrings(),
                filter.GetInputCurves(),   filter.GetInputSurfaces(),      filter.GetInputProperties()};
    }

    int GetCount(int group) const;
};

template <class Filter>
concept CFilterWithInputs = requires(const Filter& filter) { CFilterInputDescriptions::Of(filter); };

class CFilterProperties : public virtual IFilterProperties, public virtual IConstFilterProperties
{
public:
    // Every group empty.
    CFilterProperties() = default;
    // Copies the values and flags; object slots share the items (one more reference each).
    CFilterProperties(const CFilterProperties& other) = default;
    CFilterProperties& operator=(const CFilterProperties& other) = default;
    ~CFilterProperties() override = default;

    const Core::IConstValueVector<double>& GetParamsValues() const override { return m_params; }
    const Core::IConstValueVector<double>& GetPrivateParamsValues() const override { return m_privateParams; }
    const Core::IConstValueVector<CStringItem&>& GetStringsValues() const override { return m_strings; }
    const Core::IConstValueVector<CCurveItem&>& GetCurvesValues() const override { return m_curves; }
    const Core::IConstValueVector<CSurfaceItem&>& GetSurfacesValues() const override { return m_surfaces; }
    const Core::IConstValueVector<CPropertyItem&>& GetPropertiesValues() const override { return m_properties; }
    const Core::IConstVector<Core::IDirty>& GetChanged(int group) const override { return m_changed[group]; }

    Core::IValueVector<double>& GetParamsValues() override { return m_params; }
    Core::IValueVector<double>& GetPrivateParamsValues() override { return m_privateParams; }
    Core::IValueVector<CStringItem&>& GetStringsValues() override { return m_strings; }
    Core::IValueVector<CCurveItem&>& GetCurvesValues() override { return m_curves; }
    Core::IValueVector<CSurfaceItem&>& GetSurfacesValues() override { return m_surfaces; }
    Core::IValueVector<CPropertyItem&>& GetPropertiesValues() override { return m_properties; }
    Core::IVector<Core::IDirty>& GetChanged(int group) override { return m_changed[group]; }

    // Sets each group's length to the processor's list length. Kept values
    // stay; added parameter values are 0.0, added object slots null, added
    // flags clear. Allocates when a group grows.
    void Resize(const CFilterInputDescriptions& inputs);
    // Sets one group's length without giving storage back: dropped object
    // slots give their items back, added slots are null (0.0 for parameters),
    // added flags clear. Allocates only past the group's capacity, so composers
    // may resize per block.
    void SetGroupCount(int group, int count);
    // Sizes every group and fills it with the descriptions' defaults (new items
    // for the objects); sets every flag.
    void InitFromFilter(const CFilterInputDescriptions& inputs);
    template <CFilterWithInputs Filter>
    void InitFromFilter(const Filter& filter)
    {
        InitFromFilter(CFilterInputDescriptions::Of(filter));
    }

    // For each group and each position below both lengths whose source flag is
    // set: takes the value (or a reference on the source's item) and sets the
    // own flag. True when anything was copied.
    bool CopyChanged(const IConstFilterProperties& source);
    // Gives back every item of the object groups; their slots become null and
    // the lengths stay. Parameter values stay.
    void ReleaseObjectValues();
    void ClearChangedFlags();

    CDynamicParamsValues& GetParams() { return m_params; }
    CDynamicParamsValues& GetPrivateParams() { return m_privateParams; }

private:
    CDynamicParamsValues m_params;
    CDynamicParamsValues m_privateParams;
    CStringItems m_strings;
    CCurveItems m_curves;
    CSurfaceItems m_surfaces;
    CPropertyItems m_properties;
    CDirtyFlags m_changed[kInputGroupCount];
};

// True when any flag of any group (or of the given group) is set.
bool FilterInputsHaveChanges(const IConstFilterProperties& properties);
bool FilterInputsGroupHasChanges(const IConstFilterProperties& properties, int group);
void ClearFilterInputsChangedFlags(CFilterProperties& properties);
// Sets the group lengths to the processor's lists (see CFilterProperties::Resize).
void ResizeFilterInputs(CFilterProperties& properties, const CFilterInputDescriptions& inputs);
template <CFilterWithInputs Filter>
void ResizeFilterInputs(CFilterProperties& properties, const Filter& filter)
{
    ResizeFilterInputs(properties, CFilterInputDescriptions::Of(filter));
}

// A collection of variations; each variation holds one double per object of its group.
using CParamsVariations = Core::TDynamicCollection<CDynamicParamsValues, Core::IConstValueVector<double>,
                                                   Core::IConstVector<Core::IConstValueVector<double>>,
                                                   Core::TDynamicVector<CDynamicParamsValues>>;

class IConstFilterPropertiesVariations
{
public:
    // The values at the start of the block.
    virtual const IConstFilterProperties* GetStartValues() const = 0;
    // The values at the end of the block; its flags say what changes in it.
    virtual const IConstFilterProperties* GetEndValues() const = 0;
    // Groups 0 and 1: at most one variation holding each parameter's increment
    // per sample (0 when it does not change). Groups 2 to 5: at most one
    // variation holding 1 / sampleCount for each object that changes, 0
    // otherwise. Empty when nothing of the group changes.
    virtual const Core::IConstVector<Core::IConstValueVector<double>>& GetVariations(int group) const = 0;

    virtual ~IConstFilterPropertiesVariations() = default;
};

// Block cycle of a host that smooths parameters: changes go into the end
// record with their flags set; at the block start the host clears the start
// record's flags and calls ComputeRamps (or CommitBlock(false) when it does not
// smooth); after processing it calls CommitBlock(true).
class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
    CFilterPropertiesVariations() = default;
    // The copy's start and end designate its own records, in the source's roles.
    CFilterPropertiesVariations(const CFilterPropertiesVariations& other);
    CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations& other);
    ~CFilterPropertiesVariations() override = default;

    const IConstFilterProperties* GetStartValues() const override { return m_start; }
    const IConstFilterProperties* GetEndValues() const override { return m_end; }
    const Core::IConstVector<Core::IConstValueVector<double>>& GetVariations(int group) const override
    {
        return m_variations[group];
    }

    CFilterProperties& GetStartRecord() { return *m_start; }
    CFilterProperties& GetEndRecord() { return *m_end; }

    // Sizes both records to the processor's lists and gives each group room for
    // maxVariations variations of its length, then empties the collections
    // (keeping the room). Allocates.
    void ResizeFor(const CFilterInputDescriptions& inputs, int maxVariations);
    template <CFilterWithInputs Filter>
    void ResizeFor(const Filter& filter, int maxVariations)
    {
        ResizeFor(CFilterInputDescriptions::Of(filter), maxVariations);
    }
    // Both records filled with the defaults, the end record's flags cleared,
    // the collections sized as by ResizeFor.
    void InitFromFilter(const CFilterInputDescriptions& inputs, int maxVariations);
    template <CFilterWithInputs Filter>
    void InitFromFilter(const Filter& filter, int maxVariations)
    {
        InitFromFilter(CFilterInputDescriptions::Of(filter), maxVariations);
    }

    // Fills one variation per group that has a changed value (see
    // GetVariations). A parameter's increment is (end - start) / sampleCount
    // (0 for 0 samples); where maxRise (maxFall) gives a non-zero limit smaller
    // than the rise (fall) per sample, the increment is limited and the end
    // value pulled back to start + sampleCount x increment. Missing vectors,
    // zero limits and parameters past a vector's end are unlimited; private
    // parameters are never limited. True when some parameter was limited (it
    // does not reach its target in this block). Needs maxVariations >= 1.
    bool ComputeRamps(int sampleCount, const Core::IConstValueVector<double>* maxRise,
                      const Core::IConstValueVector<double>* maxFall);
    // Copies the changed end values into the start record, exchanges the two
    // records, clears the new end record's flags (and the new start record's
    // when asked) and empties the variations.
    void CommitBlock(bool clearStartFlags);
    // Removes each group's trailing all-zero variations.
    void TrimVariations();

    // The collection of one group, for composers that map variations.
    CParamsVariations& GetVariationsOf(int group) { return m_variations[group]; }

private:
    bool IsStartA() const { return m_start == &m_recordA; }

    CFilterProperties m_recordA;
    CFilterProperties m_recordB;
    CFilterProperties* m_start = &m_recordA;
    CFilterProperties* m_end = &m_recordB;
    CParamsVariations m_variations[kInputGroupCount];
};

// Gives back the object items of both records.
void ReleaseFilterSlotValueRefs(CFilterPropertiesVariations& variations);

} // namespace Orvel::Audio::DSP
