/*
 * Draws a bound curve and answers hits on it. Draw asks for the sample count and step, turns the
 * surface so that its x axis follows the curve and its y axis the value, and hands over to the
 * plot routine of the current style. That routine works out the samples inside the clip and
 * fetches their values in blocks through Sampler. HitTest uses no path: it evaluates the curve at
 * one position and compares pixel rows, so its geometry has to stay in step with that of Draw.
 */
#include "gui/plots/CurveGraph.h"

#include "graphics/drawing/DrawHelpers.h"

#include <cmath>
#include <cstring>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

// Returns true only when the stored value really changed, which lets the setters skip the repaint
// for a repeated value. The comparison is exact, without tolerance for floating-point fields.
template <typename T>
bool CurveGraphStore(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

int CCurveGraphics::ParseGraphStyle(const char* text)
{
    if (text == nullptr)
        return kGraphCurve;
    // The comparison is case-sensitive, and the null test above must come first because strcmp
    // needs a valid string.
    if (std::strcmp(text, "bargraph") == 0)
        return kGraphBars;
    return std::strcmp(text, "filled") == 0 ? kGraphFilled : kGraphCurve;
}

// Binding changes repaint the curve, while zoom and size changes are passed on to the listeners of
// GetChangedEvent, whose extra pixel counts depend on both. The binding is used without a null
// test.
CCurveGraphics::CCurveGraphics(Controls::ICurveViewer* binding) : m_binding(binding)
{
    m_binding->GetChangedEvent().Connect(&m_invalidate);
    m_binding->GetZoomChangedEvent().Connect(&m_fireChanged);
    GetSizeChangedEvent().Connect(&m_fireChanged);
}

// The commands are members, so they are disconnected here, while they and the binding still exist.
CCurveGraphics::~CCurveGraphics()
{
    GetSizeChangedEvent().Disconnect(&m_fireChanged);
    m_binding->GetZoomChangedEvent().Disconnect(&m_fireChanged);
    m_binding->GetChangedEvent().Disconnect(&m_invalidate);
}

void CCurveGraphics::SetColor(const Graphics::CColor& color)
{
    if (CurveGraphStore(m_color, color))
        InvalidateAll();
}

void CCurveGraphics::SetPenStyle(int style)
{
    if (CurveGraphStore(m_penStyle, style))
        InvalidateAll();
}

void CCurveGraphics::SetGraphStyle(int style)
{
    if (CurveGraphStore(m_graphStyle, style))
        InvalidateAll();
}

void CCurveGraphics::SetAntiAlias(bool on)
{
    if (CurveGraphStore(m_antiAlias, on))
        InvalidateAll();
}

void CCurveGraphics::SetAntiAliasMode(int mode)
{
    if (CurveGraphStore(m_antiAliasMode, mode))
        InvalidateAll();
}

void CCurveGraphics::SetSampleRate(float rate)
{
    if (CurveGraphStore(m_sampleRate, rate))
        InvalidateAll();
}

void CCurveGraphics::SetHighDensityMode(bool on)
{
    if (CurveGraphStore(m_highDensity, on))
        InvalidateAll();
}

void CCurveGraphics::SetLineWidth(double width)
{
    if (CurveGraphStore(m_lineWidth, width))
        InvalidateAll();
}

void CCurveGraphics::SetClipValues(bool clip)
{
    if (CurveGraphStore(m_clipValues, clip))
        InvalidateAll();
}

// At zoom 2.5 and a width of 200 the axis reaches 1.5 x 200 = 300 pixels beyond the area; at zoom
// 1 the result is 0.
double CCurveGraphics::GetXExtraPixels() const
{
    return (m_binding->GetXConfig().GetZoom() - 1.0) * GetSize().width;
}

double CCurveGraphics::GetYExtraPixels() const
{
    return (m_binding->GetYConfig().GetZoom() - 1.0) * GetSize().height;
}

bool CCurveGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

// A false result means there is nothing to plot, and Draw then leaves the surface untouched. The
// sample rate goes in together with the axis' positions count.
bool CCurveGraphics::GetPlotGeometry(SCurvePlotGeometry& out) const
{
    const Core::C2DSize size = GetSize();
    return ComputeCurvePlotGeometry(size.width, size.height, m_binding->IsVertical(),
                                    m_binding->GetXConfig().GetPositionsCount(), m_sampleRate, out);
}

// Evaluates a single position for HitTest, under the same clipping setting that Sampler uses for
// drawing.
double CCurveGraphics::SampleAt(double position) const
{
    return MapCurveValue(m_binding->GetCurvePosition(position, m_clipValues));
}

// Takes the count and step from the caller instead of computing them, and swaps the two lengths
// for a vertical curve: an area of 300 x 100 gives length 100 and value length 300.
SCurvePlotGeometry CCurveGraphics::RoutineGeometry(bool vertical, int n, double step) const
{
    const Core::C2DSize size = GetSize();
    SCurvePlotGeometry g;
    g.count = n;
    g.step = step;
    g.length = vertical ? size.height : size.width;
    g.valueLength = vertical ? size.width : size.height;
    return g;
}

// Only the x extent of the clip matters, for vertical curves too, because their surface has been
// turned so that x runs along the curve.
SCurveSampleRange CCurveGraphics::ClipRange(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry)
{
    const Geometry::Rectangle<double> clip = surface.GetClipping().GetClipExtents();
    return ComputeCurveSampleRange(geometry, clip.origin.x, clip.size.x);
}

// The returned function captures this, so it must not be kept beyond the life of the graphics; the
// plot routines here receive it as a temporary.
CurveBatchSampler CCurveGraphics::Sampler() const
{
    // A block at a time: the binding's axes decide once per block what every sample shares.
    return [this](const double* positions, double* values, int count)
    { m_binding->GetCurvePositions(positions, values, std::size_t(count), m_clipValues); };
}

// Bars and fills start from the value axis' default position, and HitTest measures its band from
// the same place.
double CCurveGraphics::Baseline() const
{
    return m_binding->GetYConfig().GetDefaultPosition(false);
}

// The choice of form must match the transform on the surface; Draw decides both from the binding's
// orientation.
void CCurveGraphics::PlotLine(Graphics::IDrawSurface& surface, int n, double step)
{
    if (m_binding->IsVertical())
        PlotLineVertical(surface, n, step);
    else
        PlotLineHorizontal(surface, n, step);
}

void CCurveGraphics::PlotLineHorizontal(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(false, n, step);
    PlotCurvePolyline(surface, g, ClipRange(surface, g), Sampler());
}

void CCurveGraphics::PlotLineVertical(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(true, n, step);
    PlotCurvePolyline(surface, g, ClipRange(surface, g), Sampler());
}

void CCurveGraphics::PlotBars(Graphics::IDrawSurface& surface, int n, double step)
{
    if (m_binding->IsVertical())
        PlotBarsVertical(surface, n, step);
    else
        PlotBarsHorizontal(surface, n, step);
}

void CCurveGraphics::PlotBarsHorizontal(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(false, n, step);
    PlotCurveBars(surface, g, ClipRange(surface, g), Sampler(), Baseline());
}

void CCurveGraphics::PlotBarsVertical(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(true, n, step);
    PlotCurveBars(surface, g, ClipRange(surface, g), Sampler(), Baseline());
}

void CCurveGraphics::PlotFilled(Graphics::IDrawSurface& surface, int n, double step)
{
    if (m_binding->IsVertical())
        PlotFilledVertical(surface, n, step);
    else
        PlotFilledHorizontal(surface, n, step);
}

void CCurveGraphics::PlotFilledHorizontal(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(false, n, step);
    PlotCurveFilled(surface, g, ClipRange(surface, g), Sampler(), Baseline());
}

void CCurveGraphics::PlotFilledVertical(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(true, n, step);
    PlotCurveFilled(surface, g, ClipRange(surface, g), Sampler(), Baseline());
}

void CCurveGraphics::PlotDenseLine(Graphics::IDrawSurface& surface, int n, double step)
{
    if (m_binding->IsVertical())
        PlotDenseLineVertical(surface, n, step);
    else
        PlotDenseLineHorizontal(surface, n, step);
}

void CCurveGraphics::PlotDenseLineHorizontal(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(false, n, step);
    PlotCurveMinMaxColumns(surface, g, ClipRange(surface, g), Sampler());
}

void CCurveGraphics::PlotDenseLineVertical(Graphics::IDrawSurface& surface, int n, double step)
{
    const SCurvePlotGeometry g = RoutineGeometry(true, n, step);
    PlotCurveMinMaxColumns(surface, g, ClipRange(surface, g), Sampler());
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    SCurvePlotGeometry geometry;
    if (!GetPlotGeometry(geometry))
        return;
    const Core::C2DSize size = GetSize();
    // Colour, line settings and transform are changed below, so the state is saved first and
    // restored after the switch. The early return above comes before the save and keeps the pair
    // balanced.
    surface.SaveState();
    Graphics::SetDrawingColor(surface, m_color, m_opacity);
    surface.GetSettings().SetLineWidth(m_lineWidth);
    surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
    Graphics::IDrawTransform& transform = surface.GetTransform();
    if (m_binding->IsVertical())
        transform.Rotate(90.0);
    else
        transform.Translate(0.0, size.height);
    // The flip makes values grow upwards from the bottom edge of a horizontal curve. The
    // half-pixel shift must follow it, so that whole coordinates fall on pixel centres and value 0
    // lands in the middle of the bottom row.
    transform.Scale(1.0, -1.0);
    transform.Translate(0.5, 0.5);

    switch (m_graphStyle)
    {
    case kGraphBars:
        PlotBars(surface, geometry.count, geometry.step);
        break;
    case kGraphFilled:
        PlotFilled(surface, geometry.count, geometry.step);
        break;
    default:
        // The dense form needs strictly more than two samples per pixel: over 300 pixels, 600
        // samples still give a polyline and 601 give columns.
        if (m_highDensity && double(geometry.count) > 2.0 * geometry.length)
            PlotDenseLine(surface, geometry.count, geometry.step);
        else
            PlotLine(surface, geometry.count, geometry.step);
        break;
    }
    surface.RestoreState();
}

bool CCurveGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize size = GetSize();
    const bool vertical = m_binding->IsVertical();
    // Along: the curve's axis; across: the value axis, counted from the curve's zero edge.
    const int length = vertical ? size.height : size.width;
    const int valueLength = vertical ? size.width : size.height;
    // The position is divided by length - 1 below, so a length of 1 has to be turned away here.
    if (length < 2 || valueLength < 1)
        return false;
    const double along = vertical ? point.y : point.x;
    // A vertical curve has its zero value at the left edge. Mirroring x gives it the same row
    // numbering as a horizontal one, where the last row is value 0.
    const int across = vertical ? valueLength - 1 - point.x : point.y;
    const double v = SampleAt(along / (length - 1));
    // With 101 rows and a value of 0.25 the row is trunc(100 x 0.75 + 0.5) = 75, and the curve
    // style then accepts rows 73 to 76.
    const double row = std::trunc((valueLength - 1) * (1.0 - v) + 0.5);
    if (m_graphStyle == kGraphCurve)
        return row - 2 <= across && across < row + 2;
    const double b = MapCurveValue(Baseline());
    const double baseRow = std::trunc((valueLength - 1) * (1.0 - b) + 0.5);
    // The band lies on whichever side of the baseline the curve is. With the curve at row 75 and
    // the baseline at row 100, rows 75 to 99 hit; with the baseline at row 0, rows 0 to 75 do.
    if (across < baseRow)
        return across >= row;
    return across <= row;
}

CGUICurveViewer::CGUICurveViewer()
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

// Disconnecting in the destructor body comes before the members are destroyed, so the graphics is
// still whole at that point.
CGUICurveViewer::~CGUICurveViewer()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
