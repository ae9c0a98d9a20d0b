#include "datamodel/capture/gestures/MTCapture.h"

namespace Orvel::DataModel
{

void CMTCapture::Capture()
{
    int expected = 0;
    if (m_captured.compare_exchange_strong(expected, 1))
        m_captureEvent.Notify();
}

void CMTCapture::Release()
{
    int expected = 1;
    if (m_captured.compare_exchange_strong(expected, 0))
        m_releaseEvent.Notify();
}

} // namespace Orvel::DataModel
