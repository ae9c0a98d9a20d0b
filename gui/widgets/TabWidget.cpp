#include "gui/widgets/TabWidget.h"

#include "gui/widgets/NativeControlSupport.h"

#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/WidgetBase.h"
#include "gui/win32/messages/WindowHelpers.h"

#include "core/strings/Utf8Converter.h"

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

namespace
{

// A visible, enabled tab stop in or below the window takes the focus; children are
// searched from the last in z-order backwards.
bool FocusSearch(HWND window)
{
    if (window == nullptr)
        return false;
    CWidgetBase* widget = GetWidgetFromWindow(window);
    bool tabStop = (GetWindowLongPtrA(window, GWL_STYLE) & LONG_PTR(WS_TABSTOP)) != 0;
    bool shown = widget != nullptr ? widget->IsShown() : IsWindowVisible(window) == TRUE;
    if (tabStop && shown && IsWindowEnabled(window))
    {
        if (widget != nullptr)
            widget->SetFocus(true);
        else
            ::Orvel::WinUi::SetFocus(window);
        return true;
    }
    HWND child = GetWindow(window, GW_CHILD);
    for (child = child != nullptr ? GetWindow(child, GW_HWNDLAST) : nullptr; child != nullptr;
         child = GetWindow(child, GW_HWNDPREV))
        if (FocusSearch(child))
            return true;
    return false;
}

} // namespace

CTabWidget::CTabWidget()
{
    InitNativeControlFonts(m_fonts);
    SetSize({200, 200});
}

CTabWidget::~CTabWidget()
{
    RemoveAllTabs();
    DestroyNativeControlFonts(m_fonts);
}

void CTabWidget::SetFont(const Graphics::IFont& font)
{
    SetNativeControlFont(m_fonts, font, m_handle);
}

const Graphics::IFont* CTabWidget::GetFont()
{
    return SyncNativeControlFont(m_fonts, m_handle);
}

void CTabWidget::AttachImageList()
{
    // The control draws the tabs' icons only from the list it has been given.
    if (m_handle != nullptr && m_imageList != nullptr)
        SendMessageW(m_handle, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imageList));
}

void CTabWidget::AddTab(ICreatableWidget* page, const char* title, bool owned, HBITMAP icon)
{
    int image = -1;
    if (icon != nullptr)
    {
        if (m_imageList == nullptr)
        {
            m_imageList = ImageList_Create(16, 16, ILC_COLORDDB, 5, 4);
            AttachImageList();
        }
        if (m_imageList != nullptr)
            image = ImageList_Add(m_imageList, icon, nullptr);
    }
    System::Utf8Converter converter;
    const char16_t* text = System::Utf8ConverterToWide(&converter, title != nullptr ? title : "");
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.iImage = image;
    if (m_handle != nullptr)
        SendMessageW(m_handle, TCM_INSERTITEMW, WPARAM(m_tabCount), reinterpret_cast<LPARAM>(&item));
    m_pages.push_back({page, owned});
    if (m_handle != nullptr)
        m_selected = int(SendMessageW(m_handle, TCM_GETCURSEL, 0, 0));
    if (m_selected == m_tabCount)
        ShowCurrentPage();
    else if (page != nullptr)
        page->SetVisible(false);
    ++m_tabCount;
}

void CTabWidget::RemoveAllTabs()
{
    if (m_handle != nullptr)
        SendMessageW(m_handle, TCM_DELETEALLITEMS, 0, 0);
    m_tabCount = 0;
    if (m_imageList != nullptr)
    {
        if (m_handle != nullptr)
            SendMessageW(m_handle, TCM_SETIMAGELIST, 0, 0);
        ImageList_Destroy(m_imageList);
        m_imageList = nullptr;
    }
    std::vector<Page> pages;
    pages.swap(m_pages);
    for (const Page& page : pages)
        if (page.owned)
            delete page.page;
}

int CTabWidget::GetSelectedTab()
{
    if (m_handle != nullptr)
        m_selected = int(SendMessageW(m_handle, TCM_GETCURSEL, 0, 0));
    return m_selected;
}

void CTabWidget::HideSelectedPage()
{
    int index = GetSelectedTab();
    if (index >= 0 && index < int(m_pages.size()) && m_pages[std::size_t(index)].page != nullptr)
        m_pages[std::size_t(index)].page->SetVisible(false);
}

void CTabWidget::SetCurrentTab(int index)
{
    m_selected = index;
    if (m_handle != nullptr)
    {
        int previous = int(SendMessageW(m_handle, TCM_SETCURSEL, WPARAM(std::intptr_t(index)), 0));
        if (previous >= 0 && previous < int(m_pages.size()) && previous != index &&
            m_pages[std::size_t(previous)].page != nullptr)
            m_pages[std::size_t(previous)].page->SetVisible(false);
    }
    ShowCurrentPage();
}

void CTabWidget::ShowCurrentPage()
{
    int index = GetSelectedTab();
    if (index < 0 || index >= int(m_pages.size()))
        return;
    ICreatableWidget* page = m_pages[std::size_t(index)].page;
    if (page == nullptr)
        return;
    if (!page->IsCreated())
        page->Create(*this);
    page->SetVisible(true);
}

void CTabWidget::GetPageInsets(int& left, int& top, int& right, int& bottom)
{
    left = 4;
    top = 13;
    right = 4;
    bottom = 13;
    if (m_handle == nullptr)
        return;
    bool dummy = false;
    if (m_tabCount == 0)
    {
        TCITEMW item;
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = u"Dummy";
        item.iImage = -1;
        SendMessageW(m_handle, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        dummy = true;
    }
    RECT rect{0, 0, 100, 100};
    SendMessageW(m_handle, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    left = -rect.left;
    top = -rect.top;
    right = rect.right - 100;
    bottom = rect.bottom - 100;
    if (dummy)
        RemoveAllTabs();
}

bool CTabWidget::CreateNative(const IWidget& parent)
{
    InitCommonControls();
    if (!CreateNativeControl(0, "SysTabControl32", nullptr, WS_CHILD | WS_TABSTOP, &parent))
        return false;
    ApplyNativeControlFont(m_fonts, m_handle);
    AttachImageList();
    SetCurrentTab(m_selected);
    return true;
}

bool CTabWidget::MoveFocusOnTab()
{
    if (HasFocus())
    {
        int index = GetSelectedTab();
        if (index >= 0 && index < int(m_pages.size()) && m_pages[std::size_t(index)].page != nullptr)
            FocusSearch(m_pages[std::size_t(index)].page->GetNativeHandle());
        return true;
    }
    HWND focus = GetFocus();
    for (HWND sibling = focus != nullptr ? GetWindow(focus, GW_HWNDPREV) : nullptr; sibling != nullptr;
         sibling = GetWindow(sibling, GW_HWNDPREV))
        if (FocusSearch(sibling))
            return true;
    SetFocus(true);
    return false;
}

void CTabWidget::TranslateMessage(INativeEvent& message)
{
    switch (message.GetMessageCode())
    {
    case kReflectedMessageBase + WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(message.GetLParam());
        UINT code = header != nullptr ? header->code : 0;
        if (code == TCN_SELCHANGING || code == TCN_SELCHANGE)
        {
            if (code == TCN_SELCHANGING)
                HideSelectedPage();
            else
                ShowCurrentPage();
            message.SetResult(0);
            return;
        }
        break;
    }
    case WM_KEYDOWN:
        if (message.GetWParam() == WPARAM(VK_TAB) && MoveFocusOnTab())
        {
            message.SetResult(0);
            return;
        }
        break;
    case kDpiChanged:
    case kDpiChangedAfterParent:
        ApplyNativeControlFont(m_fonts, m_handle);
        break;
    default:
        break;
    }
    CWidget::TranslateMessage(message);
}

} // namespace Orvel::GUI::Widgets
