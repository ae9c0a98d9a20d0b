/*
 * Checks that context tests on an attribute set compare the "ApplicativeContext" value
 * case-sensitively and accept null as a set without a context.
 */
#include "serialization/ApplicativeContext.h"

#include <gtest/gtest.h>

#include "core/objects/NamedAttributes.h"

namespace
{

using namespace Orvel;

TEST(ApplicativeContext, TestsCompareExactly)
{
    Core::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    Core::CNamedAttributes lower;
    lower.SetValue("ApplicativeContext", "preset");
    Core::CNamedAttributes none;
    none.SetValue("Other", "Undo");

    EXPECT_TRUE(Serialization::IsPresetApplicativeContext(&preset));
    EXPECT_FALSE(Serialization::IsPresetApplicativeContext(&lower));
    EXPECT_FALSE(Serialization::IsInitApplicativeContext(nullptr));
    EXPECT_FALSE(Serialization::IsUndoApplicativeContext(&none));
    EXPECT_TRUE(Serialization::IsSameApplicativeContext(nullptr, nullptr));
    // A set that lacks the attribute counts as equal to no set at all, whatever other attributes
    // it has.
    EXPECT_TRUE(Serialization::IsSameApplicativeContext(&none, nullptr));
    EXPECT_FALSE(Serialization::IsSameApplicativeContext(&preset, &none));
    // "Preset" and "preset" differ only in case, which is enough to make them different contexts.
    EXPECT_FALSE(Serialization::IsSameApplicativeContext(&preset, &lower));
}

} // namespace
