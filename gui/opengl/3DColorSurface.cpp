/*
 * Samples a function of two variables over a grid and draws it as one batch of quads, sweeping
 * along X column by column. The column buffers hold the samples on the left edge of the current
 * strip, so a point shared by neighbouring quads is evaluated once: a 3 by 3 mesh takes 9 samples
 * for 4 quads. Changes to the viewer, the style and the colours all announce themselves through
 * OnChildChanged.
 */
#include "gui/opengl/3DColorSurface.h"

#include <GL/gl.h>

#include <algorithm>

namespace Orvel::DataModel::GUIWidgets
{

void Get3DAxisSteps(int count, double realCount, int fallback, int& positions, double& step)
{
    positions = count != -1 ? count : fallback;
    // A zoomed axis showing 11 of 101 positions steps by 0.01 and covers a tenth of the cube, the
    // same scale as the whole axis.
    step = realCount > 1.0 ? 1.0 / (realCount - 1.0) : 1.0 / double(positions - 1);
    if (positions > k3DMaxPositionsPerDirection)
    {
        // A hung GUI is no view: the same span with fewer, wider steps.
        step = step * double(positions - 1) / double(k3DMaxPositionsPerDirection - 1);
        positions = k3DMaxPositionsPerDirection;
    }
}

C3DColorSurface::C3DColorSurface(Objects::IConstCaptureSurface* surface) : m_viewer(surface)
{
    InitGradientColors(m_gradient);
    m_viewer.GetChangedEvent().AddListener(&m_childChanged);
}

C3DColorSurface::~C3DColorSurface()
{
    m_viewer.GetChangedEvent().Disconnect(&m_childChanged);
}

void C3DColorSurface::SetDrawStyle(E3DDrawStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    OnChildChanged();
}

void C3DColorSurface::SetLowColor(const Graphics::CColor& color)
{
    if (color == m_low)
        return;
    m_low = color;
    // ColorOf reads only the gradient; m_low serves the comparison above, so the two must change
    // together.
    SetGradientLowColor(m_gradient, color);
    OnChildChanged();
}

void C3DColorSurface::SetHighColor(const Graphics::CColor& color)
{
    if (color == m_high)
        return;
    m_high = color;
    SetGradientHighColor(m_gradient, color);
    OnChildChanged();
}

C3DColorSurface::SVertexColor C3DColorSurface::ColorOf(double value) const
{
    SVertexColor color;
    // Only the colour is limited: a value of 1.3 is drawn at height 1.3 in the colour of 1.0.
    InterpolateColorUnit(m_gradient, std::clamp(value, 0.0, 1.0), color.red, color.green, color.blue);
    return color;
}

void C3DColorSurface::DrawObject()
{
    Controls::IParamViewerConfig& xConfig = m_viewer.GetXConfig();
    Controls::IParamViewerConfig& yConfig = m_viewer.GetYConfig();
    int nx = 0, ny = 0;
    double dx = 0.0, dy = 0.0;
    Get3DAxisSteps(xConfig.GetZoomedPositionsCount(), xConfig.GetPositionsCount(), 128, nx, dx);
    Get3DAxisSteps(yConfig.GetZoomedPositionsCount(), yConfig.GetPositionsCount(), 128, ny, dy);
    // One position spans no quad, and its step can be infinite, so it must not reach the sweep.
    if (nx < 2 || ny < 2)
        return;
    // OpenGL does not accept a polygon mode change between glBegin and glEnd, so it comes first.
    glPolygonMode(GL_FRONT_AND_BACK,
                  m_style == e3DDrawPoints ? GL_POINT : m_style == e3DDrawWireframe ? GL_LINE : GL_FILL);
    const double opacity = GetOpacity();
    auto vertex = [opacity](const SVertexColor& color, double x, double y, double z) {
        glColor4d(color.red, color.green, color.blue, opacity);
        glVertex3d(x, y, z);
    };
    glBegin(GL_QUADS);
    m_columnValues.assign(size_t(ny), 0.0);
    m_columnColors.assign(size_t(ny), SVertexColor{});
    double x = xConfig.GetMinEndPosition(false);
    const double y0 = yConfig.GetMinEndPosition(false);
    double y = y0;
    for (int i = 0; i < ny; ++i, y += dy)
    {
        m_columnValues[size_t(i)] = m_viewer.GetSurfacePosition(x, y, false);
        m_columnColors[size_t(i)] = ColorOf(m_columnValues[size_t(i)]);
    }
    for (int column = 0; column < nx - 1; ++column)
    {
        const double x1 = x + dx;
        y = yConfig.GetMinEndPosition(false);
        double right = m_viewer.GetSurfacePosition(x1, y, false);
        SVertexColor rightColor = ColorOf(right);
        for (int k = 0; k < ny - 1; ++k)
        {
            const size_t at = size_t(k);
            // The corners go round the quad: (x, y), (x1, y), (x1, y + dy), (x, y + dy). Another
            // order would cross its edges.
            vertex(m_columnColors[at], x, y, m_columnValues[at]);
            vertex(rightColor, x1, y, right);
            // Row k at x is drawn: it becomes row k at x1. Row k + 1 at x is still
            // needed by this quad and by the next one's first corner.
            m_columnValues[at] = right;
            m_columnColors[at] = rightColor;
            y += dy;
            right = m_viewer.GetSurfacePosition(x1, y, false);
            rightColor = ColorOf(right);
            vertex(rightColor, x1, y, right);
            vertex(m_columnColors[at + 1], x, y, m_columnValues[at + 1]);
        }
        // The inner loop stores rows 0 to ny - 2; the last right-hand sample completes the column
        // for the next strip.
        m_columnValues[size_t(ny - 1)] = right;
        m_columnColors[size_t(ny - 1)] = rightColor;
        x = x1;
    }
    glEnd();
}

} // namespace Orvel::DataModel::GUIWidgets
