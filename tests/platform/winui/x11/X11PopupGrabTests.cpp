// A pop-up menu on a real server beside another program's window (made on the peer
// connection): while the menu is open the desktop's pointer and keyboard are the
// process's, so that a press on the other program's window or on the root window closes
// the menu, and Escape reaches it while the other program has the keyboard (the keyboard
// is grabbed only then); the menu
// closes as the keyboard goes to the other program, also when that program holds the
// grab the layer asked for; and the grab ends with the menu. A drop-down list holds the
// grab as a menu does. The keyboard the desktop gave the window and then moved on stays
// where it went. Needs DISPLAY, as the other X11* suites.

#include <chrono>
#include <functional>
#include <future>

#include "tests/platform/winui/x11/X11BackendFixture.h"

namespace
{
using namespace Orvel::Tests::WinUiTest;

class X11PopupGrab : public X11Backend
{
public:
    void SetUp() override
    {
        X11Backend::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_owner = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 300);
        m_ownerX = WaitMapped(m_owner);
        ASSERT_NE(m_ownerX, 0u);
        const ::Window root = DefaultRootWindow(m_peer);
        m_other = XCreateSimpleWindow(m_peer, root, 700, 100, 200, 200, 0, 0, 0xFFFFFF);
        XSelectInput(m_peer, m_other, ButtonPressMask | KeyPressMask);
        XMapWindow(m_peer, m_other);
        XSync(m_peer, False);
        m_menu = CreatePopupMenu();
        for (const char16_t* text : {u"First", u"Second"})
        {
            MENUITEMINFOW item{};
            item.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
            item.fType = MFT_STRING;
            item.dwTypeData = const_cast<char16_t*>(text);
            item.wID = UINT(GetMenuItemCount(m_menu) + 1);
            ASSERT_TRUE(InsertMenuItemW(m_menu, UINT(GetMenuItemCount(m_menu)), TRUE, &item));
        }
    }

    void TearDown() override
    {
        if (m_menu != nullptr)
            DestroyMenu(m_menu);
        if (m_other != 0)
            XDestroyWindow(m_peer, m_other);
        X11Backend::TearDown();
    }

    // Gives `xwindow` the keyboard, as a desktop does, and pumps until the layer agrees.
    bool FocusOn(::Window xwindow)
    {
        XSetInputFocus(m_peer, xwindow, RevertToParent, CurrentTime);
        XSync(m_peer, False);
        return Orvel::Tests::WaitFor(
            [&]
            {
                Pump();
                return GetActiveWindow() == (xwindow == m_ownerX ? m_owner : nullptr);
            });
    }

    // Whether the peer could take the pointer, and the keyboard, now (it lets go at once).
    bool PeerCanGrabThePointer()
    {
        const bool pointer = XGrabPointer(m_peer, m_other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                          0, 0, CurrentTime) == GrabSuccess;
        if (pointer)
            XUngrabPointer(m_peer, CurrentTime);
        XSync(m_peer, False);
        return pointer;
    }
    bool PeerCanGrabTheKeyboard()
    {
        const bool keyboard =
            XGrabKeyboard(m_peer, m_other, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (keyboard)
            XUngrabKeyboard(m_peer, CurrentTime);
        XSync(m_peer, False);
        return keyboard;
    }
    bool PeerCanGrab() { return PeerCanGrabThePointer() && PeerCanGrabTheKeyboard(); }

    void PressAt(int x, int y)
    {
        XTestFakeMotionEvent(m_peer, -1, x, y, 0);
        XTestFakeButtonEvent(m_peer, 1, True, 0);
        XTestFakeButtonEvent(m_peer, 1, False, 0);
        XSync(m_peer, False);
    }

    HWND m_owner = nullptr;
    ::Window m_ownerX = 0;
    ::Window m_other = 0;
    HMENU m_menu = nullptr;
};

TEST_F(X11PopupGrab, TheMenuClosesOnAPressAnywhereOnEscapeAndAsAnotherProgramTakesTheKeyboard)
{
    struct Case
    {
        const char* name;
        bool peerHoldsTheGrab; // the peer holds the pointer and the keyboard before the menu opens
        bool ownerHasTheKeyboard;
        std::function<void()> act;
        bool keyboardStaysWithTheOwner;
    };
    const int rootX = DisplayWidth(m_peer, DefaultScreen(m_peer)) - 20;
    const int rootY = DisplayHeight(m_peer, DefaultScreen(m_peer)) - 20;
    const Case cases[] = {
        {"a press on another program's window", false, true, [&] { PressAt(800, 200); }, true},
        {"a press on the root window", false, true, [&] { PressAt(rootX, rootY); }, true},
        {"escape while another program has the keyboard", false, false,
         [&]
         {
             const KeyCode escape = XKeysymToKeycode(m_peer, XK_Escape);
             XTestFakeKeyEvent(m_peer, escape, True, 0);
             XTestFakeKeyEvent(m_peer, escape, False, 0);
             XSync(m_peer, False);
         },
         false},
        {"another program takes the keyboard", false, true,
         [&]
         {
             XSetInputFocus(m_peer, m_other, RevertToParent, CurrentTime);
             XSync(m_peer, False);
         },
         false},
        {"another program holding the grab takes the keyboard", true, true,
         [&]
         {
             XSetInputFocus(m_peer, m_other, RevertToParent, CurrentTime);
             XSync(m_peer, False);
         },
         false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(FocusOn(c.ownerHasTheKeyboard ? m_ownerX : m_other)) << c.name;
        if (c.peerHoldsTheGrab)
        {
            ASSERT_EQ(XGrabPointer(m_peer, m_other, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0,
                                   CurrentTime),
                      GrabSuccess);
            ASSERT_EQ(XGrabKeyboard(m_peer, m_other, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
            XSync(m_peer, False);
        }
        struct SSeen
        {
            bool opened = false;
            bool pointerGrabbed = false;
            bool keyboardGrabbed = false;
            bool closed = false;
        };
        auto driver = std::async(std::launch::async,
                                 [&]
                                 {
                                     SSeen seen;
                                     HWND level = nullptr;
                                     seen.opened = WaitForViewable("#OrvelMenu:0", &level) != 0;
                                     if (!seen.opened)
                                         return seen;
                                     // Idle, the loop has asked for the grab.
                                     T::WaitUntilIdle(level, 5000);
                                     if (!c.peerHoldsTheGrab)
                                     {
                                         seen.pointerGrabbed = !PeerCanGrabThePointer();
                                         seen.keyboardGrabbed = !PeerCanGrabTheKeyboard();
                                     }
                                     c.act();
                                     seen.closed = Orvel::Tests::WaitFor(
                                         [] { return T::FindWindowByTitle("#OrvelMenu:0") == nullptr; },
                                         std::chrono::seconds(10));
                                     // A menu that stays open is sent an Escape of its own (which
                                     // also wakes a loop that missed its end), so that the case
                                     // fails instead of hanging.
                                     if (!seen.closed)
                                         PostMessageA(level, WM_KEYDOWN, VK_ESCAPE, 0);
                                     return seen;
                                 });
        const UINT chosen = UINT(TrackPopupMenu(m_menu, TPM_RETURNCMD, 150, 150, 0, m_owner, nullptr));
        const SSeen seen = driver.get();
        Pump();
        if (c.peerHoldsTheGrab)
        {
            XUngrabPointer(m_peer, CurrentTime);
            XUngrabKeyboard(m_peer, CurrentTime);
            XSync(m_peer, False);
        }
        ASSERT_TRUE(seen.opened) << c.name;
        EXPECT_TRUE(seen.closed) << c.name;
        EXPECT_EQ(chosen, 0u) << c.name;
        // The pointer is the menu's; the keyboard only when another program had it (keys
        // to the program's own window come to it anyway, and other clients still see them).
        if (!c.peerHoldsTheGrab)
        {
            EXPECT_TRUE(seen.pointerGrabbed) << c.name << ": the open menu left the desktop's pointer free";
            EXPECT_EQ(seen.keyboardGrabbed, !c.ownerHasTheKeyboard) << c.name;
        }
        // The keyboard stays where the desktop put it: the grab's own focus change
        // activates nothing.
        Pump();
        EXPECT_EQ(GetActiveWindow(), c.keyboardStaysWithTheOwner ? m_owner : nullptr) << c.name;
        EXPECT_TRUE(PeerCanGrab()) << c.name << ": the grab outlived the menu";
    }
}

// The desktop gives the window the keyboard, then another program, before the layer
// pumps again (a program's thread sleeps until its next event): the keyboard stays with
// the other program. A focus request of the layer's own for the keyboard it was given,
// sent at that next pump, would take it back, and the other program would lose the menu
// it opened meanwhile.
TEST_F(X11PopupGrab, TheKeyboardTheDesktopMovesOnStaysWhereItWent)
{
    ASSERT_TRUE(FocusOn(m_other));
    ASSERT_TRUE(FocusOn(m_ownerX));
    EXPECT_TRUE(FocusOn(m_other)) << "the window kept the activation";
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_peer, &focus, &revert);
    EXPECT_EQ(focus, m_other) << "the window took the keyboard back";
}

// A drop-down list holds the grab as a menu does: a press on another program's window
// closes it without a choice, and the grab goes with it.
TEST_F(X11PopupGrab, ADropDownListClosesOnAPressOnAnotherProgramsWindow)
{
    InitCommonControls();
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 200,
                                 m_owner, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char* item : {"44100", "48000"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(FocusOn(m_ownerX));
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(Orvel::Tests::WaitFor(
        [&]
        {
            Pump();
            return !PeerCanGrabThePointer();
        }))
        << "the open list left the desktop's pointer free";
    PressAt(800, 200);
    EXPECT_TRUE(Orvel::Tests::WaitFor(
        [&]
        {
            Pump();
            return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) == 0;
        }))
        << "a press on another program's window left the list open";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
    EXPECT_TRUE(PeerCanGrab()) << "the grab outlived the list";
    DestroyWindow(combo);
}

} // namespace
