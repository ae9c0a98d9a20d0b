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

#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinModel.h"

#include "bench/common/BenchTiming.h"
#include "bench/common/BenchDisplay.h"
// After the layer: GLib's TRUE and FALSE would clash with its names.
#include "bench/common/BenchGtk.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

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

std::string ColourClasses()
{
    std::string css;
    for (int i = 0; i < 10; ++i)
        css += ".c" + std::to_string(i) + " { background-color: " + kColours[i] + "; }\n";
    return css;
}

bool UseGtk(benchmark::State& state)
{
    static const std::string css = ColourClasses();
    return Bench::UseGtk(state, css.c_str());
}

// A skin widget shown in a 1000x700 top-level window.
struct SShownSkin : Bench::SBenchShownSkin
{
    bool Show(const std::string& text) { return SBenchShownSkin::Show(text, {1000, 700}); }
};

void BuildAndFirstPaint_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    const std::string text = SkinText(kRows, kPerRow, false);
    Bench::CServerDrawn drawn;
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
        Bench::PumpLayer();
        drawn.Wait();
        state.PauseTiming();
        shown.reset();
        Bench::PumpLayer();
        state.ResumeTiming();
    }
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
        Bench::GtkBuildShowAndDraw(state, text);
}
BENCHMARK(BuildAndFirstPaint_GtkBuilder)->Unit(benchmark::kMillisecond);

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The heap of a shown skin of 980 more widgets than an empty one, per widget.
void MemoryPerUnreferencedWidget_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    const std::string empty = SkinText(kRows, 0, false);
    const std::string full = SkinText(kRows, kPerRow, true); // ids that nothing refers to
    const auto shownCost = [&](const std::string& text)
    {
        const std::size_t before = HeapInUse();
        auto shown = std::make_unique<SShownSkin>();
        shown->Show(text);
        Bench::PumpLayer();
        const double cost = static_cast<double>(HeapInUse()) - static_cast<double>(before);
        shown.reset();
        Bench::PumpLayer();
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
            Bench::PumpGtk();
            const double cost = static_cast<double>(HeapInUse()) - static_cast<double>(before);
            gtk_widget_destroy(top);
            g_object_unref(builder);
            Bench::PumpGtk();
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
    if (!Bench::UseX11Display(state))
        return;
    SShownSkin shown;
    if (!shown.Show("<SKIN><OVML_WIDGET id='s' innerOVML=\"" + Escaped(SubSkinText(0)) +
                    "\"/><WIDGET id='probe' width='1' height='1'/><TEXT string_id='s.innerOVML'/><PARAM_TEXT param_id='s.loaded'/></SKIN>"))
    {
        state.SkipWithError("the skin did not load");
        return;
    }
    Bench::PumpLayer();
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
    Bench::CServerDrawn drawn;
    int variant = 0;
    for (auto _ : state)
    {
        inner->SetValue(texts[variant].c_str());
        variant = 1 - variant;
        Bench::PumpLayer();
        drawn.Wait();
    }
    if (loaded != nullptr)
        loaded->GetValueChangedEvent().Disconnect(&listener);
    // Each reload unloads and loads again: two changes of s.loaded.
    state.counters["loaded_changes_per_reload"] =
        benchmark::Counter(count.changes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SubSkinReloadWithState)->Unit(benchmark::kMillisecond);

} // namespace
