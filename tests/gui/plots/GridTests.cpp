// The grid: where its main, subdivision and origin lines fall (pixels of a real
// bitmap), continuous and one-position axes, the "not connected" report, zoom, and
// defaults far outside the area or not finite.

#include "PlotTestSupport.h"
#include "gui/plots/Grid.h"

#include "core/objects/MessageLog.h"
#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using DataModel::Objects::CParamInfo;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

constexpr std::uint32_t kMainRgb = 0x0000FF;
constexpr std::uint32_t kSubdivisionRgb = 0x00FF00;
constexpr std::uint32_t kOriginRgb = 0xFF0000;

// The lines as the stepping loops find them, one position at a time from the default:
// the reference for the arithmetic start.
std::vector<SGridLine> GridReferenceLines(int length, double count, double p0, int subs)
{
    std::vector<SGridLine> out;
    const double step = 1.0 / (count - 1), span = length - 1;
    const auto rnd = [](double v) { return int(std::trunc(v + 0.5)); };
    for (const int sign : {+1, -1})
    {
        const auto inside = [&](int c) { return sign > 0 ? c < length : c >= 0; };
        double p = p0 + sign * step;
        int c = rnd(p * span);
        while (inside(c))
        {
            for (int j = 1; j <= subs; ++j)
                out.push_back({SGridLine::kSubdivision, c - sign * rnd(j * step / (subs + 1) * span)});
            out.push_back({SGridLine::kMain, c});
            p += sign * step;
            c = rnd(p * span);
        }
        for (int j = 1; j <= subs; ++j)
            if (inside(c - sign * rnd(j * step / (subs + 1) * span)))
                out.push_back({SGridLine::kSubdivision, c - sign * rnd(j * step / (subs + 1) * span)});
    }
    return out;
}

// The lines that fall inside the area, sorted.
std::vector<std::pair<int, int>> GridVisible(const std::vector<SGridLine>& lines, int length)
{
    std::vector<std::pair<int, int>> out;
    for (const SGridLine& line : lines)
        if (line.offset >= 0 && line.offset < length)
            out.emplace_back(line.offset, line.kind);
    std::sort(out.begin(), out.end());
    return out;
}

class GridTest : public ::testing::Test
{
public:
    GridTest()
    {
        grid().SetColor({0, 0, 255});
        grid().SetSubdivColor({0, 255, 0});
        grid().SetOriginColor({255, 0, 0});
        widget.GetXConfig().SetParamInfo(&xInfo);
        widget.GetYConfig().SetParamInfo(&yInfo);
    }
    CGridGraphics& grid() { return widget.GetGridGraphics(); }
    SPlotCanvas& Draw(int width, int height)
    {
        grid().SetSize({width, height});
        canvas = std::make_unique<SPlotCanvas>(width, height);
        grid().Draw(*canvas->surface);
        return *canvas;
    }

    CParamInfo xInfo{2, 0.0, 10.0, 5.0, "x"};
    CParamInfo yInfo{2, 0.0, 10.0, 5.0, "y"};
    CGUIGrid widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST_F(GridTest, ElevenPositionsPutLinesEveryTenPixelsAroundTheOrigin)
{
    widget.GetXConfig().SetPositionsCount(11);
    grid().SetXSubdivCount(1);
    grid().SetShowYLines(false);
    SPlotCanvas& c = Draw(101, 40);
    std::vector<int> mains, subdivisions;
    for (int x = 0; x < 101; ++x)
    {
        const std::uint32_t rgb = c.Rgb(x, 20);
        if (rgb == kMainRgb)
            mains.push_back(x);
        else if (rgb == kSubdivisionRgb)
            subdivisions.push_back(x);
        else if (rgb == kOriginRgb)
            EXPECT_EQ(x, 50) << "the origin line";
        else
            EXPECT_EQ(rgb, 0xFFFFFFu) << x;
    }
    EXPECT_EQ(mains, (std::vector<int>{0, 10, 20, 30, 40, 60, 70, 80, 90, 100}));
    EXPECT_EQ(subdivisions, (std::vector<int>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95}));

    // Drawing order: right of the origin first, each main line after its subdivision.
    std::vector<SGridLine> lines;
    ComputeGridAxisLines(101, 11, 0.5, 1, lines);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], (SGridLine{SGridLine::kSubdivision, 55}));
    EXPECT_EQ(lines[1], (SGridLine{SGridLine::kMain, 60}));
    EXPECT_EQ(lines[10], (SGridLine{SGridLine::kSubdivision, 45})) << "then leftwards";
}

TEST_F(GridTest, HorizontalLinesCountRowsFromTheBottom)
{
    // y default at 2 of 0..10 (position 0.2): origin row 100 - 20 = 80.
    yInfo = CParamInfo(2, 0.0, 10.0, 2.0, "y");
    widget.GetYConfig().SetParamInfo(nullptr);
    widget.GetYConfig().SetParamInfo(&yInfo);
    widget.GetYConfig().SetPositionsCount(11);
    grid().SetShowXLines(false);
    SPlotCanvas& c = Draw(30, 101);
    std::vector<int> rows;
    for (int y = 0; y < 101; ++y)
        if (c.Inked(15, y))
            rows.push_back(y);
    EXPECT_EQ(rows, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(c.Rgb(15, 80), kOriginRgb);
    EXPECT_EQ(c.Rgb(15, 70), kMainRgb);
}

TEST_F(GridTest, ContinuousAndOnePositionAxes)
{
    // Continuous x: a line at every column (the origin on top at 50).
    widget.GetXConfig().SetPositionsCount(-1);
    grid().SetShowYLines(false);
    SPlotCanvas& continuous = Draw(101, 20);
    EXPECT_EQ(continuous.InkedColumns(10).size(), 101u);

    // One x position: only the origin line (the default's position on a one-position
    // axis is 0).
    widget.GetXConfig().SetPositionsCount(1);
    SPlotCanvas& oneX = Draw(101, 20);
    const std::vector<int> columns = oneX.InkedColumns(10);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(oneX.Rgb(columns[0], 10), kOriginRgb);

    // One y position: no horizontal line, not even the origin.
    grid().SetShowXLines(false);
    grid().SetShowYLines(true);
    widget.GetYConfig().SetPositionsCount(1);
    EXPECT_EQ(Draw(101, 20).InkCount(), 0);
}

TEST_F(GridTest, NeitherAxisReportsNotConnectedAndDrawsNothing)
{
    CoreUtilities::CMemMessageLog log;
    EXPECT_FALSE(grid().LogIfNotConnected(log, "GRID (line 3)"));
    grid().SetShowXLines(false);
    EXPECT_FALSE(grid().LogIfNotConnected(log, "GRID (line 3)"));
    grid().SetShowYLines(false);
    EXPECT_TRUE(grid().LogIfNotConnected(log, "GRID (line 3)"));
    ASSERT_EQ(log.GetCount(), 1);
    EXPECT_STREQ(log.GetText(0), "GRID (line 3), not connected to any parameter information (x or y)");
    EXPECT_EQ(log.GetLevel(0), 1);
    EXPECT_EQ(Draw(50, 50).InkCount(), 0);
}

TEST_F(GridTest, ZoomDoublesTheSpacingAndPublishesTheExtraPixels)
{
    widget.GetXConfig().SetPositionsCount(11);
    grid().SetShowYLines(false);
    grid().SetSize({101, 20});
    Orvel::Tests::CCountingCommand changed;
    grid().GetChangedEvent().Connect(&changed);
    widget.GetXConfig().SetZoom(2.0);
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(grid().GetXExtraPixels(), 101.0);
    EXPECT_EQ(grid().GetYExtraPixels(), 0.0);
    grid().GetChangedEvent().Disconnect(&changed);
    // 6 visible positions: 20 pixels apart, from the zoomed origin.
    const std::vector<int> columns = Draw(101, 20).InkedColumns(10);
    ASSERT_GE(columns.size(), 2u);
    for (std::size_t i = 1; i < columns.size(); ++i)
        EXPECT_EQ(columns[i] - columns[i - 1], 20) << i;
}

TEST(GridLinesTest, ArithmeticStartFindsTheSteppedLinesHoweverFarTheDefault)
{
    struct Case
    {
        int length;
        double count, p0;
        int subs;
    };
    // Defaults near the area: the same stepping, the same lines.
    const Case cases[] = {
        {101, 11, 0.5, 1}, {101, 11, 0.33, 2}, {101, 11, 1.05, 1}, {101, 11, -0.06, 0},
        {64, 7, 0.9, 3},   {200, 41, 0.0, 1},  {101, 101, 0.5, 0}, {37, 5, 0.0, 4},
    };
    std::vector<SGridLine> lines;
    for (const Case& c : cases)
    {
        ComputeGridAxisLines(c.length, c.count, c.p0, c.subs, lines);
        EXPECT_EQ(GridVisible(lines, c.length), GridVisible(GridReferenceLines(c.length, c.count, c.p0, c.subs), c.length))
            << c.length << " px, " << c.count << " positions from " << c.p0;
    }
    // Defaults further away start stepping near the area: the same lines, give or take
    // the rounding of a line that falls on a half pixel.
    const Case far[] = {{101, 11, 1.7, 1}, {101, 11, -0.6, 0}, {64, 7, 3.25, 3}, {200, 41, -2.0, 1}};
    for (const Case& c : far)
    {
        ComputeGridAxisLines(c.length, c.count, c.p0, c.subs, lines);
        const auto got = GridVisible(lines, c.length);
        const auto expected = GridVisible(GridReferenceLines(c.length, c.count, c.p0, c.subs), c.length);
        ASSERT_EQ(got.size(), expected.size()) << c.p0;
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].first, expected[i].first, 1) << c.p0 << " #" << i;
            EXPECT_EQ(got[i].second, expected[i].second) << c.p0 << " #" << i;
        }
    }

    // A default a million steps away walks a handful of lines, not a million.
    ComputeGridAxisLines(101, 11, -1e5, 0, lines);
    EXPECT_LE(lines.size(), 16u);
    EXPECT_EQ(GridVisible(lines, 101).size(), 11u);
    ComputeGridAxisLines(101, 11, 1e5 + 0.5, 0, lines);
    EXPECT_LE(lines.size(), 16u);

    // Nothing for what cannot be stepped.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [count, p0] : {std::pair{11.0, nan}, std::pair{11.0, inf}, std::pair{inf, 0.5},
                                     std::pair{nan, 0.5}, std::pair{1.0, 0.5}})
    {
        ComputeGridAxisLines(101, count, p0, 1, lines);
        EXPECT_TRUE(lines.empty()) << count << " " << p0;
    }
    // One pixel: lines at column 0 only, and the walk ends.
    ComputeGridAxisLines(1, 11, 0.5, 1, lines);
    for (const SGridLine& line : lines)
        EXPECT_EQ(line.offset, 0);
}

} // namespace
