// The surface colour map: the sampling grid for rates, visible positions and the
// vertical orientation, the cache's growth and first contents, opacity, the setters'
// events and the extra pixels.

#include "PlotTestSupport.h"
#include "gui/plots/SurfaceColorMap.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::Tests::OrvelPlotTests::CTestSurface;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// Draws a colour map of the surface z = x and checks how often the surface is sampled, what
// reaches the canvas and what stays in the drawer's cache. The fixture connects the surface to the
// widget's binding, and Draw sizes the drawer, renews the canvas and zeroes the counter before
// drawing. The counter therefore holds the evaluations of the latest drawing. Since z equals x,
// the colour at a pixel tells directly which x was sampled there.
class SurfaceColorMapTest : public ::testing::Test
{
public:
    SurfaceColorMapTest()
    {
        // z = x, counted.
        Orvel::Tests::OrvelPlotTests::DescribeSurface(surface, CTestSurface([calls = calls](double x, double) {
                                            // The lambda holds its own shared pointer to the
                                            // counter, so copies of the function still count into
                                            // the same number.
                                            ++*calls;
                                            return x;
                                        }));
        widget.GetBinding().Connect(surface);
    }
    CGUISurfaceColorMapDrawer& drawer() { return widget.GetDrawer(); }
    SPlotCanvas& Draw(int width, int height)
    {
        drawer().SetSize({width, height});
        canvas = std::make_unique<SPlotCanvas>(width, height);
        *calls = 0;
        drawer().Draw(*canvas->surface);
        return *canvas;
    }

    // Its initialiser runs before the constructor body, so the lambda there captures a live
    // counter.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    DataModel::Objects::CCaptureSurface surface;
    CGUISurfaceColorMap widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST_F(SurfaceColorMapTest, TheGridFollowsRateVisiblePositionsAndOrientation)
{
    struct Case
    {
        const char* what;
        float rate;
        int xPositions; // 0: continuous
        int orientation;
        Core::C2DSize grid;
    };
    // The grid is given in the surface's own axes, x first. Rate 0.5 turns 200 by 100 into 100 by
    // 50, a position count replaces the pixel-based number of x samples, and the vertical case
    // lays x along the 100 rows.
    const Case cases[] = {
        {"rate 1", 1.0f, 0, 0, {200, 100}},
        {"rate 0.5", 0.5f, 0, 0, {100, 50}},
        {"5 visible x positions", 1.0f, 5, 0, {5, 100}},
        {"vertical", 1.0f, 0, 1, {100, 200}},
    };
    for (const Case& c : cases)
    {
        drawer().SetSampleRate(c.rate);
        drawer().SetOrientation(c.orientation);
        // The drawer and binding carry over between cases, so each one sets all three values; -1
        // makes x continuous again after the case with 5.
        widget.GetBinding().GetXConfig().SetPositionsCount(c.xPositions == 0 ? -1 : c.xPositions);
        SPlotCanvas& drawn = Draw(200, 100);
        EXPECT_EQ(drawer().GetLastGrid(), c.grid) << c.what;
        EXPECT_EQ(*calls, c.grid.width * c.grid.height) << c.what;
        if (c.orientation == 0)
        {
            // z = x: black on the left, white on the right, stretched over the width.
            EXPECT_EQ(drawn.Rgb(0, 50), 0x000000u) << c.what;
            EXPECT_GE(drawn.Rgb(199, 50) & 0xFF, 0xFEu) << c.what << ": white, up to the accumulated step";
            // With 5 samples, the third (x = 0.5) is centred on column 100; with 200 samples,
            // column 100 is 100 / 199 x 255 = 128.
            const std::uint32_t middle = drawn.Rgb(100, 50) & 0xFF;
            EXPECT_NEAR(int(middle), 128, 8) << c.what;
        }
        else
        {
            // The surface's x runs upwards.
            EXPECT_LE(drawn.Rgb(100, 99) & 0xFF, 2u) << c.what;
            EXPECT_EQ(drawn.Rgb(100, 0), 0xFFFFFFu) << c.what;
        }
    }
}

TEST_F(SurfaceColorMapTest, TheCacheGrowsNeverShrinksAndStartsTransparent)
{
    // One pixel wide: nothing sampled, the paint still runs over a cleared cache.
    SPlotCanvas& narrow = Draw(1, 50);
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(narrow.Rgb(0, 25), 0xFFFFFFu) << "nothing of the new cache shows";
    Core::C2DSize size;
    drawer().GetCache().GetSize(&size);
    EXPECT_EQ(size, Core::C2DSize(1, 50));

    Draw(200, 100);
    // Smaller than the cache in both directions, so the size read next must still be that of the
    // larger drawing.
    Draw(50, 40);
    drawer().GetCache().GetSize(&size);
    EXPECT_EQ(size, Core::C2DSize(200, 100));
}

TEST_F(SurfaceColorMapTest, HalfOpacityWritesAlpha128Premultiplied)
{
    drawer().SetHighColor({255, 0, 0});
    drawer().SetOpacity(0.5);
    Draw(20, 10);
    Core::C2DSize size;
    drawer().GetCache().GetSize(&size);
    // The cache is new in this test and exactly 20 wide, so word 19 is the right end of the first
    // row.
    const auto* words = static_cast<const std::uint32_t*>(drawer().GetCache().GetBits());
    // The high end at the right: red (254 or 255 after the accumulated step) times 128 / 255.
    EXPECT_EQ(words[19] >> 24, 0x80u);
    EXPECT_NEAR(double((words[19] >> 16) & 0xFF), 128.0, 1.0);
    EXPECT_EQ(words[19] & 0xFFFF, 0u);
    // The low end is black: its colour channels are 0 and just the alpha, 127.5 rounded to 128,
    // remains.
    EXPECT_EQ(words[0], 0x80000000u);
}

TEST_F(SurfaceColorMapTest, SettersFireOnlyOnChangeAndZoomPublishesExtraPixels)
{
    // Sized before the counters connect, so this change is not counted.
    drawer().SetSize({200, 100});
    Orvel::Tests::CCountingCommand changed, extra;
    drawer().GetChangedEvent().Connect(&changed);
    drawer().GetExtraPixelsEvent().Connect(&extra);
    drawer().SetLowColor({0, 0, 0});
    drawer().SetHighColor({255, 255, 255});
    drawer().SetSampleRate(1.0f);
    EXPECT_EQ(changed.GetCount(), 0) << "equal values fire nothing";
    drawer().SetLowColor({1, 2, 3});
    drawer().SetSampleRate(0.5f);
    EXPECT_EQ(changed.GetCount(), 2);

    widget.GetBinding().GetXConfig().SetZoom(2.0);
    EXPECT_EQ(extra.GetCount(), 1);
    // The extra pixels are size x (zoom - 1): 200 x 1 = 200 here, and 100 x 0.5 = 50 for y below.
    EXPECT_EQ(drawer().GetXExtraPixels(), 200.0);
    widget.GetBinding().GetYConfig().SetZoom(1.5);
    EXPECT_EQ(drawer().GetYExtraPixels(), 50.0);
    drawer().SetSize({100, 100});
    // Two zooms and one resize: the narrower width changes the x extra from 200 to 100.
    EXPECT_EQ(extra.GetCount(), 3);
    // The counters are locals and die before the fixture's widget, so they must be disconnected
    // here.
    drawer().GetExtraPixelsEvent().Disconnect(&extra);
    drawer().GetChangedEvent().Disconnect(&changed);
}

} // namespace
