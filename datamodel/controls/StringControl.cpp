#include "datamodel/controls/StringControl.h"

#include "datamodel/controls/ControlGesture.h"

namespace Orvel::DataModel::Controls
{

CStringControl::CStringControl(Objects::ICaptureString* string)
    : CBaseStringViewer(string), m_controlledString(string)
{
}

void CStringControl::Bind(Objects::ICaptureString* string)
{
    m_controlledString = string;
    SetViewedString(string);
}

void CStringControl::Capture()
{
    BeginControlGesture(m_captured, m_captureEvent, m_controlledString);
}

void CStringControl::Release()
{
    EndControlGesture(m_captured, m_releaseEvent, m_controlledString);
}

void CStringControl::SetValue(const char* text)
{
    if (m_controlledString != nullptr)
        m_controlledString->SetValue(text);
}

void CStringControl::SetValueFromText(const char* text)
{
    if (m_controlledString != nullptr)
        m_controlledString->SetValueFromText(text);
}

} // namespace Orvel::DataModel::Controls
