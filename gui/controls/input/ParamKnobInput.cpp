/*
 * Turns mouse and keyboard events into position changes on one bound control, grouped into
 * gestures by capture and release. The mouse side opens and closes its gestures through one wheel
 * helper, so a press can take over a wheel burst still waiting for its timer. On the keyboard side
 * a step captures the control itself, and key up, loss of focus or destruction releases it. Both
 * sides share the step and fine-factor functions.
 */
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

// The events' readers are not const; the events live for the call.
bool IsShiftDown(const IMouseEvent& event)
{
    return const_cast<IMouseEvent&>(event).IsModifierDown(kModifierShift);
}

} // namespace

double ParamFineFactor(const Controls::IParamControl& control)
{
    // The ratio test also keeps a ratio of 0 out of the division. A ratio of 10 gives a factor of
    // 0.1 in fine mode.
    const int ratio = control.GetFineRatio();
    return control.IsFineMode() && ratio >= 1 ? 1.0 / ratio : 1.0;
}

bool IsParamEditCharacter(int character)
{
    // This list has to match the character cases in the HandleKey methods of the knob and the pad:
    // a character missing here would be acted on without this test reporting it.
    switch (character)
    {
    case '+':
    case '-':
    case 'd':
    case 'D':
    case 'e':
    case 'E':
        return true;
    default:
        return false;
    }
}

double ParamControlStep(double positions, double factor, double pixelRange)
{
    // Positions are spread over 0 to 1 with one gap fewer than positions, so 5 of them give 1 / 4
    // = 0.25. The fine factor is left out here, since a smaller step would fall short of the next
    // position.
    if (positions > 1.0)
        return 1.0 / (positions - 1.0);
    // A single position has no step; a count below that is continuous.
    if (positions > 0.0)
        return 0.0;
    return pixelRange != 0.0 ? factor / pixelRange : 0.0;
}

void OpenParamFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, ILightWidget& widget,
                             Controls::IParamControl& control, const Core::C2DPoint& screenPoint)
{
    dialog.reset();
    WinUi::HWND owner = nullptr;
    if (auto* light = dynamic_cast<CLightWidget*>(&widget))
        owner = light->GetTopLevelHandle();
    dialog = std::make_unique<CGUISysParamFineEditDialog>(control);
    // Hidden until it is placed and topmost, so that it does not appear somewhere else first.
    dialog->SetVisible(false);
    dialog->Create(owner);
    dialog->SetPosition(screenPoint);
    dialog->MakeTopMost();
    dialog->SetVisible(true);
}

// Mouse -------------------------------------------------------------------------------

CParamKnobMouseControl::CParamKnobMouseControl(IMouseTarget* next, ILightWidget* widget,
                                               CPushableWidgetState* state, Controls::IParamControl* control,
                                               System::ITimerProvider* timers)
    : CMouseTarget(next), m_widget(widget), m_state(state), m_control(control), m_wheelHelper(timers, control)
{
}

CParamKnobMouseControl::~CParamKnobMouseControl()
{
    // A skin rebuilt under a held drag or right press must not leave the parameter
    // captured: the gesture ends with its control.
    m_fineEditDialog.reset();
    // End releases even with no timer pending, which covers a held drag or right press as well as
    // a wheel burst. It uses the control, so the control must still exist here.
    m_wheelHelper.End();
}

Core::C2DPoint CParamKnobMouseControl::ScreenPoint(const IMouseEvent& event) const
{
    Core::C2DPoint origin;
    GetWidgetScreenPosition(origin, *m_widget);
    const Core::C2DPoint point = const_cast<IMouseEvent&>(event).GetPosition();
    return Core::C2DPoint(origin.x + point.x, origin.y + point.y);
}

double CParamKnobMouseControl::FineFactor() const
{
    return ParamFineFactor(*m_control);
}

void CParamKnobMouseControl::OnLeftButtonDown(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    m_control->SetFineMode(IsShiftDown(event));
    // A reset is a complete gesture: Begin also takes over a waiting wheel burst, and End closes
    // it before the return. m_dragging is not set, so this press starts no drag.
    if (const_cast<IMouseEvent&>(event).IsModifierDown(m_resetModifierKey))
    {
        m_wheelHelper.Begin();
        m_control->ResetToDefault();
        m_wheelHelper.End();
        return;
    }
    m_dragging = true;
    // Each move of the drag is computed from this position and point, not added to the previous
    // result, so rounding does not pile up.
    m_anchorPosition = m_control->GetPosition();
    m_anchorPoint = ScreenPoint(event);
    m_lastPoint = m_anchorPoint;
    m_fineAtLastMove = m_control->IsFineMode();
    // A wheel gesture still waiting for its timer becomes the drag's.
    m_wheelHelper.Begin();
    m_state->SetPushed(true);
}

bool CParamKnobMouseControl::OnMouseDrag(const IMouseEvent& event)
{
    CMouseTarget::OnMouseDrag(event);
    if (!m_dragging)
        return true;
    m_control->SetFineMode(IsShiftDown(event));
    const bool fine = m_control->IsFineMode();
    // Switching fine mode re-anchors, so that the value does not jump.
    if (fine != m_fineAtLastMove)
    {
        // The anchor moves to the last point, not the present one, so the travel of this event
        // still counts, at the new factor.
        m_anchorPoint = m_lastPoint;
        m_anchorPosition = m_control->GetPosition();
    }
    const double factor = FineFactor();
    const Core::C2DPoint point = ScreenPoint(event);
    if (m_pixelRange != 0.0)
    {
        // With a range of 60, 30 pixels up from 0.25 give 0.25 + 30 / 60 = 0.75; in fine mode with
        // a ratio of 10 they give 0.30. The vertical difference is turned round because y grows
        // downwards.
        if (m_horizontal && point.x != m_anchorPoint.x)
            m_control->SetPosition(m_anchorPosition + (point.x - m_anchorPoint.x) * factor / m_pixelRange);
        else if (!m_horizontal && point.y != m_anchorPoint.y)
            m_control->SetPosition(m_anchorPosition + (m_anchorPoint.y - point.y) * factor / m_pixelRange);
    }
    m_fineAtLastMove = fine;
    m_lastPoint = point;
    return true;
}

void CParamKnobMouseControl::OnLeftButtonUp(const IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    m_control->SetFineMode(IsShiftDown(event));
    m_dragging = false;
    m_state->SetPushed(false);
    // With the dialog open, the gesture belongs to its editing.
    if (!(m_fineEditDialog && m_fineEditDialog->IsCreated()))
        m_wheelHelper.End();
}

void CParamKnobMouseControl::OnLeftDoubleClick(const IMouseEvent& event)
{
    CMouseTarget::OnLeftDoubleClick(event);
    if (!fineEditEnabled)
        return;
    // Closes whatever gesture the clicks or the wheel left open, so that the dialog's editing does
    // not join it.
    m_wheelHelper.End();
    OpenParamFineEditDialog(m_fineEditDialog, *m_widget, *m_control,
                            WidgetPointToScreen(*m_widget, const_cast<IMouseEvent&>(event).GetPosition()));
}

void CParamKnobMouseControl::OnRightButtonDown(const IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    m_wheelHelper.Begin();
    m_control->ResetToDefault();
}

void CParamKnobMouseControl::OnRightButtonUp(const IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    m_wheelHelper.End();
}

void CParamKnobMouseControl::OnMouseWheel(const IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    auto& wheel = const_cast<IMouseWheelEvent&>(event);
    const int notches = wheel.GetWheelDelta();
    m_control->SetFineMode(wheel.IsModifierDown(kModifierShift));
    const double factor = FineFactor();
    const double turns = m_reverseMouseWheel ? -double(notches) : double(notches);
    // Two notches on 11 positions give 2 * 0.1 = 0.2; a reversed wheel gives -0.2.
    const double step = turns * ParamControlStep(m_control->GetPositionsCount(), factor, m_pixelRange);
    // Started before the position is set, so that the change falls inside the gesture. Without a
    // pending timer nothing would close it later, so it is ended below.
    const bool pending = m_wheelHelper.Start(wheelEndDelay);
    m_control->SetPosition(m_control->GetPosition() + step);
    m_control->SetFineMode(false);
    if (!pending)
        m_wheelHelper.End();
}

// Keyboard ----------------------------------------------------------------------------

CParamKnobKeyboardControl::CParamKnobKeyboardControl(IKeyboardTarget* next, ILightWidget* widget,
                                                     Controls::IParamControl* control)
    : CKeyboardTarget(next), m_widget(widget), m_control(control)
{
}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl()
{
    // A key still held when the skin is rebuilt: its gesture ends with the control.
    m_fineEditDialog.reset();
    m_control->Release();
}

// Captures and leaves the gesture open, so the repeats of a held key join it; OnKeyUp, OnFocusLost
// or the destructor releases. With 11 positions and a page factor of 3, one Page Up moves by 0.3.
void CParamKnobKeyboardControl::Step(double direction, double repeat, double factor)
{
    m_control->Capture();
    const double fine = ParamFineFactor(*m_control);
    const double step = ParamControlStep(m_control->GetPositionsCount(), fine, m_pixelRange);
    m_control->SetPosition(m_control->GetPosition() + step * repeat * direction * factor);
}

void CParamKnobKeyboardControl::HandleKey(const IKeyEvent& event)
{
    auto& key = const_cast<IKeyEvent&>(event);
    m_control->SetFineMode(key.IsModifierDown(kModifierShift));
    const double repeat = key.GetRepeatCount();
    const double page = m_control->GetLargeStepFactor();
    switch (key.GetKey())
    {
    case kKeyArrowUp:
    case kKeyArrowRight:
        Step(1.0, repeat, 1.0);
        return;
    case kKeyArrowDown:
    case kKeyArrowLeft:
        Step(-1.0, repeat, 1.0);
        return;
    case kKeyPageUp:
        Step(1.0, repeat, page);
        return;
    case kKeyPageDown:
        Step(-1.0, repeat, page);
        return;
    case kKeyCharacter:
        break;
    default:
        return;
    }
    // "+" and "-" follow the value, the arrows the drawing: they differ when reversed.
    const double valueUp = m_control->IsReversed() ? -1.0 : 1.0;
    switch (key.GetCharacter())
    {
    case '+':
        Step(valueUp, repeat, 1.0);
        return;
    case '-':
        Step(-valueUp, repeat, 1.0);
        return;
    case 'd':
    case 'D':
        m_control->Capture();
        m_control->ResetToDefault();
        m_control->Release();
        return;
    case 'e':
    case 'E':
        if (fineEditEnabled)
        {
            Core::C2DPoint origin;
            GetWidgetScreenPosition(origin, *m_widget);
            OpenParamFineEditDialog(m_fineEditDialog, *m_widget, *m_control, origin);
        }
        return;
    default:
        return;
    }
}

void CParamKnobKeyboardControl::OnKeyDown(const IKeyEvent& event)
{
    if (IsEnabled())
        HandleKey(event);
    CKeyboardTarget::OnKeyDown(event);
}

bool CParamKnobKeyboardControl::IsKeyHandled(const IKeyEvent& event)
{
    if (!IsEnabled())
        return CKeyboardTarget::IsKeyHandled(event);
    auto& key = const_cast<IKeyEvent&>(event);
    const EKeyCode code = key.GetKey();
    if (code == kKeyCharacter)
        return IsParamEditCharacter(key.GetCharacter()) || CKeyboardTarget::IsKeyHandled(event);
    // The range test relies on the arrow and page codes lying together in the enumeration. Shift
    // counts as handled too, so letting go of it makes OnKeyUp release the control.
    if (code == kKeyShift || (code >= kKeyArrowUp && code <= kKeyPageDown))
        return true;
    return CKeyboardTarget::IsKeyHandled(event);
}

void CParamKnobKeyboardControl::OnKeyUp(const IKeyEvent& event)
{
    if (IsEnabled())
    {
        m_control->SetFineMode(const_cast<IKeyEvent&>(event).IsModifierDown(kModifierShift));
        // A "+" or "-" gesture lasts until a handled key is released, the
        // focus goes or a mouse gesture ends it.
        if (IsKeyHandled(event))
            m_control->Release();
    }
    CKeyboardTarget::OnKeyUp(event);
}

void CParamKnobKeyboardControl::OnFocusLost(const IEvent& event)
{
    // Not tied to IsEnabled, so a handler disabled while a key is held still lets go of the
    // control.
    m_control->Release();
    CKeyboardTarget::OnFocusLost(event);
}

} // namespace Orvel::DataModel::GUIWidgets
