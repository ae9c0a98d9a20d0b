/*
 * Checks window painting from invalidation to finished pixels, on a backend that draws to memory.
 * A typical test builds a small window tree, marks areas as out of date, pumps until idle, then
 * reads pixels from the top-level window and the order of WM_PAINT from the recorder's log. The
 * fixture's window classes pass each message to the recorder's handler first; where it returns
 * false, default handling fills with the class brush, so plain windows show one flat colour.
 * Handlers may capture locals of their test, so they must be cleared before those are used again.
 * Tab controls and scrolling are covered at the end.
 */
#include "tests/platform/winui/WindowTestSupport.h"

#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// Pixels read back have opaque alpha on top, then red, green and blue, whereas a COLORREF keeps
// red in the lowest byte. RGB(255, 0, 0) thus reads back as 0xFFFF0000.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;

// Registers a class whose windows log their paints and, with no handler, show the given colour.
// Windows later look the class up by the returned name, which is the caller's own pointer.
const char* BrushClass(const char* name, COLORREF colour)
{
    WNDCLASSEXA description;
    description.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        Recorder& recorder = CurrentRecorder();
        std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
        {
            // The handler is copied under the lock and called after it is released. Handlers
            // create, destroy and update windows, which sends messages back into this procedure,
            // and a std::mutex cannot be locked twice by one thread.
            std::lock_guard<std::mutex> guard(recorder.mutex);
            // Logged before the handler runs, so a paint stands ahead of what it sets off.
            if (m == WM_PAINT)
                recorder.log.push_back(recorder.names[w] + ":PAINT");
            handler = recorder.handler;
        }
        LRESULT result = 0;
        if (handler && handler(w, m, wp, lp, &result))
            return result;
        // Default painting erases with the class brush when asked to, and validates the window.
        // Without that the update area would remain and WM_PAINT would come again and again.
        return DefWindowProcA(w, m, wp, lp);
    };
    description.lpszClassName = name;
    description.hbrBackground = CreateSolidBrush(colour);
    RegisterClassExA(&description);
    return name;
}

class PaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        CurrentRecorder().handler = nullptr;
        // Take returns the log and empties it, so a test sees just what it caused.
        CurrentRecorder().Take();
        red = BrushClass("PaintTestRed", Orvel::WinGdi::RGB(255, 0, 0));
        blue = BrushClass("PaintTestBlue", Orvel::WinGdi::RGB(0, 0, 255));
    }
    void TearDown() override
    {
        // Must come before the windows go: destroying them sends messages, and the handler may
        // refer to locals of a test body that has ended.
        CurrentRecorder().handler = nullptr;
        for (HWND w : made)
            DestroyWindow(w);
    }
    // r holds edges, in the parent's client coordinates for a child: {10, 10, 30, 30} gives a 20
    // by 20 window at (10, 10). Children are not noted in made, since they go with their parent.
    // The name is set after creation, so messages sent during it find none.
    HWND Make(const char* cls, const char* name, DWORD style, HWND parent, RECT r)
    {
        HWND w = CreateWindowExA(0, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                 nullptr, nullptr, nullptr);
        CurrentRecorder().Name(w, name);
        if (parent == nullptr)
            made.push_back(w);
        return w;
    }
    // x and y count from the window's own corner, not the screen's. A failed read fails the test
    // and yields 0.
    std::uint32_t Pixel(HWND top, int x, int y)
    {
        std::uint32_t value = 0;
        EXPECT_TRUE(T::ReadPixel(top, x, y, &value));
        return value;
    }
    // The five seconds are a limit, not a wait: pumping ends as soon as nothing is left to do.
    static void Pump() { T::PumpUntilIdle(LayerNowMs() + 5000); }

    const char* red = nullptr;
    const char* blue = nullptr;
    // Top-level windows for TearDown to destroy. A test that destroys them itself must clear the
    // list.
    std::vector<HWND> made;
};

TEST_F(PaintTest, ParentsPaintFirstWhenIdleAndChildrenAreCompositedIntoTheBackBuffer)
{
    // The window has no WS_CLIPCHILDREN, so its erase covers the child's place too; parent first
    // is what lets the blue survive.
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {100, 100, 200, 180});
    Make(blue, "C", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30});
    PostMessageA(top, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER); // posted work before painting
    Pump();
    EXPECT_EQ(CurrentRecorder().Take(), (std::vector<std::string>{"P:PAINT", "C:PAINT"}));
    EXPECT_EQ(Pixel(top, 0, 0), kRed);
    EXPECT_EQ(Pixel(top, 15, 15), kBlue);
    EXPECT_EQ(Pixel(top, 35, 35), kRed);
    EXPECT_GE(T::GetPresentCount(top), 1);
}

TEST_F(PaintTest, WhatChangesDuringAFrameStillPaintsParentsFirstInTheTreesOrder)
{
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {100, 100, 300, 180});
    HWND a = Make(blue, "A", WS_CHILD | WS_VISIBLE, top, {0, 0, 20, 20});
    HWND b = Make(blue, "B", WS_CHILD | WS_VISIBLE, top, {30, 0, 50, 20});
    HWND c = Make(blue, "C", WS_CHILD | WS_VISIBLE, top, {60, 0, 80, 20});
    HWND d = Make(blue, "D", WS_CHILD | WS_VISIBLE, top, {90, 0, 110, 20});
    Pump();
    // A new child goes to the front: a frame walks P, D, C, B, A.
    ASSERT_EQ(CurrentRecorder().Take(),
              (std::vector<std::string>{"P:PAINT", "D:PAINT", "C:PAINT", "B:PAINT", "A:PAINT"}));
    HWND e = nullptr;
    struct SCase
    {
        const char* what;
        HWND during; // the window whose paint changes the tree
        std::function<void()> change;
        std::vector<std::string> painted;
    };
    // The cases run in order and build on each other: after the first, the front-to-back order is
    // A, D, C, B, which is where the second starts.
    const SCase cases[] = {
        // Only the order changes (nothing is invalidated): A, still to paint, comes next.
        {"A to the front", d, [&] { SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW); },
         {"P:PAINT", "D:PAINT", "A:PAINT", "C:PAINT", "B:PAINT"}},
        // The parent is invalidated again (with its children), B, still to paint, is
        // destroyed and a new child E appears in front.
        {"invalidated, destroyed, created", c,
         [&]
         {
             // C is missing from the second round of paints. This runs inside C's own WM_PAINT,
             // before default handling validates it, so that paint also settles the new
             // invalidation.
             InvalidateRect(top, nullptr, FALSE);
             DestroyWindow(b);
             e = Make(blue, "E", WS_CHILD | WS_VISIBLE, top, {120, 0, 140, 20});
         },
         {"P:PAINT", "A:PAINT", "D:PAINT", "C:PAINT", "P:PAINT", "E:PAINT", "A:PAINT", "D:PAINT"}},
    };
    for (const SCase& item : cases)
    {
        SCOPED_TRACE(item.what);
        // Guards against a further paint of the same window: run again, the second case would
        // destroy B twice and create another E.
        bool once = true;
        CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*)
        {
            if (m == WM_PAINT && w == item.during && once)
            {
                once = false;
                item.change();
            }
            return false;
        };
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        Pump();
        CurrentRecorder().handler = nullptr;
        EXPECT_EQ(CurrentRecorder().Take(), item.painted);
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Pixel(top, 130, 10), kBlue) << "the new child is painted";
}

TEST_F(PaintTest, BeginPaintClipsToTheUpdateRegionAndValidatesIt)
{
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 100, 80});
    Pump();
    CurrentRecorder().handler = [](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        // Asks for the whole window; the DC's clip limits the fill to the 10 by 10 update area, so
        // (25, 25) stays red.
        RECT all{0, 0, 100, 80};
        HBRUSH green = CreateSolidBrush(Orvel::WinGdi::RGB(0, 255, 0));
        FillRect(dc, &all, green);
        DeleteBrush(green);
        EndPaint(w, &paint);
        return true;
    };
    RECT part{10, 10, 20, 20};
    InvalidateRect(top, &part, FALSE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(update, part);
    Pump();
    EXPECT_EQ(Pixel(top, 15, 15), kGreen);
    EXPECT_EQ(Pixel(top, 25, 25), kRed);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    // ValidateRect removes an area before it is painted.
    InvalidateRect(top, nullptr, FALSE);
    ValidateRect(top, nullptr);
    // Clears the earlier paints from the log; an entry after this would come from the area already
    // validated.
    CurrentRecorder().Take();
    Pump();
    EXPECT_TRUE(CurrentRecorder().Take().empty());
}

TEST_F(PaintTest, ClipChildrenKeepsTheParentOffItsChildren)
{
    HWND top = Make(red, "P", WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 100, 80});
    Make(blue, "C", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30});
    Pump();
    CurrentRecorder().handler = [top](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT || w != top)
            return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        // Covers the child's place at 10 to 30 as well. The DC leaves that place out, so (15, 15)
        // keeps the child's blue.
        RECT all{0, 0, 100, 80};
        HBRUSH green = CreateSolidBrush(Orvel::WinGdi::RGB(0, 255, 0));
        FillRect(dc, &all, green);
        DeleteBrush(green);
        EndPaint(w, &paint);
        return true;
    };
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(top, 5, 5), kGreen);
    EXPECT_EQ(Pixel(top, 15, 15), kBlue);
}

// A child moved within a parent that clips its children paints itself at its new place
// (the parent's repaint leaves that place out), whether or not its bits may be copied.
TEST_F(PaintTest, AMovedChildPaintsItselfAtItsNewPlace)
{
    for (const UINT copyBits : {0u, UINT(SWP_NOCOPYBITS)})
    {
        SCOPED_TRACE(copyBits != 0 ? "no copy bits" : "copy bits");
        HWND top = Make(red, "P", WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 120, 80});
        HWND child = Make(blue, "C", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30});
        Pump();
        ASSERT_EQ(Pixel(top, 15, 15), kBlue);
        ASSERT_EQ(Pixel(top, 75, 45), kRed);
        // Drops the first paints, so that a C:PAINT found below must come from the move.
        CurrentRecorder().Take();
        // The 20 by 20 child goes from (10, 10) to (70, 40): (75, 45) turns from parent to child
        // and (15, 15) the other way.
        SetWindowPos(child, nullptr, 70, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | copyBits);
        Pump();
        EXPECT_EQ(Pixel(top, 75, 45), kBlue) << "the child at its new place";
        EXPECT_EQ(Pixel(top, 15, 15), kRed) << "the parent where the child was";
        const auto log = CurrentRecorder().Take();
        // Copied pixels alone would satisfy the colour checks; the log proves that the child
        // painted.
        EXPECT_NE(std::find(log.begin(), log.end(), "C:PAINT"), log.end());
        DestroyWindow(top);
        // The window is gone, so TearDown must not destroy its handle again.
        made.clear();
    }
}

// A child clipped by the sibling in front of it paints the shared part again once that
// sibling no longer covers it, whichever way it stopped covering it.
TEST_F(PaintTest, ClipSiblingsFollowsTheFrontSiblingsMovesHidingAndOrder)
{
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    const char* green = BrushClass("PaintTestGreen", Orvel::WinGdi::RGB(0, 255, 0));
    struct SCase
    {
        const char* name;
        std::function<void(HWND front)> uncover;
    };
    const SCase cases[] = {
        {"moved away", [](HWND f) { SetWindowPos(f, nullptr, 80, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"hidden", [](HWND f) { ShowWindow(f, SW_HIDE); }},
        {"put behind", [](HWND f) { SetWindowPos(f, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }},
        {"style without WS_VISIBLE",
         [](HWND f) { SetWindowLongPtrA(f, GWL_STYLE, GetWindowLongPtrA(f, GWL_STYLE) & ~LONG_PTR(WS_VISIBLE)); }},
        {"destroyed", [](HWND f) { DestroyWindow(f); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND top = Make(red, "P", WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 120, 120});
        // The back window covers 10 to 50 and the front one 30 to 70, so (40, 40) lies in both and
        // (20, 20) in the back one alone. The child created later is the one in front.
        HWND back = Make(blue, "A", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {10, 10, 50, 50});
        HWND front = Make(green, "B", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {30, 30, 70, 70});
        Pump();
        CurrentRecorder().handler = [back](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m != WM_PAINT || w != back)
                return false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(w, &paint);
            RECT all{0, 0, 40, 40};
            HBRUSH white = CreateSolidBrush(Orvel::WinGdi::RGB(255, 255, 255));
            FillRect(dc, &all, white);
            DeleteBrush(white);
            EndPaint(w, &paint);
            return true;
        };
        InvalidateRect(back, nullptr, TRUE);
        Pump();
        EXPECT_EQ(Pixel(top, 20, 20), kWhite);
        EXPECT_EQ(Pixel(top, 40, 40), kGreen) << "the front sibling covers the shared part";
        c.uncover(front);
        // The back window did not change itself. A clip kept from its last paint would still leave
        // out (40, 40) here.
        InvalidateRect(back, nullptr, TRUE);
        Pump();
        EXPECT_EQ(Pixel(top, 40, 40), kWhite);
        CurrentRecorder().handler = nullptr;
        DestroyWindow(top);
        made.clear();
    }
}

// The other way round: a window that comes to lie under a sibling in front of it (or
// whose parent does) is clipped at its new place, whatever moved it there.
TEST_F(PaintTest, ClipSiblingsCoversWhatComesUnderAFrontSiblingAtAnyDepth)
{
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    const char* green = BrushClass("PaintTestGreen", Orvel::WinGdi::RGB(0, 255, 0));
    struct SCase
    {
        const char* name;
        bool nested; // the painting window is a child of the moved one
        std::function<void(HWND back)> cover;
    };
    // The back window starts at 10 to 30, clear of the front one at 50 to 90. Moved, it covers 40
    // to 60; grown, 10 to 60. Either way (55, 55) falls under the front window and (45, 45) does
    // not.
    const SCase cases[] = {
        {"moved under", false, [](HWND b) { SetWindowPos(b, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"grown under", false, [](HWND b) { SetWindowPos(b, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER); }},
        {"parent moved under", true,
         [](HWND b) { SetWindowPos(b, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND top = Make(red, "P", WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 120, 120});
        HWND back = Make(blue, "A", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {10, 10, 30, 30});
        Make(green, "B", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {50, 50, 90, 90});
        // The nested painter fills its parent and has no siblings of its own, so what clips it is
        // the window in front of its parent.
        HWND painter = c.nested ? Make(blue, "G", WS_CHILD | WS_VISIBLE, back, {0, 0, 20, 20}) : back;
        Pump();
        CurrentRecorder().handler = [painter](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m != WM_PAINT || w != painter)
                return false;
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(w, &paint);
            // Larger than the painting window in each case, so the DC's clip and not this
            // rectangle sets the limits.
            RECT all{0, 0, 60, 60};
            HBRUSH white = CreateSolidBrush(Orvel::WinGdi::RGB(255, 255, 255));
            FillRect(dc, &all, white);
            DeleteBrush(white);
            EndPaint(w, &paint);
            return true;
        };
        // Paints once at the old place, where nothing covers the window, so that the paint after
        // the move cannot rely on that clip.
        InvalidateRect(painter, nullptr, TRUE);
        Pump();
        c.cover(back);
        InvalidateRect(painter, nullptr, TRUE);
        Pump();
        EXPECT_EQ(Pixel(top, 45, 45), kWhite);
        EXPECT_EQ(Pixel(top, 55, 55), kGreen) << "the front sibling covers the shared part";
        CurrentRecorder().handler = nullptr;
        DestroyWindow(top);
        made.clear();
    }
}

// What a paint leaves behind in its DC (origin, clip, saved states, colour, a selected
// bitmap) never reaches the next window's paint: each DC starts fresh, over its own
// window, and frame after frame no drawing object is left over.
TEST_F(PaintTest, EachPaintsDCStartsFreshOverItsOwnWindowWhateverTheLastPaintLeft)
{
    namespace G = Orvel::WinGdi;
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 100, 60});
    HWND first = Make(blue, "A", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30});
    HWND second = Make(blue, "B", WS_CHILD | WS_VISIBLE, top, {50, 10, 70, 40});
    Pump();
    // The defaults differ from what a fresh DC must report, so a value that was never read fails
    // the checks.
    struct SSeen
    {
        POINT origin{-1, -1};
        RECT clip{};
        COLORREF text = 1;
        BOOL restored = TRUE;
    };
    std::map<HWND, SSeen> seen;
    HDC screen = GetDC(nullptr);
    HBITMAP stray = G::CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(stray, nullptr);
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT || (w != first && w != second))
            return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        SSeen now;
        G::GetViewportOrgEx(dc, &now.origin);
        G::GetClipBox(dc, &now.clip);
        now.text = G::GetTextColor(dc);
        // Asked before this paint saves anything: success would mean a state left by an earlier
        // paint.
        now.restored = G::RestoreDC(dc, -1);
        seen[w] = now;
        // Larger than both windows (20 by 20 and 20 by 30), so each DC's clip must stop the fill.
        RECT all{0, 0, 40, 40};
        HBRUSH green = CreateSolidBrush(G::RGB(0, 255, 0));
        FillRect(dc, &all, green);
        DeleteBrush(green);
        // Left behind on purpose: none of it is undone before EndPaint.
        G::SaveDC(dc);
        G::SetViewportOrgEx(dc, 5, 7, nullptr);
        G::IntersectClipRect(dc, 0, 0, 1, 1);
        G::SetTextColor(dc, G::RGB(1, 2, 3));
        // A bitmap can be selected into one DC at a time, so one of the two paints takes it.
        if (w == first)
            G::SelectObject(dc, stray);
        EndPaint(w, &paint);
        return true;
    };
    std::size_t objects = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        seen.clear();
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Pump();
        ASSERT_EQ(seen.size(), 2u);
        const std::pair<HWND, RECT> clients[] = {{first, {0, 0, 20, 20}}, {second, {0, 0, 20, 30}}};
        for (const auto& [window, client] : clients)
        {
            const SSeen& now = seen[window];
            EXPECT_EQ(now.origin.x, 0);
            EXPECT_EQ(now.origin.y, 0);
            EXPECT_EQ(now.clip, client);
            EXPECT_EQ(now.text, COLORREF(0));
            EXPECT_FALSE(now.restored) << "no saved state to go back to";
        }
        // Opposite corners: the first window spans 10 to 30, the second 50 to 70 by 10 to 40, ends
        // excluded.
        EXPECT_EQ(Pixel(top, 10, 10), kGreen);
        EXPECT_EQ(Pixel(top, 29, 29), kGreen);
        EXPECT_EQ(Pixel(top, 50, 10), kGreen);
        EXPECT_EQ(Pixel(top, 69, 39), kGreen);
        EXPECT_EQ(Pixel(top, 40, 20), kRed) << "between the two: neither DC reached it";
        EXPECT_EQ(Pixel(top, 55, 45), kRed) << "below the second: its DC ends with its window";
        // The first frame may set up what later ones use; after it, nothing grows.
        if (frame == 1)
            objects = G::GetGdiObjectCount();
        if (frame == 2)
        {
            EXPECT_EQ(G::GetGdiObjectCount(), objects);
        }
    }
    CurrentRecorder().handler = nullptr;
    EXPECT_TRUE(G::DeleteObject(stray)) << "a bitmap left selected stays the painter's";
}

// A DC taken with GetDC while a paint's DC is out is a DC of its own, over its own
// window, and both draw where they should; releasing one twice harms no later paint.
TEST_F(PaintTest, GetDCDuringAPaintGivesASecondDCOverTheOtherWindow)
{
    namespace G = Orvel::WinGdi;
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 100, 60});
    HWND painter = Make(blue, "A", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30});
    HWND other = Make(blue, "B", WS_CHILD | WS_VISIBLE, top, {50, 10, 70, 30});
    Pump();
    HDC paintDC = nullptr;
    HDC otherDC = nullptr;
    CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT || w != painter)
            return false;
        PAINTSTRUCT paint;
        paintDC = BeginPaint(w, &paint);
        // Taken while the paint's DC is still out. The paint's DC is used again after this one is
        // released, so neither the taking nor the release may disturb it.
        otherDC = GetDC(other);
        // Reaches past both windows: unclipped, the green from (10, 10) would run to 50 and hit
        // (40, 15).
        RECT all{0, 0, 40, 40};
        HBRUSH green = CreateSolidBrush(G::RGB(0, 255, 0));
        HBRUSH white = CreateSolidBrush(G::RGB(255, 255, 255));
        FillRect(otherDC, &all, white);
        ReleaseDC(other, otherDC);
        FillRect(paintDC, &all, green);
        DeleteBrush(green);
        DeleteBrush(white);
        EndPaint(w, &paint);
        return true;
    };
    InvalidateRect(painter, nullptr, TRUE);
    Pump();
    CurrentRecorder().handler = nullptr;
    EXPECT_NE(paintDC, nullptr);
    EXPECT_NE(paintDC, otherDC);
    EXPECT_EQ(Pixel(top, 15, 15), kGreen);
    EXPECT_EQ(Pixel(top, 55, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(top, 40, 15), kRed);

    // A DC released twice (a caller's slip) costs no later paint its DC.
    HDC twice = GetDC(other);
    ReleaseDC(other, twice);
    ReleaseDC(other, twice);
    // The white from the other DC is still there; the erase to blue shows that the window gets a
    // working DC again.
    InvalidateRect(other, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(top, 55, 15), kBlue) << "erased with its class brush again";
}

// WM_ERASEBKGND comes inside BeginPaint with the paint's own DC, only when the
// invalidation asked for an erase, and fErase tells the painter whether it was done.
TEST_F(PaintTest, EraseComesWithThePaintsDCWhenAskedAndFEraseTellsWhetherItWasDone)
{
    struct SCase
    {
        const char* name;
        BOOL eraseAsked;
        LRESULT answer; // of the window's WM_ERASEBKGND
        bool erased;
        // What BeginPaint must leave in the paint structure: FALSE just where the erase was asked
        // for and answered with non-zero.
        BOOL fErase;
    };
    const SCase cases[] = {
        {"erase asked and done", TRUE, 1, true, FALSE},
        {"erase asked, left undone", TRUE, 0, true, TRUE},
        {"no erase asked", FALSE, 1, false, TRUE},
    };
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 100, 60});
    HWND child = Make(blue, "C", WS_CHILD | WS_VISIBLE, top, {10, 10, 30, 30});
    Pump();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so null means that the message did not come.
        HDC eraseDC = nullptr;
        HDC paintDC = nullptr;
        PAINTSTRUCT paint{};
        CurrentRecorder().handler = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT* result) {
            if (w != child)
                return false;
            if (m == WM_ERASEBKGND)
            {
                EXPECT_EQ(paintDC, nullptr) << "inside BeginPaint, before it returns";
                eraseDC = reinterpret_cast<HDC>(wp);
                *result = c.answer;
                return true;
            }
            if (m != WM_PAINT)
                return false;
            paintDC = BeginPaint(w, &paint);
            EndPaint(w, &paint);
            return true;
        };
        InvalidateRect(child, nullptr, c.eraseAsked);
        Pump();
        // Cleared here because the handler refers to variables of this loop pass.
        CurrentRecorder().handler = nullptr;
        ASSERT_NE(paintDC, nullptr);
        EXPECT_EQ(eraseDC != nullptr, c.erased);
        if (c.erased)
        {
            EXPECT_EQ(eraseDC, paintDC);
        }
        EXPECT_EQ(paint.fErase, c.fErase);
    }
}

// Invalidating a parent with its children hands each child (and grandchild) its part
// of the area in its own client coordinates, a rectangle or a region of several.
TEST_F(PaintTest, InvalidatingAParentGivesEachDescendantItsPartInItsOwnCoordinates)
{
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 200, 100});
    // A bordered child: its client area starts one pixel in.
    HWND child = Make(blue, "C", WS_CHILD | WS_VISIBLE | WS_BORDER, top, {50, 20, 150, 80});
    HWND grandchild = Make(blue, "G", WS_CHILD | WS_VISIBLE, child, {10, 10, 40, 40});
    struct SCase
    {
        const char* name;
        std::vector<RECT> area;   // top's client coordinates
        std::vector<RECT> inChild; // expected, child's client coordinates
        std::vector<RECT> inGrandchild;
    };
    // The child's client area begins at (51, 21) in the top window and measures 98 by 58; the
    // grandchild's begins at (61, 31). So {60, 30, 70, 40} becomes {9, 9, 19, 19} in the child,
    // and {-1, -1, 9, 9}, cut to {0, 0, 9, 9}, in the grandchild.
    const SCase cases[] = {
        {"rectangle", {{60, 30, 70, 40}}, {{9, 9, 19, 19}}, {{0, 0, 9, 9}}},
        {"rectangle over the edges", {{40, 10, 200, 100}}, {{0, 0, 98, 58}}, {{0, 0, 30, 30}}},
        {"two rectangles", {{60, 30, 70, 40}, {140, 70, 160, 90}}, {{9, 9, 19, 19}, {89, 49, 98, 58}}, {{0, 0, 9, 9}}},
        {"outside the child", {{0, 0, 40, 100}}, {}, {}},
    };
    // The caller must delete the region. No rectangles give an empty region, which stands for no
    // update area at all.
    auto regionOf = [](const std::vector<RECT>& rects) {
        HRGN region = Orvel::WinGdi::CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : rects)
        {
            HRGN part = Orvel::WinGdi::CreateRectRgn(r.left, r.top, r.right, r.bottom);
            Orvel::WinGdi::CombineRgn(region, region, part, Orvel::WinGdi::RGN_OR);
            Orvel::WinGdi::DeleteObject(part);
        }
        return region;
    };
    auto expectUpdate = [&](HWND w, const std::vector<RECT>& rects) {
        HRGN expected = regionOf(rects);
        // GetUpdateRgn fills a region that already exists, so an empty one is made first. FALSE
        // keeps it from erasing.
        HRGN actual = Orvel::WinGdi::CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(w, actual, FALSE);
        EXPECT_TRUE(Orvel::WinGdi::EqualRgn(expected, actual));
        Orvel::WinGdi::DeleteObject(expected);
        Orvel::WinGdi::DeleteObject(actual);
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Paints what the last case left, or the areas would add up. No pump may stand between the
        // invalidation and the checks, as painting empties the regions.
        Pump();
        HRGN area = regionOf(c.area);
        RedrawWindow(top, nullptr, area, RDW_INVALIDATE | RDW_ALLCHILDREN);
        Orvel::WinGdi::DeleteObject(area);
        expectUpdate(child, c.inChild);
        expectUpdate(grandchild, c.inGrandchild);
    }
    // A rectangle given as such goes the same way.
    Pump();
    RECT part{60, 30, 70, 40};
    RedrawWindow(top, &part, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    expectUpdate(child, {{9, 9, 19, 19}});
    expectUpdate(grandchild, {{0, 0, 9, 9}});
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceWithoutAPump)
{
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 50, 50});
    CurrentRecorder().Take();
    // The new window's first paint is still pending here, as nothing has pumped yet.
    int presents = T::GetPresentCount(top);
    UpdateWindow(top);
    EXPECT_EQ(CurrentRecorder().Take(), std::vector<std::string>{"P:PAINT"});
    EXPECT_EQ(Pixel(top, 10, 10), kRed);
    EXPECT_GT(T::GetPresentCount(top), presents);
    // Nothing left to paint afterwards.
    UpdateWindow(top);
    EXPECT_TRUE(CurrentRecorder().Take().empty());
}

// A repaint asked for by the window's own thread is taken by its next fetch; one
// asked for by another thread wakes the window's thread out of its wait. A paint that
// went missing would leave GetMessage waiting until a 10 s timer ends the wait (the
// paint is found then): the test fails on the time taken instead of hanging.
TEST_F(PaintTest, RepaintsAskedForByTheOwnThreadOrAnotherOneAreTakenWithoutAnotherWakeUp)
{
    HWND top = Make(red, "P", WS_VISIBLE, nullptr, {0, 0, 50, 50});
    Pump();
    CurrentRecorder().Take();
    SetTimer(top, 1, 10000, nullptr);
    const auto expectPaint = [] {
        const auto start = std::chrono::steady_clock::now();
        MSG message{};
        GetMessageA(&message, nullptr, 0, 0);
        // Well below the timer's 10 s, so a paint found thanks to the timer fails.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(message.message, UINT(WM_PAINT));
        // The paint validates the window. Undispatched, it would still be pending and satisfy the
        // next wait without a new request.
        DispatchMessageA(&message);
    };

    InvalidateRect(top, nullptr, FALSE);
    expectPaint();

    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // GetMessage is waiting by then, mostly
        InvalidateRect(top, nullptr, FALSE);
    });
    expectPaint();
    other.join();
    KillTimer(top, 1);
    EXPECT_EQ(CurrentRecorder().Take(), (std::vector<std::string>{"P:PAINT", "P:PAINT"}));
}

TEST_F(PaintTest, HiddenWindowsAreNotPaintedAndPrintDrawsChildrenOffset)
{
    // Without WS_VISIBLE on the parent, the child does not show either, though it has the style
    // itself.
    HWND top = Make(red, "P", 0, nullptr, {0, 0, 60, 60});
    HWND child = Make(blue, "C", WS_CHILD | WS_VISIBLE, top, {20, 20, 30, 30});
    Pump();
    EXPECT_TRUE(CurrentRecorder().Take().empty());
    // WM_PRINT with PRF_CHILDREN into a memory DC of our own.
    std::vector<std::uint32_t> pixels(60 * 60, 0);
    // A row takes 240 bytes: 60 pixels of 4 bytes. The bitmap draws straight into the vector,
    // which must outlive it.
    HBITMAP bitmap = Orvel::WinGdi::CreateBitmapOverMemory(60, 60, 240, pixels.data());
    HDC dc = Orvel::WinGdi::CreateCompatibleDC(nullptr);
    Orvel::WinGdi::SelectObject(dc, bitmap);
    SendMessageA(top, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    // The index is y * 60 + x. The top byte is filled in because the check is about colour, not
    // the alpha that drawing leaves.
    EXPECT_EQ(pixels[5 * 60 + 5] | 0xFF000000u, kRed);
    EXPECT_EQ(pixels[25 * 60 + 25] | 0xFF000000u, kBlue);
    EXPECT_EQ(pixels[35 * 60 + 35] | 0xFF000000u, kRed); // the child is 10 × 10
    // The DC goes first, since a bitmap cannot be deleted while selected into one.
    Orvel::WinGdi::DeleteDC(dc);
    Orvel::WinGdi::DeleteObject(bitmap);
    (void)child;
}

// A tab control hosts its pages as children: repainting it leaves the pages' pixels
// alone, and a page that asks for what lies behind it (WM_PRINTCLIENT) gets the
// tab's display area.
TEST_F(PaintTest, ATabControlPaintsAroundItsPagesAndPrintsItsAreaForThem)
{
    // Registers the common control classes, which must be done before the tab control is created.
    InitCommonControls();
    HWND top = Make(red, "P", WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 200, 150});
    HWND tab = CreateWindowExA(0, "SysTabControl32", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200,
                               150, top, nullptr, nullptr, nullptr);
    ASSERT_NE(tab, nullptr);
    Make(blue, "Page", WS_CHILD | WS_VISIBLE, tab, {20, 40, 120, 120});
    Pump();
    // Taken from the tab itself at a point beside the page, which covers 20 to 120 by 40 to 120,
    // so the test does not fix the control's colour.
    const std::uint32_t area = Pixel(top, 150, 130);
    EXPECT_NE(area, kBlue);
    EXPECT_NE(area, kRed) << "the tab paints its display area";
    EXPECT_EQ(Pixel(top, 60, 80), kBlue);

    InvalidateRect(tab, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(top, 60, 80), kBlue) << "the tab's repaint went over its page";
    EXPECT_EQ(Pixel(top, 150, 130), area);

    std::vector<std::uint32_t> pixels(200 * 150, 0);
    HBITMAP bitmap = Orvel::WinGdi::CreateBitmapOverMemory(200, 150, 800, pixels.data());
    HDC dc = Orvel::WinGdi::CreateCompatibleDC(nullptr);
    Orvel::WinGdi::SelectObject(dc, bitmap);
    // The tab prints itself without its pages, so (60, 80), blue on screen, must come out in the
    // area's colour.
    SendMessageA(tab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(pixels[80 * 200 + 60] | 0xFF000000u, area) << "the page's place printed as the display area";
    Orvel::WinGdi::DeleteDC(dc);
    Orvel::WinGdi::DeleteObject(bitmap);
}

} // namespace

namespace
{
using namespace Orvel::Tests::WinUiTest;
namespace T = Orvel::WinUi::Testing;

// Stands outside the fixture, so it picks the memory backend itself and uses a class with no
// recorder.
TEST(ScrollWindowTest, MovesPixelsAndChildrenAndInvalidatesTheUncoveredStrip)
{
    T::UseMemoryBackend();
    // Left half blue, right half red, painted by the window itself.
    WNDCLASSEXA description;
    description.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_PAINT)
            return DefWindowProcA(w, m, wp, lp);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(w, &paint);
        RECT left{0, 0, 50, 40};
        RECT right{50, 0, 100, 40};
        HBRUSH blue = CreateSolidBrush(Orvel::WinGdi::RGB(0, 0, 255));
        HBRUSH red = CreateSolidBrush(Orvel::WinGdi::RGB(255, 0, 0));
        FillRect(dc, &left, blue);
        FillRect(dc, &right, red);
        DeleteBrush(blue);
        DeleteBrush(red);
        EndPaint(w, &paint);
        return 0;
    };
    description.lpszClassName = "ScrollWindowTest";
    RegisterClassExA(&description);
    HWND top = CreateWindowExA(0, "ScrollWindowTest", "", WS_VISIBLE, 0, 0, 100, 40, nullptr, nullptr, nullptr,
                               nullptr);
    // Not visible, so it does not paint over the checked pixels; just its position is of interest.
    HWND child = CreateWindowExA(0, "ScrollWindowTest", "", WS_CHILD, 60, 10, 5, 5, top, nullptr, nullptr, nullptr);
    T::PumpUntilIdle(LayerNowMs() + 5000);
    std::uint32_t pixel = 0;
    ASSERT_TRUE(T::ReadPixel(top, 45, 5, &pixel));
    EXPECT_EQ(pixel, 0xFF0000FFu);

    // Nothing pumps from here on, so the pixels read below were moved by the scroll itself and not
    // painted anew, and the uncovered strip is still in the update area.
    ASSERT_TRUE(ScrollWindow(top, -10, 0, nullptr, nullptr));
    ASSERT_TRUE(T::ReadPixel(top, 45, 5, &pixel));
    EXPECT_EQ(pixel, 0xFFFF0000u); // red from x = 55 moved to 45
    ASSERT_TRUE(T::ReadPixel(top, 35, 5, &pixel));
    EXPECT_EQ(pixel, 0xFF0000FFu);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    // The 10 columns with no pixels to move in from the right.
    EXPECT_EQ(update, (RECT{90, 0, 100, 40}));
    RECT childRect{};
    GetWindowRect(child, &childRect);
    // 60 - 10. GetWindowRect gives screen coordinates, the same as the parent's here because the
    // top window sits at (0, 0).
    EXPECT_EQ(childRect.left, 50);
    DestroyWindow(top);
}

} // namespace
