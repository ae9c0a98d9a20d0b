/*
 * Checks the bitmap conversions on bitmaps of at most 20 pixels a side, whose expected values
 * follow from simple arithmetic. The tests fill a source, call the function in question and read
 * single pixels back as words, bytes or colours. The last test draws through a small red drawer
 * that can be told to refuse an opacity, so that both outcomes of the region and position calls
 * show in the target.
 */
#include "graphics/surface/BitmapConversions.h"

#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/PixelAccess.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

namespace
{

C2DSize SizeOf(const IBitmap& bitmap)
{
    C2DSize size;
    bitmap.GetSize(&size);
    return size;
}

TEST(BitmapConversions, ScaledCopiesRoundSizesHalfAwayAndKeepTheDepth)
{
    struct Case
    {
        C2DSize size;
        int depth;
        double scale;
        C2DSize expected;
    };
    const Case cases[] = {
        {{3, 3}, 32, 1.5, {5, 5}}, // 4.5 rounds up
        {{4, 2}, 24, 0.5, {2, 1}},
        {{3, 3}, 8, 2.0, {6, 6}},
        {{3, 3}, 32, 0.1, {0, 0}}, // 0.3: nothing left
    };
    for (const Case& c : cases)
    {
        CDIBBitmap source(c.size, c.depth);
        std::unique_ptr<IRGBPixelAccess> in(source.CreatePixelAccess());
        for (int y = 0; y < c.size.height; ++y)
            for (int x = 0; x < c.size.width; ++x)
                in->SetPixel(C2DPoint(x, y), CColor{200, 200, 200});
        std::unique_ptr<IBitmap> copy(MakeScaledCopy(source, c.scale));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(c.expected, SizeOf(*copy)) << c.scale;
        if (c.expected.width == 0)
        {
            // An empty copy is still an object, but one without a handle. The checks below need a
            // last pixel, which would be (-1, -1) here.
            EXPECT_EQ(nullptr, copy->GetHandle());
            continue;
        }
        EXPECT_EQ(c.depth, copy->GetBitsPerPixel());
        // A uniform source stays uniform, up to the edges (extend pad).
        const CColor far = GetBitmapPixelColor(*copy, C2DPoint(c.expected.width - 1, c.expected.height - 1));
        EXPECT_NEAR(200, far.red, 1) << c.depth;
    }
}

TEST(BitmapConversions, MaskLuminanceBecomesAlphaOverPremultipliedColours)
{
    struct Case
    {
        // Alpha comes from the mask alone, as (red + 2 x green + blue) / 4, and the image's
        // colours are scaled by it. For the grey mask that is (128 + 256 + 128) / 4 = 128, so
        // white becomes 0x80 in all four bytes.
        std::uint32_t image;
        std::uint32_t mask;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0xFF204060, 0xFFFFFFFF, 0xFF204060}, // white mask keeps the colours, opaque
        {0xFFFFFFFF, 0xFF808080, 0x80808080}, // grey 128 over white
        {0xFFFFFFFF, 0xFF000000, 0x00000000},
        {0x00FF0000, 0xFF00FF00, 0x7F7F0000}, // the image's own alpha is not used; (0 + 510 + 0) / 4 = 127
    };
    for (const Case& c : cases)
    {
        CDIBBitmap image(C2DSize(2, 2), 32), mask(C2DSize(2, 2), 32);
        Fill(image, c.image);
        Fill(mask, c.mask);
        std::unique_ptr<ISharedBitmap> result(CombineImageWithMask(image, mask));
        EXPECT_EQ(32, result->GetBitsPerPixel());
        EXPECT_EQ(c.expected, Word(*result, 1, 1)) << std::hex << c.mask;
    }

    // A 24-bit image and a smaller mask are first drawn at the image's size.
    CDIBBitmap image(C2DSize(3, 1), 24), mask(C2DSize(1, 1), 32);
    std::unique_ptr<IRGBPixelAccess>(image.CreatePixelAccess())
        ->SetPixel(C2DPoint(0, 0), CColor{255, 255, 255});
    Fill(mask, 0xFFFFFFFF);
    // The 1 x 1 mask is placed at the top left in its own size and not stretched to the image, so
    // column 2 gets no luminance and ends up transparent.
    std::unique_ptr<ISharedBitmap> result(CombineImageWithMask(image, mask));
    EXPECT_EQ(C2DSize(3, 1), SizeOf(*result));
    EXPECT_EQ(0xFFFFFFFFu, Word(*result, 0, 0));
    EXPECT_EQ(0u, Word(*result, 2, 0)) << "outside the mask: transparent";
}

TEST(BitmapConversions, AlphaMaskIsAGreyBitmapOfTheAlphaValues)
{
    CDIBBitmap bitmap(C2DSize(3, 1), 32);
    // The colour bytes differ from the alpha here and in the next pixel, so copying a colour
    // channel by mistake would show.
    SetWord(bitmap, 0, 0, 0xFF102030);
    SetWord(bitmap, 1, 0, 0x40101010);
    SetWord(bitmap, 2, 0, 0x00000000);
    std::unique_ptr<IBitmap> mask(MakeAlphaMask(bitmap));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(8, mask->GetBitsPerPixel());
    // With a single row, one byte a pixel, the stride plays no part and the pixels can be indexed
    // directly.
    const auto* grey = static_cast<const std::uint8_t*>(mask->GetBits());
    EXPECT_EQ(255, grey[0]);
    EXPECT_EQ(0x40, grey[1]);
    EXPECT_EQ(0, grey[2]);
}

TEST(BitmapConversions, PixelColoursOutsideTheBitmapAreBlack)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 32);
    Fill(bitmap, 0xFFFFFFFF);
    EXPECT_EQ((CColor{255, 255, 255}), GetBitmapPixelColor(bitmap, C2DPoint(1, 1)));
    // One step past the right edge, past the bottom and before the left edge. As the bitmap is all
    // white, black can't be the colour of a neighbouring pixel.
    for (C2DPoint outside : {C2DPoint(2, 0), C2DPoint(0, 2), C2DPoint(-1, 0)})
        EXPECT_EQ((CColor{0, 0, 0}), GetBitmapPixelColor(bitmap, outside));
    CDIBBitmap empty(C2DSize(0, 0), 32);
    EXPECT_EQ((CColor{0, 0, 0}), GetBitmapPixelColor(empty, C2DPoint(0, 0)));
}

// A drawer that fills its 10 × 10 area red, and may refuse reduced opacities.
struct SRedSquare : I2DDrawer
{
    explicit SRedSquare(bool acceptsOpacity) : accepts(acceptsOpacity) {}
    void Draw(IDrawSurface& surface) override
    {
        surface.GetSource().SetRGBA(1, 0, 0, opacity);
        // The path belongs to the surface and may hold shapes from earlier drawing, which FillPath
        // would otherwise paint red too.
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, 10, 10);
        surface.FillPath();
    }
    bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double value) override
    {
        // A refusal leaves the opacity as it was and is reported by the result; the caller is then
        // expected not to call Draw.
        if (accepts)
            opacity = value;
        return accepts;
    }
    bool accepts;
    double opacity = 1.0;
};

TEST(BitmapConversions, DrawerRegionsLandAtTheirDestinationAndRefusalsDrawNothing)
{
    CDIBBitmap target(C2DSize(20, 20), 32);
    {
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        SRedSquare drawer(true);
        // Region (5, 5)-(8, 8) of the drawer at (12, 2).
        EXPECT_TRUE(
            DrawDrawerRegion(drawer, *surface, Orvel::Core::C2DRectangle(5, 5, 3, 3), C2DPoint(12, 2), 1.0));
        SRedSquare refusing(false);
        EXPECT_FALSE(DrawDrawerRegion(refusing, *surface, Orvel::Core::C2DRectangle(0, 0, 10, 10),
                                      C2DPoint(0, 0), 0.5));
        EXPECT_FALSE(DrawDrawerAt(refusing, *surface, C2DPoint(0, 0), 0.5));
        EXPECT_TRUE(DrawDrawerAt(drawer, *surface, C2DPoint(0, 15), 0.5));
    }
    // The 3 x 3 region covers columns 12 to 14 and rows 2 to 4. Since (5, 5) lands on (12, 2), the
    // drawer's origin lies at (7, -3) and its square would reach column 16 unclipped, so the empty
    // pixels at columns 11 and 15 prove the clip.
    EXPECT_EQ(0xFFFF0000u, Word(target, 12, 2));
    EXPECT_EQ(0xFFFF0000u, Word(target, 14, 4));
    EXPECT_EQ(0u, Word(target, 15, 2)) << "clipped to the region";
    EXPECT_EQ(0u, Word(target, 11, 2));
    EXPECT_EQ(0u, Word(target, 0, 0)) << "the refusing drawer drew nothing";
    // Half of 255 is 127.5, so either neighbour is accepted. The pixel lies inside the square
    // placed at (0, 15), of which the target's 20 rows show only the upper half.
    EXPECT_NEAR(0x80, int(Word(target, 1, 16) >> 24), 1) << "drawn at half opacity";
}

} // namespace
