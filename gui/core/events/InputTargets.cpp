/*
 * Forwards a widget's mouse and keyboard events along chains of targets, whose native ends hand
 * them to the window's own procedure. A derived target overrides what it wants and calls the base
 * to let an event go on; an override that does not call the base ends the event there. Questions
 * such as whether a key is handled travel the same way, and the answer comes back unchanged. Touch
 * joins the mouse path through a translator made on demand, whose calls enter the chain at the
 * target that owns it.
 */
#include "gui/core/events/InputTargets.h"

#include "gui/core/events/TouchToMouse.h"

#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowInterfaces.h"

namespace Orvel::GUI
{

namespace
{
// Whether a window answering `code` to WM_GETDLGCODE takes the key of that key code.
bool IsKeyWantedByDialogCode(long long code, int keyCode)
{
    // This flag covers Esc and Tab too, so it is tested before the edit-control rule, which would
    // refuse Esc.
    if ((code & WinUi::DLGC_WANTALLKEYS) != 0)
        return true;
    // Settled before the switch, which is stricter: with DLGC_HASSETSEL alone Enter is taken here,
    // while below it would need DLGC_DEFPUSHBUTTON.
    if ((code & WinUi::DLGC_HASSETSEL) != 0)
    {
        // An edit control: it takes everything but Esc, and Tab only when it asks.
        if (keyCode == kKeyTab)
            return (code & WinUi::DLGC_WANTTAB) != 0;
        return keyCode != kKeyEscape;
    }
    switch (keyCode)
    {
    case kKeyCharacter:
        return (code & WinUi::DLGC_WANTCHARS) != 0;
    // A button answering DLGC_UNDEFPUSHBUTTON takes Space but not Enter, which then goes on to the
    // parent window.
    case kKeyEnter:
        return (code & WinUi::DLGC_DEFPUSHBUTTON) != 0;
    case kKeySpace:
        return (code & (WinUi::DLGC_BUTTON | WinUi::DLGC_RADIOBUTTON | WinUi::DLGC_UNDEFPUSHBUTTON |
                        WinUi::DLGC_DEFPUSHBUTTON)) != 0;
    case kKeyTab:
        return (code & WinUi::DLGC_WANTTAB) != 0;
    case kKeyArrowUp:
    case kKeyArrowDown:
    case kKeyArrowLeft:
    case kKeyArrowRight:
        return (code & WinUi::DLGC_WANTARROWS) != 0;
    default:
        return false;
    }
}

} // namespace

// --- CMouseTarget ---

CMouseTarget::CMouseTarget(IMouseTarget* next) : m_next(next) {}

// Defined here, where the translator's type is complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
CMouseTarget::~CMouseTarget() = default;

// The translator gets this object as its receiver, so its calls are virtual and reach a derived
// target's overrides before anything is forwarded. The reference stays good as long as this target
// lives.
CTouchToMouseTranslator& CMouseTarget::GetTouchToMouseTranslator()
{
    if (!m_touchToMouse)
    {
        m_touchToMouse = std::make_unique<CTouchToMouseTranslator>(*this);
        m_touchToMouse->SetHoldEnabled(m_touchHoldEnabled);
    }
    return *m_touchToMouse;
}

// The choice is remembered even before a translator exists, and is applied when one is made. An
// existing translator is told at once but reads the flag only at a touch-down that is not a double
// tap, so a touch in progress keeps its behaviour.
void CMouseTarget::SetTouchHoldEnabled(bool enabled)
{
    m_touchHoldEnabled = enabled;
    if (m_touchToMouse)
        m_touchToMouse->SetHoldEnabled(enabled);
}

void CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnLeftButtonDown(event);
}

void CMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnLeftButtonUp(event);
}

void CMouseTarget::OnLeftClick(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnLeftClick(event);
}

void CMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnLeftDoubleClick(event);
}

void CMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnRightButtonDown(event);
}

void CMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnRightButtonUp(event);
}

void CMouseTarget::OnRightClick(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnRightClick(event);
}

void CMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnRightDoubleClick(event);
}

void CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnMouseEnter(event);
}

void CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnMouseMove(event);
}

void CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    if (m_next != nullptr)
        m_next->OnMouseHover(event);
}

void CMouseTarget::OnMouseLeave(const IEvent& event)
{
    if (m_next != nullptr)
        m_next->OnMouseLeave(event);
}

bool CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    return m_next != nullptr && m_next->OnMouseDrag(event);
}

void CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (m_next != nullptr)
        m_next->OnMouseWheel(event);
}

// The translator above is not offered here: unless an override answers otherwise, a chain ending
// in the native target gives null.
IMultiTouchTarget* CMouseTarget::GetMultiTouchTarget()
{
    return m_next != nullptr ? m_next->GetMultiTouchTarget() : nullptr;
}

// --- CKeyboardTarget ---

void CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    if (m_next != nullptr)
        m_next->OnKeyDown(event);
}

void CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    if (m_next != nullptr)
        m_next->OnKeyUp(event);
}

void CKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    if (m_next != nullptr)
        m_next->OnHotKey(event);
}

bool CKeyboardTarget::IsKeyHandled(const IKeyEvent& event)
{
    return m_next != nullptr && m_next->IsKeyHandled(event);
}

void CKeyboardTarget::OnFocusGained(const IEvent& event)
{
    if (m_next != nullptr)
        m_next->OnFocusGained(event);
}

void CKeyboardTarget::OnFocusLost(const IEvent& event)
{
    if (m_next != nullptr)
        m_next->OnFocusLost(event);
}

// --- CNativeMouseTarget ---

void CNativeMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
// A system control works out clicks from the down and up messages it has already been given, so
// running its procedure again for the same release would be one message too many.
void CNativeMouseTarget::OnLeftClick(const IMouseEvent&) {}
void CNativeMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnRightClick(const IMouseEvent&) {}
void CNativeMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnMouseEnter(const IMouseEvent&) {}
void CNativeMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeMouseTarget::OnMouseLeave(const IEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
// The move behind a drag reaches the procedure through OnMouseMove, so nothing is sent here, and
// false leaves the widget free to start drag and drop.
bool CNativeMouseTarget::OnMouseDrag(const IMouseEvent&)
{
    return false;
}
void CNativeMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
IMultiTouchTarget* CNativeMouseTarget::GetMultiTouchTarget()
{
    return nullptr;
}

// --- CNativeKeyboardTarget ---

void CNativeKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeKeyboardTarget::OnFocusGained(const IEvent& event)
{
    RunWindowProc(m_windowProc, event);
}
void CNativeKeyboardTarget::OnFocusLost(const IEvent& event)
{
    RunWindowProc(m_windowProc, event);
}

// Sends WM_GETDLGCODE straight to the window procedure and reads the flags it leaves as the
// result. Without a procedure, or without a native message behind the key, there is nothing to ask
// and the key counts as not wanted.
bool CNativeKeyboardTarget::IsKeyHandled(const IKeyEvent& event)
{
    if (m_busy || m_windowProc == nullptr)
        return false;
    auto& key = const_cast<IKeyEvent&>(event);
    INativeEvent* native = key.GetNativeEvent();
    if (native == nullptr)
        return false;
    // WM_GETDLGCODE carries the virtual key in wParam and a pointer to the message being judged in
    // lParam. This MSG is a local, so that pointer is good only during the call below.
    WinUi::MSG message;
    message.hwnd = native->GetWindowHandle();
    message.message = native->GetMessageCode();
    message.wParam = native->GetWParam();
    message.lParam = native->GetLParam();
    message.time = static_cast<WinUi::DWORD>(native->GetTime());
    CWin32NativeEvent question(native->GetWindowHandle(), WinUi::WM_GETDLGCODE,
                               KeyCodeToVirtualKey(key.GetKey()), reinterpret_cast<std::int64_t>(&message),
                               native->GetTime());
    m_busy = true;
    m_windowProc->WindowProc(question);
    m_busy = false;
    // The procedure was asked with the virtual key, but the flags are matched against the
    // toolkit's own key code, so the two must not be swapped.
    return IsKeyWantedByDialogCode(question.GetResult(), key.GetKey());
}

} // namespace Orvel::GUI
