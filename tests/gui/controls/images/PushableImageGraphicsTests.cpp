// The pushable image graphics: the image of the look state shows, a change of look
// redraws through the graphics, and a graphics larger than its images draws and hits
// them at their natural size in the top-left corner.

#include "gui/controls/images/PushableImageGraphics.h"

#include "tests/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DSize;
using Orvel::DataModel::GUIWidgets::CPushableImageWidgetGraphics;
using Orvel::Graphics::Testing::MakeImageResource;
using Orvel::Graphics::Testing::SCairoImage;
using Orvel::Graphics::Testing::SRedraws;

std::uint32_t LookColour(int look)
{
    return 0xFF000000u | std::uint32_t(look + 1) * 0x30u;
}

TEST(PushableImageGraphics, EachLookShowsItsOwnImage)
{
    Orvel::Core::TValue<PushableWidget::EStateValue, Orvel::Core::CEventProvider> state{PushableWidget::kNormal};
    CPushableImageWidgetGraphics graphics(&state);
    for (int look = 0; look < 5; ++look)
        graphics.SetImage(look, MakeImageResource(12, 8, [look](int, int) { return LookColour(look); }), nullptr);
    graphics.UpdateSize();
    EXPECT_EQ(graphics.GetSize(), C2DSize(12, 8));
    SRedraws redraws(graphics);
    const PushableWidget::EStateValue looks[] = {PushableWidget::kNormal, PushableWidget::kHover,
                                                 PushableWidget::kPushed, PushableWidget::kFocus,
                                                 PushableWidget::kDisabled};
    int expectedRedraws = 0;
    for (PushableWidget::EStateValue look : looks)
    {
        expectedRedraws += look != state.GetValue() ? 1 : 0;
        state.SetValue(look);
        EXPECT_EQ(redraws.count, expectedRedraws) << look;
        SCairoImage image(12, 8);
        graphics.Draw(*image.surface);
        EXPECT_EQ(image.Pixel(6, 4), LookColour(look)) << look;
    }
    // A slot beyond the five is refused (and its image deleted).
    graphics.SetImage(5, MakeImageResource(50, 50, [](int, int) { return 0xFFFFFFFFu; }), nullptr);
    graphics.UpdateSize();
    EXPECT_EQ(graphics.GetSize(), C2DSize(12, 8));
}

TEST(PushableImageGraphics, ALargerGraphicsKeepsItsImageAtNaturalSizeInTheCorner)
{
    Orvel::Core::TValue<PushableWidget::EStateValue, Orvel::Core::CEventProvider> state{PushableWidget::kNormal};
    CPushableImageWidgetGraphics graphics(&state);
    graphics.SetImage(PushableWidget::kNormal, MakeImageResource(10, 6, [](int, int) { return 0xFF00FF00u; }),
                      nullptr);
    graphics.UpdateSize();
    graphics.SetSize({20, 12});
    EXPECT_EQ(graphics.GetDrawer().GetSize(), C2DSize(10, 6));
    SCairoImage image(20, 12);
    graphics.Draw(*image.surface);
    EXPECT_EQ(image.Pixel(9, 5), 0xFF00FF00u);
    EXPECT_EQ(image.Pixel(10, 5), 0u);
    EXPECT_EQ(image.Pixel(9, 6), 0u);
    EXPECT_TRUE(graphics.HitTest({9, 5}));
    EXPECT_FALSE(graphics.HitTest({10, 5}));
    EXPECT_FALSE(graphics.HitTest({15, 10}));

    // A look without an image: nothing drawn, transparent.
    state.SetValue(PushableWidget::kHover);
    EXPECT_TRUE(graphics.HasAlpha());
    EXPECT_FALSE(graphics.HitTest({1, 1}));
}

} // namespace
