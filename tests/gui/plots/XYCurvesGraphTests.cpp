// The XY curves graph: identity curves on the diagonal, values beyond the axes and
// values that are not finite, the counts that draw nothing, the bounded count of a
// huge setting, anti-aliasing and the skin's style keyword.

#include "PlotTestSupport.h"
#include "gui/plots/XYCurvesGraph.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::Tests::OrvelPlotTests::CTestFunction;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// Members are destroyed in reverse order, so the canvas and the widget go before the two curves
// the widget is connected to. Keep the curves declared above the widget.
class XYCurvesTest : public ::testing::Test
{
public:
    // Only the x function counts its calls, so the counter gives the number of positions
    // evaluated, not the sum over both curves.
    void Curves(std::function<double(double)> fx, std::function<double(double)> fy)
    {
        Orvel::Tests::OrvelPlotTests::DescribeCurve(xCurve, CTestFunction(
                                                  [fx, calls = calls](double t) {
                                                      // The lambda captures its own share of the counter,
                                                      // so the curve can be evaluated without reaching
                                                      // back into the fixture.
                                                      ++*calls;
                                                      return fx(t);
                                                  }));
        Orvel::Tests::OrvelPlotTests::DescribeCurve(yCurve, CTestFunction(std::move(fy)));
        widget.GetXBinding().Connect(xCurve);
        widget.GetYBinding().Connect(yCurve);
        // Black ink matters to the anti-aliasing test, which takes every pixel that is neither
        // pure black nor pure white for a blended one.
        graphics().SetColor({0, 0, 0});
    }
    CXYCurvesGraphics& graphics() { return widget.GetCurvesGraphics(); }
    // The graphics and the canvas get the same size. The returned reference points into the
    // fixture and dies at the next call, which replaces the canvas.
    SPlotCanvas& Draw(int width, int height)
    {
        graphics().SetSize({width, height});
        canvas = std::make_unique<SPlotCanvas>(width, height);
        *calls = 0;
        // The counter was zeroed just before this call, so it holds the evaluations of this one
        // drawing and none from connecting or sizing.
        graphics().Draw(*canvas->surface);
        return *canvas;
    }

    std::shared_ptr<int> calls = std::make_shared<int>(0);
    DataModel::Objects::CCaptureCurve xCurve, yCurve;
    CXYCurvesViewer widget;
    std::unique_ptr<SPlotCanvas> canvas;
};

TEST_F(XYCurvesTest, IdentityCurvesRunAlongTheDiagonalFromBottomLeftToTopRight)
{
    const auto identity = [](double t) { return t; };
    Curves(identity, identity);
    for (const int style : {CXYCurvesGraphics::kDots, CXYCurvesGraphics::kCurve})
    {
        graphics().SetGraphStyle(style);
        SPlotCanvas& c = Draw(101, 101);
        // No count has been set in this test, so 1024 is the default number of positions, and both
        // styles evaluate each of them once.
        EXPECT_EQ(*calls, 1024) << style;
        // Point (i, 100 - i) lies on the corner between four pixels.
        const auto near = [&c](int x, int y) {
            // Any of the four pixels around the corner will do, because the two styles may round a
            // corner point to different sides.
            return c.Inked(x, y) || c.Inked(x - 1, y) || c.Inked(x, y - 1) || c.Inked(x - 1, y - 1);
        };
        for (const int i : {1, 25, 50, 99})
            EXPECT_TRUE(near(i, 100 - i)) << style << " at " << i;
        EXPECT_FALSE(c.Inked(0, 0)) << style;
        EXPECT_FALSE(c.Inked(100, 100)) << style;
        EXPECT_FALSE(c.Inked(30, 40)) << style;
        // The path left after drawing differs by style: for dots its front is still the first dot,
        // while for the curve its back is the end of the last stroke.
        const auto points = c.PathPoints();
        ASSERT_FALSE(points.empty());
        if (style == CXYCurvesGraphics::kCurve)
        {
            EXPECT_DOUBLE_EQ(points.back().x, 100.0) << "the top-right pixel";
            EXPECT_DOUBLE_EQ(points.back().y, 0.0);
        }
        else
        {
            // A dot is a square around its point. The first point is (0, 100), and half a pixel
            // off each coordinate gives the corner (-0.5, 99.5).
            EXPECT_DOUBLE_EQ(points.front().x, -0.5) << "the first dot centred on the bottom-left pixel";
            EXPECT_DOUBLE_EQ(points.front().y, 99.5);
        }
    }
}

TEST_F(XYCurvesTest, ValuesBeyondTheAxesAreNotClamped)
{
    Curves([](double t) { return 2.0 * t; }, [](double t) { return -t; });
    graphics().SetGraphStyle(CXYCurvesGraphics::kCurve);
    // Three positions put t at 0, 0.5 and 1. With 50 as the largest pixel index, x runs 0, 50, 100
    // and y runs 50, 75, 100, so the last stroke leaves the canvas at the lower right.
    graphics().SetPositionsCount(3);
    SPlotCanvas& c = Draw(51, 51);
    const auto points = c.PathPoints();
    ASSERT_EQ(points.size(), 2u) << "the last stroke";
    EXPECT_DOUBLE_EQ(points[1].x, 100.0) << "2 x (w - 1)";
    EXPECT_DOUBLE_EQ(points[1].y, 100.0) << "(h - 1) + (h - 1)";
    // The curve starts at t = 0 in the bottom-left corner. The top-right corner, where clamped or
    // unflipped values could have led, stays blank.
    EXPECT_TRUE(c.Inked(0, 50));
    EXPECT_FALSE(c.Inked(50, 0));
}

TEST_F(XYCurvesTest, ValuesThatAreNotFiniteLieBeyondTheEdges)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // h - 1 = 50: +inf at 2 x 50 above the bottom row, -inf and NaN 50 below it.
    const std::pair<double, double> cases[] = {
        {kInf, -50.0}, {-kInf, 100.0}, {std::numeric_limits<double>::quiet_NaN(), 100.0}};
    // The expected rows equal those of the finite values 2 and -1: 50 - 2 x 50 = -50, and 50 + 50
    // = 100. NaN is treated like minus infinity.
    for (const auto& [beyond, row] : cases)
    {
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const double value = beyond;
        // The threshold lies between the last two positions, 0.5 and 1, so only the end point is
        // not finite. The stroke starts from 0.5, which is row 50 - 25 = 25.
        Curves([](double t) { return t; }, [value](double t) { return t < 0.75 ? 0.5 : value; });
        graphics().SetGraphStyle(CXYCurvesGraphics::kCurve);
        graphics().SetPositionsCount(3);
        const auto points = Draw(51, 51).PathPoints();
        ASSERT_EQ(points.size(), 2u) << beyond;
        EXPECT_DOUBLE_EQ(points[0].y, 25.0) << beyond;
        EXPECT_DOUBLE_EQ(points[1].y, row) << beyond;
    }
}

TEST_F(XYCurvesTest, CountsBelowTwoDrawNothingAndAHugeCountIsBounded)
{
    Curves([](double t) { return t; }, [](double t) { return t; });
    for (const int count : {0, 1, -5})
    {
        graphics().SetPositionsCount(count);
        EXPECT_EQ(Draw(20, 20).InkCount(), 0) << count;
        // No evaluation at all shows that the count is rejected before the curves are read, not
        // merely that nothing visible came out.
        EXPECT_EQ(*calls, 0) << count;
    }
    // The limit applies while drawing and not in the setter, so the getter still returns the full
    // value afterwards.
    graphics().SetPositionsCount(INT_MAX);
    Draw(20, 20);
    EXPECT_EQ(*calls, CXYCurvesGraphics::kMaxDrawnPositions);
    EXPECT_EQ(graphics().GetPositionsCount(), INT_MAX) << "the stored value is kept";
}

TEST_F(XYCurvesTest, AntiAliasingOffDrawsHardEdges)
{
    // The shallow slope crosses pixel rows at odd places, about 8.7 rows over 59 columns, so
    // smoothing is bound to leave partly covered pixels.
    Curves([](double t) { return t; }, [](double t) { return t * 0.3; });
    graphics().SetGraphStyle(CXYCurvesGraphics::kCurve);
    const auto greys = [](SPlotCanvas& c) {
        int n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                n += (c.Rgb(x, y) != 0 && c.Rgb(x, y) != 0xFFFFFF) ? 1 : 0;
        return n;
    };
    // Anti-aliasing has not been touched yet, so this also pins down that it is off by default.
    EXPECT_EQ(greys(Draw(60, 30)), 0);
    graphics().SetAntiAlias(true);
    EXPECT_GT(greys(Draw(60, 30)), 0);
}

TEST_F(XYCurvesTest, OnlyLowerCaseCurveSelectsTheCurveStyle)
{
    // The match is exact: a capital letter or a null pointer falls back to dots.
    EXPECT_EQ(CXYCurvesGraphics::ParseGraphStyle("curve"), CXYCurvesGraphics::kCurve);
    EXPECT_EQ(CXYCurvesGraphics::ParseGraphStyle("Curve"), CXYCurvesGraphics::kDots);
    EXPECT_EQ(CXYCurvesGraphics::ParseGraphStyle(nullptr), CXYCurvesGraphics::kDots);
    EXPECT_STREQ(CXYCurvesGraphics::kGraphStyleNames, "Dots;Curve");

    Curves([](double t) { return t; }, [](double t) { return t; });
    graphics().SetSize({100, 50});
    // Each curve's value is what gets plotted along its axis, so the horizontal zoom too comes
    // from the Y configuration, that of the x curve.
    widget.GetXBinding().GetYConfig().SetZoom(2.0);
    widget.GetYBinding().GetYConfig().SetZoom(3.0);
    // The extra pixels are the size times (zoom - 1): 100 x (2 - 1) across and 50 x (3 - 1) down,
    // both 100.
    EXPECT_EQ(graphics().GetXExtraPixels(), 100.0);
    EXPECT_EQ(graphics().GetYExtraPixels(), 100.0);
}

} // namespace
