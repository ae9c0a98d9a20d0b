#pragma once

// One finger as the mouse, for every widget whose targets take no touch themselves.
// Beyond plain emulation: two quick taps make a double click, a finger held still for
// the hold time makes a right click (a square cue under the finger shows when the hold
// time has passed), and a finger that moves drags with the button held. While press-and-hold is deciding, the
// button press is held back until the finger moves past the drag metrics or lifts, and is then reported at
// the point the finger went down. Only the first finger counts. GUI thread only.

#include "gui/core/events/InputTargets.h"
#include "gui/win32/messages/NativeEvents.h"

#include "core/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Orvel::GUI
{
namespace SystemTouchUtils
{
class CTouchHoldFeedbackWindow;
}

// The desktop's touch settings as stored values: the hold-time setting and the
// press-and-hold switch; absent when the desktop keeps none.
struct STouchSettings
{
    std::optional<std::uint32_t> holdTimeSetting;
    std::optional<std::uint32_t> holdAllowed;
};

void SetTouchSettings(const STouchSettings& settings);
// Milliseconds a finger must stay still to act as the right button: 500 without a
// setting or with one above 100, otherwise setting * 8 + 200.
int TouchHoldTimeFromSetting(std::optional<std::uint32_t> setting);
int GetTouchHoldTime();
// True unless the press-and-hold switch is stored as 0.
bool IsTouchHoldEnabled();
// Whether b is at least the drag metrics away from a in either direction.
bool IsBeyondDragThreshold(const Core::C2DPoint& a, const Core::C2DPoint& b);
bool IsWithinDoubleClickRange(const Core::C2DPoint& a, const Core::C2DPoint& b);

// A touch event seen as a mouse event: the touch position plus an offset, and the
// buttons the translator says are down (left is 0, right is 1; others are never down).
class CMultiTouchToMouseEvent : public virtual IMouseEvent
{
public:
    explicit CMultiTouchToMouseEvent(const IMultiTouchEvent& source)
        : m_source(const_cast<IMultiTouchEvent&>(source))
    {
    }

    INativeEvent* GetNativeEvent() override { return m_source.GetNativeEvent(); }
    Core::C2DPoint GetPosition() override;
    bool IsModifierDown(int modifier) override { return m_source.IsModifierDown(modifier); }
    bool IsButtonDown(int button) override;
    bool IsAnyButtonDown() override { return m_leftDown || m_rightDown; }

    void SetOffset(const Core::C2DPoint& offset) { m_offset = offset; }
    void SetButtons(bool leftDown, bool rightDown)
    {
        m_leftDown = leftDown;
        m_rightDown = rightDown;
    }

private:
    Core::C2DPoint m_offset{0, 0};
    bool m_leftDown = false;
    bool m_rightDown = false;
    IMultiTouchEvent& m_source;
};

class CTouchToMouseTranslator : public IMultiTouchTarget
{
public:
    // The receiver gets the mouse calls; not owned.
    explicit CTouchToMouseTranslator(IMouseTarget& receiver);
    // Deletes the press-and-hold cue window.
    ~CTouchToMouseTranslator() override;
    CTouchToMouseTranslator(const CTouchToMouseTranslator&) = delete;
    CTouchToMouseTranslator& operator=(const CTouchToMouseTranslator&) = delete;

    void OnTouchDown(const IMultiTouchEvent& event) override;
    bool OnTouchMove(const IMultiTouchEvent& event) override;
    void OnTouchUp(const IMultiTouchEvent& event) override;
    void OnTouchCancel(const IMultiTouchBaseEvent& event) override;

    void SetHoldEnabled(bool enabled) { m_holdEnabled = enabled; }
    // The press-and-hold cue of the current touch, null when none: made at a touch-down
    // that press-and-hold decides, deleted at the first real move, the release, a
    // cancel or the next touch-down.
    SystemTouchUtils::CTouchHoldFeedbackWindow* GetFeedbackWindow() const { return m_feedbackWindow.get(); }

private:
    bool IsTracked(const IMultiTouchBaseEvent& event) const;
    void SetButtons(CMultiTouchToMouseEvent& mouse) const { mouse.SetButtons(!m_rightMode, m_rightMode); }
    void SendPress(CMultiTouchToMouseEvent& mouse);
    void DeleteFeedbackWindow();

    bool m_holdEnabled = true;
    bool m_lastTapValid = false;
    Core::C2DPoint m_lastTapPosition{0, 0};
    std::int32_t m_lastDownTime = 0;
    bool m_rightMode = false;
    std::uint64_t m_trackedTouch = 0;
    bool m_tracking = false;
    bool m_suppressClick = false;
    bool m_pressPending = false;
    bool m_holdActive = false;
    std::unique_ptr<SystemTouchUtils::CTouchHoldFeedbackWindow> m_feedbackWindow;
    IMouseTarget& m_receiver;
};

} // namespace Orvel::GUI
