#pragma once

// Two curve model objects drawn against each other in the unit cube: the point of
// sample i is (x curve at px, y curve at py, (px + py) / 2), the samples spread
// evenly over each curve's X axis; a line through the points and a translucent ribbon
// (half the opacity) from the line to the axis point of the two value axes' defaults.
// GUI thread only.

#include "datamodel/controls/FunctionViewers.h"
#include "graphics/drawing/DrawTypes.h"
#include "gui/opengl/3DObject.h"

namespace Orvel::DataModel::GUIWidgets
{

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
    // Neither curve is owned; either may be null (it then lies on its axis).
    C3DXYZCurves(Objects::IConstCaptureCurve* xCurve, Objects::IConstCaptureCurve* yCurve);
    ~C3DXYZCurves() override;

    Controls::CCurveViewer& GetXCurveViewer() { return m_x; }
    Controls::CCurveViewer& GetYCurveViewer() { return m_y; }
    // Each setter does nothing for the current value, else stores and redraws.
    void SetColor(const Graphics::CColor& color);
    // Samples per curve; below 2 nothing is drawn.
    void SetPositionsCount(int count);
    int GetPositionsCount() const { return m_positionsCount; }

protected:
    void DrawObject() override;

private:
    Controls::CCurveViewer m_x;
    Controls::CCurveViewer m_y;
    Graphics::CColor m_color{0, 0, 0};
    int m_positionsCount = 1024;
};

} // namespace Orvel::DataModel::GUIWidgets
