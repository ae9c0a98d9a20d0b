// Skin images: a film-strip PNG loaded through the image cache (a cold cache each
// time) beside cairo's own PNG loader on the same file; a hit test of an image
// resource; an SVG icon rasterised through the cache's SVG path beside librsvg used
// directly and beside the rsvg-convert tool on the same file; and 100 frames of a
// film strip shown through the film-strip drawer.

#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/FilmStripDrawer.h"
#include "graphics/resources/GraphicResourcesManager.h"
#include "graphics/resources/SVGImage.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace Orvel;
using namespace Orvel::Graphics;

namespace
{

// Times the loading, hit-testing, rasterising and drawing of images that the program makes for
// itself. StripFile and IconFile each write their input under /tmp on first use and return the
// same path afterwards, so the benchmarks being compared read identical bytes. The paths are
// fetched before the timed loops, which keeps the writing of the files out of the results. Cold
// loads build the resource manager inside the loop, while the hit test and the film strip build it
// once outside, so that only the calls in the loop count.
constexpr int kFrame = 128;
constexpr int kFrames = 10;

// A vertical strip of frames, each a shaded disc with a soft edge.
const std::string& StripFile()
{
    // A function-local static runs the lambda once, on the first call. A failed write leaves an
    // empty path for the rest of the run, with no second attempt.
    static const std::string path = []
    {
        const std::string name = "/tmp/orvel-skin-strip-bench.png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrame, kFrame * kFrames);
        cairo_t* cr = cairo_create(surface);
        for (int f = 0; f < kFrames; ++f)
        {
            // Frame f covers rows f * 128 to f * 128 + 127 and its disc is centred at (64, f * 128
            // + 64). For f = 2 that is rows 256 to 383 with the centre at (64, 320). The inner
            // circle sits up and to the left of the centre, which puts the highlight off-centre.
            cairo_pattern_t* shade =
                cairo_pattern_create_radial(40, f * kFrame + 40, 4, 64, f * kFrame + 64, 60);
            cairo_pattern_add_color_stop_rgba(shade, 0, 0.9, 0.9, 0.8, 1);
            cairo_pattern_add_color_stop_rgba(shade, 0.9, 0.2, 0.2, 0.25, 1);
            // The last stop is fully transparent, so the shade fades out between 0.9 and 1 of the
            // gradient and the strip holds partly transparent pixels as well as solid ones.
            cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0);
            cairo_set_source(cr, shade);
            cairo_arc(cr, 64, f * kFrame + 64, 60, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(shade);
        }
        cairo_destroy(cr);
        const bool written = cairo_surface_write_to_png(surface, name.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return written ? name : std::string();
    }();
    return path;
}

const std::string& IconFile()
{
    static const std::string path = []
    {
        const std::string name = "/tmp/orvel-skin-icon-bench.svg";
        std::ofstream out(name);
        out << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
               "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#8ad'/>"
               "<stop offset='1' stop-color='#235'/></linearGradient></defs>"
               "<circle cx='32' cy='32' r='28' fill='url(#g)' stroke='#111' stroke-width='2'/>";
        // Twelve bars at 30 degree steps go round the centre of the icon. With i = 3 the turn is
        // 90 degrees, which takes the bar from the top (y 6 to 14) to the right-hand side (x 50 to
        // 58).
        for (int i = 0; i < 12; ++i)
            out << "<rect x='31' y='6' width='2' height='8' fill='#eee' transform='rotate(" << i * 30
                << " 32 32)'/>";
        out << "<path d='M32 32 L32 12' stroke='#f80' stroke-width='3' stroke-linecap='round'/></svg>";
        return out ? name : std::string();
    }();
    return path;
}

void BM_StripThroughImageCache(benchmark::State& state)
{
    const std::string& path = StripFile();
    for (auto _ : state)
    {
        // Building the manager here keeps an earlier iteration from leaving an entry to find. The
        // strip is declared after it and so is released first, and both destructors run inside the
        // timed loop.
        CGraphicResourcesManager cache;
        std::unique_ptr<ISharedImageResource> strip(cache.CreateImageResource(path.c_str(), 1.0));
        if (!strip)
            state.SkipWithError("strip not loaded");
        benchmark::DoNotOptimize(strip.get());
    }
}
BENCHMARK(BM_StripThroughImageCache)->Unit(benchmark::kMicrosecond);

void BM_StripThroughCairoLoader(benchmark::State& state)
{
    const std::string& path = StripFile();
    for (auto _ : state)
    {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_StripThroughCairoLoader)->Unit(benchmark::kMicrosecond);

void BM_ResourceHitTest(benchmark::State& state)
{
    CGraphicResourcesManager cache;
    std::unique_ptr<ISharedImageResource> strip(cache.CreateImageResource(StripFile().c_str(), 1.5));
    int i = 0;
    for (auto _ : state)
    {
        // The step of 37 shares no factor with 1280, so i takes all 1280 values before it repeats:
        // 37, 74 and so on to 1258, then 15. The tested points are thus spread over the image
        // instead of hitting one pixel again and again.
        i = (i + 37) % (kFrame * kFrames);
        benchmark::DoNotOptimize(strip->HitTest(Core::C2DPoint(i % 190, i)));
    }
}
BENCHMARK(BM_ResourceHitTest);

void BM_SVGRasterThroughCache(benchmark::State& state)
{
    const std::string& path = IconFile();
    for (auto _ : state)
    {
        // A cold document each time: parse and raster, as the first use of an icon.
        CGraphicResourcesManager cache;
        std::unique_ptr<ISharedBitmap> raster(cache.GetBitmap(path.c_str(), 4.0, nullptr));
        if (!raster)
            state.SkipWithError("icon not rasterised");
        benchmark::DoNotOptimize(raster.get());
    }
}
BENCHMARK(BM_SVGRasterThroughCache)->Unit(benchmark::kMicrosecond);

void BM_SVGRasterLibrsvgDirect(benchmark::State& state)
{
    const std::string& path = IconFile();
    for (auto _ : state)
    {
        RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
        // The 64 by 64 icon enlarged 4 times is 256 by 256, the same factor that the tool gets as
        // -z 4. Changing the factor in one of the SVG benchmarks means changing it in the others,
        // or they no longer do equal work.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
        cairo_t* cr = cairo_create(surface);
        // librsvg scales the document to fit this viewport, so no cairo_scale call is needed.
        const RsvgRectangle viewport{0, 0, 256, 256};
        rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
    }
}
BENCHMARK(BM_SVGRasterLibrsvgDirect)->Unit(benchmark::kMicrosecond);

// The tool as a user runs it: a process per raster, written to a PNG file.
void BM_SVGRasterRsvgConvertTool(benchmark::State& state)
{
    // Building the command also writes the icon file if no earlier benchmark has done so. Each run
    // overwrites the same PNG.
    const std::string command = "rsvg-convert -z 4 -o /tmp/orvel-skin-icon-bench.png " + IconFile();
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("rsvg-convert failed");
    }
}
BENCHMARK(BM_SVGRasterRsvgConvertTool)->Unit(benchmark::kMicrosecond);

void BM_FilmStrip100Frames(benchmark::State& state)
{
    // The manager is declared before the drawer, so it is destroyed after it and is still there
    // while the drawer is torn down.
    CGraphicResourcesManager cache;
    CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(1);
    drawer.GetCatalog().SetImage(0, cache.CreateImageResource(StripFile().c_str(), 1.0), nullptr);
    drawer.SetFramesCount(kFrames);
    drawer.UpdateSize();
    CDIBBitmap target(Core::C2DSize(kFrame, kFrame), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    for (auto _ : state)
    {
        for (int i = 0; i < 100; ++i)
        {
            // The frame index wraps at 10, so one pass of 100 draws shows each frame ten times and
            // the index stays within the count given to SetFramesCount.
            drawer.SetFrame(i % kFrames);
            drawer.Draw(*surface);
        }
        // The flush is inside the timed loop, once per 100 draws, so its cost is part of the
        // reported time.
        surface->Flush();
    }
}
BENCHMARK(BM_FilmStrip100Frames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
