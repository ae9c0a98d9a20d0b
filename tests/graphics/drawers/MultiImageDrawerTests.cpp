// The multi-image drawer: its size from the largest slot, the slot chosen by index with
// one redraw per change, hits inside the image or its mask, and nothing at all for an
// index without an image.

#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/drawers/MultiImageDrawer.h"

#include <gtest/gtest.h>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DSize;

namespace
{

TEST(MultiImageDrawer, WithoutAnImageItIsEmptyTransparentAndNeverHit)
{
    CMultiImageDrawer drawer;
    drawer.UpdateSize();
    EXPECT_EQ(drawer.GetSize(), C2DSize(0, 0));
    drawer.SetSize({8, 8});
    drawer.GetCatalog().SetImageSlotCount(2); // slot 1 stays empty
    drawer.GetCatalog().SetImage(0, MakeImageResource(8, 8, [](int, int) { return 0xFF00FF00u; }), nullptr);
    for (int index : {1, 2, -1})
    {
        drawer.SetCurrentImage(index);
        SCairoImage image(8, 8);
        drawer.Draw(*image.surface);
        EXPECT_EQ(image.Pixel(4, 4), 0u) << index;
        EXPECT_TRUE(drawer.HasAlpha()) << index;
        EXPECT_FALSE(drawer.HitTest({4, 4})) << index;
        EXPECT_TRUE(drawer.SetOpacity(0.5)) << index;
    }
}

TEST(MultiImageDrawer, TheSizeIsTheLargestWidthAndHeightOverTheSlots)
{
    CMultiImageDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(3);
    drawer.GetCatalog().SetImage(0, MakeImageResource(10, 40, [](int, int) { return 0xFF0000FFu; }), nullptr);
    drawer.GetCatalog().SetImage(2, MakeImageResource(30, 20, [](int, int) { return 0xFFFF0000u; }), nullptr);
    C2DSize content;
    EXPECT_EQ(drawer.GetContentSize(content), C2DSize(30, 40));
    EXPECT_EQ(drawer.GetSize(), C2DSize(0, 0)) << "asking sets nothing";
    drawer.UpdateSize();
    EXPECT_EQ(drawer.GetSize(), C2DSize(30, 40));

    // Each slot draws at the origin at its own size.
    drawer.SetCurrentImage(2);
    SCairoImage image(40, 50);
    drawer.Draw(*image.surface);
    EXPECT_EQ(image.Pixel(29, 19), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(29, 20), 0u);
    EXPECT_FALSE(drawer.HasAlpha());

    // Hits: inside the image only, whatever the drawer's size.
    struct Case
    {
        int x, y;
        bool hit;
    };
    const Case cases[] = {{0, 0, true}, {29, 19, true}, {30, 0, false}, {0, 20, false}, {-1, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(drawer.HitTest({c.x, c.y}), c.hit) << c.x << "," << c.y;
}

TEST(MultiImageDrawer, OnlyAChangedIndexRedrawsAndAMaskDecidesHits)
{
    CMultiImageDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(2);
    auto* bitmap = new CDIBBitmap({6, 6}, 32);
    Fill(*bitmap, 0xFF123456u);
    drawer.GetCatalog().SetImage(0, new CSharedBitmapResource(bitmap, 1.0, false, nullptr, "s"), nullptr);
    drawer.GetCatalog().SetImage(1, new CSharedBitmapResource(bitmap->Share(), 1.0, false, nullptr, "s"),
                                 MakeOneHitMask(6, 6, {2, 3}));
    drawer.UpdateSize();
    SRedraws redraws(drawer);
    drawer.SetCurrentImage(0);
    EXPECT_EQ(redraws.count, 0);
    drawer.SetCurrentImage(1);
    EXPECT_EQ(redraws.count, 1) << "another index redraws even over the same image";
    EXPECT_TRUE(drawer.HitTest({2, 3}));
    EXPECT_FALSE(drawer.HitTest({3, 3}));

    // Drawn only within the drawer's own size.
    drawer.SetSize({3, 3});
    SCairoImage image(6, 6);
    drawer.Draw(*image.surface);
    EXPECT_EQ(image.Pixel(2, 2), 0xFF123456u);
    EXPECT_EQ(image.Pixel(3, 3), 0u);
}

} // namespace
