#pragma once

// The tab widget: the layer's tab control with one page widget per tab. A page is
// created the first time its tab is shown; the selected tab's page is shown and the
// others hidden. Callers place the pages inside the display area given by
// GetPageInsets. Pages added as owned are deleted with the tabs. Tab operations made
// before creation change only the stored members; the selection chosen before
// creation is applied when the control is made. GUI thread only.

#include "gui/core/native/Widget.h"
#include "gui/widgets/NativeControlFonts.h"

#include <vector>

namespace Orvel::GUI::Widgets
{

class CTabWidget : public CWidget
{
public:
    // 200 x 200 at first.
    CTabWidget();
    ~CTabWidget() override;

    // Title UTF-8; icon optional (its pixels are copied into the control's 16 x 16
    // image list).
    void AddTab(ICreatableWidget* page, const char* title, bool owned, WinUi::HBITMAP icon = nullptr);
    // Owned pages are deleted; the selected index is kept.
    void RemoveAllTabs();
    // -1 for none.
    int GetSelectedTab();
    void SetCurrentTab(int index);
    // Creates the selected tab's page when needed and shows it.
    void ShowCurrentPage();
    // The space between the control's rectangle and its display area; 4, 13, 4, 13
    // without a window.
    void GetPageInsets(int& left, int& top, int& right, int& bottom);
    int GetTabCount() const { return m_tabCount; }
    // The font given to the control: a copy of `font` is kept (the default system font
    // until one is chosen); rescaled when the window's scale changes.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont* GetFont();

    bool CreateNative(const IWidget& parent) override;
    void TranslateMessage(INativeEvent& message);
    void DispatchNativeMessage(INativeEvent& message) override { TranslateMessage(message); }

private:
    struct Page
    {
        ICreatableWidget* page = nullptr;
        bool owned = false;
    };

    void HideSelectedPage();
    void AttachImageList();
    // Tab pressed on the control: the focus goes into the page or back through the
    // earlier siblings; false when the message should get the default handling.
    bool MoveFocusOnTab();

    int m_tabCount = 0;
    WinUi::HIMAGELIST m_imageList = nullptr;
    std::vector<Page> m_pages;
    int m_selected = -1;
    SNativeControlFonts m_fonts;
};

} // namespace Orvel::GUI::Widgets
