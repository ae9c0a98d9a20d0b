// The light-widget host on the memory backend: mouse, wheel and touch input routed to
// the light widget under the point with capture, hover and focus kept by the host,
// drag and drop carried between the host's one source and target and its light
// widgets, and widgets that leave or die while the host still points at them.

#include "DragDropFixtures.h"
#include "LightWidgetFixtures.h"
#include "NativeWidgetFixtures.h"

#include "graphics/Cursor.h"
#include "gui/core/LightWidgetAdapter.h"
#include "gui/core/LightWidgetAdapterDragDrop.h"
#include "gui/core/LightWidgetRouting.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/win32/DragDropHelper.h"
#include "gui/win32/WindowHelpers.h"
#include "platform/winui/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace
{
using namespace LightWidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using DragDropTests::CMemoryClipboard;
using DragDropTests::CTestMouseEvent;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

// Fixture for the tests below. SetUp builds a real window at screen (100, 100), a host inside it
// and the root box R with A and B. Tests then drive screen input through the memory backend, or
// call the host's input manager directly, and compare the log with an exact list of entries.
// Entries carry coordinates local to the box that wrote them, so a client point (20, 20) shows as
// 10,10 on A and as -80,10 on B.
class LightWidgetHostTest : public ::testing::Test
{
public:
    // The order matters: the host needs the window's adapter as its parent, and the children are
    // added after the host exists. The log is cleared last, so a test starts without the entries
    // that the setup itself causes.
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        window.SetSize({400, 300});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(HWND(nullptr)));
        nativeParent = GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(nativeParent, nullptr);
        root.graphics.transparent = true;
        host = std::make_unique<CLightWidgetAdapter>(&root, false);
        ASSERT_TRUE(host->Create(*nativeParent));
        a.SetAcceptFocus(true);
        root.AddChild(&a, 0, nullptr);
        root.AddChild(&b, 0, nullptr);
        log.clear();
    }
    // The children leave while the host and its input manager are still alive, so anything the
    // manager holds about A or B can be dropped before the manager goes.
    void TearDown() override
    {
        root.RemoveAllChildren();
        host.reset();
    }
    // The argument is a time on the layer's clock, two seconds ahead of now, not a duration.
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    // Screen point of a client point of the host (placed at the window's origin).
    static void MoveTo(int x, int y)
    {
        Testing::MoveMouse(100 + x, 100 + y);
        Pump();
    }
    CLightWidgetAdapter::CInputManager& Manager() { return host->GetInputManager(); }
    // The log without the paints that pumping brings.
    Log Input() const
    {
        Log input;
        // A rfind that may match at position 0 only is a "starts with" test. Paint entries are
        // dropped because their number depends on how often the pump repaints, while the input
        // entries must match exactly.
        for (const std::string& entry : log)
            if (entry.rfind("draw ", 0) != 0)
                input.push_back(entry);
        return input;
    }

    // Declared before the boxes that keep its address, so it is destroyed after them and a box can
    // still write to it while it goes.
    Log log;
    WidgetTests::CHostWindow window;
    CWidgetBase* nativeParent = nullptr;
    CBox root{"R", &log, {0, 0, 300, 200}};
    CBox a{"A", &log, {10, 10, 50, 50}};
    CBox b{"B", &log, {100, 10, 50, 50}};
    // Declared last and so destroyed first, before the boxes and the window it refers to. TearDown
    // normally has reset it by then.
    std::unique_ptr<CLightWidgetAdapter> host;
};

// Size travels both ways: a change on the root box resizes the host, and a change on the host
// resizes the root box.
TEST_F(LightWidgetHostTest, TheHostFollowsItsContentsSize)
{
    EXPECT_EQ(host->GetSize(), (C2DSize{300, 200}));
    root.SetSize({250, 150});
    EXPECT_EQ(host->GetSize(), (C2DSize{250, 150}));
    host->SetSize({200, 120});
    EXPECT_EQ(root.GetSize(), (C2DSize{200, 120})) << "a native size change reaches the content";
}

TEST_F(LightWidgetHostTest, TheHostPaintsTheTreeAndRepaintsWhatALightWidgetInvalidates)
{
    // Reads one pixel of the native window and masks off the alpha byte, leaving red, green and
    // blue for the comparison.
    auto pixel = [this](int x, int y)
    {
        std::uint32_t argb = 0;
        Testing::ReadPixel(window.GetHandle(), x, y, &argb);
        return argb & 0xFFFFFF;
    };
    // R gets 100 in each channel, which is 0x64, so bare root reads as 0x646464. A keeps the
    // colour a box starts with, 0xC82828. The sampled points lie on A (x 10 to 59), on B (x 100 to
    // 149) and in the gap between them at x 80.
    root.graphics.red = 100, root.graphics.green = 100, root.graphics.blue = 100;
    b.graphics.red = 0, b.graphics.green = 0, b.graphics.blue = 255;
    root.Invalidate();
    Pump();
    EXPECT_EQ(pixel(20, 20), 0xC82828u);
    EXPECT_EQ(pixel(120, 20), 0x0000FFu);
    EXPECT_EQ(pixel(80, 20), 0x646464u);

    b.graphics.red = 0, b.graphics.green = 255, b.graphics.blue = 0;
    // The rectangle is in B's own coordinates and covers the whole 50 x 50 box. No Invalidate is
    // called on the widget here, so the repaint has to come from the graphics' notification.
    b.graphics.invalidate.Notify({0, 0, 50, 50});
    Pump();
    EXPECT_EQ(pixel(120, 20), 0x00FF00u) << "the graphics' own invalidation reached the native window";
    // Hiding B must by itself repaint the area it covered: the same pixel goes back to the root's
    // grey.
    b.SetVisible(false);
    Pump();
    EXPECT_EQ(pixel(120, 20), 0x646464u);
}

TEST_F(LightWidgetHostTest, HitTestingTakesTheFrontMostSensitiveWidgetAndOnlyLeftAndTopEdges)
{
    // O overlaps A from (40, 40) to (59, 59). It is added later with no sibling named, which puts
    // it in front, so (45, 45) finds O and not A.
    CBox over("O", &log, {40, 40, 40, 40});
    root.AddChild(&over, 0, nullptr);
    CBox disabledParent("D", &log, {100, 100, 50, 50}), insensitive("I", &log, {0, 0, 10, 10});
    disabledParent.AddChild(&insensitive, 0, nullptr);
    insensitive.SetMouseSensitive(false);
    disabledParent.SetEnabled(false);
    CBox under("U", &log, {100, 100, 20, 20});
    root.AddChild(&under, 0, &b);
    root.AddChild(&disabledParent, 0, nullptr);
    a.graphics.holeWidth = 5; // the first five columns of A are not A's content
    struct SCase
    {
        C2DPoint point;
        const char* expected;
    };
    // Left and top edges belong to a box, right and bottom edges do not. A starts at x 10 and is
    // 50 wide, so x 59 is A and x 60 is R; B ends the same way between y 59 and 60. The hole moves
    // A's first hit from x 10 to x 15.
    const SCase cases[] = {
        {{45, 45}, "O"},  {{10, 10}, "R"},  {{15, 10}, "A"},   {{59, 30}, "A"},   {{60, 30}, "R"},
        {{120, 59}, "B"}, {{120, 60}, "R"}, {{105, 105}, "U"}, {{299, 199}, "R"},
    };
    const std::map<ILightWidget*, std::string> names{
        {&root, "R"},           {&a, "A"},          {&b, "B"}, {&over, "O"}, {&under, "U"},
        {&disabledParent, "D"}, {&insensitive, "I"}};
    for (const SCase& test : cases)
    {
        ILightWidget* found = MouseHitTest(root, test.point);
        // An ASSERT, since names.at() below would throw on a null key.
        ASSERT_NE(found, nullptr) << PointText(test.point);
        EXPECT_EQ(names.at(found), test.expected) << PointText(test.point);
    }
    root.RemoveChild(&over);
    root.RemoveChild(&under);
    root.RemoveChild(&disabledParent);
    disabledParent.RemoveAllChildren();
}

// Calls the host's mouse target directly, without the message pump, so each case shows the routing
// of a single operation. The rules differ: some operations follow the point, others the capture
// holder.
TEST_F(LightWidgetHostTest, EachMouseOperationGoesWhereItsRuleSends)
{
    // With R insensitive, a point outside A and B hits no widget at all, which the "press on
    // nothing" case needs. Otherwise R would be found there.
    root.SetMouseSensitive(false);
    IMouseTarget& target = host->GetMouseTarget();
    using Op = std::function<void(IMouseTarget&, CTestMouseEvent&)>;
    struct SCase
    {
        const char* name;
        // True gives B the capture while the event stays over A, so the logged letter tells which
        // rule was used: "A ... 10,10" for the point, "B ... -80,10" for the holder.
        bool captureOnB;
        Op op;
        Log expected;
        // Whether B holds the capture after the operation. In the table a button release gives it
        // up, while clicks, double clicks and hover leave it alone.
        bool captureAfter;
    };
    const SCase cases[] = {
        {"clicks are the host's own",
         true,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnLeftClick(e); },
         {},
         true},
        {"left double: under the point",
         true,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnLeftDoubleClick(e); },
         {"A double 10,10"},
         true},
        {"right double: the capture holder",
         true,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnRightDoubleClick(e); },
         {"B right double -80,10"},
         true},
        {"right double without capture: under the point",
         false,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnRightDoubleClick(e); },
         {"A right double 10,10"},
         false},
        {"hover: under the point",
         true,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnMouseHover(e); },
         {"A hover 10,10"},
         true},
        {"release: the holder, with its click",
         true,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnLeftButtonUp(e); },
         {"B up -80,10", "B click -80,10"},
         false},
        {"release without capture: under the point, no click",
         false,
         [](IMouseTarget& t, CTestMouseEvent& e) { t.OnRightButtonUp(e); },
         {"A right up 10,10"},
         false},
        {"press on nothing releases the capture",
         true,
         [](IMouseTarget& t, CTestMouseEvent& e)
         {
             // Moves the event off both boxes, to a place where the insensitive root is not found
             // either.
             e.position = {250, 150};
             t.OnLeftButtonDown(e);
         },
         {},
         false},
        {"drag without capture is not taken",
         false,
         [](IMouseTarget& t, CTestMouseEvent& e) { EXPECT_FALSE(t.OnMouseDrag(e)); },
         {},
         false},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Set anew for each case, since the one before may have released the capture. The log is
        // cleared afterwards, so nothing written by the change itself counts.
        Manager().SetMouseCapture(test.captureOnB ? &b : nullptr);
        log.clear();
        CTestMouseEvent event({20, 20});
        test.op(target, event);
        EXPECT_EQ(Input(), test.expected);
        EXPECT_EQ(Manager().GetMouseCapture() == &b, test.captureAfter);
    }
}

// The press gives A the capture, so the release over B still goes to A and makes A's click, at 120
// - 10 = 110. B logs nothing, not even an enter, although the mouse ends on it.
TEST_F(LightWidgetHostTest, PressOnOneWidgetAndReleaseOnAnotherClicksTheFirst)
{
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    EXPECT_EQ(Manager().GetMouseCapture(), &a);
    EXPECT_EQ(Manager().GetFocus(), &a) << "a widget that accepts the focus takes it on press";
    MoveTo(120, 20);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_EQ(Manager().GetMouseCapture(), nullptr);
    // The order is part of the check: focus is gained before the button-down is delivered, and the
    // leave comes before the first captured move outside A.
    EXPECT_EQ(Input(), (Log{"A enter 10,10", "A move 10,10", "A focus gained", "A down 10,10", "A leave",
                            "A move 110,10", "A drag 110,10", "A up 110,10", "A click 110,10"}));
}

TEST_F(LightWidgetHostTest, TheCaptureHolderLeavesOnceAndIsEnteredAgainOnItsWayBack)
{
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    log.clear();
    // Two moves outside, but one leave. The captured moves are still reported relative to A: 200 -
    // 10 = 190 and 100 - 10 = 90.
    MoveTo(200, 100);
    MoveTo(210, 100);
    MoveTo(30, 30);
    Testing::ReleaseButton(0);
    Pump();
    // On the way back in, the enter stands where the move was, directly followed by the drag.
    EXPECT_EQ(Input(), (Log{"A leave", "A move 190,90", "A drag 190,90", "A move 200,90", "A drag 200,90",
                            "A enter 20,20", "A drag 20,20", "A up 20,20", "A click 20,20"}));
    EXPECT_TRUE(a.IsMouseOver());
}

TEST_F(LightWidgetHostTest, ACaptureHolderThatLeavesTheTreeOnMouseLeaveGetsNothingMore)
{
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    // The callback takes A out of the tree in the middle of the host's handling of a mouse move.
    // The host must look at its capture again after the leave, since the holder may be gone by
    // then.
    a.mouse.onLeave = [this] { root.RemoveChild(&a); };
    log.clear();
    MoveTo(200, 100);
    EXPECT_EQ(Input(), (Log{"A leave", "A focus lost"})) << "no move after the leave";
    EXPECT_EQ(Manager().GetMouseCapture(), nullptr);
    // The button is still down in the backend although the capture is gone. Releasing it must
    // reach no widget and leaves the button up.
    Testing::ReleaseButton(0);
    Pump();
    // Cleared so that no later leave of A runs the removal again.
    a.mouse.onLeave = nullptr;
}

TEST_F(LightWidgetHostTest, TheWheelGoesToTheFocusWhereverTheMouseIs)
{
    // The click on A gives it the focus; the mouse then goes to B. The wheel turn must reach A
    // although B is the hovered widget, and B must log nothing.
    MoveTo(20, 20);
    Testing::PressButton(0);
    Testing::ReleaseButton(0);
    Pump();
    MoveTo(120, 20);
    log.clear();
    Testing::Wheel(-1);
    Pump();
    EXPECT_EQ(Input(), (Log{"A wheel -1"}));
    EXPECT_TRUE(b.IsMouseOver());
}

TEST_F(LightWidgetHostTest, KeysGoToTheFocusAndTheHostLosingTheFocusDropsIt)
{
    a.keys.takesKeys = true;
    Testing::KeyDown(VK_SPACE);
    Pump();
    EXPECT_EQ(Input(), Log{}) << "no light widget has the focus";
    MoveTo(20, 20);
    // The button is deliberately left down: A then holds both the focus and the capture, and
    // losing the native focus further below has to drop both.
    Testing::PressButton(0);
    Pump();
    log.clear();
    Testing::KeyDown(VK_SPACE);
    Testing::KeyUp(VK_SPACE);
    Pump();
    const Log keys = Input();
    // An ASSERT because front() on an empty log would be undefined. Only the first entry's
    // beginning is compared, not the number or form of the key entries.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().rfind("A key ", 0), 0u);

    // A native sibling of the host, placed at (350, 250), beyond the host's 300 x 200 area. Giving
    // it the focus takes the native focus from the host.
    WidgetTests::CFaceWidget other;
    other.SetPosition({350, 250});
    other.SetSize({20, 20});
    ASSERT_TRUE(other.Create(*nativeParent));
    log.clear();
    other.SetFocus(true);
    Pump();
    EXPECT_EQ(Input(), Log{"A focus lost"});
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    EXPECT_EQ(Manager().GetMouseCapture(), nullptr);
    Testing::ReleaseButton(0);
    Pump();
}

TEST_F(LightWidgetHostTest, StateFollowsEnabledHoverAndFocus)
{
    MoveTo(20, 20);
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateMouseOver);
    Testing::PressButton(0);
    Testing::ReleaseButton(0);
    Pump();
    // (250, 150) is bare root, so A is no longer hovered and its focus shows in the state.
    MoveTo(250, 150);
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateFocused);
    // A is now hovered and focused at once. Disabled comes before both, and after enabling again
    // hover comes before focus; the "A focus lost" expected further down shows that A still had
    // the focus then.
    MoveTo(20, 20);
    a.SetEnabled(false);
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateDisabled);
    a.SetEnabled(true);
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateMouseOver);

    // Clearing the content takes the focus away before the children go.
    log.clear();
    host->ClearContent();
    EXPECT_EQ(Input(), (Log{"A focus lost"}));
    EXPECT_EQ(root.GetChildCount(), 0u);
}

// B asks for the focus when the mouse enters it. It gets it if the native widget that has the
// focus yields, and must not get it if that widget keeps the focus.
TEST_F(LightWidgetHostTest, AutoFocusOnEnterYieldsToAFocusedWidgetThatKeepsTheFocus)
{
    WidgetTests::CFaceWidget holder;
    holder.SetPosition({350, 250});
    holder.SetSize({20, 20});
    ASSERT_TRUE(holder.Create(*nativeParent));
    b.SetAutoFocus(true);
    for (bool yields : {false, true})
    {
        SCOPED_TRACE(yields ? "yields" : "keeps");
        // Leaves B before each pass, so that the move to (120, 20) is a new enter. Without it the
        // second pass would start with the mouse already on B.
        MoveTo(250, 150);
        SetActiveWindow(window.GetHandle());
        holder.SetYieldsFocus(yields);
        holder.SetFocus(true);
        Pump();
        // Makes sure the holder really has the native focus; otherwise the check below would say
        // nothing about yielding.
        ASSERT_EQ(GetFocus(), holder.GetNativeHandle());
        MoveTo(120, 20);
        EXPECT_EQ(Manager().GetFocus() == &b, yields);
    }
}

TEST_F(LightWidgetHostTest, LosingTheNativeWindowTakesTheFocusAndForgetsTheHoveredWidget)
{
    CCursor cursor(nullptr);
    b.SetCursor(&cursor);
    // Focus and hover are given to different widgets, A and B, so that losing the native window
    // has to clean up both roles separately.
    a.SetFocus(true);
    MoveTo(120, 20);
    ASSERT_NE(host->GetCursor(), nullptr) << "the host shows the hovered widget's cursor";
    log.clear();
    // Only the native side goes: the host object and its manager live on and are asked for their
    // state below.
    host->DestroyNative();
    Pump();
    EXPECT_EQ(Input(), Log{"A focus lost"});
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    // The cursor came from the hovered B, so a null cursor shows that the host no longer points at
    // B.
    EXPECT_EQ(host->GetCursor(), nullptr);
}

// Each finger stays with the widget it went down on. Finger 1 ends over bare root and is still
// A's, at 200 - 10 = 190; finger 2 ends over A and is still B's, at 30 - 100 = -70. The focus goes
// with the latest touch-down, from A to B.
TEST_F(LightWidgetHostTest, TwoTouchesRouteIndependently)
{
    Testing::EnablePointerApi(true);
    ASSERT_TRUE(Testing::TouchDown(1, 100 + 20, 100 + 20));
    ASSERT_TRUE(Testing::TouchDown(2, 100 + 120, 100 + 20));
    Pump();
    ASSERT_TRUE(Testing::TouchMove(1, 100 + 200, 100 + 150));
    ASSERT_TRUE(Testing::TouchMove(2, 100 + 30, 100 + 30));
    ASSERT_TRUE(Testing::TouchUp(2, 100 + 30, 100 + 30));
    Pump();
    ASSERT_TRUE(Testing::TouchUp(1, 100 + 200, 100 + 150));
    Pump();
    Testing::EnablePointerApi(false);
    EXPECT_EQ(Input(), (Log{"A focus gained", "A touch down #1 10,10", "A focus lost", "B focus gained",
                            "B touch down #2 20,10", "A touch move #1 190,140", "B touch move #2 -70,20",
                            "B touch up #2 -70,20", "A touch up #1 190,140"}));
    // Each touch-up has to release its own capture, whatever the order: finger 2 goes up before
    // finger 1.
    EXPECT_EQ(Manager().GetTouchCaptureCount(), 0u);
}

TEST_F(LightWidgetHostTest, AWidgetThatTakesNoTouchGetsOneFingerAsTheMouse)
{
    // A now refuses touch, so the finger on it is turned into mouse events. They begin with an
    // enter and end with a leave, as a finger that is lifted no longer hovers.
    a.mouse.takesTouch = false;
    Testing::EnablePointerApi(true);
    Testing::TouchDown(1, 100 + 20, 100 + 20);
    // Finger 2 goes down on A as well while finger 1 already acts as the mouse. Neither its down
    // nor its up appears in the expected log.
    Testing::TouchDown(2, 100 + 30, 100 + 30);
    Testing::TouchMove(1, 100 + 25, 100 + 20);
    Testing::TouchUp(2, 100 + 30, 100 + 30);
    Testing::TouchUp(1, 100 + 25, 100 + 20);
    Pump();
    Testing::EnablePointerApi(false);
    EXPECT_EQ(Input(), (Log{"A enter 10,10", "A focus gained", "A down 10,10", "A move 15,10", "A drag 15,10",
                            "A up 15,10", "A click 15,10", "A leave"}))
        << "the second finger on the same widget is ignored";
}

// Message times come from the layer's clock, so holds and double taps are measured on
// the pointer messages themselves.
TEST_F(LightWidgetHostTest, PointerMessagesHoldAndDoubleTapAsTheMouse)
{
    struct SCase
    {
        const char* name;
        std::uint64_t held;      // between the touch-down and the release
        std::uint64_t secondTap; // 0: one tap only; else the wait before a second tap
        Log expected;
    };
    // A press held for 500 becomes a right click, and no left down is logged before it. With 50
    // per tap and a wait of 100, the second touch-down comes 150 after the first and is logged as
    // a double, without a down or a click of its own.
    const SCase cases[] = {
        {"held for the hold time",
         500,
         0,
         {"A enter 10,10", "A focus gained", "A right down 10,10", "A right up 10,10", "A right click 10,10",
          "A leave"}},
        {"a double tap",
         50,
         100,
         {"A enter 10,10", "A focus gained", "A down 10,10", "A up 10,10", "A click 10,10", "A leave",
          "A enter 10,10", "A double 10,10", "A up 10,10", "A leave"}},
    };
    a.mouse.takesTouch = false;
    CManualClock clock;
    // The layer uses this clock until it is set back. The clock is a local, so the reset at the
    // end of the test has to happen before it goes out of scope.
    SetLayerClock(&clock);
    for (const SCase& c : cases)
    {
        clock.Advance(1000); // far from the previous case's taps
        Testing::EnablePointerApi(true);
        const auto tap = [&]
        {
            Testing::TouchDown(1, 100 + 20, 100 + 20);
            Pump();
            // Time moves between the two messages, after the touch-down has been handled, so the
            // held time is exact and needs no real waiting.
            clock.Advance(c.held);
            Testing::TouchUp(1, 100 + 20, 100 + 20);
            Pump();
        };
        tap();
        if (c.secondTap != 0)
        {
            clock.Advance(c.secondTap);
            tap();
        }
        Testing::EnablePointerApi(false);
        EXPECT_EQ(Input(), c.expected) << c.name;
        // Takes the focus from A so that the next case logs "A focus gained" again; the clear then
        // removes the entry this causes.
        a.SetFocus(false);
        log.clear();
    }
    SetLayerClock(nullptr);
}

// The roles a light widget can hold in its host when it dies.
TEST_F(LightWidgetHostTest, ADestroyedWidgetLeavesNoPointerBehindInAnyRole)
{
    // A role is described by how a widget comes to hold it and how the host shows that somebody
    // does. The same removal and the same later input are then run for each role.
    struct SCase
    {
        const char* role;
        std::function<void(LightWidgetHostTest&, CBox&)> take;
        std::function<bool(LightWidgetHostTest&)> holds;
    };
    const SCase cases[] = {
        {"focus", [](LightWidgetHostTest&, CBox& w) { w.SetFocus(true); },
         [](LightWidgetHostTest& t) { return t.Manager().GetFocus() != nullptr; }},
        {"capture",
         [](LightWidgetHostTest&, CBox&)
         {
             MoveTo(210, 110);
             Testing::PressButton(0);
             Pump();
         },
         [](LightWidgetHostTest& t) { return t.Manager().GetMouseCapture() != nullptr; }},
        {"hovered", [](LightWidgetHostTest&, CBox&) { MoveTo(210, 110); },
         [](LightWidgetHostTest& t) { return t.host->GetCursor() != nullptr; }},
        {"touch",
         [](LightWidgetHostTest&, CBox&)
         {
             Testing::EnablePointerApi(true);
             Testing::TouchDown(7, 100 + 210, 100 + 110);
             Pump();
         },
         [](LightWidgetHostTest& t) { return t.Manager().GetTouchCaptureCount() != 0; }},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.role);
        // The doomed widget's child is the one that takes the role: the whole subtree
        // is forgotten when its top goes.
        auto* doomed = new CBox("X", nullptr, {200, 100, 60, 60});
        // Y sits at X's top left corner and covers client x 200 to 239 and y 100 to 139, so the
        // point (210, 110) used by the roles hits Y, not X.
        auto* inner = new CBox("Y", nullptr, {0, 0, 40, 40});
        CCursor cursor(nullptr);
        inner->SetCursor(&cursor);
        doomed->AddChild(inner, 1, nullptr);
        root.AddChild(doomed, 1, nullptr);
        test.take(*this, *inner);
        EXPECT_TRUE(test.holds(*this));
        // The removal and the delete are two steps: RemoveChild detaches X without destroying it,
        // so the delete afterwards is this test's to do.
        root.RemoveChild(doomed);
        delete doomed;
        EXPECT_FALSE(test.holds(*this));
        // Input after the death reaches nobody who is gone (ASan would see it).
        MoveTo(215, 115);
        // The same input follows every role, whether or not a button or finger is down. The touch
        // results are not checked, as finger 7 is down in the touch case alone.
        Testing::ReleaseButton(0);
        Testing::Wheel(1);
        Testing::TouchMove(7, 100 + 215, 100 + 115);
        Testing::TouchUp(7, 100 + 215, 100 + 115);
        Pump();
        Testing::EnablePointerApi(false);
    }
}

// Unlike the test above, nothing removes the widget first: the destructor has to take it out of
// the parent's list and out of the focus. Two children remain, A and B.
TEST_F(LightWidgetHostTest, AWidgetDeletedWhileAttachedLeavesItsParentsListAndTheFocus)
{
    auto* doomed = new CBox("X", nullptr, {200, 100, 60, 60});
    root.AddChild(doomed, 0, nullptr);
    doomed->SetFocus(true);
    ASSERT_EQ(Manager().GetFocus(), doomed);
    delete doomed;
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 2u);
}

TEST_F(LightWidgetHostTest, DropTargetsSwitchLeaveBeforeEnterWithOneHitTestPerPoint)
{
    Log ddLog;
    DragDropTests::CLoggingTarget targetA("A", ddLog), targetB("B", ddLog);
    a.AddDropTarget(&targetA);
    b.AddDropTarget(&targetB);
    CLightWidgetAdapterDropTarget* target = Manager().GetDropTarget();
    ASSERT_NE(target, nullptr);
    CMemoryClipboard data;

    // Counting starts here, so searches made while registering the targets do not matter. Four
    // calls at one point then cost two searches.
    const int hitsBefore = targetA.hitTests;
    target->HitTest({20, 20});
    target->DragEnter(data, CTestMouseEvent({20, 20}), 7);
    target->DragOver(data, CTestMouseEvent({20, 20}), 7);
    target->DragOver(data, CTestMouseEvent({20, 20}), 7);
    EXPECT_EQ(targetA.hitTests - hitsBefore, 2)
        << "the enter searches; the two overs at its point use the cache";
    // (110, 20) is on B, so this over becomes A's leave followed by B's enter at 10,10, with no
    // over for either. The next one goes back to A the same way.
    target->DragOver(data, CTestMouseEvent({110, 20}), 7);
    target->DragOver(data, CTestMouseEvent({20, 30}), 7);
    // (120, 20) lies on B, but the last over was on A, so A gets the drop, at 120 - 10 = 110. A
    // drop does no switching of its own.
    EXPECT_EQ(target->Drop(data, CTestMouseEvent({120, 20}), 7), kDragDropCopy)
        << "the drop goes to the target of the last move";
    EXPECT_EQ(ddLog, (Log{"A enter 10,10", "A over 10,10", "A over 10,10", "A leave", "B enter 10,10",
                          "B leave", "A enter 10,20", "A drop 110,10"}));
    // The targets are locals while A and B belong to the fixture, so they must be unregistered
    // before the test ends.
    a.RemoveDropTarget(&targetA);
    b.RemoveDropTarget(&targetB);
}

TEST_F(LightWidgetHostTest, DropTypesAreCountedAcrossWidgets)
{
    Log ddLog;
    DragDropTests::CLoggingTarget targetA("A", ddLog), targetB("B", ddLog);
    a.AddDropTarget(&targetA);
    b.AddDropTarget(&targetB);
    // Asks the manager for its target on each call, because that target is gone once the last
    // registration is. The iterator is built for the caller, who deletes it.
    auto types = [&]
    {
        std::vector<std::string> names;
        if (CLightWidgetAdapterDropTarget* target = Manager().GetDropTarget())
        {
            std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(
                target->BuildSupportedTypesIterator());
            for (it->First(); !it->IsEnd(); it->Next())
                names.push_back(it->GetCurrent());
        }
        return names;
    };
    // Both targets accept "text", yet it is listed once. It must stay listed until the second of
    // them is removed, which needs a count and not a flag.
    EXPECT_EQ(types(), (std::vector<std::string>{"text"}));
    a.RemoveDropTarget(&targetA);
    EXPECT_EQ(types(), (std::vector<std::string>{"text"}));
    b.RemoveDropTarget(&targetB);
    EXPECT_EQ(Manager().GetDropTarget(), nullptr);
    EXPECT_EQ(Manager().GetDropTypeUsers(), 0);
}

TEST_F(LightWidgetHostTest, TheHostsDragSourceWorksInTheSourceWidgetsCoordinates)
{
    Log ddLog;
    DragDropTests::CLoggingSource source("S", ddLog);
    b.AddDragSource(&source);
    CLightWidgetAdapterDragSource* hostSource = Manager().GetDragSource();
    ASSERT_NE(hostSource, nullptr);
    // (20, 20) is on A, which has no source, so the host's own source reports no hit there.
    EXPECT_FALSE(hostSource->HitTest({20, 20}));
    EXPECT_TRUE(hostSource->HitTest({120, 20}));
    // The point and the event are both moved into B's coordinates: 120 - 100 = 20 and 25 - 10 =
    // 15.
    EXPECT_EQ(hostSource->BeginDrag({120, 25}, CTestMouseEvent({120, 25})), 3);
    C2DPoint origin;
    hostSource->GetDragImageOrigin(origin);
    EXPECT_EQ(origin, (C2DPoint{100 + 2, 10 + 3}))
        << "the widget's place in the host plus the source's own origin";
    hostSource->EndDrag(kDragDropMove);
    EXPECT_EQ(ddLog, (Log{"S begin 20,15 event 20,15", "S end 2"}));
    b.RemoveDragSource(&source);
    EXPECT_EQ(Manager().GetDragSource(), nullptr);
}

TEST_F(LightWidgetHostTest, ReparentingKeepsDragAndDropRegistrationsBalanced)
{
    CBox otherRoot("R2", nullptr, {0, 0, 100, 100});
    // This host is never created natively; its manager's counts are all the test needs from it.
    CLightWidgetAdapter other(&otherRoot, false);
    Log ddLog;
    DragDropTests::CLoggingTarget target("T", ddLog);
    DragDropTests::CLoggingSource source("S", ddLog);
    // The registrations sit at two depths, a target on M and a source on its child m, so a move
    // has to carry the whole subtree and not just its top.
    CBox mover("M", nullptr, {0, 0, 10, 10}), below("m", nullptr, {0, 0, 5, 5});
    mover.AddChild(&below, 0, nullptr);
    mover.AddDropTarget(&target);
    below.AddDragSource(&source);

    struct SStep
    {
        const char* name;
        std::function<void()> move;
        // The expected users on each host. One number serves for targets and sources alike, since
        // the subtree holds one of each.
        int here, there;
    };
    // The steps run in order and each starts from the place where the one before left M. A move
    // inside one tree must end at 1, neither 2 from a second registration nor 0 from a lost one.
    const SStep steps[] = {
        {"into this tree", [&] { a.AddChild(&mover, 0, nullptr); }, 1, 0},
        {"within this tree", [&] { mover.SetParent(&b, 0, nullptr); }, 1, 0},
        {"to the other host", [&] { mover.SetParent(&otherRoot, 0, nullptr); }, 0, 1},
        {"detached", [&] { mover.SetParent(nullptr, 0, nullptr); }, 0, 0},
        {"as a root of this host", [&] { mover.SetHost(host.get(), &Manager()); }, 1, 0},
        {"back under a parent", [&] { b.AddChild(&mover, 0, nullptr); }, 1, 0},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.move();
        EXPECT_EQ(Manager().GetDropTypeUsers(), step.here);
        EXPECT_EQ(Manager().GetDragSourceUsers(), step.here);
        EXPECT_EQ(other.GetInputManager().GetDropTypeUsers(), step.there);
        EXPECT_EQ(other.GetInputManager().GetDragSourceUsers(), step.there);
    }
    b.RemoveChild(&mover);
    EXPECT_EQ(Manager().GetDropTypeUsers(), 0);
    mover.RemoveAllChildren();

    // A subtree that dies attached takes its registrations with it.
    auto* dying = new CBox("D", nullptr, {0, 0, 10, 10});
    auto* dyingChild = new CBox("d", nullptr, {0, 0, 5, 5});
    dyingChild->AddDragSource(&source);
    dying->AddChild(dyingChild, 1, nullptr);
    // Added with 0 and then deleted while attached: the source registered on the child has to
    // leave the manager's count when its parent dies.
    a.AddChild(dying, 0, nullptr);
    EXPECT_EQ(Manager().GetDragSourceUsers(), 1);
    delete dying;
    EXPECT_EQ(Manager().GetDragSourceUsers(), 0);
    EXPECT_EQ(Manager().GetDragSource(), nullptr);
}

// A's source with a 12 x 8 image of the box colour, and B's target of the type A gives,
// registered while it lives.
struct SDragPair
{
    // Connects everything a full drag needs and registers it on the two boxes. Both boxes must
    // outlive the pair, which keeps references to them.
    SDragPair(CBox& from, CBox& to) : from(from), to(to)
    {
        image.SetSize({12, 8});
        source.AddDataProvider(provider);
        source.SetDragImage(&image);
        source.AddMoveCommand(&moved);
        target.AddDataReceiver(receiver, kDragDropCopy | kDragDropMove);
        // With this off, `from` takes no mouse drag for itself, and moving with the button down
        // can start its source's drag.
        from.mouse.takesDrag = false;
        from.AddDragSource(&source);
        to.AddDropTarget(&target);
    }
    // Unregisters in the destructor's body, while source and target still exist; as members they
    // are destroyed after it.
    ~SDragPair()
    {
        from.RemoveDragSource(&source);
        to.RemoveDropTarget(&target);
    }

    // Counts how often the source's move command runs, which tells a drag that ended as a move
    // from one that ended otherwise.
    struct SMoved : Orvel::Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    };

    CBox& from;
    CBox& to;
    CBoxGraphics image{"I", nullptr};
    DragDropTests::CTypeProvider provider{{"Orvel host drag notes"}};
    // The same type name as the provider's, which is what lets the receiver load the dropped data.
    DragDropTests::CTypeReceiver receiver{"Orvel host drag notes"};
    CDragDropSourceBase source;
    CDragDropTargetBase target;
    SMoved moved;
};

// Waits on a helper thread for the drag image, notes its place and centre pixel, then
// runs `finish`; this thread dispatches (and so runs the drag loop) meanwhile.
void RunHand(HWND window, RECT& placed, std::uint32_t& pixel, const std::function<void()>& start,
             const std::function<void()>& finish)
{
    // Set by the helper as its last act and polled by this thread. The place and the pixel are
    // plain variables, read by the caller after the join.
    std::atomic<bool> handDone{false};
    std::thread hand(
        [&]
        {
            start();
            // Real time, not the layer's clock: the helper stops looking for the image window
            // after ten seconds rather than hanging the test.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            HWND shown = nullptr;
            while ((shown = Testing::FindWindowByTitle("#OrvelDragImage")) == nullptr &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Lets the window settle before its place and pixel are read, so a move or paint still
            // under way is not sampled.
            Testing::WaitUntilIdle(window, 5000);
            GetWindowRect(shown, &placed);
            // (6, 4) is the middle of the 12 x 8 image.
            Testing::ReadPixel(shown, 6, 4, &pixel);
            finish();
            handDone = true;
        });
    // The drag loop runs inside this dispatching, so a call may not come back until `finish` has
    // released the button or finger. That is why the input has to come from another thread.
    while (!handDone)
        Testing::PumpUntilIdle(LayerNowMs() + 2000);
    hand.join();
    Testing::PumpUntilIdle(LayerNowMs() + 2000);
}

TEST_F(LightWidgetHostTest, ALightWidgetDragsItsImageAndDropsOnAnotherOfTheHost)
{
    SDragPair pair(a, b);
    const HWND top = window.GetHandle();
    // The system's drag width spans both sides of the press, so half of it is the distance allowed
    // to one side. Moving exactly that far is no drag; one pixel more, as in the start step below,
    // is.
    const int half = GetSystemMetrics(SM_CXDRAG) / 2;
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    // Half the drag rectangle is not yet a drag.
    MoveTo(20 + half, 20);
    EXPECT_FALSE(pair.source.IsDragging());

    RECT placed{};
    std::uint32_t pixel = 0;
    RunHand(
        top, placed, pixel, [&] { Testing::MoveMouse(100 + 20 + half + 1, 100 + 20); },
        [&]
        {
            Testing::MoveMouse(100 + 120, 100 + 30);
            // The move onto B must be handled before the button goes up, so that B is the current
            // target when the drop happens.
            Testing::WaitUntilIdle(top, 5000);
            Testing::ReleaseButton(0);
        });

    // The image keeps the pointer where it was on A when the drag began.
    EXPECT_EQ(placed.left, 100 + 10);
    EXPECT_EQ(placed.top, 100 + 10);
    EXPECT_EQ(placed.right - placed.left, 12);
    // Full alpha with the box colour, so the image window shows the source's image and not just an
    // empty frame.
    EXPECT_EQ(pixel, 0xFFC82828u);
    EXPECT_EQ(pair.receiver.loads, 1);
    EXPECT_EQ(pair.moved.count, 1) << "the source ended with a move";
    EXPECT_FALSE(pair.source.IsDragging());
    EXPECT_FALSE(CWin32DragDropHelper::IsDragRunning());
    EXPECT_EQ(Testing::FindWindowByTitle("#OrvelDragImage"), nullptr);

    // The widget took the drag's end as a release: a plain click on A works again.
    log.clear();
    MoveTo(30, 30);
    Testing::PressButton(0);
    Testing::ReleaseButton(0);
    Pump();
    // Looks for the one entry rather than the whole log, which also holds moves and paints. The
    // click at (30, 30) is 20,20 on A.
    EXPECT_NE(std::find(log.begin(), log.end(), "A click 20,20"), log.end());
}

TEST_F(LightWidgetHostTest, AFingerDragsALightWidgetsSourceAsTheMouse)
{
    SDragPair pair(a, b);
    a.mouse.takesTouch = false;
    const HWND top = window.GetHandle();
    Testing::EnablePointerApi(true);
    // A tap on the source is no drag and leaves no press behind.
    Testing::TouchDown(6, 100 + 20, 100 + 20);
    Pump();
    // While the finger is down, the host's helper remembers the source under it as pressed; the
    // touch-up must clear that, or the next touch would start from an old press.
    EXPECT_NE(host->GetDragDropHelper().GetPressedSource(), nullptr);
    Testing::TouchUp(6, 100 + 20, 100 + 20);
    Pump();
    EXPECT_EQ(host->GetDragDropHelper().GetPressedSource(), nullptr);

    Testing::TouchDown(7, 100 + 20, 100 + 20);
    Pump();
    EXPECT_FALSE(pair.source.IsDragging());

    RECT placed{};
    std::uint32_t pixel = 0;
    RunHand(
        top, placed, pixel, [&] { Testing::TouchMove(7, 100 + 30, 100 + 20); },
        [&]
        {
            Testing::TouchMove(7, 100 + 120, 100 + 30);
            Testing::WaitUntilIdle(top, 5000);
            Testing::TouchUp(7, 100 + 120, 100 + 30);
        });
    Testing::EnablePointerApi(false);

    // The drag began where the finger was when it passed the threshold.
    EXPECT_EQ(placed.left, 100 + 10);
    EXPECT_EQ(pixel, 0xFFC82828u);
    EXPECT_EQ(pair.receiver.loads, 1);
    EXPECT_EQ(pair.moved.count, 1);
    EXPECT_FALSE(CWin32DragDropHelper::IsDragRunning());
    EXPECT_EQ(Testing::FindWindowByTitle("#OrvelDragImage"), nullptr);
    // The drag takes over a finger that acted as the mouse, so A must not be told that a touch was
    // cancelled.
    EXPECT_EQ(std::count(log.begin(), log.end(), "A cancel"), 0) << "A takes no touch of its own";
}

} // namespace
