/*
 * Turns mouse presses and keys into steps of a parameter, with a capture before each change and a
 * release after it. Both kinds of input meet in SetPushed, whose only memory of a held push is the
 * look state, so a push already begun is not captured twice. Letting go over the button, or
 * releasing a key, steps to the next position; a pointer that leaves drops the push without a step
 * and may take it up again on its return. Resets bypass the pushed state.
 */
#include "gui/controls/params/ImageParamButton.h"

#include "gui/win32/messages/NativeEvents.h"

#include "core/base/NumericCast.h"

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

// The range test relies on the arrow and page key codes lying together, from up to page down.
bool IsPushKey(int keyCode)
{
    return keyCode == kKeyEnter || (keyCode >= kKeyArrowUp && keyCode <= kKeyPageDown);
}

CButtonUserControl::CButtonUserControl(IMouseTarget* nextMouse, IKeyboardTarget* nextKeys, IWidgetBase* widget,
                                       Controls::CParamControl* control, CPushableWidgetState* state)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeys), m_widget(widget), m_control(control), m_state(state)
{
}

CButtonUserControl::~CButtonUserControl()
{
    m_control->Release();
}

bool CButtonUserControl::IsPushed() const
{
    return m_state->GetValue() == PushableWidget::kPushed;
}

void CButtonUserControl::SetPushed(bool pressed, bool apply)
{
    // The repeated key-downs of a held key, and the release that follows a reset press, end here,
    // which keeps captures and releases paired.
    if (pressed == IsPushed())
        return;
    if (pressed)
    {
        m_control->Capture();
        m_state->SetPushed(true);
        return;
    }
    // The step is written before the release so that it still belongs to the gesture.
    if (apply)
        StepToNextPosition();
    m_state->SetPushed(false);
    m_control->Release();
}

void CButtonUserControl::StepToNextPosition()
{
    // Single precision, as the steps have always been computed: the positions that
    // result are the ones skins and presets were made with.
    float count = float(Core::SaturatingCast<int>(m_control->GetPositionsCount()));
    if (count < 0.0f)
        count = 2.0f; // unset: a two-position switch
    else if (count <= 1.0f)
        return;
    const float last = count - 1.0f;
    // Rounds to the nearest position, so a value between two positions steps on from the closer
    // one. With 5 positions last is 4: 0.6 gives 2.9, hence position 2, and the next value is 3 /
    // 4 = 0.75.
    const int current = Core::SaturatingCast<int>(m_control->GetPosition() * last + 0.5);
    if (float(current) >= last)
        m_control->SetPosition(m_loop ? 0.0 : 1.0);
    else
        m_control->SetPosition(float(current + 1) / last);
}

void CButtonUserControl::Reset()
{
    m_control->Capture();
    m_control->ResetToDefault();
    m_control->Release();
}

void CButtonUserControl::Press(const IMouseEvent& event)
{
    auto& mouse = const_cast<IMouseEvent&>(event);
    m_control->SetFineMode(mouse.IsModifierDown(kModifierShift));
    // A reset is a complete gesture of its own and leaves the button unpushed, so the button-up
    // that follows finds nothing to step.
    if (mouse.IsModifierDown(m_resetModifierKey))
    {
        Reset();
        return;
    }
    if (!IsPushed())
    {
        m_control->Capture();
        m_state->SetPushed(true);
    }
}

void CButtonUserControl::OnLeftButtonDown(const IMouseEvent& event)
{
    Press(event);
    CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(const IMouseEvent& event)
{
    m_control->SetFineMode(const_cast<IMouseEvent&>(event).IsModifierDown(kModifierShift));
    // A release outside the button lets go without stepping.
    SetPushed(false, m_widget->IsMouseOver());
    // Without this, a release outside the button would leave the wish standing, and the next entry
    // would push with no button held.
    m_rePush = false;
    CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnLeftDoubleClick(const IMouseEvent& event)
{
    // The second press of a double click counts as a full press, so two quick clicks step twice;
    // the next target gets both events.
    Press(event);
    CMouseTarget::OnLeftButtonDown(event);
    CMouseTarget::OnLeftDoubleClick(event);
}

void CButtonUserControl::OnRightButtonDown(const IMouseEvent& event)
{
    m_control->Capture();
    m_control->ResetToDefault();
    CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(const IMouseEvent& event)
{
    m_control->Release();
    CMouseTarget::OnRightButtonUp(event);
}

void CButtonUserControl::OnMouseLeave(const IEvent& event)
{
    // Must be read before the push is dropped below. Only a press that holds the mouse capture is
    // resumed on re-entry.
    m_rePush = IsPushed() && m_widget->HasMouseCapture();
    if (IsPushed())
    {
        m_state->SetPushed(false);
        m_control->Release();
    }
    CMouseTarget::OnMouseLeave(event);
}

void CButtonUserControl::OnMouseEnter(const IMouseEvent& event)
{
    SetPushed(m_rePush, false);
    CMouseTarget::OnMouseEnter(event);
}

void CButtonUserControl::OnKeyDown(const IKeyEvent& event)
{
    if (m_keysEnable.IsEnabled())
    {
        auto& key = const_cast<IKeyEvent&>(event);
        const int code = key.GetKey();
        if (code == kKeyCharacter && (key.GetCharacter() == 'd' || key.GetCharacter() == 'D'))
            Reset();
        else if (IsPushKey(code))
            SetPushed(true, false);
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(const IKeyEvent& event)
{
    if (m_keysEnable.IsEnabled() && IsPushKey(const_cast<IKeyEvent&>(event).GetKey()))
        SetPushed(false, true);
    CKeyboardTarget::OnKeyUp(event);
}

bool CButtonUserControl::IsKeyHandled(const IKeyEvent& event)
{
    if (m_keysEnable.IsEnabled())
    {
        auto& key = const_cast<IKeyEvent&>(event);
        const int code = key.GetKey();
        // Must name the same keys as OnKeyDown.
        if (IsPushKey(code) || (code == kKeyCharacter && (key.GetCharacter() == 'd' || key.GetCharacter() == 'D')))
            return true;
    }
    return CKeyboardTarget::IsKeyHandled(event);
}

// The base class's targets are named explicitly: the overrides return m_userControl, which would
// then pass events on to itself. m_userControl is declared last and so destroyed first, while the
// control its destructor releases still exists.
CGUIImageParamButton::CGUIImageParamButton(Objects::ICaptureParam* param)
    : m_paramControl(param), m_state(this), m_graphics(&m_paramControl, &m_state),
      m_userControl(&CLightWidget::GetInnerMouseTarget(), &CLightWidget::GetInnerKeyboardTarget(), this,
                    &m_paramControl, &m_state)
{
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIImageParamButton::~CGUIImageParamButton()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
