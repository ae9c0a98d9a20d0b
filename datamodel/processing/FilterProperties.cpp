/*
 * Keeps two records of input values and turns flagged differences between them into per-sample
 * increments. Input descriptions size the records and supply defaults; later edits reach the end
 * record with their changed flags set. Those flags then steer everything: ComputeRamps builds
 * increments for flagged positions, and CommitBlock copies just those positions before it swaps
 * the records' roles. The end record's flags must therefore survive until the commit, or the two
 * records would drift apart. Object values move between records as shared items, so a copy changes
 * reference counts and clones nothing.
 */
#include "datamodel/processing/FilterProperties.h"

#include "core/strings/RefCountString.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/functions/Function.h"

#include <algorithm>
#include <utility>

namespace Orvel::Audio::DSP
{

using DataModel::Objects::IDynamicPropertyValue;
using Math::IBinaryFunction;
using Math::IFunction;

namespace
{
// Flags below the old length keep their state; positions beyond it start clear. Going from 6 flags
// to 2 and back to 6 clears positions 2 to 5, so a change flagged before the shrink cannot
// reappear.
void ResizeFlags(CDirtyFlags& flags, int count)
{
    // Read before SetCount, because afterwards the old length is gone and the added positions
    // could not be told from the kept ones.
    const int oldCount = flags.GetCount();
    flags.GetVector().SetCount(count, false);
    // Slots kept from an earlier, longer size may still hold set flags.
    for (int i = oldCount; i < flags.GetCount(); ++i)
        flags.GetVector()[i].Clear();
}

void SetAllFlags(CDirtyFlags& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.GetVector()[i].SetDirty();
}

void ClearFlags(CDirtyFlags& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.GetVector()[i].Clear();
}

bool AnyFlagSet(const Core::IConstVector<Core::IDirty>& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        if (flags.GetAt(i).IsDirty())
            return true;
    return false;
}

bool IsSet(const Core::IConstVector<Core::IDirty>& flags, int index)
{
    return flags.GetAt(index).IsDirty();
}

// Fills every slot with a new item made from the description's default; the
// slot takes its own reference and the creator's is given back.
template <class Items, class Infos, class Make>
void FillItems(Items& items, const Infos& infos, Make make)
{
    items.SetCount(infos.GetCount());
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        auto* item = make(infos.GetAt(i));
        items.SetAt(i, *item);
        // The count goes 1 on creation, 2 once the slot holds the item, and back to 1 here.
        // Releasing before SetAt would destroy the item before the slot could take it.
        item->Release();
    }
}

// Writes null through the underlying vector because SetAt takes an item by reference and cannot
// express an empty slot. The changed flags are not touched, so a flagged slot has to be refilled
// before anything copies it.
template <class Items>
void ReleaseItems(Items& items)
{
    for (int i = 0; i < items.GetCount(); ++i)
        items.GetVector()[i] = nullptr;
}

// Reads a source slot only when its flag is set, so unflagged source slots may be null. The target
// flag is set but never cleared here, which lets changes from several sources accumulate.
template <class Items, class SourceItems>
bool CopyChangedItems(Items& target, CDirtyFlags& targetFlags, const SourceItems& source,
                      const Core::IConstVector<Core::IDirty>& sourceFlags)
{
    bool copied = false;
    // The shortest of the four lengths bounds the loop, since element access is not checked. With
    // 5 target slots and 3 source slots, positions 3 and 4 keep their values and flags.
    const int count = std::min({target.GetCount(), targetFlags.GetCount(), source.GetCount(), sourceFlags.GetCount()});
    for (int i = 0; i < count; ++i)
    {
        if (!IsSet(sourceFlags, i))
            continue;
        target.SetAt(i, source.GetAt(i));
        targetFlags.GetVector()[i].SetDirty();
        copied = true;
    }
    return copied;
}

// Copies the values whose flag is set (items by reference).
template <class T>
void CopyWhereSet(Core::IValueVector<T>& target, const Core::IConstValueVector<T>& source,
                  const Core::IConstVector<Core::IDirty>& flags)
{
    const int count = std::min({target.GetCount(), source.GetCount(), flags.GetCount()});
    for (int i = 0; i < count; ++i)
        if (IsSet(flags, i))
            target.SetAt(i, source.GetAt(i));
}
} // namespace

CStringItem* CreateStringItem(const char* text)
{
    return new Core::MTRefCountItem<const char*, Core::CCharString>(text);
}

// The item keeps its own clone, so the caller's curve may change or go away while records that
// share the item still read the same shape. Surfaces and custom properties work the same way.
CCurveItem* CreateCurveItem(const IFunction& curve)
{
    return new Core::MTRefCountItem<const IFunction&, Core::OwnedPtr<IFunction>>(curve.Clone());
}

CSurfaceItem* CreateSurfaceItem(const IBinaryFunction& surface)
{
    return new Core::MTRefCountItem<const IBinaryFunction&, Core::OwnedPtr<IBinaryFunction>>(surface.Clone());
}

CPropertyItem* CreatePropertyItem(const IDynamicPropertyValue& value)
{
    return new Core::MTRefCountItem<const IDynamicPropertyValue&, Core::OwnedPtr<IDynamicPropertyValue>>(
        value.Clone());
}

// A group number outside 0 to 5 yields 0 rather than an error.
int CFilterInputDescriptions::GetCount(int group) const
{
    switch (group)
    {
    case kInputParams:
        return params.GetCount();
    case kPrivateInputParams:
        return privateParams.GetCount();
    case kInputStrings:
        return strings.GetCount();
    case kInputCurves:
        return curves.GetCount();
    case kInputSurfaces:
        return surfaces.GetCount();
    case kInputProperties:
        return properties.GetCount();
    default:
        return 0;
    }
}

// Records ---------------------------------------------------------------------

void CFilterProperties::Resize(const CFilterInputDescriptions& inputs)
{
    m_params.SetCount(inputs.params.GetCount());
    m_privateParams.SetCount(inputs.privateParams.GetCount());
    m_strings.SetCount(inputs.strings.GetCount());
    m_curves.SetCount(inputs.curves.GetCount());
    m_surfaces.SetCount(inputs.surfaces.GetCount());
    m_properties.SetCount(inputs.properties.GetCount());
    // Keeps each flag vector as long as its value vector. ComputeRamps loops over the flag count
    // and reads the values at the same index without a check, so it depends on this.
    for (int group = 0; group < kInputGroupCount; ++group)
        ResizeFlags(m_changed[group], inputs.GetCount(group));
}

namespace
{
template <class Items>
void SetItemsCount(Items& items, int count)
{
    auto& slots = items.GetVector();
    // Empties the slots about to be cut off while they can still be indexed; otherwise they could
    // hold their references beyond the new length. Shrinking from 5 to 3 clears slots 3 and 4;
    // when growing, this loop does not run.
    for (int i = count; i < slots.GetCount(); ++i)
        slots[i] = nullptr;
    const int oldCount = slots.GetCount();
    slots.SetCount(count, false);
    // Slots kept within the capacity may still hold items of an earlier, longer size.
    for (int i = oldCount; i < slots.GetCount(); ++i)
        slots[i] = nullptr;
}
} // namespace

void CFilterProperties::SetGroupCount(int group, int count)
{
    switch (group)
    {
    case kInputParams:
        m_params.SetCount(count);
        break;
    case kPrivateInputParams:
        m_privateParams.SetCount(count);
        break;
    case kInputStrings:
        SetItemsCount(m_strings, count);
        break;
    case kInputCurves:
        SetItemsCount(m_curves, count);
        break;
    case kInputSurfaces:
        SetItemsCount(m_surfaces, count);
        break;
    case kInputProperties:
        SetItemsCount(m_properties, count);
        break;
    default:
        // Returns before the flags are resized, since an unknown group would index past the end of
        // m_changed.
        return;
    }
    ResizeFlags(m_changed[group], count);
}

// Resize comes first because the parameter loops write into existing positions. Setting all flags
// at the end makes every default count as a change for whoever reads the record next.
void CFilterProperties::InitFromFilter(const CFilterInputDescriptions& inputs)
{
    Resize(inputs);
    for (int i = 0; i < inputs.params.GetCount(); ++i)
        m_params.SetAt(i, inputs.params.GetAt(i).GetDefault());
    for (int i = 0; i < inputs.privateParams.GetCount(); ++i)
        m_privateParams.SetAt(i, inputs.privateParams.GetAt(i).GetDefault());
    FillItems(m_strings, inputs.strings,
              [](const DataModel::Objects::IConstStringInfo& info) { return CreateStringItem(info.GetDefault()); });
    FillItems(m_curves, inputs.curves, [](const DataModel::Objects::IConstCurveInfo& info) {
        return CreateCurveItem(info.GetDefaultCurve());
    });
    FillItems(m_surfaces, inputs.surfaces, [](const DataModel::Objects::IConstSurfaceInfo& info) {
        return CreateSurfaceItem(info.GetDefaultSurface());
    });
    FillItems(m_properties, inputs.properties, [](const DataModel::Objects::IConstCustomPropertyInfo& info) {
        return CreatePropertyItem(info.GetDefaultValue());
    });
    for (CDirtyFlags& flags : m_changed)
        SetAllFlags(flags);
}

bool CFilterProperties::CopyChanged(const IConstFilterProperties& source)
{
    bool copied = false;
    // The array order must match the group numbers, 0 for parameters and 1 for private parameters,
    // because the same index also selects the flags.
    const Core::IConstValueVector<double>* sourceValues[2] = {&source.GetParamsValues(),
                                                               &source.GetPrivateParamsValues()};
    CDynamicParamsValues* targetValues[2] = {&m_params, &m_privateParams};
    for (int group = 0; group < 2; ++group)
    {
        // The source's flags are read and left set, so a second call without clearing them copies
        // the same values again.
        const Core::IConstVector<Core::IDirty>& sourceFlags = source.GetChanged(group);
        CDirtyFlags& targetFlags = m_changed[group];
        const int count = std::min({targetValues[group]->GetCount(), targetFlags.GetCount(),
                                    sourceValues[group]->GetCount(), sourceFlags.GetCount()});
        for (int i = 0; i < count; ++i)
        {
            if (!IsSet(sourceFlags, i))
                continue;
            targetValues[group]->SetAt(i, sourceValues[group]->GetAt(i));
            targetFlags.GetVector()[i].SetDirty();
            copied = true;
        }
    }
    // The non-short-circuit |= matters: with a logical or, a copied parameter would stop the
    // object groups from being copied at all.
    copied |= CopyChangedItems(m_strings, m_changed[kInputStrings], source.GetStringsValues(),
                               source.GetChanged(kInputStrings));
    copied |= CopyChangedItems(m_curves, m_changed[kInputCurves], source.GetCurvesValues(),
                               source.GetChanged(kInputCurves));
    copied |= CopyChangedItems(m_surfaces, m_changed[kInputSurfaces], source.GetSurfacesValues(),
                               source.GetChanged(kInputSurfaces));
    copied |= CopyChangedItems(m_properties, m_changed[kInputProperties], source.GetPropertiesValues(),
                               source.GetChanged(kInputProperties));
    return copied;
}

void CFilterProperties::ReleaseObjectValues()
{
    ReleaseItems(m_strings);
    ReleaseItems(m_curves);
    ReleaseItems(m_surfaces);
    ReleaseItems(m_properties);
}

void CFilterProperties::ClearChangedFlags()
{
    for (CDirtyFlags& flags : m_changed)
        ClearFlags(flags);
}

bool FilterInputsHaveChanges(const IConstFilterProperties& properties)
{
    for (int group = 0; group < kInputGroupCount; ++group)
        if (AnyFlagSet(properties.GetChanged(group)))
            return true;
    return false;
}

bool FilterInputsGroupHasChanges(const IConstFilterProperties& properties, int group)
{
    return AnyFlagSet(properties.GetChanged(group));
}

void ClearFilterInputsChangedFlags(CFilterProperties& properties)
{
    properties.ClearChangedFlags();
}

void ResizeFilterInputs(CFilterProperties& properties, const CFilterInputDescriptions& inputs)
{
    properties.Resize(inputs);
}

// Variations ------------------------------------------------------------------

CFilterPropertiesVariations::CFilterPropertiesVariations(const CFilterPropertiesVariations& other)
    : IConstFilterPropertiesVariations(), m_recordA(other.m_recordA), m_recordB(other.m_recordB)
{
    // The member initialisers have already pointed start at record A and end at record B of this
    // object. They are exchanged only when the source currently starts at B; copying the source's
    // pointers would tie this object to the other's records.
    if (!other.IsStartA())
        std::swap(m_start, m_end);
    for (int group = 0; group < kInputGroupCount; ++group)
        m_variations[group] = other.m_variations[group];
}

CFilterPropertiesVariations& CFilterPropertiesVariations::operator=(const CFilterPropertiesVariations& other)
{
    if (&other == this)
        return *this;
    m_recordA = other.m_recordA;
    m_recordB = other.m_recordB;
    // The pointers are rebuilt from the source's roles, as this object may have had the opposite
    // roles before the assignment.
    m_start = other.IsStartA() ? &m_recordA : &m_recordB;
    m_end = other.IsStartA() ? &m_recordB : &m_recordA;
    for (int group = 0; group < kInputGroupCount; ++group)
        m_variations[group].GetVector() = other.m_variations[group].GetVector();
    return *this;
}

void CFilterPropertiesVariations::ResizeFor(const CFilterInputDescriptions& inputs, int maxVariations)
{
    ResizeFilterInputs(m_recordA, inputs);
    ResizeFilterInputs(m_recordB, inputs);
    // A negative maximum counts as no room for variations.
    const int room = std::max(maxVariations, 0);
    for (int group = 0; group < kInputGroupCount; ++group)
    {
        Core::TDynamicVector<CDynamicParamsValues>& variations = m_variations[group].GetVector();
        variations.SetCount(room, false);
        // Each variation gets its full length while it is still inside the count. ComputeRamps can
        // later raise the count from 0 to 1 and reuse that prepared storage on the audio thread.
        for (int v = 0; v < room; ++v)
            variations[v].SetCount(inputs.GetCount(group), true);
        variations.SetCount(0, false);
    }
}

// Only the end record's flags are cleared, so the start record presents every default as changed
// to the first reader. ResizeFor runs last and keeps those flags, because the lengths are already
// right and it clears only added positions.
void CFilterPropertiesVariations::InitFromFilter(const CFilterInputDescriptions& inputs, int maxVariations)
{
    m_recordA.InitFromFilter(inputs);
    m_recordB.InitFromFilter(inputs);
    m_end->ClearChangedFlags();
    ResizeFor(inputs, maxVariations);
}

// Handles the two numeric groups first, then the object groups. Limiting overwrites the target in
// the end record, so after a true result the caller must still have the original target and write
// it again, with its flag, for a later block.
bool CFilterPropertiesVariations::ComputeRamps(int sampleCount, const Core::IConstValueVector<double>* maxRise,
                                               const Core::IConstValueVector<double>* maxFall)
{
    const double n = sampleCount;
    // With 0 samples all increments become 0, neither limit applies, and the end values keep their
    // targets.
    const double inverse = sampleCount != 0 ? 1.0 / n : 0.0;
    bool limited = false;

    CDynamicParamsValues* starts[2] = {&m_start->GetParams(), &m_start->GetPrivateParams()};
    CDynamicParamsValues* ends[2] = {&m_end->GetParams(), &m_end->GetPrivateParams()};
    for (int group = 0; group < 2; ++group)
    {
        const bool useLimits = group == kInputParams;
        const Core::IConstValueVector<double>* rise = useLimits ? maxRise : nullptr;
        const Core::IConstValueVector<double>* fall = useLimits ? maxFall : nullptr;
        const Core::IConstVector<Core::IDirty>& flags = m_end->GetChanged(group);
        Core::TDynamicVector<CDynamicParamsValues>& collection = m_variations[group].GetVector();
        collection.SetCount(1, false);
        CDynamicParamsValues& v = collection[0];
        v.SetCount(flags.GetCount());

        bool anySet = false;
        for (int i = 0; i < flags.GetCount(); ++i)
        {
            if (!IsSet(flags, i))
            {
                // Written explicitly because the variation's storage is reused and may hold an
                // increment from an earlier block.
                v.SetAt(i, 0.0);
                continue;
            }
            anySet = true;
            const double start = starts[group]->GetAt(i);
            double increment = (ends[group]->GetAt(i) - start) * inverse;
            if (rise != nullptr && i < rise->GetCount() && increment > 0.0 && rise->GetAt(i) != 0.0 &&
                rise->GetAt(i) < increment)
            {
                // Going from 0 to 1 in 4 samples needs 0.25 per sample. With a rise limit of 0.1
                // the increment becomes 0.1 and the end value 0.4, so that the ramp and the
                // committed value agree.
                increment = rise->GetAt(i);
                ends[group]->SetAt(i, start + n * increment);
                limited = true;
            }
            else if (fall != nullptr && i < fall->GetCount() && increment < 0.0 && fall->GetAt(i) != 0.0 &&
                     fall->GetAt(i) < -increment)
            {
                // Fall limits are given as positive sizes, hence the sign change. From 1 to 0 in 4
                // samples with a limit of 0.1, the increment is -0.1 and the end value 0.6.
                increment = -fall->GetAt(i);
                ends[group]->SetAt(i, start + n * increment);
                limited = true;
            }
            v.SetAt(i, increment);
        }
        // The test is on flags, not on increments: a flagged parameter whose end equals its start
        // still leaves a variation, filled with 0. TrimVariations can remove it.
        if (!anySet)
            collection.SetCount(0, false);
    }

    // Objects cannot be interpolated here, so the entry only marks a change, as a share per sample
    // that adds up to 1 over the block. For 4 samples a changed curve gets 0.25.
    for (int group = kInputStrings; group < kInputGroupCount; ++group)
    {
        const Core::IConstVector<Core::IDirty>& flags = m_end->GetChanged(group);
        Core::TDynamicVector<CDynamicParamsValues>& collection = m_variations[group].GetVector();
        collection.SetCount(1, false);
        CDynamicParamsValues& v = collection[0];
        v.SetCount(flags.GetCount());
        bool anySet = false;
        for (int j = 0; j < flags.GetCount(); ++j)
        {
            const bool set = IsSet(flags, j);
            anySet |= set;
            v.SetAt(j, set ? inverse : 0.0);
        }
        if (!anySet)
            collection.SetCount(0, false);
    }
    return limited;
}

// Afterwards both records hold the same values at the positions that were flagged. If a parameter
// is 0.2 at the start and 0.8 at the end, the start record takes 0.8 and becomes the new end
// record, ready for further edits.
void CFilterPropertiesVariations::CommitBlock(bool clearStartFlags)
{
    // These references stay bound to the records themselves, so after the swap below "start" would
    // name the new end record. They are used only before it.
    CFilterProperties& start = *m_start;
    const CFilterProperties& end = *m_end;
    CopyWhereSet(start.GetParamsValues(), end.GetParamsValues(), end.GetChanged(kInputParams));
    CopyWhereSet(start.GetPrivateParamsValues(), end.GetPrivateParamsValues(), end.GetChanged(kPrivateInputParams));
    CopyWhereSet(start.GetStringsValues(), end.GetStringsValues(), end.GetChanged(kInputStrings));
    CopyWhereSet(start.GetCurvesValues(), end.GetCurvesValues(), end.GetChanged(kInputCurves));
    CopyWhereSet(start.GetSurfacesValues(), end.GetSurfacesValues(), end.GetChanged(kInputSurfaces));
    CopyWhereSet(start.GetPropertiesValues(), end.GetPropertiesValues(), end.GetChanged(kInputProperties));

    // The old end record becomes the start record together with its flags. Unless clearStartFlags
    // is set, a processor reading the start values therefore still sees what has just changed.
    std::swap(m_start, m_end);
    if (clearStartFlags)
        m_start->ClearChangedFlags();
    // The new end record still carries the flags from its time as start record. Left set, they
    // would be taken for new edits in the next ramp or commit.
    m_end->ClearChangedFlags();
    for (CParamsVariations& variations : m_variations)
        variations.GetVector().SetCount(0, false);
}

// Works back from the last variation and stops at the first with a non-zero entry. Three
// variations (0.1, 0), (0, 0), (0, 0) shrink to one, while a zero variation before a non-zero one
// stays, so the remaining indices do not shift. A variation of length 0 counts as all zero.
void CFilterPropertiesVariations::TrimVariations()
{
    for (CParamsVariations& variations : m_variations)
    {
        Core::TDynamicVector<CDynamicParamsValues>& vector = variations.GetVector();
        int count = vector.GetCount();
        while (count > 0)
        {
            const CDynamicParamsValues& last = vector[count - 1];
            bool allZero = true;
            for (int i = 0; i < last.GetCount() && allZero; ++i)
                allZero = last.GetAt(i) == 0.0;
            if (!allZero)
                break;
            --count;
        }
        vector.SetCount(count, false);
    }
}

// Both records must let go, because after a commit they can share the same item, and one remaining
// reference would keep it alive. Lengths, flags and parameter values stay as they are.
void ReleaseFilterSlotValueRefs(CFilterPropertiesVariations& variations)
{
    variations.GetStartRecord().ReleaseObjectValues();
    variations.GetEndRecord().ReleaseObjectValues();
}

} // namespace Orvel::Audio::DSP
