/*
 * Turns two model curves into a picture of dots or line segments. Draw evaluates both curves at
 * evenly spaced parameter values, keeps the pixel positions in a shared point buffer, then paints
 * them. Changes of either curve or of a stored setting invalidate the graphics, while zoom and
 * size changes are passed on as the extra pixels event. The viewer owns the two bindings and the
 * graphics that listens to them.
 */
#include "gui/plots/XYCurvesGraph.h"

#include "gui/plots/CurvePlot.h"

#include "graphics/drawing/DrawHelpers.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Orvel::DataModel::GUIWidgets
{

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer* xCurve, Controls::ICurveViewer* yCurve)
    : m_xCurve(xCurve), m_yCurve(yCurve)
{
    // Zoom and size are the two factors of the extra pixels, so a change of either one fires the
    // same event.
    m_xCurve->GetZoomChangedEvent().Connect(&m_extraPixelsCommand);
    m_yCurve->GetZoomChangedEvent().Connect(&m_extraPixelsCommand);
    GetSizeChangedEvent().Connect(&m_extraPixelsCommand);
    m_xCurve->GetChangedEvent().Connect(&m_invalidate);
    m_yCurve->GetChangedEvent().Connect(&m_invalidate);
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
    // The commands are members of this object, so they must leave the events before they are
    // destroyed; both curves must still be alive here.
    m_yCurve->GetChangedEvent().Disconnect(&m_invalidate);
    m_xCurve->GetChangedEvent().Disconnect(&m_invalidate);
    GetSizeChangedEvent().Disconnect(&m_extraPixelsCommand);
    m_yCurve->GetZoomChangedEvent().Disconnect(&m_extraPixelsCommand);
    m_xCurve->GetZoomChangedEvent().Disconnect(&m_extraPixelsCommand);
}

int CXYCurvesGraphics::ParseGraphStyle(const char* text)
{
    return text != nullptr && std::strcmp(text, "curve") == 0 ? kCurve : kDots;
}

template <typename T>
void CXYCurvesGraphics::Store(T& field, const T& value)
{
    // An equal value returns early, so setting the same value repeatedly causes no redraw.
    if (field == value)
        return;
    field = value;
    InvalidateAll();
}

void CXYCurvesGraphics::SetColor(const Graphics::CColor& color) { Store(m_color, color); }
void CXYCurvesGraphics::SetPenStyle(int style) { Store(m_penStyle, style); }
void CXYCurvesGraphics::SetGraphStyle(int style) { Store(m_graphStyle, style); }
void CXYCurvesGraphics::SetAntiAlias(bool on) { Store(m_antiAlias, on); }
void CXYCurvesGraphics::SetPositionsCount(int count) { Store(m_positionsCount, count); }
void CXYCurvesGraphics::SetLineWidth(double width) { Store(m_lineWidth, width); }

void CXYCurvesGraphics::SetAntiAliasMode(int mode)
{
    if (m_antiAliasMode == mode)
        return;
    m_antiAliasMode = mode;
    if (mode != 0)
        InvalidateAll();
}

double CXYCurvesGraphics::GetXExtraPixels() const
{
    // The first curve's values run along the graph's horizontal axis, hence its y configuration is
    // combined with the width: zoom 1.5 at width 200 gives 100.
    return (m_xCurve->GetYConfig().GetZoom() - 1.0) * GetSize().width;
}

double CXYCurvesGraphics::GetYExtraPixels() const
{
    return (m_yCurve->GetYConfig().GetZoom() - 1.0) * GetSize().height;
}

bool CXYCurvesGraphics::SetOpacity(double opacity)
{
    // Stored without a redraw; the next Draw uses it.
    m_opacity = opacity;
    return true;
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface)
{
    // The count is a writable model value: a huge one must not allocate and evaluate
    // billions of points on every draw.
    const int n = std::min(m_positionsCount, kMaxDrawnPositions);
    // One point would make the increment below divide by zero, and a negative count would become a
    // huge size.
    if (n < 2)
        return;
    try
    {
        m_points.resize(std::size_t(n));
    }
    catch (const std::bad_alloc&)
    {
        // Without memory for the points this draw paints nothing; the buffer is released and the
        // next draw tries again.
        m_points.clear();
        m_points.shrink_to_fit();
        return;
    }
    const Core::C2DSize size = GetSize();
    // Values 0 and 1 land on the first and last pixel: at width 101, x = 0.5 gives 50. Five
    // positions step by 0.25, from 0 to 1.
    const double w = size.width - 1, h = size.height - 1;
    const double increment = 1.0 / (n - 1);
    double t = 0.0;
    for (SPoint& point : m_points)
    {
        // Positions that are not finite go beyond the edges, as in the curve graph.
        const double x = MapCurveValue(m_xCurve->GetCurvePosition(t, false));
        const double y = MapCurveValue(m_yCurve->GetCurvePosition(t, false));
        // Pixel rows grow downwards, so y is flipped: value 1 is at row 0, value 0 at row h.
        point = {float(x * w), float(h - y * h)};
        t += increment;
    }

    surface.SaveState();
    Graphics::SetDrawingColor(surface, m_color, m_opacity);
    surface.GetSettings().SetLineWidth(m_lineWidth);
    surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    if (m_graphStyle == kCurve)
    {
        for (std::size_t i = 1; i < m_points.size(); ++i)
        {
            // Each segment is stroked by itself, so the path is emptied before the next one.
            path.Clear();
            path.MoveTo(m_points[i - 1].x, m_points[i - 1].y);
            path.LineTo(m_points[i].x, m_points[i].y);
            surface.StrokePath();
        }
    }
    else
    {
        // Shifting by half a side centres each square on its point; all squares are filled as one
        // path.
        const double half = m_lineWidth / 2.0;
        for (const SPoint& point : m_points)
            path.Rectangle(point.x - half, point.y - half, m_lineWidth, m_lineWidth);
        surface.FillPath();
    }
    surface.RestoreState();
}

CXYCurvesViewer::CXYCurvesViewer()
{
    SetMouseSensitive(false);
    // The graphics is a member, so it exists only after the base class is built; the destructor
    // disconnects it before it is destroyed.
    ConnectGraphics();
}

CXYCurvesViewer::~CXYCurvesViewer()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
