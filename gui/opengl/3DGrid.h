#pragma once

// Grid lines of three parameter axes in the unit cube: for each pair of axes one plane
// through the origin (the axes' default positions), with a line at every position step
// (11 lines for a continuous axis), the line through the origin drawn once, at most
// 1024 lines per direction. Light grey (225, 225, 225). GUI thread only.

#include "datamodel/controls/ParamViewerConfig.h"
#include "gui/opengl/3DObject.h"

namespace Orvel::DataModel::GUIWidgets
{

class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
    // Each description may be null (bound later); none is owned.
    C3DGrid(const Objects::IConstParamInfo* x, const Objects::IConstParamInfo* y, const Objects::IConstParamInfo* z);
    ~C3DGrid() override;

    // 0 x, 1 y, 2 z.
    Controls::CParamViewerConfig& GetAxisConfig(int axis) { return m_axes[axis]; }

protected:
    void DrawObject() override;

private:
    Controls::CParamViewerConfig m_axes[3];
};

} // namespace Orvel::DataModel::GUIWidgets
