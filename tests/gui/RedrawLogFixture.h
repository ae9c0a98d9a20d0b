/*
 * Collects, in order, the rectangles a graphics asks to redraw, from the log's construction to its
 * destruction. The graphics must outlive the log, because the destructor disconnects through the
 * stored reference. Clear the vector between steps to look at one change alone.
 */
#pragma once

// Records every rectangle a graphics asks to redraw.

#include "core/base/Command.h"
#include "core/base/Geometry.h"
#include "graphics/drawers/GraphicsBase.h"

#include <vector>

namespace ParamControlTests
{

struct SRedrawLog
{
    explicit SRedrawLog(Orvel::Graphics::C2DGraphicsBase& graphics) : graphics(graphics)
    {
        graphics.GetRedrawEvent().AddListener(&command);
    }
    ~SRedrawLog() { graphics.GetRedrawEvent().Disconnect(&command); }
    void OnRedraw(const Orvel::Core::C2DRectangle& r) { rectangles.push_back(r); }

    Orvel::Graphics::C2DGraphicsBase& graphics;
    std::vector<Orvel::Core::C2DRectangle> rectangles;
    Orvel::Core::TArgCommand<SRedrawLog, const Orvel::Core::C2DRectangle&> command{this, &SRedrawLog::OnRedraw};
};

} // namespace ParamControlTests
