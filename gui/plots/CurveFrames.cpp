/*
 * Wires a curve viewer's axes to a grid or ruler graphics, which the widget connects on
 * construction and disconnects before its members go.
 */
#include "gui/plots/CurveFrames.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUICurveGridViewer::CGUICurveGridViewer(Objects::IConstCaptureCurve* curve)
    : m_viewer(curve), m_grid(&m_viewer.GetXConfig(), &m_viewer.GetYConfig())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
    DisconnectGraphics();
}

// The ruler receives the address of an axis inside m_viewer, which works because m_viewer is
// declared, and so built, before m_ruler.
CGUICurveRulerBase::CGUICurveRulerBase(Objects::IConstCaptureCurve* curve, System::IThreadInvoker* invoker,
                                       bool valueAxis)
    : m_viewer(curve), m_ruler(valueAxis ? &m_viewer.GetYConfig() : &m_viewer.GetXConfig(), invoker)
{
    m_ruler.SetOrientation(valueAxis ? CGUIRulerGraphics::kVertical : CGUIRulerGraphics::kHorizontal);
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUICurveRulerBase::~CGUICurveRulerBase()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
