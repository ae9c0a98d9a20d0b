#include "gui/controls/pads/MouseCoordinatesPad.h"

#include "gui/win32/messages/NativeEvents.h"

#include "datamodel/controls/ControlInterfaces.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(IMouseTarget* next,
                                                             const Graphics::IConst2DSize* size,
                                                             Controls::IParamControl* x,
                                                             Controls::IParamControl* y)
    : CMouseTarget(next), m_size(size), m_x(x), m_y(y)
{
}

void CMouseCoordinatesMouseControl::OnMouseMove(const IMouseEvent& event)
{
    CMouseTarget::OnMouseMove(event);
    WritePointer(event);
}

void CMouseCoordinatesMouseControl::OnMouseEnter(const IMouseEvent& event)
{
    CMouseTarget::OnMouseEnter(event);
    // The host hands the move that enters a window-less widget over as the entry alone.
    WritePointer(event);
}

void CMouseCoordinatesMouseControl::WritePointer(const IMouseEvent& event)
{
    const Core::C2DSize size = m_size->GetSize();
    const Core::C2DPoint point = const_cast<IMouseEvent&>(event).GetPosition();
    // Outside the area (a captured pointer beyond the edge) the last values stay.
    if (point.x < 0 || point.x >= size.width || point.y < 0 || point.y >= size.height)
        return;
    // The far pixel is the whole range, so one pixel has no range at all.
    if (size.width > 1)
        m_x->SetPosition(double(point.x) / (size.width - 1));
    if (size.height > 1)
        m_y->SetPosition(double(size.height - 1 - point.y) / (size.height - 1));
}

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates()
    : m_mouseControl(&CLightWidget::GetInnerMouseTarget(), &m_graphics, &m_xControl, &m_yControl)
{
    ConnectGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
