#pragma once

// The mouse and keyboard handlers of the pads and the joystick: up to three parameters
// edited at once. A drag adds the pointer's travel, divided by a pixel range per axis, to
// the x and y positions of the press (up raises y); the wheel and "+"/"-" move z; the
// arrows and page keys step x and y; a right click, "d" or a press with the reset
// modifier resets all three; a double click or "e" opens the fine-edit dialog of z.
// Shift is fine mode. Each drag, wheel burst and held key is one gesture per parameter.
// GUI thread only.

#include "gui/controls/input/MouseWheelCaptureTimerHelper.h"
#include "gui/core/events/DragDrop.h"
#include "gui/core/events/InputTargets.h"

#include "core/base/Geometry.h"

#include <memory>

namespace Orvel::DataModel::Controls
{
class IParamControl;
}
namespace Orvel::GUI
{
class ILightWidget;
class CPushableWidgetState;
} // namespace Orvel::GUI

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog;

class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
    // Nothing is owned; all must outlive the handler. The state may be null; without
    // timers each wheel event is a gesture of its own.
    CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget* widget, Controls::IParamControl* x,
                            Controls::IParamControl* y, Controls::IParamControl* z, GUI::CPushableWidgetState* state,
                            System::ITimerProvider* timers);
    // Closes the dialog it opened and ends every gesture still open (a drag or a held
    // right button of a widget destroyed mid-gesture, a wheel burst waiting for its timer).
    ~CScratchPadMouseControl() override;
    CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
    CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;

    // The modifier code that turns a left press into a reset: 0 Alt, 3 Control.
    void SetResetModifierKey(int modifier) { m_resetModifierKey = modifier; }
    void SetReverseMouseWheel(bool reverse) { m_reverseWheel = reverse; }
    // Milliseconds after the last wheel notch until the z gesture ends; 0 ends each.
    void SetWheelEndDelay(int ms) { m_wheelEndDelay = ms; }
    void SetFineEditEnabled(bool enabled) { m_fineEditEnabled = enabled; }
    // Pointer travel over each parameter's whole range; 0 makes that axis ignore drags
    // (and, for z, the wheel of a continuous parameter).
    void SetXPixelRange(int pixels) { m_xRange = pixels; }
    void SetYPixelRange(int pixels) { m_yRange = pixels; }
    void SetZPixelRange(int pixels) { m_zRange = pixels; }
    double GetXPixelRange() const { return m_xRange; }
    double GetYPixelRange() const { return m_yRange; }
    double GetZPixelRange() const { return m_zRange; }
    bool IsDragging() const { return m_dragging; }
    // The dialog of the last double click, null before the first.
    CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_fineEditDialog.get(); }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    // Answers true: the pad takes drags itself, so none starts a drag and drop.
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

protected:
    // For pads that replace the press (the click pad).
    GUI::ILightWidget& GetWidget() { return *m_widget; }
    Controls::IParamControl& GetX() { return *m_x; }
    Controls::IParamControl& GetY() { return *m_y; }
    Controls::IParamControl& GetZ() { return *m_z; }
    int GetResetModifierKey() const { return m_resetModifierKey; }
    // Resets x, y and z, each inside a gesture of its own.
    void ResetAll();
    // Starts a drag anchored at the event's point and the current x and y positions.
    void BeginDrag(const GUI::IMouseEvent& event);

private:
    // The event's point in the host's coordinates.
    Core::C2DPoint HostPoint(const GUI::IMouseEvent& event) const;

    int m_wheelEndDelay = kWheelGestureEndDelayMs;
    GUI::ILightWidget* m_widget;
    Controls::IParamControl* m_x;
    Controls::IParamControl* m_y;
    Controls::IParamControl* m_z;
    GUI::CPushableWidgetState* m_state;
    bool m_dragging = false;
    bool m_rightHeld = false;
    bool m_wasFine = false;
    int m_resetModifierKey = 0;
    bool m_reverseWheel = false;
    Core::C2DPoint m_startMouse;
    Core::C2DPoint m_lastMouse;
    double m_startX = 0.0;
    double m_startY = 0.0;
    double m_xRange = 40.0;
    double m_yRange = 40.0;
    double m_zRange = 40.0;
    bool m_fineEditEnabled = true;
    std::unique_ptr<CGUISysParamFineEditDialog> m_fineEditDialog;
    CMouseWheelCaptureTimerHelper m_wheelHelper;
};

class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public GUI::CEnable
{
public:
    // Nothing is owned; all must outlive the handler.
    CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget* widget, Controls::IParamControl* x,
                               Controls::IParamControl* y, Controls::IParamControl* z);
    // Closes the dialog it opened and ends a key gesture still open.
    ~CScratchPadKeyboardControl() override;
    CScratchPadKeyboardControl(const CScratchPadKeyboardControl&) = delete;
    CScratchPadKeyboardControl& operator=(const CScratchPadKeyboardControl&) = delete;

    void SetFineEditEnabled(bool enabled) { m_fineEditEnabled = enabled; }
    // Key steps over a continuous parameter's whole range; 0 makes that axis's keys
    // do nothing.
    void SetXPixelRange(int steps) { m_xRange = steps; }
    void SetYPixelRange(int steps) { m_yRange = steps; }
    void SetZPixelRange(int steps) { m_zRange = steps; }
    int GetZPixelRange() const { return m_zRange; }
    CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_fineEditDialog.get(); }

    // While disabled, keys pass on unhandled; losing the focus still ends the gestures.
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool IsKeyHandled(const GUI::IKeyEvent& event) override;
    void OnFocusLost(const GUI::IEvent& event) override;

private:
    void SetFineModes(bool fine);
    void ReleaseAll();
    // Moves `control` by `keys` steps of its axis, times `factor`, inside its gesture.
    void Step(Controls::IParamControl& control, double range, double keys, double factor);
    void HandleKey(const GUI::IKeyEvent& event);

    GUI::ILightWidget* m_widget;
    Controls::IParamControl* m_x;
    Controls::IParamControl* m_y;
    Controls::IParamControl* m_z;
    double m_xRange = 40.0;
    double m_yRange = 40.0;
    double m_zRange = 40.0;
    bool m_fineEditEnabled = true;
    // A character's release carries no character: the gesture it opened ends at the
    // next key release.
    bool m_keyGestureOpen = false;
    std::unique_ptr<CGUISysParamFineEditDialog> m_fineEditDialog;
};

} // namespace Orvel::DataModel::GUIWidgets
