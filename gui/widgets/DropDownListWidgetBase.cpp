#include "gui/widgets/DropDownListWidgetBase.h"

#include "gui/widgets/NativeControlSupport.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/system/SystemTextScale.h"
#include "gui/win32/windows/WidgetBase.h"

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

namespace
{
double RoundHalfAway(double value)
{
    return value >= 0 ? double(long(value + 0.5)) : double(long(value - 0.5));
}
} // namespace

CDropDownListWidgetBase::CDropDownListWidgetBase()
{
    double scale = GetSystemTextScaleFactor();
    SetSize({static_cast<int>(RoundHalfAway(75 * scale)), static_cast<int>(RoundHalfAway(23 * scale))});
}

CDropDownListWidgetBase::~CDropDownListWidgetBase()
{
    DestroyNativeControlFonts(m_fonts);
}

bool CDropDownListWidgetBase::CreateNative(const IWidget& parent)
{
    InitCommonControls();
    if (!CreateNativeControl(WS_EX_CLIENTEDGE, "ComboBox", "",
                             WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, &parent))
        return false;
    if (!IsVisible())
        SendMessageA(m_handle, WM_SETREDRAW, FALSE, 0);
    ApplyNativeControlFont(m_fonts, m_handle);
    return true;
}

void CDropDownListWidgetBase::HandleNativeMessage(INativeEvent& message)
{
    if (message.GetMessageCode() == kDpiChanged || message.GetMessageCode() == kDpiChangedAfterParent)
        ApplyNativeControlFont(m_fonts, m_handle);
    if (message.GetMessageCode() == kReflectedMessageBase + WM_COMMAND)
        if (IDropDownListEventsHandler* handler = GetEventsHandler())
            switch (HIWORD(message.GetWParam()))
            {
            case CBN_SELCHANGE:
                handler->OnSelectionChanged(GetSelectedIndex());
                break;
            case CBN_SELENDOK:
                handler->OnSelectionEnd();
                break;
            case CBN_SELENDCANCEL:
                handler->OnSelectionCancel();
                break;
            case CBN_DROPDOWN:
                handler->OnDropDown();
                break;
            case CBN_CLOSEUP:
                handler->OnCloseUp();
                break;
            default:
                break;
            }
    CWidget::HandleNativeMessage(message);
}

void CDropDownListWidgetBase::SetVisible(bool visible)
{
    if (m_handle != nullptr)
    {
        SendMessageA(m_handle, WM_SETREDRAW, visible ? TRUE : FALSE, 0);
        if (visible)
            RedrawWindow(m_handle, nullptr, nullptr, RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    }
    CWidget::SetVisible(visible);
}

int CDropDownListWidgetBase::AddItem(const char* text)
{
    if (m_handle == nullptr)
        return -1;
    return int(
        SendMessageA(m_handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")));
}

int CDropDownListWidgetBase::GetItemCount()
{
    return m_handle != nullptr ? int(SendMessageA(m_handle, CB_GETCOUNT, 0, 0)) : 0;
}

int CDropDownListWidgetBase::GetSelectedIndex()
{
    return m_handle != nullptr ? int(SendMessageA(m_handle, CB_GETCURSEL, 0, 0)) : -1;
}

void CDropDownListWidgetBase::SetSelectedIndex(int index)
{
    if (m_handle == nullptr)
        return;
    SendMessageA(m_handle, CB_SETCURSEL, WPARAM(std::intptr_t(index)), 0);
    // The plain redraw: a derived list's Invalidate re-selects, which would recurse.
    CWidget::Invalidate();
}

void CDropDownListWidgetBase::RemoveAllItems()
{
    if (m_handle == nullptr)
        return;
    SendMessageA(m_handle, CB_RESETCONTENT, 0, 0);
    CWidget::Invalidate();
}

void CDropDownListWidgetBase::SetFont(const Graphics::IFont& font)
{
    SetNativeControlFont(m_fonts, font, m_handle);
}

const Graphics::IFont* CDropDownListWidgetBase::GetFont()
{
    return SyncNativeControlFont(m_fonts, m_handle);
}

int CDropDownListWidgetBase::InitStorage(int items, int bytes)
{
    return m_handle != nullptr ? int(SendMessageA(m_handle, CB_INITSTORAGE, WPARAM(items), LPARAM(bytes)))
                               : -1;
}

} // namespace Orvel::GUI::Widgets
