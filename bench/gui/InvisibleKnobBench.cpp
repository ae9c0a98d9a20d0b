// One drag of 10,000 pointer moves on an invisible knob beside a GtkScale (GTK 3):
// - the knob: each move enters the host window's light-widget adapter as a drag of the
//   held left button, is routed to the knob's input part, moves its binding and writes
//   a parameter of a real plug-in model (a built-in plug-in over a test core); nothing
//   is drawn. The drag is one gesture from the press to the release.
// - GtkScale: the same synthesised motion events (a button press, then motion with
//   button 1 held) handed to the scale through gtk_widget_event.
// Aim: within 5 us per move and at most twice GtkScale's time. The knob lives on the
// layer's memory backend; GTK needs an X display (Xvfb): without DISPLAY its half skips.

#include "gui/controls/invisible/InvisibleParamControls.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"

#include "datamodel/description/PackageInfo.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "tests/datamodel/TestFilters.h"

#include <benchmark/benchmark.h>
// After the layer: GLib's TRUE and FALSE would clash with its names.
#include "bench/common/BenchGtk.h"
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::DataModel::GUIWidgets::CGUIInvisibleParamKnob;

constexpr int kMoves = 10000;
constexpr int kTravel = 60; // pixels over the whole range, the knob's default
constexpr int kKnobHeight = kTravel + 40;

// The model's user folders point into a fresh temporary folder for the run.
struct SBenchHome
{
    SBenchHome()
    {
        root = std::filesystem::temp_directory_path() /
               ("orvel-invisible-knob-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    }
    ~SBenchHome() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

// A pointer event at a point of the host window with the left button held.
class CPointerEvent : public virtual IMouseEvent
{
public:
    INativeEvent* GetNativeEvent() override { return nullptr; }
    C2DPoint GetPosition() override { return position; }
    bool IsModifierDown(int) override { return false; }
    bool IsButtonDown(int button) override { return held && button == 0; }
    bool IsAnyButtonDown() override { return held; }
    C2DPoint position;
    bool held = true;
};

class CBenchWindow : public CWindow
{
public:
    bool CreateStep(Orvel::WinUi::HWND owner) override
    {
        return CreateNative(owner, kWindowOverlapped | kWindowCustomBackground);
    }
};

// The pointer's y for move i: up and down over the whole travel, so every move
// changes the value.
int MoveY(int i, int bottom)
{
    const int step = i % (2 * kTravel);
    return bottom - (step < kTravel ? step : 2 * kTravel - step);
}

void BM_InvisibleKnobDragMotion(benchmark::State& state)
{
    SBenchHome home;
    Orvel::Audio::Plugin::TAudioPluginConfig<Orvel::Audio::Plugin::CAudioPluginDllFilePaths> settings{
        static_cast<const Orvel::Audio::Plugin::IPackageInfo*>(nullptr)};
    auto core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
    core->AddInputParam("Drive", 0.0, 10.0, 0.0);
    Orvel::Audio::Plugin::PluginFromCoreSettings record;
    record.core = core.release();
    Orvel::Audio::Plugin::CAudioPluginFromCore plugin(
        std::make_unique<Orvel::Audio::Plugin::CAudioPluginInternalsBase>(record, settings, "App"));
    Orvel::Audio::Plugin::CParamObjects& params = *plugin.GetModel().GetInputParams();
    auto& param = params.GetAt(params.GetCount() - 1); // after the model's own "Bypass"

    Orvel::WinUi::Testing::UseMemoryBackend();
    CBenchWindow window;
    window.SetSize({200, 200});
    window.Create(Orvel::WinUi::HWND(nullptr));
    CGUIInvisibleParamKnob knob(&window.GetTimerProvider());
    knob.GetParamControl().Bind(&param);
    knob.SetSize({40, kKnobHeight});
    CLightWidgetAdapter host(&knob, false);
    host.Create(*GetOrCreateWidgetAdapter(window.GetHandle()));
    Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000);

    IMouseTarget& target = host.GetMouseTarget();
    const int bottom = kKnobHeight - 10;
    CPointerEvent event;
    event.position = {20, bottom};
    target.OnLeftButtonDown(event);
    int changes = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kMoves; ++i)
        {
            event.position.y = MoveY(i, bottom);
            const double before = param.GetValue();
            target.OnMouseDrag(event);
            changes += param.GetValue() != before ? 1 : 0;
        }
    }
    const bool captured = param.IsCaptured();
    event.held = false;
    target.OnLeftButtonUp(event);
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.counters["us_per_move"] =
        benchmark::Counter(double(state.iterations()) * kMoves * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["value_changes"] = changes;
    if (changes == 0)
        state.SkipWithError("the knob did not follow the drag");
    else if (!captured || param.IsCaptured())
        state.SkipWithError("the drag was not one gesture");
}
BENCHMARK(BM_InvisibleKnobDragMotion)->Unit(benchmark::kMillisecond);

void BM_GtkScaleWidgetEventMotion(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !gtk_init_check(nullptr, nullptr))
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_VERTICAL, 0.0, 10.0, 1e-6);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_range_set_inverted(GTK_RANGE(scale), TRUE); // up raises, as on the knob
    gtk_widget_set_size_request(scale, 30, kTravel + 20);
    gtk_container_add(GTK_CONTAINER(window), scale);
    gtk_widget_show_all(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    GdkWindow* input = Orvel::Bench::WidgetInputWindow(scale);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    GtkAllocation allocation;
    gtk_widget_get_allocation(scale, &allocation);
    const double x = allocation.width / 2.0;
    const int bottom = allocation.height - 10;

    GdkEvent* press = Orvel::Bench::MakePointerEvent(GDK_BUTTON_PRESS, input, pointer, x, bottom);
    gtk_widget_event(scale, press);
    gdk_event_free(press);
    GdkEvent* motion = Orvel::Bench::MakePointerEvent(GDK_MOTION_NOTIFY, input, pointer, x, bottom);
    int changes = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kMoves; ++i)
        {
            motion->motion.y = MoveY(i, bottom);
            const double before = gtk_range_get_value(GTK_RANGE(scale));
            gtk_widget_event(scale, motion);
            changes += gtk_range_get_value(GTK_RANGE(scale)) != before ? 1 : 0;
        }
    }
    gdk_event_free(motion);
    GdkEvent* release = Orvel::Bench::MakePointerEvent(GDK_BUTTON_RELEASE, input, pointer, x, bottom);
    gtk_widget_event(scale, release);
    gdk_event_free(release);
    state.SetItemsProcessed(state.iterations() * kMoves);
    state.counters["us_per_move"] =
        benchmark::Counter(double(state.iterations()) * kMoves * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["value_changes"] = changes;
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    if (changes == 0)
        state.SkipWithError("GtkScale did not follow the synthesised motion");
}
BENCHMARK(BM_GtkScaleWidgetEventMotion)->Unit(benchmark::kMillisecond);

} // namespace
