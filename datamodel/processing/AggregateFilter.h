#pragma once

// The base of every processor made of other processors (chains, parallel
// branches, the products' top-level processors). It owns a list of children,
// builds its own twelve object lists from theirs, routes its inputs to each
// child through per-child mapping tables and optional cross-faded bypass
// switches, gathers the children's outputs and changed flags, and forwards
// initialisation, reset, suspension and restart. The audio path (Process,
// ProcessSilentInput, latency, tail, Clone) is the derived class's: it calls
// ProcessFilterItem / ProcessFilterItemSilent and MapChildVariations.
//
// Building (AddFilter, then Publish... / Map... for the child just added) runs
// on the constructing thread before the aggregate is handed to a host; every
// building operation that needs a child returns -1 and changes nothing when
// there is none, the index is bad or the item holds no processor.
//
// Run time: Init while processing is stopped; UpdateInputs, the derived
// processing, the output updates, Reset, KeepsTailWhenBypassed and
// IsProcessingRequired on the audio thread, one call at a time. No lock. Once
// every list has been used at its full length nothing allocates per block,
// except copies of output strings that grow.

#include "core/strings/CharString.h"
#include "core/base/CollectionViews.h"
#include "core/base/Ownership.h"
#include "core/strings/ValueVector.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterBypassManager.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/ProcessInfo.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::DSP
{

// How a child input parameter is fed: child value = aggregate value x scale +
// offset; an unmapped parameter (index -1) holds offset.
struct CFilterParamMapper
{
    std::int32_t index = -1;
    double scale = 1.0;
    double offset = 0.0;
    // The mapping changed: the child value is pushed as changed once.
    bool pending = false;
};

struct CFilterStringMapper
{
    // Aggregate input string; -1 = unmapped (the child keeps its default).
    std::int32_t index = -1;
    std::int64_t reserved = 0;
    bool pending = false;
};

// Which child output feeds an aggregate output: child -1 = an output of the aggregate's own.
struct MappedFilterItem
{
    std::int32_t child = 0;
    std::int32_t childIndex = 0;
};

// Tells whether a value of a bypass parameter means "on" (processing).
using CBypassSwitchTest = bool (*)(double value);

// The descriptions an aggregate owns itself (copies under new names, bypass
// switches, added objects); element addresses never change.
template <class C, class I>
class TOwnedDescriptions : public virtual Core::IConstVector<I>
{
public:
    TOwnedDescriptions() = default;
    TOwnedDescriptions(const TOwnedDescriptions& other)
    {
        m_items.reserve(other.m_items.size());
        for (const std::unique_ptr<C>& item : other.m_items)
            m_items.push_back(std::make_unique<C>(*item));
    }
    TOwnedDescriptions& operator=(const TOwnedDescriptions&) = delete;

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    const I& GetAt(int index) const override { return *m_items[static_cast<std::size_t>(index)]; }
    C& GetOwned(int index) { return *m_items[static_cast<std::size_t>(index)]; }

    // Appends and returns the new element's index.
    int Add(std::unique_ptr<C> item)
    {
        m_items.push_back(std::move(item));
        return GetCount() - 1;
    }
    void Reserve(int count) { m_items.reserve(static_cast<std::size_t>(count)); }

private:
    std::vector<std::unique_ptr<C>> m_items;
};

class CAggregateFilter : public virtual IFilter
{
public:
    ~CAggregateFilter() override;
    CAggregateFilter& operator=(const CAggregateFilter&) = delete;

    // Building ---------------------------------------------------------------------

    // Appends a child (null: an item without processor), owned when `owned`;
    // returns its index. Its parameters start unmapped at their defaults.
    // While the process description was never set, the main configuration's
    // channel counts grow to the widest child's.
    int AddFilter(IFilter* filter, bool owned);

    // Publishes every object of the last child, in the order input parameters,
    // private input parameters, input strings, input properties, then the six
    // output groups. Names become prefix + child name + suffix (null adds
    // nothing); without prefix and suffix the child's own descriptions are shown.
    void PublishAll(const char* prefix = nullptr, const char* suffix = nullptr);
    // Each returns the last aggregate index used (-1 when nothing was published).
    // With user data the published copies carry a clone of it, in front of the
    // child's own metadata when the child's description has some.
    int PublishInputParams(const char* prefix = nullptr, const char* suffix = nullptr,
                           const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    int PublishPrivateInputParams(const char* prefix = nullptr, const char* suffix = nullptr,
                                  const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    int PublishInputStrings(const char* prefix = nullptr, const char* suffix = nullptr,
                            const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    int PublishInputProperties(const char* prefix = nullptr, const char* suffix = nullptr,
                               const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    int PublishOutputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    int PublishPrivateOutputParams(const char* prefix = nullptr, const char* suffix = nullptr);
    int PublishOutputStrings(const char* prefix = nullptr, const char* suffix = nullptr);
    int PublishOutputCurves(const char* prefix = nullptr, const char* suffix = nullptr);
    int PublishOutputSurfaces(const char* prefix = nullptr, const char* suffix = nullptr);
    int PublishOutputProperties(const char* prefix = nullptr, const char* suffix = nullptr);
    // One input parameter of the last child; -1 when column is not below its count.
    int PublishInputParam(int column, const char* prefix = nullptr, const char* suffix = nullptr,
                          const Runtime::IClonableNamedObjectsFactory* userData = nullptr);

    // Append one aggregate input that feeds input `column` of `child` one to
    // one; described by a copy of info, or by the child's own description when
    // info is null. Return the new aggregate index.
    int MapInputParam(int child, int column, const DataModel::Objects::IConstParamInfo* info);
    int MapPrivateInputParam(int child, int column, const DataModel::Objects::IConstParamInfo* info);
    int MapInputString(int child, int column, const DataModel::Objects::IConstStringInfo* info);
    int MapInputProperty(int child, int column, const DataModel::Objects::IConstCustomPropertyInfo* info);

    // Append one aggregate output fed by output `column` of the last child
    // (description as above). A child flag already set moves to the aggregate.
    int MapOutputParam(int column, const DataModel::Objects::IConstParamInfo* info);
    int MapPrivateOutputParam(int column, const DataModel::Objects::IConstParamInfo* info);
    int MapOutputString(int column, const DataModel::Objects::IConstStringInfo* info);
    int MapOutputCurve(int column, const DataModel::Objects::IConstCurveInfo* info);
    int MapOutputSurface(int column, const DataModel::Objects::IConstSurfaceInfo* info);
    int MapOutputProperty(int column, const DataModel::Objects::IConstCustomPropertyInfo* info);

    // Inputs and outputs of the aggregate's own, fed to or from no child.
    int AddOwnInputParam(const DataModel::Objects::IConstParamInfo& info);
    int AddOwnInputProperty(const DataModel::Objects::IConstCustomPropertyInfo& info);
    // Its value is the copy's default curve; its flag starts set.
    int AddOwnOutputCurve(const DataModel::Objects::IConstCurveInfo& info);

    // Gives the last child an "Off;On" switch parameter (boolean, 0 to 1) and a
    // bypass manager; -1 when it already has a switch.
    int AddBypassParam(const char* name, bool defaultOn,
                       const Runtime::IClonableNamedObjectsFactory* userData = nullptr);
    // Makes aggregate input parameter `index` the last child's switch; `isOn`
    // replaces the test "value >= 0.5" (NaN is off). Nothing when it has one.
    void SetBypassParam(int index, CBypassSwitchTest isOn = nullptr);
    // Gives the last child a bypass manager (when missing) and sets it bypassed;
    // the composer drives it from then on.
    void EnableBypassManager();
    // The last child's input parameter `column` gets {index, scale, offset};
    // returns index.
    int MapInput(int column, int index, double scale = 1.0, double offset = 0.0);
    // The last child's input parameter `column` receives `value` whatever the
    // aggregate value; returns the child index.
    int SetInputConstant(int column, double value);
    // Not owned; shared by clones.
    void SetChildInitAdapter(IAudioInitConfig* adapter);
    // Fade of every child bypass manager, in ms (default 20).
    void SetBypassFadeTime(double ms);
    void ReserveOwnParams(int count);

    // Aggregate's own virtual operations ---------------------------------------------

    virtual void SetProductInfo(const IConstFilterProductInfo& info);
    // Copies every configuration; from then on AddFilter leaves the channel counts alone.
    virtual void SetProcessInfo(const IProcessInfo& info);
    // Builds a child's input record from the aggregate's (switching its bypass
    // manager on the way); true when any destination flag is set. Object values
    // are shared, not copied.
    virtual bool MapChildInputs(int child, const IConstFilterProperties& source,
                                CFilterProperties& destination);
    // The child's block variations: mapped start and end records, parameter
    // increments x scale (never the offset); true when the child has anything to take.
    virtual bool MapChildVariations(int child, const IConstFilterPropertiesVariations& source,
                                    CFilterPropertiesVariations& destination);
    virtual bool IsChildActive(int child) const;
    virtual bool HasOwnOutputObjectChanges() const;
    // Channel counts and configuration of the child's Init.
    virtual void PrepareChildInitConfig(CFilterInitConfig& config, int child);
    // Called at the end of every UpdateInputs that had a set flag.
    virtual void OnInputsUpdated(const IConstFilterProperties& inputs);

    // IFilter -------------------------------------------------------------------

    const IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    const CParamInfos& GetInputParams() const override { return m_inputParams; }
    const CParamInfos& GetPrivateInputParams() const override { return m_privateInputParams; }
    const CStringInfos& GetInputStrings() const override { return m_inputStrings; }
    // Always empty: children take their input curves and surfaces from their defaults.
    const CCurveInfos& GetInputCurves() const override { return m_inputCurves; }
    const CSurfaceInfos& GetInputSurfaces() const override { return m_inputSurfaces; }
    const CPropertyInfos& GetInputProperties() const override { return m_inputProperties; }
    void UpdateInputs(const IConstFilterProperties& inputs) override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const IIOConfiguration& GetCurrentIOConfiguration() const override;
    bool IsProcessingRequired(const CAudioBlock& block) const override;
    void SetSuspended(bool suspended) override;
    void Reset() override;
    bool IsExtendedModeSupported() const override { return false; }
    // Recorded only; children are not told.
    void SetBypassed(bool bypassed) override { m_bypassedByHost = bypassed; }
    bool KeepsTailWhenBypassed() const override;
    bool PassesMIDIWhenBypassed() const override;
    // False: a composer that cross-fades its children (the parallel filter) answers for them.
    bool IsTransitionActive() const override { return false; }
    bool IsReady() const override { return false; }
    void Restart(std::int32_t mode) override;
    void* GetMIDIOutput() override { return nullptr; }
    void OnIdle() override {}
    void OnEditorChanged() override {}
    void* GetExtension() override { return nullptr; }
    // The first call after Init copies every output; later calls copy only from
    // active children that report a change.
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    bool UpdateOutputParams() override;
    bool UpdateOutputObjects() override;

    const CParamInfos& GetOutputParams() const override { return m_outputParams; }
    const Core::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputValues; }
    const CParamInfos& GetPrivateOutputParams() const override { return m_privateOutputParams; }
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return m_privateOutputValues;
    }
    const CStringInfos& GetOutputStrings() const override { return m_outputStrings; }
    const Core::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return m_outputStringValues;
    }
    Core::IVector<Core::IDirty>& GetOutputStringsChanged() const override { return m_outputStringsChanged; }
    const CCurveInfos& GetOutputCurves() const override { return m_outputCurves; }
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_outputCurveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_outputCurvesChanged; }
    const CSurfaceInfos& GetOutputSurfaces() const override { return m_outputSurfaces; }
    const Core::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override
    {
        return m_outputSurfaceValues;
    }
    Core::IVector<Core::IDirty>& GetOutputSurfacesChanged() const override { return m_outputSurfacesChanged; }
    const CPropertyInfos& GetOutputProperties() const override { return m_outputProperties; }
    const Core::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputPropertiesValues() const override
    {
        return m_outputPropertyValues;
    }
    Core::IVector<Core::IDirty>& GetOutputPropertiesChanged() const override
    {
        return m_outputPropertiesChanged;
    }
    void* GetSideChainInfo() override { return nullptr; }
    std::int32_t GetDefaultIOConfigurationIndex() const override { return -1; }

    // Children ------------------------------------------------------------------

    int GetChildCount() const { return static_cast<int>(m_items.size()); }
    // Null for a bad index or an item without processor.
    IFilter* GetChild(int child) const;
    // Null when the child has none.
    CFilterBypassManager* GetChildBypassManager(int child) const;
    // The last switch state computed from the child's bypass parameter.
    bool IsChildBypassed(int child) const;
    int GetChildInputChannels(int child) const;
    int GetChildOutputChannels(int child) const;
    bool IsBypassedByHost() const { return m_bypassedByHost; }
    double GetBypassFadeTime() const { return m_bypassFadeTime; }

protected:
    CAggregateFilter();
    // A deep copy for the derived classes' Clone: children cloned and owned,
    // lists pointing into the copy's children and collections, init adapters shared.
    CAggregateFilter(const CAggregateFilter& other);

    // The child's block through its bypass manager when it has one.
    void ProcessFilterItem(int child, CAudioBlock& block);
    bool ProcessFilterItemSilent(int child, CAudioBlock& block);
    // The latency the child's bypass manager reports, else the child's own; 0 without processor.
    int GetFilterItemLatency(int child) const;

    // Shows `curve` as own output curve `element` (an index AddOwnOutputCurve
    // returned) and flags it changed. Not owned: the curve must stay alive and
    // unchanged while shown. False, changing nothing, for an element that is
    // not an own curve.
    bool SetOwnOutputCurve(int element, const Math::IFunction& curve);

    CFilterProperties& GetScratchInputs() { return m_scratchInputs; }
    CFilterPropertiesVariations& GetScratchVariations() { return m_scratchVariations; }
    int GetInputChannels() const { return m_inputChannels; }
    int GetOutputChannels() const { return m_outputChannels; }
    double GetSampleRate() const { return m_sampleRate; }

private:
    struct CFilterItem;
    template <class Info>
    using TInfoMapper = Core::TConstVectorMapper<Info, Core::IConstVector<Info>>;
    using CParamInfoMapper = TInfoMapper<DataModel::Objects::IConstParamInfo>;

    // Types, lists and child getters of one object group, by description type.
    template <class Info>
    struct TGroup;

    CFilterItem* GetLastItemWithFilter() const;
    CFilterItem* GetItemWithFilter(int child) const;
    void GrowScratch(const IFilter& filter);
    void AddBypassManager(CFilterItem& item);

    // Maps the last child's inputs or outputs of the group (one column when
    // `onlyColumn` is not negative), decorated copies when asked.
    template <class Info>
    int PublishColumns(int group, bool output, const char* prefix, const char* suffix,
                       const Runtime::IClonableNamedObjectsFactory* userData, int onlyColumn);
    template <class Info>
    int MapInputTo(int group, int child, int column, const Info* info,
                   std::unique_ptr<typename TGroup<Info>::Own> ownCopy);
    template <class Info>
    int MapOutputTo(int group, int column, const Info* info,
                    std::unique_ptr<typename TGroup<Info>::Own> ownCopy);
    // Appends to the group's list the own copy (made from `info` when none is
    // given) or else the child's column; the new entry's index.
    template <class Info>
    int AddListEntry(int group, bool output, const Core::IConstVector<Info>& childList, int column,
                     const Info* info, std::unique_ptr<typename TGroup<Info>::Own> ownCopy);
    template <class Info>
    void RemapList(const CAggregateFilter& other, int group, bool output);

    void SetInputMapping(CFilterItem& item, int group, int column, int index);
    // Takes the value of output `element` of group 2 to 5 from its child; the
    // child's flags of that group (null for an output of the aggregate's own).
    Core::IVector<Core::IDirty>* ReferToOutputObject(int group, int element);
    // Takes the value of output `element` of group 2 to 5 from its child and
    // moves the child's set flag to the aggregate; true when a flag moved.
    bool TakeOutputObject(int group, int element);
    void GrowOutputValues(int group);
    CDirtyFlags* GetOutputFlags(int group) const;

    bool RefreshChildren(bool (IFilter::*update)(), bool CFilterItem::*changed, bool CFilterItem::*has,
                         bool refreshed);
    bool ShouldCopyFrom(int child, bool CFilterItem::*changed, bool refreshed) const;

    std::vector<std::unique_ptr<CFilterItem>> m_items;
    CFilterProperties m_scratchInputs;
    CFilterPropertiesVariations m_scratchVariations;
    bool m_bypassedByHost = false;
    double m_bypassFadeTime = 20.0;

    TOwnedDescriptions<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> m_ownParams;
    TOwnedDescriptions<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> m_ownStrings;
    TOwnedDescriptions<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> m_ownCurves;
    TOwnedDescriptions<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> m_ownSurfaces;
    TOwnedDescriptions<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
        m_ownProperties;

    std::int32_t m_ioConfigurationIndex = -1;
    CFilterProductInfo m_productInfo;

    CParamInfoMapper m_inputParams;
    CParamInfoMapper m_privateInputParams;
    TInfoMapper<DataModel::Objects::IConstStringInfo> m_inputStrings;
    TInfoMapper<DataModel::Objects::IConstCurveInfo> m_inputCurves;
    TInfoMapper<DataModel::Objects::IConstSurfaceInfo> m_inputSurfaces;
    TInfoMapper<DataModel::Objects::IConstCustomPropertyInfo> m_inputProperties;

    CParamInfoMapper m_outputParams;
    CParamInfoMapper m_privateOutputParams;
    TInfoMapper<DataModel::Objects::IConstStringInfo> m_outputStrings;
    TInfoMapper<DataModel::Objects::IConstCurveInfo> m_outputCurves;
    TInfoMapper<DataModel::Objects::IConstSurfaceInfo> m_outputSurfaces;
    TInfoMapper<DataModel::Objects::IConstCustomPropertyInfo> m_outputProperties;
    // Per output group (0 parameters, 1 private parameters, 2 strings, 3
    // curves, 4 surfaces, 5 properties): the child output feeding each element.
    Core::TDynamicVector<MappedFilterItem> m_outputItems[kInputGroupCount];

    CProcessInfo m_processInfo;
    bool m_adaptInputs = true;
    bool m_adaptOutputs = true;

    CDynamicParamsValues m_privateOutputValues;
    CDynamicParamsValues m_outputValues;
    Core::ValueVector<const char*, Core::CCharString> m_outputStringValues;
    Core::TPointersValueVector<const Math::IFunction> m_outputCurveValues;
    Core::TPointersValueVector<const Math::IBinaryFunction> m_outputSurfaceValues;
    Core::TPointersValueVector<const DataModel::Objects::IDynamicPropertyValue> m_outputPropertyValues;
    mutable CDirtyFlags m_outputStringsChanged;
    mutable CDirtyFlags m_outputCurvesChanged;
    mutable CDirtyFlags m_outputSurfacesChanged;
    mutable CDirtyFlags m_outputPropertiesChanged;

    std::int32_t m_inputChannels = 0;
    std::int32_t m_outputChannels = 0;
    double m_sampleRate = 0.0;
    bool m_outputParamsRefreshed = false;
    bool m_outputObjectsRefreshed = false;
};

} // namespace Orvel::Audio::DSP
