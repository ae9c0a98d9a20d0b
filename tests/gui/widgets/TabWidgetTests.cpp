// The tab widget on the memory backend: pages made lazily and swapped on the tab
// control's notifications, the display insets measured with a temporary tab, the
// icons' image list given to the control, and Tab moving the focus into the page.

#include "../NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/TabWidget.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
namespace WinGdi = Orvel::WinGdi;
using WinGdi::BITMAPINFO;
using WinGdi::BITMAPINFOHEADER;

// Drives a tab control in a host window with simulated mouse and key input, then compares the
// widget's answers with what the native control reports through messages. The fixture creates the
// host and its adapter but leaves the tab widget uncreated, so a test can add tabs before or after
// Create. Input takes effect when the queue is pumped, so clicks and keys are followed by Pump
// before anything is checked. The focusable face gives the Tab key a window inside a page to land
// on.
class CFocusableFace : public CFaceWidget
{
public:
    // The base call comes first because the style is written through the handle it creates. The
    // current style is read and WS_TABSTOP is or-ed in, which keeps the bits the base chose.
    bool CreateNative(const IWidget& parent) override
    {
        if (!CFaceWidget::CreateNative(parent))
            return false;
        SetWindowLongPtrA(GetNativeHandle(), GWL_STYLE,
                          GetWindowLongPtrA(GetNativeHandle(), GWL_STYLE) | LONG_PTR(WS_TABSTOP));
        return true;
    }
};

class TabWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host.SetSize({400, 300});
        host.SetPosition({100, 100});
        // A fatal failure in SetUp keeps the test body from running, so the tests use hostWidget
        // without checking it.
        ASSERT_TRUE(host.Create(HWND(nullptr)));
        hostWidget = GetOrCreateWidgetAdapter(host.GetHandle());
        ASSERT_NE(hostWidget, nullptr);
        tabs.SetPosition({10, 10});
        tabs.SetSize({300, 200});
    }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    // The page comes back without a native window. The tests hand it to AddTab and do not delete
    // it. Its position equals the left and top insets, 4 and 26, that the created control reports.
    static CFaceWidget* NewPage()
    {
        auto* page = new CFaceWidget();
        page->SetPosition({4, 26});
        page->SetSize({100, 80});
        return page;
    }
    // x counts from the control's left edge. The sum adds the host's screen position and the
    // control's place in it: ClickTab(100) clicks at screen point (210, 120).
    void ClickTab(int x)
    {
        Testing::MoveMouse(100 + 10 + x, 100 + 10 + 10);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    }

    // Members are destroyed in reverse order, so the tab widget goes before the host that holds
    // its window.
    CHostWindow host;
    CWidgetBase* hostWidget = nullptr;
    Widgets::CTabWidget tabs;
};

TEST_F(TabWidgetTest, PagesAreMadeWhenTheirTabIsFirstShownAndSwappedOnSelection)
{
    EXPECT_EQ(tabs.GetSize().width, 300);
    ASSERT_TRUE(tabs.Create(*hostWidget));
    CFaceWidget* first = NewPage();
    CFaceWidget* second = NewPage();
    tabs.AddTab(first, "General", true);
    tabs.AddTab(second, "MIDI", true);
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(second->IsCreated());
    EXPECT_FALSE(second->IsVisible());
    Pump();

    ClickTab(100); // the second tab lies right of "General"
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(second->IsCreated());
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(GetParent(second->GetNativeHandle()), tabs.GetNativeHandle());

    // Selecting from code swaps the pages without notifications.
    tabs.SetCurrentTab(0);
    // No Pump comes before these checks, so the swap has to be finished when SetCurrentTab
    // returns.
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());
}

TEST_F(TabWidgetTest, TabsAddedBeforeCreationOnlyStoreTheirPages)
{
    CFaceWidget* first = NewPage();
    CFaceWidget* second = NewPage();
    tabs.AddTab(first, "One", true);
    tabs.AddTab(second, "Two", true);
    tabs.SetCurrentTab(1);
    EXPECT_EQ(tabs.GetTabCount(), 2);
    EXPECT_EQ(tabs.GetSelectedTab(), 1); // the stored choice, no control to ask
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated()); // no window to hold it yet
    EXPECT_FALSE(first->IsVisible());
}

TEST_F(TabWidgetTest, InsetsAreMeasuredWithATemporaryTab)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    tabs.GetPageInsets(left, top, right, bottom);
    EXPECT_EQ((std::array<int, 4>{left, top, right, bottom}), (std::array<int, 4>{4, 13, 4, 13}));
    ASSERT_TRUE(tabs.Create(*hostWidget));
    tabs.GetPageInsets(left, top, right, bottom);
    EXPECT_EQ((std::array<int, 4>{left, top, right, bottom}), (std::array<int, 4>{4, 26, 4, 4}));
    // Measuring must leave no trace: the control and the widget both still count zero tabs.
    EXPECT_EQ(SendMessageA(tabs.GetNativeHandle(), TCM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(tabs.GetTabCount(), 0);
}

TEST_F(TabWidgetTest, IconsGoToTheControlsImageListAndAreDrawn)
{
    ASSERT_TRUE(tabs.Create(*hostWidget));
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    // A negative height makes the rows run from top to bottom.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP icon = WinGdi::CreateDIBSection(nullptr, &info, WinGdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(icon, nullptr);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // 16 by 16 gives the 256 pixels, each opaque with red E0 and green and blue 10.
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0xFFE01010;
    tabs.AddTab(NewPage(), "Red", true, icon);
    tabs.AddTab(NewPage(), "Plain", true);
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(tabs.GetNativeHandle(), TCM_GETIMAGELIST, 0, 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    Pump();
    // Host point (24, 20) is 14 pixels into the control, inside the icon that spans 10 to 25.
    std::uint32_t argb = 0;
    // The selected first tab's icon starts 10 px into the control.
    ASSERT_TRUE(Testing::ReadPixel(host.GetHandle(), 10 + 14, 10 + 10, &argb));
    EXPECT_EQ(argb & 0xFFFFFF, 0xE01010u);
    WinGdi::DeleteObject(icon);
    tabs.RemoveAllTabs();
    EXPECT_EQ(SendMessageA(tabs.GetNativeHandle(), TCM_GETIMAGELIST, 0, 0), 0);
}

TEST_F(TabWidgetTest, TabOnTheControlMovesTheFocusIntoTheCurrentPage)
{
    ASSERT_TRUE(tabs.Create(*hostWidget));
    auto* page = NewPage();
    tabs.AddTab(page, "Page", true);
    auto* field = new CFocusableFace();
    field->SetPosition({5, 5});
    field->SetSize({20, 20});
    ASSERT_TRUE(field->Create(*page));
    tabs.SetFocus(true);
    Testing::KeyDown(VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), field->GetNativeHandle());
    // The field was allocated here, so the test removes its window and deletes it before the
    // fixture tears down the page around it.
    field->DestroyNative();
    delete field;
}

} // namespace
