// The linear drawer read back by pixel: each pixel comes 1:1 from the selected or the
// unselected image, the selected pixels are exactly the selected area in every
// orientation and direction, caps switch as a whole, equal settings do not redraw,
// and margins longer than the bar or non-finite positions draw sound pieces.

#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/drawers/MultiBitmapLinearDrawer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;

namespace
{

// Red 0xFF marks the selected image; green and blue are the source pixel's row and
// column, so a copy from anywhere but the same place shows.
constexpr std::uint32_t kSelected = 0xFFFF0000u;
constexpr std::uint32_t kUnselected = 0xFF000000u;
std::uint32_t Coded(std::uint32_t base, int x, int y)
{
    return base | (std::uint32_t(y) << 8) | std::uint32_t(x);
}

struct SBar
{
    SBar(bool horizontal, int imageWidth, int imageHeight)
    {
        drawer.GetUnselectedImages().SetImageSlotCount(2);
        drawer.GetSelectedImages().SetImageSlotCount(2);
        drawer.GetUnselectedImages().SetImage(
            1, MakeImageResource(imageWidth, imageHeight, [](int x, int y) { return Coded(kUnselected, x, y); }),
            nullptr);
        drawer.GetSelectedImages().SetImage(
            1, MakeImageResource(imageWidth, imageHeight, [](int x, int y) { return Coded(kSelected, x, y); }),
            nullptr);
        drawer.SetStateIndex(1);
        drawer.SetHorizontal(horizontal);
        drawer.UpdateSize();
    }
    // Draws into a fresh image one pixel larger each way than the drawer and checks
    // every pixel: inside the area selected (and copied from its own place, shifted
    // by `shift` columns when it is), elsewhere in the drawer unselected, outside
    // untouched. Returns the first failure's description, empty when all hold.
    std::string CheckPixels(const C2DRectangle& area, int shift = 0)
    {
        const C2DSize size = drawer.GetSize();
        SCairoImage image(size.width + 1, size.height + 1);
        drawer.Draw(*image.surface);
        for (int y = 0; y <= size.height; ++y)
            for (int x = 0; x <= size.width; ++x)
            {
                const bool inside = x < size.width && y < size.height;
                const bool selected =
                    x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                std::uint32_t expected = 0;
                if (inside)
                    expected = selected ? Coded(kSelected, x + shift, y) : Coded(kUnselected, x, y);
                if (image.Pixel(x, y) != expected)
                {
                    std::ostringstream out;
                    out << "pixel (" << x << ", " << y << ") is " << std::hex << image.Pixel(x, y) << ", not "
                        << expected;
                    return out.str();
                }
            }
        return {};
    }

    CMultiBitmapLinearDrawer drawer;
};

TEST(MultiBitmapLinearDrawer, SelectedPixelsAreTheSelectedAreaInEveryOrientationAndDirection)
{
    // A bar of length 100 and width 20, margins a 10 and b 5: L = 85.
    struct Case
    {
        bool horizontal;
        bool reverse;
        float position;
        C2DRectangle area; // the expected selected area
    };
    const Case cases[] = {
        // Vertical, forward: f from the bottom; 0.5 gives s 43 (42.5 away from zero).
        {false, false, 0.0f, {0, 100, 20, 0}},
        {false, false, 0.5f, {0, 52, 20, 48}},
        {false, false, 0.25f, {0, 74, 20, 26}}, // s = 21.25 -> 21, plus b
        {false, false, 1.0f, {0, 0, 20, 100}},
        // Vertical, reverse: the complement.
        {false, true, 0.0f, {0, 0, 20, 100}},
        {false, true, 0.5f, {0, 0, 20, 52}},
        {false, true, 1.0f, {0, 0, 20, 0}},
        // Horizontal, forward: f from the left.
        {true, false, 0.0f, {0, 0, 0, 20}},
        {true, false, 0.5f, {0, 0, 48, 20}},
        {true, false, 1.0f, {0, 0, 100, 20}},
        // Horizontal, reverse.
        {true, true, 0.0f, {0, 0, 100, 20}},
        {true, true, 0.5f, {48, 0, 52, 20}},
        {true, true, 1.0f, {100, 0, 0, 20}},
    };
    for (const Case& c : cases)
    {
        SBar bar(c.horizontal, c.horizontal ? 100 : 20, c.horizontal ? 20 : 100);
        bar.drawer.SetMarginAfter(10);
        bar.drawer.SetMarginBefore(5);
        bar.drawer.SetReverse(c.reverse);
        bar.drawer.SetPosition(c.position);
        const C2DRectangle area = bar.drawer.GetSelectedArea();
        const std::string what = std::string(c.horizontal ? "horizontal" : "vertical") +
                                 (c.reverse ? " reverse p " : " forward p ") + std::to_string(c.position);
        EXPECT_EQ(area, c.area) << what;
        EXPECT_EQ(bar.CheckPixels(area), "") << what;
    }
}

TEST(MultiBitmapLinearDrawer, CapsSwitchOnlyAtTheEndsOfTheRange)
{
    // Vertical 100, a 10, b 5: the bottom cap is selected for any p above 0, the top
    // cap only at exactly 1.
    SBar bar(false, 4, 100);
    bar.drawer.SetMarginAfter(10);
    bar.drawer.SetMarginBefore(5);
    struct Case
    {
        float position;
        int selectedFrom; // first selected row
    };
    const Case cases[] = {{0.0f, 100}, {0.001f, 95}, {0.999f, 10}, {1.0f, 0}};
    for (const Case& c : cases)
    {
        bar.drawer.SetPosition(c.position);
        EXPECT_EQ(bar.CheckPixels({0, c.selectedFrom, 4, 100 - c.selectedFrom}), "") << c.position;
    }
}

TEST(MultiBitmapLinearDrawer, OnlyAChangedSettingRedraws)
{
    SBar bar(false, 10, 50);
    SRedraws redraws(bar.drawer);
    const std::function<void(CMultiBitmapLinearDrawer&)> setters[] = {
        [](CMultiBitmapLinearDrawer& d) { d.SetPosition(0.3f); },
        [](CMultiBitmapLinearDrawer& d) { d.SetStateIndex(0); },
        [](CMultiBitmapLinearDrawer& d) { d.SetReverse(true); },
        [](CMultiBitmapLinearDrawer& d) { d.SetHorizontal(true); },
        [](CMultiBitmapLinearDrawer& d) { d.SetMarginBefore(4); },
        [](CMultiBitmapLinearDrawer& d) { d.SetMarginAfter(6); },
    };
    int expected = 0;
    for (const auto& set : setters)
    {
        set(bar.drawer);
        EXPECT_EQ(redraws.count, ++expected) << "a change redraws";
        set(bar.drawer);
        EXPECT_EQ(redraws.count, expected) << "the same value again does not";
    }
    bar.drawer.SetPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(redraws.count, expected) << "a NaN is neither stored nor redrawn";
    EXPECT_EQ(bar.drawer.GetPosition(), 0.3f);
}

TEST(MultiBitmapLinearDrawer, MarginsLongerThanTheBarAndNonFinitePositionsDrawSoundPieces)
{
    struct Case
    {
        int before, after;
        float position;
        C2DRectangle area;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // The minimum end's cap keeps its length, the other gets the rest, the middle none.
        {70, 80, 0.5f, {0, 30, 10, 70}},
        {70, 80, 1.0f, {0, 0, 10, 100}},
        {INT_MAX, INT_MAX, 0.5f, {0, 0, 10, 100}},
        {-20, -20, 0.5f, {0, 50, 10, 50}}, // negative margins count as 0
        // A non-finite position draws as 0; out of range is cut to the middle.
        {5, 10, inf, {0, 100, 10, 0}},
        {5, 10, -inf, {0, 100, 10, 0}},
        {5, 10, 7.0f, {0, 10, 10, 90}},
        {5, 10, -3.0f, {0, 95, 10, 5}},
        {5, 10, 1e30f, {0, 10, 10, 90}},
    };
    for (const Case& c : cases)
    {
        SBar bar(false, 10, 100);
        bar.drawer.SetMarginBefore(c.before);
        bar.drawer.SetMarginAfter(c.after);
        bar.drawer.SetPosition(c.position);
        const C2DRectangle area = bar.drawer.GetSelectedArea();
        EXPECT_EQ(area, c.area) << c.before << "/" << c.after << " p " << c.position;
        EXPECT_EQ(bar.CheckPixels(area), "") << c.before << "/" << c.after << " p " << c.position;
    }
}

TEST(MultiBitmapLinearDrawer, ANarrowHorizontalBarTakesItsSelectedMiddleFurtherRight)
{
    // Images 120 wide in a drawer 100 wide: the left middle comes from 20 columns on.
    SBar bar(true, 120, 8);
    bar.drawer.SetSize({100, 8});
    bar.drawer.SetMarginBefore(6);
    bar.drawer.SetPosition(0.5f); // L 94, s 47: columns 6 to 53
    SCairoImage image(100, 8);
    bar.drawer.Draw(*image.surface);
    struct Case
    {
        int x;
        std::uint32_t word;
    };
    const Case cases[] = {
        {0, Coded(kSelected, 0, 3)},  {5, Coded(kSelected, 5, 3)},    {6, Coded(kSelected, 26, 3)},
        {52, Coded(kSelected, 72, 3)}, {53, Coded(kUnselected, 53, 3)}, {99, Coded(kUnselected, 99, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.Pixel(c.x, 3), c.word) << c.x;
}

TEST(MultiBitmapLinearDrawer, TheSplitOnTheUnselectedImageDecidesWhichSetIsHit)
{
    // The selected images are missing: a hit in their part fails.
    struct Case
    {
        bool horizontal;
        float position;
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {false, 0.3f, 5, 69, true}, {false, 0.3f, 5, 70, false}, {false, 0.0f, 5, 99, true},
        {true, 0.3f, 29, 5, false}, {true, 0.3f, 30, 5, true},   {false, std::nanf(""), 5, 99, true},
    };
    for (const Case& c : cases)
    {
        CMultiBitmapLinearDrawer drawer;
        drawer.GetUnselectedImages().SetImageSlotCount(1);
        drawer.GetSelectedImages().SetImageSlotCount(1);
        drawer.GetUnselectedImages().SetImage(
            0, MakeImageResource(c.horizontal ? 100 : 10, c.horizontal ? 10 : 100, [](int, int) { return kUnselected; }),
            nullptr);
        drawer.SetHorizontal(c.horizontal);
        drawer.UpdateSize();
        drawer.SetPosition(c.position);
        EXPECT_EQ(drawer.HitTest({c.x, c.y}), c.hit) << c.position << " at " << c.x << "," << c.y;
        EXPECT_TRUE(drawer.HasAlpha()) << "a missing image counts as transparent";
    }
}

} // namespace
