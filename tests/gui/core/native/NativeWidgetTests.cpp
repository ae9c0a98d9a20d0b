// Native widgets on the memory backend: creation in the framework's classes, the
// translation of messages into target calls (clicks, capture, hit testing, keys that
// go to the parent) and painting through a draw surface and offscreens.

#include "../../NativeWidgetFixtures.h"
#include "../../WidgetTestWindows.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/application/WindowClassRegistry.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/core/events/DragDrop.h"
#include "platform/winui/exchange/ole.h"
#include "platform/winui/queue/testing.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/platform/winui/exchange/OleTestObjects.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

// Runs real widget windows on an in-memory windowing backend and checks what messages, simulated
// input and painting do to them. SetUp creates a top-level host at screen 100,100 and obtains its
// widget adapter, which most tests use as the parent of their CFaceWidget children. A test then
// moves the simulated mouse or sends messages, pumps the queue until it is idle, and inspects
// recorded target calls, draw counters or pixels of the host. Posted messages and repaints take
// effect only during the pump, so checks that depend on them come after it.
class NativeWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to be chosen before the first window is created.
        Testing::UseMemoryBackend();
        host.SetSize({400, 300});
        host.SetPosition({100, 100});
        host.SetBackgroundColour({250, 250, 0});
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use host and
        // hostWidget without checking them.
        ASSERT_TRUE(host.Create(HWND(nullptr)));
        hostWidget = GetOrCreateWidgetAdapter(host.GetHandle());
        ASSERT_NE(hostWidget, nullptr);
    }
    // The deadline, two seconds from now, keeps a queue that never becomes idle from hanging the
    // test.
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    // Screen point of a client point of the host.
    static void MoveTo(int x, int y) { Testing::MoveMouse(100 + x, 100 + y); }
    // Coordinates are those of the top-level window, even for a point inside a child. The mask
    // drops the alpha byte, so 0xFF1E78DC compares as 0x1E78DC.
    static std::uint32_t Pixel(HWND topLevel, int x, int y)
    {
        std::uint32_t argb = 0;
        Testing::ReadPixel(topLevel, x, y, &argb);
        return argb & 0xFFFFFF;
    }

    CHostWindow host;
    CWidgetBase* hostWidget = nullptr;
};

TEST_F(NativeWidgetTest, CreationUsesTheModulesClassesOnceAndReplacesAnOldWindow)
{
    CFaceWidget widget;
    widget.SetPosition({20, 30});
    widget.SetSize({60, 40});
    ASSERT_TRUE(widget.Create(*hostWidget));
    // Kept in a local because the second Create gives the widget another handle.
    HWND first = widget.GetNativeHandle();
    char name[256] = {};
    GetClassNameA(first, name, sizeof name);
    EXPECT_EQ(std::string(name), CWidget::ChildClassName(true));
    EXPECT_TRUE(GetWindowClassRegistry().HasClass(CWidget::ChildClassName(true).c_str()));
    WNDCLASSEXA description;
    ASSERT_TRUE(GetClassInfoExA(GetFrameworkModuleHandle(), name, &description));
    // Windows sends double-click messages only to windows whose class has this style.
    EXPECT_EQ(description.style & CS_DBLCLKS, CS_DBLCLKS);
    EXPECT_EQ(GetParent(first), host.GetHandle());
    EXPECT_EQ(GetLogicalChildPosition(first), (C2DPoint{20, 30}));

    // Creating again goes through the same call. Position and size live in the widget, so the new
    // window gets them without being told.
    ASSERT_TRUE(widget.Create(*hostWidget));
    EXPECT_FALSE(IsWindow(first)) << "creating again destroys the old window";
    EXPECT_TRUE(IsWindow(widget.GetNativeHandle()));
    EXPECT_EQ(widget.GetSize(), (C2DSize{60, 40}));
}

// A widget with drop targets registers its window for drops from its creation
// until its window is destroyed; by the time the widget reports the destruction,
// the registration is gone, so that a later window with the same handle is free.
TEST_F(NativeWidgetTest, TheDropRegistrationLastsUntilTheWindowIsDestroyed)
{
    CFaceWidget widget;
    widget.SetSize({60, 40});
    CDragDropTargetBase target;
    // Added before the window exists, so the registration has to happen as part of Create.
    ASSERT_TRUE(widget.AddDropTarget(&target));
    ASSERT_TRUE(widget.Create(*hostWidget));
    // The widget reports a null handle once its window is destroyed, and the checks below still
    // need the old value.
    const HWND handle = widget.GetNativeHandle();
    // Only stands in for a second registration; no drag reaches it.
    struct SOtherTarget final : Orvel::Tests::WinUiTest::TStackObject<IDropTarget>
    {
        HRESULT DragEnter(IDataObject*, DWORD, POINT, DWORD*) override { return S_OK; }
        HRESULT DragOver(DWORD, POINT, DWORD*) override { return S_OK; }
        HRESULT DragLeave() override { return S_OK; }
        HRESULT Drop(IDataObject*, DWORD, POINT, DWORD*) override { return S_OK; }
    } other;
    EXPECT_EQ(RegisterDragDrop(handle, &other), DRAGDROP_E_ALREADYREGISTERED) << "registered at creation";

    // Starts with a value the final check rejects, so a listener that never ran cannot pass for
    // success.
    HRESULT revokedAtDestroyed = S_OK;
    // Tries to revoke from inside the destroyed event. The answer that nothing is registered
    // proves that the widget did so earlier.
    Orvel::Tests::CCountingCommand onDestroyed([&] { revokedAtDestroyed = RevokeDragDrop(handle); });
    widget.GetDestroyedEvent().AddListener(&onDestroyed);
    EXPECT_TRUE(DestroyWindow(handle));
    widget.GetDestroyedEvent().Disconnect(&onDestroyed);
    EXPECT_EQ(onDestroyed.GetCount(), 1);
    EXPECT_EQ(revokedAtDestroyed, DRAGDROP_E_NOTREGISTERED) << "revoked before the destruction is reported";
    EXPECT_EQ(widget.GetNativeHandle(), nullptr);
    // The target is declared after the widget and dies first, so the widget has to let go of it
    // here.
    widget.RemoveDropTarget(&target);
}

TEST_F(NativeWidgetTest, AVetoedCreationLeavesNoWindowAndTheStoredGeometry)
{
    struct CVeto : CWidgetEventsTarget
    {
        CVeto() : CWidgetEventsTarget(nullptr) {}
        // Returning false from OnCreate refuses the window.
        bool OnCreate(const IWindowCreateEvent&) override { return false; }
    } veto;
    struct CVetoed : CFaceWidget
    {
        IWidgetEventsTarget* target = nullptr;
        // Dereferences the pointer unchecked, so target must be set before Create asks for it.
        IWidgetEventsTarget& GetEventsTarget() override { return *target; }
    } widget;
    widget.target = &veto;
    // Set before the attempt. The failed creation must not overwrite these stored values with
    // those of the window that was given up.
    widget.SetPosition({5, 6});
    widget.SetSize({70, 80});
    EXPECT_FALSE(widget.Create(*hostWidget));
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_EQ(widget.GetPosition(), (C2DPoint{5, 6}));
    EXPECT_EQ(widget.GetSize(), (C2DSize{70, 80}));
}

// The widget covers 10 to 110 by 10 to 60 in the host, so 30,30 is inside it and 300,200 is
// outside.
TEST_F(NativeWidgetTest, APressAndReleaseClickButAReleaseAloneDoesNot)
{
    CFaceWidget widget;
    CRecordingMouse mouse;
    widget.mouse = &mouse;
    widget.SetPosition({10, 10});
    widget.SetSize({100, 50});
    ASSERT_TRUE(widget.Create(*hostWidget));

    MoveTo(30, 30);
    Testing::PressButton(0);
    Pump();
    EXPECT_EQ(GetCapture(), widget.GetNativeHandle()) << "a custom target captures the mouse";
    EXPECT_EQ(GetFocus(), widget.GetNativeHandle()) << "focus on click";
    // The second button goes down before the first comes up. Capture belongs to the whole sequence
    // and ends only when the last button is released.
    Testing::PressButton(1);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_EQ(GetCapture(), widget.GetNativeHandle()) << "still held by the right button";
    Testing::ReleaseButton(1);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    // Each button gets its own click straight after its own release, so the left click arrives
    // while the right button is still down.
    EXPECT_EQ(mouse.log, (std::vector<std::string>{"enter", "down", "right down", "up", "click", "right up",
                                                   "right click"}));

    // Pressed outside, released inside: no click.
    mouse.log.clear();
    MoveTo(300, 200);
    Testing::PressButton(0);
    Pump();
    MoveTo(30, 30);
    Testing::ReleaseButton(0);
    Pump();
    // Only clicks are counted, because the pointer moving in and the release may leave other
    // entries.
    EXPECT_EQ(std::count(mouse.log.begin(), mouse.log.end(), "click"), 0);

    Testing::Wheel(-1);
    Pump();
    EXPECT_EQ(mouse.log.back(), "wheel -1") << "one notch towards the user";
}

TEST_F(NativeWidgetTest, AWidgetThatIsNotMouseSensitiveLetsTheMouseThrough)
{
    CFaceWidget below, above;
    CRecordingMouse belowMouse, aboveMouse;
    below.mouse = &belowMouse;
    above.mouse = &aboveMouse;
    // Both widgets have the same place and size. The one created last lies in front.
    for (CFaceWidget* w : {&below, &above})
    {
        w->SetPosition({10, 10});
        w->SetSize({100, 100});
        ASSERT_TRUE(w->Create(*hostWidget));
    }
    above.SetMouseSensitive(false);
    POINT screen{150, 150};
    // Hit testing takes screen coordinates: 150,150 is 50,50 in the host and 40,40 in the widget.
    // HTTRANSPARENT makes the system look for the next window underneath.
    EXPECT_EQ(SendMessageW(above.GetNativeHandle(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)),
              HTTRANSPARENT);
    MoveTo(50, 50);
    Testing::PressButton(0);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_TRUE(aboveMouse.log.empty());
    EXPECT_EQ(std::count(belowMouse.log.begin(), belowMouse.log.end(), "click"), 1);

    // A transparent face passes the mouse through its hole only.
    above.SetMouseSensitive(true);
    above.face.transparent = true;
    // The hole reaches to x 50 in the widget. Screen x 150 is 40 there and falls through, while
    // 180 is 70 and hits the face.
    above.face.holeWidth = 50;
    EXPECT_EQ(SendMessageW(above.GetNativeHandle(), WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTTRANSPARENT);
    EXPECT_NE(SendMessageW(above.GetNativeHandle(), WM_NCHITTEST, 0, MAKELPARAM(180, 150)), HTTRANSPARENT);
}

TEST_F(NativeWidgetTest, KeysNobodyTakesGoToTheParentWindow)
{
    // A plain window that records the messages it receives, so the test can count what the widget
    // passes on.
    HWND parent = CreateForeignChild(host.GetHandle(), 0, 0, 300, 200);
    CWidgetBase* parentWidget = GetOrCreateWidgetAdapter(parent);
    CFaceWidget widget;
    widget.SetSize({50, 50});
    ASSERT_TRUE(widget.Create(*parentWidget));
    struct Case
    {
        UINT message;
        WPARAM key;
        bool posted;
    } cases[] = {
        {WM_KEYDOWN, 0x74, true},   {WM_KEYUP, 0x74, true}, {WM_SYSKEYDOWN, 0x74, false},
        {WM_SYSKEYUP, 0x74, false}, {WM_CHAR, 'a', false},  {WM_KEYDOWN, 'A', true},
    };
    for (const Case& c : cases)
    {
        Seen()[parent].clear();
        SendMessageW(widget.GetNativeHandle(), c.message, c.key, 0x1E0001);
        // The message is posted to the parent rather than sent, so it arrives only once the queue
        // is pumped.
        Pump();
        EXPECT_EQ(CountSeen(parent, c.message), c.posted ? 1 : 0) << std::hex << c.message << " " << c.key;
    }

    // A target that takes characters keeps printable keys.
    struct CChars : CKeyboardTarget
    {
        CChars() : CKeyboardTarget(nullptr) {}
        bool IsKeyHandled(const IKeyEvent& e) override
        {
            // GetKey is not const, so the const event has to be cast before its key can be read.
            return const_cast<IKeyEvent&>(e).GetKey() == kKeyCharacter;
        }
    } chars;
    struct CTyping : CFaceWidget
    {
        IKeyboardTarget* keys = nullptr;
        IKeyboardTarget& GetKeyboardTarget() override { return *keys; }
    } typing;
    typing.keys = &chars;
    struct CAll : IKeyEventFilter
    {
        bool IsKeyHandled(const IKeyEvent&) const override { return true; }
    } all;
    struct CNoop : Orvel::Core::TIArgCommand<const IKeyEvent&>
    {
        void Execute(const IKeyEvent&) override {}
    } listener;
    // The listener does nothing; what counts is that one is connected with a filter that accepts
    // each key.
    typing.GetKeyPressedEvent(&all).Connect(&listener);
    ASSERT_TRUE(typing.Create(*parentWidget));
    Seen()[parent].clear();
    // The same message as in the last table row, which did reach the parent. Here the count must
    // stay at zero.
    SendMessageW(typing.GetNativeHandle(), WM_KEYDOWN, 'A', 0x1E0001);
    Pump();
    EXPECT_EQ(CountSeen(parent, WM_KEYDOWN), 0);
    // The listener is declared after the widget and is destroyed before it, so it must not stay
    // connected.
    typing.GetKeyPressedEvent(&all).Disconnect(&listener);
}

TEST_F(NativeWidgetTest, TheFaceIsPaintedThroughOffscreensThatRepaintOnlyWhatWasInvalidated)
{
    CFaceWidget widget;
    widget.SetPosition({20, 20});
    widget.SetSize({80, 60});
    // As the checks below show, mode 2 keeps a memory offscreen, mode 1 a device offscreen and
    // mode 0 none.
    widget.SetOffscreenMode(2);
    ASSERT_TRUE(widget.Create(*hostWidget));
    Pump();
    EXPECT_EQ(Pixel(host.GetHandle(), 50, 50), 0x1E78DCu) << "the face";
    EXPECT_EQ(Pixel(host.GetHandle(), 5, 5), 0xFAFA00u) << "the window's own background";
    EXPECT_TRUE(widget.HasMemoryOffscreen());
    // The number of paints so far is not fixed, so later checks compare against this count.
    int draws = widget.face.draws;
    EXPECT_EQ(widget.GetPendingBounds().width, 0) << "everything painted";

    // An update that did not invalidate through the widget is served from the offscreen.
    widget.face.red = 200;
    // Calls the system function directly. The window is repainted, but the widget does not learn
    // that its face changed, so the old colour is copied from the offscreen.
    InvalidateRect(widget.GetNativeHandle(), nullptr, FALSE);
    Pump();
    EXPECT_EQ(widget.face.draws, draws);
    EXPECT_EQ(Pixel(host.GetHandle(), 50, 50), 0x1E78DCu);
    widget.Invalidate();
    Pump();
    EXPECT_GT(widget.face.draws, draws);
    // Red went from 30 to 200, so 0x1E78DC becomes 0xC878DC.
    EXPECT_EQ(Pixel(host.GetHandle(), 50, 50), 0xC878DCu);

    widget.SetOffscreenMode(1);
    EXPECT_TRUE(widget.HasMemoryOffscreen()) << "switching modes changes the offscreen at the next paint";
    widget.Invalidate();
    Pump();
    EXPECT_FALSE(widget.HasMemoryOffscreen());
    EXPECT_TRUE(widget.HasDeviceOffscreen());
    // Unlike the change from 2 to 1, switching to mode 0 drops the offscreen at once, without a
    // paint.
    widget.SetOffscreenMode(0);
    EXPECT_FALSE(widget.HasDeviceOffscreen());
    EXPECT_FALSE(widget.HasMemoryOffscreen());
}

// Back covers 10 to 110 and front 60 to 160, so 80,80 lies in both and 150,150 only in front.
// Front is black at half opacity and halves what is behind it: red 30 becomes 15 over back, and
// 250 becomes 125 over the background.
TEST_F(NativeWidgetTest, ATransparentWidgetShowsWhatLiesBehindIt)
{
    CFaceWidget back, front;
    back.SetPosition({10, 10});
    back.SetSize({100, 100});
    front.SetPosition({60, 60});
    front.SetSize({100, 100});
    front.face.red = 0, front.face.green = 0, front.face.blue = 0;
    ASSERT_TRUE(back.Create(*hostWidget));
    ASSERT_TRUE(front.Create(*hostWidget));
    front.SetOpacity(0.5f);
    EXPECT_TRUE(front.IsTransparent());
    Pump();
    // The front face at half opacity over the back face and over the background.
    std::uint32_t overBack = Pixel(host.GetHandle(), 80, 80);
    std::uint32_t overBackground = Pixel(host.GetHandle(), 150, 150);
    EXPECT_NE(overBack, overBackground);
    EXPECT_NEAR(int((overBack >> 16) & 0xFF), 30 / 2, 2);
    EXPECT_NEAR(int((overBackground >> 16) & 0xFF), 250 / 2, 2);

    // Hiding the back widget repaints the transparent one above it.
    int draws = front.face.draws;
    // Front itself has not changed, but the pixels it was blended with have, so it must be drawn
    // again for 80,80 to show the background.
    back.SetVisible(false);
    Pump();
    EXPECT_GT(front.face.draws, draws);
    EXPECT_NEAR(int((Pixel(host.GetHandle(), 80, 80) >> 16) & 0xFF), 250 / 2, 2);
}

// A redraw of a widget reaches the transparent siblings in front of it, each
// where the two overlap and in its own coordinates; opaque or hidden ones and
// siblings beyond the redrawn area are left alone.
TEST_F(NativeWidgetTest, ATransparentSiblingInFrontIsRedrawnWhereTheyOverlap)
{
    struct SCase
    {
        const char* what;
        float opacity;
        bool visible;
        Orvel::Core::C2DRectangle area; // in the back widget's coordinates
        RECT expected;                  // in the front widget's; empty: none
    };
    // Front lies 50,50 from back. The area at 70,80 of size 10x10 thus becomes left 20, top 30,
    // right 30, bottom 40 in front's coordinates. The 40x40 area ends before the overlap starts at
    // 50, so nothing is expected.
    const SCase cases[] = {
        {"transparent, the whole back", 0.5f, true, {0, 0, 100, 100}, {0, 0, 50, 50}},
        {"transparent, a corner of the overlap", 0.5f, true, {70, 80, 10, 10}, {20, 30, 30, 40}},
        {"transparent, outside the overlap", 0.5f, true, {0, 0, 40, 40}, {0, 0, 0, 0}},
        {"opaque", 1.0f, true, {0, 0, 100, 100}, {0, 0, 0, 0}},
        {"hidden", 0.5f, false, {0, 0, 100, 100}, {0, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CFaceWidget back, front;
        back.SetPosition({10, 10});
        back.SetSize({100, 100});
        front.SetPosition({60, 60});
        front.SetSize({100, 100});
        ASSERT_TRUE(back.Create(*hostWidget));
        ASSERT_TRUE(front.Create(*hostWidget));
        front.SetOpacity(c.opacity);
        front.SetVisible(c.visible);
        // Paints what creating and changing the widgets left pending, so that an update found
        // afterwards comes from the call under test.
        Pump();
        RECT before{};
        const bool pendingBefore = GetUpdateRect(front.GetNativeHandle(), &before, FALSE);

        Orvel::GUI::InvalidateOverlappingSiblings(back.GetNativeHandle(), c.area, false);
        RECT update{};
        const bool pending = GetUpdateRect(front.GetNativeHandle(), &update, FALSE);
        // An empty expected rectangle means no update. A window that already had one pending is
        // allowed to keep it.
        EXPECT_EQ(pending, pendingBefore || c.expected.right > c.expected.left);
        if (pendingBefore)
            continue; // a hidden window keeps what it had; nothing was added above
        if (pending)
        {
            EXPECT_EQ(update.left, c.expected.left);
            EXPECT_EQ(update.top, c.expected.top);
            EXPECT_EQ(update.right, c.expected.right);
            EXPECT_EQ(update.bottom, c.expected.bottom);
        }
        Pump();
    }
}

// The widget brings its own size: the host starts at 400x300 and its client area shrinks to the
// widget's 120x90.
TEST_F(NativeWidgetTest, InAHostTheWidgetBecomesTheContent)
{
    CFaceWidget widget;
    widget.SetSize({120, 90});
    EXPECT_TRUE(widget.CreateInHost(host));
    EXPECT_EQ(host.GetContent(), &widget);
    EXPECT_EQ(host.GetClientSize(), (C2DSize{120, 90}));
    // The host belongs to the fixture and outlives the local widget, so it must give up its
    // content first.
    host.SetContent(nullptr, false);
}

} // namespace
