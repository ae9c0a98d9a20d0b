#pragma once

// A surface model object (a function of two variables) drawn in the unit cube as a
// mesh of quads whose height is the normalised value and whose colour runs through
// the two-colour HSV gradient of the value limited to [0, 1]; as points, outlines or
// filled quads. The mesh has one column and row per position of the X and Y axes
// (128 for a continuous axis), at most 1024 each: a finer axis keeps its span with
// 1024 positions. GUI thread only.

#include "datamodel/controls/FunctionViewers.h"
#include "graphics/drawing/DrawTypes.h"
#include "gui/opengl/3DObject.h"
#include "gui/plots/GradientColors.h"

#include <vector>

namespace Orvel::DataModel::GUIWidgets
{

enum E3DDrawStyle
{
    e3DDrawPoints = 0,
    e3DDrawWireframe = 1,
    e3DDrawSolid = 2
};

// Most columns, rows or grid lines per direction a 3-D object draws.
constexpr int k3DMaxPositionsPerDirection = 1024;

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
    // The surface is not owned; null draws a flat sheet at height 0 in the low colour.
    explicit C3DColorSurface(Objects::IConstCaptureSurface* surface = nullptr);
    ~C3DColorSurface() override;

    Controls::CSurfaceViewer& GetSurfaceViewer() { return m_viewer; }
    // Each setter does nothing for the current value, else stores and redraws.
    void SetDrawStyle(E3DDrawStyle style);
    E3DDrawStyle GetDrawStyle() const { return m_style; }
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);

protected:
    void DrawObject() override;

private:
    struct SVertexColor
    {
        double red = 0.0, green = 0.0, blue = 0.0;
    };
    SVertexColor ColorOf(double value) const;

    Controls::CSurfaceViewer m_viewer;
    Graphics::CColor m_low{0, 0, 0};
    Graphics::CColor m_high{255, 255, 255};
    E3DDrawStyle m_style = e3DDrawSolid;
    SGradientColors m_gradient;
    std::vector<double> m_columnValues;
    std::vector<SVertexColor> m_columnColors;
};

// The number of mesh positions along an axis and the step between them: `count`
// positions (`fallback` when -1), stepped by 1 / (realCount - 1) when realCount
// exceeds 1, else by 1 / (count - 1); above the cap, the cap's positions spread
// over the same span.
void Get3DAxisSteps(int count, double realCount, int fallback, int& positions, double& step);

} // namespace Orvel::DataModel::GUIWidgets
