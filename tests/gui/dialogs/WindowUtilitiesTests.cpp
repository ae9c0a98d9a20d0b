// The window functions offered to the programs: centring, text scaling, the recorded
// mouse position and the operations that prefer a framework object on the handle.

#include "gui/dialogs/WindowUtilities.h"

#include "../WidgetTestWindows.h"
#include "gui/win32/system/SystemTextScale.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

// A bare window created as a dialog on the owner it is given, so the tests can build dialogs with
// and without an owner.
class CDialog : public CWindow
{
public:
    bool CreateStep(HWND owner) override
    {
        return CreateAsDialog(owner, kWindowClosable | kWindowOverlapped);
    }
};

// The 1920 x 1080 screen is what the expected positions are worked out from. The text scale
// outlives a test, so it goes back to 1.0 afterwards; otherwise the 1.25 set below would reach
// tests that expect an unscaled system.
class WindowUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override { Testing::UseMemoryBackend(1920, 1080); }
    void TearDown() override { SetTextScaleFactor(1.0); }
};

TEST_F(WindowUtilitiesTest, ADialogIsCentredOnTheScreenOrOnItsOwnerAndKeptOnTheScreen)
{
    // Without an owner the screen is the frame: (1920 - 300) / 2 = 810 and (1080 - 200) / 2 = 440.
    CDialog alone;
    alone.SetSize({300, 200});
    ASSERT_TRUE(alone.Create(HWND(nullptr)));
    CenterWindowOnOwner(alone);
    EXPECT_EQ(alone.GetPosition(), (C2DPoint{810, 440}));

    // The owner is 601 x 401, so a 300 x 200 dialog is offset by 150 and 100 from its corner. For
    // the owner at (1700, 900) that gives (1850, 1000), which is pulled back to 1920 - 300 = 1620
    // and 1080 - 200 = 880.
    struct Case
    {
        C2DPoint ownerAt;
        C2DPoint expected;
    } cases[] = {
        {{100, 100}, {250, 200}},   // 100 + 301 / 2 and 100 + 201 / 2, halves truncated
        {{-400, -300}, {0, 0}},     // partly off the screen: pulled back on
        {{1700, 900}, {1620, 880}}, // off the bottom right
    };
    for (const Case& c : cases)
    {
        // Declared before the dialog, so the dialog is destroyed first and never outlives its
        // owner.
        CDialog ownerWindow;
        ownerWindow.SetSize({601, 401});
        ownerWindow.SetPosition(c.ownerAt);
        ASSERT_TRUE(ownerWindow.Create(HWND(nullptr)));
        CDialog dialog;
        dialog.SetSize({300, 200});
        ASSERT_TRUE(dialog.Create(ownerWindow.GetHandle()));
        CenterWindowOnOwner(dialog);
        EXPECT_EQ(dialog.GetPosition(), c.expected) << c.ownerAt.x << "," << c.ownerAt.y;
    }
}

TEST_F(WindowUtilitiesTest, TextSizesFollowTheTextScaleRoundedAwayFromZero)
{
    EXPECT_EQ(GetSystemTextScaleFactor(), 1.0);
    EXPECT_EQ(ApplyTextScaleFactor(450), 450);
    EXPECT_EQ(ApplyTextScaleFactor(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());

    ASSERT_TRUE(SetTextScaleFactor(1.25));
    // 450 * 1.25 = 562.5 becomes 563, and the negative size mirrors it. The largest int has no
    // room to grow and stays as it is.
    struct Case
    {
        int size;
        int expected;
    } cases[] = {{450, 563},
                 {-450, -563},
                 {2, 3},
                 {0, 0},
                 {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
    for (const Case& c : cases)
        EXPECT_EQ(ApplyTextScaleFactor(c.size), c.expected) << c.size;

    EXPECT_FALSE(SetTextScaleFactor(0.0));
    EXPECT_FALSE(SetTextScaleFactor(std::nan("")));
    EXPECT_EQ(GetSystemTextScaleFactor(), 1.25) << "refused values change nothing";
}

TEST_F(WindowUtilitiesTest, TheRecordedMousePositionWinsOverTheCursorPerThread)
{
    // Widgets of earlier tests on this thread recorded the mouse of their messages.
    RecordMousePosition(nullptr, false);
    Testing::MoveMouse(300, 250);
    EXPECT_EQ(GetMouseScreenPosition(), (C2DPoint{300, 250}));
    // Differs from the cursor's (300, 250), so the result shows which of the two sources answered.
    C2DPoint recorded{40, 50};
    RecordMousePosition(&recorded, true);
    EXPECT_EQ(GetMouseScreenPosition(), recorded);
    C2DPoint other;
    // The join comes before the result is read, so the two threads never touch it at once. The new
    // thread has recorded nothing and falls back to the cursor.
    std::thread([&] { other = GetMouseScreenPosition(); }).join();
    EXPECT_EQ(other, (C2DPoint{300, 250})) << "another thread has its own record";
    // Clears the record again, as it would otherwise stay with this thread for the tests that
    // follow.
    RecordMousePosition(nullptr, false);
    C2DPoint out;
    EXPECT_FALSE(GetRecordedMousePosition(out));
    EXPECT_EQ(GetWindowScaleFactor(nullptr), 1.0);
}

TEST_F(WindowUtilitiesTest, HandleOperationsPreferTheFrameworkObject)
{
    // The same calls are made on a framework widget and on a plain child window, since the
    // functions must work for both kinds of handle.
    HWND host = Orvel::Tests::WidgetTests::CreateHost(300, 200);
    Orvel::Tests::WidgetTests::CTestWidget widget;
    ASSERT_TRUE(widget.Create(host, 10, 10, 50, 40));
    HWND foreign = Orvel::Tests::WidgetTests::CreateForeignChild(host, 100, 10, 30, 20);

    EXPECT_TRUE(IsFrameworkWidgetWindow(widget.GetNativeHandle()));
    EXPECT_FALSE(IsFrameworkWidgetWindow(foreign));
    EXPECT_EQ(GetHandleSize(widget.GetNativeHandle()), (C2DSize{50, 40}));
    EXPECT_EQ(GetHandleSize(foreign), (C2DSize{30, 20}));
    // A resize through the handle has to show in the widget object's own size too.
    SetHandleClientSize(widget.GetNativeHandle(), {70, 45});
    EXPECT_EQ(widget.GetSize(), (C2DSize{70, 45}));
    SetHandleClientSize(foreign, {33, 22});
    EXPECT_EQ(GetHandleSize(foreign), (C2DSize{33, 22}));
    EXPECT_TRUE(IsHandleOpaque(widget.GetNativeHandle()));
    EXPECT_TRUE(IsHandleOpaque(foreign));

    widget.SetVisible(false);
    EXPECT_FALSE(IsHandleShown(widget.GetNativeHandle()));
    EXPECT_TRUE(IsHandleShown(foreign));

    // Focus: a foreign control holding the focus yields it; a widget only when it says so.
    SetHandleFocus(foreign);
    EXPECT_EQ(GetFocus(), foreign);
    EXPECT_TRUE(CanTakeFocusFromFocusedWidget());
    widget.SetVisible(true);
    SetHandleFocus(widget.GetNativeHandle());
    EXPECT_EQ(GetFocus(), widget.GetNativeHandle());
    widget.SetYieldsFocus(false);
    EXPECT_FALSE(CanTakeFocusFromFocusedWidget());

    // A framework child under a plain parent moves only as a child window.
    HWND other = Orvel::Tests::WidgetTests::CreateHost(100, 100);
    // From here on the widget belongs to the second host. The activation checks below depend on
    // it: activating that host makes the widget count as active, while activating the dialog does
    // not.
    SetHandleParent(widget.GetNativeHandle(), other);
    EXPECT_EQ(GetParent(widget.GetNativeHandle()), other);

    CDialog window;
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    SetHandleOpacity(window.GetHandle(), 0.5f);
    // Object and handle must report the same opacity; the requested 0.5 need only be met within
    // 0.01.
    EXPECT_FLOAT_EQ(window.GetOpacity(), GetHandleOpacity(window.GetHandle()));
    EXPECT_NEAR(GetHandleOpacity(window.GetHandle()), 0.5f, 0.01f);
    SetActiveWindow(window.GetHandle());
    EXPECT_TRUE(IsWindowActive(window));
    EXPECT_FALSE(IsWindowActive(widget)) << "the widget's top-level is not the active window";
    SetActiveWindow(other);
    EXPECT_TRUE(IsWindowActive(widget));

    // The round trip must cancel out wherever the host stands on the screen.
    C2DPoint point{5, 5};
    ClientToScreenOfObject(widget, point);
    ScreenToClientOfObject(widget, point);
    EXPECT_EQ(point, (C2DPoint{5, 5}));

    // The child goes before the window that is now its parent, while the widget object is still
    // alive.
    widget.DestroyNative();
    DestroyWindow(host);
    DestroyWindow(other);
}

} // namespace
