// Collection items among a skin's widgets on a real X display (Xvfb), beside
// GtkBuilder in the same run: a shown skin whose COLUMN holds a collection of
// rows (a TEXT and a TEXT_EDIT_BOX bound to the item's own STRING) goes from
// 0 to 100 items, timed until the server has drawn them; GTK builds the same
// 100 rows (a GtkBox with a GtkLabel and a GtkEntry each) from a .ui text and
// shows them with gtk_widget_show_all, timed the same way. Aim: within 3x of
// GTK. Needs DISPLAY (Xvfb); without one the benchmarks skip.

#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/surface/CairoGdi.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinCollection.h"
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

constexpr int kItems = 100;

const char* const kSkin =
    "<SKIN background_color='#1E1E1E' text_color='#E0E0E0'><COLUMN spacing='2'>"
    "<COLLECTION id='c' count='0'><ROW spacing='4'><STRING id='$item_id$.s' default='Text $item_index$'/>"
    "<TEXT value='Item $item_index$' width='80'/><TEXT_EDIT_BOX string_id='$item_id$.s' width='200' height='20'/>"
    "</ROW></COLLECTION></COLUMN></SKIN>";

std::string GtkText()
{
    std::string text = "<interface><object class='GtkWindow' id='top'><property name='default-width'>600"
                       "</property><property name='default-height'>2300</property><child>"
                       "<object class='GtkBox'><property name='orientation'>vertical</property>"
                       "<property name='spacing'>2</property>";
    for (int i = 0; i < kItems; ++i)
    {
        const std::string n = std::to_string(i);
        text += "<child><object class='GtkBox'><property name='spacing'>4</property>"
                "<child><object class='GtkLabel'><property name='label'>Item " +
                n +
                "</property></object></child>"
                "<child><object class='GtkEntry'><property name='text'>Text " +
                n + "</property><property name='width-chars'>20</property></object></child></object></child>";
    }
    return text + "</object></child></object></interface>";
}

struct SShownSkin
{
    Bench::CBenchTopWindow window;
    CGUISkinWidget widget;

    Core::ICount* Show()
    {
        window.SetSize({600, 2300});
        if (!window.Create(WinUi::HWND(nullptr)))
            return nullptr;
        GUI::CWidgetBase* host = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        widget.SetSize({600, 2300});
        if (host == nullptr || !widget.Create(*host) || !widget.LoadSkinText(kSkin, nullptr, 1.0))
            return nullptr;
        window.SetVisible(true);
        return Runtime::GetInterfaceAs<ICollection>(widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c"));
    }
    ~SShownSkin()
    {
        widget.UnloadSkin();
        widget.DestroyNative();
        window.DestroyNative();
    }
};

void HundredItemsBuildAndFirstPaint_Skin(benchmark::State& state)
{
    if (!Bench::UseX11Display(state))
        return;
    Display* peer = XOpenDisplay(nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto shown = std::make_unique<SShownSkin>();
        Core::ICount* count = shown->Show();
        if (count == nullptr)
        {
            state.SkipWithError("the skin did not load");
            break;
        }
        Bench::PumpLayer();
        XSync(peer, False);
        state.ResumeTiming();

        count->SetCount(kItems);
        Bench::PumpLayer();
        // Drawn once the server has handled the frame: a round trip on a second
        // connection comes back after it.
        XSync(peer, False);

        state.PauseTiming();
        // Every item was made whole: the last one's string is in the model.
        if (shown->widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c[99].s") == nullptr)
        {
            state.SkipWithError("the items were not made");
            break;
        }
        shown.reset();
        Bench::PumpLayer();
        state.ResumeTiming();
    }
    XCloseDisplay(peer);
}
BENCHMARK(HundredItemsBuildAndFirstPaint_Skin)->Unit(benchmark::kMillisecond);

void HundredItemsBuildAndFirstPaint_GtkBuilder(benchmark::State& state)
{
    if (!Bench::UseGtk(state))
        return;
    const std::string text = GtkText();
    for (auto _ : state)
        Bench::GtkBuildShowAndDraw(state, text);
}
BENCHMARK(HundredItemsBuildAndFirstPaint_GtkBuilder)->Unit(benchmark::kMillisecond);

} // namespace
