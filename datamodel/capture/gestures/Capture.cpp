#include "datamodel/capture/gestures/Capture.h"

namespace Orvel::DataModel
{

void CCapture::Capture()
{
    if (m_captured)
        return;
    m_captured = true;
    m_captureEvent.Notify();
}

void CCapture::Release()
{
    if (!m_captured)
        return;
    m_captured = false;
    m_releaseEvent.Notify();
}

} // namespace Orvel::DataModel
