#pragma once

// Makes a burst of wheel notches one user gesture: the first notch captures, each
// further notch restarts a timer, and the gesture ends when the timer fires (the delay
// after the last notch), or earlier when a mouse gesture takes it over or ends it.
// GUI thread only; the timer service is the window's.

#include "core/base/Command.h"

namespace Orvel::Core
{
class ICapture;
}
namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::DataModel::GUIWidgets
{

// The wheel controls' default delay: notches less than half a second apart are one
// turn of the wheel, one gesture and so one undo step, as a drag is; a notch that comes
// later starts a new one.
constexpr int kWheelGestureEndDelayMs = 500;

class CMouseWheelCaptureTimerHelper
{
public:
    // Neither is owned; both must outlive the helper. Without timers every Start is a
    // gesture of its own, which the caller ends.
    CMouseWheelCaptureTimerHelper(System::ITimerProvider* timers, Core::ICapture* capture);
    // Ends a gesture whose timer is still pending.
    ~CMouseWheelCaptureTimerHelper();
    CMouseWheelCaptureTimerHelper(const CMouseWheelCaptureTimerHelper&) = delete;
    CMouseWheelCaptureTimerHelper& operator=(const CMouseWheelCaptureTimerHelper&) = delete;

    // Restarts the timer (none for a delay of 0 ms), then captures (an open gesture
    // stays open). True when a timer is now pending.
    bool Start(int delayMs);
    // Drops a pending timer and captures: the open wheel gesture becomes the caller's.
    void Begin();
    // Drops a pending timer and releases, whether a timer was pending or not.
    void End();
    bool IsTimerPending() const { return m_timer != nullptr; }

private:
    void AddTimer(int delayMs);
    void RemoveTimer();
    void OnTimer();

    System::ITimerProvider* m_timers;
    Core::ICommand* m_timer = nullptr; // owned while pending; the timer's identity
    Core::ICapture* m_capture;
};

} // namespace Orvel::DataModel::GUIWidgets
