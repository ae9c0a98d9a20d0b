/*
 * Draws a plain colour and film strips, images that hold their frames one after another, into
 * small transparent Cairo images and compares pixels, sizes, hits and redraw counts with expected
 * values. Strips painted by RowWord carry the row number in their colour, so a drawn pixel tells
 * which source row it came from. The image slots and the frame count are set before UpdateSize,
 * because the drawer's size follows from both. SRedraws listens to a drawer and shows which
 * changes ask for a redraw.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/drawers/ColorDrawer.h"
#include "graphics/drawers/FilmStripDrawer.h"

#include <gtest/gtest.h>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DSize;

namespace
{

// A strip whose every row y is coloured by its own number: green = y / 256, blue = y % 256.
std::uint32_t RowWord(int, int y)
{
    // Row 448 gives green 1 and blue 192, the word 0xFF0001C0. Full alpha keeps the premultiplied
    // word equal to the plain one.
    return 0xFF000000u | std::uint32_t(y / 256) << 8 | std::uint32_t(y % 256);
}

TEST(ColorDrawer, FillsItsAreaAndShowsWhatLiesBeneathOnlyWhenTranslucent)
{
    CColorDrawer drawer(CColor{255, 0, 0}, false);
    drawer.SetSize({6, 4});
    SRedraws redraws(drawer);
    EXPECT_FALSE(drawer.HitTest({2, 2})) << "made without hits";
    EXPECT_FALSE(drawer.HasAlpha());

    SCairoImage image(8, 8);
    drawer.Draw(*image.surface);
    // (5, 3) is the last pixel of the 6 x 4 area, (6, 3) the first one beyond its right edge.
    EXPECT_EQ(0xFFFF0000u, image.Pixel(5, 3));
    EXPECT_EQ(0u, image.Pixel(6, 3));

    drawer.SetColor(CColor{255, 0, 0});
    EXPECT_EQ(0, redraws.count);
    drawer.SetColor(CColor{0, 0, 255});
    EXPECT_EQ(1, redraws.count);

    EXPECT_TRUE(drawer.SetOpacity(0.5));
    EXPECT_EQ(1, redraws.count) << "the caller redraws after an opacity change";
    EXPECT_TRUE(drawer.HasAlpha()) << "layers beneath must be drawn under a translucent colour";
    SCairoImage faded(8, 8);
    drawer.Draw(*faded.surface);
    // 0.5 * 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(128, int(faded.Pixel(2, 2) >> 24), 1);
    drawer.SetOpacity(1.0);
    EXPECT_FALSE(drawer.HasAlpha());

    CColorDrawer hitting(CColor{}, true);
    EXPECT_TRUE(hitting.HitTest({-5, 100}));
}

TEST(FilmStripDrawer, VerticalStripsShowTheRowsOfTheCurrentFrame)
{
    CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(3);
    for (int i = 0; i < 3; ++i)
        drawer.GetCatalog().SetImage(i, MakeImageResource(64, 640, RowWord), nullptr);
    drawer.SetFramesCount(10);
    drawer.UpdateSize();
    EXPECT_EQ(C2DSize(64, 64), drawer.GetSize());

    drawer.SetImageIndex(1);
    drawer.SetFrame(7);
    SCairoImage image(64, 80);
    drawer.Draw(*image.surface);
    // Ten frames in 640 rows are 64 rows each, so frame 7 begins at row 7 * 64 = 448.
    for (int row = 0; row < 64; ++row)
        ASSERT_EQ(RowWord(0, 448 + row), image.Pixel(10, row)) << "row " << row;
    EXPECT_EQ(0u, image.Pixel(10, 64)) << "nothing below the frame";
    EXPECT_FALSE(drawer.HasAlpha());
}

TEST(FilmStripDrawer, SideBySideHitsTruncateTheFrameOffset)
{
    CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(1);
    // Three frames in 100 columns give a width of 33, and frame 2 starts at 200 / 3 = 66.67, cut
    // to 66. The mask's one white pixel is therefore column 0 of that frame; an offset rounded to
    // 67 would miss it.
    drawer.GetCatalog().SetImage(0, MakeImageResource(100, 20, RowWord), MakeOneHitMask(100, 20, {66, 5}));
    drawer.SetVertical(false);
    drawer.SetFramesCount(3);
    drawer.UpdateSize();
    EXPECT_EQ(C2DSize(33, 20), drawer.GetSize());
    drawer.SetFrame(2);
    EXPECT_TRUE(drawer.HitTest({0, 5})) << "frame 2 starts at 66 in hit tests";
    EXPECT_FALSE(drawer.HitTest({1, 5}));
    EXPECT_FALSE(drawer.HitTest({33, 5})) << "outside the drawer";
}

TEST(FilmStripDrawer, RedrawsOnlyForAVisibleChange)
{
    CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(3);
    auto* strip = new CDIBBitmap({8, 16}, 32);
    drawer.GetCatalog().SetImage(0, new CSharedBitmapResource(strip, 1.0, false, nullptr, "s"), nullptr);
    // Shares the pixels of slot 0, so switching from 0 to 1 changes nothing visible; slot 2 has a
    // bitmap of its own.
    drawer.GetCatalog().SetImage(1, new CSharedBitmapResource(strip->Share(), 1.0, false, nullptr, "s"),
                                 nullptr);
    drawer.GetCatalog().SetImage(2, MakeImageResource(8, 16, RowWord), nullptr);
    drawer.SetFramesCount(2);
    drawer.UpdateSize();
    SRedraws redraws(drawer);

    const struct
    {
        bool frame; // else the image index
        int value;
        // The running total after the step, not the redraws of that step.
        int redraws;
    } steps[] = {{true, 0, 0}, {true, 1, 1}, {false, 1, 1}, {false, 2, 2}, {false, 2, 2}};
    for (const auto& step : steps)
    {
        if (step.frame)
            drawer.SetFrame(step.value);
        else
            drawer.SetImageIndex(step.value);
        EXPECT_EQ(step.redraws, redraws.count) << (step.frame ? "frame " : "image ") << step.value;
    }
}

TEST(FilmStripDrawer, AFramesCountBelowOneCountsAsOne)
{
    for (int count : {0, -3})
    {
        CMultiFilmStripDrawer drawer;
        drawer.GetCatalog().SetImageSlotCount(1);
        drawer.GetCatalog().SetImage(0, MakeImageResource(10, 30, RowWord), nullptr);
        drawer.SetFramesCount(count);
        EXPECT_EQ(1, drawer.GetFramesCount());
        drawer.UpdateSize();
        EXPECT_EQ(C2DSize(10, 30), drawer.GetSize());
        // The frame is past the end and Draw still has to cope: with one frame of 30 rows, frame 2
        // would start at row 60.
        drawer.SetFrame(2);
        SCairoImage image(10, 30);
        drawer.Draw(*image.surface);
        EXPECT_FALSE(drawer.HitTest({1, 1})) << "frame 2 of a one-frame strip lies beyond the image";
    }

    // With no image slots there is nothing to take a size from, and the drawer reports alpha
    // because it covers nothing.
    CMultiFilmStripDrawer empty;
    empty.UpdateSize();
    EXPECT_EQ(C2DSize(0, 0), empty.GetSize());
    EXPECT_TRUE(empty.HasAlpha());
    EXPECT_TRUE(empty.SetOpacity(0.5));
}

} // namespace
