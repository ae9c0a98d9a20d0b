// The curve graph's four plot routines called on their own over a real curve binding,
// their paths read back from the cairo context: where the samples and the end point
// land, values beyond the area, bars off the baseline, the closed fill, the zigzag of
// the high-density form and what a partial repaint evaluates.

#include "PlotTestSupport.h"
#include "gui/plots/CurveGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::Tests::OrvelPlotTests::CTestFunction;
using Orvel::Tests::OrvelPlotTests::DescribeCurve;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// The path with its closes: each element's type and point (none for a close).
struct SRoutinePathOp
{
    cairo_path_data_type_t type;
    double x, y;
};
std::vector<SRoutinePathOp> RoutinePathOps(SPlotCanvas& canvas)
{
    auto* context = static_cast<cairo_t*>(canvas.surface->GetInterface(Graphics::kCairoContextTypeId));
    std::vector<SRoutinePathOp> out;
    cairo_path_t* path = cairo_copy_path(context);
    for (int i = 0; i < path->num_data; i += path->data[i].header.length)
    {
        const cairo_path_data_t& d = path->data[i];
        const bool point = d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO;
        out.push_back({d.header.type, point ? path->data[i + 1].point.x : 0.0, point ? path->data[i + 1].point.y : 0.0});
    }
    cairo_path_destroy(path);
    return out;
}

// The four routines apart from any widget, the baseline at 0.
using RoutineUnderTest = void (*)(Graphics::IDrawSurface&, const SCurvePlotGeometry&, const SCurveSampleRange&,
                                  const CurveSampler&);
const std::pair<const char*, RoutineUnderTest> kRoutinesUnderTest[] = {
    {"line", &PlotCurvePolyline},
    {"dense", &PlotCurveMinMaxColumns},
    {"bars", [](Graphics::IDrawSurface& s, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                const CurveSampler& f) { PlotCurveBars(s, g, r, f, 0.0); }},
    {"filled", [](Graphics::IDrawSurface& s, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                  const CurveSampler& f) { PlotCurveFilled(s, g, r, f, 0.0); }},
};

class CurvePlotRoutinesTest : public ::testing::Test
{
public:
    // y = f(x) with x and y in 0..1 (or y in -1..1 around a default of 0), sampled
    // without positions steps; the values asked for are logged in `asked`.
    void Bind(std::function<double(double)> f, int width, int height, bool aroundZero = false)
    {
        DescribeCurve(curve, CTestFunction(std::move(f), asked), 1.0, aroundZero ? -1.0 : 0.0, 1.0, 0.0);
        widget.GetBinding().Connect(curve);
        widget.GetBinding().GetXConfig().SetPositionsCount(-1);
        graphics().SetSize({width, height});
        canvas = std::make_unique<SPlotCanvas>(width, height);
        asked->clear();
    }
    CCurveGraphics& graphics() { return widget.GetCurveGraphics(); }

    std::shared_ptr<std::vector<double>> asked = std::make_shared<std::vector<double>>();
    DataModel::Objects::CCaptureCurve curve;
    CGUICurveViewer widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST_F(CurvePlotRoutinesTest, TheLineTakesEverySampleAndReachesTheEndOfTheExtent)
{
    struct Case
    {
        const char* what;
        int width, height;
        bool vertical;
        int n;
        double step;
        bool endPoint;            // evaluated once more, at position 1
        std::size_t pathPoints;   // cairo keeps 1/256 px: an end point a rounding error
                                  // beyond the last sample merges with it
    };
    const Case cases[] = {
        {"3 over 101: the last sample is the end", 101, 41, false, 3, 50.0, false, 3},
        // Twelve additions of 100 / 12 come to 99.99999999999999.
        {"13 over 101: the added steps fall short", 101, 41, false, 13, 100.0 / 12.0, true, 13},
        {"50 two apart: the samples run out at 98", 101, 41, false, 50, 2.0, true, 51},
        {"vertical 3 over a height of 101", 21, 101, true, 3, 50.0, false, 3},
    };
    for (const Case& c : cases)
    {
        // Bent, so that cairo merges no collinear points.
        Bind([](double x) { return x * x; }, c.width, c.height);
        if (c.vertical)
        {
            // As the graph's draw turns the surface: the routine's x runs down the height.
            canvas->surface->GetTransform().Rotate(90.0);
            graphics().PlotLineVertical(*canvas->surface, c.n, c.step);
        }
        else
            graphics().PlotLineHorizontal(*canvas->surface, c.n, c.step);
        const auto points = canvas->PathPoints();
        const double extent = c.vertical ? c.height - 1 : c.width - 1; // A - 1
        const double scale = c.vertical ? c.width - 1 : c.height - 1;  // V
        ASSERT_EQ(points.size(), c.pathPoints) << c.what;
        EXPECT_TRUE(points[0].move) << c.what;
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_FALSE(points[i].move) << c.what << " point " << i;
        for (const auto& p : points)
            EXPECT_NEAR(p.y, (p.x / extent) * (p.x / extent) * scale, 0.01) << c.what << " at " << p.x;
        EXPECT_EQ(points.back().x, extent) << c.what << ": the line reaches the end";
        ASSERT_EQ(asked->size(), std::size_t(c.n) + (c.endPoint ? 1 : 0)) << c.what;
        EXPECT_EQ(asked->back() == 1.0, true) << c.what << ": the last value is that of position 1";
        if (c.endPoint)
        {
            EXPECT_LT((*asked)[std::size_t(c.n) - 1], 1.0) << c.what << ": the last sample falls short";
        }
    }
    Bind([](double x) { return x * x; }, 101, 41);
    graphics().PlotLineHorizontal(*canvas->surface, 3, 50.0);
    const auto points = canvas->PathPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[1].x, 50.0);
    EXPECT_EQ(points[2].x, 100.0);
}

TEST_F(CurvePlotRoutinesTest, ValuesThatAreNotFiniteLeaveTheAreaInEveryRoutine)
{
    const double inf = std::numeric_limits<double>::infinity();
    // V = 40: infinity at 2 V, minus infinity and NaN at -V.
    const std::pair<double, double> values[] = {
        {inf, 80.0}, {-inf, -40.0}, {std::numeric_limits<double>::quiet_NaN(), -40.0}};
    for (const auto& [name, routine] : kRoutinesUnderTest)
        for (const auto& [value, expected] : values)
        {
            SCurvePlotGeometry g{101, 1.0, 101, 41};
            SPlotCanvas c(101, 41);
            const double v = value;
            routine(*c.surface, g, ComputeCurveSampleRange(g, 0, 101),
                    [v](double p) { return p < 0.5 ? 0.5 : v; });
            std::set<double> ys;
            for (const auto& p : c.PathPoints())
                ys.insert(p.y);
            EXPECT_TRUE(ys.count(expected)) << name << " " << value;
            for (const double y : ys)
                EXPECT_TRUE(y == 20.0 || y == expected || y == 0.0) << name << " " << value << ": y " << y;
        }
}

TEST(CurvePlotRoutinesGuardTest, AStepTooSmallToMoveTheAbscissaDrawsNothing)
{
    // 101 + 1e-15 is 101: adding it would never reach the end bound.
    const SCurvePlotGeometry g{3, 1e-15, 101, 41};
    for (const auto& [name, routine] : kRoutinesUnderTest)
    {
        SPlotCanvas c(101, 41);
        int evaluations = 0;
        routine(*c.surface, g, ComputeCurveSampleRange(g, 0, 101), [&evaluations](double) {
            ++evaluations;
            return 0.5;
        });
        EXPECT_EQ(evaluations, 0) << name;
        EXPECT_EQ(c.InkCount(), 0) << name;
    }
}

// A partial repaint reaches its first sample by the same additions as a full one,
// so it asks for exactly the positions that a full repaint asks for there (a step
// that no double holds exactly shows a start computed by multiplication).
TEST(CurvePlotRoutinesGuardTest, APartialRepaintSamplesTheAbscissaeOfAFullOne)
{
    const SCurvePlotGeometry g{1000, 100.0 / 999.0, 101, 41};
    for (const auto& [name, routine] : kRoutinesUnderTest)
    {
        std::set<double> full;
        SPlotCanvas whole(101, 41);
        routine(*whole.surface, g, ComputeCurveSampleRange(g, 0, 101), [&full](double p) {
            full.insert(p);
            return 0.5;
        });
        for (const double clipX : {0.5, 37.3, 63.0, 99.9})
        {
            std::vector<double> partial;
            SPlotCanvas part(101, 41);
            routine(*part.surface, g, ComputeCurveSampleRange(g, clipX, 1.5), [&partial](double p) {
                partial.push_back(p);
                return 0.5;
            });
            ASSERT_FALSE(partial.empty()) << name << " " << clipX;
            for (const double p : partial)
                EXPECT_EQ(full.count(p), 1u) << name << " at " << clipX << ": " << p;
        }
    }
}

// Samples 9.75 apart stop at 87.75, more than a step short of the end point at 100: a
// repaint of a stretch right of clip - step still starts at the last sample, so the
// line and the fill reach the end point there as in a full repaint.
TEST(CurvePlotRoutinesGuardTest, ARepaintRightOfTheLastSampleStillDrawsToTheEnd)
{
    const SCurvePlotGeometry g{10, 9.75, 101, 41};
    const std::pair<const char*, RoutineUnderTest> limited[] = {kRoutinesUnderTest[0], kRoutinesUnderTest[3]};
    for (const auto& [name, routine] : limited)
        for (const double clipX : {90.0, 97.6, 99.0})
        {
            SPlotCanvas c(101, 41);
            routine(*c.surface, g, ComputeCurveSampleRange(g, clipX, 1.0), [](double p) { return p; });
            std::set<double> xs;
            for (const auto& p : c.PathPoints())
                xs.insert(p.x);
            EXPECT_TRUE(xs.count(87.75)) << name << " at " << clipX << ": the last sample";
            EXPECT_TRUE(xs.count(100.0)) << name << " at " << clipX << ": the end point";
            EXPECT_FALSE(xs.count(78.0)) << name << " at " << clipX << ": a sample left of the range";
        }
}

TEST_F(CurvePlotRoutinesTest, BarsRiseFromTheBaselineAndSkipItsValue)
{
    // y in -1..1, default 0 (position 0.5, row 10 of 21); 0.5 lies at position 0.75 (15).
    Bind([](double x) { return x < 0.5 ? 0.5 : 0.0; }, 101, 21, true);
    canvas->surface->GetSettings().SetAntialias(1);
    canvas->surface->GetSettings().SetLineWidth(1.0);
    canvas->surface->GetTransform().Translate(0.5, 0.5);
    canvas->surface->GetSource().SetRGB(0, 0, 0);
    graphics().PlotBarsHorizontal(*canvas->surface, 11, 10.0);
    EXPECT_EQ(canvas->InkedColumns(12), (std::vector<int>{0, 10, 20, 30, 40})) << "none from 50 on";
    EXPECT_EQ(canvas->InkedColumns(14), (std::vector<int>{0, 10, 20, 30, 40}));
    EXPECT_TRUE(canvas->InkedColumns(8).empty()) << "nothing below the baseline";
    EXPECT_TRUE(canvas->InkedColumns(17).empty()) << "nothing beyond the values";
    EXPECT_EQ(asked->size(), 11u);
    // Each bar is a path of its own: the last one drawn is left.
    const auto points = canvas->PathPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 40.0);
    EXPECT_DOUBLE_EQ(points[0].y, 10.0);
    EXPECT_DOUBLE_EQ(points[1].y, 15.0);
}

TEST_F(CurvePlotRoutinesTest, TheFillClosesAtTheFirstBaselinePoint)
{
    // y in -1..1 around 0 (the baseline at 20 of V = 40); the curve rises from 0.2 (24)
    // through 0.35 (27) to 0.8 (36).
    Bind([](double x) { return 0.2 + 0.6 * x * x; }, 101, 41, true);
    graphics().PlotFilledHorizontal(*canvas->surface, 3, 50.0);
    const auto ops = RoutinePathOps(*canvas);
    struct Expected
    {
        cairo_path_data_type_t type;
        double x, y;
    };
    const Expected expected[] = {
        {CAIRO_PATH_MOVE_TO, 0, 20},  {CAIRO_PATH_LINE_TO, 0, 24},   {CAIRO_PATH_LINE_TO, 50, 27},
        {CAIRO_PATH_LINE_TO, 100, 36}, {CAIRO_PATH_LINE_TO, 100, 20}, {CAIRO_PATH_CLOSE_PATH, 0, 0},
    };
    ASSERT_GE(ops.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(ops[i].type, expected[i].type) << i;
        EXPECT_DOUBLE_EQ(ops[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(ops[i].y, expected[i].y) << i;
    }
    // What cairo adds after a close: the subpath's start, which is the first baseline point.
    for (std::size_t i = std::size(expected); i < ops.size(); ++i)
    {
        EXPECT_EQ(ops[i].type, CAIRO_PATH_MOVE_TO);
        EXPECT_DOUBLE_EQ(ops[i].x, 0.0);
        EXPECT_DOUBLE_EQ(ops[i].y, 20.0);
    }
    EXPECT_TRUE(canvas->Inked(50, 25)) << "between the baseline and the curve";
    EXPECT_FALSE(canvas->Inked(50, 15)) << "beyond the baseline";
}

TEST_F(CurvePlotRoutinesTest, ManySamplesBecomeOneZigzagOfAColumnEach)
{
    // A rising ramp: each column's first sample is its minimum, its last its maximum.
    Bind([](double x) { return x; }, 100, 41);
    const double step = 99.0 / 999.0;
    graphics().PlotDenseLineHorizontal(*canvas->surface, 1000, step);
    const auto points = canvas->PathPoints();
    ASSERT_GE(points.size(), 198u);
    ASSERT_LE(points.size(), 202u);
    ASSERT_EQ(points.size() % 2, 0u);
    EXPECT_TRUE(points[0].move);
    for (std::size_t k = 0; 2 * k + 1 < points.size(); ++k)
    {
        const auto& a = points[2 * k];
        const auto& b = points[2 * k + 1];
        EXPECT_EQ(a.x, double(k)) << "segment " << k;
        EXPECT_EQ(b.x, double(k)) << "segment " << k;
        if (k > 0)
        {
            EXPECT_FALSE(a.move) << "segment " << k << " joins the previous one";
        }
        // Even segments go up (min to max), odd ones down: the path never jumps back.
        if (k % 2 == 0)
            EXPECT_LE(a.y, b.y) << "segment " << k;
        else
            EXPECT_GE(a.y, b.y) << "segment " << k;
        EXPECT_NEAR(std::min(a.y, b.y), k * 40.0 / 99.0, 40.0 / 99.0) << "segment " << k;
    }

    // A repaint of columns 40 to 60 evaluates about a fifth of the samples, all near them.
    canvas = std::make_unique<SPlotCanvas>(100, 41);
    canvas->Clip(40, 0, 20, 41);
    asked->clear();
    graphics().PlotDenseLineHorizontal(*canvas->surface, 1000, step);
    ASSERT_FALSE(asked->empty());
    for (const double x : *asked)
    {
        EXPECT_GE(x * 99.0, 40.0 - step - 1e-9);
        EXPECT_LT(x * 99.0, 61.0);
    }
    EXPECT_GE(asked->size(), 200u);
    EXPECT_LE(asked->size(), 230u);
    const auto clipped = canvas->PathPoints();
    ASSERT_FALSE(clipped.empty());
    EXPECT_TRUE(clipped.front().x == 40.0 || clipped.front().x == 39.0) << clipped.front().x;
    EXPECT_LE(clipped.back().x, 60.0);
}

TEST_F(CurvePlotRoutinesTest, ClippedValuesStayInsideTheArea)
{
    // 2 lies beyond y's range 0..1: position 2 (80 of V = 40), or 1 when clipped.
    for (const bool clip : {false, true})
    {
        Bind([](double) { return 2.0; }, 101, 41);
        graphics().SetClipValues(clip);
        graphics().PlotLineHorizontal(*canvas->surface, 3, 50.0);
        const auto points = canvas->PathPoints();
        ASSERT_FALSE(points.empty());
        for (const auto& p : points)
            EXPECT_DOUBLE_EQ(p.y, clip ? 40.0 : 80.0) << (clip ? "clipped" : "free");
        EXPECT_EQ(points.back().x, 100.0);
    }
}

} // namespace
