// The curve graph over a real curve binding, drawn into a bitmap: how many samples and
// where, what a clipped redraw asks for, values beyond the edges, the high-density
// columns, anti-aliasing, the four styles, the hit test and the extra pixels.

#include "PlotTestSupport.h"
#include "gui/plots/CurveGraph.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::Tests::OrvelPlotTests::CTestFunction;
using Orvel::Tests::OrvelPlotTests::DescribeCurve;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

constexpr double kCurveInf = std::numeric_limits<double>::infinity();
constexpr double kCurveNaN = std::numeric_limits<double>::quiet_NaN();

class CurveGraphTest : public ::testing::Test
{
public:
    // The curve y = f(x) over x and y in 0..1, recorded into `asked`.
    void Plot(std::function<double(double)> f, int width, int height)
    {
        // The function shares `asked` with the fixture, so each evaluation through the binding
        // leaves its x there.
        DescribeCurve(curve, CTestFunction(std::move(f), asked));
        widget.GetBinding().Connect(curve);
        graphics().SetSize({width, height});
        graphics().SetColor({0, 0, 0});
        // Cleared last, so that evaluations made while connecting and configuring are not counted
        // as samples of a draw.
        asked->clear();
    }
    CCurveGraphics& graphics() { return widget.GetCurveGraphics(); }
    // Draws onto a fresh canvas of the graph's size.
    SPlotCanvas& Draw()
    {
        const Core::C2DSize size = graphics().GetSize();
        // The bitmap gets at least one pixel each way even when the graph's size is 0; the
        // graphics keep their own size, so the zero-size cases can still be drawn and checked for
        // ink.
        canvas = std::make_unique<SPlotCanvas>(std::max(size.width, 1), std::max(size.height, 1));
        asked->clear();
        graphics().Draw(*canvas->surface);
        return *canvas;
    }
    // The x values asked for, as pixels of an axis of `length` pixels.
    std::vector<int> AskedPixels(int length) const
    {
        std::vector<int> out;
        // x runs over 0..1 between the first and the last pixel, hence length - 1: on 101 pixels
        // 0.25 becomes pixel 25. Rounding hides floating-point noise, but also any offset below
        // half a pixel.
        for (const double x : *asked)
            out.push_back(int(std::lround(x * (length - 1))));
        return out;
    }

    std::shared_ptr<std::vector<double>> asked = std::make_shared<std::vector<double>>();
    // Declared before the widget, so the curve outlives the binding that is connected to it.
    DataModel::Objects::CCaptureCurve curve;
    CGUICurveViewer widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST_F(CurveGraphTest, SampleCountsFollowTheRateOrThePositions)
{
    struct Case
    {
        const char* what;
        int width, height;
        float rate;
        int positions; // 0: continuous
        std::vector<int> pixels; // empty: only the count is checked
        std::size_t count;
    };
    // A continuous axis takes width x rate samples, 100 x 2 = 200. An axis with positions takes
    // one sample for each: five on 101 pixels lie 100 / 4 = 25 apart. A single position leaves no
    // segment to draw, and nothing is asked for.
    const Case cases[] = {
        {"width 0", 0, 20, 1.0f, 0, {}, 0},
        {"height 0", 50, 0, 1.0f, 0, {}, 0},
        {"rate 0", 100, 20, 0.0f, 0, {}, 0},
        {"rate 2 on 100 px", 100, 20, 2.0f, 0, {}, 200},
        {"5 positions on 101 px", 101, 20, 1.0f, 5, {0, 25, 50, 75, 100}, 5},
        {"1 position", 101, 20, 1.0f, 1, {}, 0},
    };
    for (const Case& c : cases)
    {
        Plot([](double x) { return x; }, c.width, c.height);
        graphics().SetSampleRate(c.rate);
        // The table's 0 is turned into -1, the setting for a continuous axis.
        widget.GetBinding().GetXConfig().SetPositionsCount(c.positions == 0 ? -1 : c.positions);
        Draw();
        EXPECT_EQ(asked->size(), c.count) << c.what;
        if (!c.pixels.empty())
        {
            EXPECT_EQ(AskedPixels(101), c.pixels) << c.what;
        }
        if (c.count == 0)
        {
            EXPECT_EQ(canvas->InkCount(), 0) << c.what;
        }
    }
    // Rate 2: half a pixel apart.
    Plot([](double x) { return x; }, 100, 20);
    // Undoes the single position left by the last case of the table.
    widget.GetBinding().GetXConfig().SetPositionsCount(-1);
    graphics().SetSampleRate(2.0f);
    Draw();
    ASSERT_EQ(asked->size(), 200u);
    EXPECT_NEAR((*asked)[1] * 99, 0.5, 1e-9);
    // Sample i lies at pixel i / 2, so the last of the 200 falls at 99.5, half a pixel past the
    // end of the axis, and its x is slightly above 1.
    EXPECT_NEAR((*asked)[199] * 99, 99.5, 1e-9);
}

TEST_F(CurveGraphTest, ValuesThatAreNotFiniteLieBeyondTheEdges)
{
    // Visible values lie in 0..1, so 2.0 and -1.0 are each one whole axis length outside. They are
    // finite, which keeps the path's coordinates usable, and NaN goes the same way as minus
    // infinity.
    EXPECT_EQ(MapCurveValue(kCurveInf), 2.0);
    EXPECT_EQ(MapCurveValue(-kCurveInf), -1.0);
    EXPECT_EQ(MapCurveValue(kCurveNaN), -1.0);
    EXPECT_EQ(MapCurveValue(0.25), 0.25);

    // The routine maps what a sampler gives it.
    for (const double beyond : {kCurveInf, -kCurveInf, kCurveNaN})
    {
        SCurvePlotGeometry geometry;
        ASSERT_TRUE(ComputeCurvePlotGeometry(101, 41, false, -1.0, 1.0, geometry));
        SPlotCanvas c(101, 41);
        c.surface->GetSource().SetRGB(0, 0, 0);
        PlotCurvePolyline(*c.surface, geometry, ComputeCurveSampleRange(geometry, 0, 101),
                          [beyond](double p) { return MapCurveValue(p < 0.5 ? 0.5 : beyond); });
        const auto points = c.PathPoints();
        ASSERT_GE(points.size(), 3u);
        EXPECT_DOUBLE_EQ(points.front().y, 20.0) << beyond << ": the finite part";
        // Called directly, the routine lets y grow with the value: 41 rows give y = 40 x value, so
        // 0.5 lands at 20, 2.0 at 80 and -1.0 at -40.
        EXPECT_DOUBLE_EQ(points.back().y, beyond == kCurveInf ? 80.0 : -40.0) << beyond << ": beyond the area";
        // Column 80 belongs to the half of the curve that is not finite, where the line runs
        // outside the 41 rows.
        EXPECT_TRUE(c.InkedRows(80).empty()) << beyond << ": nothing of it inside";
    }
}

TEST_F(CurveGraphTest, ValuesThatAreNotFiniteThroughTheBindingLieBeyondTheEdges)
{
    // 101 x 41 (V = 40) in device rows: 0.5 at row 20.5, 2 V at -39.5, -V at 80.5. A
    // reversed value axis turns +inf downwards.
    const struct
    {
        double beyond;
        bool reversed;
        double row;
    } cases[] = {{kCurveInf, false, -39.5}, {-kCurveInf, false, 80.5}, {kCurveNaN, false, 80.5},
                 {kCurveInf, true, 80.5},   {-kCurveInf, true, -39.5}};
    for (const auto& c : cases)
    {
        const double beyond = c.beyond;
        Plot([beyond](double x) { return x < 0.5 ? 0.5 : beyond; }, 101, 41);
        // Set for each case, false included, so a reversal does not carry over to the next one.
        // The cast is to a reference: a config without the interface throws and fails the test.
        dynamic_cast<DataModel::IReverse&>(widget.GetBinding().GetYConfig()).SetReverse(c.reversed);
        const auto points = Draw().PathPoints();
        ASSERT_GE(points.size(), 3u) << c.beyond << " " << c.reversed;
        EXPECT_DOUBLE_EQ(points.front().y, 20.5) << c.beyond << " " << c.reversed;
        // Row = 0.5 + 40 x (1 - value): 2.0 gives -39.5 and -1.0 gives 80.5. Reversing replaces
        // the value by 1 - value, which swaps those two and leaves the finite 0.5 at row 20.5.
        EXPECT_DOUBLE_EQ(points.back().y, c.row) << c.beyond << " " << c.reversed;
        EXPECT_TRUE(canvas->InkedRows(80).empty()) << c.beyond << " " << c.reversed;
    }
}

TEST_F(CurveGraphTest, AClippedRedrawAsksOnlyForTheRegionAndOneStepAround)
{
    Plot([](double x) { return x; }, 101, 41);
    // Built by hand because Draw() would replace the canvas and lose the clip.
    canvas = std::make_unique<SPlotCanvas>(101, 41);
    canvas->Clip(40, 0, 20, 41);
    asked->clear();
    graphics().Draw(*canvas->surface);
    std::vector<int> expected;
    // The clip covers pixels 40 to 59. The neighbours 39 and 60 are needed as well, since the
    // segments that cross the clip's edges start or end there.
    for (int x = 39; x <= 60; ++x)
        expected.push_back(x);
    EXPECT_EQ(AskedPixels(101), expected);
    EXPECT_TRUE(canvas->Inked(50, 20));
    // The unclipped curve would pass exactly here: at x = 0.3 its row is 0.7 x 40 = 28.
    EXPECT_FALSE(canvas->Inked(30, 28)) << "outside the clip";

    // A step of 4 pixels (26 positions): from the first sample at or right of 36.
    widget.GetBinding().GetXConfig().SetPositionsCount(26);
    canvas = std::make_unique<SPlotCanvas>(101, 41);
    canvas->Clip(40, 0, 20, 41);
    asked->clear();
    graphics().Draw(*canvas->surface);
    // 26 positions on 101 pixels lie 100 / 25 = 4 apart. 36 is one step before the clip's left
    // edge, and 60 is the first sample past its last pixel, 59.
    EXPECT_EQ(AskedPixels(101), (std::vector<int>{36, 40, 44, 48, 52, 56, 60}));
}

TEST_F(CurveGraphTest, HighDensityDrawsOneSegmentPerColumnAboveTwoSamplesPerPixel)
{
    // Samples alternate between 0.2 and 0.8.
    const auto zigzag = [](int count) {
        // Recovers the sample's index from x, so `count` must equal the positions count set on the
        // axis. It is captured by value because the returned lambda outlives this call.
        return [count](double x) { return std::lround(x * (count - 1)) % 2 == 0 ? 0.2 : 0.8; };
    };
    struct Case
    {
        int samples;
        bool highDensity;
        std::size_t points;
    };
    const Case cases[] = {
        {1000, true, 800},  // 400 columns, two points each
        {700, true, 700},   // not above 2 x 400: the polyline
        {1000, false, 1000},
    };
    for (const Case& c : cases)
    {
        Plot(zigzag(c.samples), 400, 51);
        graphics().SetHighDensityMode(c.highDensity);
        // Has to match the count given to zigzag above; otherwise the samples would no longer
        // alternate strictly between the two values.
        widget.GetBinding().GetXConfig().SetPositionsCount(c.samples);
        SPlotCanvas& canvasRef = Draw();
        const auto points = canvasRef.PathPoints();
        EXPECT_EQ(points.size(), c.points) << c.samples << (c.highDensity ? " high density" : "");
        if (c.highDensity && c.samples == 1000)
        {
            // Each column from the row of 0.8 (10) to the row of 0.2 (40), no further.
            for (const int x : {0, 1, 200, 399})
            {
                // 51 rows put 0.8 at (1 - 0.8) x 50 = 10 and 0.2 at 40. One row of slack at each
                // end allows for how the segment's ends are rasterised.
                const std::vector<int> rows = canvasRef.InkedRows(x);
                ASSERT_FALSE(rows.empty()) << x;
                EXPECT_GE(rows.front(), 10) << x;
                EXPECT_LE(rows.front(), 11) << x;
                EXPECT_GE(rows.back(), 39) << x;
                EXPECT_LE(rows.back(), 40) << x;
                // As many inked rows as the span from first to last means there is no gap.
                EXPECT_EQ(rows.size(), std::size_t(rows.back() - rows.front() + 1)) << x << ": one segment";
            }
            // The points come in pairs, both at the centre of their column: 0.5 for column 0, 1.5
            // for column 1.
            EXPECT_DOUBLE_EQ(points[0].x, 0.5);
            EXPECT_DOUBLE_EQ(points[1].x, 0.5);
            EXPECT_DOUBLE_EQ(points[2].x, 1.5) << "the zigzag moves on one column";
        }
    }
}

TEST_F(CurveGraphTest, AntiAliasingOffDrawsHardEdgesWhateverTheMode)
{
    // Black ink on a white canvas leaves other colours only where a pixel is partly covered, so
    // counting those detects anti-aliasing.
    const auto greys = [](SPlotCanvas& c) {
        int n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                n += (c.Rgb(x, y) != 0 && c.Rgb(x, y) != 0xFFFFFF) ? 1 : 0;
        return n;
    };
    // A slanted line is needed: it crosses pixel boundaries, whereas a level one could fall on
    // whole pixels and show no greys even when smoothed.
    Plot([](double x) { return x * 0.37; }, 60, 30);
    // The mode alone changes nothing; it takes effect only once anti-aliasing is switched on
    // below.
    graphics().SetAntiAliasMode(6);
    EXPECT_EQ(greys(Draw()), 0);
    graphics().SetAntiAlias(true);
    EXPECT_GT(greys(Draw()), 0);
}

TEST_F(CurveGraphTest, BarsAndFillsReachFromTheBaseline)
{
    // y in -1..1 with the default 0 at mid height; the curve at 0.5 (position 0.75, row 5 of 21).
    DescribeCurve(curve, CTestFunction([](double x) { return x < 0.5 ? 0.5 : 0.0; }), 1.0, -1.0, 1.0, 0.0);
    // Plot() is not used here because it describes y over 0..1, and this test needs a baseline
    // inside the area.
    widget.GetBinding().Connect(curve);
    graphics().SetSize({21, 21});
    graphics().SetGraphStyle(CCurveGraphics::kGraphBars);
    SPlotCanvas& bars = Draw();
    // From the baseline row (10) to the curve's (5).
    const std::vector<int> bar = bars.InkedRows(4);
    ASSERT_GE(bar.size(), 4u);
    EXPECT_GE(bar.front(), 5);
    EXPECT_LE(bar.front(), 6);
    EXPECT_GE(bar.back(), 9);
    EXPECT_LE(bar.back(), 10);
    EXPECT_TRUE(bars.InkedRows(15).empty()) << "a sample on the baseline draws no bar";

    graphics().SetGraphStyle(CCurveGraphics::kGraphFilled);
    SPlotCanvas& filled = Draw();
    // Row 8 lies between the curve's row 5 and the baseline's row 10; rows 3 and 14 are outside
    // that band on either side.
    EXPECT_TRUE(filled.Inked(4, 8));
    EXPECT_FALSE(filled.Inked(4, 3)) << "above the curve";
    EXPECT_FALSE(filled.Inked(4, 14)) << "below the baseline";
    EXPECT_FALSE(filled.Inked(15, 14));
}

TEST_F(CurveGraphTest, AVerticalCurveRunsDownwardsWithItsValuesToTheRight)
{
    Plot([](double x) { return x; }, 21, 101);
    widget.GetBinding().SetVertical(true);
    SPlotCanvas& c = Draw();
    // On 21 x 101 pixels y = x becomes the diagonal from the top left to the bottom right: row 50
    // is x = 0.5, which puts the value at column 10.
    EXPECT_TRUE(c.Inked(1, 5));
    EXPECT_TRUE(c.Inked(10, 50));
    EXPECT_TRUE(c.Inked(19, 95));
    EXPECT_FALSE(c.Inked(20, 0));
    EXPECT_TRUE(graphics().HitTest({10, 50}));
    // Seven columns to the right of the curve is too far for a hit.
    EXPECT_FALSE(graphics().HitTest({17, 50}));
}

TEST_F(CurveGraphTest, TheHitTestAnswersAroundTheCurveOrInTheBand)
{
    // Value 0.5 on 21 rows: the curve row is 10; the baseline (0) row 20.
    Plot([](double) { return 0.5; }, 31, 21);
    struct Case
    {
        int style;
        int y;
        bool hit;
    };
    // The line style answers from two rows above the curve's row 10 to one row below it. Bars take
    // the band from the curve's row, included, to the baseline's row 20, excluded; the filled
    // style is probed inside that same band.
    const Case cases[] = {
        {0, 8, true},  {0, 7, false}, {0, 11, true}, {0, 12, false}, {0, 10, true},
        {1, 10, true}, {1, 9, false}, {1, 19, true}, {1, 20, false}, {2, 15, true},
    };
    for (const Case& c : cases)
    {
        graphics().SetGraphStyle(c.style);
        // No draw comes before this, so the hit test has to work from the binding and the graph's
        // size alone.
        EXPECT_EQ(graphics().HitTest({15, c.y}), c.hit) << "style " << c.style << " y " << c.y;
    }
}

TEST_F(CurveGraphTest, ZoomAndSizeChangeTheExtraPixelsAndFireTheChangedEvent)
{
    Plot([](double x) { return x; }, 100, 40);
    Orvel::Tests::CCountingCommand changed;
    graphics().GetChangedEvent().Connect(&changed);
    widget.GetBinding().GetXConfig().SetZoom(2.0);
    // The extra is size x (zoom - 1): 100 x 1 here, then 40 x 2 = 80 for the other axis. Halving
    // the width halves the first to 50 without another zoom.
    EXPECT_EQ(graphics().GetXExtraPixels(), 100.0);
    EXPECT_EQ(graphics().GetYExtraPixels(), 0.0);
    widget.GetBinding().GetYConfig().SetZoom(3.0);
    EXPECT_EQ(graphics().GetYExtraPixels(), 80.0);
    graphics().SetSize({50, 40});
    EXPECT_EQ(graphics().GetXExtraPixels(), 50.0);
    // Two zooms and one resize. The listener was connected after Plot(), so the setup's own
    // changes are not counted.
    EXPECT_EQ(changed.GetCount(), 3);
    // The command is a local and dies before the fixture's graphics, so it must not stay
    // connected.
    graphics().GetChangedEvent().Disconnect(&changed);
}

} // namespace

namespace
{

TEST(CurveGraphStyleTest, TheSkinKeywordsChooseTheStyle)
{
    using Orvel::DataModel::GUIWidgets::CCurveGraphics;
    // Keywords match by exact case, so "Filled" falls back to the plain curve, 0, and so does a
    // null pointer.
    const std::pair<const char*, int> cases[] = {
        {"bargraph", 1}, {"filled", 2}, {"curve", 0}, {"Filled", 0}, {"", 0}, {nullptr, 0},
    };
    // Streaming a null char pointer is undefined, hence the substitute text in the message.
    for (const auto& [text, style] : cases)
        EXPECT_EQ(CCurveGraphics::ParseGraphStyle(text), style) << (text ? text : "null");
}

} // namespace
