// The plot widgets drawing into 32-bit bitmaps, beside their peers, in one run:
// - surface colour map: 400 x 300 at sample rate 1 of an analytic surface (aim 10 ms a
//   draw), beside gnuplot (gnuplot-nox) drawing the same pm3d map of 400 x 300 samples
//   to pngcairo, timed by hyperfine with gnuplot's start-up (a run that plots nothing)
//   subtracted ("gnuplot_map_ms"). Aim: the colour map no slower than gnuplot.
// - curve graph 1000 x 300 of an analytic curve (aim 0.5 ms), 100k samples in
//   high-density mode (aim 5 ms), and a 50 px partial redraw (about 5 % of a full one).
// - XY curves of 1024 points on 400 x 400, curve (aim 3 ms) and dots (aim 1 ms), beside
//   the same strokes and fill in raw cairo (the floor; aim: within 2x) and
//   cairo-perf-micro's stroke case (cairo-perf-utils; "stroke_ms" per stroke of its
//   64 px shape).
// - the curve graph's plot routines on their own: PlotDenseLine of 1e6 samples over 1000
//   columns (aim 10 ms; a 100 px repaint, a tenth of the width, aim 15 % of a full one),
//   with the analytic curve and with a cheap one (a parabola: the routine and the curve
//   binding's conversions without sin and cos); PlotLine of 1000 samples beside the same
//   polyline in raw cairo (BM_RawCairoPolyline; aim 1.2x).
// - curve-over-time colour map: one 50 ms tick at height 300 (aim 0.3 ms).
// gnuplot, hyperfine and cairo-perf-micro are run as processes; without them their
// figures are left out.

#include "bench/common/BenchProcesses.h"

#include "gui/plots/CurveGraph.h"
#include "gui/plots/CurveOverTimeColorMap.h"
#include "gui/plots/SurfaceColorMap.h"
#include "gui/plots/XYCurvesGraph.h"

#include "core/timers/PreciseCPUWatch.h"
#include "core/system/ProcessHeap.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "math/functions/Function.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using namespace Orvel;

// The programs' allocator setting (their start-up applies it), here before main.
const bool g_plotsBenchHeap = Core::ConfigureProcessHeap();

using namespace Orvel::DataModel::GUIWidgets;
using DataModel::Objects::CParamInfo;

class CBenchCurve : public virtual Math::IFunction
{
public:
    double Evaluate(double x) const override { return 0.5 + 0.4 * std::sin(x * 37.0) * std::cos(x * 5.0); }
    IFunction* Clone() const override { return new CBenchCurve(*this); }
    const char* GetTypeId() const override { return "{0A7C5E21-0000-4000-8000-00000000B076}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

// x ramps 0 to 1 (identity), for the XY graph's horizontal curve.
class CBenchRamp : public virtual Math::IFunction
{
public:
    double Evaluate(double x) const override { return x; }
    IFunction* Clone() const override { return new CBenchRamp(*this); }
    const char* GetTypeId() const override { return "{0A7C5E21-0000-4000-8000-00000000B077}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

// A parabola: as cheap a curve as the binding can sample.
class CBenchParabola : public virtual Math::IFunction
{
public:
    double Evaluate(double x) const override { return 0.1 + 3.2 * x * (1.0 - x); }
    IFunction* Clone() const override { return new CBenchParabola(*this); }
    const char* GetTypeId() const override { return "{0A7C5E21-0000-4000-8000-00000000B079}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

// The same function gnuplot plots below.
class CBenchSurface : public virtual Math::IBinaryFunction
{
public:
    double Evaluate(double x, double y) const override { return 0.5 + 0.5 * std::sin(6.0 * x) * std::cos(4.0 * y); }
    IBinaryFunction* Clone() const override { return new CBenchSurface(*this); }
    const char* GetTypeId() const override { return "{0A7C5E21-0000-4000-8000-00000000B078}"; }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
};

void DescribeBenchCurve(DataModel::Objects::CCaptureCurve& curve, const Math::IFunction& f)
{
    curve.GetWritableInfo().CopyFrom(DataModel::Objects::CCurveInfo(
        "Curve", "", CParamInfo(2, 0.0, 1.0, 0.0, "x"), CParamInfo(2, 0.0, 1.0, 0.0, "y"), nullptr));
    curve.SetValue(f);
}

struct SBenchCanvas
{
    SBenchCanvas(int width, int height) : bitmap(Core::C2DSize(width, height), 32)
    {
        surface.reset(bitmap.CreateDrawSurface());
    }
    Graphics::CDIBBitmap bitmap;
    std::unique_ptr<Graphics::IDrawSurface> surface;
};

void BM_SurfaceColorMap(benchmark::State& state)
{
    DataModel::Objects::CCaptureSurface surface;
    DataModel::Objects::CSurfaceInfo info("Surface", "");
    info.SetXInfo(CParamInfo(2, 0.0, 1.0, 0.0, "x"));
    info.SetYInfo(CParamInfo(2, 0.0, 1.0, 0.0, "y"));
    info.SetZInfo(CParamInfo(2, 0.0, 1.0, 0.0, "z"));
    surface.GetWritableInfo().CopyFrom(info);
    surface.SetValue(CBenchSurface());
    CGUISurfaceColorMap widget;
    widget.GetBinding().Connect(surface);
    widget.GetDrawer().SetLowColor({0, 0, 128});
    widget.GetDrawer().SetHighColor({255, 255, 0});
    widget.GetDrawer().SetSize({400, 300});
    SBenchCanvas canvas(400, 300);
    for (auto _ : state)
    {
        widget.GetDrawer().Draw(*canvas.surface);
        canvas.surface->Flush();
    }
    state.SetLabel("aim 10 ms");
}
BENCHMARK(BM_SurfaceColorMap)->Unit(benchmark::kMillisecond);

// The mean of a hyperfine command's runs in ms, from its JSON export; -1 on failure.
double HyperfineMeanMs(const std::string& command, const char* json)
{
    const pid_t child = Bench::Spawn({"hyperfine", "--warmup", "2", "--runs", "20", "--shell=none", "--export-json",
                                      json, command},
                                     "/dev/null");
    if (child <= 0)
        return -1.0;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    std::ifstream in(json);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::size_t at = s.find("\"mean\":");
    return at == std::string::npos ? -1.0 : std::stod(s.substr(at + 7)) * 1000.0;
}

void BM_GnuplotPm3dMap(benchmark::State& state)
{
    const std::string base = "/tmp/orvel-plotsbench-" + std::to_string(getpid());
    const std::string setup = "set terminal pngcairo size 400,300\nset output '/dev/null'\n";
    {
        std::ofstream full(base + "-map.gp");
        full << setup << "set view map\nset pm3d map\nset samples 400\nset isosamples 300\nunset colorbox\n"
             << "set palette defined (0 '#000080', 1 '#ffff00')\n"
             << "splot [0:1][0:1] 0.5 + 0.5 * sin(6 * x) * cos(4 * y) with pm3d notitle\n";
        std::ofstream empty(base + "-empty.gp");
        empty << setup;
    }
    double map = -1.0, startup = -1.0;
    for (auto _ : state)
    {
        map = HyperfineMeanMs("gnuplot " + base + "-map.gp", (base + "-map.json").c_str());
        startup = HyperfineMeanMs("gnuplot " + base + "-empty.gp", (base + "-empty.json").c_str());
        state.SetIterationTime(map > 0 && startup > 0 ? (map - startup) / 1000.0 : 0.0);
    }
    for (const char* suffix : {"-map.gp", "-empty.gp", "-map.json", "-empty.json"})
        std::remove((base + suffix).c_str());
    if (map < 0 || startup < 0)
    {
        state.SkipWithError("gnuplot or hyperfine did not run (packages gnuplot-nox, hyperfine)");
        return;
    }
    state.counters["gnuplot_run_ms"] = map;
    state.counters["gnuplot_startup_ms"] = startup;
    state.counters["gnuplot_map_ms"] = map - startup;
}
BENCHMARK(BM_GnuplotPm3dMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A curve graph of 1000 x 300; range(0) samples (0: one per pixel), range(1) the width
// of the redrawn strip (0: all), range(2) the anti-aliasing mode (1 none, 4 fast, 6 best).
void BM_CurveGraph(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve curve;
    DescribeBenchCurve(curve, CBenchCurve());
    CGUICurveViewer widget;
    widget.GetBinding().Connect(curve);
    CCurveGraphics& graphics = widget.GetCurveGraphics();
    graphics.SetSize({1000, 300});
    graphics.SetAntiAlias(state.range(2) != 1);
    graphics.SetAntiAliasMode(int(state.range(2)));
    if (state.range(0) > 0)
    {
        widget.GetBinding().GetXConfig().SetPositionsCount(int(state.range(0)));
        graphics.SetHighDensityMode(true);
    }
    SBenchCanvas canvas(1000, 300);
    if (state.range(1) > 0)
    {
        canvas.surface->GetPath().Rectangle(475, 0, double(state.range(1)), 300);
        canvas.surface->ClipWithPath();
        canvas.surface->GetPath().Clear();
    }
    for (auto _ : state)
    {
        graphics.Draw(*canvas.surface);
        canvas.surface->Flush();
    }
    state.SetLabel(g_plotsBenchHeap ? "programs' heap setting" : "heap setting refused");
}
BENCHMARK(BM_CurveGraph)
    ->ArgNames({"samples", "strip", "aa"})
    ->Args({0, 0, 6})
    ->Args({0, 0, 4})
    ->Args({0, 0, 1})
    ->Args({100000, 0, 6})
    ->Args({0, 50, 6})
    ->Unit(benchmark::kMicrosecond);

// The floor of the curve graph's full draw: the same 1000 points as one polyline stroked
// by raw cairo (anti-aliasing range(0)), and the cost of sampling them alone.
void BM_RawCairoPolyline(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 300);
    cairo_t* cr = cairo_create(target);
    const CBenchCurve f;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_antialias(cr, cairo_antialias_t(state.range(0)));
    for (auto _ : state)
    {
        cairo_new_path(cr);
        for (int i = 0; i < 1000; ++i)
            cairo_line_to(cr, i + 0.5, 299.5 - f.Evaluate(i / 999.0) * 299.0);
        cairo_stroke(cr);
        cairo_surface_flush(target);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_RawCairoPolyline)->ArgName("aa")->Arg(6)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CurveSamplingOnly(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve curve;
    DescribeBenchCurve(curve, CBenchCurve());
    DataModel::Controls::CCurveViewer binding(&curve);
    const int n = int(state.range(0));
    double sum = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            sum += binding.GetCurvePosition(i / double(n - 1), false);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveSamplingOnly)->ArgName("samples")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The surface as the curve graph's draw prepares it: the values' axis upwards from the
// bottom row, pixel centres on integer coordinates, a 1 px line, anti-aliasing `aa`.
void PrepareRoutineSurface(Graphics::IDrawSurface& surface, int height, int aa)
{
    surface.GetSource().SetRGB(0, 0, 0);
    surface.GetSettings().SetLineWidth(1.0);
    surface.GetSettings().SetAntialias(aa);
    surface.GetTransform().Translate(0.0, height);
    surface.GetTransform().Scale(1.0, -1.0);
    surface.GetTransform().Translate(0.5, 0.5);
}

// PlotDenseLine of 1e6 samples over 1000 x 300; range(0) the width of the repainted strip
// from column 450 (0: all), range(1) the curve (0 the analytic one, 1 the parabola).
void BM_PlotDenseLine(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve curve;
    if (state.range(1) == 0)
        DescribeBenchCurve(curve, CBenchCurve());
    else
        DescribeBenchCurve(curve, CBenchParabola());
    CGUICurveViewer widget;
    widget.GetBinding().Connect(curve);
    widget.GetBinding().GetXConfig().SetPositionsCount(-1);
    CCurveGraphics& graphics = widget.GetCurveGraphics();
    graphics.SetSize({1000, 300});
    SBenchCanvas canvas(1000, 300);
    if (state.range(0) > 0)
    {
        canvas.surface->GetPath().Rectangle(450, 0, double(state.range(0)), 300);
        canvas.surface->ClipWithPath();
        canvas.surface->GetPath().Clear();
    }
    PrepareRoutineSurface(*canvas.surface, 300, 6);
    constexpr int kSamples = 1000000;
    for (auto _ : state)
    {
        graphics.PlotDenseLineHorizontal(*canvas.surface, kSamples, 999.0 / (kSamples - 1));
        canvas.surface->Flush();
    }
    state.SetLabel(state.range(0) == 0 ? "aim 10 ms" : "aim 15 % of the full draw");
}
BENCHMARK(BM_PlotDenseLine)
    ->ArgNames({"strip", "parabola"})
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

// The routine of PlotDenseLine alone, its samples straight from the parabola (no curve
// binding) in blocks, as the curve graph asks for them: what the routine costs of the
// draws above.
void BM_PlotDenseLineRoutineOnly(benchmark::State& state)
{
    SBenchCanvas canvas(1000, 300);
    PrepareRoutineSurface(*canvas.surface, 300, 6);
    constexpr int kSamples = 1000000;
    const SCurvePlotGeometry geometry{kSamples, 999.0 / (kSamples - 1), 1000, 300};
    const CBenchParabola f;
    const CurveBatchSampler sample = [&f](const double* positions, double* values, int count)
    {
        for (int j = 0; j < count; ++j)
            values[j] = f.Evaluate(positions[j]);
    };
    for (auto _ : state)
    {
        PlotCurveMinMaxColumns(*canvas.surface, geometry, ComputeCurveSampleRange(geometry, -0.5, 1000.0), sample);
        canvas.surface->Flush();
    }
}
BENCHMARK(BM_PlotDenseLineRoutineOnly)->Unit(benchmark::kMillisecond);

// PlotLine of 1000 samples over 1000 x 300 with anti-aliasing range(0), beside
// BM_RawCairoPolyline of the same curve.
void BM_PlotLine(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve curve;
    DescribeBenchCurve(curve, CBenchCurve());
    CGUICurveViewer widget;
    widget.GetBinding().Connect(curve);
    widget.GetBinding().GetXConfig().SetPositionsCount(-1);
    CCurveGraphics& graphics = widget.GetCurveGraphics();
    graphics.SetSize({1000, 300});
    SBenchCanvas canvas(1000, 300);
    PrepareRoutineSurface(*canvas.surface, 300, int(state.range(0)));
    for (auto _ : state)
    {
        graphics.PlotLineHorizontal(*canvas.surface, 1000, 1.0);
        canvas.surface->Flush();
    }
    state.SetLabel("aim 1.2 x BM_RawCairoPolyline");
}
BENCHMARK(BM_PlotLine)->ArgName("aa")->Arg(6)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_XYCurves(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve x, y;
    DescribeBenchCurve(x, CBenchRamp());
    DescribeBenchCurve(y, CBenchCurve());
    CXYCurvesViewer widget;
    widget.GetXBinding().Connect(x);
    widget.GetYBinding().Connect(y);
    CXYCurvesGraphics& graphics = widget.GetCurvesGraphics();
    graphics.SetSize({400, 400});
    graphics.SetAntiAlias(true);
    graphics.SetGraphStyle(int(state.range(0)));
    SBenchCanvas canvas(400, 400);
    for (auto _ : state)
    {
        graphics.Draw(*canvas.surface);
        canvas.surface->Flush();
    }
    state.SetLabel(state.range(0) == CXYCurvesGraphics::kCurve ? "curve, aim 3 ms" : "dots, aim 1 ms");
}
BENCHMARK(BM_XYCurves)->ArgName("curve")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor: the same 1023 strokes (or one fill of 1024 squares) in raw cairo.
void BM_RawCairoXY(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 400);
    cairo_t* cr = cairo_create(target);
    std::vector<std::pair<double, double>> points(1024);
    const CBenchCurve f;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const double t = double(i) / 1023.0;
        points[i] = {float(t * 399.0), float(399.0 - f.Evaluate(t) * 399.0)};
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    for (auto _ : state)
    {
        if (state.range(0) == 1)
            for (std::size_t i = 1; i < points.size(); ++i)
            {
                cairo_new_path(cr);
                cairo_move_to(cr, points[i - 1].first, points[i - 1].second);
                cairo_line_to(cr, points[i].first, points[i].second);
                cairo_stroke(cr);
            }
        else
        {
            cairo_new_path(cr);
            for (const auto& [px, py] : points)
                cairo_rectangle(cr, px - 0.5, py - 0.5, 1.0, 1.0);
            cairo_fill(cr);
        }
        cairo_surface_flush(target);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_RawCairoXY)->ArgName("curve")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// cairo-perf-micro's stroke case on the image backend: the median ms of one stroke of
// its 64 px solid-colour shape.
void BM_CairoPerfStroke(benchmark::State& state)
{
    const std::string out = "/tmp/orvel-plotsbench-stroke-" + std::to_string(getpid()) + ".txt";
    setenv("CAIRO_TEST_TARGET", "image", 1);
    double median = -1.0;
    for (auto _ : state)
    {
        // Fast mode: the whole stroke suite (every source and size) takes seconds, not minutes.
        const pid_t child = Bench::Spawn({"cairo-perf-micro", "-f", "-i", "5", "stroke"}, out.c_str());
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (line.find("stroke_solid-rgba_over.64") != std::string::npos)
            {
                // ... test-size min(ticks) [..] min(ms) median(ms) ...
                std::istringstream words(line.substr(line.find("]", line.find("[", 5)) + 1));
                double minMs = 0;
                words >> minMs >> median;
                break;
            }
        state.SetIterationTime(median > 0 ? median / 1000.0 : 0.0);
    }
    std::remove(out.c_str());
    if (median < 0)
    {
        state.SkipWithError("cairo-perf-micro did not run (package cairo-perf-utils)");
        return;
    }
    state.counters["stroke_ms"] = median;
}
BENCHMARK(BM_CairoPerfStroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CurveOverTimeTick(benchmark::State& state)
{
    DataModel::Objects::CCaptureCurve curve;
    DescribeBenchCurve(curve, CBenchCurve());
    System::CManualPreciseCounter clock;
    CGUICurveOverTimeColorMap widget(nullptr, &clock);
    widget.GetBinding().Connect(curve);
    CGUICurveOverTimeColorMapDrawer& drawer = widget.GetDrawer();
    drawer.SetSize({250, 300});
    drawer.Tick();
    for (auto _ : state)
    {
        clock.Advance(50.0);
        drawer.Tick();
    }
    state.SetLabel("aim 0.3 ms");
}
BENCHMARK(BM_CurveOverTimeTick)->Unit(benchmark::kMicrosecond);

} // namespace
