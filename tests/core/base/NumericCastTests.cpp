/*
 * Runs one table of doubles through SaturatingCast for a signed 32-bit, a signed 64-bit and an
 * unsigned 8-bit target, so each row shows where the three ranges part.
 */
#include "core/base/NumericCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
using Orvel::Core::SaturatingCast;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SaturatingCastTest, TruncatesInRangeAndSaturatesOutsideWithNaNAsZero)
{
    // The fraction is dropped before the range matters: 255.9 still fits uint8 as 255, whereas
    // 256.0 is clamped to it. Likewise -2147483648.9 truncates to INT32_MIN itself.
    const struct
    {
        double value;
        std::int32_t int32;
        std::int64_t int64;
        std::uint8_t uint8;
    } cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, 0},
        {-0.5, 0, 0, 0},
        {255.9, 255, 255, 255},
        {256.0, 256, 256, 255},
        {2147483647.9, 2147483647, 2147483647, 255},
        {2147483648.0, INT32_MAX, 2147483648, 255},
        {-2147483648.9, INT32_MIN, -2147483648, 0},
        {-2147483649.0, INT32_MIN, -2147483649, 0},
        {9223372036854775808.0, INT32_MAX, INT64_MAX, 255},
        {-9223372036854775808.0, INT32_MIN, INT64_MIN, 0},
        {-1e300, INT32_MIN, INT64_MIN, 0},
        {kInf, INT32_MAX, INT64_MAX, 255},
        {-kInf, INT32_MIN, INT64_MIN, 0},
        {kNaN, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturatingCast<std::int32_t>(c.value), c.int32);
        EXPECT_EQ(SaturatingCast<std::int64_t>(c.value), c.int64);
        EXPECT_EQ(SaturatingCast<std::uint8_t>(c.value), c.uint8);
    }
    // The literal is 2^64, one more than UINT64_MAX, which a double cannot represent exactly.
    EXPECT_EQ(SaturatingCast<std::uint64_t>(1.8446744073709552e19), UINT64_MAX);
    // This also requires the cast to be usable in constant expressions.
    static_assert(SaturatingCast<int>(-3.5) == -3);
}

} // namespace
