#include "gui/plots/CurvePlot.h"

#include "graphics/DrawInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

// The polyline's and the fill's point at L - 1 when the samples ran out before it. A
// last sample that lands on L - 1 by construction may miss it by a rounding error.
bool CurvePlotNeedsEndPoint(const SCurvePlotGeometry& g, int nextIndex, double lastX, bool ranOut)
{
    return ranOut && nextIndex > 0 && lastX < (g.length - 1) - g.step * 1e-9;
}

// Guards against loops that cannot end: the end bound is at most L, so no range has
// more samples than L / step + 2.
bool CurvePlotRangeUsable(const SCurvePlotGeometry& g, const SCurveSampleRange& r)
{
    return g.count > 1 && g.step > 0.0 && std::isfinite(g.step) && g.length > 1 && r.first >= 0 &&
           std::isfinite(r.end);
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

void PlotCurvePolyline(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                       const CurveSampler& sample)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    const double scale = g.valueLength - 1;
    const double last = g.length - 1;
    int i = r.first;
    double x = i * g.step;
    bool any = false;
    for (; i < g.count && x < r.end; ++i, x = i * g.step)
    {
        const double y = sample(x / last) * scale;
        if (!any)
            path.MoveTo(x, y);
        else
            path.LineTo(x, y);
        any = true;
    }
    if (!any)
        return;
    if (CurvePlotNeedsEndPoint(g, i, (i - 1) * g.step, i >= g.count))
        path.LineTo(last, sample(1.0) * scale);
    surface.StrokePath();
}

void PlotCurveMinMaxColumns(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g,
                            const SCurveSampleRange& r, const CurveSampler& sample)
{
    if (!CurvePlotRangeUsable(g, r) || !(r.first * g.step < r.end))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    const double scale = g.valueLength - 1;
    const double last = g.length - 1;
    int emitted = 0;
    const auto emit = [&](double column, double low, double high) {
        if (emitted == 0)
        {
            path.MoveTo(column, low * scale);
            path.LineTo(column, high * scale);
        }
        else if (emitted % 2 == 1)
        {
            path.LineTo(column, high * scale);
            path.LineTo(column, low * scale);
        }
        else
        {
            path.LineTo(column, low * scale);
            path.LineTo(column, high * scale);
        }
        ++emitted;
    };
    int i = r.first;
    double x = i * g.step;
    double column = std::floor(x);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (; x < r.end; ++i, x = i * g.step)
    {
        const double c = std::floor(x);
        if (c != column)
        {
            emit(column, low, high);
            column = c;
            low = std::numeric_limits<double>::infinity();
            high = -low;
        }
        const double v = sample(x / last);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    emit(column, low, high);
    surface.StrokePath();
}

void PlotCurveBars(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                   const CurveSampler& sample, double baseline)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    const double scale = g.valueLength - 1;
    const double last = g.length - 1;
    const double baseY = MapCurveValue(baseline) * scale;
    for (int i = r.first;; ++i)
    {
        const double x = i * g.step;
        if (!(x < r.end))
            break;
        const double y = sample(x / last) * scale;
        if (y == baseY)
            continue;
        path.Clear();
        path.MoveTo(x, baseY);
        path.LineTo(x, y);
        surface.StrokePath();
    }
}

void PlotCurveFilled(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g, const SCurveSampleRange& r,
                     const CurveSampler& sample, double baseline)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    const double scale = g.valueLength - 1;
    const double last = g.length - 1;
    const double baseY = MapCurveValue(baseline) * scale;
    int i = r.first;
    double x = i * g.step;
    double lastX = x;
    bool any = false;
    for (; i < g.count && x < r.end; ++i, x = i * g.step)
    {
        if (!any)
            path.MoveTo(x, baseY);
        path.LineTo(x, sample(x / last) * scale);
        lastX = x;
        any = true;
    }
    if (!any)
        return;
    if (CurvePlotNeedsEndPoint(g, i, lastX, i >= g.count))
    {
        path.LineTo(last, sample(1.0) * scale);
        lastX = last;
    }
    path.LineTo(lastX, baseY);
    path.Close();
    surface.FillPath();
}

} // namespace Orvel::DataModel::GUIWidgets
