// A skin's menus on a real X display (Xvfb), beside their peers in the same run:
// - a POPUP_MENU of 300 MENU_ITEMs built from a skin text in a shown skin widget,
//   popped up with ".Popup" and timed until the server has drawn it (a helper
//   thread then closes it with Escape); beside it GTK 3's GtkMenu of 300
//   GtkMenuItems popped up over a window and timed until drawn. Aim: within 2x
//   of GTK.
// - a FILE_SELECT_MENU scan (".Refresh") of a folder of 5,000 files, 4,000 of
//   them .wav; beside it `find DIR -maxdepth 1 -name '*.wav' | sort`, process
//   start included. Aim: within 3x of find.
// Needs DISPLAY (Xvfb); without one the benchmarks skip.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Menus.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/GUISkinWidget.h"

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
namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;

constexpr int kMenuItems = 300;
constexpr int kFolderFiles = 5000;
constexpr int kWavFiles = 4000;

std::string PopupSkin()
{
    std::string text = "<SKIN><POPUP_MENU id='m' name='Show'>";
    for (int i = 0; i < kMenuItems; ++i)
        text += "<MENU_ITEM name='Item " + std::to_string(i) + "'/>";
    return text + "</POPUP_MENU><INVISIBLE_ACTION_BUTTON action_id='m.Popup' width='10' height='10'/></SKIN>";
}

Obj::IConstAction* FindAction(CGUISkinWidget& widget, const char* id)
{
    return Runtime::GetInterfaceAs<Obj::IConstAction>(
        widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
}

// Runs `popup` on this thread while a helper waits until the layer's menu window is
// shown and drawn by the server, then closes it with Escape.
bool PopUpUntilDrawn(Obj::IConstAction& popup)
{
    std::atomic<bool> seen{false};
    std::thread closer(
        [&seen]
        {
            Bench::CServerDrawn drawn;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            WinUi::HWND level = nullptr;
            while ((level = WinUi::Testing::FindWindowByTitle("#OrvelMenu:0")) == nullptr &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (level == nullptr)
                return;
            WinUi::Testing::WaitUntilIdle(level, 5000);
            drawn.Wait();
            seen = true;
            WinUi::PostMessageA(level, WinUi::WM_KEYDOWN, WinUi::VK_ESCAPE, 0);
        });
    popup.Execute();
    closer.join();
    return seen;
}

void PopupMenu300_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    const std::string text = PopupSkin();
    Bench::CBenchTopWindow window;
    window.SetSize({400, 300});
    if (!window.Create(WinUi::HWND(nullptr)))
    {
        state.SkipWithError("no window");
        return;
    }
    window.SetVisible(true);
    GUI::CWidgetBase* host = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
    CGUISkinWidget widget;
    widget.SetSize({400, 300});
    if (host == nullptr || !widget.Create(*host))
    {
        state.SkipWithError("no skin widget");
        return;
    }
    Bench::PumpLayer();
    WinUi::Testing::MoveMouse(60, 40);
    for (auto _ : state)
    {
        if (!widget.LoadSkinText(text.c_str(), nullptr, 1.0))
        {
            state.SkipWithError("the skin did not load");
            break;
        }
        Obj::IConstAction* popup = FindAction(widget, "m.Popup");
        if (popup == nullptr || !PopUpUntilDrawn(*popup))
        {
            state.SkipWithError("the menu was not shown");
            break;
        }
        state.PauseTiming();
        widget.UnloadSkin();
        Bench::PumpLayer();
        state.ResumeTiming();
    }
    widget.DestroyNative();
    window.DestroyNative();
    state.counters["items"] = kMenuItems;
}
BENCHMARK(PopupMenu300_Skin)->Unit(benchmark::kMillisecond)->UseRealTime();

void PopupMenu300_GtkMenu(benchmark::State& state)
{
    if (!Bench::UseGtk(state))
        return;
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(top), 400, 300);
    gtk_widget_show_all(top);
    Bench::PumpGtk();
    gdk_display_sync(gdk_display_get_default());
    Bench::PumpGtk();
    Bench::CServerDrawn drawn;
    const GdkRectangle at{60, 40, 1, 1};
    for (auto _ : state)
    {
        GtkWidget* menu = gtk_menu_new();
        for (int i = 0; i < kMenuItems; ++i)
            gtk_menu_shell_append(GTK_MENU_SHELL(menu),
                                  gtk_menu_item_new_with_label(("Item " + std::to_string(i)).c_str()));
        gtk_widget_show_all(menu);
        gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(top), &at, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, nullptr);
        Bench::PumpGtk();
        gdk_display_sync(gdk_display_get_default());
        Bench::PumpGtk();
        drawn.Wait();
        const bool shown = gtk_widget_get_mapped(menu);
        state.PauseTiming();
        gtk_menu_popdown(GTK_MENU(menu));
        gtk_widget_destroy(menu);
        Bench::PumpGtk();
        state.ResumeTiming();
        if (!shown)
        {
            state.SkipWithError("GTK did not map the menu");
            break;
        }
    }
    gtk_widget_destroy(top);
    Bench::PumpGtk();
    state.counters["items"] = kMenuItems;
}
BENCHMARK(PopupMenu300_GtkMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

const fs::path& WavFolder()
{
    static const fs::path folder = []
    {
        const fs::path made = fs::temp_directory_path() / "orvel-skin-file-menu-bench";
        if (!fs::exists(made / "done"))
        {
            fs::remove_all(made);
            fs::create_directories(made / "files");
            for (int i = 0; i < kFolderFiles; ++i)
            {
                const char* extension = i < kWavFiles ? ".wav" : ".txt";
                std::ofstream(made / "files" / ("take " + std::to_string(i) + extension)) << "x";
            }
            std::ofstream(made / "done");
        }
        return made / "files";
    }();
    return folder;
}

void FileSelectMenuScan5000_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    const std::string folder = WavFolder().string();
    Bench::CBenchTopWindow window;
    window.SetSize({200, 100});
    if (!window.Create(WinUi::HWND(nullptr)))
    {
        state.SkipWithError("no window");
        return;
    }
    GUI::CWidgetBase* host = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
    CGUISkinWidget widget;
    widget.SetSize({200, 100});
    const std::string text =
        "<SKIN><FILE_SELECT_MENU id='f' name='Takes' scan_on_load='false' directories='" + folder +
        "' file_types='*.wav'/>" +
        "<INVISIBLE_ACTION_BUTTON action_id='f.Refresh' width='10' height='10'/></SKIN>";
    if (host == nullptr || !widget.Create(*host) || !widget.LoadSkinText(text.c_str(), nullptr, 1.0))
    {
        state.SkipWithError("the skin did not load");
        return;
    }
    Obj::IConstAction* refresh = FindAction(widget, "f.Refresh");
    if (refresh == nullptr)
    {
        state.SkipWithError("no f.Refresh");
        return;
    }
    for (auto _ : state)
        refresh->Execute();
    widget.UnloadSkin();
    widget.DestroyNative();
    window.DestroyNative();
    state.counters["files"] = kWavFiles;
}
BENCHMARK(FileSelectMenuScan5000_Skin)->Unit(benchmark::kMillisecond)->UseRealTime();

void FileSelectMenuScan5000_FindSort(benchmark::State& state)
{
    const std::string command =
        "find '" + WavFolder().string() + "' -maxdepth 1 -name '*.wav' | sort > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
    state.counters["files"] = kWavFiles;
}
BENCHMARK(FileSelectMenuScan5000_FindSort)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
