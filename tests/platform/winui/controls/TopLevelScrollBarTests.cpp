// A top-level window's own scroll bars on the memory backend: they take their strip
// beside the client area, are shown by strip windows laid over that strip, draw the
// bar's state and turn clicks into the top-level's WM_VSCROLL/WM_HSCROLL.

#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/exchange/ole.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// A top-level at (100, 100), 217 x 217. With both bars (range 0..599, page 200) its
// client area is 200 x 200; the vertical bar lies at screen x 300..317, y 100..300 (its
// strip also covers the corner down to 317), the horizontal one at x 100..300, y
// 300..317. Each bar is 200 px long: arrows of 17 px, a thumb of 55 px running over
// 111 px, as for a child's bars.
class TopLevelScrollBarTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        T::UseMemoryBackend();
        CurrentRecorder().handler = [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT*)
        {
            if (w != top)
                return false;
            if (m == WM_VSCROLL || m == WM_HSCROLL)
            {
                static const char* kCodes[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                               "THUMBTRACK", "TOP",      "BOTTOM", "ENDSCROLL"};
                int code = LOWORD(wp);
                seen.push_back(std::string(m == WM_VSCROLL ? "V " : "H ") + (code <= 8 ? kCodes[code] : "?") +
                               " " + std::to_string(HIWORD(wp)));
            }
            else if (m == WM_SIZE)
                lastSize = {LOWORD(lp), HIWORD(lp)};
            else if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP)
                seen.push_back("button");
            return false;
        };
        top = CreateWindowExA(0, RecordingClass(), "T", WS_VISIBLE, 100, 100, 217, 217, nullptr, nullptr, nullptr,
                              nullptr);
        Pump();
    }
    void TearDown() override
    {
        CurrentRecorder().handler = nullptr;
        DestroyWindow(top);
        SetLayerClock(nullptr);
    }
    void SetRange(int bar, int max, int position = 0)
    {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = max;
        info.nPage = 200;
        info.nPos = position;
        SetScrollInfo(top, bar, &info, TRUE);
    }
    void SetBoth()
    {
        SetRange(SB_VERT, 599);
        SetRange(SB_HORZ, 599);
        Pump();
        seen.clear();
    }
    // The strip window under a screen point, null when the top-level (or nothing) is there.
    HWND StripAt(POINT p)
    {
        HWND w = WindowFromPoint(p);
        return w != nullptr && w != top && GetWindow(w, GW_OWNER) == top ? w : nullptr;
    }
    // Screen point `along` px from the start of a bar, in the middle across it.
    static POINT OnBar(int bar, int along)
    {
        return bar == SB_VERT ? POINT{308, 100 + along} : POINT{100 + along, 308};
    }
    static void Pump() { T::PumpUntilIdle(LayerNowMs() + 5000); }
    void Click(POINT p)
    {
        T::MoveMouse(p.x, p.y);
        T::PressButton(0);
        T::ReleaseButton(0);
        Pump();
    }

    HWND top = nullptr;
    std::vector<std::string> seen;
    SIZE lastSize{};
};

TEST_F(TopLevelScrollBarTest, ShownBarsTakeTheirStripBesideTheClientAreaAndFollowTheWindow)
{
    struct Case
    {
        int verticalMax;
        int horizontalMax;
        SIZE client;
        RECT vertical; // screen rectangle of the strip; empty: none shown
        RECT horizontal;
    };
    const Case cases[] = {
        {599, 0, {200, 217}, {300, 100, 317, 317}, {}},
        {0, 599, {217, 200}, {}, {100, 300, 317, 317}},
        {599, 599, {200, 200}, {300, 100, 317, 317}, {100, 300, 300, 317}},
        {150, 199, {217, 217}, {}, {}}, // the page covers both ranges
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.verticalMax) + " x " + std::to_string(c.horizontalMax));
        SetRange(SB_VERT, c.verticalMax);
        SetRange(SB_HORZ, c.horizontalMax);
        Pump();
        RECT client{};
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, c.client.cx);
        EXPECT_EQ(client.bottom, c.client.cy);
        EXPECT_EQ(lastSize.cx, c.client.cx);
        EXPECT_EQ(lastSize.cy, c.client.cy);
        for (const RECT& want : {c.vertical, c.horizontal})
        {
            if (want.right == want.left)
                continue;
            HWND strip = StripAt({(want.left + want.right) / 2, (want.top + want.bottom) / 2});
            ASSERT_NE(strip, nullptr);
            RECT got{};
            GetWindowRect(strip, &got);
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.right, want.right);
            EXPECT_EQ(got.bottom, want.bottom);
        }
        EXPECT_EQ(StripAt({308, 150}) != nullptr, c.vertical.right != c.vertical.left);
        EXPECT_EQ(StripAt({150, 308}) != nullptr, c.horizontal.right != c.horizontal.left);
    }

    // The strips follow the window's moves, its size, its menu and its visibility.
    SetBoth();
    SetWindowPos(top, nullptr, 400, 50, 317, 217, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    HWND vertical = StripAt({708, 100});
    ASSERT_NE(vertical, nullptr);
    RECT place{};
    GetWindowRect(vertical, &place);
    EXPECT_EQ(place.left, 700);
    EXPECT_EQ(place.top, 50);
    EXPECT_EQ(place.bottom, 267);
    HMENU menu = CreateMenu();
    SetMenu(top, menu);
    Pump();
    GetWindowRect(vertical, &place);
    EXPECT_EQ(place.top, 70) << "below the menu bar";
    EXPECT_EQ(place.bottom, 267);
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(vertical));
    ShowWindow(top, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(vertical));
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(vertical)) << "owned, it goes with the window";
    DestroyMenu(menu);
}

TEST_F(TopLevelScrollBarTest, ClicksOnTheStripsScrollTheTopLevel)
{
    SetBoth();
    struct Case
    {
        int bar;
        int position;
        int along;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {SB_VERT, 0, 5, {"V LINEUP 0", "V ENDSCROLL 0"}},
        {SB_VERT, 0, 195, {"V LINEDOWN 0", "V ENDSCROLL 0"}},
        {SB_VERT, 0, 100, {"V PAGEDOWN 0", "V ENDSCROLL 0"}},
        {SB_VERT, 400, 100, {"V PAGEUP 0", "V ENDSCROLL 0"}},
        {SB_HORZ, 0, 16, {"H LINEUP 0", "H ENDSCROLL 0"}},
        {SB_HORZ, 0, 183, {"H LINEDOWN 0", "H ENDSCROLL 0"}},
        {SB_HORZ, 200, 130, {"H PAGEDOWN 0", "H ENDSCROLL 0"}}, // thumb at 72..127
        {SB_VERT, 0, 208, {}}, // the corner below the vertical bar scrolls nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bar) + " at " + std::to_string(c.along));
        SetRange(c.bar, 599, c.position);
        Pump();
        seen.clear();
        Click(OnBar(c.bar, c.along));
        EXPECT_EQ(seen, c.expected);
    }

    // A thumb drag tracks, then sets the position, as on a child's bar.
    SetRange(SB_VERT, 599, 0);
    Pump();
    seen.clear();
    POINT p = OnBar(SB_VERT, 40); // 23 px into the thumb at 17..72
    T::MoveMouse(p.x, p.y);
    T::PressButton(0);
    T::MoveMouse(p.x, p.y + 55);
    Pump();
    T::MoveMouse(p.x, p.y + 500);
    T::ReleaseButton(0);
    Pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"V THUMBTRACK 198", "V THUMBTRACK 400", "V THUMBPOSITION 400",
                                              "V ENDSCROLL 0"}));
}

TEST_F(TopLevelScrollBarTest, AHeldArrowRepeatsOnTheLayersClock)
{
    Orvel::WinUi::CManualClock clock;
    SetLayerClock(&clock);
    SetBoth();
    POINT arrow = OnBar(SB_HORZ, 195);
    T::MoveMouse(arrow.x, arrow.y);
    T::PressButton(0);
    Pump();
    clock.Advance(199);
    Pump();
    EXPECT_EQ(seen.size(), 1u);
    clock.Advance(1);
    Pump();
    clock.Advance(50);
    Pump();
    T::ReleaseButton(0);
    Pump();
    clock.Advance(200);
    Pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"H LINEDOWN 0", "H LINEDOWN 0", "H LINEDOWN 0", "H ENDSCROLL 0"}));
}

TEST_F(TopLevelScrollBarTest, StripsDrawTheBarsFromTheirState)
{
    SetBoth();
    HWND vertical = StripAt(OnBar(SB_VERT, 100));
    ASSERT_NE(vertical, nullptr);
    auto pixelAt = [&](int y)
    {
        std::uint32_t value = 0;
        EXPECT_TRUE(T::ReadPixel(vertical, 8, y, &value));
        return value;
    };
    const std::uint32_t face = 0xFFF0F0F0u;
    const std::uint32_t thumb = 0xFFCCCCCCu;
    EXPECT_EQ(pixelAt(40), thumb);
    EXPECT_EQ(pixelAt(150), face);
    EXPECT_NE(pixelAt(8), face); // the arrow's glyph
    EXPECT_EQ(pixelAt(208), face); // the corner

    SetRange(SB_VERT, 599, 400); // thumb at 128..183
    Pump();
    EXPECT_EQ(pixelAt(40), face);
    EXPECT_EQ(pixelAt(150), thumb);

    POINT p = OnBar(SB_VERT, 150);
    T::MoveMouse(p.x, p.y);
    T::PressButton(0);
    Pump();
    EXPECT_NE(pixelAt(150), thumb) << "held, the thumb darkens";
    EXPECT_NE(pixelAt(150), face);
    T::ReleaseButton(0);
    Pump();
    EXPECT_EQ(pixelAt(150), thumb);
}

TEST_F(TopLevelScrollBarTest, ShowScrollBarShowsAndHidesWhateverTheRange)
{
    struct Case
    {
        int bar;
        BOOL show;
        SIZE client;
        bool vertical;
        bool horizontal;
    };
    const Case cases[] = {
        {SB_BOTH, TRUE, {200, 200}, true, true},  {SB_HORZ, FALSE, {200, 217}, true, false},
        {SB_VERT, FALSE, {217, 217}, false, false}, {SB_HORZ, TRUE, {217, 200}, false, true},
        {SB_BOTH, FALSE, {217, 217}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bar) + (c.show ? " shown" : " hidden"));
        EXPECT_TRUE(ShowScrollBar(top, c.bar, c.show));
        Pump();
        RECT client{};
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, c.client.cx);
        EXPECT_EQ(client.bottom, c.client.cy);
        EXPECT_EQ(lastSize.cx, c.client.cx);
        EXPECT_EQ(lastSize.cy, c.client.cy);
        EXPECT_EQ(StripAt(OnBar(SB_VERT, 100)) != nullptr, c.vertical);
        EXPECT_EQ(StripAt(OnBar(SB_HORZ, 100)) != nullptr, c.horizontal);
    }
    // A bar's style set directly shows its strip once the frame is told of it.
    SetWindowLongPtrA(top, GWL_STYLE, GetWindowLongPtrA(top, GWL_STYLE) | WS_VSCROLL);
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Pump();
    EXPECT_NE(StripAt(OnBar(SB_VERT, 100)), nullptr);
    EXPECT_FALSE(ShowScrollBar(top, 2, TRUE)) << "no such bar";
    EXPECT_FALSE(ShowScrollBar(nullptr, SB_VERT, TRUE));
}

} // namespace
