#pragma once

// The frame of a curve graph: the grid behind it and the rulers beside it, each binding
// its own curve viewer to the curve so that range, reversal, positions count and zoom
// of the curve's axes reach the grid lines and the labels without any action of these
// widgets. None takes the mouse: clicks fall through to the graph beneath. GUI thread
// only.

#include "gui/core/light/LightWidget.h"
#include "gui/plots/Grid.h"
#include "gui/plots/Ruler.h"

#include "datamodel/controls/FunctionViewers.h"

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel::GUIWidgets
{

// A grid over the curve's X axis and value axis.
class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
    // The curve (not owned; null to be bound later through the viewer) must outlive
    // the binding.
    explicit CGUICurveGridViewer(Objects::IConstCaptureCurve* curve = nullptr);
    ~CGUICurveGridViewer() override;

    Controls::CCurveViewer& GetCurveViewer() { return m_viewer; }
    CGridGraphics& GetGridGraphics() { return m_grid; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_grid; }

private:
    // The grid keeps references to the viewer's axes: the viewer comes first.
    Controls::CCurveViewer m_viewer;
    CGridGraphics m_grid;
};

// A ruler along one of the curve's axes: the X axis horizontally, or the value axis
// vertically. The invoker (may be null) formats the labels.
class CGUICurveRulerBase : public GUI::CLightWidget
{
public:
    ~CGUICurveRulerBase() override;

    Controls::CCurveViewer& GetCurveViewer() { return m_viewer; }
    CGUIRulerGraphics& GetRulerGraphics() { return m_ruler; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_ruler; }

protected:
    CGUICurveRulerBase(Objects::IConstCaptureCurve* curve, System::IThreadInvoker* invoker, bool valueAxis);

private:
    Controls::CCurveViewer m_viewer;
    CGUIRulerGraphics m_ruler;
};

class CGUIXCurveRuler : public CGUICurveRulerBase
{
public:
    explicit CGUIXCurveRuler(Objects::IConstCaptureCurve* curve = nullptr, System::IThreadInvoker* invoker = nullptr)
        : CGUICurveRulerBase(curve, invoker, false)
    {
    }
};

class CGUIYCurveRuler : public CGUICurveRulerBase
{
public:
    explicit CGUIYCurveRuler(Objects::IConstCaptureCurve* curve = nullptr, System::IThreadInvoker* invoker = nullptr)
        : CGUICurveRulerBase(curve, invoker, true)
    {
    }
};

} // namespace Orvel::DataModel::GUIWidgets
