/*
 * Tests the image catalog, with its ownership of images and masks and its hit answers, and then
 * the image drawer, which shows one image as is, stretched or tiled. Images are built in memory
 * with known pixel words, and masks hit at a single point, so one pixel or one hit tells which
 * source place was used. Several tests keep one drawer through all their steps, so a size, fill
 * mode or stretch flag set early still holds further down. Offscreens are examined after a Draw.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/resources/ImageCatalog.h"
#include "graphics/drawers/ImageGraphics.h"
#include "graphics/resources/ImageResources.h"

#include <gtest/gtest.h>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

namespace
{

// The top byte is the alpha, so both colours are fully opaque and a shift right by 24 reads the
// alpha back.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

CSharedBitmapResource* MakePlain(int width, int height, std::uint32_t word)
{
    return MakeImageResource(width, height, [word](int, int) { return word; });
}

// An image resource that counts its deletions.
class CCountedResource : public ISharedImageResource
{
public:
    explicit CCountedResource(int* deletions) : m_deletions(deletions) {}
    ~CCountedResource() override { ++*m_deletions; }
    // The size is not zero, so a filled slot can be told from an empty one, which answers 0 x 0.
    C2DSize* GetSize(C2DSize* out) const override
    {
        *out = C2DSize(4, 4);
        return out;
    }
    ISharedBitmap* GetScaledBitmap(double) override { return nullptr; }
    bool HasAlpha() override { return false; }
    void SetPadEdges(bool) override {}
    const void* GetSourceHandle() const override { return this; }
    void Draw(IDrawSurface&) override {}
    bool HitTest(const C2DPoint&) override { return true; }
    // Refuses every opacity, the opposite of an empty slot, so the test can see that the answer
    // came from the image.
    bool SetOpacity(double) override { return false; }

private:
    int* m_deletions;
};

TEST(ImageCatalog, SlotCountChangesDeleteCutOffElementsAndAddEmptySlots)
{
    // Declared before the catalog so that the counter still exists while the catalog is destroyed.
    int deletions = 0;
    CDynamicImageCatalog catalog(4);
    // Slot 0 gets a mask as well, which makes five resources in all and two deletions when that
    // slot is replaced.
    for (int i = 0; i < 4; ++i)
        catalog.SetImage(i, new CCountedResource(&deletions),
                         i == 0 ? new CCountedResource(&deletions) : nullptr);
    catalog.SetImage(0, new CCountedResource(&deletions), nullptr);
    EXPECT_EQ(2, deletions) << "a replaced slot deletes its image and its mask";
    // Even a refused image is taken over and deleted, so the caller must not use or delete the
    // pointer after this call.
    catalog.SetImage(7, new CCountedResource(&deletions), nullptr);
    EXPECT_EQ(3, deletions) << "beyond the slots the new image is not kept";

    ISharedImageResource* kept = catalog.GetResourceAt(1);
    // Only the mask is new here. Deleting the old image without comparing pointers first would
    // leave the slot pointing at a dead object.
    catalog.SetImage(1, kept, new CCountedResource(&deletions));
    EXPECT_EQ(3, deletions) << "an image given again to its own slot stays alive";
    EXPECT_EQ(kept, catalog.GetResourceAt(1));

    // Slots 2 and 3 hold one image each, so the count goes from 3 to 5. Growing to five slots
    // afterwards leaves slots 2 to 4 empty, while slot 1 keeps its image.
    catalog.SetImageSlotCount(2);
    EXPECT_EQ(5, deletions);
    catalog.SetImageSlotCount(5);
    EXPECT_EQ(5, catalog.GetImageSlotCount());
    EXPECT_EQ(C2DSize(4, 4), catalog.GetImageSizeAt(1));
    // 5 and -1 lie outside the five slots and have to answer exactly as the empty slots 2 to 4 do.
    for (int index : {2, 3, 4, 5, -1})
    {
        EXPECT_EQ(C2DSize(0, 0), catalog.GetImageSizeAt(index)) << index;
        EXPECT_TRUE(catalog.HasAlphaAt(index));
        EXPECT_TRUE(catalog.SetOpacityAt(index, 0.5));
        EXPECT_FALSE(catalog.HitTestAt(index, {0, 0}, {0, 0}));
        EXPECT_EQ(nullptr, catalog.GetResourceAt(index));
    }
    EXPECT_FALSE(catalog.SetOpacityAt(1, 0.5)) << "the image's own answer";
}

TEST(ImageCatalog, HitsComeFromTheMaskOrElseTheImageRectangle)
{
    CImageCatalog catalog(3);
    catalog.SetImage(0, MakePlain(6, 4, kRed), nullptr);
    catalog.SetImage(1, MakePlain(6, 4, kRed), MakeOneHitMask(6, 4, {2, 1}));
    // The images are placed at (10, 20), so a 6 x 4 image covers columns 10 to 15 and rows 20 to
    // 23. The mask's point (2, 1) becomes (12, 21), the only hit in slot 1. Slot 2 has no image
    // and is not hit even at the origin.
    const struct
    {
        int index;
        C2DPoint point;
        bool hit;
    } cases[] = {
        {0, {10, 20}, true}, {0, {15, 23}, true}, {0, {16, 21}, false}, {0, {12, 24}, false},
        {0, {9, 20}, false}, {1, {12, 21}, true}, {1, {13, 21}, false}, {2, {10, 20}, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.hit, catalog.HitTestAt(test.index, test.point, {10, 20}))
            << test.index << " at " << test.point.x << "," << test.point.y;

    // Two separate resources over one shared bitmap count as the same image, although their second
    // arguments differ. An index past the slots compares as different instead of failing.
    auto* bitmap = new CDIBBitmap({2, 2}, 32);
    catalog.SetImage(0, new CSharedBitmapResource(bitmap, 1.0, false, nullptr, "a"), nullptr);
    catalog.SetImage(2, new CSharedBitmapResource(bitmap->Share(), 2.0, false, nullptr, "a"), nullptr);
    EXPECT_TRUE(catalog.IsSameImage(0, 2));
    EXPECT_FALSE(catalog.IsSameImage(0, 1));
    EXPECT_FALSE(catalog.IsSameImage(0, 9));
}

TEST(ImageGraphics, EmptyImageDrawsNothingAndShowsThrough)
{
    CImageGraphics drawer;
    drawer.SetSize({8, 8});
    EXPECT_TRUE(drawer.HasAlpha());
    EXPECT_FALSE(drawer.HitTest({1, 1}));
    SCairoImage image(8, 8);
    drawer.Draw(*image.surface);
    EXPECT_EQ(0u, image.Pixel(4, 4));
}

TEST(ImageGraphics, AsIsDrawsAtTheTopLeftAndStretchesOnRequest)
{
    CImageGraphics drawer;
    drawer.SetImage(MakePlain(20, 10, kRed), nullptr);
    drawer.SizeToImage();
    EXPECT_EQ(C2DSize(20, 10), drawer.GetSize());
    EXPECT_FALSE(drawer.HasAlpha());
    drawer.SetSize({30, 10});
    EXPECT_TRUE(drawer.HasAlpha()) << "the uncovered right part shows through";

    SCairoImage plain(40, 10);
    drawer.Draw(*plain.surface);
    EXPECT_EQ(kRed, plain.Pixel(19, 5));
    EXPECT_EQ(0u, plain.Pixel(25, 5));

    EXPECT_FALSE(drawer.HitTest({25, 5})) << "beside the image";
    // The flag counts for hits at once, with no Draw in between.
    drawer.SetStretchHorizontally(true);
    EXPECT_TRUE(drawer.HitTest({25, 5})) << "the stretched image covers the drawer";
    EXPECT_FALSE(drawer.HitTest({30, 5}));
    // Ten columns wider than the drawer, so that column 31 can show where the stretched image is
    // cut off.
    SCairoImage stretched(40, 10);
    drawer.Draw(*stretched.surface);
    EXPECT_EQ(kRed, stretched.Pixel(29, 5));
    EXPECT_EQ(0u, stretched.Pixel(31, 5)) << "clipped to the drawer";
}

TEST(ImageGraphics, RepeatTilesAnOffscreenOfTheAreaAndHitsTheTileUnderThePoint)
{
    CImageGraphics drawer;
    // Blue in the left column, red elsewhere; the mask hits at (4, 5) only.
    drawer.SetImage(MakeImageResource(10, 10, [](int x, int) { return x == 0 ? kBlue : kRed; }),
                    MakeOneHitMask(10, 10, {4, 5}));
    // 35 columns hold three and a half tiles, starting at 0, 10, 20 and 30; the last one is cut
    // after five columns.
    drawer.SetSize({35, 20});
    drawer.SetFillMode(CImageGraphics::kFillRepeat);

    SCairoImage image(40, 20);
    drawer.Draw(*image.surface);
    ASSERT_NE(nullptr, drawer.GetOffscreen());
    C2DSize offscreen;
    drawer.GetOffscreen()->GetSize(&offscreen);
    EXPECT_EQ(C2DSize(35, 20), offscreen);
    EXPECT_EQ(kBlue, image.Pixel(30, 15)) << "the fourth tile starts at 30";
    EXPECT_EQ(kRed, image.Pixel(34, 15)) << "half a tile at the end";
    EXPECT_EQ(0u, image.Pixel(36, 15));

    // A point is reduced to its place in the tile before the mask is asked: (34, 5) and (14, 15)
    // both become (4, 5) and hit, while (33, 5) becomes (3, 5) and misses.
    EXPECT_TRUE(drawer.HitTest({34, 5}));
    EXPECT_TRUE(drawer.HitTest({14, 15}));
    EXPECT_FALSE(drawer.HitTest({33, 5}));
    // In C++ -6 % 10 is -6. A modulo that rounds down would give 4 and wrongly hit the mask left
    // of the drawer.
    EXPECT_FALSE(drawer.HitTest({-6, 5})) << "negative remainders miss";

    EXPECT_TRUE(drawer.SetOpacity(0.5));
    SCairoImage faded(40, 20);
    drawer.Draw(*faded.surface);
    // Half of 255 is 127.5, so the tolerance of 1 allows for either rounding.
    EXPECT_NEAR(128, int(faded.Pixel(20, 10) >> 24), 1);
}

TEST(ImageGraphics, StretchMapsHitsBackOntoTheImageAndRendersAtDeviceResolution)
{
    CImageGraphics drawer;
    drawer.SetImage(MakePlain(10, 10, kRed), MakeOneHitMask(10, 10, {5, 5}));
    drawer.SetSize({40, 20});
    drawer.SetFillMode(CImageGraphics::kFillStretch);
    // The drawer is 4 times as wide and twice as tall as the image, so (20, 10) maps back to (5,
    // 5), the mask's point, and (24, 10) to (6, 5), one column beside it.
    EXPECT_TRUE(drawer.HitTest({20, 10}));
    EXPECT_FALSE(drawer.HitTest({24, 10}));

    // At scale 1.5 the 40 x 20 drawer takes 60 x 30 device pixels. The offscreen must have that
    // size, or the image would be rendered small and then enlarged.
    SCairoImage image(60, 30, 1.5);
    drawer.Draw(*image.surface);
    C2DSize offscreen;
    drawer.GetOffscreen()->GetSize(&offscreen);
    EXPECT_EQ(C2DSize(60, 30), offscreen);
    EXPECT_EQ(kRed, image.Pixel(59, 29));
    EXPECT_EQ(kRed, image.Pixel(0, 0));
}

TEST(ImageGraphics, SnappedEdgesLandOnWholeDevicePixelsOnlyAtFractionalScales)
{
    // The alpha of the device pixel on the drawer's far edge, and of the top-left one.
    auto edgeAlphas = [](double scale, int edges, double offset, int edgePixel)
    {
        CImageGraphics drawer;
        drawer.SetImage(MakePlain(10, 10, kRed), nullptr);
        drawer.SetSize({10, 10});
        drawer.SetStretchHorizontally(true);
        drawer.SetStretchVertically(true);
        drawer.SetSnappedEdges(edges);
        SCairoImage image(32, 32, scale);
        image.surface->GetTransform().Translate(offset, offset);
        drawer.Draw(*image.surface);
        // Row 3 is well inside the drawer from top to bottom, so the first alpha depends on the
        // right edge alone.
        return std::pair<int, int>(int(image.Pixel(edgePixel, 3) >> 24), int(image.Pixel(0, 0) >> 24));
    };
    // 10 px at 1.25 end in the middle of device pixel 12.
    const auto unsnapped = edgeAlphas(1.25, 0, 0.0, 12);
    EXPECT_GT(unsnapped.first, 0);
    EXPECT_LT(unsnapped.first, 255);
    const auto snapped = edgeAlphas(1.25, CImageGraphics::kSnapBottom | CImageGraphics::kSnapRight, 0.0, 12);
    // A snapped edge falls on 12 or on 13, which leaves pixel 12 either empty or full; both
    // roundings are accepted.
    EXPECT_TRUE(snapped.first == 0 || snapped.first == 255) << snapped.first;
    EXPECT_EQ(255, snapped.second) << "the top-left corner stays at (0, 0)";
    // At a whole scale nothing moves: a drawer placed between device pixels stays there.
    const auto whole = edgeAlphas(2.0, 15, 0.25, 20);
    // Snapping was asked for here too, yet the corner pixel stays partly covered. Only the second
    // alpha is looked at.
    EXPECT_GT(whole.second, 0);
    EXPECT_LT(whole.second, 255);
}

} // namespace
