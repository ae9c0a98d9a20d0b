// The linear slider on the memory backend with real input: a press beside the thumb
// jumps to the pressed point of the track, a press on the thumb or with the reset
// modifier never jumps, the drag that follows is one gesture with the jump, Shift makes
// it ten times finer, and the drag scale follows the track's travel.

#include "../../ParamControlHostFixture.h"
#include "gui/controls/params/LinearParamSlider.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace ParamControlTests;
using namespace Orvel::WinUi;
using Orvel::DataModel::GUIWidgets::CSkinLinearParamSlider;
using Orvel::Graphics::Testing::MakeImageResource;

class LinearParamSliderTest : public CParamControlHostTest
{
public:
    void TearDown() override
    {
        if (slider)
            root.RemoveChild(slider.get());
        slider.reset();
        CParamControlHostTest::TearDown();
    }
    // A track of `length` along the axis and 10 across, a thumb 5 long and 20 across.
    CSkinLinearParamSlider& MakeSlider(bool horizontal, int length, int after, int before)
    {
        slider = std::make_unique<CSkinLinearParamSlider>(&param, &window.GetTimerProvider());
        slider->SetHorizontal(horizontal);
        auto& graphics = slider->GetSliderGraphics();
        const int trackW = horizontal ? length : 10, trackH = horizontal ? 10 : length;
        const int thumbW = horizontal ? 5 : 20, thumbH = horizontal ? 20 : 5;
        for (int look = 0; look < 4; ++look)
        {
            graphics.GetTrack().GetUnselectedImages().SetImage(
                look, MakeImageResource(trackW, trackH, [](int, int) { return 0xFF202020u; }), nullptr);
            graphics.GetTrack().GetSelectedImages().SetImage(
                look, MakeImageResource(trackW, trackH, [](int, int) { return 0xFF20A020u; }), nullptr);
            graphics.GetThumb().GetCatalog().SetImage(
                look, MakeImageResource(thumbW, thumbH, [](int, int) { return 0xFFE0E0E0u; }), nullptr);
        }
        graphics.GetTrack().SetMarginAfter(after);
        graphics.GetTrack().SetMarginBefore(before);
        graphics.GetTrack().UpdateSize();
        graphics.GetThumb().UpdateSize();
        graphics.SetSize(graphics.GetNaturalSize());
        Place(*slider);
        return *slider;
    }

    std::unique_ptr<CSkinLinearParamSlider> slider;
};

TEST_F(LinearParamSliderTest, APressBesideTheThumbJumpsToThePressedPoint)
{
    struct Case
    {
        const char* what;
        bool horizontal;
        int length, after, before;
        int x, y;
        double value;
    };
    // The thumb sits near the minimum end (0.2) and is never under these points.
    const Case cases[] = {
        {"vertical, row 55", false, 110, 5, 5, 5, 55, 0.5},
        {"vertical, row 5", false, 110, 5, 5, 5, 5, 1.0},
        {"vertical, row 105", false, 110, 5, 5, 5, 105, 0.0},
        {"vertical, in the margin", false, 110, 5, 5, 5, 1, 1.0},
        {"horizontal, column 60", true, 210, 0, 10, 60, 5, 0.25},
    };
    SGestureRecorder gestures(param);
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        MakeSlider(c.horizontal, c.length, c.after, c.before);
        MoveTo(c.x, c.y);
        gestures.Clear();
        Press();
        EXPECT_NEAR(param.GetValue(), c.value, 1e-9) << c.what;
        EXPECT_TRUE(param.IsCaptured()) << c.what;
        Release();
        EXPECT_EQ(gestures.captures, 1) << c.what << ": the jump and the drag are one gesture";
        EXPECT_EQ(gestures.releases, 1) << c.what;
        EXPECT_EQ(gestures.changesOutside, 0) << c.what;
        clock.Advance(1000);
    }
}

TEST_F(LinearParamSliderTest, ThePressOnTheThumbOrWithTheResetModifierNeverJumps)
{
    // Vertical, travel 100: at 0.2 the thumb's rows are 82 to 86.
    param.SetValue(0.2);
    MakeSlider(false, 110, 5, 5);
    MoveTo(5, 84);
    Press();
    EXPECT_NEAR(param.GetValue(), 0.2, 1e-9) << "on the thumb";
    MoveTo(5, 64);
    EXPECT_NEAR(param.GetValue(), 0.4, 1e-9) << "the thumb follows the pointer";
    Release();
    clock.Advance(1000);

    MoveTo(5, 20);
    Key(VK_MENU, true);
    Press();
    Release();
    Key(VK_MENU, false);
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9) << "reset to the default, not a jump";
}

TEST_F(LinearParamSliderTest, ShiftDragsTenTimesFinerAfterTheJump)
{
    param.SetValue(0.2);
    MakeSlider(false, 110, 5, 5);
    MoveTo(5, 55);
    Press();
    EXPECT_NEAR(param.GetValue(), 0.5, 1e-9);
    Key(VK_SHIFT, true);
    MoveTo(5, 35);
    Key(VK_SHIFT, false);
    Release();
    EXPECT_NEAR(param.GetValue(), 0.52, 1e-9) << "20 px of 100, a tenth of it";
}

TEST_F(LinearParamSliderTest, ATrackResizeReplacesTheSkinsPixelRange)
{
    auto& s = MakeSlider(false, 110, 5, 5);
    EXPECT_EQ(s.GetMouseControl().GetPixelRange(), 100.0);
    EXPECT_EQ(s.GetKeyboardControl().GetPixelRange(), 100.0);
    s.SetPixelRange(500);
    EXPECT_EQ(s.GetMouseControl().GetPixelRange(), 500.0);
    s.GetSliderGraphics().SetSize({20, 210});
    EXPECT_EQ(s.GetMouseControl().GetPixelRange(), 200.0);
    EXPECT_EQ(s.GetKeyboardControl().GetPixelRange(), 200.0);
}

} // namespace
