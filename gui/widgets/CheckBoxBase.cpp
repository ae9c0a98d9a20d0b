/*
 * Wraps a native auto check box whose checked state is read from and written to the window, with
 * no copy in a member. Messages come in through TranslateMessage, which hands them on to CWidget
 * and, for a click, then runs the derived class's command and the clicked event.
 */
#include "gui/widgets/CheckBoxBase.h"

#include "gui/widgets/NativeControlSupport.h"
#include "gui/win32/windows/WidgetBase.h"

#include "core/base/Command.h"

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

CCheckBoxBase::CCheckBoxBase(bool pushLike) : m_pushLike(pushLike)
{
    InitNativeControlFonts(m_fonts);
    if (pushLike)
        SetSize(DefaultNativeControlSize());
    else
        SetSize({13, 13});
}

CCheckBoxBase::~CCheckBoxBase()
{
    DestroyNativeControlFonts(m_fonts);
}

bool CCheckBoxBase::CreateNative(const IWidget& parent)
{
    InitCommonControls();
    if (!CreateNativeControl(0, "Button", nullptr,
                             WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_CENTER | BS_VCENTER, &parent))
        return false;
    ApplyNativeControlFont(m_fonts, m_handle);
    auto style = DWORD(GetWindowLongPtrA(m_handle, GWL_STYLE));
    // BS_PUSHLIKE changes only the look: the control stays an auto check box, so toggling and
    // BM_GETCHECK work alike in both forms.
    style = m_pushLike ? (style | BS_PUSHLIKE) : (style & ~BS_PUSHLIKE);
    SetWindowLongPtrA(m_handle, GWL_STYLE, LONG_PTR(style));
    Invalidate();
    return true;
}

void CCheckBoxBase::SetText(const char* text)
{
    m_caption = text != nullptr ? text : "";
    if (m_handle != nullptr)
        SetWindowTextA(m_handle, m_caption.c_str());
}

void CCheckBoxBase::SetFont(const Graphics::IFont& font)
{
    SetNativeControlFont(m_fonts, font, m_handle);
}

const Graphics::IFont* CCheckBoxBase::GetFont()
{
    return SyncNativeControlFont(m_fonts, m_handle);
}

bool CCheckBoxBase::IsChecked()
{
    return m_handle != nullptr && SendMessageA(m_handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CCheckBoxBase::SetChecked(bool checked)
{
    if (m_handle != nullptr)
        SendMessageA(m_handle, BM_SETCHECK, WPARAM(checked ? BST_CHECKED : BST_UNCHECKED), 0);
}

void CCheckBoxBase::TranslateMessage(INativeEvent& message)
{
    switch (message.GetMessageCode())
    {
    case WM_PAINT:
        // The parent paints what lies behind the control while it paints.
        TranslateWithParentErasing(*this, message);
        return;
    case kReflectedMessageBase + WM_COMMAND:
        // The CWidget:: prefix is needed: a plain TranslateMessage would name this method and call
        // itself without end.
        CWidget::TranslateMessage(message);
        if (HIWORD(message.GetWParam()) == BN_CLICKED)
        {
            // The command is fetched anew for each click, so a derived class may return a
            // different one each time. It must not destroy the control, as m_clicked is used next.
            GetClickHandler().Execute();
            m_clicked.Notify();
        }
        return;
    case kDpiChanged:
    case kDpiChangedAfterParent:
        ApplyNativeControlFont(m_fonts, m_handle);
        CWidget::TranslateMessage(message);
        return;
    default:
        CWidget::TranslateMessage(message);
        return;
    }
}

} // namespace Orvel::GUI::Widgets
