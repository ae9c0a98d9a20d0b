// One frame of a 3-D view on Xvfb with Mesa's llvmpipe: a 128 x 128 colour surface, the
// grid of three axes and XY curves of 1024 samples, drawn, swapped and shown by the
// server (aim: 16 ms or less), once with the view's usual 4-sample multisampling and
// once without (the argument is the samples cap). Beside it, in the same run, the frame rate of glxgears
// (mesa-utils) on the same display, as the machine's yardstick for software GL.
//
//   DISPLAY=:n build/bench/GL3DFrameBench

#include "bench/common/BenchProcesses.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/opengl/3DColorSurface.h"
#include "gui/opengl/3DGrid.h"
#include "gui/opengl/3DXYZCurves.h"
#include "gui/opengl/GLXConnection.h"
#include "gui/opengl/GUI3DObjectViewer.h"
#include "gui/win32/windows/Window.h"
#include "math/functions/Function.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>

// After the layer: Xlib's macros would clash with its names.
#include <X11/Xlib.h>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::DataModel::Objects::CCaptureCurve;
using Orvel::DataModel::Objects::CCaptureSurface;
using Orvel::DataModel::Objects::CParamInfo;

// Height field for the mesh. The two waves multiply to at most 1 in size, so the result stays
// within 0.1 to 0.9, inside the 0 to 1 range given for z.
class CBenchSurfaceFunction : public virtual Math::IBinaryFunction
{
public:
    double Evaluate(double x, double y) const override
    {
        return 0.5 + 0.4 * std::sin(6.0 * x) * std::cos(5.0 * y);
    }
    IBinaryFunction* Clone() const override { return new CBenchSurfaceFunction(*this); }
    const char* GetTypeId() const override { return "{5B1E7A10-0000-4000-8000-00000000B3D1}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

// Gives the two curves different shapes from one formula. Values stay within 0.05 and 0.95, inside
// the 0 to 1 range of y.
class CBenchCurveFunction : public virtual Math::IFunction
{
public:
    explicit CBenchCurveFunction(double phase) : m_phase(phase) {}
    double Evaluate(double x) const override { return 0.5 + 0.45 * std::sin(12.0 * x + m_phase); }
    IFunction* Clone() const override { return new CBenchCurveFunction(*this); }
    const char* GetTypeId() const override { return "{5B1E7A10-0000-4000-8000-00000000B3D2}"; }
    // Nothing is written and nothing is read back, so only Clone carries m_phase over to another
    // object.
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }

private:
    double m_phase;
};

class CBenchGLWindow : public GUI::CWindow
{
public:
    bool CreateStep(WinUi::HWND owner) override
    {
        return CreateNative(owner, GUI::kWindowCustomBackground | GUI::kWindowNoBorder);
    }
};

void PumpBenchLayer()
{
    // The argument is a point in time on the layer's clock, not a duration, hence now plus 2000
    // ms.
    WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000);
}

void BM_GL3DFrame(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    std::string error;
    // The tests run left to right: the pointer is checked before it is read, and the X11 backend
    // is asked for only when DISPLAY names something.
    if (display == nullptr || *display == '\0' || !WinUi::UseX11Backend(&error))
    {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY)");
        return;
    }
    CCaptureSurface surface;
    DataModel::Objects::CSurfaceInfo info("Surface", "");
    info.SetXInfo(CParamInfo(2, 0.0, 1.0, 0.0, "x"));
    info.SetYInfo(CParamInfo(2, 0.0, 1.0, 0.0, "y"));
    info.SetZInfo(CParamInfo(2, 0.0, 1.0, 0.0, "z"));
    surface.GetWritableInfo().CopyFrom(info);
    surface.SetValue(CBenchSurfaceFunction());
    CCaptureCurve curves[2];
    for (int i = 0; i < 2; ++i)
    {
        curves[i].GetWritableInfo().CopyFrom(DataModel::Objects::CCurveInfo(
            "Curve", "", CParamInfo(2, 0.0, 1.0, 0.0, "x"), CParamInfo(2, 0.0, 1.0, 0.5, "y"), nullptr));
        // Phases 0 and 1.3 keep the two curves apart: at x = 0 they give 0.5 and about 0.93. The
        // function object is a temporary that ends with this statement.
        curves[i].SetValue(CBenchCurveFunction(i * 1.3));
    }
    // The scene objects below are given the addresses of surface, curves and axis. All of these
    // are declared before the view, so they are destroyed after it, on the early returns too.
    CParamInfo axis(2, 0.0, 1.0, 0.0, "axis");

    auto* root = new GUI::OpenGL::C3DCompositeObject;
    auto* mesh = new C3DColorSurface(&surface);
    mesh->GetSurfaceViewer().GetXConfig().SetPositionsCount(128);
    mesh->GetSurfaceViewer().GetYConfig().SetPositionsCount(128);
    mesh->SetLowColor({0, 40, 200});
    mesh->SetHighColor({250, 60, 0});
    root->AddChild(mesh, nullptr);
    root->AddChild(new C3DGrid(&axis, &axis, &axis), nullptr);
    auto* xy = new C3DXYZCurves(&curves[0], &curves[1]);
    xy->SetColor({255, 255, 0});
    xy->SetPositionsCount(1024);
    root->AddChild(xy, nullptr);

    // The cap is set on the class, not on one view, and outlasts this run. So each run sets its
    // own value, 4 or 0, before its view exists.
    GUI::OpenGL::COpenGLWidgetBase::SetMultisampleCap(int(state.range(0)));
    CBenchGLWindow window;
    window.SetSize({512, 512});
    window.SetPosition({50, 50});
    auto view = std::make_unique<GUI::OpenGL::CGUI3DObjectViewer>(root);
    if (!window.Create(WinUi::HWND(nullptr)))
    {
        state.SkipWithError("the window could not be made");
        return;
    }
    view->SetSize({512, 512});
    view->SetDefaultTranslationX(-0.5f);
    view->SetDefaultTranslationY(-0.5f);
    view->SetDefaultTranslationZ(-2.5f);
    view->SetDefaultRotationX(-60.0f);
    view->SetDefaultRotationZ(30.0f);
    // Comes after the five defaults, since it is the step that returns the view to them.
    view->ResetViewpoint();
    // The adapter is looked up by the window's native handle, so the window must have been created
    // first.
    if (!view->Create(*GUI::GetOrCreateWidgetAdapter(window.GetHandle())))
    {
        state.SkipWithError("the GL view could not be made");
        return;
    }
    window.SetVisible(true);
    // The vendor text stays empty until a context has been current. Each round asks for a paint
    // and pumps, and the loop ends at the first vendor text, a missing context or 50 rounds.
    for (int i = 0; i < 50 && view->GetRenderingContext() != nullptr && view->GetVendor().empty(); ++i)
    {
        view->Invalidate();
        PumpBenchLayer();
    }
    if (view->GetVendor().empty())
    {
        state.SkipWithError("no GL context was made current (is the display's GLX working?)");
        return;
    }
    // XSync waits only for requests sent on the connection it is given, so this has to be the
    // connection GL draws through.
    auto* glDisplay = static_cast<Display*>(GUI::OpenGL::GetGLDisplay());
    for (auto _ : state)
    {
        // A small turn each frame, so that nothing is cached between frames.
        view->SetRotationZ(view->GetRotationZ() + 0.5f);
        // Paints inside the timed iteration. The loop never pumps the queue, so a paint left for
        // later would not be measured.
        WinUi::UpdateWindow(view->GetNativeHandle());
        // The frame is done once the server has the swapped image.
        XSync(glDisplay, False);
    }
    // Reports the sample count of the view itself, which need not equal the cap. Both this and the
    // renderer name must be read before the view is reset.
    state.counters["samples"] = view->GetSamples();
    state.SetLabel(view->GetRenderer());
    // The view goes first, while its parent window still exists. The last pump handles what the
    // teardown queued before the next run starts.
    view.reset();
    window.DestroyNative();
    PumpBenchLayer();
}
// Real time is used because the X server works in another process, whose effort this thread's CPU
// time would not show.
BENCHMARK(BM_GL3DFrame)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// glxgears' own count over its first five seconds on the same display.
void BM_GlxGearsSameDisplay(benchmark::State& state)
{
    const std::string output = "/tmp/orvel-glxgears-" + std::to_string(getpid()) + ".txt";
    double fps = 0.0;
    for (auto _ : state)
    {
        const pid_t gears = Bench::Spawn({"glxgears"}, output.c_str());
        if (gears <= 0)
        {
            state.SkipWithError("glxgears (mesa-utils) is not installed");
            return;
        }
        // glxgears reports about every five seconds, so 5.6 s leaves room for the first report but
        // not for a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(5600));
        Bench::Finish(gears);
    }
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(output.c_str());
    std::smatch match;
    // For a line such as "1500 frames in 5.0 seconds = 300.000 FPS" the group holds 300.000, which
    // becomes 3.33 ms per frame below. The first match wins.
    if (std::regex_search(text, match, std::regex(R"(=\s*([0-9.]+)\s*FPS)")))
        fps = std::stod(match[1].str());
    // Also catches an unreadable or empty output file, and keeps zero out of the division below.
    if (fps <= 0.0)
    {
        state.SkipWithError("glxgears printed no frame rate");
        return;
    }
    state.counters["glxgears_fps"] = fps;
    state.counters["glxgears_ms_per_frame"] = 1000.0 / fps;
}
// One iteration is enough: the timed value is mostly the fixed sleep, and the result is in the
// counters.
BENCHMARK(BM_GlxGearsSameDisplay)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
