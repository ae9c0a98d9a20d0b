#include "gui/controls/MouseWheelCaptureTimerHelper.h"

#include "core/TimerProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::DataModel::GUIWidgets
{

CMouseWheelCaptureTimerHelper::CMouseWheelCaptureTimerHelper(System::ITimerProvider* timers,
                                                             Core::ICapture* capture)
    : m_timers(timers), m_capture(capture)
{
}

CMouseWheelCaptureTimerHelper::~CMouseWheelCaptureTimerHelper()
{
    if (m_timer == nullptr)
        return;
    RemoveTimer();
    m_capture->Release();
}

bool CMouseWheelCaptureTimerHelper::Start(int delayMs)
{
    if (m_timers != nullptr)
    {
        RemoveTimer();
        if (delayMs != 0)
            AddTimer(delayMs);
    }
    m_capture->Capture();
    return m_timer != nullptr;
}

void CMouseWheelCaptureTimerHelper::Begin()
{
    RemoveTimer();
    m_capture->Capture();
}

void CMouseWheelCaptureTimerHelper::End()
{
    RemoveTimer();
    m_capture->Release();
}

void CMouseWheelCaptureTimerHelper::AddTimer(int delayMs)
{
    m_timer = new Core::TCommand<CMouseWheelCaptureTimerHelper>(this, &CMouseWheelCaptureTimerHelper::OnTimer);
    m_timers->AddTimer(delayMs, m_timer);
}

void CMouseWheelCaptureTimerHelper::RemoveTimer()
{
    if (m_timer == nullptr)
        return;
    Core::ICommand* timer = m_timer;
    m_timer = nullptr;
    if (m_timers != nullptr)
        m_timers->RemoveTimer(timer, true);
    else
        delete timer;
}

void CMouseWheelCaptureTimerHelper::OnTimer()
{
    // The service's timers repeat: this one goes at its first firing. Its command is
    // the one running now; nothing of it is used after the removal, and the timer
    // services never touch a command after running it.
    if (m_timer == nullptr)
        return;
    RemoveTimer();
    m_capture->Release();
}

} // namespace Orvel::DataModel::GUIWidgets
