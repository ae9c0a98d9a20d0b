// Parameter controls built from a skin, beside GtkBuilder in the same run:
// - build and first paint of a skin of 500 image knobs (20 ROWs of 25), each
//   bound to a parameter of its own, in a skin widget of a top-level window on a
//   real X display (Xvfb), timed until the server has drawn it; GTK builds 500
//   GtkScales with their GtkAdjustments from an equivalent .ui text
//   (gtk_builder_new_from_string) and shows them (gtk_widget_show_all), timed the
//   same way;
// - one step of a drag on a knob of that skin on the memory backend: the pointer
//   event dispatched, the parameter written and the knob invalidated (each step
//   shows another frame); the paint that follows is left out of the time.
// Aims: the build within 1.5x of GTK and 300 ms or less; a drag step 0.5 ms or
// less. The build benchmarks need DISPLAY (Xvfb); without one they skip.

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/controls/params/ImageParamKnob.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "platform/winui/api/winui_queue.h"
#include "skinui/loader/GUISkinWidget.h"

#include "bench/common/BenchTiming.h"

#include "bench/common/BenchDisplay.h"
// After the layer: GLib's TRUE and FALSE would clash with its names.
#include "bench/common/BenchGtk.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

// After the layer and GTK: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

constexpr int kRows = 20;
constexpr int kPerRow = 25; // 500 controls
constexpr int kKnobSide = 32;
constexpr int kFrames = 64;

// A strip of kFrames frames, drawn once per run.
const std::string& KnobStripPath()
{
    static const std::string path = []
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "orvel-bench-knob.png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kKnobSide, kKnobSide * kFrames);
        cairo_t* cr = cairo_create(surface);
        for (int frame = 0; frame < kFrames; ++frame)
        {
            cairo_set_source_rgb(cr, 0.2 + 0.6 * frame / kFrames, 0.4, 0.6);
            cairo_arc(cr, kKnobSide / 2.0, kKnobSide * (frame + 0.5), kKnobSide / 2.0 - 1, 0, 6.2832);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        return file.string();
    }();
    return path;
}

std::string SkinText()
{
    std::string text = "<SKIN background_color='#202020' width='1000' height='700'><MODEL>";
    for (int i = 0; i < kRows * kPerRow; ++i)
        text += "<PARAM id='p" + std::to_string(i) + "' min='0' max='1' default='0.5'/>";
    text += "</MODEL><COLUMN spacing='2'>";
    for (int r = 0; r < kRows; ++r)
    {
        text += "<ROW spacing='2'>";
        for (int c = 0; c < kPerRow; ++c)
            text += "<IMAGE_PARAM_KNOB param_id='p" + std::to_string(r * kPerRow + c) + "' image='" + KnobStripPath() +
                    "' images_count='" + std::to_string(kFrames) + "'/>";
        text += "</ROW>";
    }
    return text + "</COLUMN></SKIN>";
}

std::string GtkText()
{
    std::string text = "<interface>";
    for (int i = 0; i < kRows * kPerRow; ++i)
        text += "<object class='GtkAdjustment' id='a" + std::to_string(i) +
                "'><property name='upper'>1</property><property name='value'>0.5</property>"
                "<property name='step-increment'>0.01</property></object>";
    text += "<object class='GtkWindow' id='top'><property name='default-width'>1000</property>"
            "<property name='default-height'>700</property><child><object class='GtkBox'>"
            "<property name='orientation'>vertical</property><property name='spacing'>2</property>";
    for (int r = 0; r < kRows; ++r)
    {
        text += "<child><object class='GtkBox'><property name='spacing'>2</property>";
        for (int c = 0; c < kPerRow; ++c)
            text += "<child><object class='GtkScale'><property name='orientation'>vertical</property>"
                    "<property name='adjustment'>a" +
                    std::to_string(r * kPerRow + c) +
                    "</property><property name='draw-value'>False</property><property name='height-request'>" +
                    std::to_string(kKnobSide) + "</property></object></child>";
        text += "</object></child>";
    }
    return text + "</object></child></object></interface>";
}

// A skin widget shown in a 1000x700 top-level window at the screen's origin.
struct SShownControls : Bench::SBenchShownSkin
{
    bool Show(const std::string& text)
    {
        window.SetPosition({0, 0});
        return SBenchShownSkin::Show(text, {1000, 700});
    }
};

void BuildAndFirstPaint500Knobs_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    const std::string text = SkinText();
    Display* peer = XOpenDisplay(nullptr);
    double building = 0.0;
    for (auto _ : state)
    {
        const double start = Bench::Now();
        auto shown = std::make_unique<SShownControls>();
        if (!shown->Show(text))
        {
            state.SkipWithError("the skin did not load");
            break;
        }
        building += Bench::Now() - start;
        Bench::PumpLayer();
        // Drawn once the server has handled the frame: a round trip on a second
        // connection comes back after it.
        XSync(peer, False);
        state.PauseTiming();
        shown.reset();
        Bench::PumpLayer();
        state.ResumeTiming();
    }
    XCloseDisplay(peer);
    state.counters["build_ms"] = benchmark::Counter(building * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BuildAndFirstPaint500Knobs_Skin)->Unit(benchmark::kMillisecond);

void BuildAndFirstPaint500Scales_GtkBuilder(benchmark::State& state)
{
    if (!Bench::UseGtk(state))
        return;
    const std::string text = GtkText();
    for (auto _ : state)
        Bench::GtkBuildShowAndDraw(state, text);
}
BENCHMARK(BuildAndFirstPaint500Scales_GtkBuilder)->Unit(benchmark::kMillisecond);

// One pixel of a drag on the middle knob of the skin, on the memory backend.
void DragStepToInvalidation_Skin(benchmark::State& state)
{
    WinUi::Testing::UseMemoryBackend();
    {
        SShownControls shown;
        if (!shown.Show(SkinText()))
        {
            state.SkipWithError("the skin did not load");
            return;
        }
        Bench::PumpLayer();
        auto* root = dynamic_cast<GUI::CLightWidget*>(&shown.widget.GetRootLightWidget());
        auto* knob = root != nullptr && root->GetChildCount() > 250
                         ? dynamic_cast<DataModel::GUIWidgets::CGUIImageParamKnob*>(root->GetChildAt(250))
                         : nullptr;
        if (knob == nullptr)
        {
            state.SkipWithError("no knob in the skin's root");
            return;
        }
        // One frame per pixel: each step between two neighbouring points writes a new
        // value and shows another frame, so it invalidates the knob.
        knob->SetPixelRange(kFrames);
        const Core::C2DPoint at = knob->GetPosition();
        const int x = at.x + kKnobSide / 2, y = at.y + kKnobSide / 2;
        WinUi::Testing::MoveMouse(x, y);
        Bench::PumpLayer();
        WinUi::Testing::PressButton(0);
        Bench::PumpLayer();
        int step = 0;
        const int presentsBefore = WinUi::Testing::GetPresentCount(shown.window.GetHandle());
        for (auto _ : state)
        {
            // Timed: the pointer event through the knob's drag to the parameter's
            // write and the knob's invalidation; the paint that follows is not.
            const double start = Bench::Now();
            WinUi::Testing::MoveMouse(x, y - 1 - (step++ % 2));
            WinUi::MSG message{};
            while (WinUi::PeekMessageW(&message, nullptr, WinUi::WM_MOUSEFIRST, WinUi::WM_MOUSELAST, WinUi::PM_REMOVE))
            {
                WinUi::TranslateMessage(&message);
                WinUi::DispatchMessageW(&message);
            }
            state.SetIterationTime(Bench::Now() - start);
            Bench::PumpLayer();
        }
        // Each step shows a new frame: one present per step proves the invalidation.
        state.counters["presents_per_step"] = benchmark::Counter(
            WinUi::Testing::GetPresentCount(shown.window.GetHandle()) - presentsBefore,
            benchmark::Counter::kAvgIterations);
        WinUi::Testing::ReleaseButton(0);
        Bench::PumpLayer();
        if (knob->GetParamControl().GetPosition() <= 0.5)
            state.SkipWithError("the drag did not move the parameter");
    }
    WinUi::Testing::UseMemoryBackend();
}
BENCHMARK(DragStepToInvalidation_Skin)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
