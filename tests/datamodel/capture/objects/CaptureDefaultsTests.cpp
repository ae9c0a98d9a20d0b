/*
 * Checks the helpers that tell whether a capture still holds its default, with a different idea of
 * equality for each kind. Numbers compare by value, strings by content, curves by object identity
 * and custom properties by their own comparison. A null capture is never at its default.
 */
#include "datamodel/capture/objects/CaptureDefaults.h"

#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "math/functions/Function.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace Orvel::DataModel::Objects;

TEST(CaptureDefaultsTests, ParameterAtItsDefaultOrIncomparable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN default cannot be told apart from any value and so counts as matched, although NaN ==
    // 1.0 is false. Negative zero equals zero.
    const struct
    {
        double defaultValue;
        double value;
        bool atDefault;
    } cases[] = {{5.0, 5.0, true}, {5.0, 5.5, false}, {nan, 1.0, true}, {0.0, -0.0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.defaultValue << " / " << c.value);
        CCaptureParam param;
        // Without clipping the value reaches the comparison exactly as listed in the case.
        param.SetClipValue(false);
        param.GetWritableInfo().CopyFrom(CParamInfo(2, -10.0, 10.0, c.defaultValue, "p"));
        param.SetValue(c.value);
        EXPECT_EQ(IsParamAtDefault(&param), c.atDefault);
    }
    EXPECT_FALSE(IsParamAtDefault(nullptr));
}

TEST(CaptureDefaultsTests, StringsCompareBytesAndNullOnlyEqualsNull)
{
    // The comparison is case-sensitive, so "Clean" differs from "clean". Null and empty are
    // different values on the value side, while a missing default reads as empty.
    const struct
    {
        const char* defaultText;
        const char* value;
        bool atDefault;
    } cases[] = {{"clean", "clean", true},
                 {"clean", "Clean", false},
                 {"clean", nullptr, false},
                 // A description without default text answers "", which a null text is not.
                 {nullptr, "", true},
                 {nullptr, nullptr, false}};
    for (const auto& c : cases)
    {
        CCaptureString text;
        text.GetWritableInfo().CopyFrom(CStringInfo("t", "", c.defaultText));
        text.SetValue(c.value);
        // Null texts are printed as "(null)" in the failure message instead of being streamed.
        EXPECT_EQ(IsStringAtDefault(&text), c.atDefault)
            << (c.defaultText ? c.defaultText : "(null)") << " / " << (c.value ? c.value : "(null)");
    }
    EXPECT_FALSE(IsStringAtDefault(nullptr));
}

// A fresh curve already fails the identity check, while a fresh custom property passes because its
// value is compared by content. Storing 2 then makes the property differ from its default.
TEST(CaptureDefaultsTests, FunctionsCountOnlyAsTheVeryDefaultObjectAndPropertiesByTheirComparison)
{
    // The capture keeps a copy of its own: an equal function is not the default object.
    CCaptureCurve curve;
    EXPECT_FALSE(IsCurveAtDefault(&curve));
    EXPECT_FALSE(IsCurveAtDefault(nullptr));
    EXPECT_FALSE(IsSurfaceAtDefault(nullptr));

    CCaptureCustomProperty property;
    EXPECT_TRUE(IsCustomPropertyAtDefault(&property));
    property.SetValue(Orvel::Tests::CIntPropertyValue(2));
    EXPECT_FALSE(IsCustomPropertyAtDefault(&property));
    EXPECT_FALSE(IsCustomPropertyAtDefault(nullptr));
}

} // namespace
