/*
 * Exercises the image cache with small files that the fixture's tests write themselves, so
 * expected sizes, byte counts and pixel words can be worked out from the arguments. A test writes
 * into its own folder, asks a manager for bitmaps or resources and owns the results through
 * unique_ptr, while the manager keeps entries of its own. Removing a file after its first load
 * shows which later answers come from the cache, and GetCachedBytes, at four bytes a pixel, shows
 * how much it holds. The last two tests leave the manager aside and check SVG parsing and the
 * shared bitmap proxy directly.
 */
#include "graphics/resources/GraphicResourcesManager.h"

#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/resources/SVGImage.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Orvel::Graphics
{
namespace
{

using Testing::Word;

Core::C2DSize SizeOf(const IBitmap* bitmap)
{
    Core::C2DSize size;
    bitmap->GetSize(&size);
    return size;
}

// For a resource this is the display size, which can differ from the bitmap behind it: a 15 x 10
// file at scale 1.5 reports 23 x 15.
Core::C2DSize SizeOf(const ISharedImageResource* resource)
{
    Core::C2DSize size;
    resource->GetSize(&size);
    return size;
}

// A folder of image files of the test's own, removed afterwards.
class GraphicResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test's name is part of the folder name, so two tests that both write an
        // a.png, as the purge test and the thread test do, don't overwrite each other's files when
        // run side by side.
        m_folder =
            std::filesystem::path(::testing::TempDir()) /
            ("images54_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_folder);
    }
    // Runs after the test body, so the caches and bitmaps local to the test are already destroyed.
    // Files that a test removed itself are no problem here.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Path(const char* name) const { return (m_folder / name).string(); }

    // A PNG of the size whose 0xAARRGGBB (premultiplied) pixels come from `pixel`.
    std::string WritePNG(const char* name, int width, int height,
                         const std::function<std::uint32_t(int, int)>& pixel) const
    {
        // An ARGB32 surface stores each pixel as a 32-bit word in native byte order with
        // premultiplied colours, so the callback's value can be stored as it stands.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        auto* data = cairo_image_surface_get_data(surface);
        // Rows lie stride bytes apart, which cairo may make larger than width * 4. The row is
        // therefore found in bytes first and only then indexed by pixel.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = pixel(x, y);
        // cairo must be told that the pixels were changed behind its back, or it may go on using
        // what it knew of the surface before.
        cairo_surface_mark_dirty(surface);
        const std::string path = Path(name);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
        // failed write is thus reported, and the path is returned all the same.
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        return path;
    }

    std::string WriteText(const char* name, const std::string& text) const
    {
        const std::string path = Path(name);
        // Binary mode keeps line-end bytes as given, which the PNG signature in the malformed file
        // needs on platforms that translate them. The temporary stream is closed at the end of
        // this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The rectangle covers the whole image, so the picture is opaque unless the fill colour itself
    // has an alpha, as the rgba() one in the mask test does.
    std::string WriteSVG(const char* name, int width, int height, const char* fill = "#ff0000") const
    {
        return WriteText(name, "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
                                   "' height='" + std::to_string(height) + "'><rect width='" +
                                   std::to_string(width) + "' height='" + std::to_string(height) +
                                   "' fill='" + fill + "'/></svg>");
    }

    std::filesystem::path m_folder;
};

std::uint32_t OpaqueWhite(int, int)
{
    return 0xFFFFFFFF;
}

TEST_F(GraphicResources, ARasterFileIsReadOnceAndItsScalesAreDerivedFromTheFirstLoad)
{
    const std::string knob = WritePNG("knob.png", 15, 15, OpaqueWhite);
    CGraphicResourcesManager cache;
    // Starts as the opposite of what is expected, so the check below also proves that the call
    // wrote to it.
    bool hasAlpha = true;
    // Asking for 2.0 first matters: the loop below still gets scale 1.0 after the file is gone, so
    // this call has to keep the unscaled image as well as the enlarged one.
    std::unique_ptr<ISharedBitmap> doubled(cache.GetBitmap(knob.c_str(), 2.0, &hasAlpha));
    ASSERT_TRUE(doubled);
    EXPECT_EQ(SizeOf(doubled.get()), Core::C2DSize(30, 30));
    EXPECT_FALSE(hasAlpha);
    std::filesystem::remove(knob); // everything else must come from the cache

    struct Case
    {
        double scale;
        Core::C2DSize size;
    } cases[] = {{1.0, {15, 15}}, {2.0, {30, 30}}};
    for (const Case& c : cases)
    {
        std::unique_ptr<ISharedBitmap> bitmap(cache.GetBitmap(knob.c_str(), c.scale, nullptr));
        ASSERT_TRUE(bitmap) << c.scale;
        EXPECT_EQ(SizeOf(bitmap.get()), c.size) << c.scale;
    }
    // A new scale of a file that is gone is derived from the cached scale-1 image,
    // rounded half away from zero (15 x 1.5 = 22.5).
    std::unique_ptr<ISharedBitmap> derived(cache.GetCachedBitmap(knob.c_str(), 1.5, false));
    ASSERT_TRUE(derived);
    EXPECT_EQ(SizeOf(derived.get()), Core::C2DSize(23, 23));
    // Case matters: another name is another entry, and that file does not exist.
    EXPECT_EQ(cache.GetBitmap((Path("KNOB.png")).c_str(), 1.0, nullptr), nullptr);
}

TEST_F(GraphicResources, AFailedLoadStaysEmptyUntilEverythingIsPurged)
{
    const std::string late = Path("late.png");
    CGraphicResourcesManager cache;
    CoreUtilities::CMemMessageLog log;
    cache.SetMessageLog(&log);
    EXPECT_EQ(cache.GetBitmap(late.c_str(), 1.0, nullptr), nullptr);
    EXPECT_GE(log.GetCount(), 1);
    WritePNG("late.png", 4, 4, OpaqueWhite);
    EXPECT_EQ(cache.GetBitmap(late.c_str(), 1.0, nullptr), nullptr);
    // Purge(false) leaves the remembered failure in place, so the file that exists by now is still
    // not tried. Purge(true) forgets it, and the next request goes to the disk.
    cache.Purge(false);
    EXPECT_EQ(cache.GetBitmap(late.c_str(), 1.0, nullptr), nullptr);
    cache.Purge(true);
    std::unique_ptr<ISharedBitmap> loaded(cache.GetBitmap(late.c_str(), 1.0, nullptr));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(cache.GetBitmap("", 1.0, nullptr), nullptr);
    EXPECT_EQ(cache.GetCachedBitmap(Path("never.png").c_str(), 2.0, false), nullptr); // no file is read
}

TEST_F(GraphicResources, MalformedFilesGiveNullAndALoggedLine)
{
    // The three contents fail at different depths: a correct PNG signature with no image behind
    // it, XML that breaks off inside a tag, and text that is no XML at all.
    const struct
    {
        const char* name;
        std::string content;
    } files[] = {
        {"broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage"},
        {"broken.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10'><rect"},
        {"notsvg.svg", "just text"},
    };
    for (const auto& file : files)
    {
        const std::string path = WriteText(file.name, file.content);
        // A new manager and log for each file, so a logged line can only stem from this one and no
        // earlier failure answers in its place.
        CGraphicResourcesManager cache;
        CoreUtilities::CMemMessageLog log;
        cache.SetMessageLog(&log);
        EXPECT_EQ(cache.GetBitmap(path.c_str(), 1.0, nullptr), nullptr) << file.name;
        EXPECT_EQ(cache.CreateImageResource(path.c_str(), 1.0), nullptr) << file.name;
        EXPECT_GE(log.GetCount(), 1) << file.name;
    }
}

TEST_F(GraphicResources, PurgesReleaseOnlyWhatNobodyHoldsAndTheLimitDecidesWhen)
{
    const std::string a = WritePNG("a.png", 8, 8, OpaqueWhite);
    const std::string b = WritePNG("b.png", 8, 8, OpaqueWhite);
    CGraphicResourcesManager cache;
    // This reference keeps a.png in use through the whole test, while b.png is released at once.
    // That difference decides which of them a purge may take.
    std::unique_ptr<ISharedBitmap> held(cache.GetBitmap(a.c_str(), 1.0, nullptr));
    delete cache.GetBitmap(b.c_str(), 1.0, nullptr);
    // Two 8 x 8 bitmaps at 4 bytes a pixel make 512 bytes: deleting the caller's reference to
    // b.png does not take it out of the cache.
    EXPECT_EQ(cache.GetCachedBytes(), 2 * 8 * 8 * 4);

    // 512 bytes are far below a limit of 1 MiB, so even the unused b.png stays.
    cache.SetMemoryLimit(1 << 20);
    cache.PurgeIfOverLimit();
    EXPECT_EQ(cache.GetCachedBytes(), 2 * 8 * 8 * 4);
    // Now the cache is over its limit, but only the unused bitmap goes. The 256 bytes of a.png
    // stay although they exceed the limit, because someone still holds them.
    cache.SetMemoryLimit(0);
    cache.PurgeIfOverLimit();
    EXPECT_EQ(cache.GetCachedBytes(), 8 * 8 * 4);
    std::unique_ptr<ISharedBitmap> again(cache.GetCachedBitmap(a.c_str(), 1.0, false));
    EXPECT_TRUE(again);
    EXPECT_EQ(cache.GetCachedBitmap(b.c_str(), 1.0, false), nullptr);

    // Purge(true) also drops entries in use, so the count falls to 0 while `held` and `again` keep
    // the pixels alive through their own references.
    cache.Purge(true);
    EXPECT_EQ(cache.GetCachedBytes(), 0);
    EXPECT_EQ(Word(*held, 3, 3), 0xFFFFFFFFu); // still valid after the cache let go
}

TEST_F(GraphicResources, AProxyPurgeReleasesOnlyWhatThatSkinUsed)
{
    const std::string shared = WritePNG("shared.png", 8, 8, OpaqueWhite);
    const std::string own = WritePNG("own.png", 8, 8, OpaqueWhite);
    CGraphicResourcesManager global;
    CGraphicResourcesManagerProxy first(&global);
    {
        // Declared before the three resources, so it is destroyed after them when the block ends.
        CGraphicResourcesManagerProxy second(&global);
        std::unique_ptr<ISharedImageResource> a(first.CreateImageResource(shared.c_str(), 1.0));
        std::unique_ptr<ISharedImageResource> b(second.CreateImageResource(shared.c_str(), 1.0));
        std::unique_ptr<ISharedImageResource> c(second.CreateImageResource(own.c_str(), 1.0));
        ASSERT_TRUE(a && b && c);
        // The second proxy's resources are released before its purge, since a purge spares what is
        // still held. `a`, made through the first proxy, stays alive and keeps shared.png in the
        // cache.
        c.reset();
        b.reset();
        second.Purge(false);
        EXPECT_EQ(global.GetCachedBytes(), 8 * 8 * 4); // own.png gone, shared.png still used by first
        std::unique_ptr<ISharedBitmap> stillThere(global.GetCachedBitmap(shared.c_str(), 1.0, false));
        EXPECT_TRUE(stillThere);
    }
    // `stillThere` and `a` were destroyed at the end of the block, so nothing holds shared.png any
    // longer and the first proxy's purge can take the last 256 bytes.
    first.Purge(false); // a is gone: nothing of the skins is left
    EXPECT_EQ(global.GetCachedBytes(), 0);
}

TEST_F(GraphicResources, SVGFilesAreParsedOnceAndRasterisedPerScale)
{
    const std::string icon = WriteSVG("icon.svg", 20, 10);
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedBitmap> doubled(cache.GetBitmap(icon.c_str(), 2.0, nullptr));
    ASSERT_TRUE(doubled);
    EXPECT_EQ(SizeOf(doubled.get()), Core::C2DSize(40, 20));
    // The last pixel of the 40 x 20 raster is opaque red, so the drawing itself was enlarged; a
    // picture left at 20 x 10 in the top left corner would fail here.
    EXPECT_EQ(Word(*doubled, 39, 19), 0xFFFF0000u);
    EXPECT_EQ(cache.GetCachedBytes(), 40 * 20 * 4); // only the 2.0 raster

    std::filesystem::remove(icon); // the parsed document is kept
    // With the file gone and no 1.5 raster made yet, this one can only be drawn from the parsed
    // document: 20 x 1.5 = 30 and 10 x 1.5 = 15.
    std::unique_ptr<ISharedImageResource> resource(cache.CreateImageResource(icon.c_str(), 1.5));
    ASSERT_TRUE(resource);
    EXPECT_EQ(SizeOf(resource.get()), Core::C2DSize(30, 15));
    EXPECT_FALSE(resource->HasAlpha());
    EXPECT_EQ(cache.GetCachedBytes(), 40 * 20 * 4 + 30 * 15 * 4); // one raster at the display size
    // Coordinates count from 0: x = 29 is the last column of a 30-pixel width and x = 30 the first
    // one outside.
    EXPECT_TRUE(resource->HitTest(Core::C2DPoint(29, 14)));
    EXPECT_FALSE(resource->HitTest(Core::C2DPoint(30, 14)));

    // Upper-case .SVG is no SVG file for the cache, yet the file reader knows it.
    const std::string upper = WriteSVG("X.SVG", 6, 4);
    std::unique_ptr<ISharedImageResource> raster(cache.CreateImageResource(upper.c_str(), 2.0));
    ASSERT_TRUE(raster);
    // The type tells which way the file went: a bitmap resource means it was read as a raster, 6 x
    // 4 pixels, and is only shown at 12 x 8.
    EXPECT_NE(dynamic_cast<CSharedBitmapResource*>(raster.get()), nullptr);
    EXPECT_EQ(SizeOf(raster.get()), Core::C2DSize(12, 8));
}

TEST_F(GraphicResources, MaskResourcesOfAnSVGReportTheirDisplaySizeOnce)
{
    const std::string mask = WriteSVG("mask.svg", 12, 6, "#ffffff");
    const std::string png = WritePNG("mask.png", 12, 6, OpaqueWhite);
    CGraphicResourcesManager cache;
    const struct
    {
        const std::string& path;
        Core::C2DSize size;
        // The scale already contained in the bitmap behind the resource, 2.0 for the SVG and 1.0
        // for the PNG. Both must still report 12 x 2 = 24 by 6 x 2 = 12; applying the display
        // scale to the SVG's raster a second time would give 48 x 24.
        double sourceScale;
    } cases[] = {{mask, {24, 12}, 2.0}, {png, {24, 12}, 1.0}};
    for (const auto& c : cases)
    {
        std::unique_ptr<ISharedImageResource> mono(cache.CreateMonochromeResource(c.path.c_str(), 2.0));
        ASSERT_TRUE(mono) << c.path;
        EXPECT_EQ(SizeOf(mono.get()), c.size) << c.path;
        EXPECT_EQ(static_cast<CSharedBitmapResource*>(mono.get())->GetSourceScale(), c.sourceScale);
        // This point is inside the 24 x 12 display but outside the file's own 12 x 6, so it misses
        // if the display scale is left out of the hit test.
        EXPECT_TRUE(mono->HitTest(Core::C2DPoint(22, 10))) << c.path;
        // The scale passed here is relative to the display size and not to the file, so 1.0 gives
        // 24 x 12 for both kinds of mask.
        std::unique_ptr<ISharedBitmap> atDisplay(mono->GetScaledBitmap(1.0));
        ASSERT_TRUE(atDisplay) << c.path;
        EXPECT_EQ(SizeOf(atDisplay.get()), c.size) << c.path;
    }
    // The SVG is opaque: no alpha mask; a half-transparent one has one, at the display size.
    EXPECT_EQ(cache.CreateAlphaMaskResource(mask.c_str(), 2.0), nullptr);
    const std::string soft = WriteSVG("soft.svg", 12, 6, "rgba(0,0,0,0.5)");
    std::unique_ptr<ISharedImageResource> alpha(cache.CreateAlphaMaskResource(soft.c_str(), 2.0));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(SizeOf(alpha.get()), Core::C2DSize(24, 12));
    EXPECT_TRUE(alpha->HitTest(Core::C2DPoint(5, 5))); // alpha 128 >= 52
}

TEST_F(GraphicResources, BitmapResourcesHitByGreyLevelInsideTheirBitmap)
{
    // Grey level per column: x (0..14) times 4, so 52 is first reached at x = 13.
    const std::string grey = WritePNG("grey.png", 15, 10,
                                      [](int x, int)
                                      {
                                          // The same level in all three colour bytes under full
                                          // alpha, so premultiplying changes nothing. The largest
                                          // value is 14 x 4 = 56, which keeps each level within
                                          // its byte.
                                          const std::uint32_t g = std::uint32_t(x) * 4;
                                          return 0xFF000000u | g << 16 | g << 8 | g;
                                      });
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> resource(cache.CreateImageResource(grey.c_str(), 1.5));
    ASSERT_TRUE(resource);
    EXPECT_EQ(SizeOf(resource.get()), Core::C2DSize(23, 15));
    // Points are in display pixels, and the cases expect them divided by 1.5 and rounded to a
    // pixel of the file: 19 / 1.5 = 12.67 reads column 13, 18 / 1.5 = 12 reads column 12. At the
    // right edge 22 / 1.5 = 14.67 becomes 15, one past the last column, so a point inside the
    // 23-pixel display width can still miss.
    const struct
    {
        Core::C2DPoint point;
        bool hit;
    } cases[] = {
        {{22, 14}, false}, // reads (15, 9): outside the 15 x 10 bitmap
        {{19, 3}, true},   // (13, 2): grey 52
        {{18, 3}, false},  // (12, 2): grey 48
        {{-1, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resource->HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

    CEmptyResource empty;
    EXPECT_EQ(SizeOf(&empty), Core::C2DSize(0, 0));
    EXPECT_FALSE(empty.HitTest(Core::C2DPoint(0, 0)));
}

TEST_F(GraphicResources, ABitmapResourceDrawsItsDisplaySizeWithItsOpacity)
{
    const std::string red = WritePNG("red.png", 10, 10, [](int, int) { return 0xFFFF0000u; });
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> resource(cache.CreateImageResource(red.c_str(), 2.0));
    ASSERT_TRUE(resource);
    CDIBBitmap target(Core::C2DSize(30, 30), 32);
    target.Clear();
    {
        // The surface lives only in this block, so drawing has ended before Word reads the target.
        std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
        ASSERT_TRUE(surface);
        EXPECT_TRUE(resource->SetOpacity(0.5));
        resource->Draw(*surface);
    }
    // 10 pixels at scale 2.0 cover columns and rows 0 to 19, so this is the last pixel drawn and
    // (20, 20) the first one left alone. Half of 255 is 127.5, which comes out as 0x80.
    EXPECT_EQ(Word(target, 19, 19) >> 24, 0x80u);
    EXPECT_EQ(Word(target, 20, 20), 0u);
    EXPECT_EQ(cache.GetCachedBytes(), 10 * 10 * 4 + 20 * 20 * 4); // a crisp 2.0 bitmap was cached for it
}

TEST_F(GraphicResources, AnSVGResourceDrawsAtTheSurfacesScaleAndKeepsWhatLiesBelowItsClearParts)
{
    // 20 x 10: a red square on the left, nothing on the right.
    const std::string half = WriteText("half.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                                   "<rect width='10' height='10' fill='#ff0000'/></svg>");
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> resource(cache.CreateImageResource(half.c_str(), 1.0));
    ASSERT_TRUE(resource);
    EXPECT_TRUE(resource->HasAlpha());
    // On a surface with alpha and on one without (as a window's back buffer is), at
    // the device scales of a zoom or a scaled screen.
    const struct
    {
        cairo_format_t format;
        double deviceScale;
        int redEdge; // the first column past the red square, in device pixels
    } cases[] = {{CAIRO_FORMAT_ARGB32, 1.0, 10}, {CAIRO_FORMAT_ARGB32, 2.0, 20}, {CAIRO_FORMAT_RGB24, 1.0, 10},
                 {CAIRO_FORMAT_RGB24, 2.0, 20}, {CAIRO_FORMAT_RGB24, 1.5, 15}};
    // Colour only, without alpha: the top byte of an RGB24 pixel is unused and has no defined
    // value, which is why the `pixel` lambda below masks it off too.
    constexpr std::uint32_t kBelow = 0x00FF00u;
    std::unique_ptr<IConstSVGImage> document(ParseSVGFile(half.c_str()));
    ASSERT_TRUE(document);
    for (const auto& c : cases)
    for (const bool whole : {true, false})
    {
        // The resource, and the document itself drawn where its caller clipped with a
        // path that is still the surface's current one (as a drawn region of a strip is).
        SCOPED_TRACE(std::to_string(c.deviceScale) + (c.format == CAIRO_FORMAT_RGB24 ? " rgb" : " argb") +
                     (whole ? " resource" : " document"));
        // The largest case needs 20 x 2.0 = 40 by 10 x 2.0 = 20 pixels, so some of the green
        // background is left to the right of the image and below it in each case.
        cairo_surface_t* target = cairo_image_surface_create(c.format, 48, 24);
        cairo_t* context = cairo_create(target);
        cairo_set_source_rgb(context, 0, 1, 0);
        cairo_paint(context);
        {
            // The wrapper draws through the context, so the block ends it before cairo_destroy
            // below.
            CairoDrawSurface surface(context);
            surface.GetTransform().Scale(c.deviceScale, c.deviceScale);
            if (whole)
                resource->Draw(surface);
            else
            {
                surface.GetPath().Clear();
                surface.GetPath().Rectangle(0, 0, 20, 10);
                surface.ClipWithPath();
                // The 20 x 10 clip rectangle is still in the path at this point. If the document
                // added its square to that path instead of starting a new one, the fill would turn
                // the right half red as well, and the checks right of redEdge would fail.
                document->Draw(surface);
            }
        }
        cairo_destroy(context);
        // cairo requires a flush before an image surface's memory is read directly, so that
        // pending drawing has reached it.
        cairo_surface_flush(target);
        const auto pixel = [&](int x, int y)
        {
            const unsigned char* row = cairo_image_surface_get_data(target) + y * cairo_image_surface_get_stride(target);
            return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
        };
        const int rows = int(10 * c.deviceScale);
        // At scale 1.5, rows and redEdge are both 15. The probes are then (14, 14), the last red
        // pixel; (15, 14), the first in the clear half; (14, 15), just below the image; and (29,
        // 0), its last column. The scales are chosen so that these edges fall on whole pixels,
        // which allows exact colours.
        EXPECT_EQ(pixel(c.redEdge - 1, rows - 1), 0xFF0000u);
        EXPECT_EQ(pixel(c.redEdge, rows - 1), kBelow) << "the clear half keeps what lies below";
        EXPECT_EQ(pixel(c.redEdge - 1, rows), kBelow);
        EXPECT_EQ(pixel(2 * c.redEdge - 1, 0), kBelow);
        cairo_surface_destroy(target);
    }
}

TEST_F(GraphicResources, TwoThreadsShareTheCache)
{
    const std::string a = WritePNG("a.png", 16, 16, OpaqueWhite);
    const std::string b = WritePNG("b.png", 16, 16, OpaqueWhite);
    CGraphicResourcesManager cache;
    std::atomic<int> failures{0};
    auto work = [&](const std::string& path)
    {
        for (int i = 0; i < 200; ++i)
        {
            // The scale cycles through 1.0, 1.5 and 2.0, so each thread keeps asking for both
            // existing and missing entries while the other may be purging them.
            std::unique_ptr<ISharedBitmap> bitmap(
                cache.GetBitmap(path.c_str(), 1.0 + (i % 3) * 0.5, nullptr));
            std::unique_ptr<ISharedBitmap> mono(cache.GetMonochromeBitmap(path.c_str(), 1.0));
            // The files stay on disk during the test, so a null can only mean that the threads
            // disturbed each other. The counter is atomic because both threads add to it.
            if (!bitmap || !mono)
                ++failures;
            // Every tenth pass purges while this thread still holds its two bitmaps: fully at i =
            // 0, 20, 40 and so on, and only the unused entries at 10, 30, 50.
            if (i % 10 == 0)
                cache.Purge(i % 20 == 0);
        }
    };
    // std::thread copies its arguments, so each reference parameter binds to a string that belongs
    // to its own thread.
    std::thread first(work, a), second(work, b);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(SVGImage, SizesRastersAndCurrentColour)
{
    const char* document = "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='16'>"
                           "<rect width='24' height='16' fill='currentColor'/></svg>";
    // The colour passed in is what currentColor stands for in the document, hence the red pixel
    // expected below.
    std::unique_ptr<IConstSVGImage> red(ParseSVGText(document, CColor{255, 0, 0}));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->GetWidth(), 24);
    EXPECT_EQ(red->GetHeight(), 16);
    bool hasAlpha = true;
    CSharedBitmap raster(RasteriseSVG(*red, 1.25, &hasAlpha));
    EXPECT_EQ(SizeOf(&raster), Core::C2DSize(30, 20));
    EXPECT_FALSE(hasAlpha);
    EXPECT_EQ(Word(raster, 0, 0), 0xFFFF0000u);
    // 24 x 0.01 = 0.24 and 16 x 0.01 = 0.16 both round to 0, so there is no raster. The flag is
    // reset to false first to show that the call sets it to true even then.
    hasAlpha = false;
    EXPECT_EQ(RasteriseSVG(*red, 0.01, &hasAlpha), nullptr);
    EXPECT_TRUE(hasAlpha);

    const std::string path = ::testing::TempDir() + "images54_current.svg";
    std::ofstream(path) << document;
    std::unique_ptr<IConstSVGImage> fromFile(ParseSVGFile(path.c_str()));
    ASSERT_TRUE(fromFile);
    CSharedBitmap black(RasteriseSVG(*fromFile, 1.0, nullptr));
    // A document read from a file is given no colour, and currentColor then comes out as black.
    EXPECT_EQ(Word(black, 5, 5), 0xFF000000u);
    std::remove(path.c_str());

    // A viewBox alone gives the size.
    std::unique_ptr<IConstSVGImage> boxed(
        ParseSVGText("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 5'/>", CColor{}));
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->GetWidth(), 8);
    EXPECT_EQ(boxed->GetHeight(), 5);
    EXPECT_EQ(ParseSVGText(nullptr, CColor{}), nullptr);
    EXPECT_EQ(ParseSVGFile(nullptr), nullptr);
}

TEST(SharedBitmapProxy, EachShareAndReleaseOfTheRecordIsAnnounced)
{
    struct SCounter
    {
        void OnEvent() { ++events; }
        int events = 0;
    } counter;
    // Declared before the bitmaps, so the listener and its counter outlive them even if an
    // assertion ends the test early; the last release still calls it.
    Core::TCommand<SCounter> listener(&counter, &SCounter::OnEvent);

    // Has to be read before the first bitmap is created, because the final check compares against
    // it to show that nothing is left over.
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    std::unique_ptr<ISharedBitmap> first(CSharedBitmapProxy::Wrap(new CDIBBitmap({2, 2}, 32)));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, CSharedBitmapProxy::Wrap(nullptr));
    // Added through `first`, yet it still hears the release of `second` after `first` is gone, so
    // the event belongs to the record they share. Wrapping came before the listener, which is why
    // the count starts with the Share call: 1 for that, then 2 and 3 for the two releases.
    dynamic_cast<CSharedBitmapProxy&>(*first).GetShareEvent().AddListener(&listener);
    std::unique_ptr<ISharedBitmap> second(first->Share());
    EXPECT_EQ(1, counter.events);
    EXPECT_EQ(2, second->GetShareCount());
    first.reset();
    EXPECT_EQ(2, counter.events);
    EXPECT_EQ(1, second->GetShareCount());
    second.reset();
    EXPECT_EQ(3, counter.events) << "the last release too";
    EXPECT_EQ(objects, WinGdi::GetGdiObjectCount()) << "the wrapped bitmap went with the last reference";
}

} // namespace
} // namespace Orvel::Graphics
