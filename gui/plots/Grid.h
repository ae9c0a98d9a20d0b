#pragma once

// The grid of a plot: a vertical line at every position step of an x axis and a
// horizontal one at every step of a y axis, aligned on each axis' default position
// (the origin, drawn in its own style), with evenly spaced subdivisions between the
// main lines. It follows the zoom and offset of both axis configurations, so it stays
// aligned with curve graphs and rulers of the same parameters. GUI thread only.

#include "gui/core/light/LightWidget.h"

#include "core/base/Command.h"
#include "datamodel/controls/ParamViewerConfig.h"
#include "graphics/drawers/GraphicsBase.h"

#include <vector>

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::DataModel::GUIWidgets
{

// One line of an axis: its kind and its pixel offset along the axis, counted from the
// left (x) or from the bottom (y; the row is length - 1 - offset).
struct SGridLine
{
    enum EKind : int
    {
        kMain = 0,
        kSubdivision = 1
    };
    int kind = kMain;
    int offset = 0;
    friend bool operator==(const SGridLine&, const SGridLine&) = default;
};

// The main and subdivision lines of one axis of `length` pixels with `count` positions
// from the default position p0, in drawing order: stepping away from p0 towards 1,
// then towards 0, each main line after the subdivisions between it and the previous
// one. The stepping starts at the first line near the area, however far p0 lies
// outside it, and ends one line beyond it. Nothing for a count below 2, a length
// below 1, or a p0 that is not finite.
void ComputeGridAxisLines(int length, double count, double p0, int subdivisions, std::vector<SGridLine>& out);

class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Neither configuration is owned; both must outlive the graphics.
    CGridGraphics(Controls::IParamViewerConfig* xConfig, Controls::IParamViewerConfig* yConfig);
    ~CGridGraphics() override;

    // Each setter redraws the whole grid when the value changes. Pen styles are stored;
    // lines are drawn solid.
    void SetColor(const Graphics::CColor& color);
    void SetPenStyle(int style);
    void SetLineWidth(double width);
    void SetOriginColor(const Graphics::CColor& color);
    void SetOriginPenStyle(int style);
    void SetOriginLineWidth(double width);
    void SetSubdivColor(const Graphics::CColor& color);
    void SetSubdivPenStyle(int style);
    void SetSubdivLineWidth(double width);
    void SetXSubdivCount(int count);
    void SetYSubdivCount(int count);
    // The skin clears them when it names no parameter for that axis.
    void SetShowXLines(bool show);
    void SetShowYLines(bool show);
    Graphics::CColor GetColor() const { return m_main.color; }
    Graphics::CColor GetOriginColor() const { return m_origin.color; }
    Graphics::CColor GetSubdivColor() const { return m_subdivision.color; }
    double GetOriginLineWidth() const { return m_origin.width; }
    int GetXSubdivCount() const { return m_xSubdivisions; }
    int GetYSubdivCount() const { return m_ySubdivisions; }
    bool GetShowXLines() const { return m_showX; }
    bool GetShowYLines() const { return m_showY; }

    // (zoom - 1) x the axis' size in pixels.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    // Fired when the extra pixels may have changed (a size or zoom change).
    Core::IEventProvider& GetChangedEvent() { return m_changed; }

    // With neither axis shown, writes prefix followed by ", not connected to any
    // parameter information (x or y)" as a warning and answers true.
    bool LogIfNotConnected(Core::IMessageLog& log, const char* prefix) const;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    struct SGridStyle
    {
        Graphics::CColor color;
        int penStyle = 0;
        double width = 1.0;
    };
    void ApplyStyle(Graphics::IDrawSurface& surface, const SGridStyle& style);
    void DrawAxisLines(Graphics::IDrawSurface& surface, const std::vector<SGridLine>& lines, bool vertical);
    void FireChanged() { m_changed.Notify(); }
    template <typename T>
    void Store(T& field, const T& value);

    Controls::IParamViewerConfig* m_x;
    Controls::IParamViewerConfig* m_y;
    bool m_showX = true;
    bool m_showY = true;
    SGridStyle m_main;
    SGridStyle m_origin;
    SGridStyle m_subdivision;
    Core::CEventProvider m_changed;
    int m_xSubdivisions = 0;
    int m_ySubdivisions = 0;
    double m_opacity = 1.0;
    std::vector<SGridLine> m_lines; // reused by every draw
    Core::TCommand<Graphics::C2DGraphicsBase> m_invalidate{this, &Graphics::C2DGraphicsBase::InvalidateAll};
    Core::TCommand<CGridGraphics> m_fireChanged{this, &CGridGraphics::FireChanged};
};

class CGUIGrid : public GUI::CLightWidget
{
public:
    // Optional parameter descriptions for the two axes (not owned); insensitive to the mouse.
    explicit CGUIGrid(const Objects::IConstParamInfo* xInfo = nullptr, const Objects::IConstParamInfo* yInfo = nullptr);
    ~CGUIGrid() override;

    Controls::CParamViewerConfig& GetXConfig() { return m_xConfig; }
    Controls::CParamViewerConfig& GetYConfig() { return m_yConfig; }
    CGridGraphics& GetGridGraphics() { return m_graphics; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CParamViewerConfig m_xConfig;
    Controls::CParamViewerConfig m_yConfig;
    CGridGraphics m_graphics{&m_xConfig, &m_yConfig};
};

} // namespace Orvel::DataModel::GUIWidgets
