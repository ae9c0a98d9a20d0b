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

#include "gui/core/WidgetAdapter.h"
#include "gui/win32/Window.h"
#include "platform/winui/backend.h"
#include "platform/winui/testing.h"
#include "platform/winui/winui.h"
#include "skinui/GUISkinWidget.h"

#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

// After the layer and GTK: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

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

bool UseDisplay(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return false;
    }
    std::string error;
    if (!WinUi::UseX11Backend(&error))
    {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

bool UseGtk(benchmark::State& state)
{
    static const bool ready = gtk_init_check(nullptr, nullptr);
    if (!ready)
        state.SkipWithError("GTK cannot open the display");
    return ready;
}

void PumpLayer()
{
    WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000);
}

void PumpGtk()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

class CBenchWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowCustomBackground | GUI::kWindowNoBorder);
    }
};

struct SShownSkin
{
    CBenchWindow window;
    CGUISkinWidget widget;

    bool Show(const std::string& text)
    {
        window.SetSize({1400, 400});
        if (!window.Create(WinUi::HWND(nullptr)))
            return false;
        GUI::CWidgetBase* host = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        widget.SetSize({1400, 400});
        if (host == nullptr || !widget.Create(*host))
            return false;
        const bool loaded = widget.LoadSkinText(text.c_str(), nullptr, 1.0);
        window.SetVisible(true);
        return loaded;
    }
    ~SShownSkin()
    {
        widget.UnloadSkin();
        widget.DestroyNative();
        window.DestroyNative();
    }
};

void TextsAndImagesBuildAndFirstPaint_Skin(benchmark::State& state)
{
    if (!UseDisplay(state))
        return;
    const std::string text = SkinText();
    Display* peer = XOpenDisplay(nullptr);
    for (auto _ : state)
    {
        auto shown = std::make_unique<SShownSkin>();
        if (!shown->Show(text))
        {
            state.SkipWithError("the skin did not load");
            break;
        }
        PumpLayer();
        // Drawn once the server has handled the frame: a round trip on a second
        // connection comes back after it.
        XSync(peer, False);
        state.PauseTiming();
        shown.reset();
        PumpLayer();
        state.ResumeTiming();
    }
    XCloseDisplay(peer);
}
BENCHMARK(TextsAndImagesBuildAndFirstPaint_Skin)->Unit(benchmark::kMillisecond);

void TextsAndImagesBuildAndFirstPaint_GtkBuilder(benchmark::State& state)
{
    if (!UseGtk(state))
        return;
    const std::string text = GtkText();
    for (auto _ : state)
    {
        GtkBuilder* builder = gtk_builder_new_from_string(text.c_str(), -1);
        GtkWidget* top = GTK_WIDGET(gtk_builder_get_object(builder, "top"));
        gtk_widget_show_all(top);
        PumpGtk();
        gdk_display_sync(gdk_display_get_default());
        PumpGtk();
        state.PauseTiming();
        gtk_widget_destroy(top);
        g_object_unref(builder);
        PumpGtk();
        state.ResumeTiming();
    }
}
BENCHMARK(TextsAndImagesBuildAndFirstPaint_GtkBuilder)->Unit(benchmark::kMillisecond);

} // namespace
