/*
 * Checks the cairo drawing surface and the clip helpers against pixels, matrices and extents. A
 * typical test makes an SCairoImage, sets a transform, path, source, mask or clip through the
 * surface's sub-objects, draws, and then looks at single pixels as premultiplied words. State
 * stays on the surface between calls: a path outlives a stroke, and a mask outlives SaveState and
 * RestoreState, so tests that need a fresh start take a new image. Iterators, patterns and groups
 * handed out belong to the caller, while pointers from GetInterface stay with the surface.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/drawing/DrawHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DSize;

namespace
{

TEST(CairoDrawSurface, QuarterTurnsGiveExactMatricesAndFullTurnsNothing)
{
    struct Case
    {
        double degrees;
        double xx, yx, xy, yy;
    };
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    // The columns are the angle, then xx, yx, xy, yy. For 90 degrees cos is 0 and sin is 1, giving
    // (0, 1, -1, 0); 450 is 90 after a full turn and must give the same, and 720 must leave the
    // identity.
    const Case cases[] = {
        {90, 0, 1, -1, 0},  {450, 0, 1, -1, 0}, {180, -1, 0, 0, -1}, {-90, 0, -1, 1, 0},
        {270, 0, -1, 1, 0}, {720, 1, 0, 0, 1},  {-360, 1, 0, 0, 1},  {30, c30, s30, -s30, c30},
    };
    for (const Case& c : cases)
    {
        SCairoImage image(4, 4);
        image.surface->GetTransform().Rotate(c.degrees);
        cairo_matrix_t m;
        cairo_get_matrix(image.Context(), &m);
        // Exact equality for the quarter turns: no 6e-17 residue from sin and cos.
        if (std::fmod(c.degrees, 90.0) == 0)
        {
            // Negative quarter turns get here as well: fmod(-90, 90) is -0.0, which compares equal
            // to 0.
            EXPECT_EQ(c.xx, m.xx) << c.degrees;
            EXPECT_EQ(c.yx, m.yx) << c.degrees;
            EXPECT_EQ(c.xy, m.xy) << c.degrees;
            EXPECT_EQ(c.yy, m.yy) << c.degrees;
        }
        else
        {
            EXPECT_NEAR(c.xx, m.xx, 1e-12);
            EXPECT_NEAR(c.yx, m.yx, 1e-12);
        }
    }
}

TEST(CairoDrawSurface, ArcAnglesAreDegrees)
{
    SCairoImage image(4, 4);
    IDrawPath& path = image.surface->GetPath();
    // A quarter circle from (10, 0) to (0, 10) stays where x and y are positive. Taken as radians,
    // 90 would be more than 14 turns and the extents would start at -10.
    path.Arc(0, 0, 10, 0, 90);
    const SExtents e = path.GetExtents();
    EXPECT_NEAR(0, e.x1, 1e-9);
    EXPECT_NEAR(0, e.y1, 1e-9);
    EXPECT_NEAR(10, e.x2, 1e-9);
    EXPECT_NEAR(10, e.y2, 1e-9);
}

TEST(CairoDrawSurface, DeviceScaleAndSnappingFollowTransformAndDisplayScale)
{
    SCairoImage scaled(8, 8, 1.5);
    double x = 1, y = 1;
    scaled.surface->SnapToDevicePixels(&x, &y);
    // Device 1.5 rounds half away to 2, which is user 2 / 1.5.
    EXPECT_DOUBLE_EQ(2 / 1.5, x);
    EXPECT_DOUBLE_EQ(2 / 1.5, y);

    SCairoImage zoomed(8, 8, 1.25);
    zoomed.surface->GetTransform().Scale(2, 2);
    const SDoublePair scale = zoomed.surface->GetDeviceScale();
    EXPECT_DOUBLE_EQ(2.5, scale.x);
    EXPECT_DOUBLE_EQ(2.5, scale.y);
}

TEST(CairoDrawSurface, TypographicTextHeightIsTheFontsLineEvenForEmptyText)
{
    SCairoImage image(10, 10);
    IDrawFont& font = image.surface->GetFont();
    font.SelectFontFace("DejaVu Sans", 0, 0);
    font.SetFontSize(20);
    cairo_font_extents_t line;
    cairo_font_extents(image.Context(), &line);
    // With 1 as the second argument the height comes from the font's ascent and descent, so an
    // empty string still gets a full line; with 0 it comes from the text and is 0. The origin is
    // on the baseline, hence the negative ascent for the top.
    const auto box = font.GetTextExtents("", 1);
    EXPECT_DOUBLE_EQ(-line.ascent, box.origin.y);
    EXPECT_DOUBLE_EQ(line.ascent + line.descent, box.size.y);
    EXPECT_EQ(0, font.GetTextExtents("", 0).size.y);

    // A glyph reaching left of its origin widens the box beyond its advance.
    cairo_text_extents_t j;
    cairo_text_extents(image.Context(), "j", &j);
    ASSERT_LT(j.x_bearing, 0) << "DejaVu's j hangs to the left";
    const auto glyph = font.GetTextExtents("j", 0);
    EXPECT_LT(glyph.origin.x, 0);
    // The box runs from the left overhang to the advance: a bearing of -1 and an advance of 6
    // would give 7. Using the advance alone would cut the hanging part off.
    EXPECT_DOUBLE_EQ(j.x_advance - j.x_bearing, glyph.size.x);
    EXPECT_DOUBLE_EQ(glyph.size.x, font.GetTextSize("j", 0).x);
}

TEST(CairoDrawSurface, InvalidUtf8TextLeavesTheSurfaceUsable)
{
    SCairoImage image(10, 10);
    image.surface->GetFont().SelectFontFace("DejaVu Sans", 0, 0);
    image.surface->GetPath().MoveTo(0, 8);
    // Each string breaks UTF-8 in another way: a byte that cannot occur, a two-byte and a
    // three-byte sequence cut short, an encoded surrogate, and an overlong slash.
    const char* broken[] = {"\xFF", "ab\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF"};
    for (const char* text : broken)
    {
        // A cairo context keeps its first error and ignores drawing from then on, so one bad text
        // passed through unchecked would leave the rectangle below unpainted.
        image.surface->WriteText(text);
        image.surface->GetPath().Text(text);
        image.surface->GetFont().GetTextExtents(text, 0);
    }
    image.surface->GetPath().Clear();
    EXPECT_FALSE(image.surface->HasError());
    image.surface->GetSource().SetRGB(1, 0, 0);
    image.surface->GetPath().Rectangle(0, 0, 10, 10);
    image.surface->FillPath();
    EXPECT_EQ(0xFFFF0000u, image.Pixel(9, 9)) << "drawing goes on after the bad texts";
}

TEST(CairoDrawSurface, ClipRectanglesAreListedOnlyForRectangularClips)
{
    SCairoImage image(40, 40);
    IDrawPath& path = image.surface->GetPath();
    path.Rectangle(2, 3, 4, 5);
    image.surface->ClipWithPath();
    std::unique_ptr<Orvel::Core::IConstIterator<Orvel::Geometry::Rectangle<double>>> rectangles(
        image.surface->GetClipping().GetClipRectangles());
    ASSERT_NE(nullptr, rectangles);
    EXPECT_TRUE(rectangles->IsEnd()) << "a new iterator starts at its end";
    rectangles->First();
    ASSERT_FALSE(rectangles->IsEnd());
    EXPECT_EQ(2, rectangles->GetCurrent().origin.x);
    EXPECT_EQ(5, rectangles->GetCurrent().size.y);
    rectangles->Next();
    EXPECT_TRUE(rectangles->IsEnd());

    SCairoImage circle(40, 40);
    circle.surface->GetPath().Arc(20, 20, 10, 0, 360);
    circle.surface->ClipWithPath();
    EXPECT_EQ(nullptr, circle.surface->GetClipping().GetClipRectangles());
    const auto extents = circle.surface->GetClipping().GetClipExtents();
    EXPECT_EQ(10, extents.origin.x);
    EXPECT_EQ(20, extents.size.x);
    EXPECT_TRUE(circle.surface->GetClipping().IsInClip(20, 20));
    // (11, 11) lies inside the bounding box but about 12.7 from the centre, beyond the radius of
    // 10, so IsInClip must test the shape and not the extents.
    EXPECT_FALSE(circle.surface->GetClipping().IsInClip(11, 11));
}

TEST(CairoDrawSurface, SourceBitmapAndBitmapPatternPlaceTheBitmapOppositeWays)
{
    CDIBBitmap bitmap(C2DSize(30, 30), 32);
    Fill(bitmap, 0xFF000000);
    SetWord(bitmap, 0, 0, 0xFF00FF00);   // green at (0, 0)
    SetWord(bitmap, 10, 20, 0xFFFF0000); // red at (10, 20)

    SCairoImage source(40, 40);
    // For SetBitmap the offset is a point in the bitmap that lands on the user origin; for
    // NewBitmapPattern below it is the place in user space where the bitmap begins. Mixing them up
    // moves the picture by twice the offset.
    source.surface->GetSource().SetBitmap(bitmap, 10, 20, 0, 3);
    source.surface->Paint();
    EXPECT_EQ(0xFFFF0000u, source.Pixel(0, 0)) << "bitmap pixel (10, 20) at the origin";

    SCairoImage pattern(40, 40);
    std::unique_ptr<IDrawPattern> p(pattern.surface->GetPatterns().NewBitmapPattern(bitmap, 10, 20));
    ASSERT_NE(nullptr, p);
    p->SetFilter(3);
    p->SelectAsSource();
    pattern.surface->Paint();
    EXPECT_EQ(0xFF00FF00u, pattern.Pixel(10, 20)) << "bitmap pixel (0, 0) at user (10, 20)";
    EXPECT_EQ(0u, pattern.Pixel(9, 19));
}

TEST(CairoDrawSurface, BitmapsWithoutPixelsGiveATransparentSourceAndNoMask)
{
    CDIBBitmap empty(C2DSize(0, 0), 32);
    SCairoImage image(4, 4);
    // White is set first so that a SetBitmap which merely kept the old source would show: the
    // paint would be white instead of 0.
    image.surface->GetSource().SetRGB(1, 1, 1);
    image.surface->GetSource().SetBitmap(empty, 0, 0, 0, 4);
    image.surface->Paint();
    EXPECT_EQ(0u, image.Pixel(1, 1));
    EXPECT_EQ(nullptr, image.surface->GetPatterns().NewBitmapPattern(empty, 0, 0));

    // No mask: PaintWithMask paints like Paint.
    image.surface->GetMask().SetBitmap(empty, 0, 0, 0, 4);
    image.surface->GetSource().SetRGB(0, 0, 1);
    image.surface->PaintWithMask();
    EXPECT_EQ(0xFF0000FFu, image.Pixel(1, 1));

    image.surface->GetMask().SetRGBA(0, 0, 0, 0.5);
    image.surface->GetSource().SetRGB(1, 0, 0);
    image.surface->SaveState();
    image.surface->RestoreState(); // the mask is no part of cairo's state
    image.surface->PaintWithMask();
    const std::uint32_t blend = image.Pixel(1, 1);
    EXPECT_NEAR(128, int((blend >> 16) & 0xFF), 1) << "half red";
    EXPECT_NEAR(128, int(blend & 0xFF), 1) << "over blue";
}

TEST(CairoDrawSurface, StrokeAndFillKeepThePath)
{
    SCairoImage image(10, 10);
    image.surface->GetPath().Rectangle(2, 2, 6, 6);
    image.surface->GetSettings().SetLineWidth(2);
    image.surface->GetSource().SetRGB(1, 0, 0);
    image.surface->StrokePath();
    image.surface->GetSource().SetRGB(0, 0, 1);
    image.surface->FillPath();
    EXPECT_EQ(0xFFFF0000u, image.Pixel(1, 5)) << "stroke outside the rectangle";
    EXPECT_EQ(0xFF0000FFu, image.Pixel(5, 5)) << "fill of the same path";
}

TEST(CairoDrawSurface, GroupsComeBackAsPatterns)
{
    SCairoImage image(4, 4);
    // Between BeginGroup and EndGroup drawing goes to a separate layer. The caller owns the
    // pattern that EndGroup returns and has to paint it to see anything.
    image.surface->BeginGroup();
    image.surface->GetSource().SetRGB(0, 1, 0);
    image.surface->Paint();
    std::unique_ptr<IDrawPattern> group(image.surface->EndGroup());
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(0u, image.Pixel(0, 0)) << "nothing reaches the target before the group is painted";
    group->SelectAsSource();
    image.surface->PaintWithAlpha(1.0);
    EXPECT_EQ(0xFF00FF00u, image.Pixel(0, 0));

    std::unique_ptr<IGradientDrawPattern> gradient(
        image.surface->GetPatterns().NewLinearGradient(0, 0, 4, 0));
    ASSERT_NE(nullptr, gradient);
    gradient->AddColorStopRGB(0, 0, 0, 0);
    gradient->AddColorStopRGB(1, 1, 1, 1);
    gradient->SelectAsSource();
    image.surface->Paint();
    EXPECT_LT(image.Pixel(0, 0) & 0xFF, image.Pixel(3, 0) & 0xFF);
}

TEST(CairoDrawSurface, TargetBitmapViewIsMadeOnceAndOwnedByTheSurface)
{
    SCairoImage image(6, 5);
    // The id decides what the void pointer points to, so the cast to IBitmap below holds for this
    // id. The surface keeps the object; the caller must not delete it.
    void* first = image.surface->GetInterface(kTargetBitmapTypeId);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, image.surface->GetInterface(kTargetBitmapTypeId));
    C2DSize size;
    static_cast<IBitmap*>(first)->GetSize(&size);
    EXPECT_EQ(C2DSize(6, 5), size);
    EXPECT_EQ(image.Context(), image.surface->GetInterface(kCairoContextTypeId));
    EXPECT_EQ(nullptr, image.surface->GetInterface(kDeviceContextTypeId)) << "a plain image has no DC";
    EXPECT_EQ(nullptr, image.surface->GetInterface("{00000000-0000-0000-0000-000000000000}"));
}

TEST(DrawHelpers, ExcludedRectangleIsLeftOutOfTheClip)
{
    SCairoImage image(10, 10);
    ExcludeClipRectangle(*image.surface, Orvel::Core::C2DRectangle(2, 2, 3, 3));
    SetDrawingColor(*image.surface, CColor{255, 0, 0}, 1.0);
    image.surface->Paint();
    EXPECT_EQ(0u, image.Pixel(3, 3));
    EXPECT_EQ(0xFFFF0000u, image.Pixel(6, 6));
    EXPECT_FALSE(IsGraphicsClipEmpty(*image.surface));

    SCairoImage translucent(4, 4);
    SetDrawingColor(*translucent.surface, CColor{0, 0, 255}, 0.5);
    FillRectangle(*translucent.surface, Orvel::Core::C2DRectangle(0, 0, 2, 2));
    const std::uint32_t half = translucent.Pixel(1, 1);
    EXPECT_NEAR(128, int(half >> 24), 1) << "alpha";
    EXPECT_EQ(half >> 24, half & 0xFF) << "premultiplied blue";
    EXPECT_EQ(0u, translucent.Pixel(3, 3));
}

// Collected exclusions leave exactly the pixels that one-by-one exclusions leave:
// overlapping, touching and nested holes, on whole pixels and off them (where the
// batch excludes at once), with a batch inside another one.
TEST(DrawHelpers, BatchedExclusionsClipExactlyAsOneByOne)
{
    using Orvel::Core::C2DRectangle;
    // The second hole overlaps the first, the fourth touches the third along x = 9, and the last
    // lies wholly inside the second, which covers x 3 to 7 and y 2 to 6.
    const std::vector<C2DRectangle> holes = {{1, 1, 4, 3}, {3, 2, 4, 4}, {7, 1, 2, 2}, {9, 1, 3, 2},
                                             {2, 8, 2, 2}, {0, 11, 14, 1}, {5, 5, 1, 1}};
    struct SCase
    {
        const char* name;
        double deviceScale;
        double translate; // user space moved by this much before the exclusions
        bool nested;
    };
    const SCase cases[] = {
        {"whole pixels", 1.0, 0.0, false},
        {"moved by whole pixels", 1.0, 2.0, false},
        {"a batch in a batch", 1.0, 0.0, true},
        {"moved by half a pixel", 1.0, 0.5, false},
        {"device scale 1.5", 1.5, 0.0, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SCairoImage oneByOne(24, 24, c.deviceScale);
        SCairoImage batched(24, 24, c.deviceScale);
        for (SCairoImage* image : {&oneByOne, &batched})
            image->surface->GetTransform().Translate(c.translate, c.translate);
        for (const C2DRectangle& r : holes)
            ExcludeClipRectangle(*oneByOne.surface, r);
        {
            CClipExclusionBatch batch(*batched.surface);
            for (std::size_t i = 0; i < holes.size(); ++i)
            {
                if (c.nested && i == 3)
                {
                    // The inner batch ends while the outer one is still open; hole 3 must not be
                    // lost, and the later holes must still be excluded through the outer batch.
                    CClipExclusionBatch inner(*batched.surface);
                    ExcludeClipRectangle(*batched.surface, holes[i]);
                    continue;
                }
                ExcludeClipRectangle(*batched.surface, holes[i]);
            }
        }
        int differing = 0, painted = 0;
        for (SCairoImage* image : {&oneByOne, &batched})
        {
            SetDrawingColor(*image->surface, CColor{255, 0, 0}, 1.0);
            image->surface->Paint();
        }
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                differing += oneByOne.Pixel(x, y) != batched.Pixel(x, y);
                painted += batched.Pixel(x, y) != 0;
            }
        EXPECT_EQ(differing, 0);
        // Two wholly clipped images would also agree, so some paint has to have come through.
        EXPECT_GT(painted, 0);
        // At scale 1.5 the probe is pixel 3, which is user 2 to 2.67; moved by 0.5 it is int(2 +
        // 1) = 3, user 2.5 to 3.5. Both lie in the hole spanning x 1 to 5 and y 1 to 4.
        EXPECT_EQ(batched.Pixel(int(2 * c.deviceScale + 2 * c.translate), int(2 * c.deviceScale + 2 * c.translate)), 0u)
            << "inside the first hole";
    }
}

} // namespace
