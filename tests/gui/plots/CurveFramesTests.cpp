// The curve graph's frame: the grid and the two rulers let clicks through to the graph
// beneath, follow a change of the curve's axes on their own, and each shows the axis
// it stands for.

#include "PlotTestSupport.h"
#include "tests/gui/LightWidgetHostFixture.h"

#include "gui/core/light/LightWidgetRouting.h"
#include "gui/plots/CurveFrames.h"
#include "gui/plots/CurveGraph.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using Orvel::Tests::OrvelPlotTests::CTestFunction;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// The pixel words of one draw of a frame widget's graphics at the given size.
std::vector<std::uint32_t> FramePixels(GUI::ILightWidget& widget, int width, int height)
{
    widget.GetWidgetGraphics()->SetSize({width, height});
    SPlotCanvas canvas(width, height);
    widget.GetWidgetGraphics()->Draw(*canvas.surface);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(canvas.Word(x, y));
    return out;
}

// x from `xFrom` to `xTo` (continuous), y an integer 0..4 (five positions), both defaulting to 0.
void DescribeFramedCurve(DataModel::Objects::CCaptureCurve& curve, double xFrom, double xTo)
{
    curve.GetWritableInfo().CopyFrom(CCurveInfo("Curve", "", CParamInfo(2, xFrom, xTo, 0.0, "x"),
                                                CParamInfo(1, 0.0, 4.0, 0.0, "y"), nullptr));
}

using CurveFramesHost = Orvel::Tests::LightWidgetTests::LightWidgetHostTest;

TEST_F(CurveFramesHost, ClicksOnTheFrameReachTheGraphBeneath)
{
    DataModel::Objects::CCaptureCurve curve;
    DescribeFramedCurve(curve, 0.0, 10.0);
    curve.SetValue(CTestFunction([](double) { return 2.0; })); // the middle row
    CGUICurveViewer graph;
    graph.GetBinding().Connect(curve);
    graph.GetCurveGraphics().SetSize({101, 41});
    graph.SetPosition({100, 100});
    graph.SetMouseSensitive(true); // as a skin's mouse_sensitive="true" makes it
    root.AddChild(&graph, 0, nullptr);
    const Core::C2DPoint onTheCurve{150, 120};
    ASSERT_EQ(GUI::MouseHitTest(root, onTheCurve), &graph);

    CGUICurveGridViewer grid(&curve);
    CGUIXCurveRuler xRuler(&curve);
    CGUIYCurveRuler yRuler(&curve);
    const std::pair<const char*, GUI::CLightWidget*> frames[] = {
        {"grid", &grid}, {"x ruler", &xRuler}, {"y ruler", &yRuler}};
    for (const auto& [name, frame] : frames)
    {
        frame->GetWidgetGraphics()->SetSize({101, 41});
        frame->SetPosition({100, 100});
        root.AddChild(frame, 0, nullptr); // in front of the graph, over all of it
        EXPECT_EQ(GUI::MouseHitTest(root, onTheCurve), &graph) << name;
        // The frame's content does take the point: only its insensitivity lets the click through.
        frame->SetMouseSensitive(true);
        EXPECT_EQ(GUI::MouseHitTest(root, onTheCurve), frame) << name;
        frame->SetMouseSensitive(false);
        root.RemoveChild(frame);
    }
    root.RemoveChild(&graph);
}

TEST(CurveFramesTest, ReversingTheCurvesXAxisRedrawsTheGridAndTheXRuler)
{
    DataModel::Objects::CCaptureCurve curve;
    DescribeFramedCurve(curve, 0.0, 10.0);
    CGUICurveGridViewer grid(&curve);
    CGUIXCurveRuler xRuler(&curve);
    CGUIYCurveRuler yRuler(&curve);
    // What the skin configures once: six X positions, the origin in red over black lines.
    const auto configure = [](CGUICurveGridViewer& g, CGUIXCurveRuler& r) {
        g.GetCurveViewer().GetXConfig().SetPositionsCount(6);
        r.GetCurveViewer().GetXConfig().SetPositionsCount(6);
        g.GetGridGraphics().SetColor({0, 0, 0});
        g.GetGridGraphics().SetOriginColor({255, 0, 0});
        r.GetRulerGraphics().SetColor({0, 0, 0});
    };
    configure(grid, xRuler);
    const auto gridBefore = FramePixels(grid, 101, 41);
    const auto rulerBefore = FramePixels(xRuler, 101, 16);
    ASSERT_EQ(gridBefore[20 * 101 + 0] & 0xFFFFFFu, 0xFF0000u) << "the origin (x = 0) on the left";

    int gridRedraws = 0, xRedraws = 0, yRedraws = 0;
    Orvel::Tests::CCountingCommand onGrid{[&] { ++gridRedraws; }};
    Orvel::Tests::CCountingCommand onX{[&] { ++xRedraws; }};
    Orvel::Tests::CCountingCommand onY{[&] { ++yRedraws; }};
    grid.GetRedrawRequestedEvent().Connect(&onGrid);
    xRuler.GetRedrawRequestedEvent().Connect(&onX);
    yRuler.GetRedrawRequestedEvent().Connect(&onY);

    curve.GetWritableInfo().SetXInfo(CParamInfo(2, 10.0, 0.0, 0.0, "x"));
    EXPECT_GE(gridRedraws, 1);
    EXPECT_GE(xRedraws, 1);
    EXPECT_EQ(yRedraws, 0) << "the value axis did not change";

    const auto gridAfter = FramePixels(grid, 101, 41);
    const auto rulerAfter = FramePixels(xRuler, 101, 16);
    EXPECT_EQ(gridAfter[20 * 101 + 100] & 0xFFFFFFu, 0xFF0000u) << "the origin moved to the right";
    EXPECT_NE(gridAfter[20 * 101 + 0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NE(rulerAfter, rulerBefore);
    // Exactly what frames made for the reversed curve from the start show.
    CGUICurveGridViewer freshGrid(&curve);
    CGUIXCurveRuler freshRuler(&curve);
    configure(freshGrid, freshRuler);
    EXPECT_EQ(gridAfter, FramePixels(freshGrid, 101, 41));
    EXPECT_EQ(rulerAfter, FramePixels(freshRuler, 101, 16));

    grid.GetRedrawRequestedEvent().Disconnect(&onGrid);
    xRuler.GetRedrawRequestedEvent().Disconnect(&onX);
    yRuler.GetRedrawRequestedEvent().Disconnect(&onY);
}

TEST(CurveFramesTest, EachRulerLabelsItsOwnAxis)
{
    // X: an integer 0..10 (eleven positions); y: 0..4 (five).
    DataModel::Objects::CCaptureCurve curve;
    curve.GetWritableInfo().CopyFrom(CCurveInfo("Curve", "", CParamInfo(1, 0.0, 10.0, 0.0, "x"),
                                                CParamInfo(1, 0.0, 4.0, 0.0, "y"), nullptr));
    CGUIXCurveRuler xRuler(&curve);
    CGUIYCurveRuler yRuler;
    yRuler.GetCurveViewer().Bind(&curve); // bound later, as a skin binds by identifier
    EXPECT_EQ(xRuler.GetRulerGraphics().GetOrientation(), CGUIRulerGraphics::kHorizontal);
    EXPECT_EQ(yRuler.GetRulerGraphics().GetOrientation(), CGUIRulerGraphics::kVertical);
    FramePixels(xRuler, 200, 16);
    FramePixels(yRuler, 30, 120);
    EXPECT_EQ(xRuler.GetRulerGraphics().GetFormattedLabelCount(), 11);
    EXPECT_EQ(yRuler.GetRulerGraphics().GetFormattedLabelCount(), 5);
}

} // namespace
