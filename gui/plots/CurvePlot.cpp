#include "gui/plots/CurvePlot.h"

#include "graphics/DrawInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

// The polyline's and the fill's point at L - 1 when the samples ran out (not the end
// bound) before it, so the line always reaches the end: also after a last sample that
// the added steps leave a rounding error short of L - 1, and after one within the end
// bound whose next step would lie beyond it.
bool CurvePlotNeedsEndPoint(const SCurvePlotGeometry& g, int nextIndex, double lastX)
{
    return nextIndex >= g.count && lastX < g.length - 1;
}

// The abscissa of the range's first sample; later ones add the step to it.
double CurvePlotStartX(const SCurvePlotGeometry& g, const SCurveSampleRange& r)
{
    return r.first * g.step;
}

// Guards against loops that cannot end: the end bound is at most L, so no range has
// more samples than L / step + 2, and a step that still moves L moves every abscissa
// below it (a smaller one, from an absurd sample rate, would add nothing for ever).
bool CurvePlotRangeUsable(const SCurvePlotGeometry& g, const SCurveSampleRange& r)
{
    return g.count > 1 && g.step > 0.0 && std::isfinite(g.step) && g.length > 1 && r.first >= 0 &&
           std::isfinite(r.end) && double(g.length) + g.step > double(g.length);
}

} // namespace

bool ComputeCurvePlotGeometry(int width, int height, bool vertical, double positionsCount, double sampleRate,
                              SCurvePlotGeometry& out)
{
    out = SCurvePlotGeometry{};
    if (width < 1 || height < 1)
        return false;
    out.length = vertical ? height : width;
    out.valueLength = vertical ? width : height;
    const double rate = std::isfinite(sampleRate) ? sampleRate : 0.0;
    out.step = rate != 0.0 ? 1.0 / rate : 0.0;
    if (!std::isfinite(positionsCount))
        return false;
    const double count = std::trunc(positionsCount);
    if (count == -1.0)
    {
        const double samples = std::trunc(out.length * rate + 0.5);
        // More samples than pixels can be told apart in a column are never needed
        // beyond the high-density form; the bound only keeps the count an int.
        out.count = samples > 0.0 ? int(std::min(samples, double(std::numeric_limits<int>::max()))) : 0;
    }
    else if (count >= 2.0)
    {
        out.count = int(std::min(count, double(std::numeric_limits<int>::max())));
        out.step = double(out.length - 1) / (count - 1.0);
    }
    else
        return false;
    return out.count > 0 && out.step > 0.0 && std::isfinite(out.step);
}

SCurveSampleRange ComputeCurveSampleRange(const SCurvePlotGeometry& g, double clipX, double clipWidth)
{
    SCurveSampleRange r;
    if (!(g.step > 0.0))
        return r;
    const double firstIndex = std::ceil((clipX - g.step) / g.step);
    r.first = firstIndex <= 0.0 ? 0 : int(std::min(firstIndex, double(g.count)));
    // A sample exactly at clipX - step counts; the division may land a hair above it.
    if (r.first > 0 && (r.first - 1) * g.step >= clipX - g.step)
        --r.first;
    r.end = std::min(std::ceil(clipX + clipWidth + g.step), double(g.length));
    return r;
}

double MapCurveValue(double value)
{
    if (std::isfinite(value))
        return value;
    return value == std::numeric_limits<double>::infinity() ? 2.0 : -1.0;
}

namespace
{

constexpr int kCurvePlotBlock = 256;

// A routine's loop over its abscissae, in blocks: x starts where the caller left it and
// advances by adding the step while x < the end bound and, when `limited`, the index i
// is below the count. Each block's samples are asked for in one sampler call; then
// emit(x, value, next x) runs for each sample in order. The samples are exactly those
// of a loop that asked for one at a time.
template <typename Emit>
void CurvePlotSampleBlocks(const SCurvePlotGeometry& g, const SCurveSampleRange& r, bool limited,
                           const CurveBatchSampler& sample, int& i, double& x, Emit&& emit)
{
    double xs[kCurvePlotBlock + 1];
    double positions[kCurvePlotBlock];
    double values[kCurvePlotBlock];
    const double last = g.length - 1;
    const auto more = [&] { return (!limited || i < g.count) && x < r.end; };
    while (more())
    {
        int k = 0;
        for (; k < kCurvePlotBlock && more(); ++k, x += g.step)
        {
            xs[k] = x;
            positions[k] = x / last;
            if (limited)
                ++i;
        }
        xs[k] = x;
        sample(positions, values, k);
        for (int j = 0; j < k; ++j)
            emit(xs[j], values[j], xs[j + 1]);
    }
}

CurveBatchSampler CurvePlotBlocksOf(const CurveSampler& sample)
{
    return [&sample](const double* positions, double* values, int count)
    {
        for (int j = 0; j < count; ++j)
            values[j] = sample(positions[j]);
    };
}

double CurvePlotSampleOne(const CurveBatchSampler& sample, double position)
{
    double value = 0.0;
    sample(&position, &value, 1);
    return value;
}

} // namespace

void PlotCurvePolyline(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                       const CurveBatchSampler& sample)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    const double scale = g.valueLength - 1;
    const double last = g.length - 1;
    int i = r.first;
    double x = CurvePlotStartX(g, r);
    double lastX = x;
    bool first = true;
    CurvePlotSampleBlocks(g, r, true, sample, i, x,
                          [&](double at, double value, double)
                          {
                              const double y = MapCurveValue(value) * scale;
                              if (first)
                                  path.MoveTo(at, y);
                              else
                                  path.LineTo(at, y);
                              first = false;
                              lastX = at;
                          });
    if (first)
        return;
    if (CurvePlotNeedsEndPoint(g, i, lastX))
        path.LineTo(last, MapCurveValue(CurvePlotSampleOne(sample, 1.0)) * scale);
    surface.StrokePath();
}

void PlotCurveMinMaxColumns(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g,
                            const SCurveSampleRange& r, const CurveBatchSampler& sample)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    double x = CurvePlotStartX(g, r);
    if (!(x < r.end))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    const double scale = g.valueLength - 1;
    // The end bound is at most L, an int, so every column's trunc fits one.
    int column = int(x);
    int emitted = 0;
    bool fresh = true;
    double low = 0.0;
    double high = 0.0;
    int unused = 0;
    CurvePlotSampleBlocks(g, r, false, sample, unused, x,
                          [&](double, double value, double next)
                          {
                              const double v = MapCurveValue(value) * scale;
                              if (fresh)
                              {
                                  low = high = v;
                                  fresh = false;
                              }
                              else
                              {
                                  low = std::min(low, v);
                                  high = std::max(high, v);
                              }
                              const int nextColumn = int(next);
                              if (nextColumn == column)
                                  return;
                              // Alternating directions keep the columns one zigzag line.
                              if (emitted == 0)
                              {
                                  path.MoveTo(column, low);
                                  path.LineTo(column, high);
                              }
                              else if (emitted % 2 == 1)
                              {
                                  path.LineTo(column, high);
                                  path.LineTo(column, low);
                              }
                              else
                              {
                                  path.LineTo(column, low);
                                  path.LineTo(column, high);
                              }
                              ++emitted;
                              column = nextColumn;
                              fresh = true;
                          });
    surface.StrokePath();
}

void PlotCurveBars(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                   const CurveBatchSampler& sample, double baseline)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    const double scale = g.valueLength - 1;
    const double baseY = MapCurveValue(baseline) * scale;
    double x = CurvePlotStartX(g, r);
    int unused = 0;
    CurvePlotSampleBlocks(g, r, false, sample, unused, x,
                          [&](double at, double value, double)
                          {
                              const double y = MapCurveValue(value) * scale;
                              if (y == baseY)
                                  return;
                              path.Clear();
                              path.MoveTo(at, baseY);
                              path.LineTo(at, y);
                              surface.StrokePath();
                          });
}

void PlotCurveFilled(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                     const CurveBatchSampler& sample, double baseline)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    const double scale = g.valueLength - 1;
    const double last = g.length - 1;
    const double baseY = MapCurveValue(baseline) * scale;
    int i = r.first;
    double x = CurvePlotStartX(g, r);
    double lastX = x;
    bool first = true;
    CurvePlotSampleBlocks(g, r, true, sample, i, x,
                          [&](double at, double value, double)
                          {
                              if (first)
                                  path.MoveTo(at, baseY);
                              first = false;
                              path.LineTo(at, MapCurveValue(value) * scale);
                              lastX = at;
                          });
    if (first)
        return;
    if (CurvePlotNeedsEndPoint(g, i, lastX))
    {
        path.LineTo(last, MapCurveValue(CurvePlotSampleOne(sample, 1.0)) * scale);
        lastX = last;
    }
    path.LineTo(lastX, baseY);
    path.Close();
    surface.FillPath();
}

void PlotCurvePolyline(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                       const CurveSampler& sample)
{
    PlotCurvePolyline(surface, g, r, CurvePlotBlocksOf(sample));
}

void PlotCurveMinMaxColumns(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g,
                            const SCurveSampleRange& r, const CurveSampler& sample)
{
    PlotCurveMinMaxColumns(surface, g, r, CurvePlotBlocksOf(sample));
}

void PlotCurveBars(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                   const CurveSampler& sample, double baseline)
{
    PlotCurveBars(surface, g, r, CurvePlotBlocksOf(sample), baseline);
}

void PlotCurveFilled(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                     const CurveSampler& sample, double baseline)
{
    PlotCurveFilled(surface, g, r, CurvePlotBlocksOf(sample), baseline);
}

} // namespace Orvel::DataModel::GUIWidgets
