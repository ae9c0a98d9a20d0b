// The curve and surface viewers: positions through the axis configurations, the
// order of their events, and the listeners of a replaced curve.

#include "datamodel/capture/CaptureObjects.h"
#include "datamodel/controls/FunctionViewers.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Orvel::DataModel::Controls::CCurveViewer;
using Orvel::DataModel::Controls::CSurfaceViewer;
using Orvel::DataModel::Objects::CCaptureCurve;
using Orvel::DataModel::Objects::CCurveInfo;
using Orvel::DataModel::Objects::CParamInfo;
using OrvelTests::CCountingCommand;
using OrvelTests::CLinearFunction;

// y = 10 x over x in 0..10 and y in 0..100.
void Describe(CCaptureCurve& curve)
{
    curve.GetWritableInfo().CopyFrom(CCurveInfo("Response", "", CParamInfo(2, 0.0, 10.0, 0.0, "x"),
                                                CParamInfo(2, 0.0, 100.0, 20.0, "y"), nullptr));
    curve.SetValue(CLinearFunction(10.0));
}

struct SViewerLog
{
    explicit SViewerLog(CCurveViewer& viewer) : m_viewer(viewer)
    {
        viewer.GetChangedEvent().Connect(&m_changed);
        viewer.GetConfigChangedEvent().Connect(&m_config);
        viewer.GetZoomChangedEvent().Connect(&m_zoom);
        viewer.GetCaptureEvent().Connect(&m_capture);
    }
    ~SViewerLog()
    {
        m_viewer.GetChangedEvent().Disconnect(&m_changed);
        m_viewer.GetConfigChangedEvent().Disconnect(&m_config);
        m_viewer.GetZoomChangedEvent().Disconnect(&m_zoom);
        m_viewer.GetCaptureEvent().Disconnect(&m_capture);
    }
    std::vector<std::string> events;

private:
    CCurveViewer& m_viewer;
    CCountingCommand m_changed{[this] { events.push_back("changed"); }};
    CCountingCommand m_config{[this] { events.push_back("config"); }};
    CCountingCommand m_zoom{[this] { events.push_back("zoom"); }};
    CCountingCommand m_capture{[this] { events.push_back("capture"); }};
};

TEST(CurveViewerTest, PositionsGoThroughBothAxesAndWithoutACurveGiveTheDefault)
{
    CCaptureCurve curve;
    Describe(curve);
    CCurveViewer viewer(&curve);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.5, true), 0.5);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.25, true), 0.25);
    viewer.GetYConfig().SetZoom(2.0); // the window now shows y from 0 to 50
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.75, false), 1.5);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.75, true), 1.0);
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetCurve(), nullptr);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.75, false), 0.0); // the y axis let go too
}

TEST(CurveViewerTest, EventsComeInTheirOrderAndAReplacedCurveReachesNothing)
{
    CCaptureCurve first, second;
    Describe(first);
    Describe(second);
    CCurveViewer viewer(&first);
    SViewerLog log(viewer);
    struct Step
    {
        const char* what;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {"zoom", {"zoom", "config", "changed"}}, {"reverse", {"config", "changed"}},
        {"vertical", {"config", "changed"}},     {"vertical again", {}},
        {"new function", {"changed"}},           {"capture", {"capture"}},
    };
    for (const Step& step : steps)
    {
        log.events.clear();
        std::string what = step.what;
        if (what == "zoom")
            viewer.GetYConfig().SetZoom(3.0);
        else if (what == "reverse")
            dynamic_cast<Orvel::DataModel::IReverse&>(viewer.GetYConfig()).SetReverse(true);
        else if (what.rfind("vertical", 0) == 0)
            viewer.SetVertical(true);
        else if (what == "new function")
            first.SetValue(CLinearFunction(2.0));
        else
            first.Capture();
        EXPECT_EQ(log.events, step.expected) << what;
    }
    EXPECT_TRUE(viewer.IsCaptured());
    first.Release();

    viewer.Connect(second);
    log.events.clear();
    first.SetValue(CLinearFunction(3.0));
    first.Capture();
    first.Release();
    EXPECT_TRUE(log.events.empty());
    second.SetValue(CLinearFunction(4.0));
    EXPECT_EQ(log.events, std::vector<std::string>{"changed"});
}

TEST(SurfaceViewerTest, WithoutASurfaceThePositionIsZeroWhateverTheClamp)
{
    CSurfaceViewer viewer;
    EXPECT_EQ(viewer.GetSurfacePosition(0.3, 0.7, true), 0.0);
    EXPECT_EQ(viewer.GetSurfacePosition(0.3, 0.7, false), 0.0);
    EXPECT_EQ(viewer.GetSurface(), nullptr);
    EXPECT_FALSE(viewer.IsCaptured());
}

} // namespace
