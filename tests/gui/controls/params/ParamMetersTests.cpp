// The image meter and the linear meter as widgets in a host on the memory backend, read
// back from the window's back buffer: the frame of the position through the read-only
// viewer, the disabled strips, clicks falling through to the widget beneath, and the
// viewer's binding by the skin (connect, rebind, unbind keeping the last position).

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/ParamMeters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace Orvel;
using namespace Orvel::GUI;
using namespace ParamControlTests;
using DataModel::GUIWidgets::CGUIImageParamLinearMeter;
using DataModel::GUIWidgets::CGUIImageParamMeter;
using Graphics::Testing::MakeImageResource;

// Each test keeps its meters as locals, which are gone before TearDown runs. A test that adds one
// to root therefore has to take it out again before its closing brace, or root would be left
// pointing at a destroyed widget.
class ParamMetersTest : public CParamControlHostTest
{
public:
    void TearDown() override
    {
        root.RemoveAllChildren();
        CParamControlHostTest::TearDown();
    }
    // The back buffer's pixel at a point of the widget at (10, 10).
    std::uint32_t Shown(int x, int y)
    {
        // Pending paints are handled first, so a caller can set a value and read the resulting
        // pixel straight away.
        Pump();
        std::uint32_t argb = 0;
        // A failed read is reported here, and the function then returns the initial 0 instead of
        // an undefined colour.
        EXPECT_TRUE(WinUi::Testing::ReadPixel(window.GetHandle(), 10 + x, 10 + y, &argb));
        return argb;
    }
};

TEST_F(ParamMetersTest, TheImageMeterShowsTheNearestFrameOfItsLooksStrip)
{
    CGUIImageParamMeter meter;
    auto& graphics = meter.GetMeterGraphics();
    // With 101 frames a position p falls on frame p * 100, rounded to the nearest.
    graphics.SetImagesCount(101);
    // Strip 1 is the enabled look and strip 0 the disabled one. FrameColour takes the same look
    // number, so a single pixel tells both which strip and which frame was drawn.
    graphics.SetImageStripImage(1, MakeStrip(1, 101, true), nullptr);
    graphics.SetImageStripImage(0, MakeStrip(0, 101, true), nullptr);
    graphics.SizeImageStripGraphicsToFrame();
    meter.GetViewer().Connect(param);
    Place(meter);
    struct Case
    {
        double value;
        int frame;
    };
    // 0.123 gives 12.3 and so frame 12, while 0.125 gives 12.5 and the half goes up to 13. The two
    // ends check that 1.0 lands on the last frame, 100, and not past it.
    const Case cases[] = {{0.123, 12}, {0.125, 13}, {0.0, 0}, {1.0, 100}};
    for (const Case& c : cases)
    {
        param.SetValue(c.value);
        EXPECT_EQ(Shown(5, 5), FrameColour(1, c.frame)) << c.value;
    }
    // The parameter is still at 1.0 from the last case, hence frame 100 in the disabled strip.
    meter.SetEnabled(false);
    EXPECT_EQ(Shown(5, 5), FrameColour(0, 100)) << "the disabled strip, same frame";
    meter.SetEnabled(true);
    meter.GetViewer().SetReverse(true);
    param.SetValue(0.0);
    EXPECT_EQ(Shown(5, 5), FrameColour(1, 100)) << "reversed: the last frame at the minimum";
    root.RemoveChild(&meter);
}

TEST_F(ParamMetersTest, ClicksFallThroughBothMetersToTheWidgetBeneath)
{
    Orvel::Tests::LightWidgetTests::Log log;
    Orvel::Tests::LightWidgetTests::CBox beneath("beneath", &log, {0, 0, 60, 60});
    // Added first, so that both meters added later lie above it.
    root.AddChild(&beneath, 0, nullptr);
    CGUIImageParamMeter image(&param);
    image.GetMeterGraphics().SetImageStripImage(1, MakeStrip(1, 2, true), nullptr);
    image.GetMeterGraphics().SizeImageStripGraphicsToFrame();
    Place(image);
    CGUIImageParamLinearMeter linear(&param);
    linear.SetSize({20, 40});
    linear.SetPosition({30, 10});
    root.AddChild(&linear, 0, nullptr);
    Pump();
    // Points count from (10, 10): x = 5 is on the image meter, and x = 25 is window column 35,
    // inside the linear meter that starts at column 30.
    for (int x : {5, 25})
    {
        // Cleared for each point, so a hit logged for the first meter cannot pass for the second.
        log.clear();
        MoveTo(x, 5);
        Click();
        // Searching backwards from position 0 makes this a plain prefix test; whatever follows in
        // the log line is ignored.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line)
                                { return line.rfind("beneath down", 0) == 0; }))
            << x;
    }
    // A skin may make a meter sensitive again.
    image.SetMouseSensitive(true);
    log.clear();
    MoveTo(5, 5);
    Click();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line)
                             { return line.rfind("beneath down", 0) == 0; }));
    root.RemoveAllChildren();
}

TEST_F(ParamMetersTest, TheLinearMeterFillsToThePositionWithItsActiveOrDisabledImages)
{
    CGUIImageParamLinearMeter meter(&param);
    auto& graphics = meter.GetMeterGraphics();
    // Per look: unselected track, selected track (10 x 100) and no thumb.
    const std::uint32_t colours[2][2] = {{0xFF101010u, 0xFF102010u}, {0xFF404040u, 0xFF40A040u}};
    for (int look = 0; look < 2; ++look)
    {
        // The first index is the look (0 disabled, 1 active), the second is 0 for the empty track
        // and 1 for the filled one.
        const std::uint32_t off = colours[look][0], on = colours[look][1];
        graphics.GetTrack().GetUnselectedImages().SetImage(look, MakeImageResource(10, 100, [=](int, int) { return off; }),
                                                           nullptr);
        graphics.GetTrack().GetSelectedImages().SetImage(look, MakeImageResource(10, 100, [=](int, int) { return on; }),
                                                         nullptr);
    }
    // The images are set by now; the parts take their sizes next, and the natural size is asked
    // for last because it builds on both.
    graphics.GetTrack().UpdateSize();
    graphics.GetThumb().UpdateSize();
    graphics.SetSize(graphics.GetNaturalSize());
    Place(meter);
    // Half of a track of 100 rows puts the edge of the fill near row 50. Rows 10 and 90 are well
    // away from it on either side.
    param.SetValue(0.5);
    EXPECT_EQ(Shown(5, 10), colours[1][0]) << "above the fill";
    EXPECT_EQ(Shown(5, 90), colours[1][1]) << "the fill from the bottom";
    MoveTo(5, 50); // hover does not change a meter's look
    EXPECT_EQ(Shown(5, 90), colours[1][1]);
    meter.SetEnabled(false);
    EXPECT_EQ(Shown(5, 10), colours[0][0]);
    EXPECT_EQ(Shown(5, 90), colours[0][1]);
    root.RemoveChild(&meter);
}

TEST_F(ParamMetersTest, TheViewerIsBoundByTheSkinAndKeepsItsLastPositionWhenUnbound)
{
    DataModel::Objects::CCaptureParam other;
    // A range of 0 to 10 keeps value and position apart: 7.5 has to show as 0.75.
    other.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 10.0, 0.0, "Other"));
    other.SetValue(7.5);
    DataModel::Controls::CParamViewer viewer;
    EXPECT_EQ(viewer.GetParam(), nullptr);
    // Connecting goes through the interface the viewer implements, not through a method of the
    // viewer's own type.
    Core::TIConnect<DataModel::Objects::IConstCaptureParam>& connect = viewer;
    connect.Connect(param);
    param.SetValue(0.25);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
    // There is no Disconnect in between: connecting again replaces the old parameter, and the
    // position is up to date without a new SetValue.
    connect.Connect(other);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.75) << "the new description's range";
    param.SetValue(0.9);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.75) << "the old parameter is no longer followed";
    viewer.Disconnect();
    // 1.0 of 10 would move the position to 0.1 if the viewer were still listening.
    other.SetValue(1.0);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.75);
    EXPECT_EQ(viewer.GetParam(), nullptr);
}

} // namespace
