// The image knob beside GTK 3, in one run:
// - motion: 10,000 drag events on a knob of 128 frames, each taken to a new position of
//   the parameter, the frame and the invalidation of the host window (the paint is not
//   run), beside a GtkScale of the same travel handling the same synthetic motion
//   events (a button press, then motion events with button 1 held, dispatched through
//   gtk_main_do_event to the scale's own event window). Aim: the knob not slower than
//   GtkScale and within 5 us per event.
// - frame paint: one 64 x 64 frame of a 128-frame strip painted by the film-strip drawer
//   onto a cairo image, beside cairo painting the same source rectangle of the same
//   strip. Aim: within 1.5 times cairo's time.
// The knob lives on the layer's memory backend; GTK needs an X display (Xvfb): without
// DISPLAY its benchmark skips.

#include "gui/controls/params/ImageParamKnob.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/drawers/FilmStripDrawer.h"
#include "graphics/resources/ImageResources.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
// After the layer: GLib's TRUE and FALSE would clash with its names.
#include "bench/common/BenchGtk.h"
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::DataModel::GUIWidgets::CGUIImageParamKnob;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;

constexpr int kEvents = 10000;
constexpr int kFrames = 128;
constexpr int kFrame = 64;
constexpr int kTravel = 60; // pixels over the whole range, the knob's default

// A strip of flat frames, as premultiplied ARGB words.
Orvel::Graphics::CDIBBitmap* MakeStripBitmap()
{
    auto* bitmap = new Orvel::Graphics::CDIBBitmap({kFrame, kFrame * kFrames}, 32);
    auto* words = static_cast<std::uint32_t*>(bitmap->GetBits());
    for (int y = 0; y < kFrame * kFrames; ++y)
        for (int x = 0; x < kFrame; ++x)
            words[std::size_t(y) * kFrame + std::size_t(x)] = 0xFF000000u | std::uint32_t(y / kFrame) << 8 | 0x40u;
    return bitmap;
}

class CDragEvent : public virtual IMouseEvent
{
public:
    INativeEvent* GetNativeEvent() override { return nullptr; }
    C2DPoint GetPosition() override { return position; }
    bool IsModifierDown(int) override { return false; }
    bool IsButtonDown(int button) override { return button == 0; }
    bool IsAnyButtonDown() override { return true; }
    C2DPoint position;
};

class CBenchWindow : public CWindow
{
public:
    bool CreateStep(Orvel::WinUi::HWND owner) override
    {
        return CreateNative(owner, kWindowOverlapped | kWindowCustomBackground);
    }
};

void BM_KnobDragMotion(benchmark::State& state)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    CBenchWindow window;
    window.SetSize({200, 200});
    window.Create(Orvel::WinUi::HWND(nullptr));
    CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.0, "Drive"));
    CGUIImageParamKnob knob(&param, &window.GetTimerProvider());
    knob.GetKnobGraphics().SetImagesCount(kFrames);
    knob.GetKnobGraphics().SetImageStripImage(
        PushableWidget::kNormal, new Orvel::Graphics::CSharedBitmapResource(MakeStripBitmap(), 1.0, false, nullptr, "s"),
        nullptr);
    knob.GetKnobGraphics().SizeImageStripGraphicsToFrame();
    CLightWidgetAdapter host(&knob, false);
    host.Create(*GetOrCreateWidgetAdapter(window.GetHandle()));
    Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000);

    IMouseTarget& target = *knob.GetMouseTarget();
    CDragEvent event;
    event.position = {32, 60};
    target.OnLeftButtonDown(event);
    int changes = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kEvents; ++i)
        {
            // Up and down over the whole travel: every event moves the value.
            const int step = i % (2 * kTravel);
            event.position.y = 60 - (step < kTravel ? step : 2 * kTravel - step);
            const double before = param.GetValue();
            target.OnMouseDrag(event);
            changes += param.GetValue() != before ? 1 : 0;
        }
    }
    target.OnLeftButtonUp(event);
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["us_per_event"] = benchmark::Counter(
        double(state.iterations()) * kEvents * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (changes == 0)
        state.SkipWithError("the knob did not follow the drag");
}
BENCHMARK(BM_KnobDragMotion)->Unit(benchmark::kMillisecond);

void BM_GtkScaleDragMotion(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !gtk_init_check(nullptr, nullptr))
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_VERTICAL, 0.0, 1.0, 1.0 / (kFrames - 1));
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
    const double bottom = allocation.height - 10.0;

    GdkEvent* press = Orvel::Bench::MakePointerEvent(GDK_BUTTON_PRESS, input, pointer, x, bottom);
    gtk_main_do_event(press);
    gdk_event_free(press);
    GdkEvent* motion = Orvel::Bench::MakePointerEvent(GDK_MOTION_NOTIFY, input, pointer, x, bottom);
    int changes = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kEvents; ++i)
        {
            const int step = i % (2 * kTravel);
            motion->motion.y = bottom - (step < kTravel ? step : 2 * kTravel - step);
            const double before = gtk_range_get_value(GTK_RANGE(scale));
            gtk_main_do_event(motion);
            changes += gtk_range_get_value(GTK_RANGE(scale)) != before ? 1 : 0;
        }
    }
    gdk_event_free(motion);
    GdkEvent* release = Orvel::Bench::MakePointerEvent(GDK_BUTTON_RELEASE, input, pointer, x, bottom);
    gtk_main_do_event(release);
    gdk_event_free(release);
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["us_per_event"] = benchmark::Counter(
        double(state.iterations()) * kEvents * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["value_changes"] = changes;
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    if (changes == 0)
        state.SkipWithError("GtkScale did not follow the synthetic motion");
}
BENCHMARK(BM_GtkScaleDragMotion)->Unit(benchmark::kMillisecond);

void BM_FilmStripFramePaint(benchmark::State& state)
{
    Orvel::Graphics::CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetImageSlotCount(1);
    drawer.GetCatalog().SetImage(
        0, new Orvel::Graphics::CSharedBitmapResource(MakeStripBitmap(), 1.0, false, nullptr, "s"), nullptr);
    drawer.SetFramesCount(kFrames);
    drawer.UpdateSize();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrame, kFrame);
    cairo_t* cr = cairo_create(target);
    Orvel::Graphics::CairoDrawSurface surface(cr);
    int frame = 0;
    for (auto _ : state)
    {
        drawer.SetFrame(frame);
        frame = (frame + 37) % kFrames;
        drawer.Draw(surface);
        cairo_surface_flush(target);
    }
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[0]);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_FilmStripFramePaint);

void BM_CairoFramePaint(benchmark::State& state)
{
    std::unique_ptr<Orvel::Graphics::CDIBBitmap> bitmap(MakeStripBitmap());
    cairo_surface_t* strip = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bitmap->GetBits()),
                                                                 CAIRO_FORMAT_ARGB32, kFrame, kFrame * kFrames,
                                                                 kFrame * 4);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrame, kFrame);
    cairo_t* cr = cairo_create(target);
    int frame = 0;
    for (auto _ : state)
    {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, kFrame, kFrame);
        cairo_clip(cr);
        cairo_set_source_surface(cr, strip, 0, -double(frame) * kFrame);
        cairo_paint(cr);
        cairo_restore(cr);
        frame = (frame + 37) % kFrames;
        cairo_surface_flush(target);
    }
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target)[0]);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(strip);
}
BENCHMARK(BM_CairoFramePaint);

} // namespace
