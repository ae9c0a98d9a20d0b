// The image and linear meters beside GTK 3, in one run:
// - meters: 100 image meters (101-frame strips of 20 x 20) and 100 linear meters (track
//   10 x 100, thumb 20 x 5) in one host window on the layer's memory backend, each
//   following its own parameter; every step sets all 200 values (a value change, the
//   widgets' invalidation) and paints the window's back buffer; 500 steps are 10 s of
//   updates at 50 Hz. The redraw requests of every step are checked against the
//   smallest possible ones: no more than one frame per image meter, and no more than the
//   old and new thumb rectangles plus the changed strip of the track per linear meter.
// - GTK: 200 GtkLevelBar in one window under Xvfb, every step setting all 200 values and
//   painting the window.
// Both report the process's CPU time per 10 s of updates as a share of one core
// ("core_percent"). Aims: under 5 % and not above GTK. GTK needs an X display (Xvfb):
// without DISPLAY its benchmark skips.

#include "bench/common/BenchTiming.h"

#include "gui/controls/params/ParamMeters.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageResources.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DRectangle;
using Orvel::DataModel::GUIWidgets::CGUIImageParamLinearMeter;
using Orvel::DataModel::GUIWidgets::CGUIImageParamMeter;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;

constexpr int kMetersOfEachKind = 100;
constexpr int kSteps = 500; // 10 s at 50 Hz
constexpr double kSeconds = 10.0;
constexpr int kFrames = 101;
constexpr int kFrame = 20;
constexpr int kTrackWidth = 10, kTrackLength = 100, kThumbLength = 5, kThumbWidth = 20;

Orvel::Graphics::ISharedImageResource* MakeImage(int width, int height, std::uint32_t (*colour)(int, int))
{
    auto* bitmap = new Orvel::Graphics::CDIBBitmap({width, height}, 32);
    auto* words = static_cast<std::uint32_t*>(bitmap->GetBits());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colour(x, y);
    return new Orvel::Graphics::CSharedBitmapResource(bitmap, 1.0, false, nullptr, "bench");
}

// A meter's value at a step: slow waves of different phases, as levels move.
double ValueAt(int meter, int step)
{
    return 0.5 + 0.45 * std::sin(0.07 * step + 0.37 * meter);
}

class CBenchWindow : public CWindow
{
public:
    bool CreateStep(Orvel::WinUi::HWND owner) override
    {
        return CreateNative(owner, kWindowOverlapped | kWindowCustomBackground);
    }
};

// Sums the area a graphics asks to redraw.
struct SRedrawArea
{
    explicit SRedrawArea(Orvel::Graphics::C2DGraphicsBase& graphics) : graphics(graphics)
    {
        graphics.GetRedrawEvent().AddListener(&command);
    }
    ~SRedrawArea() { graphics.GetRedrawEvent().Disconnect(&command); }
    void OnRedraw(const C2DRectangle& r) { area += double(r.width) * double(r.height); }

    Orvel::Graphics::C2DGraphicsBase& graphics;
    double area = 0.0;
    Orvel::Core::TArgCommand<SRedrawArea, const C2DRectangle&> command{this, &SRedrawArea::OnRedraw};
};

void BM_ImageAndLinearMeters50Hz(benchmark::State& state)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    CBenchWindow window;
    window.SetSize({1000, 700});
    window.Create(Orvel::WinUi::HWND(nullptr));
    LightWidgets::CGraphicsLightWidget root(new Orvel::Graphics::C2DEmptyGraphics(false, true), true);
    root.SetSize({1000, 700});

    std::vector<std::unique_ptr<CCaptureParam>> params;
    std::vector<std::unique_ptr<CGUIImageParamMeter>> images;
    std::vector<std::unique_ptr<CGUIImageParamLinearMeter>> linears;
    std::vector<std::unique_ptr<SRedrawArea>> imageAreas, linearAreas;
    // Each catalog takes its images.
    auto strip = [] { return MakeImage(kFrame, kFrame * kFrames, [](int, int y) { return 0xFF000000u | std::uint32_t(y / kFrame); }); };
    auto unselected = [] { return MakeImage(kTrackWidth, kTrackLength, [](int, int) { return 0xFF202020u; }); };
    auto selected = [] { return MakeImage(kTrackWidth, kTrackLength, [](int, int) { return 0xFF20A020u; }); };
    auto thumb = [] { return MakeImage(kThumbWidth, kThumbLength, [](int, int) { return 0xFFE0E0E0u; }); };
    for (int i = 0; i < 2 * kMetersOfEachKind; ++i)
    {
        params.push_back(std::make_unique<CCaptureParam>());
        params.back()->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.0, "Level"));
        params.back()->SetValue(ValueAt(i, 0));
    }
    for (int i = 0; i < kMetersOfEachKind; ++i)
    {
        auto image = std::make_unique<CGUIImageParamMeter>(params[std::size_t(i)].get());
        auto& graphics = image->GetMeterGraphics();
        graphics.SetImagesCount(kFrames);
        graphics.SetImageStripImage(1, strip(), nullptr);
        graphics.SizeImageStripGraphicsToFrame();
        image->SetPosition({(i % 25) * 24, (i / 25) * 24});
        root.AddChild(image.get(), 0, nullptr);
        imageAreas.push_back(std::make_unique<SRedrawArea>(graphics));
        images.push_back(std::move(image));

        auto linear = std::make_unique<CGUIImageParamLinearMeter>(params[std::size_t(kMetersOfEachKind + i)].get());
        auto& bar = linear->GetMeterGraphics();
        bar.GetTrack().GetUnselectedImages().SetImage(1, unselected(), nullptr);
        bar.GetTrack().GetSelectedImages().SetImage(1, selected(), nullptr);
        bar.GetThumb().GetCatalog().SetImage(1, thumb(), nullptr);
        bar.GetTrack().UpdateSize();
        bar.GetThumb().UpdateSize();
        bar.SetSize(bar.GetNaturalSize());
        linear->SetPosition({(i % 25) * 24 + 400, 120 + (i / 25) * 110});
        root.AddChild(linear.get(), 0, nullptr);
        linearAreas.push_back(std::make_unique<SRedrawArea>(bar));
        linears.push_back(std::move(linear));
    }
    CLightWidgetAdapter host(&root, false);
    host.Create(*GetOrCreateWidgetAdapter(window.GetHandle()));
    Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000);

    // The smallest redraw of a linear meter: both thumbs and the strip between the fills.
    const double travel = kTrackLength - 1.0;
    double cpu = 0.0;
    int excessive = 0;
    const int presentsBefore = Orvel::WinUi::Testing::GetPresentCount(window.GetHandle());
    int step = 0; // runs on over the iterations, so that each step moves the values a little
    for (auto _ : state)
    {
        const double start = Orvel::Bench::ProcessCpuSeconds();
        for (int n = 0; n < kSteps; ++n)
        {
            ++step;
            for (auto& area : imageAreas)
                area->area = 0.0;
            for (auto& area : linearAreas)
                area->area = 0.0;
            for (int i = 0; i < 2 * kMetersOfEachKind; ++i)
                params[std::size_t(i)]->SetValue(ValueAt(i, step));
            Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 2000);
            for (const auto& area : imageAreas)
                excessive += area->area > kFrame * kFrame ? 1 : 0;
            for (int i = 0; i < kMetersOfEachKind; ++i)
            {
                const double moved =
                    std::fabs(ValueAt(kMetersOfEachKind + i, step) - ValueAt(kMetersOfEachKind + i, step - 1));
                const double strip = kTrackWidth * (std::ceil(moved * travel) + 2.0);
                const double thumbs = 2.0 * (kThumbWidth + 1) * (kThumbLength + 1);
                excessive += linearAreas[std::size_t(i)]->area > strip + thumbs ? 1 : 0;
            }
        }
        cpu += Orvel::Bench::ProcessCpuSeconds() - start;
    }
    const int presents = Orvel::WinUi::Testing::GetPresentCount(window.GetHandle()) - presentsBefore;
    state.counters["core_percent"] = 100.0 * cpu / (kSeconds * double(state.iterations()));
    state.counters["presents"] = presents;
    state.counters["excessive_redraws"] = excessive;
    root.RemoveAllChildren();
    if (excessive != 0)
        state.SkipWithError("a meter asked for more than the thumbs and the changed strip");
}
BENCHMARK(BM_ImageAndLinearMeters50Hz)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GtkLevelBars50Hz(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !gtk_init_check(nullptr, nullptr))
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* grid = gtk_grid_new();
    std::vector<GtkWidget*> bars;
    for (int i = 0; i < 2 * kMetersOfEachKind; ++i)
    {
        GtkWidget* bar = gtk_level_bar_new_for_interval(0.0, 1.0);
        // The theme's offsets would add blocks of their own: a plain filled bar.
        gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(bar), GTK_LEVEL_BAR_OFFSET_LOW);
        gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(bar), GTK_LEVEL_BAR_OFFSET_HIGH);
        gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(bar), GTK_LEVEL_BAR_OFFSET_FULL);
        gtk_orientable_set_orientation(GTK_ORIENTABLE(bar), GTK_ORIENTATION_VERTICAL);
        gtk_level_bar_set_inverted(GTK_LEVEL_BAR(bar), TRUE);
        gtk_level_bar_set_value(GTK_LEVEL_BAR(bar), ValueAt(i, 0));
        gtk_widget_set_size_request(bar, kTrackWidth, kTrackLength);
        gtk_grid_attach(GTK_GRID(grid), bar, i % 25, i / 25, 1, 1);
        bars.push_back(bar);
    }
    gtk_container_add(GTK_CONTAINER(window), grid);
    gtk_widget_show_all(window);
    while (gtk_events_pending())
        gtk_main_iteration();
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    double cpu = 0.0;
    for (auto _ : state)
    {
        const double start = Orvel::Bench::ProcessCpuSeconds();
        for (int step = 1; step <= kSteps; ++step)
        {
            for (int i = 0; i < 2 * kMetersOfEachKind; ++i)
                gtk_level_bar_set_value(GTK_LEVEL_BAR(bars[std::size_t(i)]), ValueAt(i, step));
            // Paints now what the new values invalidated, as a frame of the clock would.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gdk_window_process_updates(gdkWindow, TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
            while (gtk_events_pending())
                gtk_main_iteration();
        }
        cpu += Orvel::Bench::ProcessCpuSeconds() - start;
    }
    state.counters["core_percent"] = 100.0 * cpu / (kSeconds * double(state.iterations()));
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration();
}
BENCHMARK(BM_GtkLevelBars50Hz)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
