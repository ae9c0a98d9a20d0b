// The plug-in slot's context menu for a plug-in with 8000 presets and 8000
// parameters: one build reads the slot's state and fills the popup with both
// lists in group sub-menus of 20 (16,000 items, 800 groups) in real menus of
// the windowing layer. Beside it a GtkMenu (GTK 3) built with the same 16,000
// items in sub-menus of 20. Neither menu is shown; the teardown is not timed.
// Aims: a build under 100 ms and no slower than GTK. The GTK part needs DISPLAY
// (Xvfb); without one it skips.

#include "hosting/slot/LoadAudioPluginActionMenu.h"
#include "platform/winui/queue/testing.h"
#include "tests/hosting/slot/SlotTestSupport.h"

// After the layer: GTK brings Xlib's macros, which clash with its names.
#include "bench/common/BenchGtk.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace Orvel;

constexpr int kSlotBenchEntries = 8000;
constexpr int kSlotBenchGroup = 20;

void BM_SlotContextMenuBuild(benchmark::State& state)
{
    WinUi::Testing::UseMemoryBackend();
    Orvel::Tests::CSlotTestModel model;
    model.Property("slot.map");
    Audio::PluginHost::CLoadAudioPluginAction slot(nullptr, nullptr);
    Audio::PluginHost::CLoadAudioPluginConfig config;
    config.pluginPropertyId = "slot.plugin";
    config.paramMappingPropertyId = "slot.map";
    config.mappingIndex = 0;
    slot.Configure(config);
    slot.Connect(model);
    Orvel::Tests::SSlotPluginSpec spec;
    spec.params = kSlotBenchEntries;
    spec.presets = kSlotBenchEntries;
    spec.fileHandlers = true;
    model.Property("slot.plugin").SetValue(Orvel::Tests::CSlotTestValue(spec));
    int items = 0;
    for (auto _ : state)
    {
        auto run = slot.BuildContextMenu();
        benchmark::DoNotOptimize(run.get());
        state.PauseTiming();
        items = run != nullptr ? run->GetPopup().GetItemCount() : 0;
        run.reset();
        state.ResumeTiming();
    }
    if (items == 0)
        state.SkipWithError("no menu was built");
    state.counters["top_items"] = items;
    slot.Disconnect();
}
BENCHMARK(BM_SlotContextMenuBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// One list of 8000 items in sub-menus of 20 under a menu item of that caption.
GtkWidget* BuildGtkGroupedList(const char* caption, const char* prefix, bool checks)
{
    GtkWidget* list = gtk_menu_new();
    GtkWidget* group = nullptr;
    for (int i = 0; i < kSlotBenchEntries; ++i)
    {
        const std::string text = prefix + std::to_string(i);
        if (i % kSlotBenchGroup == 0)
        {
            GtkWidget* entry = gtk_menu_item_new_with_label((text + " ...").c_str());
            group = gtk_menu_new();
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), group);
            gtk_menu_shell_append(GTK_MENU_SHELL(list), entry);
        }
        GtkWidget* item = checks ? gtk_check_menu_item_new_with_label(text.c_str())
                                 : gtk_menu_item_new_with_label(text.c_str());
        gtk_menu_shell_append(GTK_MENU_SHELL(group), item);
    }
    GtkWidget* owner = gtk_menu_item_new_with_label(caption);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(owner), list);
    return owner;
}

void BM_GtkMenuBuild(benchmark::State& state)
{
    if (!Bench::UseGtk(state))
        return;
    for (auto _ : state)
    {
        GtkWidget* menu = gtk_menu_new();
        g_object_ref_sink(menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), BuildGtkGroupedList("Presets", "Preset ", false));
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), BuildGtkGroupedList("Params Map", "P", true));
        state.PauseTiming();
        gtk_widget_destroy(menu);
        g_object_unref(menu);
        Bench::PumpGtk();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GtkMenuBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
