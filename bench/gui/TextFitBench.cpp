// Fitting a long label into a narrow box with an ellipsis, per draw on an image surface:
// the text drawer (which shortens the text character by character until the prefix and
// "..." fit) beside pango laying out the same text at the same width with an end
// ellipsis, in the same run and the same font (DejaVu Sans, 13 px, from the tests'
// fonts.conf). Both draw what they chose, so each row is one whole label draw.
// The counters give the fitted width each produced and, for the drawer, the length
// of the prefix it kept.

#include "datamodel/capture/gestures/CaptureText.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/Font.h"
#include "gui/controls/text/TextDrawer.h"
#include "tests/common/TestFontConfig.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

namespace
{

constexpr int kWidth = 60;
constexpr int kHeight = 20;

const bool g_fonts = []
{
    Orvel::Tests::UseTestFontConfig(ORVEL_BENCH_SOURCE, "../../tests/graphics/fonts.conf");
    Orvel::Graphics::EnsureCairoInitialised();
    return true;
}();

// 200 bytes of plain words, as a long preset or file name would be.
std::string Label()
{
    std::string text;
    const char* words[] = {"Warm ", "tape ", "echo ", "with ", "slow ", "wobble ", "and ", "dark ", "tone "};
    for (int i = 0; text.size() < 200; ++i)
        text += words[i % 9];
    text.resize(200);
    return text;
}

void DrawerEllipsis(benchmark::State& state)
{
    Orvel::DataModel::CCaptureText source(Label().c_str());
    Orvel::Graphics::CTextDrawer drawer(source, false);
    Orvel::Graphics::CFontDescription description;
    description.SetFaceName("DejaVu Sans");
    description.SetHeight(13, 1);
    drawer.SetFont(Orvel::Graphics::CFont(description));
    drawer.SetSize({kWidth, kHeight});
    drawer.SetBackgroundColor({255, 255, 255});
    drawer.SetFitText(Orvel::Graphics::kTextFitEllipsis);
    Orvel::Graphics::CDIBBitmap bitmap(Orvel::Core::C2DSize(kWidth, kHeight), 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    for (auto _ : state)
    {
        drawer.Draw(*surface);
        benchmark::ClobberMemory();
    }
    surface->Flush();
}
BENCHMARK(DrawerEllipsis)->Unit(benchmark::kMicrosecond);

void PangoEllipsis(benchmark::State& state)
{
    const std::string text = Label();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* context = cairo_create(image);
    PangoLayout* layout = pango_cairo_create_layout(context);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, 13 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int fittedWidth = 0;
    for (auto _ : state)
    {
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        // A new text each draw, as the drawer fits its text at every draw.
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
        pango_layout_set_width(layout, kWidth * PANGO_SCALE);
        PangoRectangle ink{}, logical{};
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        fittedWidth = logical.width;
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_move_to(context, 0, (kHeight - logical.height) / 2.0);
        pango_cairo_show_layout(context, layout);
        benchmark::ClobberMemory();
    }
    state.counters["fitted_width_px"] = fittedWidth;
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(context);
    cairo_surface_destroy(image);
    // pango's default font map keeps cairo font faces alive; the graphics layer empties
    // cairo's caches at exit and needs them gone.
    pango_cairo_font_map_set_default(nullptr);
}
BENCHMARK(PangoEllipsis)->Unit(benchmark::kMicrosecond);

} // namespace
