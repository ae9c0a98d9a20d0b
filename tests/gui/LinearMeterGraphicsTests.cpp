// The linear meter and slider graphics over a real parameter binding: the natural size
// and placement with an odd thumb, the smallest redraws of a position change (recorded
// rectangles), a whole-track redraw on a reverse flip, the images of each look, and
// margins longer than the track.

#include "RedrawLogFixture.h"
#include "gui/controls/LinearMeterGraphics.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamControl.h"
#include "tests/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Core::C2DRectangle;
using Core::C2DSize;
using Graphics::Testing::MakeImageResource;

using ParamControlTests::SRedrawLog;

// One parameter drives the meter through a control, and a separate look value picks the images.
// Each test builds its own meter with MakeMeter, whose flat colours let a single pixel tell both
// the part and the look it came from.
class LinearMeterGraphicsTest : public ::testing::Test
{
public:
    LinearMeterGraphicsTest()
    {
        param.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 1.0, 0.5, "Level"));
        param.SetValue(0.0);
    }
    // A vertical meter: track `trackWidth` x `trackHeight` per look (unselected 0xFF0000LL,
    // selected 0xFF00LL00 with the look in the low byte), thumb `thumbWidth` x `thumbHeight`.
    CGUIImageParamLinearMeterGraphics& MakeMeter(int trackWidth, int trackHeight, int thumbWidth, int thumbHeight,
                                                 int after, int before, bool horizontal = false)
    {
        // Replaces the meter of an earlier call, so a reference or a redraw log taken from that
        // one must be gone by then.
        meter = std::make_unique<CGUIImageParamLinearMeterGraphics>(&control, &look);
        for (int i = 0; i < 2; ++i)
        {
            // Look 0 gives 0xFF000000 for the unselected and 0xFF00FF00 for the selected track,
            // look 1 gives 0xFF000001 and 0xFF00FF01. The low byte is therefore the same on both
            // sides of the fill's edge.
            const std::uint32_t l = std::uint32_t(i);
            meter->GetTrack().GetUnselectedImages().SetImage(
                i, MakeImageResource(trackWidth, trackHeight, [l](int, int) { return 0xFF000000u | l; }), nullptr);
            meter->GetTrack().GetSelectedImages().SetImage(
                i, MakeImageResource(trackWidth, trackHeight, [l](int, int) { return 0xFF00FF00u | l; }), nullptr);
            // A thumb width of 0 leaves the thumb without images.
            if (thumbWidth > 0)
                meter->GetThumb().GetCatalog().SetImage(
                    i, MakeImageResource(thumbWidth, thumbHeight, [l](int, int) { return 0xFFFF0000u | l; }),
                    nullptr);
        }
        meter->GetTrack().SetHorizontal(horizontal);
        meter->GetTrack().SetMarginAfter(after);
        meter->GetTrack().SetMarginBefore(before);
        // The parts take their sizes after images, direction and margins are set, because the
        // natural size requested next combines both of them.
        meter->GetTrack().UpdateSize();
        meter->GetThumb().UpdateSize();
        meter->SetSize(meter->GetNaturalSize());
        return *meter;
    }

    DataModel::Objects::CCaptureParam param;
    DataModel::Controls::CParamControl control{&param};
    Core::TValue<GUI::EWidgetState, Core::CEventProvider> look{GUI::kWidgetStateNormal};
    // Declared last, so that it is destroyed before the control and the look it points to.
    std::unique_ptr<CGUIImageParamLinearMeterGraphics> meter;
};

TEST_F(LinearMeterGraphicsTest, AnOddThumbAddsItsOverhangsAndRunsBetweenTheMargins)
{
    // Track 6 x 40, thumb 9 x 11 (centre 4, 5).
    struct Case
    {
        const char* what;
        int after, before;
        C2DSize natural;
        double offsetY;
        double thumbTopAtMax, thumbTopAtMin;
    };
    // The thumb's centre runs from track row `after` to row 39 - `before`. Without margins it
    // sticks out 5 rows at each end, so the height is 5 + 40 + 5 = 50. With after = 10 the centre
    // stops at row 10, the thumb top at 10 - 5 = 5, and nothing sticks out above: the track offset
    // is 0 and the height 45. With before = 10 the lowest centre is track row 29, which the offset
    // of 5 and the centre of 5 turn into a thumb top of 29.
    const Case cases[] = {
        {"no margins", 0, 0, {9, 50}, 5.0, 0.0, 39.0}, // bottom edge at 49 = natural height - 1
        {"a = 10", 10, 0, {9, 45}, 0.0, 5.0, 34.0},
        {"b = 10", 0, 10, {9, 45}, 5.0, 0.0, 29.0},
    };
    for (const Case& c : cases)
    {
        MakeMeter(6, 40, 9, 11, c.after, c.before);
        EXPECT_EQ(meter->GetNaturalSize(), c.natural) << c.what;
        EXPECT_EQ(meter->GetTrack().GetSize(), C2DSize(6, 40)) << c.what << ": the natural size gives the track back";
        EXPECT_EQ(meter->GetTrackOffset().x, 2.0) << c.what << ": centre 4 of the thumb over centre 2 of the track";
        EXPECT_EQ(meter->GetTrackOffset().y, c.offsetY) << c.what;
        param.SetValue(1.0);
        EXPECT_EQ(meter->GetThumbPosition().y, c.thumbTopAtMax) << c.what;
        // The minimum comes second, so the next case also starts from the value 0.
        param.SetValue(0.0);
        EXPECT_EQ(meter->GetThumbPosition().y, c.thumbTopAtMin) << c.what;
        EXPECT_TRUE(meter->HasAlpha()) << c.what << ": the thumb sticks out";
    }

    // A larger size keeps the track's width and lengthens it along the axis.
    MakeMeter(6, 40, 9, 11, 0, 0);
    // The two overhangs of 5 rows come off the height, 80 - 10 = 70, while the extra width is not
    // given to the track.
    meter->SetSize({20, 80});
    EXPECT_EQ(meter->GetTrack().GetSize(), C2DSize(6, 70));
}

TEST_F(LinearMeterGraphicsTest, APositionChangeRedrawsTheThumbsAndTheChangedStripOnly)
{
    // Track 6 x 100, thumb 6 x 11: the track lies 5 rows down; travel 99.
    MakeMeter(6, 100, 6, 11, 0, 0);
    // Set before the log is connected, so that only the step from 0.5 to 0.6 is recorded.
    param.SetValue(0.5);
    SRedrawLog log(*meter);
    param.SetValue(0.6);
    // The thumb top is (1 - value) * 99 in whole rows: 49.5 gives 50 and 39.6 gives 40. The fill's
    // edge lies at the same track rows, and the track starts 5 rows down, so the strip covers
    // meter rows 45 up to 55, which is 10 rows.
    const std::vector<C2DRectangle> moved = {{0, 50, 6, 11}, {0, 40, 6, 11}, {0, 45, 6, 10}};
    EXPECT_EQ(log.rectangles, moved) << "old thumb, new thumb, the rows between the fills";
    log.rectangles.clear();
    param.SetValue(0.5);
    const std::vector<C2DRectangle> back = {{0, 40, 6, 11}, {0, 50, 6, 11}, {0, 45, 6, 10}};
    EXPECT_EQ(log.rectangles, back) << "shrinking redraws the same strip";

    log.rectangles.clear();
    control.SetReverse(true);
    // Must stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_FALSE(log.rectangles.empty());
    EXPECT_EQ(log.rectangles.back(), (C2DRectangle{0, 5, 6, 100})) << "a reverse flip redraws the whole track";
    EXPECT_TRUE(meter->GetTrack().IsReverse());
}

TEST_F(LinearMeterGraphicsTest, EachLookShowsItsImagesAndTheMeterHasOnlyTwo)
{
    struct Case
    {
        GUI::EWidgetState look;
        int meterIndex;
    };
    // The meter folds the looks into two images, 0 for disabled and 1 for the others, while the
    // slider uses the look's own number as its index.
    const Case cases[] = {{GUI::kWidgetStateDisabled, 0},
                          {GUI::kWidgetStateNormal, 1},
                          {GUI::kWidgetStateFocused, 1},
                          {GUI::kWidgetStateMouseOver, 1}};
    MakeMeter(6, 20, 6, 5, 0, 0);
    // Shares the control and the look with the meter, so one SetValue on the look has to reach
    // both graphics.
    CSkinParamLinearSliderGraphics slider(&control, &look);
    param.SetValue(0.5);
    for (const Case& c : cases)
    {
        look.SetValue(c.look);
        EXPECT_EQ(meter->GetTrack().GetStateIndex(), c.meterIndex) << c.look;
        EXPECT_EQ(meter->GetThumb().GetCurrentImage(), c.meterIndex) << c.look;
        EXPECT_EQ(slider.GetTrack().GetStateIndex(), int(c.look)) << c.look;
        EXPECT_EQ(slider.GetThumb().GetCurrentImage(), int(c.look)) << c.look;
        // The pixels: the track's look in the low byte, beside the thumb (which sits
        // at rows 8 to 12 for 0.5).
        const C2DSize size = meter->GetSize();
        Graphics::Testing::SCairoImage image(size.width, size.height);
        meter->Draw(*image.surface);
        // Row 2 is the first track row, as the 5 rows high thumb sticks out by 2. Only the low
        // byte is compared, so the check holds whether the row is filled or not.
        EXPECT_EQ(image.Pixel(3, 2) & 0xFFu, std::uint32_t(c.meterIndex)) << c.look;
        EXPECT_EQ(image.Pixel(3, 10), 0xFFFF0000u | std::uint32_t(c.meterIndex)) << c.look;
    }
}

TEST_F(LinearMeterGraphicsTest, MarginsLongerThanTheTrackGiveNoNegativePlaceOrRedraw)
{
    // The margins of 80 and 70 add up to five times the track's 30 rows, so no travel is left
    // between them.
    MakeMeter(6, 30, 6, 5, 80, 70);
    SRedrawLog log(*meter);
    for (double value : {0.3, 1.0, 0.0})
    {
        param.SetValue(value);
        EXPECT_GE(meter->GetThumbPosition().y, 0.0) << value;
    }
    // The log has collected the redraws of all three value changes by now, including the jumps to
    // both ends.
    for (const C2DRectangle& r : log.rectangles)
    {
        EXPECT_GE(r.width, 0);
        EXPECT_GE(r.height, 0);
    }
    const C2DSize natural = meter->GetNaturalSize();
    EXPECT_GE(natural.width, 0);
    EXPECT_GE(natural.height, 0);
}

} // namespace
