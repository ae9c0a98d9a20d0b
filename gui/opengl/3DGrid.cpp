/*
 * Draws the grid planes of three axes as one batch of separate lines. DrawObject first reduces
 * each axis to a step, two ends and an origin, and draws nothing at all if one of them has no
 * usable step. ForEachGridStep then walks each axis, and every position yields two lines, one in
 * each plane that the axis shares with another.
 */
#include "gui/opengl/3DGrid.h"

#include "gui/opengl/3DColorSurface.h"

#include <GL/gl.h>

#include <cmath>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

struct SGridAxis
{
    // Double because the walk adds it up repeatedly; the ends are floats like the vertices they
    // become.
    double step = 0.0;
    float start = 0.0f, end = 0.0f, origin = 0.0f;
};

// Calls line(v) for the positions from the origin up to the end, then below the origin
// down to the start, each side at most the cap.
template <typename Line>
void ForEachGridStep(const SGridAxis& axis, Line line)
{
    // Not reset between the loops, so the lines on both sides of the origin count towards one cap.
    int drawn = 0;
    // The quarter step absorbs rounding: with steps of 0.1 up to 1, a sum landing just above 1 is
    // still drawn, while 1.1 is not.
    for (double v = axis.origin; v < axis.end + axis.step / 4 && drawn < k3DMaxPositionsPerDirection; v += axis.step)
    {
        line(float(v));
        ++drawn;
    }
    for (double v = axis.origin - axis.step; v > axis.start - axis.step / 4 && drawn < k3DMaxPositionsPerDirection;
         v -= axis.step)
    {
        line(float(v));
        ++drawn;
    }
}

} // namespace

C3DGrid::C3DGrid(const Objects::IConstParamInfo* x, const Objects::IConstParamInfo* y,
                 const Objects::IConstParamInfo* z)
{
    const Objects::IConstParamInfo* infos[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
    {
        m_axes[i].SetParamInfo(infos[i]);
        m_axes[i].GetChangedEvent().AddListener(&m_childChanged);
    }
}

C3DGrid::~C3DGrid()
{
    for (auto& axis : m_axes)
        axis.GetChangedEvent().Disconnect(&m_childChanged);
}

void C3DGrid::DrawObject()
{
    SGridAxis axes[3];
    for (int i = 0; i < 3; ++i)
    {
        Controls::CParamViewerConfig& config = m_axes[i];
        const int count = config.GetZoomedPositionsCount();
        // 11 positions make ten steps of 0.1 over a full axis.
        const double n = count != -1 ? double(count) : 11.0;
        if (n <= 1.0)
            return;
        const double real = config.GetPositionsCount();
        axes[i].step = real > 1.0 ? 1.0 / (real - 1.0) : 1.0 / (n - 1.0);
        axes[i].start = float(config.GetMinEndPosition(false));
        axes[i].end = float(config.GetMaxEndPosition(false));
        axes[i].origin = float(config.GetDefaultPosition(false));
        // At most the cap's lines over the axis' span, and never a step that stalls.
        const double span = std::fabs(double(axes[i].end) - double(axes[i].start));
        // With 5001 positions over a span of 1, the step of 0.0002 is raised to 1/1023.
        axes[i].step = std::fmax(axes[i].step, span / double(k3DMaxPositionsPerDirection - 1));
        // A zero step would repeat the line at the origin until the cap; the negated test also
        // catches NaN. Returning here is possible because glBegin has not been called yet.
        if (!(axes[i].step > 0.0) || !std::isfinite(axes[i].step))
            return;
    }
    const float opacity = GetOpacity();
    glColor4f(225.0f / 255.0f, 225.0f / 255.0f, 225.0f / 255.0f, opacity);
    glBegin(GL_LINES);
    const SGridAxis& x = axes[0];
    const SGridAxis& y = axes[1];
    const SGridAxis& z = axes[2];
    // Lines along Y in the XY plane, then along Z in the XZ plane; the two walks below follow the
    // same pattern for their own axes.
    ForEachGridStep(x, [&](float v) {
        glVertex3f(v, y.start, z.origin);
        glVertex3f(v, y.end, z.origin);
        glVertex3f(v, y.origin, z.start);
        glVertex3f(v, y.origin, z.end);
    });
    ForEachGridStep(y, [&](float v) {
        glVertex3f(x.start, v, z.origin);
        glVertex3f(x.end, v, z.origin);
        glVertex3f(x.origin, v, z.start);
        glVertex3f(x.origin, v, z.end);
    });
    ForEachGridStep(z, [&](float v) {
        glVertex3f(x.origin, y.start, v);
        glVertex3f(x.origin, y.end, v);
        glVertex3f(x.start, y.origin, v);
        glVertex3f(x.end, y.origin, v);
    });
    glEnd();
}

} // namespace Orvel::DataModel::GUIWidgets
