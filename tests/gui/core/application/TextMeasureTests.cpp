/*
 * Checks text measuring in three ways: the box around rotated text, extents against the test
 * font's known metrics, and answers from several threads at once against those of a single one.
 * MeasureText gives fractional extents, and MeasureTextSize gives the same rounded to whole
 * pixels.
 */
#include "gui/core/application/TextMeasure.h"

#include "graphics/surface/Font.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DSize;

TEST(TextMeasureTest, RotatedBoxes)
{
    struct Case
    {
        double angle;
        C2DSize expected;
    };
    // The values fit a 100 by 20 text made 3 larger both ways and then turned: at 45 degrees (103
    // + 23) * 0.7071 is 89.1, so 89.
    const Case cases[] = {{90, {23, 103}}, {0, {103, 23}}, {45, {89, 89}}, {-90, {23, 103}}, {180, {103, 23}}};
    for (const Case& c : cases)
        EXPECT_EQ(GetRotatedTextBoxSize(100, 20, c.angle), c.expected) << c.angle;
}

// DejaVu Sans (from the tests' fonts.conf) has a line (1901 + 483) / 2048 of its
// size high; cairo rounds the metrics to whole device pixels.
TEST(TextMeasureTest, MeasuresAsATypographicLineWithTheTestFont)
{
    Orvel::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(12, 1);
    Orvel::Graphics::CFont font(description);
    // The size argument decides, not the description's 12: the expected height is 100 * 2384 /
    // 2048, about 116.4.
    STextExtents line = MeasureText("Hamburgefonts", &font, nullptr, 100.0);
    EXPECT_NEAR(line.height, 100.0 * (1901 + 483) / 2048, 1.0);
    EXPECT_GT(line.width, 500.0);
    // The empty text has no width but still a line's height.
    STextExtents empty = MeasureText("", &font, nullptr, 100.0);
    EXPECT_EQ(empty.width, 0.0);
    EXPECT_NEAR(empty.height, line.height, 1e-9);
    // Twice the size, twice the extents; rounding half away from zero for sizes.
    STextExtents doubled = MeasureText("Hamburgefonts", &font, nullptr, 200.0);
    EXPECT_NEAR(doubled.width, 2 * line.width, 0.02 * line.width);
    C2DSize size = MeasureTextSize("Hamburgefonts", &font, nullptr, 100.0);
    EXPECT_EQ(size.width, int(line.width + 0.5));
    EXPECT_EQ(size.height, int(line.height + 0.5));
    // A null font still measures, with letters of different widths.
    EXPECT_GT(MeasureText("WWW", nullptr, nullptr, 12).width, MeasureText("iii", nullptr, nullptr, 12).width);
}

TEST(TextMeasureTest, ThreadsSharingTheSurfaceGetTheSequentialAnswers)
{
    const char* texts[] = {"Gain", "Frequency (Hz)", "\xC3\xA9t\xC3\xA9", "W"};
    std::vector<double> sequential;
    for (const char* text : texts)
        sequential.push_back(MeasureText(text, nullptr, nullptr, 13.0).width);
    std::vector<std::thread> threads;
    // One counter per thread, so the threads write to no common element and need no lock; they are
    // joined before the counters are read.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (int i = 0; i < 4; ++i)
                    if (MeasureText(texts[i], nullptr, nullptr, 13.0).width != sequential[std::size_t(i)])
                        ++mismatches[std::size_t(t)];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
