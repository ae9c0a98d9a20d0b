/*
 * Feeds hand-built input lists into the records that hold a processor's input values and checks
 * what comes out. A record fills itself with defaults from the lists, and separate flags mark
 * which values changed. The variations object holds a start and an end record: tests change and
 * flag values in the end record, ComputeRamps turns the differences into per-sample increments,
 * and CommitBlock makes both records agree again before the next block. String items are reference
 * counted and may sit in several records at once, so the last tests follow their counts too.
 */
#include "datamodel/processing/FilterProperties.h"

#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/functions/Function.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Audio::DSP;
using namespace Orvel::DataModel::Objects;
using Orvel::Core::IConstVector;
using Orvel::Core::TDynamicCollection;

// Stores concrete C objects but converts to a const vector of their interface I, which lets the
// getters of CFakeInputs return the members by plain reference.
template <class C, class I>
using TInfos = TDynamicCollection<C, I, IConstVector<I>>;

// A processor's input lists: `params` parameters with the given defaults,
// and one private parameter, string, curve, surface and custom property.
struct CFakeInputs
{
    // The length of the list sets the number of parameters, so {0.5, -1.0} gives two parameters
    // with these defaults.
    explicit CFakeInputs(std::initializer_list<double> defaults)
    {
        // The elements must exist before the loop, which only assigns into them.
        params.GetVector().SetCount(static_cast<int>(defaults.size()), false);
        int i = 0;
        for (double value : defaults)
            params.GetVector()[i++] = CParamInfo(2, -10.0, 10.0, value);
        privateParams.GetVector().SetCount(1, false);
        privateParams.GetVector()[0] = CParamInfo(2, 0.0, 1.0, 0.25);
        strings.GetVector().SetCount(1, false);
        strings.GetVector()[0] = CStringInfo("s", nullptr, "default text");
        // Curve, surface and property stay default-constructed: these groups need just one slot
        // that can be flagged.
        curves.GetVector().SetCount(1, false);
        surfaces.GetVector().SetCount(1, false);
        properties.GetVector().SetCount(1, false);
    }

    // The struct has no base class, so InitFromFilter and ResizeFor can accept it only as a
    // template argument and must find the lists through member names.
    const IConstVector<IConstParamInfo>& GetInputParams() const { return params; }
    const IConstVector<IConstParamInfo>& GetPrivateInputParams() const { return privateParams; }
    const IConstVector<IConstStringInfo>& GetInputStrings() const { return strings; }
    const IConstVector<IConstCurveInfo>& GetInputCurves() const { return curves; }
    const IConstVector<IConstSurfaceInfo>& GetInputSurfaces() const { return surfaces; }
    const IConstVector<IConstCustomPropertyInfo>& GetInputProperties() const { return properties; }

    TInfos<CParamInfo, IConstParamInfo> params;
    TInfos<CParamInfo, IConstParamInfo> privateParams;
    TInfos<CStringInfo, IConstStringInfo> strings;
    TInfos<CCurveInfo, IConstCurveInfo> curves;
    TInfos<CSurfaceInfo, IConstSurfaceInfo> surfaces;
    TInfos<CCustomPropertyInfo, IConstCustomPropertyInfo> properties;
};

// Sets a parameter's end value with its flag, as a host does during a block.
void ChangeEnd(CFilterPropertiesVariations& variations, int index, double value)
{
    // Value and flag live in separate collections, so a change has to be written to both.
    variations.GetEndRecord().GetParamsValues().SetAt(index, value);
    variations.GetEndRecord().GetChanged(kInputParams).GetAt(index).SetDirty();
}

// Reads the group's first variation. ComputeRamps leaves unchanged groups with none, so call this
// only for a group known to have one; the tests with several groups assert the count first.
double Increment(const CFilterPropertiesVariations& variations, int group, int index)
{
    return variations.GetVariations(group).GetAt(0).GetAt(index);
}

TEST(DynamicParamsValues, ConstructionCopyAndResizeZeroNewValues)
{
    EXPECT_EQ(CDynamicParamsValues().GetCount(), 0);

    const double values[] = {0.5, 1.0, 2.0};
    const CDynamicParamsValues set(3, values);
    const CDynamicParamsValues copy(set);
    EXPECT_EQ(copy.GetCapacity(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy.GetAt(i), values[i]);

    CDynamicParamsValues unset(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(unset.GetAt(i), 0.0);
    unset.SetAt(3, 9.0);
    // Shrinking takes slots 2 and 3 out of the count without clearing them, so growing again has
    // to zero them itself, or an old value would pass for a new one.
    unset.SetCount(2, false);
    unset.SetCount(4, false); // the kept room still holds 9.0
    EXPECT_EQ(unset.GetAt(3), 0.0);
}

TEST(FilterProperties, InitFromFilterFillsDefaultsAndSetsEveryFlag)
{
    const CFakeInputs inputs{0.5, -1.0};
    CFilterProperties record;
    EXPECT_FALSE(FilterInputsHaveChanges(record));
    record.InitFromFilter(inputs);

    EXPECT_EQ(record.GetParamsValues().GetAt(1), -1.0);
    EXPECT_EQ(static_cast<const CFilterProperties&>(record).GetPrivateParamsValues().GetAt(0), 0.25);
    EXPECT_STREQ(record.GetStringsValues().GetAt(0).GetItem(), "default text");
    // Compares what the curves evaluate to at one point, so the check holds whether the record
    // shares the default curve or keeps a copy.
    EXPECT_EQ(record.GetCurvesValues().GetAt(0).GetItem().Evaluate(3.0), inputs.curves.GetAt(0).GetDefaultCurve().Evaluate(3.0));
    for (int group = 0; group < kInputGroupCount; ++group)
        EXPECT_TRUE(FilterInputsGroupHasChanges(record, group)) << group;

    ClearFilterInputsChangedFlags(record);
    EXPECT_FALSE(FilterInputsHaveChanges(record));
    // One flag is enough to mark its group and the whole record as changed, and it must not show
    // up in another group.
    record.GetChanged(kInputProperties).GetAt(0).SetDirty();
    EXPECT_TRUE(FilterInputsHaveChanges(record));
    EXPECT_FALSE(FilterInputsGroupHasChanges(record, kInputParams));
}

TEST(FilterProperties, CopyChangedTakesOnlyFlaggedValuesWithinBothLengths)
{
    const CFakeInputs wide{1.0, 2.0, 3.0};
    const CFakeInputs narrow{0.0, 0.0};
    CFilterProperties source;
    source.InitFromFilter(wide);
    // InitFromFilter sets the flags of all groups, so they are cleared first; otherwise parameter
    // 0 would be copied as well.
    ClearFilterInputsChangedFlags(source);
    source.GetChanged(kInputParams).GetAt(1).SetDirty();
    source.GetChanged(kInputParams).GetAt(2).SetDirty(); // past the target's end
    source.GetChanged(kInputStrings).GetAt(0).SetDirty();

    CFilterProperties target;
    target.InitFromFilter(narrow);
    // Cleared here too, so that a flag found on the target afterwards can only have come from
    // CopyChanged.
    ClearFilterInputsChangedFlags(target);
    EXPECT_TRUE(target.CopyChanged(source));
    // Parameter 0 differs between the records (1.0 against 0.0) but is not flagged, so the target
    // keeps its own value.
    EXPECT_EQ(target.GetParamsValues().GetAt(0), 0.0);
    EXPECT_EQ(target.GetParamsValues().GetAt(1), 2.0);
    EXPECT_TRUE(target.GetChanged(kInputParams).GetAt(1).IsDirty());
    EXPECT_FALSE(target.GetChanged(kInputParams).GetAt(0).IsDirty());
    // Equal addresses show that the string item is shared between the records and not duplicated.
    EXPECT_EQ(&target.GetStringsValues().GetAt(0), &source.GetStringsValues().GetAt(0));
    EXPECT_FALSE(target.GetChanged(kInputCurves).GetAt(0).IsDirty());

    ClearFilterInputsChangedFlags(source);
    // The result tells whether something was flagged, not whether the records differ: parameter 0
    // still does.
    EXPECT_FALSE(target.CopyChanged(source));
}

TEST(FilterPropertiesVariations, RampsAreSlopeLimitedInBothDirections)
{
    // The plain slope is (end - start) / samples, and a limit caps its size per sample. In the
    // second row 1/64 is about 0.0156, above 0.01, so the ramp rises by 0.01 and reaches 64 * 0.01
    // = 0.64. In the fourth, -0.01 is held to -0.001, and 100 samples lead from 1.0 to 0.9. Both
    // limits are given as positive numbers, also for falling values.
    const struct
    {
        double start;
        double end;
        int samples;
        double maxRise;
        double maxFall;
        double increment;
        double limitedEnd;
        bool limited;
    } cases[] = {
        {0.0, 1.0, 64, 0.0, 0.0, 1.0 / 64, 1.0, false},  // a zero limit is no limit
        {0.0, 1.0, 64, 0.01, 0.0, 0.01, 0.64, true},      // rise limited
        {0.0, 1.0, 64, 0.5, 0.0, 1.0 / 64, 1.0, false},   // limit above the slope
        {1.0, 0.0, 100, 0.0, 0.001, -0.001, 0.9, true},   // fall limited
        {1.0, 0.0, 100, 0.001, 0.0, -0.01, 0.0, false},   // a rise limit does not hold a fall
        {0.0, 1.0, 0, 0.01, 0.01, 0.0, 1.0, false},       // no samples: no slope
    };
    for (const auto& c : cases)
    {
        const CFakeInputs inputs{c.start};
        CFilterPropertiesVariations variations;
        variations.InitFromFilter(inputs, 1);
        ChangeEnd(variations, 0, c.end);
        // The address of the single limit serves as an array of one value, matching the one
        // parameter.
        const CDynamicParamsValues rise(1, &c.maxRise);
        const CDynamicParamsValues fall(1, &c.maxFall);

        EXPECT_EQ(variations.ComputeRamps(c.samples, &rise, &fall), c.limited) << c.start << "->" << c.end;
        // Even the row with zero samples gets a variation, holding 0.0, so reading the first one
        // is valid for all rows.
        EXPECT_NEAR(Increment(variations, kInputParams, 0), c.increment, 1e-12);
        // A limited ramp also changes the end record: it then holds the value really reached, so
        // the next block can start from there without a jump.
        EXPECT_NEAR(variations.GetEndValues()->GetParamsValues().GetAt(0), c.limitedEnd, 1e-12);
    }
}

TEST(FilterPropertiesVariations, OnlyChangedGroupsCarryAVariation)
{
    const CFakeInputs inputs{0.0, 0.0};
    CFilterPropertiesVariations variations;
    variations.InitFromFilter(inputs, 2);
    // Right after InitFromFilter nothing counts as changed, so there is no ramp to compute.
    EXPECT_FALSE(variations.ComputeRamps(32, nullptr, nullptr));
    for (int group = 0; group < kInputGroupCount; ++group)
        EXPECT_EQ(variations.GetVariations(group).GetCount(), 0) << group;

    ChangeEnd(variations, 1, 4.0);
    // The surface is only flagged, without a new value; the flag alone has to produce a variation.
    variations.GetEndRecord().GetChanged(kInputSurfaces).GetAt(0).SetDirty();
    variations.GetEndRecord().GetPrivateParamsValues().SetAt(0, 100.0);
    variations.GetEndRecord().GetChanged(kPrivateInputParams).GetAt(0).SetDirty();
    // Far below the wanted slope of 4.0 / 32 = 0.125, so parameter 1 is certain to be limited.
    const double tiny = 1e-6;
    const double limitValues[] = {tiny, tiny};
    const CDynamicParamsValues limits(2, limitValues);
    EXPECT_TRUE(variations.ComputeRamps(32, &limits, &limits));

    ASSERT_EQ(variations.GetVariations(kInputParams).GetCount(), 1);
    // A variation covers the whole parameter group, so the untouched parameter 0 has an entry as
    // well, with no slope.
    EXPECT_EQ(Increment(variations, kInputParams, 0), 0.0);
    EXPECT_EQ(Increment(variations, kInputParams, 1), tiny);
    // Private parameters are never limited.
    EXPECT_DOUBLE_EQ(Increment(variations, kPrivateInputParams, 0), (100.0 - 0.25) / 32);
    ASSERT_EQ(variations.GetVariations(kInputSurfaces).GetCount(), 1);
    // Surfaces have no numeric difference to divide. Their increment is a share of the block,
    // which adds up to 1 after 32 samples.
    EXPECT_EQ(Increment(variations, kInputSurfaces, 0), 1.0 / 32);
    EXPECT_EQ(variations.GetVariations(kInputStrings).GetCount(), 0);
}

TEST(FilterPropertiesVariations, CommitLeavesEqualRecordsWithoutFlags)
{
    const CFakeInputs inputs{0.0, 0.0};
    CFilterPropertiesVariations variations;
    variations.InitFromFilter(inputs, 1);
    ChangeEnd(variations, 1, 3.0);
    CStringItem* text = CreateStringItem("changed");
    variations.GetEndRecord().GetStringsValues().SetAt(0, *text);
    // The creator holds a reference of its own. Once the slot has taken one, this gives the
    // creator's back and the record alone keeps the item alive.
    text->Release();
    variations.GetEndRecord().GetChanged(kInputStrings).GetAt(0).SetDirty();
    variations.ComputeRamps(16, nullptr, nullptr);
    // Remembered before the commit to show that the records swap roles: the old end record becomes
    // the start record, and the other one is then brought up to date.
    const IConstFilterProperties* oldEnd = variations.GetEndValues();

    variations.CommitBlock(true);
    // Fetched anew, since pointers taken before the commit now stand for the other role.
    const IConstFilterProperties& start = *variations.GetStartValues();
    const IConstFilterProperties& end = *variations.GetEndValues();
    EXPECT_EQ(&start, oldEnd);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(start.GetParamsValues().GetAt(i), end.GetParamsValues().GetAt(i));
    EXPECT_EQ(end.GetParamsValues().GetAt(1), 3.0);
    EXPECT_EQ(&start.GetStringsValues().GetAt(0), &end.GetStringsValues().GetAt(0));
    EXPECT_FALSE(FilterInputsHaveChanges(start));
    EXPECT_FALSE(FilterInputsHaveChanges(end));
    for (int group = 0; group < kInputGroupCount; ++group)
        EXPECT_EQ(variations.GetVariations(group).GetCount(), 0);

    // A copy keeps the roles on its own records.
    const CFilterPropertiesVariations copy(variations);
    // The copy must point at records of its own; pointers taken over from the source would tie it
    // to the source's lifetime.
    EXPECT_NE(copy.GetStartValues(), variations.GetStartValues());
    EXPECT_EQ(copy.GetEndValues()->GetParamsValues().GetAt(1), 3.0);
}

TEST(FilterPropertiesVariations, TrimDropsTrailingZeroVariations)
{
    const CFakeInputs inputs{0.0};
    CFilterPropertiesVariations variations;
    variations.ResizeFor(inputs, 3);
    CParamsVariations& group = variations.GetVariationsOf(kInputParams);
    group.GetVector().SetCount(3, false);
    // The increments are 0.5, 0.0, 0.0. Trimming works from the end and stops at the 0.5, which
    // leaves one variation.
    group.GetVector()[0].SetAt(0, 0.5);
    group.GetVector()[1].SetAt(0, 0.0);
    group.GetVector()[2].SetAt(0, 0.0);
    // This variation is never written to and still has to be dropped, so a new one must count as
    // zero.
    variations.GetVariationsOf(kInputStrings).GetVector().SetCount(1, false);
    variations.TrimVariations();
    EXPECT_EQ(variations.GetVariations(kInputParams).GetCount(), 1);
    EXPECT_EQ(variations.GetVariations(kInputStrings).GetCount(), 0);
}

TEST(FilterPropertiesVariations, SharedStringItemIsFreedOnce)
{
    const CFakeInputs inputs{0.0};
    CFilterPropertiesVariations variations;
    variations.InitFromFilter(inputs, 1);
    CFilterProperties other;
    other.InitFromFilter(inputs);

    CStringItem* shared = CreateStringItem("shared");
    variations.GetStartRecord().GetStringsValues().SetAt(0, *shared);
    variations.GetEndRecord().GetStringsValues().SetAt(0, *shared);
    other.GetStringsValues().SetAt(0, *shared);
    shared->Release();
    // One reference from creation plus three slots, less the creator's own, makes 3. The slots
    // keep the pointer valid after the release above.
    EXPECT_EQ(shared->GetRefCount(), 3);

    // Gives back the references of the start and end records only, 3 - 2 = 1, so the item stays
    // readable through the other record.
    ReleaseFilterSlotValueRefs(variations);
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_STREQ(other.GetStringsValues().GetAt(0).GetItem(), "shared");
    // The destructors of both objects still run after this, so releasing must leave nothing in the
    // slots that could be released a second time.
    other.ReleaseObjectValues(); // the last reference: LeakSanitizer and ASan see one free
}

} // namespace
