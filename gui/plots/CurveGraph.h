#pragma once

// The curve graph: a window-less widget that plots the function of a curve binding
// over its area as a line, bars or a filled area, redrawing only what the clip asks
// for, and hit-testing on the drawn curve. GUI thread only.

#include "gui/core/light/LightWidget.h"
#include "gui/plots/CurvePlot.h"

#include "core/base/Command.h"
#include "datamodel/controls/FunctionViewers.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle : int
    {
        kGraphCurve = 0,
        kGraphBars = 1,
        kGraphFilled = 2
    };

    // The value names of the orientation as a model value.
    static constexpr const char* kOrientationNames = "horizontal;vertical";
    // The skin's graph_style text: "bargraph" and "filled" give their styles, anything
    // else (null included) the curve.
    static int ParseGraphStyle(const char* text);

    // The binding is not owned and must outlive the graphics.
    explicit CCurveGraphics(Controls::ICurveViewer* binding);
    ~CCurveGraphics() override;

    // Each setter redraws the whole graphics when the value changes.
    void SetColor(const Graphics::CColor& color);
    Graphics::CColor GetColor() const { return m_color; }
    // Stored only: every curve is drawn solid.
    void SetPenStyle(int style);
    int GetPenStyle() const { return m_penStyle; }
    void SetGraphStyle(int style);
    int GetGraphStyle() const { return m_graphStyle; }
    void SetAntiAlias(bool on);
    bool GetAntiAlias() const { return m_antiAlias; }
    // The surface's mode while anti-aliasing is on: 6 best, 4 fast.
    void SetAntiAliasMode(int mode);
    int GetAntiAliasMode() const { return m_antiAliasMode; }
    // Samples per pixel of a continuous axis.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }
    // Lets more than two samples per pixel be drawn as one segment per pixel column.
    void SetHighDensityMode(bool on);
    bool GetHighDensityMode() const { return m_highDensity; }
    void SetLineWidth(double width);
    double GetLineWidth() const { return m_lineWidth; }
    // Values beyond the value axis' range are drawn at its ends (else beyond the area).
    void SetClipValues(bool clip);
    bool GetClipValues() const { return m_clipValues; }

    // The pixels that the zoomed axes reach beyond the area: (zoom - 1) x size.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    // Fired when the extra pixels may have changed (a size or zoom change).
    Core::IEventProvider& GetChangedEvent() { return m_changed; }

    // What a draw would sample, for the graphics' current size and binding.
    bool GetPlotGeometry(SCurvePlotGeometry& out) const;

    // The plot routines: n samples `step` units apart, sampled along the surface's x
    // axis over the width (horizontal forms) or the height (vertical forms, drawn on a
    // surface the caller has turned by 90 degrees), values up its y axis; only the
    // samples of the clip widened by one step are evaluated. Each builds and paints its
    // path; colour, line width, anti-aliasing and the transform are the caller's. The
    // unsuffixed forms follow the binding's orientation.
    void PlotLine(Graphics::IDrawSurface& surface, int n, double step);
    void PlotLineHorizontal(Graphics::IDrawSurface& surface, int n, double step);
    void PlotLineVertical(Graphics::IDrawSurface& surface, int n, double step);
    void PlotBars(Graphics::IDrawSurface& surface, int n, double step);
    void PlotBarsHorizontal(Graphics::IDrawSurface& surface, int n, double step);
    void PlotBarsVertical(Graphics::IDrawSurface& surface, int n, double step);
    void PlotFilled(Graphics::IDrawSurface& surface, int n, double step);
    void PlotFilledHorizontal(Graphics::IDrawSurface& surface, int n, double step);
    void PlotFilledVertical(Graphics::IDrawSurface& surface, int n, double step);
    // One vertical segment per pixel column of each column's smallest and largest value.
    void PlotDenseLine(Graphics::IDrawSurface& surface, int n, double step);
    void PlotDenseLineHorizontal(Graphics::IDrawSurface& surface, int n, double step);
    void PlotDenseLineVertical(Graphics::IDrawSurface& surface, int n, double step);

    void Draw(Graphics::IDrawSurface& surface) override;
    // Graph style 0: within two pixels above and one below the curve's row; bars and
    // fills: the band between the curve and the baseline. A vertical curve is tested
    // along its own axes.
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    void FireChanged() { m_changed.Notify(); }
    double SampleAt(double position) const;
    // A routine's samples along one orientation of the graphics, and those of the
    // surface's clip.
    SCurvePlotGeometry RoutineGeometry(bool vertical, int n, double step) const;
    static SCurveSampleRange ClipRange(Graphics::IDrawSurface& surface, const SCurvePlotGeometry& geometry);
    CurveBatchSampler Sampler() const;
    double Baseline() const;

    Controls::ICurveViewer* m_binding;
    Graphics::CColor m_color;
    int m_penStyle = 0;
    int m_graphStyle = kGraphCurve;
    Core::CEventProvider m_changed;
    float m_sampleRate = 1.0f;
    double m_opacity = 1.0;
    bool m_antiAlias = false;
    int m_antiAliasMode = 6;
    bool m_highDensity = false;
    double m_lineWidth = 1.0;
    bool m_clipValues = false;
    Core::TCommand<Graphics::C2DGraphicsBase> m_invalidate{this, &Graphics::C2DGraphicsBase::InvalidateAll};
    Core::TCommand<CCurveGraphics> m_fireChanged{this, &CCurveGraphics::FireChanged};
};

class CGUICurveViewer : public GUI::CLightWidget
{
public:
    // Unconnected and insensitive to the mouse.
    CGUICurveViewer();
    ~CGUICurveViewer() override;

    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CCurveGraphics& GetCurveGraphics() { return m_graphics; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CCurveViewer m_binding;
    CCurveGraphics m_graphics{&m_binding};
};

} // namespace Orvel::DataModel::GUIWidgets
