/*
 * Ties each meter's graphics to its widget, connecting them once the viewer and graphics members
 * exist and disconnecting them in the destructor body, before those members are destroyed; the
 * graphics read the viewer by pointer.
 */
#include "gui/controls/params/ParamMeters.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUIImageParamMeter::CGUIImageParamMeter(Objects::IConstCaptureParam* param)
    : m_viewer(param), m_inactiveState(this), m_graphics(&m_viewer, &m_inactiveState)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
    DisconnectGraphics();
}

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Objects::IConstCaptureParam* param)
    : m_viewer(param), m_graphics(&m_viewer, &GetWidgetStateValue())
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
