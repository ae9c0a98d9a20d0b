// Log and curve position mappers travel as specified, and ratio texts are
// written and read back in the compression style.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "dsp/tables/PositionMappers.h"
#include "dsp/tables/RatioToText.h"
#include "math/functions/ScalarFunctions.h"

namespace
{
using namespace Orvel::DataModel::Objects;

TEST(LogPositionMapperTest, MovesGeometrically)
{
    // Equal steps in position multiply the value by equal factors, so the middle is the geometric
    // mean: 20 * (22000 / 20)^0.5 = sqrt(440000), about 663.3.
    const CLogPositionMapper frequency(2, 20.0, 22000.0);
    EXPECT_NEAR(frequency.PositionToValue(0.5), std::sqrt(20.0 * 22000.0), 1e-9);
    EXPECT_NEAR(frequency.PositionToValue(0.5), 663.3, 0.05);
    EXPECT_DOUBLE_EQ(frequency.ValueToPosition(22000.0), 1.0);
    EXPECT_DOUBLE_EQ(frequency.ValueToPosition(20.0), 0.0);

    // Zero has no finite logarithm, so a range starting there gets fixed answers: the top value
    // gives 1, while 50, halfway up, gives 0.
    const CLogPositionMapper fromZero(2, 0.0, 100.0);
    EXPECT_EQ(fromZero.ValueToPosition(100.0), 1.0);
    EXPECT_EQ(fromZero.ValueToPosition(50.0), 0.0);

    // Whole results by design: 16^0.5 = 4 and, through the clone, 16^0.75 = 8.
    const CLogPositionMapper integer(1, 1.0, 16.0);
    EXPECT_EQ(integer.PositionToValue(0.5), 4.0);
    const std::unique_ptr<IParamPositionMapper> clone(integer.Clone());
    EXPECT_EQ(clone->PositionToValue(0.75), 8.0);
}

TEST(FunctionPositionMapperTest, MapsThroughItsCurves)
{
    const CFunctionPositionMapper identity(2, -10.0, 30.0, Orvel::Math::GetIdentityFunction()->Clone(),
                                           Orvel::Math::GetIdentityFunction()->Clone());
    // With identity curves the mapping is linear over a span of 40: -10 + 0.25 * 40 = 0, and back
    // (10 + 10) / 40 = 0.5.
    EXPECT_DOUBLE_EQ(identity.PositionToValue(0.25), 0.0);
    EXPECT_DOUBLE_EQ(identity.ValueToPosition(10.0), 0.5);

    const CFunctionPositionMapper times(2, 0.0, 1000.0, Orvel::Math::GetNormExp3Function()->Clone(),
                                        Orvel::Math::GetNormLog3Function()->Clone());
    const std::unique_ptr<IParamPositionMapper> clone(times.Clone());
    EXPECT_LT(times.PositionToValue(0.5), 100.0); // most of the travel for short times
    // The round trip holds only if the two curves are inverses of each other; 0 and 1000 cover
    // both ends of the range.
    for (double ms : {0.0, 1.0, 10.0, 400.0, 1000.0})
    {
        EXPECT_NEAR(times.PositionToValue(times.ValueToPosition(ms)), ms, 1e-9) << ms;
        EXPECT_EQ(clone->ValueToPosition(ms), times.ValueToPosition(ms));
    }
}

std::string Text(const IParamValueToText& converter, double value)
{
    // Starts as null so that a converter that hands back no text yields an empty string, which
    // fails the comparison instead of crashing it.
    char* text = nullptr;
    converter.ValueToText(value, &text);
    // Takes over the array from the converter; the returned string is copied from it before it is
    // freed.
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

TEST(RatioToTextTest, WritesAndReadsRatios)
{
    const CRatioToText gate("%.1f", false);
    struct SWriteCase
    {
        double value;
        const char* text;
    };
    // Below 1 the reciprocal goes on the left (0.25 gives 1 / 0.25 = 4.0), above 1 the value goes
    // on the right, and so does a negative one. Exactly 1 is written without decimals.
    const SWriteCase writes[] = {{0.0, "oo:1"},  {0.5, "2.0:1"}, {0.25, "4.0:1"},
                                 {1.0, "1:1"},   {3.0, "1:3.0"}, {-1.0, "1:-1.0"}};
    for (const SWriteCase& c : writes)
        EXPECT_EQ(Text(gate, c.value), c.text) << c.value;
    EXPECT_EQ(Text(CRatioToText("%.2f", true), 0.25), "4.00:1");

    struct SReadCase
    {
        const char* text;
        bool inverts;
        bool ok;
        double value;
    };
    // A pair reads as right over left, so "2:1" is 0.5, but "0:1" gives 0 rather than a division
    // by zero. The flag matters for a lone number: "8" becomes 1 / 8 = 0.125 with it and stays 8
    // without, while "0.5" is kept even with it.
    const SReadCase reads[] = {
        {"oo:1", false, true, 0.0}, {"oops", false, true, 0.0}, {"2:1", false, true, 0.5},
        {"4.0:1", false, true, 0.25}, {"1:2", false, true, 2.0}, {"0:1", false, true, 0.0},
        {"8", true, true, 0.125},   {"0.5", true, true, 0.5},   {"8", false, true, 8.0},
        {"ratio", false, false, 0.0},
    };
    for (const SReadCase& c : reads)
    {
        // No case expects -99, so a converter that reports success without storing a value fails.
        double value = -99.0;
        const CRatioToText converter("%.1f", c.inverts);
        EXPECT_EQ(converter.TextToValue(c.text, &value), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }

    // The converter it came from is gone after this statement. Reading "4" as 0.25 needs the
    // copied flag, and writing "2.00:1" needs the copied format.
    const std::unique_ptr<IParamValueToText> clone(CRatioToText("%.2f", true).Clone());
    double value = 0.0;
    EXPECT_TRUE(clone->TextToValue("4", &value));
    EXPECT_DOUBLE_EQ(value, 0.25);
    EXPECT_EQ(Text(*clone, 0.5), "2.00:1");
}

} // namespace
