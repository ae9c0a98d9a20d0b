// Text and image elements of a skin on a real X display (Xvfb), beside
// GtkBuilder in the same run: build and first paint of a skin of 200 TEXT and
// 100 IMAGE elements (10 ROWs of 20 TEXTs and 10 IMAGEs in a COLUMN) into a
// skin widget in a top-level window, timed until the server has drawn it; GTK
// builds the same tree from a .ui text (GtkBoxes of GtkLabels and GtkImages of
// the same PNG file) and shows it with gtk_widget_show_all, timed the same
// way. Aim: within 1.5x of GTK. Needs DISPLAY (Xvfb); without one the
// benchmarks skip.

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/common/BenchDisplay.h"
// After the layer: GLib's TRUE and FALSE would clash with its names.
#include "bench/common/BenchGtk.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

constexpr int kRows = 10;
constexpr int kTextsPerRow = 20;
constexpr int kImagesPerRow = 10;

// A 16x16 PNG, written once per run.
const std::string& ImagePath()
{
    static const std::string path = []
    {
        const std::string file = (std::filesystem::temp_directory_path() / "orvel-bench-text-image.png").string();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        return file;
    }();
    return path;
}

std::string SkinText()
{
    std::string text = "<SKIN background_color='#1E1E1E' text_color='#E0E0E0'><COLUMN spacing='2'>";
    for (int r = 0; r < kRows; ++r)
    {
        text += "<ROW spacing='2'>";
        for (int c = 0; c < kTextsPerRow; ++c)
            text += "<TEXT value='Label " + std::to_string(r * kTextsPerRow + c) + "'/>";
        for (int c = 0; c < kImagesPerRow; ++c)
            text += "<IMAGE image='" + ImagePath() + "'/>";
        text += "</ROW>";
    }
    return text + "</COLUMN></SKIN>";
}

std::string GtkText()
{
    std::string text = "<interface><object class='GtkWindow' id='top'><property name='default-width'>1400"
                       "</property><property name='default-height'>400</property><child>"
                       "<object class='GtkBox'><property name='orientation'>vertical</property>"
                       "<property name='spacing'>2</property>";
    for (int r = 0; r < kRows; ++r)
    {
        text += "<child><object class='GtkBox'><property name='spacing'>2</property>";
        for (int c = 0; c < kTextsPerRow; ++c)
            text += "<child><object class='GtkLabel'><property name='label'>Label " +
                    std::to_string(r * kTextsPerRow + c) + "</property></object></child>";
        for (int c = 0; c < kImagesPerRow; ++c)
            text += "<child><object class='GtkImage'><property name='file'>" + ImagePath() +
                    "</property></object></child>";
        text += "</object></child>";
    }
    return text + "</object></child></object></interface>";
}

// A skin widget shown in a 1400x400 top-level window.
struct SShownSkin : Bench::SBenchShownSkin
{
    bool Show(const std::string& text) { return SBenchShownSkin::Show(text, {1400, 400}); }
};

void TextsAndImagesBuildAndFirstPaint_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    const std::string text = SkinText();
    Bench::CServerDrawn drawn;
    for (auto _ : state)
    {
        auto shown = std::make_unique<SShownSkin>();
        if (!shown->Show(text))
        {
            state.SkipWithError("the skin did not load");
            break;
        }
        Bench::PumpLayer();
        drawn.Wait();
        state.PauseTiming();
        shown.reset();
        Bench::PumpLayer();
        state.ResumeTiming();
    }
}
BENCHMARK(TextsAndImagesBuildAndFirstPaint_Skin)->Unit(benchmark::kMillisecond);

void TextsAndImagesBuildAndFirstPaint_GtkBuilder(benchmark::State& state)
{
    if (!Bench::UseGtk(state))
        return;
    const std::string text = GtkText();
    for (auto _ : state)
        Bench::GtkBuildShowAndDraw(state, text);
}
BENCHMARK(TextsAndImagesBuildAndFirstPaint_GtkBuilder)->Unit(benchmark::kMillisecond);

} // namespace
