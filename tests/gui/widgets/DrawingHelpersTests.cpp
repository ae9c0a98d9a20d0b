#include "gui/widgets/DrawingHelpers.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "gui/win32/system/Simple2DRegion.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
using Orvel::Core::C2DVector;
using Orvel::Graphics::CDIBBitmap;
using Orvel::Graphics::CSimple2DRegion;
using Orvel::Graphics::IDrawSurface;

// A white 32-bit canvas and a surface drawing into it.
struct Canvas
{
    explicit Canvas(int width = 40, int height = 40) : bitmap(C2DSize(width, height), 32), size(width, height)
    {
        surface.reset(bitmap.CreateDrawSurface());
        surface->GetSource().SetRGB(1, 1, 1);
        surface->Paint();
        surface->GetSource().SetRGB(0, 0, 0);
        surface->GetSettings().SetLineWidth(1);
        surface->GetSettings().SetAntialias(1);
    }
    std::uint32_t Pixel(int x, int y)
    {
        surface->Flush();
        return static_cast<const std::uint32_t*>(bitmap.GetBits())[y * size.width + x] & 0xFFFFFF;
    }
    // The box of the pixels that are no longer white.
    C2DRectangle Ink()
    {
        int left = size.width, top = size.height, right = -1, bottom = -1;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (Pixel(x, y) != 0xFFFFFF)
                {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? C2DRectangle{} : C2DRectangle{left, top, right - left + 1, bottom - top + 1};
    }
    CDIBBitmap bitmap;
    C2DSize size;
    std::unique_ptr<IDrawSurface> surface;
};

TEST(DrawingHelpersTest, PixelRectangleCoversExactlyTheOuterPixels)
{
    Canvas canvas;
    StrokePixelRectangle(*canvas.surface, {0, 0, 10, 10});
    EXPECT_EQ(canvas.Ink(), (C2DRectangle{0, 0, 10, 10}));
    EXPECT_EQ(canvas.Pixel(0, 0), 0u);
    EXPECT_EQ(canvas.Pixel(9, 9), 0u);
    EXPECT_EQ(canvas.Pixel(5, 5), 0xFFFFFFu);
    Canvas nothing;
    StrokePixelRectangle(*nothing.surface, {5, 5, 0, 10});
    EXPECT_EQ(nothing.Ink(), C2DRectangle{});
}

TEST(DrawingHelpersTest, LinesClipsAndColours)
{
    Canvas canvas;
    DrawPixelLine(*canvas.surface, {2, 3}, {12, 3});
    // Starting on the pixel edge, the line covers whole pixels up to the end point.
    EXPECT_EQ(canvas.Ink(), (C2DRectangle{2, 3, 10, 1}));

    Canvas outside;
    ClipOutsideRectangle(*outside.surface, {10, 10, 20, 20});
    FillRectangle(*outside.surface, {0, 0, 40, 40});
    EXPECT_EQ(outside.Pixel(15, 15), 0xFFFFFFu);
    EXPECT_EQ(outside.Pixel(5, 5), 0u);
    EXPECT_FALSE(IsGraphicsClipEmpty(*outside.surface));
    ClipToRectangle(*outside.surface, {12, 12, 4, 4}); // inside the cut-out: nothing left
    EXPECT_TRUE(IsGraphicsClipEmpty(*outside.surface));

    Canvas half;
    SetDrawingColor(*half.surface, {0, 0, 0}, 0.5);
    FillRectangle(*half.surface, {0, 0, 40, 40});
    std::uint32_t grey = half.Pixel(20, 20);
    EXPECT_NEAR(int(grey & 0xFF), 128, 2);
    SetDrawingColor(*half.surface, {255, 0, 0}, 1.0);
    FillRectangle(*half.surface, {0, 0, 40, 40});
    EXPECT_EQ(half.Pixel(20, 20), 0xFF0000u);
}

TEST(DrawingHelpersTest, PaintingBitmapRegions)
{
    Canvas source(10, 10);
    source.surface->GetSource().SetRGB(0, 0, 1);
    FillRectangle(*source.surface, {0, 0, 5, 10}); // left half blue
    source.surface->Flush();

    Canvas empty;
    PaintSurfaceScaled(*empty.surface, source.bitmap, {0, 0, 0, 10}, {0, 0, 40, 40}, 4, 1.0, false);
    EXPECT_EQ(empty.Ink(), C2DRectangle{});

    Canvas scaled;
    PaintSurfaceScaled(*scaled.surface, source.bitmap, {0, 0, 5, 10}, {10, 10, 10, 20}, 3, 1.0, false);
    EXPECT_EQ(scaled.Ink(), (C2DRectangle{10, 10, 10, 20}));
    EXPECT_EQ(scaled.Pixel(15, 20), 0x0000FFu);

    Canvas region;
    PaintSurfaceRegionOpaque(*region.surface, source.bitmap, {3, 0}, {20, 20}, {4, 4});
    EXPECT_EQ(region.Pixel(21, 21), 0x0000FFu); // source column 4: blue
    EXPECT_EQ(region.Pixel(23, 21), 0xFFFFFFu); // source column 6: white
    EXPECT_EQ(region.Pixel(19, 21), 0xFFFFFFu); // outside the region
}

TEST(DrawingHelpersTest, TextRotatedByNinetyDegreesRunsAlongTheHeight)
{
    Canvas canvas(60, 140);
    canvas.surface->GetFont().SelectFontFace("DejaVu Sans", 0, 0);
    canvas.surface->GetFont().SetFontSize(12);
    DrawTextInRect(*canvas.surface, "Gain Reduction", {20, 20, 20, 100}, {1, 1, 90}, nullptr);
    C2DRectangle ink = canvas.Ink();
    EXPECT_GT(ink.height, 3 * ink.width);
    EXPECT_GE(ink.x, 20);
    EXPECT_LE(ink.x + ink.width, 40);
    EXPECT_GE(ink.y, 20);
    EXPECT_LE(ink.y + ink.height, 120);
    Canvas flat(140, 60);
    flat.surface->GetFont().SelectFontFace("DejaVu Sans", 0, 0);
    flat.surface->GetFont().SetFontSize(12);
    DrawTextInRect(*flat.surface, "Gain Reduction", {20, 20, 100, 20}, {2, 2, 0}, nullptr);
    C2DRectangle right = flat.Ink();
    EXPECT_GT(right.width, 3 * right.height);
    EXPECT_NEAR(right.x + right.width, 120, 2); // right-aligned
}

TEST(Simple2DRegionTest, BoxesIntersectionsAndOffsets)
{
    CSimple2DRegion empty({5, 5, 0, 10});
    EXPECT_TRUE(empty.IsEmpty());
    CSimple2DRegion region({10, 20, 30, 40});
    EXPECT_EQ(region.GetBoundingBox(), (C2DRectangle{10, 20, 30, 40}));
    EXPECT_EQ(region.GetIntersectionBox({0, 0, 100, 100}), (C2DRectangle{10, 20, 30, 40}));
    EXPECT_EQ(region.GetIntersectionBox({30, 50, 100, 100}), (C2DRectangle{30, 50, 10, 10}));
    EXPECT_EQ(region.GetBoundingBox(), (C2DRectangle{10, 20, 30, 40})); // unchanged
    std::unique_ptr<Orvel::Graphics::ISimple2DRegion> copy(region.Clone());
    region.Offset({7, -3});
    region.Offset({-7, 3});
    EXPECT_EQ(region.GetBoundingBox(), copy->GetBoundingBox());
    copy->IntersectRect({100, 100, 5, 5}); // disjoint
    EXPECT_TRUE(copy->IsEmpty());
}

} // namespace
