#include "gui/plots/CurvePlot.h"

#include "graphics/drawing/DrawInterfaces.h"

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
double CurvePlotStartX(const SCurvePlotGeometry&, const SCurveSampleRange& r)
{
    return r.startX;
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
    // The same additions as the routines' own loop, so the abscissae match a full repaint's.
    // The last sample is never skipped: a repaint right of it still draws the stretch from it to
    // the end point, as a full repaint does.
    const double from = clipX - g.step;
    double x = 0.0;
    int i = 0;
    while (i < g.count - 1 && x < from)
    {
        ++i;
        x += g.step;
    }
    r.first = i;
    r.startX = x;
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

// A routine's loop over its abscissae, in blocks: x starts at the range's first sample
// and advances by adding the step while x < the end bound and, when `limited`, the
// index is below the count. Each block's samples are asked for in one sampler call.
// The samples are exactly those of a loop that asked for one at a time; the routines
// keep their own state in locals (registers), not in what a callback would capture.
class CCurvePlotBlocks
{
public:
    CCurvePlotBlocks(const SCurvePlotGeometry& g, const SCurveSampleRange& r, bool limited,
                     const CurveBatchSampler& sample)
        : m_g(g), m_end(r.end), m_limited(limited), m_sample(sample), m_index(r.first), m_x(CurvePlotStartX(g, r))
    {
    }
    // The next block; false when no sample remains.
    bool Next()
    {
        const double last = m_g.length - 1;
        int k = 0;
        for (; k < kCurvePlotBlock && More(); ++k, m_x += m_g.step)
        {
            m_xs[k] = m_x;
            m_positions[k] = m_x / last;
            if (m_limited)
                ++m_index;
        }
        m_xs[k] = m_x;
        m_size = k;
        if (k == 0)
            return false;
        m_sample(m_positions, m_values, k);
        return true;
    }
    int Size() const { return m_size; }
    // Sample j's abscissa, the curve's value there, and the abscissa after its step.
    double X(int j) const { return m_xs[j]; }
    double Value(int j) const { return m_values[j]; }
    double NextX(int j) const { return m_xs[j + 1]; }
    // The index after the last sample (limited loops only).
    int Index() const { return m_index; }

private:
    bool More() const { return (!m_limited || m_index < m_g.count) && m_x < m_end; }

    const SCurvePlotGeometry& m_g;
    double m_end;
    bool m_limited;
    const CurveBatchSampler& m_sample;
    int m_index;
    double m_x;
    int m_size = 0;
    double m_xs[kCurvePlotBlock + 1];
    double m_positions[kCurvePlotBlock];
    double m_values[kCurvePlotBlock];
};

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
    CCurvePlotBlocks blocks(g, r, true, sample);
    double lastX = 0.0;
    bool first = true;
    while (blocks.Next())
        for (int j = 0; j < blocks.Size(); ++j)
        {
            const double y = MapCurveValue(blocks.Value(j)) * scale;
            if (first)
                path.MoveTo(blocks.X(j), y);
            else
                path.LineTo(blocks.X(j), y);
            first = false;
            lastX = blocks.X(j);
        }
    // With no sample in the range the path stays empty: what an earlier drawing left in it is
    // not stroked again.
    if (!first && CurvePlotNeedsEndPoint(g, blocks.Index(), lastX))
        path.LineTo(last, MapCurveValue(CurvePlotSampleOne(sample, 1.0)) * scale);
    surface.StrokePath();
}

void PlotCurveMinMaxColumns(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& g,
                            const SCurveSampleRange& r, const CurveBatchSampler& sample)
{
    if (!CurvePlotRangeUsable(g, r))
        return;
    const double x = CurvePlotStartX(g, r);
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
    CCurvePlotBlocks blocks(g, r, false, sample);
    while (blocks.Next())
        for (int j = 0; j < blocks.Size(); ++j)
        {
            const double v = MapCurveValue(blocks.Value(j)) * scale;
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
            const int next = int(blocks.NextX(j));
            if (next == column)
                continue;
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
            column = next;
            fresh = true;
        }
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
    CCurvePlotBlocks blocks(g, r, false, sample);
    while (blocks.Next())
        for (int j = 0; j < blocks.Size(); ++j)
        {
            const double y = MapCurveValue(blocks.Value(j)) * scale;
            if (y == baseY)
                continue;
            path.Clear();
            path.MoveTo(blocks.X(j), baseY);
            path.LineTo(blocks.X(j), y);
            surface.StrokePath();
        }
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
    CCurvePlotBlocks blocks(g, r, true, sample);
    double lastX = 0.0;
    bool first = true;
    while (blocks.Next())
        for (int j = 0; j < blocks.Size(); ++j)
        {
            if (first)
                path.MoveTo(blocks.X(j), baseY);
            first = false;
            path.LineTo(blocks.X(j), MapCurveValue(blocks.Value(j)) * scale);
            lastX = blocks.X(j);
        }
    // As for the polyline, no sample leaves the path empty and the fill paints nothing.
    if (!first)
    {
        if (CurvePlotNeedsEndPoint(g, blocks.Index(), lastX))
        {
            path.LineTo(last, MapCurveValue(CurvePlotSampleOne(sample, 1.0)) * scale);
            lastX = last;
        }
        path.LineTo(lastX, baseY);
        path.Close();
    }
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
