// The standard scroll bars on the memory backend: clicks on arrows, trough and thumb
// give Win32's message sequences, and the bars are drawn from their state.

#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// Two child panes of 120 x 200 (vertical bar) and 200 x 120 (horizontal bar): each
// bar is 200 px long, range 0..599 with a page of 200, so arrows take 17 px at each
// end, the thumb is 166 * 200 / 600 = 55 px and runs over 111 px for positions 0..400.
class ScrollBarTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        T::UseMemoryBackend();
        CurrentRecorder().handler = [this](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT*)
        {
            if (m == WM_VSCROLL || m == WM_HSCROLL)
            {
                SCROLLINFO info;
                info.fMask = SIF_TRACKPOS;
                GetScrollInfo(w, m == WM_VSCROLL ? SB_VERT : SB_HORZ, &info);
                seen.push_back(Describe(w, m, LOWORD(wp), HIWORD(wp)) + " track " +
                               std::to_string(info.nTrackPos));
            }
            else if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_MOUSEMOVE)
                seen.push_back("mouse");
            return false;
        };
        top = Make("T", WS_VISIBLE, nullptr, 100, 100, 400, 300);
        vertical = Make("V", WS_CHILD | WS_VISIBLE, top, 10, 10, 120, 200);
        horizontal = Make("H", WS_CHILD | WS_VISIBLE, top, 150, 10, 200, 120);
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = 599;
        info.nPage = 200;
        info.nPos = 0;
        SetScrollInfo(vertical, SB_VERT, &info, TRUE);
        SetScrollInfo(horizontal, SB_HORZ, &info, TRUE);
        Pump();
        seen.clear();
    }
    void TearDown() override
    {
        CurrentRecorder().handler = nullptr;
        DestroyWindow(top);
        SetLayerClock(nullptr);
    }
    HWND Make(const char* name, DWORD style, HWND parent, int x, int y, int w, int h)
    {
        HWND window =
            CreateWindowExA(0, RecordingClass(), name, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        CurrentRecorder().Name(window, name);
        return window;
    }
    std::string Describe(HWND w, UINT m, int code, int position)
    {
        static const char* kCodes[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                       "THUMBTRACK", "TOP",      "BOTTOM", "ENDSCROLL"};
        std::string text = w == vertical ? "V " : w == horizontal ? "H " : "? ";
        text += m == WM_VSCROLL ? "VSCROLL " : "HSCROLL ";
        text += code >= 0 && code <= 8 ? kCodes[code] : "?";
        return text + " " + std::to_string(position);
    }
    // Screen point `along` px from the start of the pane's bar, in the middle across it.
    POINT OnBar(HWND pane, int along)
    {
        if (pane == vertical)
            return {100 + 10 + 103 + 8, 100 + 10 + along};
        return {100 + 150 + along, 100 + 10 + 103 + 8};
    }
    void SetPosition(HWND pane, int position)
    {
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = position;
        SetScrollInfo(pane, pane == vertical ? SB_VERT : SB_HORZ, &info, TRUE);
    }
    static void Pump() { T::PumpUntilIdle(LayerNowMs() + 5000); }

    std::vector<std::string> seen;
    HWND top = nullptr;
    HWND vertical = nullptr;
    HWND horizontal = nullptr;
};

TEST_F(ScrollBarTest, ArrowAndTroughClicksSendTheirCodeThenEndScroll)
{
    struct Case
    {
        const char* pane;
        int position;
        int along;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"V", 0, 5, {"V VSCROLL LINEUP 0 track 0", "V VSCROLL ENDSCROLL 0 track 0"}},
        {"V", 0, 195, {"V VSCROLL LINEDOWN 0 track 0", "V VSCROLL ENDSCROLL 0 track 0"}},
        {"V", 0, 100, {"V VSCROLL PAGEDOWN 0 track 0", "V VSCROLL ENDSCROLL 0 track 0"}},
        {"V", 400, 100, {"V VSCROLL PAGEUP 0 track 400", "V VSCROLL ENDSCROLL 0 track 400"}},
        {"V",
         200,
         50,
         {"V VSCROLL PAGEUP 0 track 200", "V VSCROLL ENDSCROLL 0 track 200"}}, // thumb at 72..127
        {"V", 200, 130, {"V VSCROLL PAGEDOWN 0 track 200", "V VSCROLL ENDSCROLL 0 track 200"}},
        {"H", 0, 16, {"H HSCROLL LINEUP 0 track 0", "H HSCROLL ENDSCROLL 0 track 0"}},
        {"H", 0, 183, {"H HSCROLL LINEDOWN 0 track 0", "H HSCROLL ENDSCROLL 0 track 0"}},
        {"H", 0, 90, {"H HSCROLL PAGEDOWN 0 track 0", "H HSCROLL ENDSCROLL 0 track 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pane) + " at " + std::to_string(c.along));
        HWND pane = std::string(c.pane) == "V" ? vertical : horizontal;
        SetPosition(pane, c.position);
        Pump();
        seen.clear();
        POINT p = OnBar(pane, c.along);
        T::MoveMouse(p.x, p.y);
        Pump();
        seen.clear(); // the move over the bar is the window's, as in Win32
        T::PressButton(0);
        T::ReleaseButton(0);
        Pump();
        EXPECT_EQ(seen, c.expected); // no button message reaches the window
    }
}

TEST_F(ScrollBarTest, AHeldArrowOrTroughRepeatsOnTheLayersClock)
{
    Orvel::WinUi::CManualClock clock;
    SetLayerClock(&clock);
    // The pane moves by the codes it gets, as a scrolling window does: 10 a line, a page.
    auto previous = CurrentRecorder().handler;
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result) {
        bool answered = previous(w, m, wp, lp, result);
        if (m == WM_VSCROLL && w == vertical)
        {
            SCROLLINFO info;
            info.fMask = SIF_POS | SIF_PAGE;
            GetScrollInfo(w, SB_VERT, &info);
            int step = LOWORD(wp) == SB_LINEDOWN ? 10 : LOWORD(wp) == SB_PAGEDOWN ? int(info.nPage) : 0;
            info.fMask = SIF_POS;
            info.nPos += step;
            SetScrollInfo(w, SB_VERT, &info, TRUE);
        }
        return answered;
    };
    auto advance = [&](std::uint64_t ms) {
        clock.Advance(ms);
        Pump();
    };
    // The moves over the bar are the window's own; only the scroll codes count here.
    auto scrolls = [&] {
        std::vector<std::string> codes;
        for (const std::string& entry : seen)
            if (entry != "mouse")
                codes.push_back(entry);
        return codes;
    };
    const std::string line = "V VSCROLL LINEDOWN 0 track ";

    // The down arrow: one code at the press, the first repeat 200 ms later, then one
    // each 50 ms; none while the pointer is off the arrow; none after the release.
    POINT arrow = OnBar(vertical, 195);
    T::MoveMouse(arrow.x, arrow.y);
    T::PressButton(0);
    Pump();
    EXPECT_EQ(scrolls().size(), 1u);
    advance(199);
    EXPECT_EQ(scrolls().size(), 1u) << "no repeat before the delay";
    advance(1);
    EXPECT_EQ(scrolls().size(), 2u);
    advance(50);
    advance(50);
    EXPECT_EQ(scrolls().size(), 4u);
    POINT off = OnBar(vertical, 100);
    T::MoveMouse(off.x + 200, off.y);
    advance(50);
    advance(50);
    EXPECT_EQ(scrolls().size(), 4u) << "paused off the arrow";
    T::MoveMouse(arrow.x, arrow.y);
    advance(50);
    EXPECT_EQ(scrolls().size(), 5u) << "resumed back on it";
    T::ReleaseButton(0);
    Pump();
    advance(200);
    advance(200);
    ASSERT_EQ(scrolls().size(), 6u);
    EXPECT_EQ(scrolls().back(), "V VSCROLL ENDSCROLL 0 track 50");
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(scrolls()[i], line + std::to_string(i * 10)) << "each before the pane moves";

    // The trough below the thumb pages until the thumb comes under the pointer. At 50
    // the thumb starts 17 + 111 * 50 / 400 = 30 px down; pressing at 150 pages twice
    // more (to 250, then 450 clamped to 400: the thumb then covers 128..183).
    seen.clear();
    POINT trough = OnBar(vertical, 150);
    T::MoveMouse(trough.x, trough.y);
    T::PressButton(0);
    Pump();
    for (int i = 0; i < 6; ++i)
        advance(200);
    T::ReleaseButton(0);
    Pump();
    EXPECT_EQ(scrolls(), (std::vector<std::string>{"V VSCROLL PAGEDOWN 0 track 50", "V VSCROLL PAGEDOWN 0 track 250",
                                                   "V VSCROLL ENDSCROLL 0 track 400"}))
        << "two pages, then the end of the click";
}

TEST_F(ScrollBarTest, ThumbDragTracksThenSetsThePosition)
{
    POINT p = OnBar(vertical, 40); // 23 px into the thumb at 17..72
    T::MoveMouse(p.x, p.y);
    Pump();
    seen.clear();
    T::PressButton(0);
    T::MoveMouse(p.x + 30, p.y + 55); // across the bar does not matter; 55 of 111 px
    Pump();
    T::MoveMouse(p.x, p.y + 55); // the same position again: no message
    Pump();
    T::MoveMouse(p.x, p.y + 500); // past the end: the last position
    Pump();
    T::MoveMouse(p.x, p.y - 500); // before the start: the first
    Pump();
    T::MoveMouse(p.x, p.y + 111);
    T::ReleaseButton(0);
    Pump();
    const std::vector<std::string> expected = {
        "V VSCROLL THUMBTRACK 198 track 198",    "V VSCROLL THUMBTRACK 400 track 400",
        "V VSCROLL THUMBTRACK 0 track 0",        "V VSCROLL THUMBTRACK 400 track 400",
        "V VSCROLL THUMBPOSITION 400 track 400", "V VSCROLL ENDSCROLL 0 track 400"};
    EXPECT_EQ(seen, expected);

    // The bar's position is the window's to set; after the drag the pointer is the window's again.
    SCROLLINFO info;
    info.fMask = SIF_POS;
    GetScrollInfo(vertical, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 0);
    seen.clear();
    T::MoveMouse(p.x - 50, p.y);
    Pump();
    EXPECT_EQ(seen, std::vector<std::string>{"mouse"});
}

TEST_F(ScrollBarTest, BarsAreDrawnFromTheirState)
{
    // Back-buffer pixels: the vertical bar's strip is at x 113..130 of the top-level.
    auto pixelAt = [&](int along)
    {
        std::uint32_t value = 0;
        EXPECT_TRUE(T::ReadPixel(top, 10 + 103 + 8, 10 + along, &value));
        return value;
    };
    const std::uint32_t face = 0xFFF0F0F0u;
    const std::uint32_t thumb = 0xFFCCCCCCu;
    EXPECT_EQ(pixelAt(40), thumb);
    EXPECT_EQ(pixelAt(150), face);
    EXPECT_NE(pixelAt(8), face); // the arrow's glyph

    SetPosition(vertical, 400); // thumb at 128..183
    Pump();
    EXPECT_EQ(pixelAt(40), face);
    EXPECT_EQ(pixelAt(150), thumb);

    // Pressed, the thumb darkens until it is let go.
    POINT p = OnBar(vertical, 150);
    T::MoveMouse(p.x, p.y);
    T::PressButton(0);
    Pump();
    EXPECT_NE(pixelAt(150), thumb);
    EXPECT_NE(pixelAt(150), face);
    T::ReleaseButton(0);
    Pump();
    EXPECT_EQ(pixelAt(150), thumb);

    // A parent repaint over the strip alone draws the bar again.
    std::uint32_t before = pixelAt(150);
    RECT strip{113, 10, 130, 210};
    HDC dc = GetDC(top);
    HBRUSH red = CreateSolidBrush(Orvel::WinGdi::RGB(255, 0, 0));
    FillRect(dc, &strip, red);
    ReleaseDC(top, dc);
    DeleteBrush(red);
    EXPECT_NE(pixelAt(150), before);
    RedrawWindow(top, &strip, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    Pump();
    EXPECT_EQ(pixelAt(150), before);
}

} // namespace
