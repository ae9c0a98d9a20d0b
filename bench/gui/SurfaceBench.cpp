// The drawing surface's cost over raw cairo for a knob-like drawing (gradient body,
// arc track, value arc, pointer, label), both drawing the same picture into the same
// kind of bitmap in one run: a context (or surface) made per paint, and one kept
// across paints. Then the bitmap conversions' pixel loops in Mpixel/s (items per
// second). On a busy machine run with
//   taskset -c N SurfaceBench --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/BitmapConversions.h"
#include "graphics/surface/CairoDrawSurface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace Orvel::Graphics;
using Orvel::Core::C2DSize;

namespace
{

// Paints one knob picture by two routes, through IDrawSurface and through plain cairo calls, and
// times each with a context made per paint and with one kept. KnobWithSurface and KnobWithCairo
// make the same steps in the same order with the same numbers, and the comparison holds only while
// they stay in step. Both draw into a 32-bit CDIBBitmap of the same size. The mask benchmarks
// after them fill large bitmaps with computed patterns once, then time only the conversion and the
// release of its result.
constexpr int kKnobSize = 64;
constexpr double kPi = 3.14159265358979323846;

// Angles are passed here in degrees, where KnobWithCairo multiplies the same numbers by deg. The
// colour, line cap and font size set here outlast the call, so a caller that keeps the surface
// brackets it with SaveState and RestoreState.
void KnobWithSurface(IDrawSurface& s, double value)
{
    // With a size of 64, c is 32 and r is 28, so the body disc has radius 22 and the arcs run
    // outside it.
    const double c = kKnobSize / 2.0, r = c - 4;
    IDrawPath& path = s.GetPath();
    std::unique_ptr<IGradientDrawPattern> body(s.GetPatterns().NewRadialGradient(c - 6, c - 6, 2, c, c, r));
    body->AddColorStopRGB(0, 0.9, 0.9, 0.95);
    body->AddColorStopRGB(1, 0.2, 0.2, 0.25);
    body->SelectAsSource();
    path.Clear();
    path.Arc(c, c, r - 6, 0, 360);
    s.FillPath();

    s.GetSettings().SetLineWidth(3);
    s.GetSettings().SetLineCap(1);
    s.GetSource().SetRGB(0.3, 0.3, 0.3);
    path.Clear();
    path.Arc(c, c, r, 135, 405);
    s.StrokePath();
    s.GetSource().SetRGB(1.0, 0.55, 0.1);
    path.Clear();
    // The value runs from 0 to 1 over a 270 degree sweep. As y grows downwards, 135 is the lower
    // left and 405 the lower right; a value of 0.5 ends the arc at 270, which is straight up.
    path.Arc(c, c, r, 135, 135 + 270 * value);
    s.StrokePath();

    // The saved state confines the move, the turn and the thinner line to the pointer. Without the
    // restore, the label's position would be taken in the turned coordinates.
    s.SaveState();
    s.GetTransform().Translate(c, c);
    s.GetTransform().Rotate(135 + 270 * value);
    s.GetSettings().SetLineWidth(2);
    s.GetSource().SetRGB(1, 1, 1);
    path.Clear();
    path.MoveTo(4, 0);
    path.LineTo(r - 10, 0);
    s.StrokePath();
    s.RestoreState();

    s.GetFont().SetFontSize(9);
    s.GetSource().SetRGB(0.9, 0.9, 0.9);
    path.Clear();
    path.MoveTo(c - 10, kKnobSize - 2);
    s.WriteText("Gain");
}

void KnobWithCairo(cairo_t* cr, double value)
{
    const double c = kKnobSize / 2.0, r = c - 4, deg = kPi / 180;
    cairo_pattern_t* body = cairo_pattern_create_radial(c - 6, c - 6, 2, c, c, r);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.9, 0.9, 0.95);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.2, 0.2, 0.25);
    cairo_set_source(cr, body);
    cairo_new_path(cr);
    cairo_arc(cr, c, c, r - 6, 0, 360 * deg);
    // The preserving calls leave the path in place, so each shape has to begin with
    // cairo_new_path. Otherwise the next arc would be joined by a line to the end of the last one
    // and the old shape drawn again.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern while it is the source, so this only
    // gives up the one from its creation.
    cairo_pattern_destroy(body);

    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_new_path(cr);
    cairo_arc(cr, c, c, r, 135 * deg, 405 * deg);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1.0, 0.55, 0.1);
    cairo_new_path(cr);
    cairo_arc(cr, c, c, r, 135 * deg, (135 + 270 * value) * deg);
    cairo_stroke_preserve(cr);

    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, (135 + 270 * value) * deg);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, 4, 0);
    cairo_line_to(cr, r - 10, 0);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);

    cairo_set_font_size(cr, 9);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    // cairo_restore does not bring back an earlier path, so the pointer's line is still current
    // here and has to be cleared.
    cairo_new_path(cr);
    cairo_move_to(cr, c - 10, kKnobSize - 2);
    cairo_show_text(cr, "Gain");
}

void BM_KnobRawCairo(benchmark::State& state)
{
    CDIBBitmap bitmap(C2DSize(kKnobSize, kKnobSize), 32);
    // The cairo surface draws straight into the bitmap's memory without a copy, with rows of 4 *
    // 64 = 256 bytes. The bitmap must therefore outlive it, which holds because the surface is
    // destroyed before the function returns.
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.GetBits()),
                                            CAIRO_FORMAT_ARGB32, kKnobSize, kKnobSize, 4 * kKnobSize);
    double value = 0;
    for (auto _ : state)
    {
        cairo_t* cr = cairo_create(target);
        KnobWithCairo(cr, value);
        cairo_destroy(cr);
        // The value climbs by 0.01 and drops back to 0 once it has reached 1, so successive paints
        // differ in the length of the arc and the angle of the pointer.
        value = value >= 1 ? 0 : value + 0.01;
    }
    cairo_surface_destroy(target);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobRawCairo);

void BM_KnobRawCairoKept(benchmark::State& state)
{
    CDIBBitmap bitmap(C2DSize(kKnobSize, kKnobSize), 32);
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap.GetBits()),
                                            CAIRO_FORMAT_ARGB32, kKnobSize, kKnobSize, 4 * kKnobSize);
    cairo_t* cr = cairo_create(target);
    double value = 0;
    for (auto _ : state)
    {
        // Save and restore give each paint on the kept context the same starting state. Their cost
        // belongs to this row, as it does in BM_KnobDrawSurfaceKept.
        cairo_save(cr);
        KnobWithCairo(cr, value);
        cairo_restore(cr);
        value = value >= 1 ? 0 : value + 0.01;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobRawCairoKept);

void BM_KnobDrawSurface(benchmark::State& state)
{
    CDIBBitmap bitmap(C2DSize(kKnobSize, kKnobSize), 32);
    double value = 0;
    for (auto _ : state)
    {
        // The surface as widgets get it: made from the bitmap for each paint.
        std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
        // The surface is destroyed at the end of each iteration, so the timing covers its creation
        // and release as well as the drawing.
        KnobWithSurface(*surface, value);
        value = value >= 1 ? 0 : value + 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobDrawSurface);

void BM_KnobDrawSurfaceKept(benchmark::State& state)
{
    CDIBBitmap bitmap(C2DSize(kKnobSize, kKnobSize), 32);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    double value = 0;
    for (auto _ : state)
    {
        surface->SaveState();
        KnobWithSurface(*surface, value);
        surface->RestoreState();
        value = value >= 1 ? 0 : value + 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobDrawSurfaceKept);

constexpr int kImageSide = 1024;

void BM_CombineImageWithMask(benchmark::State& state)
{
    CDIBBitmap image(C2DSize(kImageSide, kImageSide), 32), mask(C2DSize(kImageSide, kImageSide), 32);
    auto* pixels = static_cast<std::uint32_t*>(image.GetBits());
    auto* levels = static_cast<std::uint32_t*>(mask.GetBits());
    for (int i = 0; i < kImageSide * kImageSide; ++i)
    {
        // The unsigned product wraps at 32 bits and the shift clears the top byte, where the
        // opaque alpha then goes. For i = 1 the pixel is 0xFF9E3779, so neighbouring pixels get
        // widely differing colours.
        pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
        // The low byte of i is copied into all three colour channels, which gives an opaque grey:
        // a byte of 0x80 becomes 0xFF808080. The levels run from 0 to 255 and start again every
        // 256 pixels.
        levels[i] = 0xFF000000u | std::uint32_t(i & 0xFF) * 0x010101u;
    }
    for (auto _ : state)
    {
        std::unique_ptr<ISharedBitmap> result(CombineImageWithMask(image, mask));
        benchmark::DoNotOptimize(result->GetBits());
    }
    // An item is one pixel, 1024 * 1024 = 1048576 per iteration, so the reported rate is in pixels
    // per second.
    state.SetItemsProcessed(state.iterations() * kImageSide * kImageSide);
}
BENCHMARK(BM_CombineImageWithMask)->Unit(benchmark::kMillisecond);

void BM_MakeAlphaMask(benchmark::State& state)
{
    CDIBBitmap image(C2DSize(kImageSide, kImageSide), 32);
    auto* pixels = static_cast<std::uint32_t*>(image.GetBits());
    // One byte fills all four channels, so 0x40 gives 0x40404040. The largest, 0xFF, gives
    // 0xFFFFFFFF and still fits in 32 bits.
    for (int i = 0; i < kImageSide * kImageSide; ++i)
        pixels[i] = std::uint32_t(i & 0xFF) * 0x01010101u;
    for (auto _ : state)
    {
        std::unique_ptr<IBitmap> result(MakeAlphaMask(image));
        benchmark::DoNotOptimize(result->GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kImageSide * kImageSide);
}
BENCHMARK(BM_MakeAlphaMask)->Unit(benchmark::kMillisecond);

} // namespace
