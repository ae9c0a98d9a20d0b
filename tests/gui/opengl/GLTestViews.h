#pragma once

// A GL view for the tests: it counts its hooks, keeps what the driver said of the
// context and, after each render, reads chosen pixels of the back buffer
// (glReadPixels, bottom-left origin) and the projection matrix.

#include "gui/opengl/OpenGLWidget.h"

#include <array>
#include <utility>
#include <vector>

namespace Orvel::Tests::GLTests
{

class CRecordingGLView : public Orvel::GUI::OpenGL::COpenGLWidget
{
public:
    ~CRecordingGLView() override
    {
        if (IsCreated())
            DestroyNative();
    }

    int created = 0;
    int destroying = 0;
    int resizes = 0;
    int renders = 0;
    int driverSamples = -1;
    std::array<double, 16> projection{};
    // Points to read after each render, and their RGB (0xRRGGBB) as last read.
    std::vector<std::pair<int, int>> probes;
    std::vector<unsigned> probed;

protected:
    void OnContextCreated() override;
    void OnContextDestroying() override { ++destroying; }
    void OnResize() override;
    void OnRenderDone(const Orvel::Core::C2DRectangle& area) override;
};

} // namespace Orvel::Tests::GLTests
