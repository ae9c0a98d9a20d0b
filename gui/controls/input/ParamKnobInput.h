#pragma once

// The mouse and keyboard handlers of the knob, also used by the other parameter
// controls that edit by dragging, wheel and keys. Each drag, each burst of wheel
// notches and each held key is one gesture on the binding (one undo step of the model);
// a right click, the reset modifier with a click, or "d" resets to the default as one
// gesture; a double click or "e" opens the fine-edit dialog. Shift is fine mode. GUI
// thread only.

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

// Opens a fresh fine-edit dialog on the control at a screen point, owned by the
// top-level window that holds the widget; the previous dialog in `dialog` is deleted.
void OpenParamFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, GUI::ILightWidget& widget,
                             Controls::IParamControl& control, const Core::C2DPoint& screenPoint);

class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
    // Nothing is owned; all must outlive the handler. The timers may be null: then each
    // wheel event is a gesture of its own.
    CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget* widget, GUI::CPushableWidgetState* state,
                           Controls::IParamControl* control, System::ITimerProvider* timers);
    // Deletes the dialog and ends any gesture still open: a drag, a right press, or a
    // wheel burst waiting for its timer.
    ~CParamKnobMouseControl() override;

    // Pointer travel, in pixels, over the whole range; 0 makes drags do nothing.
    void SetPixelRange(double pixels) { m_pixelRange = pixels; }
    double GetPixelRange() const { return m_pixelRange; }
    // Drags measured left to right instead of bottom to top.
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    void SetReverseMouseWheel(bool reverse) { m_reverseMouseWheel = reverse; }
    // The modifier code that turns a left press into a reset: 0 Alt, 3 Control.
    void SetResetModifierKey(int modifier) { m_resetModifierKey = modifier; }
    // The dialog of the last double click, null before the first.
    CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_fineEditDialog.get(); }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    // A double click opens the fine-edit dialog.
    bool fineEditEnabled = true;
    // Milliseconds after the last wheel notch until its gesture ends.
    int wheelEndDelay = kWheelGestureEndDelayMs;

protected:
    // For controls that add to the press (the slider's jump).
    int GetResetModifierKey() const { return m_resetModifierKey; }
    bool IsHorizontal() const { return m_horizontal; }
    Controls::IParamControl& GetControl() { return *m_control; }
    CMouseWheelCaptureTimerHelper& GetWheelHelper() { return m_wheelHelper; }

private:
    Core::C2DPoint ScreenPoint(const GUI::IMouseEvent& event) const;
    double FineFactor() const;

    GUI::ILightWidget* m_widget;
    GUI::CPushableWidgetState* m_state;
    Controls::IParamControl* m_control;
    bool m_dragging = false;
    bool m_fineAtLastMove = false;
    int m_resetModifierKey = 0;
    bool m_reverseMouseWheel = false;
    Core::C2DPoint m_anchorPoint;
    Core::C2DPoint m_lastPoint;
    double m_anchorPosition = 0.0;
    double m_pixelRange = 60.0;
    bool m_horizontal = false;
    std::unique_ptr<CGUISysParamFineEditDialog> m_fineEditDialog;
    CMouseWheelCaptureTimerHelper m_wheelHelper;
};

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget, public GUI::CEnable
{
public:
    // Nothing is owned; both must outlive the handler.
    CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget* widget,
                              Controls::IParamControl* control);
    // Deletes the dialog and ends the gesture of a key still held.
    ~CParamKnobKeyboardControl() override;

    // Key steps over the whole range of a continuous parameter; 0 makes them do nothing.
    void SetPixelRange(double steps) { m_pixelRange = steps; }
    double GetPixelRange() const { return m_pixelRange; }
    CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_fineEditDialog.get(); }

    // While disabled, keys pass on unhandled; losing the focus still ends the gesture.
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool IsKeyHandled(const GUI::IKeyEvent& event) override;
    void OnFocusLost(const GUI::IEvent& event) override;

    // "e" opens the fine-edit dialog.
    bool fineEditEnabled = true;

private:
    void Step(double direction, double repeat, double factor);
    void HandleKey(const GUI::IKeyEvent& event);

    GUI::ILightWidget* m_widget;
    Controls::IParamControl* m_control;
    double m_pixelRange = 60.0;
    std::unique_ptr<CGUISysParamFineEditDialog> m_fineEditDialog;
};

// The factor of a pointer or key move on the control: 1 / its fine ratio in fine
// mode (a ratio below 1 counts as 1), else 1.
double ParamFineFactor(const Controls::IParamControl& control);

// The characters every parameter control's keyboard takes: "+" and "-" step, "d"
// resets to the default, "e" opens the fine-edit dialog (either case).
bool IsParamEditCharacter(int character);

// The step of one wheel notch or key press on a binding of `positions` positions:
// one position when there are at least two, nothing for a single position, else
// `factor` / `pixelRange` of the range (nothing for a range of 0 pixels).
double ParamControlStep(double positions, double factor, double pixelRange);

} // namespace Orvel::DataModel::GUIWidgets
