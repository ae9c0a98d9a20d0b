#include "gui/controls/invisible/InvisibleParamPad.h"

#include "gui/win32/messages/NativeEvents.h"

#include "datamodel/controls/ControlInterfaces.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

void CParamPadMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    auto& mouse = const_cast<IMouseEvent&>(event);
    // A reset press leaves x and y where they are: the scratch pad's press resets them.
    if (!mouse.IsModifierDown(GetResetModifierKey()))
    {
        // The jump belongs to the drag's gestures, which the press below keeps open.
        GetX().Capture();
        GetY().Capture();
        const Core::C2DSize size = GetWidget().GetSize();
        const Core::C2DPoint point = mouse.GetPosition();
        GetX().SetPosition(size.width >= 1 ? double(point.x) / size.width : 0.0);
        GetY().SetPosition(size.height >= 1 ? 1.0 - double(point.y) / size.height : 0.0);
    }
    CScratchPadMouseControl::OnLeftButtonDown(event);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(System::ITimerProvider* timers)
    : m_state(this),
      m_mouseControl(&CLightWidget::GetInnerMouseTarget(), this, &m_xControl, &m_yControl, &m_zControl, &m_state,
                     timers),
      m_keyboardControl(&CLightWidget::GetInnerKeyboardTarget(), this, &m_xControl, &m_yControl, &m_zControl)
{
    ConnectGraphics();
    m_graphics.GetSizeChangedEvent().Connect(&m_sizeListener);
    SetAcceptFocus(true);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad()
{
    m_graphics.GetSizeChangedEvent().Disconnect(&m_sizeListener);
    DisconnectGraphics();
}

void CGUIInvisibleParamPad::SetFineEditDialogEnabled(bool enabled)
{
    m_mouseControl.SetFineEditEnabled(enabled);
    m_keyboardControl.SetFineEditEnabled(enabled);
}

void CGUIInvisibleParamPad::OnSizeChanged()
{
    // A drag across the whole pad is the whole range; a key step is one pixel's worth.
    const Core::C2DSize size = m_graphics.GetSize();
    m_mouseControl.SetXPixelRange(size.width);
    m_mouseControl.SetYPixelRange(size.height);
    m_keyboardControl.SetXPixelRange(size.width);
    m_keyboardControl.SetYPixelRange(size.height);
}

} // namespace Orvel::DataModel::GUIWidgets
