/*
 * Turns the touch calls of one tracked finger into enter, press, move, release, click and leave
 * calls on a mouse target. A touch-down chooses between a double click, an immediate press and a
 * press held back; in the last case the first real move or the release picks the button from the
 * time elapsed and sends the press first. Flags set at the touch-down steer the later calls, and a
 * release or cancel ends the tracking so that another finger can start.
 */
#include "gui/core/events/TouchToMouse.h"

#include "gui/win32/windows/TouchHoldFeedbackWindow.h"

#include "platform/winui/api/winui.h"

#include <cstdlib>
#include <mutex>

namespace Orvel::GUI
{

namespace
{
// The drag metrics at 96 DPI; positions here are logical units.
constexpr int kDragWidth = 4;
constexpr int kDragHeight = 4;
constexpr int kDefaultHoldTime = 500;

std::mutex g_settingsMutex;
STouchSettings g_settings;

// Returns a copy made under the lock, so no reader holds the mutex while it computes or calls a
// receiver.
STouchSettings CurrentSettings()
{
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

Core::C2DPoint Difference(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
    return Core::C2DPoint{a.x - b.x, a.y - b.y};
}

Core::C2DPoint PositionOf(const IMultiTouchEvent& event)
{
    return const_cast<IMultiTouchEvent&>(event).GetPosition();
}

std::int32_t TimeOf(const IMultiTouchEvent& event)
{
    INativeEvent* native = const_cast<IMultiTouchEvent&>(event).GetNativeEvent();
    return native != nullptr ? native->GetTime() : 0;
}
} // namespace

void SetTouchSettings(const STouchSettings& settings)
{
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings;
}

int TouchHoldTimeFromSetting(std::optional<std::uint32_t> setting)
{
    // Setting 0 gives 200 ms, 50 gives 600 and 100 gives 1000, while 101 is out of range and gives
    // 500.
    if (!setting || *setting > 100)
        return kDefaultHoldTime;
    return static_cast<int>(*setting) * 8 + 200;
}

int GetTouchHoldTime()
{
    return TouchHoldTimeFromSetting(CurrentSettings().holdTimeSetting);
}

bool IsTouchHoldEnabled()
{
    const std::optional<std::uint32_t> allowed = CurrentSettings().holdAllowed;
    return !allowed || *allowed != 0;
}

// Reaching the metric already counts: from (100, 100) a finger at (103, 103) is still jitter, one
// at (104, 100) is a drag.
bool IsBeyondDragThreshold(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
    return std::abs(a.x - b.x) >= kDragWidth || std::abs(a.y - b.y) >= kDragHeight;
}

bool IsWithinDoubleClickRange(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
    return std::abs(a.x - b.x) <= WinUi::GetSystemMetrics(WinUi::SM_CXDOUBLECLK) &&
           std::abs(a.y - b.y) <= WinUi::GetSystemMetrics(WinUi::SM_CYDOUBLECLK);
}

// --- Mouse event of a touch ------------------------------------------------------------

Core::C2DPoint CMultiTouchToMouseEvent::GetPosition()
{
    const Core::C2DPoint position = m_source.GetPosition();
    return Core::C2DPoint{position.x + m_offset.x, position.y + m_offset.y};
}

bool CMultiTouchToMouseEvent::IsButtonDown(int button)
{
    if (button == 0)
        return m_leftDown;
    if (button == 1)
        return m_rightDown;
    return false;
}

// --- Translator ------------------------------------------------------------------------

CTouchToMouseTranslator::CTouchToMouseTranslator(IMouseTarget& receiver) : m_receiver(receiver) {}

CTouchToMouseTranslator::~CTouchToMouseTranslator() = default;

void CTouchToMouseTranslator::DeleteFeedbackWindow()
{
    m_feedbackWindow.reset();
}

bool CTouchToMouseTranslator::IsTracked(const IMultiTouchBaseEvent& event) const
{
    return m_tracking && const_cast<IMultiTouchBaseEvent&>(event).GetTouchId() == m_trackedTouch;
}

// The enter goes first so that the receiver has the pointer inside before a button goes down.
// m_rightMode must be settled by then, as it picks the button.
void CTouchToMouseTranslator::SendPress(CMultiTouchToMouseEvent& mouse)
{
    m_receiver.OnMouseEnter(mouse);
    SetButtons(mouse);
    if (m_rightMode)
        m_receiver.OnRightButtonDown(mouse);
    else
        m_receiver.OnLeftButtonDown(mouse);
}

void CTouchToMouseTranslator::OnTouchDown(const IMultiTouchEvent& event)
{
    if (m_tracking && !IsTracked(event))
        return; // a second finger does nothing
    m_trackedTouch = const_cast<IMultiTouchEvent&>(event).GetTouchId();
    m_tracking = true;
    const std::int32_t time = TimeOf(event);
    const Core::C2DPoint position = PositionOf(event);

    // Needs an earlier tap that did not turn into a drag (OnTouchMove clears m_lastTapValid),
    // close enough in place, and begun no longer ago than the system's double-click time.
    const bool doubleTap = m_lastTapValid && IsWithinDoubleClickRange(m_lastTapPosition, position) &&
                           static_cast<std::int64_t>(time) - m_lastDownTime <=
                               static_cast<std::int64_t>(WinUi::GetDoubleClickTime());
    if (doubleTap)
    {
        // The second tap keeps the mode of the first; its release gives no click.
        CMultiTouchToMouseEvent mouse(event);
        m_receiver.OnMouseEnter(mouse);
        SetButtons(mouse);
        if (m_rightMode)
            m_receiver.OnRightDoubleClick(mouse);
        else
            m_receiver.OnLeftDoubleClick(mouse);
        m_suppressClick = true;
        // The double-click call stands in for the second press, as in Windows' own messages, so
        // the release must not find a press still owed.
        m_pressPending = false;
    }
    else
    {
        m_lastTapValid = true;
        m_rightMode = false;
        m_lastDownTime = time;
        DeleteFeedbackWindow();
        m_holdActive = IsTouchHoldEnabled() && m_holdEnabled;
        m_pressPending = m_holdActive;
        if (m_holdActive)
        {
            // A cue that fails to open is not shown; the translation goes on without it.
            m_feedbackWindow.reset(SystemTouchUtils::CreateTouchHoldFeedbackWindow(
                const_cast<IMultiTouchEvent&>(event).GetScreenPosition()));
        }
        else
        {
            CMultiTouchToMouseEvent mouse(event);
            SendPress(mouse);
        }
    }
    // Recorded for both kinds of tap, because jitter and the held-back press are measured from
    // where this finger went down.
    m_lastTapPosition = position;
}

bool CTouchToMouseTranslator::OnTouchMove(const IMultiTouchEvent& event)
{
    // Answering true for another finger keeps the caller from turning its move into a drag.
    if (!IsTracked(event))
        return true;
    const Core::C2DPoint position = PositionOf(event);
    if (m_holdActive && m_lastTapValid && !IsBeyondDragThreshold(m_lastTapPosition, position))
        return true; // jitter while press-and-hold is still deciding

    CMultiTouchToMouseEvent mouse(event);
    // From here on each move of this touch gets through, even one back inside the threshold, and
    // the touch can no longer be the first half of a double tap.
    m_lastTapValid = false;
    if (m_holdActive && m_pressPending)
    {
        // The held-back press goes out now, at the point the finger went down.
        DeleteFeedbackWindow();
        // With a hold time of 500 ms, a finger that sets off after 300 ms drags with the left
        // button, one that rested for 700 ms with the right.
        m_rightMode = static_cast<std::int64_t>(TimeOf(event)) - m_lastDownTime >= GetTouchHoldTime();
        mouse.SetOffset(Difference(m_lastTapPosition, position));
        SendPress(mouse);
        m_pressPending = false;
    }
    // The same event object now reports the move, so the shift back to the touch-down point has to
    // be removed.
    mouse.SetOffset(Core::C2DPoint{0, 0});
    SetButtons(mouse);
    m_receiver.OnMouseMove(mouse);
    return m_receiver.OnMouseDrag(mouse);
}

void CTouchToMouseTranslator::OnTouchUp(const IMultiTouchEvent& event)
{
    if (!IsTracked(event))
        return;
    DeleteFeedbackWindow();
    const Core::C2DPoint position = PositionOf(event);
    // Two views of one release: this one is shifted back to the touch-down point for a press still
    // owed, the other keeps the finger's position and has no button down.
    CMultiTouchToMouseEvent down(event);
    down.SetOffset(Difference(m_lastTapPosition, position));
    CMultiTouchToMouseEvent up(event);

    // Time counts only while the press is pending. Once a move has sent it, the button is fixed,
    // and a left drag lasting longer than the hold time must still release the left button.
    if (m_holdActive && !m_rightMode)
        m_rightMode =
            m_pressPending && static_cast<std::int64_t>(TimeOf(event)) - m_lastDownTime >= GetTouchHoldTime();
    SetButtons(down); // a press held back until now enters with its button down
    if (m_pressPending)
        SendPress(down);
    if (m_rightMode)
        m_receiver.OnRightButtonUp(up);
    else
        m_receiver.OnLeftButtonUp(up);
    if (!m_suppressClick)
    {
        if (m_rightMode)
            m_receiver.OnRightClick(up);
        else
            m_receiver.OnLeftClick(up);
    }
    // Balances the enter sent with the press, since a lifted finger leaves no pointer behind.
    m_receiver.OnMouseLeave(up);
    m_suppressClick = false;
    m_pressPending = false;
    m_tracking = false;
}

// A cancelled touch makes no click, and a press still held back is dropped unsent.
void CTouchToMouseTranslator::OnTouchCancel(const IMultiTouchBaseEvent& event)
{
    DeleteFeedbackWindow();
    if (IsTracked(event))
        m_receiver.OnMouseLeave(event);
    m_suppressClick = false;
    m_pressPending = false;
    m_holdActive = false;
    m_tracking = false;
}

} // namespace Orvel::GUI
