/*
 * Samples two curve viewers in step and draws the pairs with immediate-mode GL. A change in either
 * curve arrives through m_childChanged, a new colour or count through OnChildChanged. No points
 * are kept between frames: DrawObject reads both axes and both curves afresh each time.
 */
#include "gui/opengl/3DXYZCurves.h"

#include <GL/gl.h>

namespace Orvel::DataModel::GUIWidgets
{

C3DXYZCurves::C3DXYZCurves(Objects::IConstCaptureCurve* xCurve, Objects::IConstCaptureCurve* yCurve)
    : m_x(xCurve), m_y(yCurve)
{
    m_x.GetChangedEvent().AddListener(&m_childChanged);
    m_y.GetChangedEvent().AddListener(&m_childChanged);
}

C3DXYZCurves::~C3DXYZCurves()
{
    // Both events are left here, while the two viewers still exist; as members they are destroyed
    // right after this body.
    m_x.GetChangedEvent().Disconnect(&m_childChanged);
    m_y.GetChangedEvent().Disconnect(&m_childChanged);
}

void C3DXYZCurves::SetColor(const Graphics::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    OnChildChanged();
}

void C3DXYZCurves::SetPositionsCount(int count)
{
    if (count == m_positionsCount)
        return;
    m_positionsCount = count;
    OnChildChanged();
}

void C3DXYZCurves::DrawObject()
{
    const int n = m_positionsCount;
    if (n < 2)
        return;
    Controls::IParamViewerConfig& xAxis = m_x.GetXConfig();
    Controls::IParamViewerConfig& yAxis = m_y.GetXConfig();
    const double xStart = xAxis.GetMinEndPosition(false);
    const double yStart = yAxis.GetMinEndPosition(false);
    // n samples span n - 1 steps, so both ends are sampled; the test for n < 2 above also keeps
    // this from dividing by zero. An axis from 0 to 1 with n = 5 gives a step of 0.25.
    const double xStep = (xAxis.GetMaxEndPosition(false) - xStart) / double(n - 1);
    const double yStep = (yAxis.GetMaxEndPosition(false) - yStart) / double(n - 1);
    const float red = m_color.red / 255.0f, green = m_color.green / 255.0f, blue = m_color.blue / 255.0f;
    const float opacity = GetOpacity();

    glBegin(GL_LINES);
    glColor4f(red, green, blue, opacity);
    double px = xStart, py = yStart;
    for (int i = 0; i < n; ++i, px += xStep, py += yStep)
    {
        const double x = m_x.GetCurvePosition(px, false);
        const double y = m_y.GetCurvePosition(py, false);
        const double z = (px + py) * 0.5;
        // Inner points twice: the pairs of GL_LINES make one polyline.
        glVertex3d(x, y, z);
        // With n = 4 the vertices are P0, P1, P1, P2, P2, P3: three joined segments.
        if (i != 0 && i != n - 1)
            glVertex3d(x, y, z);
    }
    glEnd();

    glBegin(GL_QUADS);
    glColor4f(red, green, blue, opacity * 0.5f);
    const double ex = m_x.GetYConfig().GetDefaultPosition(false);
    const double ey = m_y.GetYConfig().GetDefaultPosition(false);
    // The line's loop has moved both positions past the end, so the ribbon starts again.
    px = xStart;
    py = yStart;
    for (int j = 0; j < n; ++j, px += xStep, py += yStep)
    {
        const double x = m_x.GetCurvePosition(px, false);
        const double y = m_y.GetCurvePosition(py, false);
        const double z = (px + py) * 0.5;
        if (j == 0)
        {
            glVertex3d(ex, ey, z);
            glVertex3d(x, y, z);
            continue;
        }
        // Closes the quad (E, P[j-1], P[j], E) and opens the next one.
        glVertex3d(x, y, z);
        // The last sample also opens a quad that nothing closes; GL drops its two vertices. With n
        // = 3, ten vertices make two quads and leave two over.
        glVertex3d(ex, ey, z);
        glVertex3d(ex, ey, z);
        glVertex3d(x, y, z);
    }
    glEnd();
}

} // namespace Orvel::DataModel::GUIWidgets
