// Correction of a zoom factor so that a scaled bitmap lands on the rounded
// size of its layout target.
#include "math/geometry/ScaleCorrection.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Orvel::Core::C2DSize;
using Orvel::Math::CorrectScaleForSize;

TEST(ScaleCorrectionTest, CorrectsTheLargerDimensionOnlyWhenRoundedSizesDisagree)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* label;
        double scale;
        double targetScale;
        C2DSize bitmap;
        C2DSize target;
        double expected;
    } cases[] = {
        {"target width 0", 1.5, 3.0, {101, 50}, {0, 50}, 1.5},
        {"target height 0", 1.5, 3.0, {101, 50}, {100, 0}, 1.5},
        {"rounded sizes agree", 1.5, 1.5, {100, 50}, {100, 50}, 1.5},
        {"agree after rounding half up", 1.25, 1.0, {10, 10}, {13, 13}, 1.25},
        {"wider bitmap takes the width", 1.5, 1.5, {101, 50}, {100, 50}, 150.0 / 101.0},
        {"higher bitmap takes the height", 1.5, 1.5, {50, 101}, {50, 100}, 150.0 / 101.0},
        {"square bitmap takes the height", 2.0, 1.0, {40, 40}, {30, 45}, 45.0 / 40.0},
        {"target rounded half away from zero", 1.0, 1.5, {7, 3}, {5, 2}, 8.0 / 7.0},
        {"negative sizes round away from zero", 1.0, 1.5, {-3, -7}, {-3, -5}, -5.0 / -3.0},
        {"empty bitmap keeps the scale", 1.5, 1.5, {0, 0}, {100, 50}, 1.5},
        {"flat bitmap of height 0 divides by its width", 1.5, 1.5, {10, 0}, {20, 50}, 30.0 / 10.0},
        {"NaN scale rounds to 0 pixels", nan, 1.0, {10, 20}, {10, 20}, 20.0 / 20.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CorrectScaleForSize(c.scale, c.targetScale, c.bitmap, c.target), c.expected)
            << c.label;
}

TEST(ScaleCorrectionTest, HugeSizesSaturateInsteadOfOverflowing)
{
    // 2e9 x 1.5 pixels lies beyond the int range: both sides saturate and agree.
    const C2DSize huge(2000000000, 2000000000);
    // Both products are 3e9 and are held at 2147483647.
    EXPECT_EQ(CorrectScaleForSize(1.5, 1.5, huge, huge), 1.5);
    // The bitmap is higher than wide, so its height of 20 divides the saturated target height.
    EXPECT_DOUBLE_EQ(CorrectScaleForSize(2.0, 1.5, C2DSize(10, 20), huge), 2147483647.0 / 20.0);
}

} // namespace
