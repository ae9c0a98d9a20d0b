// The image meter's picture over a real parameter binding, read back by pixel: the
// nearest frame of the active strip, the same frame of the disabled strip while
// inactive, the reversed order, and sound frames for counts and positions from bad
// skins or values.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/images/ImageParamMeterGraphics.h"

#include "datamodel/controls/ParamControl.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Orvel;
using namespace ParamControlTests;
using Orvel::DataModel::GUIWidgets::CGUIImageParamMeterGraphics;
using GUI::InactiveWidget::EStateValue;

class ImageParamMeterGraphicsTest : public ::testing::Test
{
public:
    ImageParamMeterGraphicsTest()
    {
        param.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 1.0, 0.5, "Level"));
        param.SetValue(0.0);
    }
    // Strips of `frames` frames for both looks; `declared` is the count the skin gives.
    CGUIImageParamMeterGraphics& MakeMeter(int frames, int declared)
    {
        meter = std::make_unique<CGUIImageParamMeterGraphics>(&control, &state);
        meter->SetImagesCount(declared);
        for (int look = 0; look < 2; ++look)
            meter->SetImageStripImage(look, MakeStrip(look, frames, true), nullptr);
        meter->SizeImageStripGraphicsToFrame();
        return *meter;
    }
    // The colour of the meter's middle pixel.
    std::uint32_t Shown()
    {
        Graphics::Testing::SCairoImage image(kFrameSide, kFrameSide);
        meter->Draw(*image.surface);
        return image.Pixel(kFrameSide / 2, kFrameSide / 2);
    }

    DataModel::Objects::CCaptureParam param;
    DataModel::Controls::CParamControl control{&param};
    Core::TValue<EStateValue, Core::CEventProvider> state{GUI::InactiveWidget::kActive};
    std::unique_ptr<CGUIImageParamMeterGraphics> meter;
};

TEST_F(ImageParamMeterGraphicsTest, TheNearestFrameOfTheLooksStripShows)
{
    struct Case
    {
        int frames;
        bool reversed;
        double value;
        int frame;
    };
    const Case cases[] = {
        {2, false, 0.49, 0},  {2, false, 0.5, 1},   {2, false, 1.0, 1},
        {101, false, 0.12, 12}, {101, false, 0.13, 13}, {101, false, 1.0, 100},
        {2, true, 0.0, 1},    {101, true, 0.0, 100}, {101, true, 1.0, 0},
    };
    for (const Case& c : cases)
    {
        MakeMeter(c.frames, c.frames);
        control.SetReverse(c.reversed);
        param.SetValue(c.value);
        EXPECT_EQ(Shown(), FrameColour(1, c.frame)) << c.frames << " frames, value " << c.value;
        state.SetValue(GUI::InactiveWidget::kInactive);
        EXPECT_EQ(Shown(), FrameColour(0, c.frame)) << "disabled: the same frame of the other strip";
        state.SetValue(GUI::InactiveWidget::kActive);
        control.SetReverse(false);
    }
}

TEST_F(ImageParamMeterGraphicsTest, ANewCountShowsWithTheNextChangeAndNoCountDividesByZero)
{
    MakeMeter(2, 2);
    param.SetValue(1.0);
    EXPECT_EQ(Shown(), FrameColour(1, 1));
    meter->SetImagesCount(3);
    EXPECT_EQ(meter->GetDrawer().GetFrame(), 1) << "the frame stays until the position changes";

    // A skin count of 0 (or less) is one frame: the whole strip shows as one.
    for (int declared : {0, -4})
    {
        MakeMeter(1, declared);
        EXPECT_EQ(meter->GetImagesCount(), 1) << declared;
        for (double value : {0.0, 0.7, 1.0})
        {
            param.SetValue(value);
            EXPECT_EQ(Shown(), FrameColour(1, 0)) << declared << " at " << value;
        }
    }
}

} // namespace
