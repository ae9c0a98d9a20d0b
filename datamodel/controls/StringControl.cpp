#include "datamodel/controls/StringControl.h"

#include "datamodel/controls/ControlGesture.h"

namespace Orvel::DataModel::Controls
{

CStringControl::CStringControl(Objects::ICaptureString* string)
    : CBaseStringViewer(string), m_controlledString(string)
{
}

CStringControl::~CStringControl()
{
    // An open gesture would leave the string captured (its undo step never ends).
    Release();
    m_controlledString = nullptr;
}

void CStringControl::Bind(Objects::ICaptureString* string)
{
    if (string != m_controlledString)
        Release(); // the gesture belongs to the string being left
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
