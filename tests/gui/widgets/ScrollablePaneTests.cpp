// The scrollable pane on the memory backend: scroll ranges that follow the content,
// clamping and hiding, and scrolling by wheel, keys and scroll messages.

#include "../NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/ScrollablePane.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;

class ScrollablePaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host.SetSize({400, 300});
        host.SetPosition({100, 100});
        host.SetBackgroundColour({250, 250, 0}); // unlike the pane's own colour
        ASSERT_TRUE(host.Create(HWND(nullptr)));
        hostWidget = GetOrCreateWidgetAdapter(host.GetHandle());
        ASSERT_NE(hostWidget, nullptr);
        pane.SetPosition({10, 10});
        pane.SetSize({200, 200});
        ASSERT_TRUE(pane.Create(*hostWidget));
        content = new CFaceWidget();
        content->SetSize({150, 600});
        ASSERT_TRUE(content->Create(pane));
        pane.SetContent(content, true);
        Pump();
    }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    SCROLLINFO Bar(int bar)
    {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(pane.GetNativeHandle(), bar, &info));
        return info;
    }
    void SetPosition(int bar, int position)
    {
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = position;
        SetScrollInfo(pane.GetNativeHandle(), bar, &info, TRUE);
    }
    bool BarShown(DWORD bit) { return (GetWindowLongPtrA(pane.GetNativeHandle(), GWL_STYLE) & bit) != 0; }
    double ContentY() { return content->GetPosition().y; }

    CHostWindow host;
    CWidgetBase* hostWidget = nullptr;
    Widgets::CScrollablePane pane;
    CFaceWidget* content = nullptr;
};

TEST_F(ScrollablePaneTest, RangesFollowTheContentClampAndHide)
{
    // Both directions are off at first: the bars hide and the client is the whole pane.
    EXPECT_FALSE(BarShown(WS_VSCROLL));
    EXPECT_FALSE(BarShown(WS_HSCROLL));
    EXPECT_EQ(pane.GetClientSize().height, 200);

    pane.SetVerticalScrollEnabled(true);
    SCROLLINFO v = Bar(SB_VERT);
    EXPECT_EQ(v.nMin, 0);
    EXPECT_EQ(v.nMax, 600);
    EXPECT_EQ(v.nPage, 200u);
    EXPECT_TRUE(BarShown(WS_VSCROLL));
    EXPECT_EQ(pane.GetClientSize().width, 200 - kScrollBarSize);

    SetPosition(SB_VERT, 500); // the bar allows one position past the pane's own clamp
    EXPECT_EQ(Bar(SB_VERT).nPos, 401);
    pane.UpdateScrollBars(false);
    EXPECT_EQ(Bar(SB_VERT).nPos, 400);
    EXPECT_EQ(ContentY(), -400);

    content->SetSize({150, 150});
    Pump();
    EXPECT_FALSE(BarShown(WS_VSCROLL));
    EXPECT_EQ(Bar(SB_VERT).nPos, 0);
    EXPECT_EQ(ContentY(), 0);
    EXPECT_EQ(pane.GetClientSize().width, 200);
}

TEST_F(ScrollablePaneTest, WheelAndKeysScrollOnlyWhenTheDirectionIsOn)
{
    pane.SetVerticalLineStep(20);
    SetFocus(pane.GetNativeHandle());
    Testing::MoveMouse(100 + 50, 100 + 50);
    Testing::Wheel(-1);
    Testing::KeyDown(VK_DOWN);
    Pump();
    EXPECT_EQ(Bar(SB_VERT).nPos, 0);
    EXPECT_EQ(ContentY(), 0);

    pane.SetVerticalScrollEnabled(true);
    struct Step
    {
        const char* what;
        int key; // 0: one wheel notch down
        int position;
    };
    const Step steps[] = {
        {"wheel notch down", 0, 20},        {"arrow down", VK_DOWN, 40}, {"page down", VK_NEXT, 240},
        {"page down clamps", VK_NEXT, 401}, {"page up", VK_PRIOR, 201},  {"arrow up", VK_UP, 181},
    };
    for (const Step& step : steps)
    {
        if (step.key == 0)
            Testing::Wheel(-1);
        else
        {
            Testing::KeyDown(step.key);
            Testing::KeyUp(step.key);
        }
        Pump();
        EXPECT_EQ(Bar(SB_VERT).nPos, step.position) << step.what;
    }
    // The content follows the scrolled window contents.
    EXPECT_EQ(ContentY(), -181);
}

TEST_F(ScrollablePaneTest, ThePaneShowsTheWindowColourBesideItsContent)
{
    Pump();
    std::uint32_t beside = 0;
    std::uint32_t onContent = 0;
    // The content is 150 wide in a pane at (10, 10) of the host.
    ASSERT_TRUE(Testing::ReadPixel(host.GetHandle(), 10 + 180, 10 + 50, &beside));
    ASSERT_TRUE(Testing::ReadPixel(host.GetHandle(), 10 + 50, 10 + 50, &onContent));
    COLORREF window = GetSysColor(COLOR_WINDOW);
    std::uint32_t expected = (window & 0xFF) << 16 | (window & 0xFF00) | (window >> 16 & 0xFF);
    EXPECT_EQ(beside & 0xFFFFFF, expected);
    EXPECT_EQ(onContent & 0xFFFFFF, 0x1E78DCu); // the content's own face
}

TEST_F(ScrollablePaneTest, ScrollMessagesMoveTheirOwnBar)
{
    content->SetSize({500, 600});
    pane.SetVerticalScrollEnabled(true);
    pane.SetHorizontalScrollEnabled(true);
    pane.SetHorizontalLineStep(5);
    Pump();
    HWND window = pane.GetNativeHandle();
    struct Case
    {
        UINT message;
        int code;
        int bar;
        int position;
    };
    const Case cases[] = {
        {WM_VSCROLL, SB_BOTTOM, SB_VERT, 600 - int(Bar(SB_VERT).nPage) + 1},
        {WM_VSCROLL, SB_TOP, SB_VERT, 0},
        {WM_VSCROLL, SB_PAGEDOWN, SB_VERT, int(Bar(SB_VERT).nPage)},
        {WM_HSCROLL, SB_LINERIGHT, SB_HORZ, 5},
        {WM_HSCROLL, SB_BOTTOM, SB_HORZ, 5}, // the horizontal bar has no top or bottom
        {WM_HSCROLL, SB_PAGERIGHT, SB_HORZ, 5 + int(Bar(SB_HORZ).nPage)},
        {WM_HSCROLL, SB_LINELEFT, SB_HORZ, int(Bar(SB_HORZ).nPage)},
    };
    for (const Case& c : cases)
    {
        SendMessageA(window, c.message, WPARAM(c.code), 0);
        EXPECT_EQ(Bar(c.bar).nPos, c.position) << c.message << " " << c.code;
    }
    Pump();
    EXPECT_EQ(content->GetPosition().x, -Bar(SB_HORZ).nPos);
    EXPECT_EQ(ContentY(), -Bar(SB_VERT).nPos);
}

TEST_F(ScrollablePaneTest, ItsBarPagesOnATroughClickAndFollowsTheThumb)
{
    pane.SetVerticalScrollEnabled(true);
    pane.SetVerticalLineStep(20);
    Pump();
    HWND window = pane.GetNativeHandle();
    RECT strip{};
    ASSERT_TRUE(GetScrollBarRect(window, SB_VERT, &strip));
    POINT top{strip.left + 8, strip.top};
    MapWindowPoints(window, nullptr, &top, 1);
    auto pointAt = [&](int along) { Testing::MoveMouse(top.x, top.y + along); };
    auto click = [&](int along)
    {
        pointAt(along);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    };
    // 200 of 601: the thumb is 55 px of the 166 px trough between the 17 px arrows,
    // running over 111 px for positions 0..401.
    click(150); // below the thumb at 17..72
    EXPECT_EQ(Bar(SB_VERT).nPos, 200);
    EXPECT_EQ(ContentY(), -200);

    struct Step
    {
        int along; // the pointer, grabbed 10 px into the thumb at 72..127
        int position;
    };
    const Step drag[] = {{82 + 28, 300}, {82 - 55, 0}, {82 + 300, 401}, {82 + 28, 300}};
    pointAt(82);
    Testing::PressButton(0);
    for (const Step& step : drag)
    {
        pointAt(step.along);
        Pump();
        EXPECT_EQ(Bar(SB_VERT).nPos, step.position) << step.along;
        EXPECT_EQ(ContentY(), -step.position) << step.along;
    }
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_EQ(Bar(SB_VERT).nPos, 300);

    click(5); // the up arrow: one line step
    EXPECT_EQ(Bar(SB_VERT).nPos, 280);
}

} // namespace
