// A whole skin on a real X display (Xvfb), beside GtkBuilder in the same run:
// - build and first paint of a 1,000-element skin (20 ROWs of 49 coloured
//   WIDGETs in a COLUMN) into a skin widget in a top-level window, timed until
//   the server has drawn it; GTK builds the same tree from a .ui text
//   (gtk_builder_new_from_string: GtkBoxes of 18x30 GtkBoxes coloured by CSS
//   classes) and shows it (gtk_widget_show_all), timed the same way;
// - the heap that one unreferenced widget takes (a widget whose id nothing
//   refers to, so it publishes nothing), for the skin and for GTK;
// - the reload of a 200-element sub-skin whose persistent parameter keeps its
//   value, after its inline text was written.
// Aims: build and paint within 1.5x of GTK; 1.5 KB or less per unreferenced
// widget; the sub-skin reload in 60 ms or less. Needs DISPLAY (Xvfb); without
// one the benchmarks skip.

#include <cstdlib>
#include <memory>
#include <string>

#include "core/Command.h"
#include "core/DynamicObject.h"
#include "datamodel/capture/CaptureInterfaces.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/win32/Window.h"
#include "platform/winui/backend.h"
#include "platform/winui/testing.h"
#include "platform/winui/winui.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinModel.h"
#include "skinui/GUISkinWidget.h"

#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <malloc.h>

// After the layer and GTK: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;

constexpr int kRows = 20;
constexpr int kPerRow = 49; // 20 ROWs + 980 WIDGETs = 1,000 elements
constexpr int kWidgetWidth = 18;
constexpr int kWidgetHeight = 30;
const char* const kColours[] = {"#A03020", "#20A030", "#2030A0", "#A0A020", "#20A0A0",
                                "#A020A0", "#808080", "#F0F0F0", "#101010", "#C06000"};

std::string SkinText(int rows, int perRow, bool ids)
{
    // As large as GTK's window, whatever the content: an unsized skin would take
    // its content's size, and the empty skin of the memory measure would then not
    // count the window-sized buffers that the full one has.
    std::string text = "<SKIN background_color='#1E1E1E' width='1000' height='700'><COLUMN spacing='2'>";
    for (int r = 0; r < rows; ++r)
    {
        text += "<ROW spacing='2'>";
        for (int c = 0; c < perRow; ++c)
        {
            text += "<WIDGET";
            if (ids)
                text += " id='w" + std::to_string(r * perRow + c) + "'";
            text += " width='" + std::to_string(kWidgetWidth) + "' height='" + std::to_string(kWidgetHeight) +
                    "' background_color='" + kColours[(r + c) % 10] + "'/>";
        }
        text += "</ROW>";
    }
    return text + "</COLUMN></SKIN>";
}

std::string GtkText(int rows, int perRow)
{
    std::string text = "<interface><object class='GtkWindow' id='top'><property name='default-width'>1000"
                       "</property><property name='default-height'>700</property><child>"
                       "<object class='GtkBox'><property name='orientation'>vertical</property>"
                       "<property name='spacing'>2</property>";
    for (int r = 0; r < rows; ++r)
    {
        text += "<child><object class='GtkBox'><property name='spacing'>2</property>";
        for (int c = 0; c < perRow; ++c)
        {
            text += "<child><object class='GtkBox'><property name='width-request'>" + std::to_string(kWidgetWidth) +
                    "</property><property name='height-request'>" + std::to_string(kWidgetHeight) +
                    "</property><style><class name='c" + std::to_string((r + c) % 10) +
                    "'/></style></object></child>";
        }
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
    static const bool ready = []
    {
        if (!gtk_init_check(nullptr, nullptr))
            return false;
        std::string css;
        for (int i = 0; i < 10; ++i)
            css += ".c" + std::to_string(i) + " { background-color: " + kColours[i] + "; }\n";
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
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

class CTopWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowCustomBackground | GUI::kWindowNoBorder);
    }
};

// A skin widget shown in a 1000x700 top-level window.
struct SShownSkin
{
    CTopWindow window;
    CGUISkinWidget widget;

    bool Show(const std::string& text)
    {
        window.SetSize({1000, 700});
        if (!window.Create(WinUi::HWND(nullptr)))
            return false;
        GUI::CWidgetBase* host = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        widget.SetSize({1000, 700});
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

void BuildAndFirstPaint_Skin(benchmark::State& state)
{
    if (!UseDisplay(state))
        return;
    const std::string text = SkinText(kRows, kPerRow, false);
    Display* peer = XOpenDisplay(nullptr);
    double building = 0.0;
    for (auto _ : state)
    {
        const double start = Bench::Now();
        auto shown = std::make_unique<SShownSkin>();
        if (!shown->Show(text))
        {
            state.SkipWithError("the skin did not load");
            break;
        }
        building += Bench::Now() - start;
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
    // The share of the build (both passes, until the window is shown) in each iteration.
    state.counters["build_ms"] = benchmark::Counter(building * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BuildAndFirstPaint_Skin)->Unit(benchmark::kMillisecond);

void BuildAndFirstPaint_GtkBuilder(benchmark::State& state)
{
    if (!UseGtk(state))
        return;
    const std::string text = GtkText(kRows, kPerRow);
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
BENCHMARK(BuildAndFirstPaint_GtkBuilder)->Unit(benchmark::kMillisecond);

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The heap of a shown skin of 980 more widgets than an empty one, per widget.
void MemoryPerUnreferencedWidget_Skin(benchmark::State& state)
{
    if (!UseDisplay(state))
        return;
    const std::string empty = SkinText(kRows, 0, false);
    const std::string full = SkinText(kRows, kPerRow, true); // ids that nothing refers to
    const auto shownCost = [&](const std::string& text)
    {
        const std::size_t before = HeapInUse();
        auto shown = std::make_unique<SShownSkin>();
        shown->Show(text);
        PumpLayer();
        const double cost = static_cast<double>(HeapInUse()) - static_cast<double>(before);
        shown.reset();
        PumpLayer();
        return cost;
    };
    shownCost(empty); // caches and first-use allocations
    double perWidget = 0.0;
    for (auto _ : state)
        perWidget = (shownCost(full) - shownCost(empty)) / (kRows * kPerRow);
    state.counters["bytes_per_widget"] = perWidget;
}
BENCHMARK(MemoryPerUnreferencedWidget_Skin)->Iterations(3)->Unit(benchmark::kMillisecond);

void MemoryPerWidget_GtkBuilder(benchmark::State& state)
{
    if (!UseGtk(state))
        return;
    const std::string empty = GtkText(kRows, 0);
    const std::string full = GtkText(kRows, kPerRow);
    double perWidget = 0.0;
    for (auto _ : state)
    {
        const auto shownCost = [&](const std::string& text)
        {
            const std::size_t before = HeapInUse();
            GtkBuilder* builder = gtk_builder_new_from_string(text.c_str(), -1);
            GtkWidget* top = GTK_WIDGET(gtk_builder_get_object(builder, "top"));
            gtk_widget_show_all(top);
            PumpGtk();
            const double cost = static_cast<double>(HeapInUse()) - static_cast<double>(before);
            gtk_widget_destroy(top);
            g_object_unref(builder);
            PumpGtk();
            return cost;
        };
        const double emptyCost = shownCost(empty);
        perWidget = (shownCost(full) - emptyCost) / (kRows * kPerRow);
    }
    state.counters["bytes_per_widget"] = perWidget;
}
BENCHMARK(MemoryPerWidget_GtkBuilder)->Iterations(3)->Unit(benchmark::kMillisecond);

// A sub-skin of 200 elements (a persistent parameter, 9 ROWs of 21 WIDGETs)
// written inline, reloaded by writing its text; its parameter keeps its value.
std::string SubSkinText(int variant)
{
    std::string text = "<SKIN><MODEL><PARAM id='level' persistent='true' max='10'/></MODEL>";
    for (int r = 0; r < 9; ++r)
    {
        text += "<ROW>";
        for (int c = 0; c < 21; ++c)
            text += std::string("<WIDGET width='10' height='10' background_color='") +
                    kColours[(r + c + variant) % 10] + "'/>";
        text += "</ROW>";
    }
    return text + "</SKIN>";
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
    return out;
}

void SubSkinReloadWithState(benchmark::State& state)
{
    if (!UseDisplay(state))
        return;
    SShownSkin shown;
    if (!shown.Show("<SKIN><OVML_WIDGET id='s' innerOVML=\"" + Escaped(SubSkinText(0)) +
                    "\"/><WIDGET id='probe' width='1' height='1'/><TEXT string_id='s.innerOVML'/><TEXT string_id='s.loaded'/></SKIN>"))
    {
        state.SkipWithError("the skin did not load");
        return;
    }
    PumpLayer();
    ISkinModel& model = shown.widget.GetSkinData().GetSkinModel();
    auto* inner = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureString>(model.GetObjects()->GetObject("s.innerOVML"));
    if (inner == nullptr)
    {
        state.SkipWithError("s.innerOVML is not published");
        return;
    }
    auto* loaded =
        Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureParam>(model.GetObjects()->GetObject("s.loaded"));
    struct SCount
    {
        int changes = 0;
        void Hit() { ++changes; }
    } count;
    Core::TCommand<SCount> listener(&count, &SCount::Hit);
    if (loaded != nullptr)
        loaded->GetValueChangedEvent().AddListener(&listener);
    const std::string texts[2] = {SubSkinText(1), SubSkinText(0)};
    Display* peer = XOpenDisplay(nullptr);
    int variant = 0;
    for (auto _ : state)
    {
        inner->SetValue(texts[variant].c_str());
        variant = 1 - variant;
        PumpLayer();
        XSync(peer, False);
    }
    XCloseDisplay(peer);
    if (loaded != nullptr)
        loaded->GetValueChangedEvent().Disconnect(&listener);
    // Each reload unloads and loads again: two changes of s.loaded.
    state.counters["loaded_changes_per_reload"] =
        benchmark::Counter(count.changes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SubSkinReloadWithState)->Unit(benchmark::kMillisecond);

} // namespace
