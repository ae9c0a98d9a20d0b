#include "datamodel/capture/gestures/CaptureText.h"

namespace Orvel::DataModel
{

CCaptureText::CCaptureText(const char* text) : m_text(text) {}

void CCaptureText::SetValue(const char* text)
{
    m_text.SetString(text, true);
    m_valueChanged.Notify();
}

} // namespace Orvel::DataModel
