/*
 * Checks the helpers that work on bare window handles: opacity, attached objects, coordinates,
 * fitting to the screen, hit tests, cursors and the message box. Each test gets a fresh top-level
 * window with one child on the memory backend, and the expected numbers follow from where those
 * two are placed. The window procedure cooperates by recording hit tests and by giving answers
 * that a test can steer or predict. Tests that need a particular screen or work area select the
 * backend again with that size.
 */
#include "gui/win32/messages/WindowHelpers.h"

#include "gui/win32/messages/NativeEvents.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;

// The lParam of the latest hit test, kept so that a test can see the packed screen point a helper
// sent.
LPARAM g_lastHitTest = 0;

// A window property named "transparent" turns the hit-test answer around without a second window
// class. WM_USER answers wParam + 1, so a result proves that the message came here and its answer
// went back.
LRESULT HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST)
    {
        g_lastHitTest = lParam;
        return GetPropA(window, "transparent") != nullptr ? HTTRANSPARENT : HTCLIENT;
    }
    if (message == WM_USER)
        return LRESULT(wParam + 1);
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        // The static initialiser registers the class once for the process, while the windows are
        // made anew for each test.
        static const char* cls = [] {
            WNDCLASSEXA description;
            description.lpfnWndProc = &HelperProc;
            description.lpszClassName = "WindowHelpersTest";
            RegisterClassExA(&description);
            return "WindowHelpersTest";
        }();
        // The top-level is at (300, 200) and the child at (40, 50) in it, so the child's screen
        // origin is (340, 250).
        top = CreateWindowExA(0, cls, "Top", WS_VISIBLE, 300, 200, 400, 300, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 40, 50, 100, 60, top, nullptr, nullptr, nullptr);
    }
    // Destroying the top-level takes its child along.
    void TearDown() override { DestroyWindow(top); }

    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(WindowHelpersTest, OpacityIsTheLayeredAlpha)
{
    struct Case
    {
        float opacity;
        bool layered;
        float read;
    };
    // Alpha is the opacity times 255, cut to a whole number: 0.999 gives 254.7 and so 254, 0.5
    // gives 127.5 and so 127. The row with 1.0 follows a layered one on purpose: full opacity has
    // to take the layered style off again.
    const Case cases[] = {{0.999f, true, 254 / 255.0f}, {1.0f, false, 1.0f}, {0.5f, true, 127 / 255.0f}, {0.0f, true, 0}};
    for (const Case& c : cases)
    {
        SetWindowOpacity(top, c.opacity);
        EXPECT_EQ(!IsNotLayeredWindow(top), c.layered) << c.opacity;
        EXPECT_NEAR(GetWindowOpacity(top), c.read, 1e-6) << c.opacity;
    }
    EXPECT_EQ(GetWindowOpacity(nullptr), 1.0f);
}

TEST_F(WindowHelpersTest, ObjectsAreFoundThroughModuleProperties)
{
    // A made-up address is enough, since the pointer is only stored and compared here.
    auto* widget = reinterpret_cast<CWidgetBase*>(0x1234);
    SetWidgetOfWindow(child, widget);
    EXPECT_EQ(GetWidgetFromWindow(child), widget);
    // Widgets and window bases are kept under separate properties, so setting one must not show up
    // as the other.
    EXPECT_EQ(GetWindowBaseFromWindow(child), nullptr);
    EXPECT_NE(std::string(GetWidgetPropertyName()).find("::_CWidgetBase::Ptr_"), std::string::npos);
    SetWidgetOfWindow(child, nullptr);
    EXPECT_EQ(GetWidgetFromWindow(child), nullptr);
    EXPECT_FALSE(IsNullWindow(top));
    SetPropA(top, "_Orvel::GUI::IWindow::IsNullWindow_", reinterpret_cast<HANDLE>(1));
    EXPECT_TRUE(IsNullWindow(top));
    EXPECT_FALSE(IsMessageWindowClass(top));
    // A handle that belongs to no window gives null.
    EXPECT_EQ(GetWidgetFromWindow(reinterpret_cast<HWND>(0x12345678)), nullptr);
}

TEST_F(WindowHelpersTest, CoordinatesOfChildrenAndTopLevels)
{
    // A top-level has no position inside a parent, so the answer is zero and not its screen
    // position.
    EXPECT_EQ(GetLogicalChildPosition(top), C2DPoint{});
    EXPECT_EQ(GetLogicalChildPosition(child), (C2DPoint{40, 50}));
    EXPECT_EQ(GetLogicalWindowScreenPosition(child), (C2DPoint{340, 250}));
    EXPECT_EQ(GetLogicalWindowOffsetInParent(child), (C2DPoint{40, 50}));
    EXPECT_EQ(Win32GetWindowSize(child), (C2DSize{100, 60}));
    EXPECT_EQ(GetTopLevelWindowHandle(child), top);
    EXPECT_EQ(GetParentIfChild(top), nullptr);
    C2DPoint point{10, 10};
    ClientToScreenLogical(child, point);
    // Client (10, 10) plus the child's screen origin (340, 250).
    EXPECT_EQ(point, (C2DPoint{350, 260}));
    ScreenToClientLogical(child, point);
    EXPECT_EQ(point, (C2DPoint{10, 10}));
    MoveChildWindowBy(child, {5, -5});
    EXPECT_EQ(GetLogicalChildPosition(child), (C2DPoint{45, 45}));
    MoveTopLevelWindowBy(top, {-100, 0});
    EXPECT_EQ(GetLogicalWindowScreenPosition(top), (C2DPoint{200, 200}));
    SetLogicalWindowClientSize(top, {320, 240});
    EXPECT_EQ(GetLogicalClientSize(top), (C2DSize{320, 240}));
    // These windows have no frame, so the client rectangle is as large as the window.
    EXPECT_EQ(GetClientRectForWindowSize(top, {500, 400}), (C2DRectangle{0, 0, 500, 400}));
}

TEST_F(WindowHelpersTest, PositionsAreFittedToTheScreenLeftAndTopFirst)
{
    Testing::UseMemoryBackend(1920, 1080);
    struct Case
    {
        C2DRectangle rectangle;
        C2DPoint expected;
    };
    // The right and bottom edges are fitted first: 1920 - 200 = 1720 and 1080 - 100 = 980. The
    // left and top edges then win: a width of 3000 would put x at -1080, which is raised to 0.
    const Case cases[] = {
        {{100, 100, 200, 100}, {100, 100}},
        {{1800, 1000, 200, 100}, {1720, 980}},  // just enough up and left
        {{-50, 500, 3000, 100}, {0, 500}},       // wider than the screen: the left edge
        {{500, -20, 100, 2000}, {500, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPositionToVirtualScreen(c.rectangle), c.expected);
}

// A window that grows (a 150 % zoom of a 960-pixel face on a 1600-pixel screen, say) is
// moved in onto the work area, which leaves the desktop's panel alone.
TEST_F(WindowHelpersTest, GrownWindowsAreKeptOnTheWorkArea)
{
    Testing::UseMemoryBackend(1600, 900);
    // Set after the backend is selected with its screen size; the rows below are fitted to 870 and
    // not to 900.
    Testing::SetWorkArea(RECT{0, 0, 1600, 870}); // a 30-pixel panel at the bottom
    struct Case
    {
        C2DRectangle rectangle;
        C2DPoint expected;
    };
    // Worked out as 1600 - 1440 = 160 for the first row and 870 - 600 = 270 for the second.
    const Case cases[] = {
        {{320, 100, 1440, 700}, {160, 100}}, // in from the right, just enough
        {{100, 300, 800, 600}, {100, 270}},  // up off the panel
        {{-40, -10, 400, 300}, {0, 0}},      // in from the left and the top
        {{200, 50, 1920, 1000}, {0, 0}},     // larger than the area: its title stays reachable
        {{10, 10, 300, 200}, {10, 10}},      // inside: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPositionToWorkArea(c.rectangle), c.expected)
            << c.rectangle.x << "," << c.rectangle.y << " " << c.rectangle.width << "x" << c.rectangle.height;

    SetWindowPos(top, nullptr, 320, 100, 1440, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    // True means that the window was moved; a window already in place and a child window both give
    // false.
    EXPECT_TRUE(KeepWindowOnWorkArea(top));
    EXPECT_EQ(GetLogicalWindowScreenPosition(top), (C2DPoint{160, 100}));
    EXPECT_EQ(GetLogicalWindowRectSize(top), (C2DSize{1440, 700})) << "moved, not resized";
    EXPECT_FALSE(KeepWindowOnWorkArea(top)) << "already there";
    EXPECT_FALSE(KeepWindowOnWorkArea(child)) << "children are their parent's business";
    // Returns to the default screen, so the size and the work area chosen here do not reach later
    // tests.
    Testing::UseMemoryBackend();
}

// The room a window may grow to is the work area less what its top-level holds around it
// (for the child: 300 x 240 of the 400 x 300 top-level).
TEST_F(WindowHelpersTest, TheRoomOnTheWorkAreaLeavesOutWhatTheTopLevelHoldsAroundAWindow)
{
    Testing::UseMemoryBackend(1600, 900);
    struct Case
    {
        RECT work;
        HWND window;
        C2DSize room;
    };
    // For the child, 1600 - 300 = 1300 and 870 - 240 = 630. With the panel at the left the area is
    // 1500 wide, which leaves 1200. In the last row 250 - 300 and 200 - 240 are negative and
    // become 0.
    const Case cases[] = {
        {{0, 0, 1600, 870}, top, {1600, 870}}, // a panel at the bottom
        {{0, 0, 1600, 870}, child, {1300, 630}},
        {{100, 0, 1600, 900}, child, {1200, 660}}, // a panel at the left
        {{0, 0, 250, 200}, child, {0, 0}},         // smaller than what lies around it
    };
    for (const Case& c : cases)
    {
        Testing::SetWorkArea(c.work);
        EXPECT_EQ(GetWorkAreaRoom(c.window), c.room)
            << c.work.left << "," << c.work.top << "-" << c.work.right << "," << c.work.bottom;
    }
    EXPECT_EQ(GetWorkAreaRoom(nullptr), C2DSize{});
    Testing::UseMemoryBackend();
}

TEST_F(WindowHelpersTest, HitTestsSendScreenPointsAsSignedWords)
{
    MoveTopLevelWindowBy(top, {-400, 0}); // the client origin is now left of the screen
    EXPECT_TRUE(Win32WindowHitTest(top, {80, 500}));
    // As a 16-bit word -20 is 65536 - 20 = 0xFFEC; the vertical part is 200 + 500 = 700.
    EXPECT_EQ(LOWORD(WPARAM(g_lastHitTest)), 0xFFEC); // screen x -100 + 80 = -20
    EXPECT_EQ(HIWORD(WPARAM(g_lastHitTest)), 700);
    // HelperProc now answers HTTRANSPARENT for the child, which counts as not hit.
    SetPropA(child, "transparent", reinterpret_cast<HANDLE>(1));
    EXPECT_FALSE(Win32WindowHitTest(child, {1, 1}));
    CWin32NativeEvent event(nullptr, WM_USER, 41, 0, 0);
    SendNativeEventToWindow(child, event);
    // HelperProc returns 41 + 1, and the helper stores that as the event's result.
    EXPECT_EQ(event.GetResult(), 42);
}

TEST_F(WindowHelpersTest, StateWrappersAndStandardCursors)
{
    EXPECT_FALSE(Win32HasFocus(nullptr));
    SetFocus(child);
    EXPECT_TRUE(Win32HasFocus(child));
    Win32ShowWindow(child, false);
    EXPECT_FALSE(Win32IsWindowVisible(child));
    EXPECT_EQ(Win32GetWindowText(top), "Top");
    // The check mark takes three bytes in UTF-8, so the text must come back whole and not be cut
    // or converted.
    Win32SetWindowText(top, "Renamed \xE2\x9C\x93");
    EXPECT_EQ(Win32GetWindowText(top), "Renamed \xE2\x9C\x93");
    EXPECT_EQ(GetSystemColor(0), (SRgb{0, 0, 0}));
    EXPECT_EQ(GetSystemColor(2), (SRgb{255, 255, 255}));
    EXPECT_FALSE(IsModifierDown(2));
    EXPECT_FALSE(IsMouseButtonDown(7));

    HCURSOR hand = GetStandardCursor(13);
    ASSERT_NE(hand, nullptr);
    // Asking twice gives the same handle, not a new cursor for each call.
    EXPECT_EQ(GetStandardCursor(13), hand);
    EXPECT_EQ(GetStandardCursor(14), nullptr);
    EXPECT_EQ(GetStandardCursor(15), nullptr);
    // 32512 and 32513 are the system's ids for the arrow and the text beam.
    EXPECT_EQ(GetStandardCursorId(GetStandardCursor(0)), 32512);
    EXPECT_EQ(GetStandardCursorId(GetStandardCursor(12)), 32513);
    EXPECT_EQ(LoadCursorFile(nullptr), nullptr);
}

TEST_F(WindowHelpersTest, CustomMessageBoxAnswersTheButtonIndex)
{
    Testing::AttachTestDriver(true);
    struct Case
    {
        std::vector<int> keys;
        int expected;
    };
    // Return presses the first button, Tab moves on to the second, and Escape closes the box with
    // -1.
    const Case cases[] = {{{VK_RETURN}, 0}, {{VK_TAB, VK_RETURN}, 1}, {{VK_ESCAPE}, -1}};
    // Kept outside the loop because the box description holds only a pointer to its characters.
    std::string longCaption(300, 'y');
    for (const Case& c : cases)
    {
        SCustomMessageBoxDescription box;
        box.caption = "Index";
        box.text = "Which?";
        box.buttons[0] = "First\nline";
        box.buttons[1] = longCaption.c_str();
        box.buttonCount = 2;
        box.icon = 3;
        // The box keeps this thread busy until it is answered, so the keys have to come from
        // another one.
        auto driver = std::async(std::launch::async, [&] {
            HWND window = nullptr;
            // The box may not exist yet when the driver starts, so it is looked for repeatedly;
            // the deadline keeps a box that never opens from hanging the search.
            for (const Orvel::Tests::CDeadline limit; (window == nullptr) && !limit.Passed();)
            {
                window = Testing::FindWindowByTitle("Index");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Keys are sent only after the box has settled.
            Testing::WaitUntilIdle(window, 2000);
            for (int key : c.keys)
                Testing::KeyDown(key);
        });
        EXPECT_EQ(ShowCustomMessageBox(box), c.expected);
        // Waits for the driver before the row's locals go away, since its lambda holds them by
        // reference.
        driver.get();
    }
    Testing::AttachTestDriver(false);
}

} // namespace
