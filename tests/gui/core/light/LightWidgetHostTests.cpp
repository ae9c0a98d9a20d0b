// The light-widget host on the memory backend: mouse, wheel and touch input routed to
// the light widget under the point with capture, hover and focus kept by the host,
// and widgets that leave or die while the host still points at them. Drag and drop
// through the host lives in LightWidgetHostDragDropTests.cpp.

#include "../../DragDropFixtures.h"
#include "../../LightWidgetHostFixture.h"

#include "graphics/surface/Cursor.h"
#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/light/LightWidgetRouting.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/dialogs/WindowUtilities.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using namespace Orvel::Tests::LightWidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Tests::DragDropTests::CTestMouseEvent;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

// Sizes travel both ways: a new root size resizes the host, and a new host size resizes the root.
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
    // Drops the alpha byte, so the expected values are plain red, green and blue.
    auto pixel = [this](int x, int y)
    {
        std::uint32_t argb = 0;
        Testing::ReadPixel(window.GetHandle(), x, y, &argb);
        return argb & 0xFFFFFF;
    };
    // Writing the colour fields announces nothing, so the root is invalidated by hand. A keeps its
    // default colour and 0x646464 is 100 in each channel.
    root.graphics.red = 100, root.graphics.green = 100, root.graphics.blue = 100;
    b.graphics.red = 0, b.graphics.green = 0, b.graphics.blue = 255;
    root.Invalidate();
    Pump();
    EXPECT_EQ(pixel(20, 20), 0xC82828u);
    EXPECT_EQ(pixel(120, 20), 0x0000FFu);
    EXPECT_EQ(pixel(80, 20), 0x646464u);

    b.graphics.red = 0, b.graphics.green = 255, b.graphics.blue = 0;
    // The rectangle is in B's own coordinates. Passed on without B's offset of 100,10 it would end
    // at x 50, and the pixel at 120,20 would keep its old blue.
    b.graphics.invalidate.Notify({0, 0, 50, 50});
    Pump();
    EXPECT_EQ(pixel(120, 20), 0x00FF00u) << "the graphics' own invalidation reached the native window";
    // Hiding has to repaint the area left behind, where the root's grey now shows.
    b.SetVisible(false);
    Pump();
    EXPECT_EQ(pixel(120, 20), 0x646464u);
}

// A widget owns its left and top edges but not its right and bottom ones: A spans 10 to 59, so
// 59,30 is A and 60,30 is already the root.
TEST_F(LightWidgetHostTest, HitTestingTakesTheFrontMostSensitiveWidgetAndOnlyLeftAndTopEdges)
{
    // Overlaps A's lower right corner, so 45,45 lies in both and the one in front must win.
    CBox over("O", &log, {40, 40, 40, 40});
    root.AddChild(&over, 0, nullptr);
    CBox disabledParent("D", &log, {100, 100, 50, 50}), insensitive("I", &log, {0, 0, 10, 10});
    disabledParent.AddChild(&insensitive, 0, nullptr);
    insensitive.SetMouseSensitive(false);
    disabledParent.SetEnabled(false);
    CBox under("U", &log, {100, 100, 20, 20});
    root.AddChild(&under, 0, &b);
    root.AddChild(&disabledParent, 0, nullptr);
    // With the hole A starts at x 15 for the mouse: 10,10 falls through to the root and 15,10 is
    // the first point that hits A.
    a.graphics.holeWidth = 5; // the first five columns of A are not A's content
    struct SCase
    {
        C2DPoint point;
        const char* expected;
    };
    const SCase cases[] = {
        {{45, 45}, "O"},  {{10, 10}, "R"},  {{15, 10}, "A"},   {{59, 30}, "A"},   {{60, 30}, "R"},
        {{120, 59}, "B"}, {{120, 60}, "R"}, {{105, 105}, "U"}, {{299, 199}, "R"},
    };
    // Turns the found pointer into a name for the comparison; `at` throws for a widget that is not
    // listed, which fails the test.
    const std::map<ILightWidget*, std::string> names{
        {&root, "R"},           {&a, "A"},          {&b, "B"}, {&over, "O"}, {&under, "U"},
        {&disabledParent, "D"}, {&insensitive, "I"}};
    for (const SCase& test : cases)
    {
        ILightWidget* found = MouseHitTest(root, test.point);
        ASSERT_NE(found, nullptr) << PointText(test.point);
        EXPECT_EQ(names.at(found), test.expected) << PointText(test.point);
    }
    // The added boxes are locals and the root outlives them, so they are unlinked here.
    root.RemoveChild(&over);
    root.RemoveChild(&under);
    root.RemoveChild(&disabledParent);
    disabledParent.RemoveAllChildren();
}

TEST_F(LightWidgetHostTest, EachMouseOperationGoesWhereItsRuleSends)
{
    // Leaves A and B as the only widgets the mouse can hit, so a point beside them, such as
    // 250,150, finds nothing.
    root.SetMouseSensitive(false);
    // The events go straight into the host's mouse target, with no window message or queue
    // between, so each case tests one routing rule by itself.
    IMouseTarget& target = host->GetMouseTarget();
    using Op = std::function<void(IMouseTarget&, CTestMouseEvent&)>;
    // `captureOnB` sets the state before the operation. `captureAfter` says whether B holds the
    // capture afterwards; false does not tell whether another widget has it.
    struct SCase
    {
        const char* name;
        bool captureOnB;
        Op op;
        Log expected;
        bool captureAfter;
    };
    // The event is at 20,20, over A, while the capture may be on B. The log then shows which rule
    // applied: A sees 10,10 and B sees 20-100 and 20-10, that is -80,10.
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
             // The one case that moves the event, to a point where no sensitive widget lies.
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
        // Set before the log is cleared, so whatever the change of capture logs is not counted as
        // the operation's result.
        Manager().SetMouseCapture(test.captureOnB ? &b : nullptr);
        log.clear();
        CTestMouseEvent event({20, 20});
        test.op(target, event);
        EXPECT_EQ(Input(), test.expected);
        EXPECT_EQ(Manager().GetMouseCapture() == &b, test.captureAfter);
    }
}

// The press gives A the capture, so A keeps getting moves and drags while the pointer is over B,
// and B logs nothing. The release sends A the up and then the click, although 110,10 is outside A.
TEST_F(LightWidgetHostTest, PressOnOneWidgetAndReleaseOnAnotherClicksTheFirst)
{
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    EXPECT_EQ(Manager().GetMouseCapture(), &a);
    // The focus moves before the press is delivered: the log has the gain ahead of the down.
    EXPECT_EQ(Manager().GetFocus(), &a) << "a widget that accepts the focus takes it on press";
    MoveTo(120, 20);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_EQ(Manager().GetMouseCapture(), nullptr);
    EXPECT_EQ(Input(), (Log{"A enter 10,10", "A move 10,10", "A focus gained", "A down 10,10", "A leave",
                            "A move 110,10", "A drag 110,10", "A up 110,10", "A click 110,10"}));
}

TEST_F(LightWidgetHostTest, TheCaptureHolderLeavesOnceAndIsEnteredAgainOnItsWayBack)
{
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    log.clear();
    // The first move outside sends one leave and the second none. Both still reach A as move and
    // drag, at 200-10,100-10 and 210-10,100-10.
    MoveTo(200, 100);
    MoveTo(210, 100);
    // Back inside, the enter stands in place of the move: A gets enter and drag at 20,20.
    MoveTo(30, 30);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_EQ(Input(), (Log{"A leave", "A move 190,90", "A drag 190,90", "A move 200,90", "A drag 200,90",
                            "A enter 20,20", "A drag 20,20", "A up 20,20", "A click 20,20"}));
    EXPECT_TRUE(a.IsMouseOver());
}

// The leave handler takes A out of the tree while the host is still dispatching the same mouse
// move. The host must notice that A lost the capture before it sends the move and drag that would
// normally follow.
TEST_F(LightWidgetHostTest, ACaptureHolderThatLeavesTheTreeOnMouseLeaveGetsNothingMore)
{
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    // The removal also takes the focus from A, which is why that loss is logged after the leave.
    a.mouse.onLeave = [this] { root.RemoveChild(&a); };
    log.clear();
    MoveTo(200, 100);
    EXPECT_EQ(Input(), (Log{"A leave", "A focus lost"})) << "no move after the leave";
    EXPECT_EQ(Manager().GetMouseCapture(), nullptr);
    Testing::ReleaseButton(0);
    Pump();
    // The callback would remove A again on a later leave, so it is taken away.
    a.mouse.onLeave = nullptr;
}

// The click gives A the focus, and the pointer then rests on B. The wheel follows the focus, so B
// is hovered but does not see it.
TEST_F(LightWidgetHostTest, TheWheelGoesToTheFocusWhereverTheMouseIs)
{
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
    // The host gets this key while no light widget is focused, so it goes to nobody.
    Testing::KeyDown(VK_SPACE);
    Pump();
    EXPECT_EQ(Input(), Log{}) << "no light widget has the focus";
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    log.clear();
    Testing::KeyDown(VK_SPACE);
    Testing::KeyUp(VK_SPACE);
    Pump();
    const Log keys = Input();
    // Only the start of the first entry is checked; how many entries the two keys make is left
    // open.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front().rfind("A key ", 0), 0u);

    // A second native widget beside the host, which covers 300 x 200, so it can take the native
    // focus away.
    Orvel::Tests::WidgetTests::CFaceWidget other;
    other.SetPosition({350, 250});
    other.SetSize({20, 20});
    ASSERT_TRUE(other.Create(*nativeParent));
    log.clear();
    // The button is still down here. Losing the native focus therefore has to end the capture as
    // well as the light focus, and only the focus loss is logged.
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
    // Off the widget the click's focus is what remains, so the state is focused and not normal.
    MoveTo(250, 150);
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateFocused);
    MoveTo(20, 20);
    // The pointer is over A and A has the focus, but disabled outranks both.
    a.SetEnabled(false);
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateDisabled);
    a.SetEnabled(true);
    // Hover is known again with no new mouse move. A still has the focus, as the loss logged below
    // proves, so hover outranks focus in the state.
    EXPECT_EQ(a.GetWidgetState(), kWidgetStateMouseOver);

    // Clearing the content takes the focus away before the children go.
    log.clear();
    host->ClearContent();
    EXPECT_EQ(Input(), (Log{"A focus lost"}));
    EXPECT_EQ(root.GetChildCount(), 0u);
}

// B asks for the focus when the mouse enters it. Whether it gets it depends on the widget that has
// the native focus: one that does not yield keeps it.
TEST_F(LightWidgetHostTest, AutoFocusOnEnterYieldsToAFocusedWidgetThatKeepsTheFocus)
{
    Orvel::Tests::WidgetTests::CFaceWidget holder;
    holder.SetPosition({350, 250});
    holder.SetSize({20, 20});
    ASSERT_TRUE(holder.Create(*nativeParent));
    b.SetAutoFocus(true);
    for (bool yields : {false, true})
    {
        SCOPED_TRACE(yields ? "yields" : "keeps");
        // Starts each pass away from B, so that the later move is a real enter; after the second
        // setup the holder must have the native focus again.
        MoveTo(250, 150);
        SetActiveWindow(window.GetHandle());
        holder.SetYieldsFocus(yields);
        holder.SetFocus(true);
        Pump();
        // Checked first, since with the focus elsewhere the result below would say nothing about
        // yielding.
        ASSERT_EQ(GetFocus(), holder.GetNativeHandle());
        MoveTo(120, 20);
        EXPECT_EQ(Manager().GetFocus() == &b, yields);
    }
}

// A has the focus and B is hovered, so two widgets hold one role each when the window goes. Only A
// is told; B is forgotten without a leave.
TEST_F(LightWidgetHostTest, LosingTheNativeWindowTakesTheFocusAndForgetsTheHoveredWidget)
{
    CCursor cursor(nullptr);
    b.SetCursor(&cursor);
    a.SetFocus(true);
    MoveTo(120, 20);
    ASSERT_NE(host->GetCursor(), nullptr) << "the host shows the hovered widget's cursor";
    log.clear();
    host->DestroyNative();
    Pump();
    EXPECT_EQ(Input(), Log{"A focus lost"});
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    // The cursor came from the hovered widget, so a null one shows that the host no longer points
    // at B.
    EXPECT_EQ(host->GetCursor(), nullptr);
}

// Each finger stays with the widget it went down on. Touch 2 ends at 30,30, over A, but B still
// gets it as 30-100 and 30-10, that is -70,20.
TEST_F(LightWidgetHostTest, TwoTouchesRouteIndependently)
{
    Testing::EnablePointerApi(true);
    ASSERT_TRUE(Testing::TouchDown(1, 100 + 20, 100 + 20));
    // The second finger's press moves the focus from A to B while A keeps its own touch.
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
    // Every release has to give up its own capture; none may remain after both fingers are up.
    EXPECT_EQ(Manager().GetTouchCaptureCount(), 0u);
}

TEST_F(LightWidgetHostTest, OnlyTouchPointersReachTheTouchTargets)
{
    // The mouse's pointer id and one the layer never gave out get the default handling.
    for (UINT id : {UINT(kMousePointerId), 42u})
    {
        // Sent by hand with the id in wParam and a screen position in lParam, with no touch behind
        // them.
        SendMessageW(host->GetNativeHandle(), WM_POINTERDOWN, WPARAM(id), MAKELPARAM(100 + 20, 100 + 20));
        SendMessageW(host->GetNativeHandle(), WM_POINTERUP, WPARAM(id), MAKELPARAM(100 + 20, 100 + 20));
    }
    Pump();
    EXPECT_EQ(Input(), Log{});
    Testing::EnablePointerApi(true);
    // The same number 42 arrives now, because this time the layer itself gave it to a touch.
    ASSERT_TRUE(Testing::TouchDown(42, 100 + 20, 100 + 20));
    ASSERT_TRUE(Testing::TouchUp(42, 100 + 20, 100 + 20));
    Pump();
    Testing::EnablePointerApi(false);
    EXPECT_EQ(Input(), (Log{"A focus gained", "A touch down #42 10,10", "A touch up #42 10,10"}));
}

TEST_F(LightWidgetHostTest, AWidgetThatTakesNoTouchGetsOneFingerAsTheMouse)
{
    // The host then turns the first finger into mouse input: its move to 25,20 is a move and a
    // drag at 15,10, and its release ends with a leave since a lifted finger hovers nowhere.
    a.mouse.takesTouch = false;
    Testing::EnablePointerApi(true);
    Testing::TouchDown(1, 100 + 20, 100 + 20);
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
    // The held case logs no left down, so the press is kept back until it is known to be a tap or
    // a hold. In the double tap the second press arrives as a double, and its release makes no
    // click.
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
    SetLayerClock(&clock);
    for (const SCase& c : cases)
    {
        // Without this gap, the first tap of a case could pair with the last one of the case
        // before.
        clock.Advance(1000); // far from the previous case's taps
        Testing::EnablePointerApi(true);
        // The touch-down is pumped before the clock moves on, so the two messages lie exactly
        // `held` apart.
        const auto tap = [&]
        {
            Testing::TouchDown(1, 100 + 20, 100 + 20);
            Pump();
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
        // The next case expects to gain the focus again. The loss is logged, so the log is cleared
        // only after it.
        a.SetFocus(false);
        log.clear();
    }
    // The clock is a local that the layer points to, so the layer gets its own back before the
    // test returns.
    SetLayerClock(nullptr);
}

// The roles a light widget can hold in its host when it dies.
TEST_F(LightWidgetHostTest, ADestroyedWidgetLeavesNoPointerBehindInAnyRole)
{
    // `take` puts the inner widget into one role and `holds` asks the host whether that role is
    // filled. Hover is read through the cursor, which only the inner widget sets.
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
        auto* inner = new CBox("Y", nullptr, {0, 0, 40, 40});
        CCursor cursor(nullptr);
        inner->SetCursor(&cursor);
        doomed->AddChild(inner, 1, nullptr);
        root.AddChild(doomed, 1, nullptr);
        // The inner box covers 200,100 to 239,139 in the host, so the presses and moves at 210,110
        // land on it and not on its parent.
        test.take(*this, *inner);
        // Proves that the role was really taken; otherwise the check after the deletion would pass
        // without testing anything.
        EXPECT_TRUE(test.holds(*this));
        // Taken out of the tree first and deleted after; a widget deleted while still attached has
        // its own test below.
        root.RemoveChild(doomed);
        delete doomed;
        EXPECT_FALSE(test.holds(*this));
        // Input after the death reaches nobody who is gone (ASan would see it).
        MoveTo(215, 115);
        Testing::ReleaseButton(0);
        Testing::Wheel(1);
        Testing::TouchMove(7, 100 + 215, 100 + 115);
        Testing::TouchUp(7, 100 + 215, 100 + 115);
        Pump();
        Testing::EnablePointerApi(false);
    }
}

TEST_F(LightWidgetHostTest, AWidgetDeletedWhileAttachedLeavesItsParentsListAndTheFocus)
{
    auto* doomed = new CBox("X", nullptr, {200, 100, 60, 60});
    root.AddChild(doomed, 0, nullptr);
    doomed->SetFocus(true);
    ASSERT_EQ(Manager().GetFocus(), doomed);
    // Nobody calls RemoveChild, so the destructor has to unlink the widget and drop the focus. The
    // two children left are A and B.
    delete doomed;
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 2u);
}

} // namespace

namespace
{

// A screen point is the host's origin plus each offset down to the widget: 100+5+100 is 205 and
// 100+7+10 is 117. Point 3,4 in B is then 208,121.
TEST_F(LightWidgetHostTest, ScreenPointsGoThroughTheHostAndTheTopLevelHoldsTheWidget)
{
    root.SetPosition({5, 7});
    C2DPoint origin{-1, -1};
    GetWidgetScreenPosition(origin, b);
    EXPECT_EQ(origin, (C2DPoint{100 + 5 + 100, 100 + 7 + 10})) << "parent offsets add to the host's origin";
    EXPECT_EQ(WidgetPointToScreen(b, {3, 4}), (C2DPoint{208, 121}));
    EXPECT_EQ(b.GetTopLevelHandle(), window.GetHandle());

    // Its own position of 20,30 counts for nothing, because without a host there is no origin to
    // add it to.
    CBox loose{"L", nullptr, {20, 30, 10, 10}};
    GetWidgetScreenPosition(origin, loose);
    EXPECT_EQ(origin, (C2DPoint{0, 0})) << "a widget in no window is at the origin";
    EXPECT_EQ(WidgetPointToScreen(loose, {3, 4}), (C2DPoint{3, 4})) << "without a host the point is unchanged";
    EXPECT_EQ(loose.GetTopLevelHandle(), nullptr);
}

} // namespace

namespace
{

// A box whose own input handler deletes it at one chosen event (a button whose action
// closes the skin): nothing of it may be touched afterwards (ASan watches).
class CSelfDeletingBox : public CBox
{
public:
    // The focus is accepted so that a press makes the box the receiver of wheel and keys, which go
    // to the focus.
    explicit CSelfDeletingBox(std::string dieOn) : CBox("D", nullptr, {200, 100, 60, 60}), m_targets(this)
    {
        m_targets.dieOn = std::move(dieOn);
        SetAcceptFocus(true);
    }
    // Both kinds of input are led to the one member that can delete the box.
    IMouseTarget& GetInnerMouseTarget() override { return m_targets; }
    IKeyboardTarget& GetInnerKeyboardTarget() override { return m_targets; }

    struct STargets : public CMouseTarget, public CKeyboardTarget
    {
        explicit STargets(CSelfDeletingBox* box) : CMouseTarget(nullptr), CKeyboardTarget(nullptr), box(box) {}
        // The targets are a member of the box, so the delete destroys this object too, `dieOn`
        // included. Neither this method nor a handler that called it may touch a member
        // afterwards.
        void Die(const char* event)
        {
            if (dieOn == event)
                delete box;
        }
        void OnLeftButtonUp(const IMouseEvent&) override { Die("left up"); }
        void OnLeftClick(const IMouseEvent&) override { Die("left click"); }
        void OnRightButtonUp(const IMouseEvent&) override { Die("right up"); }
        void OnRightClick(const IMouseEvent&) override { Die("right click"); }
        // Returns a constant, which needs nothing of the deleted object.
        bool OnMouseDrag(const IMouseEvent&) override
        {
            Die("drag");
            return true;
        }
        void OnMouseWheel(const IMouseWheelEvent&) override { Die("wheel"); }
        void OnKeyDown(const IKeyEvent&) override { Die("key down"); }
        void OnKeyUp(const IKeyEvent&) override { Die("key up"); }
        // Claims every key without looking at members.
        bool IsKeyHandled(const IKeyEvent&) override { return true; }

        CSelfDeletingBox* box;
        std::string dieOn;
    };

private:
    STargets m_targets;
};

// Each pass plays the same whole series of input, and the box dies at one event of it. What
// follows that event must reach the rest of the tree or nobody.
TEST_F(LightWidgetHostTest, AWidgetThatDeletesItselfInItsOwnHandlerIsNotTouchedAfterwards)
{
    // These names have to match the ones passed to Die; a name that matches none would leave the
    // box alive and fail the child count.
    for (const char* event :
         {"left up", "left click", "right up", "right click", "drag", "wheel", "key down", "key up"})
    {
        SCOPED_TRACE(event);
        // Never deleted by the test: the box does that itself.
        auto* box = new CSelfDeletingBox(event);
        root.AddChild(box, 0, nullptr);
        const std::size_t children = root.GetChildCount();
        // The box covers 200,100 to 259,159, so both this point and the next are inside it.
        MoveTo(215, 115);
        Testing::PressButton(0);
        Pump();
        // Ten pixels with the button down give the drag. In that pass the box is gone while it
        // still holds the capture, before the release arrives.
        MoveTo(225, 125);
        Testing::ReleaseButton(0);
        Pump();
        Testing::PressButton(1);
        Testing::ReleaseButton(1);
        Testing::Wheel(1);
        Pump();
        Testing::KeyDown(VK_UP);
        Testing::KeyUp(VK_UP);
        Pump();
        EXPECT_EQ(root.GetChildCount(), children - 1) << "the box is gone";
        // The capture went to the box with the press and must not outlive it, in whichever handler
        // it died.
        EXPECT_EQ(Manager().GetMouseCapture(), nullptr);
    }
}

} // namespace
