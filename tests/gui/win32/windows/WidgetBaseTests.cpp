#include "gui/win32/windows/WidgetBase.h"

#include "../../WidgetTestWindows.h"
#include "core/base/Command.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/Cursor.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowStyles.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using namespace Orvel::Tests::WidgetTests;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;

class CWidgetCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

template <typename Arg>
class TArgCounter : public Orvel::Core::TIArgCommand<Arg>
{
public:
    void Execute(Arg) override { ++count; }
    int count = 0;
};

class WidgetBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host = CreateHost();
    }
    void TearDown() override
    {
        DestroyWindow(host);
        SetLayerClock(nullptr);
    }
    // Until the queue is empty. The deadline lies ahead: one of "now" would end the pump
    // before its first message whenever the real clock ticks over in between.
    void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 5000); }

    HWND host = nullptr;
};

TEST_F(WidgetBaseTest, NewWidgetHasTheDefaults)
{
    CTestWidget widget;
    EXPECT_TRUE(widget.IsEnabled());
    EXPECT_TRUE(widget.IsVisible());
    EXPECT_EQ(widget.GetOpacity(), 1.0f);
    EXPECT_TRUE(widget.GetAcceptFocus());
    EXPECT_FALSE(widget.GetAutoFocus());
    EXPECT_TRUE(widget.GetYieldsFocus());
    EXPECT_TRUE(widget.GetMouseSensitive());
    EXPECT_FALSE(widget.IsMouseOver());
    EXPECT_EQ(widget.GetPosition(), (C2DPoint{0, 0}));
    EXPECT_EQ(widget.GetSize(), (C2DSize{0, 0}));
    EXPECT_EQ(widget.GetCursor(), nullptr);
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_EQ(widget.GetNativeHandle(), nullptr);
    EXPECT_EQ(widget.GetScale(), 1.0);
    EXPECT_FALSE(widget.HitTest({1, 1}));
    EXPECT_EQ(widget.GetParentWidget(), nullptr);

    ASSERT_TRUE(widget.Create(host, 5, 6, 40, 30));
    EXPECT_TRUE(widget.IsCreated());
    EXPECT_EQ(widget.GetSize(), (C2DSize{40, 30}));
    EXPECT_EQ(widget.GetPosition(), (C2DPoint{5, 6}));
    EXPECT_TRUE(widget.HitTest({1, 1}));
}

TEST_F(WidgetBaseTest, OpacityIsClampedWithOneEventPerChange)
{
    CTestWidget widget;
    CWidgetCounter changes;
    widget.GetOpacityChangedEvent().AddListener(&changes);
    struct SCase
    {
        float set;
        float stored;
        int events;
    };
    const SCase cases[] = {{1.5f, 1.0f, 0},   {-2.0f, 0.0f, 1},  {-1.0f, 0.0f, 1},
                           {0.25f, 0.25f, 2}, {0.25f, 0.25f, 2}, {7.0f, 1.0f, 3}};
    for (const SCase& c : cases)
    {
        widget.SetOpacity(c.set);
        EXPECT_EQ(widget.GetOpacity(), c.stored) << c.set;
        EXPECT_EQ(changes.count, c.events) << c.set;
    }
    widget.GetOpacityChangedEvent().Disconnect(&changes);
}

TEST_F(WidgetBaseTest, OpacityOfTopLevelWindowIsLayeredAlphaButOfChildOnlyStored)
{
    CTestWidget child;
    ASSERT_TRUE(child.Create(host, 0, 0, 20, 20));
    child.SetOpacity(0.5f);
    EXPECT_EQ(GetWindowLongPtrW(child.GetNativeHandle(), GWL_EXSTYLE) & LONG_PTR(WS_EX_LAYERED), 0);

    CWidgetAdapter* top = static_cast<CWidgetAdapter*>(GetOrCreateWidgetAdapter(CreateHost(50, 50)));
    HWND topWindow = top->GetNativeHandle();
    top->SetOpacity(0.5f);
    EXPECT_NE(GetWindowLongPtrW(topWindow, GWL_EXSTYLE) & LONG_PTR(WS_EX_LAYERED), 0);
    EXPECT_NEAR(GetWindowOpacity(topWindow), 127.0f / 255.0f, 1e-6);
    top->SetOpacity(1.0f);
    EXPECT_EQ(GetWindowLongPtrW(topWindow, GWL_EXSTYLE) & LONG_PTR(WS_EX_LAYERED), 0);
    DestroyWindow(topWindow);
}

TEST_F(WidgetBaseTest, LightParentMakesPositionsRelative)
{
    CTestWidget lightParent;
    lightParent.SetPosition({100, 50});
    CTestWidget widget;
    widget.SetLightParent(&lightParent);
    ASSERT_TRUE(widget.Create(host, 0, 0, 10, 10));
    widget.SetPosition({10, 10});
    EXPECT_EQ(GetLogicalChildPosition(widget.GetNativeHandle()), (C2DPoint{110, 60}));
    EXPECT_EQ(widget.GetPosition(), (C2DPoint{10, 10}));
    EXPECT_EQ(widget.GetAbsolutePosition(), (C2DPoint{110, 60}));

    // A move of the window itself comes back relative too.
    SetWindowPos(widget.GetNativeHandle(), nullptr, 130, 70, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(widget.GetPosition(), (C2DPoint{30, 20}));
    widget.MoveBy({-5, 5});
    EXPECT_EQ(GetLogicalChildPosition(widget.GetNativeHandle()), (C2DPoint{125, 75}));
    EXPECT_EQ(widget.GetPosition(), (C2DPoint{25, 25}));
}

TEST_F(WidgetBaseTest, VisibilityInvalidatesAroundShowAndHideOnce)
{
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 0, 0, 20, 20));
    CWidgetCounter changes;
    widget.GetVisibilityChangedEvent().AddListener(&changes);
    widget.SetVisible(false);
    widget.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(widget.GetNativeHandle()));
    EXPECT_EQ(changes.count, 1);
    widget.SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(widget.GetNativeHandle()));
    EXPECT_EQ(changes.count, 2);
    widget.GetVisibilityChangedEvent().Disconnect(&changes);
}

TEST_F(WidgetBaseTest, ReflectedColourOfAWidgetControlSkipsTheParentsHandling)
{
    CTestWidget parent;
    ASSERT_TRUE(parent.Create(host, 0, 0, 100, 100));
    CTestWidget control;
    ASSERT_TRUE(control.Create(parent.GetNativeHandle(), 0, 0, 20, 20));
    HWND foreign = CreateForeignChild(parent.GetNativeHandle(), 30, 0, 20, 20);
    HWND parentWindow = parent.GetNativeHandle();
    constexpr UINT kReflected = kReflectedMessageBase + WM_CTLCOLORSTATIC;

    EXPECT_EQ(
        SendMessageW(parentWindow, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(control.GetNativeHandle())),
        kReflectedBrush);
    EXPECT_EQ(CountSeen(parentWindow, WM_CTLCOLORSTATIC), 0);
    EXPECT_EQ(CountSeen(control.GetNativeHandle(), kReflected), 1);

    // A control without a widget is not asked; the parent answers itself.
    EXPECT_EQ(SendMessageW(parentWindow, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(foreign)),
              kOwnColorAnswer);
    EXPECT_EQ(CountSeen(parentWindow, WM_CTLCOLORSTATIC), 1);
    EXPECT_EQ(CountSeen(foreign, kReflected), 0);
}

TEST_F(WidgetBaseTest, NotificationsAreReflectedOnlyWithASender)
{
    CTestWidget parent;
    ASSERT_TRUE(parent.Create(host, 0, 0, 100, 100));
    HWND control = CreateForeignChild(parent.GetNativeHandle(), 0, 0, 20, 20);
    constexpr UINT kNotify = kReflectedMessageBase + WM_NOTIFY;
    constexpr UINT kCommand = kReflectedMessageBase + WM_COMMAND;

    NMHDR header;
    header.hwndFrom = control;
    SendMessageW(parent.GetNativeHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    NMHDR anonymous;
    SendMessageW(parent.GetNativeHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&anonymous));
    SendMessageW(parent.GetNativeHandle(), WM_NOTIFY, 0, 0);
    SendMessageW(parent.GetNativeHandle(), WM_COMMAND, 5, reinterpret_cast<LPARAM>(control));
    SendMessageW(parent.GetNativeHandle(), WM_COMMAND, 5, 0);

    EXPECT_EQ(CountSeen(control, kNotify), 1);
    EXPECT_EQ(CountSeen(control, kCommand), 1);
    // The parent's own procedure still saw every one.
    EXPECT_EQ(CountSeen(parent.GetNativeHandle(), WM_NOTIFY), 3);
    EXPECT_EQ(CountSeen(parent.GetNativeHandle(), WM_COMMAND), 2);
}

TEST_F(WidgetBaseTest, TimersAddedBeforeCreationAreArmedAtCreation)
{
    CManualClock clock;
    SetLayerClock(&clock);
    CTestWidget widget;
    auto* command = new CWidgetCounter;
    widget.GetTimerProvider().AddTimer(100, command);
    clock.Advance(300);
    Pump();
    EXPECT_EQ(command->count, 0);

    ASSERT_TRUE(widget.Create(host, 0, 0, 10, 10));
    clock.Advance(100);
    Pump();
    EXPECT_EQ(command->count, 1);
    EXPECT_EQ(CountSeen(widget.GetNativeHandle(), WM_TIMER), 1);

    // A timer message whose identifier has no record runs nothing.
    SendMessageW(widget.GetNativeHandle(), WM_TIMER, 12345, 0);
    EXPECT_EQ(command->count, 1);

    Orvel::Core::ICommand* owned = command;
    widget.GetTimerProvider().RemoveTimer(owned, true);
    clock.Advance(500);
    Pump();
}

TEST_F(WidgetBaseTest, ARetimedCommandRunsAtTheNewPeriodUntilTheWindowIsMadeAgain)
{
    CManualClock clock;
    SetLayerClock(&clock);
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 0, 0, 10, 10));
    CWidgetCounter command;
    widget.GetTimerProvider().AddTimer(100, &command);
    widget.GetTimerProvider().AddTimer(500, &command);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(command.count, 0);
    clock.Advance(400);
    Pump();
    EXPECT_EQ(command.count, 1);

    widget.DestroyNative();
    Pump();
    ASSERT_TRUE(widget.Create(host, 0, 0, 10, 10));
    clock.Advance(100);
    Pump();
    EXPECT_EQ(command.count, 2);
    widget.GetTimerProvider().RemoveTimer(&command, false);
}

TEST_F(WidgetBaseTest, ABurstOfUrgentInvalidationsQueuesOneUpdate)
{
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 0, 0, 40, 40));
    Pump();
    int invokerMessages = 0;
    struct CInvokerCounter : Orvel::Core::TIArgCommand<const IEvent&>
    {
        int* count;
        void Execute(const IEvent& event) override
        {
            if (const_cast<IEvent&>(event).GetNativeEvent()->GetMessageCode() == kInvokerMessage)
                ++*count;
        }
    } counter;
    counter.count = &invokerMessages;
    widget.GetEventsProvider().AddListener(&counter);

    widget.SetHighRedrawPriority(true);
    widget.InvalidateRect({0, 0, 10, 10});
    widget.InvalidateRect({5, 5, 10, 10});
    EXPECT_TRUE(widget.IsUpdatePending());
    Pump();
    EXPECT_EQ(invokerMessages, 1);
    EXPECT_FALSE(widget.IsUpdatePending());

    widget.InvalidateRect({0, 0, 10, 10});
    Pump();
    EXPECT_EQ(invokerMessages, 2);

    // Without high priority an invalidation only marks the area.
    widget.SetHighRedrawPriority(false);
    widget.InvalidateRect({0, 0, 10, 10});
    EXPECT_FALSE(widget.IsUpdatePending());
    Pump();
    EXPECT_EQ(invokerMessages, 2);
    widget.GetEventsProvider().Disconnect(&counter);
}

TEST_F(WidgetBaseTest, HoverAfterRestingAndLeaveOnTheManualClock)
{
    CManualClock clock;
    SetLayerClock(&clock);
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 50, 50, 40, 40));
    Pump();
    POINT origin{0, 0};
    ClientToScreen(widget.GetNativeHandle(), &origin);

    std::vector<C2DPoint> hovers;
    struct CHover : Orvel::Core::TIArgCommand<const C2DPoint&>
    {
        std::vector<C2DPoint>* seen;
        void Execute(const C2DPoint& p) override { seen->push_back(p); }
    } hover;
    hover.seen = &hovers;
    CWidgetCounter leaves;
    widget.GetMouseHoverEvent().AddListener(&hover);
    widget.GetMouseOverChangedEvent().AddListener(&leaves);

    Testing::MoveMouse(origin.x + 10, origin.y + 10);
    Pump();
    clock.Advance(399);
    Pump();
    EXPECT_TRUE(hovers.empty());
    clock.Advance(1);
    Pump();
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0], (C2DPoint{10, 10}));
    EXPECT_EQ(leaves.count, 0);

    // Resting within the 4 x 4 box after a move counts from the move.
    Testing::MoveMouse(origin.x + 12, origin.y + 11);
    Pump();
    clock.Advance(400);
    Pump();
    EXPECT_EQ(hovers.size(), 2u);

    Testing::MoveMouse(origin.x + 100, origin.y + 100);
    Pump();
    EXPECT_EQ(leaves.count, 1);
    clock.Advance(1000);
    Pump();
    EXPECT_EQ(hovers.size(), 2u);
    widget.GetMouseHoverEvent().Disconnect(&hover);
    widget.GetMouseOverChangedEvent().Disconnect(&leaves);
}

TEST_F(WidgetBaseTest, TheMousePositionOfTheMessageBeingHandledIsRecorded)
{
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 50, 50, 40, 40));
    Pump();
    HWND window = widget.GetNativeHandle();
    POINT origin{0, 0};
    ClientToScreen(window, &origin);

    // Screen points come as they are; client points of the mouse messages are moved to
    // the screen; other messages leave the last record alone.
    struct SCase
    {
        UINT message;
        int x, y;
        C2DPoint recorded;
    };
    const SCase cases[] = {
        {WM_NCMOUSEMOVE, -20, 700, {-20, 700}},
        {WM_POINTERDOWN, 400, 300, {400, 300}},
        {WM_NCPOINTERUP, 401, 301, {401, 301}},
        {WM_LBUTTONDOWN, 5, 6, {origin.x + 5, origin.y + 6}},
        {WM_RBUTTONDOWN, -3, 7, {origin.x - 3, origin.y + 7}},
        {WM_MOUSEMOVE, 8, 9, {origin.x + 8, origin.y + 9}},
        {WM_KEYDOWN, 1, 1, {origin.x + 8, origin.y + 9}},
        {WM_LBUTTONUP, 30, 30, {origin.x + 8, origin.y + 9}},
    };
    for (const SCase& c : cases)
    {
        SendMessageW(window, c.message, 0, MAKELPARAM(c.x, c.y));
        C2DPoint recorded;
        ASSERT_TRUE(GetRecordedMousePosition(recorded)) << c.message;
        EXPECT_EQ(recorded, c.recorded) << c.message;
        // The framework's record is the thread's cursor-position override.
        C2DPoint overridden;
        ASSERT_TRUE(GetThreadCursorPositionOverride(overridden)) << c.message;
        EXPECT_EQ(overridden, c.recorded) << c.message;
    }

    // Queued input: a popup opened from the press appears where the press was, though the
    // pointer has moved on by the time the press is handled.
    struct CPress : Orvel::Core::TIArgCommand<const IMouseEvent&>
    {
        std::vector<C2DPoint> seen;
        void Execute(const IMouseEvent&) override { seen.push_back(GetMouseScreenPosition()); }
    } press;
    widget.GetMouseButtonEvent().AddListener(&press);
    Testing::MoveMouse(origin.x + 20, origin.y + 25);
    Testing::PressButton(1);
    Testing::MoveMouse(origin.x + 300, origin.y + 300);
    Pump();
    Testing::ReleaseButton(1);
    Pump();
    widget.GetMouseButtonEvent().Disconnect(&press);
    ASSERT_FALSE(press.seen.empty());
    EXPECT_EQ(press.seen[0], (C2DPoint{origin.x + 20, origin.y + 25}));
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, origin.x + 300);
}

TEST_F(WidgetBaseTest, CursorAnswersSetCursorAndEventsFollowTheWindow)
{
    CTestWidget widget;
    CWidgetCounter created;
    CWidgetCounter destroyed;
    CWidgetCounter resized;
    widget.GetCreatedEvent().AddListener(&created);
    widget.GetDestroyedEvent().AddListener(&destroyed);
    widget.GetResizedEvent().AddListener(&resized);
    ASSERT_TRUE(widget.Create(host, 0, 0, 30, 30));
    EXPECT_EQ(created.count, 1);
    widget.SetSize({50, 20});
    EXPECT_EQ(GetLogicalWindowSize(widget.GetNativeHandle()), (C2DSize{50, 20}));
    EXPECT_GE(resized.count, 1);

    CCursor cursor(GetStandardCursor(1));
    widget.SetCursor(&cursor);
    ASSERT_NE(widget.GetCursor(), nullptr);
    EXPECT_EQ(SendMessageW(widget.GetNativeHandle(), WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(GetCursor(), cursor.GetHandle());
    EXPECT_EQ(CountSeen(widget.GetNativeHandle(), WM_SETCURSOR), 0);

    // The window ending by itself leaves the widget object alive, without a window.
    DestroyWindow(widget.GetNativeHandle());
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_FALSE(widget.IsCreated());
    widget.GetCreatedEvent().Disconnect(&created);
    widget.GetDestroyedEvent().Disconnect(&destroyed);
    widget.GetResizedEvent().Disconnect(&resized);
}

TEST_F(WidgetBaseTest, AutoFocusTakesTheFocusOnlyFromWidgetsThatYieldIt)
{
    SetActiveWindow(host);
    CTestWidget editor;
    ASSERT_TRUE(editor.Create(host, 0, 0, 40, 40));
    CTestWidget hovered;
    ASSERT_TRUE(hovered.Create(host, 100, 0, 40, 40));
    hovered.SetAutoFocus(true);
    POINT inside{10, 10};
    ClientToScreen(hovered.GetNativeHandle(), &inside);

    struct SCase
    {
        bool yields;
        bool moves;
    };
    for (const SCase c : {SCase{false, false}, SCase{true, true}})
    {
        editor.SetYieldsFocus(c.yields);
        editor.SetFocus(true);
        ASSERT_TRUE(editor.HasFocus());
        Testing::MoveMouse(inside.x, inside.y);
        Pump();
        EXPECT_EQ(hovered.HasFocus(), c.moves) << c.yields;
        Testing::MoveMouse(0, 0);
        Pump();
    }

    // A widget that does not accept the focus never takes it by hovering.
    hovered.SetAcceptFocus(false);
    editor.SetFocus(true);
    Testing::MoveMouse(inside.x, inside.y);
    Pump();
    EXPECT_TRUE(editor.HasFocus());
}

TEST_F(WidgetBaseTest, StateFollowsTheWindowsOwnMessages)
{
    CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 0, 0, 20, 20));
    CWidgetCounter enabled;
    widget.GetEnabledChangedEvent().AddListener(&enabled);
    EnableWindow(widget.GetNativeHandle(), FALSE);
    EXPECT_FALSE(widget.IsEnabled());
    EXPECT_EQ(enabled.count, 1);
    widget.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(widget.GetNativeHandle()));
    EXPECT_EQ(enabled.count, 2);
    widget.GetEnabledChangedEvent().Disconnect(&enabled);

    EXPECT_FALSE(widget.HasMouseCapture());
    SetCapture(widget.GetNativeHandle());
    EXPECT_TRUE(widget.HasMouseCapture());
    ReleaseCapture();

    EXPECT_FALSE(widget.IsTabStop());
    widget.SetTabStop(true);
    EXPECT_TRUE(widget.IsTabStop());

    // Moving the widget into another top-level window tells its listeners.
    HWND otherHost = CreateHost(100, 100);
    CWidgetBase* other = GetOrCreateWidgetAdapter(otherHost);
    CWidgetCounter topLevel;
    widget.GetTopLevelChangedEvent().AddListener(&topLevel);
    widget.SetParent(*other);
    SendMessageW(widget.GetNativeHandle(), WM_USER, 0, 0);
    EXPECT_EQ(topLevel.count, 1);
    EXPECT_EQ(widget.GetOwnerHandle(), otherHost);
    widget.GetTopLevelChangedEvent().Disconnect(&topLevel);
    DestroyWindow(otherHost);
    EXPECT_FALSE(widget.IsCreated());
}

TEST_F(WidgetBaseTest, DestroyNativeLetsTheLastMessagesThroughTheWidget)
{
    CTestWidget widget;
    CWidgetCounter destroyed;
    widget.GetDestroyedEvent().AddListener(&destroyed);
    ASSERT_TRUE(widget.Create(host, 0, 0, 20, 20));
    HWND window = widget.GetNativeHandle();
    widget.DestroyNative();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_FALSE(widget.GetThreadInvoker().Post(new CWidgetCounter, true));
    widget.GetDestroyedEvent().Disconnect(&destroyed);
}

TEST_F(WidgetBaseTest, AWidgetJoinsADynamicObjectOnce)
{
    // The counters outlive the object, which deletes the first widget last.
    CWidgetCounter deleted;
    CWidgetCounter secondDeleted;
    Orvel::Runtime::CDynamicObject object;
    auto* first = new CTestWidget;
    first->GetDeletedEvent().AddListener(&deleted);
    EXPECT_TRUE(AddWidgetToDynamicObject(object, first, true));
    EXPECT_NE(object.GetInterface("{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}"), nullptr);
    // A second widget is refused and, being owned, deleted with its holder.
    auto* second = new CTestWidget;
    second->GetDeletedEvent().AddListener(&secondDeleted);
    EXPECT_FALSE(AddWidgetToDynamicObject(object, second, true));
    EXPECT_EQ(secondDeleted.count, 1);
    EXPECT_EQ(deleted.count, 0);
}

// A widget that lets what lies behind it show through.
class CTransparentWidget : public CTestWidget
{
public:
    bool IsTransparent() override { return true; }
};

RECT UpdateRect(HWND window)
{
    RECT rect{};
    GetUpdateRect(window, &rect, FALSE);
    return rect;
}

TEST_F(WidgetBaseTest, InvalidationReachesTransparentWidgetsAboveAndInside)
{
    CTestWidget parent;
    ASSERT_TRUE(parent.Create(host, 0, 0, 200, 100));
    CTestWidget below;
    ASSERT_TRUE(below.Create(parent.GetNativeHandle(), 10, 10, 50, 50));
    CTransparentWidget above;
    ASSERT_TRUE(above.Create(parent.GetNativeHandle(), 40, 20, 50, 50));
    CTestWidget opaqueAbove;
    ASSERT_TRUE(opaqueAbove.Create(parent.GetNativeHandle(), 0, 0, 200, 100));
    CTransparentWidget inside;
    ASSERT_TRUE(inside.Create(below.GetNativeHandle(), 20, 20, 10, 10));
    Pump();
    for (HWND w : {parent.GetNativeHandle(), below.GetNativeHandle(), above.GetNativeHandle(),
                   opaqueAbove.GetNativeHandle(), inside.GetNativeHandle()})
        ValidateRect(w, nullptr);

    below.InvalidateRect({20, 20, 30, 10});
    RECT own = UpdateRect(below.GetNativeHandle());
    EXPECT_EQ(own.left, 20);
    EXPECT_EQ(own.right, 50);
    // In the parent the area is (30, 30)-(60, 40); the transparent widget at (40, 20)
    // gets its part, (0, 10)-(20, 20) in its own coordinates.
    RECT shown = UpdateRect(above.GetNativeHandle());
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.top, 10);
    EXPECT_EQ(shown.right, 20);
    EXPECT_EQ(shown.bottom, 20);
    // The opaque widget above is left alone; so is the parent itself.
    EXPECT_EQ(UpdateRect(opaqueAbove.GetNativeHandle()).right, 0);
    EXPECT_EQ(UpdateRect(parent.GetNativeHandle()).right, 0);
    // The transparent child inside gets the part that covers it.
    RECT child = UpdateRect(inside.GetNativeHandle());
    EXPECT_EQ(child.left, 0);
    EXPECT_EQ(child.top, 0);
    EXPECT_EQ(child.right, 10);
    EXPECT_EQ(child.bottom, 10);
}

} // namespace
