/*
 * Brings every kind of click on a native push button to one place: the mouse, Enter and Click()
 * all end in a reflected WM_COMMAND, which runs OnClicked and then the clicked event. Caption,
 * font and default flag live in members, so they can be set before CreateNative, which hands them
 * to the new window. Keyboard focus switches the default look through SetDefault.
 */
#include "gui/widgets/Button.h"

#include "gui/widgets/NativeControlSupport.h"

#include <utility>

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

namespace
{

constexpr WORD kButtonDoubleClicked = 5;

} // namespace

CButton::CButton()
{
    InitNativeControlFonts(m_fonts);
    SetSize(DefaultNativeControlSize());
}

CButton::~CButton()
{
    // RemoveButton calls back into SetDefaultButtonManager, so it has to run here, while the
    // members are still alive.
    if (m_manager != nullptr)
        m_manager->RemoveButton(this);
    DestroyNativeControlFonts(m_fonts);
}

void CButton::SetDefaultButtonManager(CDefaultButtonManager* manager)
{
    if (manager == m_manager)
        return;
    // Passing null just drops the link and tells no manager, since that is the form RemoveButton's
    // own call takes.
    CDefaultButtonManager* previous = std::exchange(m_manager, nullptr);
    // Its call back (with null) finds nothing left to do.
    if (previous != nullptr && manager != nullptr)
        previous->RemoveButton(this);
    m_manager = manager;
}

bool CButton::CreateNative(const IWidget& parent)
{
    InitCommonControls();
    CreateNativeControl(0, "Button", nullptr, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, &parent);
    if (m_handle == nullptr)
        return false;
    ApplyNativeControlFont(m_fonts, m_handle);
    SetWindowTextA(m_handle, m_caption.c_str());
    if (m_default)
        SetDefault(true);
    return m_handle != nullptr;
}

void CButton::SetCaption(const char* caption)
{
    m_caption = caption != nullptr ? caption : "";
    if (m_handle != nullptr)
        SetWindowTextA(m_handle, m_caption.c_str());
}

void CButton::SetFont(const Graphics::IFont& font)
{
    SetNativeControlFont(m_fonts, font, m_handle);
}

const Graphics::IFont* CButton::GetFont()
{
    return SyncNativeControlFont(m_fonts, m_handle);
}

void CButton::SetDefault(bool on)
{
    if (m_handle != nullptr)
    {
        // Writing the style does not repaint the window, hence the Invalidate below.
        auto style = DWORD(GetWindowLongPtrA(m_handle, GWL_STYLE));
        style = on ? (style | BS_DEFPUSHBUTTON) : (style & ~BS_DEFPUSHBUTTON);
        SetWindowLongPtrA(m_handle, GWL_STYLE, LONG_PTR(style));
    }
    Invalidate();
    m_default = on;
}

void CButton::Click()
{
    // SendMessage waits for the click to be handled, so OnClicked and the event have run before
    // Click returns.
    if (m_handle != nullptr)
        SendMessageW(m_handle, BM_CLICK, 0, 0);
}

void CButton::HandleButtonMessage(INativeEvent& message)
{
    switch (message.GetMessageCode())
    {
    case WM_SETFOCUS:
        SetDefault(true);
        TranslateMessage(message);
        return;
    case WM_KILLFOCUS:
        SetDefault(false);
        TranslateMessage(message);
        return;
    case WM_PAINT:
        // The parent paints what lies behind the button's rounded face.
        TranslateWithParentErasing(*this, message);
        return;
    case WM_KEYDOWN:
        TranslateMessage(message);
        if (message.GetWParam() == VK_RETURN)
            Click();
        return;
    case kDpiChanged:
    case kDpiChangedAfterParent:
        ApplyNativeControlFont(m_fonts, m_handle);
        TranslateMessage(message);
        return;
    case kReflectedMessageBase + WM_COMMAND:
    {
        // The high word is the notification code: a WPARAM of 0x00050001 gives 5, a double click,
        // which is dropped below without a click.
        WORD notification = HIWORD(message.GetWParam());
        if (notification == BN_CLICKED)
        {
            // OnClicked must leave the button alive, as m_clicked is used straight after it.
            OnClicked();
            m_clicked.Notify();
            return;
        }
        if (notification == kButtonDoubleClicked)
            return;
        TranslateMessage(message);
        return;
    }
    default:
        TranslateMessage(message);
        return;
    }
}

} // namespace Orvel::GUI::Widgets
