/*
 * Drives the window layer's calls directly and compares the results and the messages they cause
 * with exact expected lists. Windows created through the fixture use a recording class, which logs
 * messages as "name:MESSAGE" strings in one shared recorder. Taking the log also empties it, so
 * tests take it once to drop setup noise and again to read the messages under test. The recorder's
 * handler can watch a message by returning false, or answer it by filling in the result and
 * returning true.
 */
#include "tests/platform/winui/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
using namespace Orvel::Tests::WinUiTest;

class WindowLifeTest : public ::testing::Test
{
protected:
    // The recorder outlives a single test, so the log and handler are cleared before the body
    // runs.
    void SetUp() override
    {
        // Called only to empty the log; the returned messages are dropped.
        CurrentRecorder().Take();
        CurrentRecorder().handler = nullptr;
    }
    // Several handlers capture a test's locals by reference, so none may stay installed once the
    // test body has returned.
    void TearDown() override { CurrentRecorder().handler = nullptr; }

    // One string serves as the window's title and as its label in the log. `parent` becomes the
    // parent of a WS_CHILD window but the owner of a WS_POPUP one. The result is null when
    // creation fails.
    HWND Make(const std::string& name, DWORD style, HWND parent, int x = 0, int y = 0, int w = 50, int h = 40)
    {
        HWND window = CreateWindowExA(0, RecordingClass(), name.c_str(), style, x, y, w, h, parent, nullptr,
                                      nullptr, nullptr);
        CurrentRecorder().Name(window, name);
        return window;
    }
};

TEST_F(WindowLifeTest, CreationSendsNcCreateCreateSizeMoveAndKeepsTheTitle)
{
    // The name is known only after creation, so the first messages read "?".
    HWND window = Make("W", 0, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CurrentRecorder().Take(), (std::vector<std::string>{"?:NCCREATE", "?:CREATE", "?:SIZE", "?:MOVE"}));
    char title[8];
    // The returned length leaves out the terminator, so "W" gives 1.
    EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 1);
    EXPECT_STREQ(title, "W");
    DestroyWindow(window);
}

TEST_F(WindowLifeTest, MinusOneFromCreateFailsTheCreationAndDestroysTheWindow)
{
    // Returning true makes `*result` the procedure's answer, and -1 for WM_CREATE tells
    // CreateWindowExA to give up and return null.
    CurrentRecorder().handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_CREATE)
            return false;
        *result = -1;
        return true;
    };
    HWND window = Make("X", 0, nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(CurrentRecorder().Take(),
              (std::vector<std::string>{"?:NCCREATE", "?:CREATE", "?:DESTROY", "?:NCDESTROY"}));
}

TEST_F(WindowLifeTest, DestructionRunsOwnedThenDestroyTopDownThenNcDestroyBottomUp)
{
    // P has the children A and B, and A has the child A1. O is a popup, so P owns it without being
    // its parent.
    HWND parent = Make("P", 0, nullptr);
    HWND a = Make("A", WS_CHILD, parent);
    HWND a1 = Make("A1", WS_CHILD, a);
    HWND b = Make("B", WS_CHILD, parent);
    HWND owned = Make("O", WS_POPUP, parent);
    ASSERT_TRUE(a1 && b && owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    std::vector<bool> aliveDuringOwnNcDestroy;
    // Samples the handle while WM_NCDESTROY is being handled: it must stay valid until that last
    // message is done. Returning false leaves the destruction itself undisturbed.
    CurrentRecorder().handler = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_NCDESTROY)
            aliveDuringOwnNcDestroy.push_back(IsWindow(window) != FALSE);
        return false;
    };
    // Drops the creation messages, so the next Take holds the destruction alone.
    CurrentRecorder().Take();
    ASSERT_TRUE(DestroyWindow(parent));
    // B was created after A, so it is in front of A and comes first among siblings.
    EXPECT_EQ(CurrentRecorder().Take(),
              (std::vector<std::string>{"O:DESTROY", "O:NCDESTROY", "P:DESTROY", "B:DESTROY", "A:DESTROY",
                                        "A1:DESTROY", "A1:NCDESTROY", "A:NCDESTROY", "B:NCDESTROY", "P:NCDESTROY"}));
    // Five windows are destroyed, so five samples are expected, none of them false.
    EXPECT_EQ(aliveDuringOwnNcDestroy, std::vector<bool>(5, true));
    for (HWND window : {parent, a, a1, b, owned})
        EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLifeTest, AWindowMayDestroyItselfInsideItsOwnProcedure)
{
    HWND window = Make("S", 0, nullptr);
    // DestroyWindow sends its messages back through this handler while it is still running. They
    // are not WM_USER, so they pass through and the nesting ends there.
    CurrentRecorder().handler = [](HWND w, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_USER)
            DestroyWindow(w);
        return false;
    };
    SendMessageA(window, WM_USER, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    // A second destruction is refused rather than repeated.
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowLifeTest, DefaultProcedureAnswers)
{
    HWND parent = Make("P", 0, nullptr);
    HWND child = Make("C", WS_CHILD, parent);
    struct Case
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    // The order of the rows matters: WM_SETTEXT stores "caption", and the length row after it then
    // reads 7.
    const Case cases[] = {
        {WM_NCHITTEST, 0, MAKELPARAM(5, 5), HTCLIENT},
        {WM_GETDLGCODE, 0, 0, 0},
        {WM_SETTEXT, 0, reinterpret_cast<LPARAM>("caption"), TRUE},
        {WM_GETTEXTLENGTH, 0, 0, 7},
        // No class brush: nothing erased.
        {WM_ERASEBKGND, 0, 0, 0},
    };
    // Calls the default procedure directly, bypassing the child's own window procedure.
    for (const Case& c : cases)
        EXPECT_EQ(DefWindowProcA(child, c.message, c.wParam, c.lParam), c.expected) << c.message;

    // SETCURSOR asks the parent first; an answer there ends it.
    std::vector<HWND> asked;
    // Notes which windows are asked. The child would show up in the list if it were asked too.
    CurrentRecorder().handler = [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_SETCURSOR)
            return false;
        asked.push_back(w);
        *result = w == parent ? TRUE : FALSE;
        return w == parent;
    };
    EXPECT_EQ(DefWindowProcA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, 0)), TRUE);
    EXPECT_EQ(asked, std::vector<HWND>{parent});

    // SC_CLOSE sends WM_CLOSE, whose default destroys the window.
    CurrentRecorder().handler = nullptr;
    CurrentRecorder().Take();
    SendMessageA(parent, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    // Only the first entry is compared, since the order of the destruction messages has its own
    // test.
    auto log = CurrentRecorder().Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "P:CLOSE");
}

TEST_F(WindowLifeTest, WindowTextKeepsWholeCharactersInBothEncodings)
{
    HWND window = Make("T", 0, nullptr);
    // The three characters take 1 + 1 + 2 = 4 UTF-16 units and 1 + 2 + 4 = 7 UTF-8 bytes.
    const char16_t wide[] = u"a\u00E9\U0001F600";
    ASSERT_TRUE(SetWindowTextW(window, wide));
    char utf8[16];
    EXPECT_EQ(GetWindowTextA(window, utf8, sizeof utf8), 7);
    EXPECT_STREQ(utf8, "a\xC3\xA9\xF0\x9F\x98\x80");
    // A buffer too small for the emoji stops before it instead of cutting it.
    EXPECT_EQ(GetWindowTextA(window, utf8, 6), 3);
    // Six bytes leave five beside the terminator. The first two characters use 3, and the emoji's
    // 4 would make 7, so the result is 3 bytes.
    EXPECT_STREQ(utf8, "a\xC3\xA9");
    char16_t back[8];
    EXPECT_EQ(GetWindowTextW(window, back, 8), 4);
    EXPECT_EQ(std::u16string(back), std::u16string(wide));
    // Four units leave three beside the terminator. Two are used, and the one left cannot hold a
    // surrogate pair.
    EXPECT_EQ(GetWindowTextW(window, back, 4), 2);
    DestroyWindow(window);
}

TEST_F(WindowLifeTest, PropertiesByNameAndByAtomGoWithTheWindow)
{
    HWND window = Make("R", 0, nullptr);
    // Only the addresses matter: they are two distinct values to store as properties.
    int a = 0, b = 0;
    ASSERT_TRUE(SetPropA(window, "Orvel::Prop", &a));
    ATOM atom = GlobalAddAtomA("Orvel::Other");
    // Atoms for strings start at 0xC000; smaller values are integer atoms.
    ASSERT_GE(atom, 0xC000);
    ASSERT_TRUE(SetPropA(window, MAKEINTATOM(atom), &b));
    EXPECT_EQ(GetPropA(window, "orvel::prop"), &a); // names compare without case
    // Set by atom and read by name: both forms reach the same property.
    EXPECT_EQ(GetPropA(window, "Orvel::Other"), &b);
    EXPECT_EQ(RemovePropA(window, "Orvel::Prop"), &a);
    EXPECT_EQ(GetPropA(window, "Orvel::Prop"), nullptr);
    DestroyWindow(window);
    // The atom's property was still attached when the window was destroyed, so this shows that it
    // went with the window.
    EXPECT_EQ(GetPropA(window, MAKEINTATOM(atom)), nullptr);
}

TEST(AtomTableTest, SharedByAtomsAndClipboardFormats)
{
    ATOM atom = GlobalAddAtomA("Orvel::Win32::Custom");
    EXPECT_GE(atom, 0xC000);
    // A spelling that differs only in case finds the existing atom, and the name read back below
    // keeps the first spelling.
    EXPECT_EQ(RegisterClipboardFormatA("ORVEL::WIN32::CUSTOM"), atom);
    char name[64];
    EXPECT_GT(GetClipboardFormatNameA(atom, name, sizeof name), 0);
    EXPECT_STREQ(name, "Orvel::Win32::Custom");
    // A "#" followed by digits stands for the integer atom of that number and stores no string.
    EXPECT_EQ(GlobalAddAtomA("#42"), 42);
    // Predefined formats have no registered name, hence the length 0.
    EXPECT_EQ(GetClipboardFormatNameA(CF_UNICODETEXT, name, sizeof name), 0);
}

TEST_F(WindowLifeTest, ClassesArePerModuleAndSubclassingChainsProcedures)
{
    // These handles only have to differ from each other, as a class is found by its name and
    // module together.
    auto* moduleA = reinterpret_cast<HINSTANCE>(0x10000);
    auto* moduleB = reinterpret_cast<HINSTANCE>(0x20000);
    WNDCLASSEXA description;
    description.lpfnWndProc = &DefWindowProcA;
    description.lpszClassName = "WinUiTestPerModule";
    description.hInstance = moduleA;
    EXPECT_NE(RegisterClassExA(&description), 0);
    // The same name in the same module is refused, while the other module below may register it as
    // well.
    EXPECT_EQ(RegisterClassExA(&description), 0);
    description.hInstance = moduleB;
    EXPECT_NE(RegisterClassExA(&description), 0);
    EXPECT_EQ(CreateWindowExA(0, "WinUiTestPerModule", "", 0, 0, 0, 1, 1, nullptr, nullptr,
                              reinterpret_cast<HINSTANCE>(0x30000), nullptr),
              nullptr);
    HWND window =
        CreateWindowExA(0, "WinUiTestPerModule", "", 0, 0, 0, 1, 1, nullptr, nullptr, moduleA, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClassA("WinUiTestPerModule", moduleA)); // a window still uses it

    // Static because a lambda without captures must reach it; a capturing one could not convert to
    // a WNDPROC. It is assigned in a separate statement so that a repeated run sets it again.
    static WNDPROC previous = nullptr;
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_USER)
                return 77;
            // Messages other than WM_USER go on to the replaced procedure, which is why
            // WM_NCHITTEST below still gets the default answer.
            return CallWindowProcA(previous, w, m, wp, lp);
        })));
    EXPECT_EQ(previous, &DefWindowProcA);
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 77);
    EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, 0), HTCLIENT);
    DestroyWindow(window);
    // Succeeds now that the window is gone. Removing both classes also lets the registrations
    // above succeed when the test is repeated.
    EXPECT_TRUE(UnregisterClassA("WinUiTestPerModule", moduleA));
    EXPECT_TRUE(UnregisterClassA("WinUiTestPerModule", moduleB));
}

TEST_F(WindowLifeTest, GeometryHasNoTopLevelFrameAndChildBordersTakeClientSpace)
{
    struct Case
    {
        DWORD style;
        DWORD exStyle;
        BOOL menu;
        RECT expected;
    };
    // Each row turns a 100 x 50 client area into a window rectangle. A menu adds 20 px on top,
    // WS_BORDER 1 px per side and the client edge 2 more, so the last row grows by 3 on each side.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, FALSE, {0, 0, 100, 50}},
        {WS_OVERLAPPEDWINDOW, 0, TRUE, {0, -20, 100, 50}},
        {WS_CHILD | WS_BORDER, 0, FALSE, {-1, -1, 101, 51}},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, {-3, -3, 103, 53}},
    };
    for (const Case& c : cases)
    {
        // Adjusted in place, so each row starts from a fresh rectangle.
        RECT rect{0, 0, 100, 50};
        AdjustWindowRectEx(&rect, c.style, c.menu, c.exStyle);
        EXPECT_EQ(rect, c.expected) << std::hex << c.style << " " << c.exStyle << " " << c.menu;
    }
    HWND parent = Make("P", 0, nullptr, 300, 200, 400, 300);
    HWND child =
        CreateWindowExA(WS_EX_CLIENTEDGE, RecordingClass(), "", WS_CHILD, 10, 20, 100, 50, parent, nullptr, nullptr,
                        nullptr);
    RECT client;
    GetClientRect(child, &client);
    // The client edge takes 2 px per side: 100 - 4 = 96 and 50 - 4 = 46.
    EXPECT_EQ(client, (RECT{0, 0, 96, 46}));
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    // Parent position, child position and the child's edge add up to (312, 222); the parent has no
    // frame to add.
    EXPECT_EQ(origin, (POINT{300 + 10 + 2, 200 + 20 + 2}));
    // A menu bar takes 20 px of a top-level's client area.
    HMENU menu = CreateMenu();
    SetMenu(parent, menu);
    GetClientRect(parent, &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 280}));
    DestroyWindow(parent);
    DestroyMenu(menu);
}

TEST_F(WindowLifeTest, WindowsOfAThreadThatEndedAreInvalid)
{
    HWND window = nullptr;
    // The join makes sure the thread has fully ended before the handle, which outlives it here, is
    // tested.
    std::thread([&] { window = Make("Gone", 0, nullptr); }).join();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
}

} // namespace
