/*
 * Implements the hooks of a recording GL view: each counts its call and copies GL state into
 * fields that tests can read later.
 */
#include "GLTestViews.h"

#include <GL/gl.h>

namespace Orvel::Tests::GLTests
{

void CRecordingGLView::OnContextCreated()
{
    ++created;
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    driverSamples = samples;
}

void CRecordingGLView::OnResize()
{
    ++resizes;
    // Must run before the matrix is read, so that the copy includes what the base class sets.
    COpenGLWidget::OnResize();
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
}

void CRecordingGLView::OnRenderDone(const Orvel::Core::C2DRectangle&)
{
    ++renders;
    probed.clear();
    for (const auto& [x, y] : probes)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        probed.push_back(unsigned(rgba[0]) << 16 | unsigned(rgba[1]) << 8 | rgba[2]);
    }
}

} // namespace Orvel::Tests::GLTests
