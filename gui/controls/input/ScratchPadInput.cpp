/*
 * Edits three parameter controls from one pad: a left drag moves x and y together, the wheel moves
 * z, and the keys reach all three. The mouse side captures x and y directly but z through its
 * wheel helper, so a press that resets takes over a waiting wheel burst. The keyboard side
 * captures the control it steps and releases all three together on key up, loss of focus or
 * destruction. The fine-edit dialog works on z from both sides.
 */
#include "gui/controls/input/ScratchPadInput.h"

#include "gui/controls/input/ParamKnobInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"
#include "gui/dialogs/ParamFineEditDialog.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"

#include "datamodel/controls/ControlInterfaces.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

namespace
{

bool PadShiftDown(const IMouseEvent& event)
{
    return const_cast<IMouseEvent&>(event).IsModifierDown(kModifierShift);
}

} // namespace

// Mouse -------------------------------------------------------------------------------

CScratchPadMouseControl::CScratchPadMouseControl(IMouseTarget* next, ILightWidget* widget,
                                                 Controls::IParamControl* x, Controls::IParamControl* y,
                                                 Controls::IParamControl* z, CPushableWidgetState* state,
                                                 System::ITimerProvider* timers)
    : CMouseTarget(next), m_widget(widget), m_x(x), m_y(y), m_z(z), m_state(state), m_wheelHelper(timers, z)
{
}

CScratchPadMouseControl::~CScratchPadMouseControl()
{
    m_fineEditDialog.reset();
    // x and y stay captured only during a drag or a held right button, so they are released only
    // then.
    if (m_dragging || m_rightHeld)
    {
        m_x->Release();
        m_y->Release();
    }
    // Begin dropped the timer on the right press, so the helper's own destructor would find none
    // pending and leave z captured. A waiting wheel burst is left to that destructor.
    if (m_rightHeld)
        m_wheelHelper.End();
}

Core::C2DPoint CScratchPadMouseControl::HostPoint(const IMouseEvent& event) const
{
    // The widget's position is added so that a drag is measured right when the widget moves under
    // the pointer; only differences between these points are used.
    const Core::C2DPoint point = const_cast<IMouseEvent&>(event).GetPosition();
    const Core::C2DPoint origin = m_widget->GetAbsolutePosition();
    return Core::C2DPoint(point.x + origin.x, point.y + origin.y);
}

void CScratchPadMouseControl::ResetAll()
{
    // All three are captured before the first reset and released after the last, so the gestures
    // overlap and no reset falls outside its own.
    m_x->Capture();
    m_y->Capture();
    m_wheelHelper.Begin();
    m_x->ResetToDefault();
    m_y->ResetToDefault();
    m_z->ResetToDefault();
    m_x->Release();
    m_y->Release();
    m_wheelHelper.End();
}

void CScratchPadMouseControl::BeginDrag(const IMouseEvent& event)
{
    m_dragging = true;
    m_startX = m_x->GetPosition();
    m_startY = m_y->GetPosition();
    m_startMouse = HostPoint(event);
    // Equal to the start, so that Shift toggled before the first move re-anchors at the press
    // point.
    m_lastMouse = m_startMouse;
    const bool fine = PadShiftDown(event);
    m_x->SetFineMode(fine);
    m_y->SetFineMode(fine);
    m_wasFine = fine;
    m_x->Capture();
    m_y->Capture();
    if (m_state != nullptr)
        m_state->SetPushed(true);
}

void CScratchPadMouseControl::OnLeftButtonDown(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    if (const_cast<IMouseEvent&>(event).IsModifierDown(m_resetModifierKey))
        ResetAll();
    else
        BeginDrag(event);
}

void CScratchPadMouseControl::OnLeftButtonUp(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    if (m_dragging)
    {
        m_dragging = false;
        if (m_state != nullptr)
            m_state->SetPushed(false);
        m_x->Release();
        m_y->Release();
    }
    const bool fine = PadShiftDown(event);
    m_x->SetFineMode(fine);
    m_y->SetFineMode(fine);
}

bool CScratchPadMouseControl::OnMouseDrag(const IMouseEvent& event)
{
    CMouseTarget::OnMouseDrag(event);
    if (!m_dragging)
        return true;
    const bool shift = PadShiftDown(event);
    m_x->SetFineMode(shift);
    m_y->SetFineMode(shift);
    // Fine mode on either axis counts, and a change re-anchors both. The new start is the last
    // point, so the travel of this event is kept and taken at the new factor.
    const bool fine = m_x->IsFineMode() || m_y->IsFineMode();
    // Toggling Shift re-anchors, so that the values never jump.
    if (fine != m_wasFine)
    {
        m_startMouse = m_lastMouse;
        m_startX = m_x->GetPosition();
        m_startY = m_y->GetPosition();
    }
    const Core::C2DPoint mouse = HostPoint(event);
    // With a range of 200, 50 pixels to the right of a start at 0.1 give 0.1 + 50 / 200 = 0.35.
    // Each axis uses its own fine ratio, and a range of 0 switches the axis off.
    if (m_xRange != 0.0)
        m_x->SetPosition((mouse.x - m_startMouse.x) * ParamFineFactor(*m_x) / m_xRange + m_startX);
    // y grows downwards on the screen, so the start comes first and moving up raises the position.
    if (m_yRange != 0.0)
        m_y->SetPosition((m_startMouse.y - mouse.y) * ParamFineFactor(*m_y) / m_yRange + m_startY);
    m_wasFine = fine;
    m_lastMouse = mouse;
    return true;
}

void CScratchPadMouseControl::OnLeftDoubleClick(const IMouseEvent& event)
{
    CMouseTarget::OnLeftDoubleClick(event);
    if (!m_fineEditEnabled)
        return;
    OpenParamFineEditDialog(m_fineEditDialog, *m_widget, *m_z,
                            WidgetPointToScreen(*m_widget, const_cast<IMouseEvent&>(event).GetPosition()));
}

void CScratchPadMouseControl::OnRightButtonDown(const IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    // Another press before the button goes up neither resets nor captures again.
    if (m_rightHeld)
        return;
    m_rightHeld = true;
    m_x->Capture();
    m_x->ResetToDefault();
    m_y->Capture();
    m_y->ResetToDefault();
    m_wheelHelper.Begin();
    m_z->ResetToDefault();
}

void CScratchPadMouseControl::OnRightButtonUp(const IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    if (!m_rightHeld)
        return;
    m_rightHeld = false;
    // A drag still held keeps its x and y gestures.
    if (!m_dragging)
    {
        m_x->Release();
        m_y->Release();
    }
    // A drag never captures z, so z is released even while one is held.
    m_wheelHelper.End();
}

void CScratchPadMouseControl::OnMouseWheel(const IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    auto& wheel = const_cast<IMouseWheelEvent&>(event);
    const int notches = wheel.GetWheelDelta();
    // Less than a notch moves nothing and opens no gesture.
    if (notches == 0)
        return;
    // Set before ParamFineFactor reads it. On a continuous z, two notches over a range of 100 give
    // 0.02, or 0.002 in fine mode with a ratio of 10.
    m_z->SetFineMode(wheel.IsModifierDown(kModifierShift));
    const double turns = m_reverseWheel ? -double(notches) : double(notches);
    const double step = turns * ParamControlStep(m_z->GetPositionsCount(), ParamFineFactor(*m_z), m_zRange);
    // No step (one position, a range of 0): setting the position anyway would snap z.
    if (step == 0.0)
    {
        // The early way out has to turn fine mode off too, as the normal way does.
        m_z->SetFineMode(false);
        return;
    }
    // The gesture opens before the change, and with no timer to end it later it is closed right
    // after.
    const bool pending = m_wheelHelper.Start(m_wheelEndDelay);
    m_z->SetPosition(m_z->GetPosition() + step);
    m_z->SetFineMode(false);
    if (!pending)
        m_wheelHelper.End();
}

// Keyboard ----------------------------------------------------------------------------

CScratchPadKeyboardControl::CScratchPadKeyboardControl(IKeyboardTarget* next, ILightWidget* widget,
                                                       Controls::IParamControl* x, Controls::IParamControl* y,
                                                       Controls::IParamControl* z)
    : CKeyboardTarget(next), m_widget(widget), m_x(x), m_y(y), m_z(z)
{
}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl()
{
    m_fineEditDialog.reset();
    ReleaseAll();
}

void CScratchPadKeyboardControl::SetFineModes(bool fine)
{
    m_x->SetFineMode(fine);
    m_y->SetFineMode(fine);
    m_z->SetFineMode(fine);
}

void CScratchPadKeyboardControl::ReleaseAll()
{
    // Cleared here so that IsKeyHandled stops claiming every key.
    m_keyGestureOpen = false;
    m_x->Release();
    m_y->Release();
    m_z->Release();
}

// The sign of keys gives the direction. The control is captured even when the step is 0, but its
// position is then left alone. With 5 positions, one key press with a factor of 2 moves by 0.5.
void CScratchPadKeyboardControl::Step(Controls::IParamControl& control, double range, double keys, double factor)
{
    const double step = ParamControlStep(control.GetPositionsCount(), ParamFineFactor(control), range);
    control.Capture();
    if (step != 0.0)
        control.SetPosition(control.GetPosition() + factor * keys * step);
}

void CScratchPadKeyboardControl::HandleKey(const IKeyEvent& event)
{
    auto& key = const_cast<IKeyEvent&>(event);
    SetFineModes(key.IsModifierDown(kModifierShift));
    // A repeat count of 0 or less counts as one press.
    const double keys = key.GetRepeatCount() > 0 ? double(key.GetRepeatCount()) : 1.0;
    switch (key.GetKey())
    {
    case kKeyArrowUp:
        Step(*m_y, m_yRange, keys, 1.0);
        return;
    case kKeyArrowDown:
        Step(*m_y, m_yRange, -keys, 1.0);
        return;
    case kKeyArrowLeft:
        Step(*m_x, m_xRange, -keys, 1.0);
        return;
    case kKeyArrowRight:
        Step(*m_x, m_xRange, keys, 1.0);
        return;
    case kKeyPageUp:
        Step(*m_y, m_yRange, keys, m_y->GetLargeStepFactor());
        return;
    case kKeyPageDown:
        Step(*m_y, m_yRange, -keys, m_y->GetLargeStepFactor());
        return;
    case kKeyCharacter:
        break;
    default:
        return;
    }
    // Plus raises the value, and on a reversed control that means a lower position.
    const double zUp = m_z->IsReversed() ? -1.0 : 1.0;
    switch (key.GetCharacter())
    {
    case '+':
        Step(*m_z, m_zRange, keys * zUp, 1.0);
        // Makes IsKeyHandled accept any key, so the next key up ends the gesture whichever key it
        // reports.
        m_keyGestureOpen = true;
        return;
    case '-':
        Step(*m_z, m_zRange, -keys * zUp, 1.0);
        m_keyGestureOpen = true;
        return;
    case 'd':
    case 'D':
        m_x->Capture();
        m_y->Capture();
        m_z->Capture();
        m_x->ResetToDefault();
        m_y->ResetToDefault();
        m_z->ResetToDefault();
        m_x->Release();
        m_y->Release();
        m_z->Release();
        return;
    case 'e':
    case 'E':
        if (m_fineEditEnabled)
        {
            Core::C2DPoint origin;
            GetWidgetScreenPosition(origin, *m_widget);
            const Core::C2DSize size = m_widget->GetSize();
            OpenParamFineEditDialog(m_fineEditDialog, *m_widget, *m_z,
                                    Core::C2DPoint(origin.x + size.width / 2, origin.y + size.height / 2));
        }
        return;
    default:
        return;
    }
}

void CScratchPadKeyboardControl::OnKeyDown(const IKeyEvent& event)
{
    if (IsEnabled())
        HandleKey(event);
    CKeyboardTarget::OnKeyDown(event);
}

bool CScratchPadKeyboardControl::IsKeyHandled(const IKeyEvent& event)
{
    if (!IsEnabled())
        return CKeyboardTarget::IsKeyHandled(event);
    if (m_keyGestureOpen)
        return true;
    auto& key = const_cast<IKeyEvent&>(event);
    const EKeyCode code = key.GetKey();
    // Relies on the arrow and page codes lying together in the enumeration.
    if (code >= kKeyArrowUp && code <= kKeyPageDown)
        return true;
    if (code == kKeyCharacter && IsParamEditCharacter(key.GetCharacter()))
        return true;
    return CKeyboardTarget::IsKeyHandled(event);
}

void CScratchPadKeyboardControl::OnKeyUp(const IKeyEvent& event)
{
    if (IsEnabled())
    {
        // Asked first, because ReleaseAll clears the flag that IsKeyHandled reads. While disabled,
        // nothing is released here.
        if (IsKeyHandled(event))
            ReleaseAll();
        SetFineModes(const_cast<IKeyEvent&>(event).IsModifierDown(kModifierShift));
    }
    CKeyboardTarget::OnKeyUp(event);
}

// Runs without asking IsEnabled, so keys held when the pad was disabled are released here.
void CScratchPadKeyboardControl::OnFocusLost(const IEvent& event)
{
    // Every key gesture ends with the focus, not only z's.
    ReleaseAll();
    CKeyboardTarget::OnFocusLost(event);
}

} // namespace Orvel::DataModel::GUIWidgets
