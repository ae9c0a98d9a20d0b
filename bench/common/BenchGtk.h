#pragma once

// What the benchmarks that measure GTK 3 beside the framework share: GTK opened once
// on the display (with an optional style sheet), its queue run dry, and a GtkBuilder
// tree built, shown and drawn, then destroyed outside the timing.

#include "graphics/surface/CairoGdi.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>

namespace Orvel::Bench
{

// False, with the benchmark skipped, when GTK cannot open the display. The style
// sheet of the first call is applied to the whole screen.
inline bool UseGtk(benchmark::State& state, const char* css = nullptr)
{
    static const bool ready = [css]
    {
        if (!gtk_init_check(nullptr, nullptr))
            return false;
        // GTK keeps cairo's fonts until the end: the framework must not reset them
        // at exit underneath it.
        Graphics::KeepCairoStaticsAtExit();
        if (css != nullptr)
        {
            GtkCssProvider* provider = gtk_css_provider_new();
            gtk_css_provider_load_from_data(provider, css, -1, nullptr);
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        return true;
    }();
    if (!ready)
        state.SkipWithError("GTK cannot open the display");
    return ready;
}

inline void PumpGtk()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// One timed iteration: builds the tree of `uiText` (its window's id is "top"), shows
// it and waits until the server has drawn it; the teardown is not timed.
inline void GtkBuildShowAndDraw(benchmark::State& state, const std::string& uiText)
{
    GtkBuilder* builder = gtk_builder_new_from_string(uiText.c_str(), -1);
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

// The widget's own input window, the one whose events GTK gives the widget.
inline GdkWindow* WidgetInputWindow(GtkWidget* widget)
{
    for (GList* child = gdk_window_peek_children(gtk_widget_get_window(widget)); child != nullptr;
         child = child->next)
    {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
        if (owner == widget)
            return GDK_WINDOW(child->data);
    }
    return gtk_widget_get_window(widget);
}

// A synthesised left-button press, release or drag motion at (x, y) of `window`.
inline GdkEvent* MakePointerEvent(GdkEventType type, GdkWindow* window, GdkDevice* device, double x, double y)
{
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY)
    {
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.x = x;
        event->motion.y = y;
        event->motion.state = GDK_BUTTON1_MASK;
        event->motion.time = GDK_CURRENT_TIME;
    }
    else
    {
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.x = x;
        event->button.y = y;
        event->button.button = 1;
        event->button.time = GDK_CURRENT_TIME;
        event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    }
    gdk_event_set_device(event, device);
    return event;
}

} // namespace Orvel::Bench
