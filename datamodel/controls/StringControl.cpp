#include "datamodel/controls/StringControl.h"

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
    if (m_captured)
        return;
    m_captured = true;
    m_captureEvent.Notify();
    if (m_controlledString != nullptr)
        m_controlledString->Capture();
}

void CStringControl::Release()
{
    if (!m_captured)
        return;
    m_captured = false;
    if (m_controlledString != nullptr)
        m_controlledString->Release();
    m_releaseEvent.Notify();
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
