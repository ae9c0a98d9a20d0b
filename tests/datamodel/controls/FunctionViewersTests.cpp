// The curve and surface viewers: positions through the axis configurations, a block
// of positions against one at a time, the order of their events, and the listeners
// of a replaced curve.

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/FunctionViewers.h"
#include "datamodel/controls/ParamViewerConfig.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Orvel::DataModel::Controls::CCurveViewer;
using Orvel::DataModel::Controls::CParamViewerConfig;
using Orvel::DataModel::Controls::CSurfaceViewer;
using Orvel::DataModel::Objects::CCaptureCurve;
using Orvel::DataModel::Objects::CCurveInfo;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::CLinearFunction;

// y = 10 x over x in 0..10 and y in 0..100.
void Describe(CCaptureCurve& curve)
{
    // The line fills the y range exactly (x = 10 gives y = 100), so with untouched axes a position
    // comes out as itself. The y default of 20 lies off both ends, which tells it apart from a
    // plain zero.
    curve.GetWritableInfo().CopyFrom(CCurveInfo("Response", "", CParamInfo(2, 0.0, 10.0, 0.0, "x"),
                                                CParamInfo(2, 0.0, 100.0, 20.0, "y"), nullptr));
    curve.SetValue(CLinearFunction(10.0));
}

// One list for four events of the viewer, so their relative order shows. The release event is not
// connected, so the end of a gesture leaves no entry.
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
    // Position 0.5 is x = 5, the function gives y = 50, and 50 of 100 is position 0.5 again.
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.5, true), 0.5);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.25, true), 0.25);
    viewer.GetYConfig().SetZoom(2.0); // the window now shows y from 0 to 50
    // Position 0.75 is x = 7.5 and y = 75; in a window of 0 to 50 that is 75 / 50 = 1.5, above the
    // top. Clamping brings it to 1.0.
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.75, false), 1.5);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.75, true), 1.0);
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetCurve(), nullptr);
    // Had the y axis kept its description, the default of 20 would sit above zero, at 0.4 in the
    // zoomed window.
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(0.75, false), 0.0); // the y axis let go too
}

// The same bits, or both NaN.
bool SameDouble(double a, double b)
{
    // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal. A NaN never equals
    // itself and may carry different bits, so two NaNs count as the same whatever their bits are.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The calls for one position are the reference here: the test proves that both ways agree to the
// last bit, not that either result is right. A block version that rounds differently fails.
TEST(CurveViewerTest, ABlockOfPositionsGivesWhatOnePositionAtATimeGives)
{
    using Orvel::DataModel::IReverse;
    using Orvel::DataModel::Controls::IParamViewerConfig;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct SAxis
    {
        int type;
        // The minimum may lie above the maximum, as in the case that runs from 20 down to 0. It
        // also serves as the axis' default value.
        double minimum, maximum;
    };
    struct Case
    {
        const char* what;
        SAxis x, y;
        // Runs once the viewer is bound to the curve, with the x configuration first and the y
        // configuration second.
        std::function<void(IParamViewerConfig&, IParamViewerConfig&)> setUp;
    };
    // Reversing belongs to a separate interface. The cast to a reference throws if a configuration
    // lacks it, so a case cannot silently run unreversed.
    const auto reverse = [](IParamViewerConfig& c) { dynamic_cast<IReverse&>(c).SetReverse(true); };
    // Each case sends the same positions and values through another mix of axis settings. The
    // logarithmic case needs minimums above zero, since zero has no logarithm.
    const Case cases[] = {
        {"linear", {2, 0.0, 10.0}, {2, 0.0, 100.0}, [](auto&, auto&) {}},
        {"log", {2, 0.1, 10.0}, {2, 1.0, 1000.0},
         [](auto& x, auto& y)
         {
             x.SetLogScale(true);
             y.SetLogScale(true);
         }},
        {"reversed, zoomed and offset", {2, 0.0, 10.0}, {2, -50.0, 100.0},
         [&](auto& x, auto& y)
         {
             reverse(x);
             reverse(y);
             x.SetZoom(2.0);
             y.SetZoom(3.0);
             y.SetOffset(0.3);
         }},
        {"integer, stepped", {1, 0.0, 20.0}, {1, -5.0, 205.0}, [](auto&, auto& y) { y.SetPositionsCount(9); }},
        {"integer from the top down", {1, 20.0, 0.0}, {1, 200.0, 0.0}, [](auto&, auto&) {}},
        {"two-state", {0, 0.0, 10.0}, {3, 0.0, 100.0}, [](auto&, auto&) {}},
        {"response curves, no parameter curve", {2, 0.0, 10.0}, {2, 0.0, 100.0},
         [](auto& x, auto& y)
         {
             x.SetResponseCurve(12);
             y.SetResponseCurve(0);
             x.SetUseParameterCurve(false);
             y.SetUseParameterCurve(false);
         }},
        {"positions zoom", {2, 0.0, 10.0}, {2, 0.0, 100.0},
         [](auto& x, auto&)
         {
             x.SetPositionsCount(7);
             x.SetPositionsZoomEnabled(true);
             x.SetZoom(3.0);
             x.SetOffset(0.5);
         }},
    };
    std::vector<double> positions = {kNaN, kInf, -kInf, 1e300};
    // Runs from about -0.6 to 1.6, past both ends of the axis. The small term moves two of three
    // points off the round hundredths: i = 2 gives 0.022, and i = -59 gives -0.592 because the
    // remainder of a negative number is not positive.
    for (int i = -60; i <= 160; ++i)
        positions.push_back(i / 100.0 + 0.001 * (i % 3));
    std::vector<double> values = {kNaN, kInf, -kInf, 0.0, -1e300, 1e300};
    // Runs from -97 to about 1064 in steps of 6.79, so it passes both ends of every y range in the
    // table, the widest being 1 to 1000.
    for (int i = -100; i <= 1100; i += 7)
        values.push_back(i * 0.97);
    for (const Case& c : cases)
    {
        // A new curve and viewer for each case, so no zoom, offset or scale carries over into the
        // next one.
        CCaptureCurve curve;
        curve.GetWritableInfo().CopyFrom(
            CCurveInfo("Curve", "", CParamInfo(c.x.type, c.x.minimum, c.x.maximum, c.x.minimum, "x"),
                       CParamInfo(c.y.type, c.y.minimum, c.y.maximum, c.y.minimum, "y"), nullptr));
        curve.SetValue(CLinearFunction(10.0));
        CCurveViewer viewer(&curve);
        c.setUp(viewer.GetXConfig(), viewer.GetYConfig());
        // The block calls are made on the concrete class, while the viewer hands out its
        // configurations through the interface.
        auto& x = dynamic_cast<CParamViewerConfig&>(viewer.GetXConfig());
        auto& y = dynamic_cast<CParamViewerConfig&>(viewer.GetYConfig());

        std::vector<double> block(positions.size());
        x.PositionsToValues(positions.data(), block.data(), block.size());
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_PRED2(SameDouble, block[i], x.PositionToValue(positions[i])) << c.what << " x at " << positions[i];
        for (const bool clamp : {false, true})
        {
            // The buffer is shared by the checks and the two lists differ in length, so it has to
            // be resized before the values go through it.
            block.resize(values.size());
            y.ValuesToPositions(values.data(), block.data(), block.size(), clamp);
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_PRED2(SameDouble, block[i], y.ValueToPosition(values[i], clamp))
                    << c.what << " y of " << values[i] << (clamp ? ", clamped" : "");
            // Source and target are the same memory here, so each position must be read before its
            // result overwrites it. The comparison below uses the untouched list.
            block = positions; // in place
            viewer.GetCurvePositions(block.data(), block.data(), block.size(), clamp);
            for (std::size_t i = 0; i < positions.size(); ++i)
                EXPECT_PRED2(SameDouble, block[i], viewer.GetCurvePosition(positions[i], clamp))
                    << c.what << " curve at " << positions[i] << (clamp ? ", clamped" : "");
        }
    }

    // Without a curve, as one at a time: the y axis' default.
    CCurveViewer unbound;
    // Three different inputs must all give the answer for 0.5: without a curve the position plays
    // no part, not even a NaN.
    std::vector<double> block = {0.0, 0.5, kNaN};
    unbound.GetCurvePositions(block.data(), block.data(), block.size(), false);
    for (const double p : block)
        EXPECT_PRED2(SameDouble, p, unbound.GetCurvePosition(0.5, false));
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
    // The steps build on each other: "vertical again" expects nothing because the step before
    // already set it. A zoom reports itself first, then the configuration, then the general
    // change, while a capture is no change of the picture.
    const Step steps[] = {
        {"zoom", {"zoom", "config", "changed"}}, {"reverse", {"config", "changed"}},
        {"vertical", {"config", "changed"}},     {"vertical again", {}},
        {"new function", {"changed"}},           {"capture", {"capture"}},
    };
    for (const Step& step : steps)
    {
        log.events.clear();
        // Both "vertical" steps take the same branch, since only the start of the name is compared
        // there.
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
    // The last step began the gesture on the curve, not on the viewer, and the viewer reports it
    // all the same.
    EXPECT_TRUE(viewer.IsCaptured());
    first.Release();

    // The first curve stays alive after the replacement, so a listener left on it would still be
    // called by the changes below. What the binding itself fires is cleared away.
    viewer.Connect(second);
    log.events.clear();
    first.SetValue(CLinearFunction(3.0));
    first.Capture();
    first.Release();
    EXPECT_TRUE(log.events.empty());
    // Shows that the list stayed empty because the old curve was let go, and not because the
    // viewer had stopped listening. A single entry also means the new curve is connected once.
    second.SetValue(CLinearFunction(4.0));
    EXPECT_EQ(log.events, std::vector<std::string>{"changed"});
}

// An unbound curve viewer answers with its y axis' default, whereas this one gives exactly zero
// and so needs no clamping.
TEST(SurfaceViewerTest, WithoutASurfaceThePositionIsZeroWhateverTheClamp)
{
    CSurfaceViewer viewer;
    EXPECT_EQ(viewer.GetSurfacePosition(0.3, 0.7, true), 0.0);
    EXPECT_EQ(viewer.GetSurfacePosition(0.3, 0.7, false), 0.0);
    EXPECT_EQ(viewer.GetSurface(), nullptr);
    EXPECT_FALSE(viewer.IsCaptured());
}

} // namespace
