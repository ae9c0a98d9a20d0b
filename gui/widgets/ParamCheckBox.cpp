#include "gui/widgets/ParamCheckBox.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUISysParamCheckBox::CGUISysParamCheckBox(Objects::ICaptureParam* param, bool buttonStyle)
    : CCheckBoxBase(buttonStyle), m_paramControl(param)
{
    m_paramControl.GetPositionChangedEvent().Connect(&m_positionListener);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
    m_paramControl.GetPositionChangedEvent().Disconnect(&m_positionListener);
}

void CGUISysParamCheckBox::Refresh()
{
    if (m_paramControl.GetControlledParam() != nullptr)
    {
        bool checked = m_paramControl.GetPosition() > 0.5;
        if (checked != IsChecked())
            SetChecked(checked);
    }
    CCheckBoxBase::Invalidate();
}

void CGUISysParamCheckBox::OnClicked()
{
    m_paramControl.Capture();
    // The current position first, so that the gesture starts from the value shown.
    m_paramControl.SetPosition(m_paramControl.GetPosition());
    m_paramControl.SetPosition(IsChecked() ? 1.0 : 0.0);
    m_paramControl.Release();
}

} // namespace Orvel::DataModel::GUIWidgets
