#pragma once

// The XY curves graph: two curves of the model plotted against each other. A common
// parameter runs from 0 to 1 in a fixed number of steps; the first curve gives each
// point's horizontal coordinate, the second its vertical one. The points are drawn as
// dots or joined by lines. GUI thread only.

#include "gui/core/light/LightWidget.h"

#include "core/base/Command.h"
#include "datamodel/controls/FunctionViewers.h"
#include "graphics/drawers/GraphicsBase.h"

#include <vector>

namespace Orvel::DataModel::GUIWidgets
{

class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle : int
    {
        kDots = 0,
        kCurve = 1
    };
    // The most points one draw evaluates and keeps, whatever the stored count.
    static constexpr int kMaxDrawnPositions = 1048576;
    // The value names of the graph style as a model value.
    static constexpr const char* kGraphStyleNames = "Dots;Curve";
    // The skin's graph_style text: exactly "curve" gives kCurve, anything else (null
    // included) kDots.
    static int ParseGraphStyle(const char* text);

    // Neither binding is owned; both must outlive the graphics.
    CXYCurvesGraphics(Controls::ICurveViewer* xCurve, Controls::ICurveViewer* yCurve);
    ~CXYCurvesGraphics() override;

    // Each setter redraws the whole graph when the value changes.
    void SetColor(const Graphics::CColor& color);
    // Stored only: lines are drawn solid.
    void SetPenStyle(int style);
    void SetGraphStyle(int style);
    int GetGraphStyle() const { return m_graphStyle; }
    void SetAntiAlias(bool on);
    bool GetAntiAlias() const { return m_antiAlias; }
    // Used while anti-aliasing is on (6 best, 4 fast); 0 is stored without a redraw.
    void SetAntiAliasMode(int mode);
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    // Points per draw; only the first kMaxDrawnPositions are drawn.
    void SetPositionsCount(int count);
    int GetPositionsCount() const { return m_positionsCount; }
    // Line width, and side of a dot, in pixels.
    void SetLineWidth(double width);
    double GetLineWidth() const { return m_lineWidth; }

    // (zoom of each curve's value axis - 1) x width, height.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixels; }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    void FireExtraPixels() { m_extraPixels.Notify(); }
    template <typename T>
    void Store(T& field, const T& value);

    Controls::ICurveViewer* m_xCurve;
    Controls::ICurveViewer* m_yCurve;
    Graphics::CColor m_color;
    int m_penStyle = 0;
    int m_graphStyle = kDots;
    Core::CEventProvider m_extraPixels;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6;
    int m_positionsCount = 1024;
    double m_opacity = 1.0;
    double m_lineWidth = 1.0;
    Core::TCommand<CXYCurvesGraphics> m_extraPixelsCommand{this, &CXYCurvesGraphics::FireExtraPixels};
    Core::TCommand<Graphics::C2DGraphicsBase> m_invalidate{this, &Graphics::C2DGraphicsBase::InvalidateAll};
    struct SPoint
    {
        float x;
        float y;
    };
    std::vector<SPoint> m_points; // reused by every draw
};

class CXYCurvesViewer : public GUI::CLightWidget
{
public:
    // Unbound and insensitive to the mouse.
    CXYCurvesViewer();
    ~CXYCurvesViewer() override;

    Controls::CCurveViewer& GetXBinding() { return m_xBinding; }
    Controls::CCurveViewer& GetYBinding() { return m_yBinding; }
    CXYCurvesGraphics& GetCurvesGraphics() { return m_graphics; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CCurveViewer m_xBinding;
    Controls::CCurveViewer m_yBinding;
    CXYCurvesGraphics m_graphics{&m_xBinding, &m_yBinding};
};

} // namespace Orvel::DataModel::GUIWidgets
