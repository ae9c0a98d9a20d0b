// A full frame of a 1000x700 window with 200 child widgets: every child paints its
// face into the back buffer and the frame is presented on the X server (timed until
// the server has done it). Once with the layer's own child windows filling their
// faces, once with the framework's window and native widgets drawing their faces
// through draw surfaces; GTK draws the same 200 faces with cairo in one window beside
// them. Needs an X server (DISPLAY, e.g. Xvfb); without one the benchmarks skip.
//
// Each benchmark's own CPU time is its thread's; the counters give the CPU of a frame
// on both sides of the connection: client_ms (this whole process), server_ms (the X
// server serving DISPLAY: BENCH_XSERVER_PID, else the pid in its /tmp/.X<n>-lock file)
// and total_ms, their sum, the figure to compare. GTK draws with cairo's Xlib surfaces,
// so most of its pixel work is the server's; GDK_RENDERING=image in the environment
// makes it draw client side and ship the pixels, as the layer does (a cross-check:
// run the GTK benchmark once with it).

#include "bench/common/BenchXServerCpu.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "gui/core/native/Widget.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"

#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

// After the layer and GTK: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::WinUi;

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr int kColumns = 20;
constexpr int kRows = 10; // 200 children of 50x70, each with a 2-pixel gap
// Long enough for the server's CPU, read in 10 ms ticks, to be a few per cent exact.
constexpr double kMinSeconds = 3.0;

LRESULT FaceProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    LONG_PTR id = GetWindowLongPtrA(window, GWLP_ID);
    HBRUSH face = CreateSolidBrush(Orvel::WinGdi::RGB(40 + int(id % 200), 90, 160));
    FillRect(dc, &client, face);
    DeleteObject(face);
    EndPaint(window, &paint);
    return 0;
}

bool HaveDisplay(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return false;
    }
    return true;
}

void BM_LayerPaintAndPresent(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    std::string error;
    if (!UseX11Backend(&error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    WNDCLASSEXA face;
    face.lpfnWndProc = FaceProcedure;
    face.lpszClassName = "BenchFace";
    face.hbrBackground = CreateSolidBrush(Orvel::WinGdi::RGB(30, 30, 30));
    RegisterClassExA(&face);
    HWND top = CreateWindowExA(0, "BenchFace", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
    for (int i = 0; i < kColumns * kRows; ++i)
        CreateWindowExA(0, "BenchFace", "", WS_CHILD | WS_VISIBLE, (i % kColumns) * 50 + 1,
                        (i / kColumns) * 70 + 1, 48, 68, top, reinterpret_cast<HMENU>(LONG_PTR(i + 1)),
                        nullptr, nullptr);
    Testing::PumpUntilIdle(LayerNowMs() + 1000);
    Display* peer = XOpenDisplay(nullptr);
    Orvel::Bench::CFrameCpu cpu;
    cpu.Start();
    for (auto _ : state)
    {
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Testing::PumpUntilIdle(LayerNowMs() + 1000);
        // The frame counts once the server has drawn it: a round trip on a second
        // connection comes back after the server handled the first one's requests.
        XSync(peer, False);
    }
    cpu.Report(state);
    XCloseDisplay(peer);
    DestroyWindow(top);
    Testing::PumpUntilIdle(LayerNowMs() + 1000);
}
BENCHMARK(BM_LayerPaintAndPresent)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

// A plain face drawn through the drawing interfaces.
class CFace : public Orvel::Graphics::I2DGraphics
{
public:
    explicit CFace(int id) : m_id(id) {}
    void Draw(Orvel::Graphics::IDrawSurface& surface) override
    {
        surface.GetSource().SetRGB((40 + m_id % 200) / 255.0, 90 / 255.0, 160 / 255.0);
        surface.GetPath().Rectangle(0, 0, m_size.width, m_size.height);
        surface.FillPath();
    }
    bool HitTest(const Orvel::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    Orvel::Core::C2DSize GetSize() const override { return m_size; }
    Orvel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_changed; }
    void SetSize(const Orvel::Core::C2DSize& size) override { m_size = size; }
    I2DDrawer& GetDrawer() override { return *this; }
    bool HasAlpha() override { return false; }
    void ExcludeOpaqueArea(Orvel::Graphics::IDrawSurface&, const Orvel::Core::C2DPoint&,
                           const Orvel::Core::C2DRectangle&) override
    {
    }
    void SetScale(double) override {}

private:
    int m_id;
    Orvel::Core::C2DSize m_size;
    mutable Orvel::Core::CEventProvider m_changed;
};

class CFaceWidget : public Orvel::GUI::CWidget
{
public:
    explicit CFaceWidget(int id) : m_face(id) {}
    bool CreateNative(const Orvel::GUI::IWidget& parent) override
    {
        return CreateGenericChildWindowIn(parent, false, false, 0);
    }
    Orvel::Graphics::I2DGraphics* GetDrawSurface() override { return &m_face; }

private:
    CFace m_face;
};

class CBenchWindow : public Orvel::GUI::CWindow
{
public:
    bool CreateStep(HWND owner) override
    {
        return CreateNative(owner, Orvel::GUI::kWindowCustomBackground | Orvel::GUI::kWindowNoBorder);
    }
};

void BM_WidgetsPaintAndPresent(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    std::string error;
    if (!UseX11Backend(&error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        CBenchWindow window;
        window.SetSize({kWidth, kHeight});
        window.SetBackgroundColour({30, 30, 30});
        window.Create(HWND(nullptr));
        Orvel::GUI::CWidgetBase* host = Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        std::vector<std::unique_ptr<CFaceWidget>> faces;
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            faces.push_back(std::make_unique<CFaceWidget>(i + 1));
            faces.back()->SetPosition({(i % kColumns) * 50 + 1, (i / kColumns) * 70 + 1});
            faces.back()->SetSize({48, 68});
            faces.back()->Create(*host);
        }
        Testing::PumpUntilIdle(LayerNowMs() + 1000);
        Display* peer = XOpenDisplay(nullptr);
        Orvel::Bench::CFrameCpu cpu;
        cpu.Start();
        for (auto _ : state)
        {
            RedrawWindow(window.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            Testing::PumpUntilIdle(LayerNowMs() + 1000);
            XSync(peer, False);
        }
        cpu.Report(state);
        XCloseDisplay(peer);
        faces.clear();
    }
    Testing::PumpUntilIdle(LayerNowMs() + 1000);
}
BENCHMARK(BM_WidgetsPaintAndPresent)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

int g_gtkDraws = 0;

gboolean DrawFaces(GtkWidget*, cairo_t* cr, gpointer)
{
    cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 30 / 255.0);
    cairo_paint(cr);
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        cairo_set_source_rgb(cr, (40 + (i + 1) % 200) / 255.0, 90 / 255.0, 160 / 255.0);
        cairo_rectangle(cr, (i % kColumns) * 50 + 1, (i / kColumns) * 70 + 1, 48, 68);
        cairo_fill(cr);
    }
    ++g_gtkDraws;
    return TRUE;
}

void BM_GtkCairoPaintAndPresent(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    if (!gtk_init_check(nullptr, nullptr))
    {
        state.SkipWithError("GTK did not open the display");
        return;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    GtkWidget* area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(DrawFaces), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show_all(window);
    while (g_gtkDraws == 0)
        gtk_main_iteration();
    Orvel::Bench::CFrameCpu cpu;
    cpu.Start();
    for (auto _ : state)
    {
        int before = g_gtkDraws;
        gtk_widget_queue_draw(area);
        while (g_gtkDraws == before)
            gtk_main_iteration();
        gdk_display_sync(gdk_display_get_default());
    }
    cpu.Report(state);
    gtk_widget_destroy(window);
    while (gtk_events_pending())
        gtk_main_iteration();
}
BENCHMARK(BM_GtkCairoPaintAndPresent)->Unit(benchmark::kMillisecond)->MinTime(kMinSeconds);

} // namespace
