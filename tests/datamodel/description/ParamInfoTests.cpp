/*
 * Tests parameter descriptions together with the two helpers they carry: a converter from value to
 * text and a mapper between values and positions. A description starts with built-in helpers that
 * follow its type and range, and others can be installed with or without ownership. Copies receive
 * clones of the helpers, so a copied mapper keeps the range it had at copying time even when the
 * copy's own range changes later.
 */
#include "datamodel/description/ParamInfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace Orvel::DataModel::Objects;

namespace
{

// The converter allocates the text with new[] and leaves it to the caller, so it is copied into a
// string first and then freed with delete[].
std::string ToText(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text;
    delete[] text;
    return result;
}

} // namespace

TEST(ParamInfo, DefaultConverterFollowsTheValueType)
{
    struct Case
    {
        int type;
        double value;
        const char* expected;
    };
    // Types 0, 1 and 3 print no decimals, so 1.4 gives "1". Type 2 prints two, and the unlisted
    // type 7 is treated the same way.
    const Case cases[] = {
        {2, 0.5, "0.50"}, {1, 1.4, "1"}, {0, 1.4, "1"}, {3, 1.4, "1"}, {7, 1.4, "1.40"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToText(CParamInfo(c.type, 0.0, 10.0, 0.0), c.value), c.expected) << "type " << c.type;
}

TEST(ParamInfo, LinearPositionMapping)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        int type;
        double min;
        double max;
        bool toPosition; // else position to value
        double input;
        double expected;
    };
    // Worked steps: integer position 0.25 in 0 to 10 gives 2.5, rounded to 3; 0.75 in -10 to 0
    // gives -2.5, rounded to -3. Value 2.6 is first rounded to 3 and then mapped to 0.3. A boolean
    // switches to max only above 0.5. Results outside the range are not clamped. With min equal to
    // max, value 6 gives (6 - 5) / 1 = 1, while every position gives 5.
    const Case cases[] = {
        {"boolean midpoint", 0, 0.0, 1.0, false, 0.5, 0.0},
        {"boolean above midpoint", 0, 0.0, 1.0, false, 0.5001, 1.0},
        {"boolean value snaps", 0, 0.0, 1.0, true, 0.3, 0.0},
        {"trigger value snaps up", 3, 0.0, 1.0, true, 0.7, 1.0},
        {"boolean NaN gives min", 0, 0.0, 1.0, true, kNaN, 0.0},
        {"integer step rounds away from zero", 1, 0.0, 10.0, false, 0.25, 3.0},
        {"integer negative half", 1, -10.0, 0.0, false, 0.75, -3.0},
        {"integer no clamping", 1, 0.0, 10.0, false, 1.2, 12.0},
        {"integer value to position", 1, 0.0, 10.0, true, 2.6, 0.3},
        {"real no clamping below", 2, 0.0, 10.0, false, -0.5, -5.0},
        {"real value outside", 2, 0.0, 10.0, true, 20.0, 2.0},
        {"min equals max, value at min", 2, 5.0, 5.0, true, 5.0, 0.0},
        {"min equals max, range counts as 1", 2, 5.0, 5.0, true, 6.0, 1.0},
        {"min equals max, every position", 2, 5.0, 5.0, false, 0.8, 5.0},
    };
    for (const Case& c : cases)
    {
        const CParamInfo info(c.type, c.min, c.max, c.min);
        const IParamPositionMapper& mapper = info.GetPositionMapper();
        const double result = c.toPosition ? mapper.ValueToPosition(c.input) : mapper.PositionToValue(c.input);
        // Compares with a small floating-point tolerance, since results such as 0.3 have no exact
        // binary form.
        EXPECT_DOUBLE_EQ(result, c.expected) << c.name;
    }
}

TEST(ParamInfo, BuiltInMapperFollowsTypeAndRange)
{
    CParamInfo info(2, 0.0, 10.0, 0.0);
    // The built-in mapper must follow each setter: 0.5 of 0 to 20 is 10, and after the minimum
    // moves to 10 it is 10 + 0.5 * 10 = 15.
    info.SetMax(20.0);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.5), 10.0);
    info.SetMin(10.0);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.5), 15.0);
    info.SetType(1);
    // As an integer type, 10 + 0.25 * 10 = 12.5 rounds up to 13.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.25), 13.0);
}

TEST(ParamInfo, CopiesKeepTheMappingTheyWereCopiedWith)
{
    const CParamInfo original(2, 0.0, 10.0, 0.0, "gain");

    // Each way of copying gives a description whose mapper is a clone of the
    // original's: its own later range changes do not move it.
    CParamInfo fromInterface(static_cast<const IConstParamInfo&>(original));
    CParamInfo copied(original);
    CParamInfo assigned;
    assigned = original;
    CParamInfo copiedFrom;
    copiedFrom.CopyFrom(static_cast<const IConstParamInfo&>(original));
    CParamInfo keepingUserData;
    keepingUserData.CopyFromKeepingUserData(original);
    for (CParamInfo* copy : {&fromInterface, &copied, &assigned, &copiedFrom, &keepingUserData})
    {
        // A copy counts its mapper as installed even though the original used the built-in one;
        // this is what stops later setters from changing it.
        EXPECT_FALSE(copy->UsesBuiltInMapper());
        EXPECT_NE(&copy->GetPositionMapper(), &original.GetPositionMapper());
        copy->SetMax(20.0);
        copy->SetType(0);
        // A mapper that followed the setters would now act as a boolean on 0 to 20 and give 0
        // here; the clone still maps 0 to 10 and gives 5.
        EXPECT_DOUBLE_EQ(copy->GetPositionMapper().PositionToValue(0.5), 5.0);
        EXPECT_DOUBLE_EQ(copy->GetPositionMapper().ValueToPosition(10.0), 1.0);
    }
    EXPECT_DOUBLE_EQ(original.GetPositionMapper().PositionToValue(0.5), 5.0);
}

TEST(ParamInfo, InstalledMapperIsClonedAndKeepsItsRange)
{
    CParamInfo original(2, 0.0, 10.0, 0.0);
    // Passing true hands the new mapper to the description. Its range of 0 to 100 differs on
    // purpose from the description's 0 to 10, so the result shows which one is used.
    original.SetPositionMapper(new CLinearPositionMapper(2, 0.0, 100.0), true);
    EXPECT_FALSE(original.UsesBuiltInMapper());

    CParamInfo copy(original);
    EXPECT_NE(&copy.GetPositionMapper(), &original.GetPositionMapper());
    copy.SetMax(20.0);
    // 0.5 of the mapper's own 100 is 50; following the copy's maximum would give 10.
    EXPECT_DOUBLE_EQ(copy.GetPositionMapper().PositionToValue(0.5), 50.0);
}

TEST(ParamInfo, ConverterAndMapperOwnership)
{
    // Both helpers are declared outside the inner block because a description that does not own
    // them keeps using their addresses until it is destroyed.
    CParamValueToText external("%.1f", false, "{value} dB");
    CLinearPositionMapper externalMapper(2, 0.0, 4.0);
    {
        CParamInfo info;
        info.SetValueToText(&external, false);
        info.SetPositionMapper(&externalMapper, false);
        EXPECT_EQ(ToText(info, 1.0), "1.0 dB");
        EXPECT_DOUBLE_EQ(info.GetPositionMapper().PositionToValue(0.5), 2.0);
        // Null is refused and leaves the installed objects.
        info.SetValueToText(nullptr, true);
        info.SetPositionMapper(nullptr, true);
        // Comparing addresses shows that the refused null calls neither replaced the helpers nor
        // fell back to built-in ones.
        EXPECT_EQ(&info.GetValueToText(), &external);
        EXPECT_EQ(&info.GetPositionMapper(), &externalMapper);
        // Copies own clones, never the originals.
        const CParamInfo copy(info);
        EXPECT_NE(&copy.GetValueToText(), &external);
        // The clone carries the format and the pattern along, so 1.0 still reads "1.0 dB".
        EXPECT_EQ(ToText(copy, 1.0), "1.0 dB");
    } // not owned: must survive the descriptions (ASan reports a wrong delete)
    EXPECT_STREQ(external.GetFormat(), "%.1f");
}

TEST(ParamInfo, UnitReadsAsEmptyWhenUnset)
{
    const CParamInfo info;
    EXPECT_STREQ(info.GetUnit(), "");
    EXPECT_STREQ(info.GetName(), "");
    const CParamInfo withUnit(2, 0.0, 1.0, 0.0, "level", "dB");
    // The temporary copy lives until the end of this statement, so the unit pointer it returns is
    // still valid during the comparison.
    EXPECT_STREQ(CParamInfo(static_cast<const IConstParamInfo&>(withUnit)).GetUnit(), "dB");
}
