// What the X11 backend makes of the layer's kinds of window on a real server: owned
// topmost windows' hints, message boxes as modal dialogs of their owners (and, with no
// window manager, naming their program over their owner), tool windows, pop-ups,
// borderless windows and a top-level's scroll-bar strips. Needs DISPLAY, as the other
// X11* suites.

#include "core/files/ProgramPaths.h"

#include <algorithm>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/winui/x11/X11BackendFixture.h"

namespace
{
using namespace Orvel::Tests::WinUiTest;

// An owned topmost popup has to show three things to a window manager: whose it is, that it stays
// above, and that it is a dialog. The test sets them through the layer and reads them back as X
// properties over the peer connection.
TEST_F(X11Backend, OwnedTopmostWindowsCarryTheirHints)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 10, 10, 300, 200);
    ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOPMOST, 40, 40, 100, 60, owner);
    ::Window dialogX = WaitMapped(dialog);
    ASSERT_NE(dialogX, 0u);

    ::Window transientFor = 0;
    // The call returns zero when the property is absent, so the assertion separates a missing hint
    // from one that names the wrong window.
    ASSERT_TRUE(XGetTransientForHint(m_peer, dialogX, &transientFor));
    EXPECT_EQ(transientFor, ownerX);
    Atom above = XInternAtom(m_peer, "_NET_WM_STATE_ABOVE", False);
    std::vector<Atom> state = AtomsOf(dialogX, "_NET_WM_STATE");
    // _NET_WM_STATE is a list of atoms in no set order, so the test searches it for the one it
    // needs instead of comparing the whole list.
    EXPECT_NE(std::find(state.begin(), state.end(), above), state.end());
    EXPECT_EQ(AtomsOf(dialogX, "_NET_WM_WINDOW_TYPE"),
              std::vector<Atom>{XInternAtom(m_peer, "_NET_WM_WINDOW_TYPE_DIALOG", False)});
    // Topmost belongs to the dialog alone: the owner was made without WS_EX_TOPMOST and must not
    // pick up a state from the window it owns.
    EXPECT_TRUE(AtomsOf(ownerX, "_NET_WM_STATE").empty());

    // Turning topmost off is mirrored too.
    SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    state = AtomsOf(dialogX, "_NET_WM_STATE");
    EXPECT_EQ(std::find(state.begin(), state.end(), above), state.end());
}

// MessageBoxA does not return until the box is answered, so the checks on the open box run on a
// helper thread, which then answers it. What must hold after the box has gone is checked once both
// threads have met again.
TEST_F(X11Backend, AMessageBoxIsAModalDialogOfItsOwnerUntilAnswered)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 400, 300);
    ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);

    // Filled in by the helper and handed back by value through the future, so the two threads
    // share no field of it and it needs no lock.
    struct Observed
    {
        bool found = false;
        bool ownerDisabled = false;
        bool modal = false;
        ::Window transientFor = 0;
    };
    // The GUI thread runs the box's loop; this helper looks at the server and answers.
    auto driver = std::async(std::launch::async,
                             [&]
                             {
                                 Observed seenByPeer;
                                 ::Window boxX = 0;
                                 // Mapped as the server sees it: the layer may not have sent its
                                 // map request yet when it names the X window.
                                 boxX = WaitForViewable("Modal on X");
                                 if (boxX == 0)
                                     return seenByPeer;
                                 seenByPeer.found = true;
                                 // Sampled while the box is open, since the owner is expected to
                                 // be enabled again by the time MessageBoxA has returned.
                                 seenByPeer.ownerDisabled = !IsWindowEnabled(owner);
                                 std::vector<Atom> state = AtomsOf(boxX, "_NET_WM_STATE");
                                 Atom modal = XInternAtom(m_peer, "_NET_WM_STATE_MODAL", False);
                                 seenByPeer.modal =
                                     std::find(state.begin(), state.end(), modal) != state.end();
                                 // The result can go unchecked: without the hint transientFor is
                                 // 0, which cannot equal ownerX, asserted to be nonzero above.
                                 XGetTransientForHint(m_peer, boxX, &seenByPeer.transientFor);
                                 // Comes last because the answer ends the box and its X window
                                 // with it; the property reads above need that window to exist.
                                 // Return takes the default button of MB_OKCANCEL, hence IDOK
                                 // below.
                                 PressReturnOver(boxX);
                                 return seenByPeer;
                             });
    // The helper has to be launched before this call, which blocks the thread until that helper
    // has pressed Return.
    int answer = MessageBoxA(owner, "text", "Modal on X", MB_OKCANCEL);
    // Waits for the helper to finish, after which this thread may use m_peer again without sharing
    // the connection.
    Observed observed = driver.get();

    ASSERT_TRUE(observed.found) << "the box never reached the server";
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(observed.ownerDisabled);
    EXPECT_TRUE(observed.modal);
    EXPECT_EQ(observed.transientFor, ownerX);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

// With no window manager no title bar says what a box is or whose: the box draws its
// program's name and its caption itself, and opens centred on its owner wherever the
// owner stands (two programs' boxes then lie over their own windows), kept on the
// screen. It is a dialog of its owner without minimise or maximise.
TEST_F(X11Backend, WithoutAWindowManagerABoxNamesItsProgramAndOpensOverItsOwner)
{
    // A window manager that follows the EWMH standard keeps this property on the root window.
    // Where it is set, the manager may place and title the box itself, so the expectations below
    // would not apply.
    if (!AtomsOf(DefaultRootWindow(m_peer), "_NET_SUPPORTING_WM_CHECK").empty())
        GTEST_SKIP() << "a window manager runs on this display";
    char* title = nullptr;
    // The title comes back in a new[] array that the caller owns: it is copied into a string
    // before delete[], and a null title becomes an empty one.
    Orvel::System::GetProgramTitle(&title);
    const std::string program = title != nullptr ? title : "";
    delete[] title;
    const int screenWidth = DisplayWidth(m_peer, DefaultScreen(m_peer));
    const int screenHeight = DisplayHeight(m_peer, DefaultScreen(m_peer));
    struct SCase
    {
        const char* name;
        RECT owner;
        bool centred; // else held inside the screen's right and bottom edges
    };
    // The first owner spans 40..440 by 50..350, so the box's centre belongs at (240, 200). The
    // last one starts 60 px left of the screen's right edge and is 400 px wide, which puts its
    // centre 140 px past that edge; a box centred there would be off the screen, so it is expected
    // flush with the right and bottom edges instead.
    const SCase cases[] = {
        {"left", {40, 50, 440, 350}, true},
        {"right", {screenWidth - 520, screenHeight - 330, screenWidth - 120, screenHeight - 30}, true},
        {"past the corner",
         {screenWidth - 60, screenHeight - 40, screenWidth + 340, screenHeight + 260},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, c.owner.left, c.owner.top,
                          c.owner.right - c.owner.left, c.owner.bottom - c.owner.top);
        ::Window ownerX = WaitMapped(owner);
        ASSERT_NE(ownerX, 0u);
        struct SSeen
        {
            bool found = false;
            T::MessageBoxView view;
            int x = 0, y = 0;
            unsigned width = 0, height = 0;
            ::Window transientFor = 0;
            std::vector<Atom> type, motif;
        };
        auto driver = std::async(std::launch::async,
                                 [&]
                                 {
                                     SSeen seenByPeer;
                                     ::Window boxX = 0;
                                     HWND box = nullptr;
                                     boxX = WaitForViewable("Lost on X", &box);
                                     if (boxX == 0)
                                         return seenByPeer;
                                     seenByPeer.found = T::InspectMessageBox(box, seenByPeer.view);
                                     ::Window child = 0;
                                     // The box's origin is translated to root coordinates because
                                     // the x and y in the window attributes are relative to the
                                     // parent window, while the owner's rectangle is given on the
                                     // screen.
                                     XTranslateCoordinates(m_peer, boxX, DefaultRootWindow(m_peer), 0, 0,
                                                           &seenByPeer.x, &seenByPeer.y, &child);
                                     XWindowAttributes attributes{};
                                     XGetWindowAttributes(m_peer, boxX, &attributes);
                                     seenByPeer.width = unsigned(attributes.width);
                                     seenByPeer.height = unsigned(attributes.height);
                                     XGetTransientForHint(m_peer, boxX, &seenByPeer.transientFor);
                                     seenByPeer.type = AtomsOf(boxX, "_NET_WM_WINDOW_TYPE");
                                     seenByPeer.motif = AtomsOf(boxX, "_MOTIF_WM_HINTS");
                                     PressReturnOver(boxX);
                                     return seenByPeer;
                                 });
        EXPECT_EQ(MessageBoxA(owner, "The device went away.", "Lost on X", MB_OK), IDOK);
        const SSeen box = driver.get();
        // Destroyed before the assertions, so that a failed one, which leaves the test at once,
        // does not skip it, and so that the next case starts without this owner.
        DestroyWindow(owner);
        ASSERT_TRUE(box.found) << "the box never reached the server";
        EXPECT_EQ(box.view.heading, program + " - Lost on X");
        if (c.centred)
        {
            // Halves are kept and one pixel is allowed because an odd size cannot be centred
            // exactly: a box 301 px wide over the centre 240 starts at 89 or 90, and its centre is
            // then 239.5 or 240.5.
            EXPECT_NEAR(box.x + int(box.width) / 2.0, (c.owner.left + c.owner.right) / 2.0, 1.0);
            EXPECT_NEAR(box.y + int(box.height) / 2.0, (c.owner.top + c.owner.bottom) / 2.0, 1.0);
        }
        else
        {
            EXPECT_EQ(box.x + int(box.width), screenWidth);
            EXPECT_EQ(box.y + int(box.height), screenHeight);
        }
        EXPECT_EQ(box.transientFor, ownerX);
        EXPECT_EQ(box.type, std::vector<Atom>{XInternAtom(m_peer, "_NET_WM_WINDOW_TYPE_DIALOG", False)});
        // The Motif hints are five values: flags, functions, decorations, input mode and status.
        // The size is asserted first because the next lines index the functions [1] and the
        // decorations [2].
        ASSERT_EQ(box.motif.size(), 5u);
        EXPECT_EQ(box.motif[1] & (8 | 16), 0) << "minimise or maximise offered";
        EXPECT_EQ(box.motif[2] & (32 | 64), 0) << "minimise or maximise buttons asked for";
        EXPECT_NE(box.motif[2] & 8, 0) << "no title asked for";
    }
}

// The caption decides between the two types: a tool window with one is a utility window, a bare
// one a splash window. Both are topmost popups without an owner, so nothing but the caption
// differs.
TEST_F(X11Backend, ToolWindowsAreUtilityOrSplashWindows)
{
    struct Case
    {
        DWORD style;
        const char* type;
    } cases[] = {
        {WS_POPUP | WS_CAPTION | WS_VISIBLE, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {WS_POPUP | WS_VISIBLE, "_NET_WM_WINDOW_TYPE_SPLASH"},
    };
    for (const Case& c : cases)
    {
        HWND tool = Make(c.style, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 20, 20, 100, 60);
        ::Window toolX = WaitMapped(tool);
        ASSERT_NE(toolX, 0u);
        EXPECT_EQ(AtomsOf(toolX, "_NET_WM_WINDOW_TYPE"),
                  std::vector<Atom>{XInternAtom(m_peer, c.type, False)})
            << c.type;
    }
}

// Being override-redirect, and so out of a window manager's hands, takes both an owner and no
// caption: the same bare popup without an owner stays managed, and so does an owned popup with a
// caption. The managed popups then state through the Motif hints which frame they want.
TEST_F(X11Backend, PopupsAreOverrideRedirectAndBorderlessWindowsAskForNoDecorations)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 10, 10, 300, 200);
    ASSERT_NE(WaitMapped(owner), 0u);
    struct Case
    {
        const char* what;
        DWORD style;
        HWND owner;
        bool overrideRedirect;
        // In the last two dialog rows the sizing frame adds one bit to each mask: functions go
        // from 4 | 32 = 36 to 38, decorations from 2 | 8 | 16 = 26 to 30.
        std::vector<long> motif; // the Motif hints asked for; empty: none
    } cases[] = {
        {"owned popup (a menu, a drop-down)", WS_POPUP | WS_VISIBLE, owner, true, {}},
        // Decorations given, and none asked for.
        {"popup without owner", WS_POPUP | WS_VISIBLE, nullptr, false, {2, 0, 0, 0, 0}},
        // A dialog: functions and decorations given; move and close; border, title and
        // menu; no minimise, no maximise.
        {"captioned popup (a dialog)",
         WS_POPUP | WS_CAPTION | WS_VISIBLE,
         owner,
         false,
         {3, 4 | 32, 2 | 8 | 16, 0, 0}},
        // With a sizing frame it resizes too, by its handles.
        {"sizable dialog",
         WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE,
         owner,
         false,
         {3, 2 | 4 | 32, 2 | 4 | 8 | 16, 0, 0}},
        {"overlapped window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, false, {}},
    };
    Atom motif = XInternAtom(m_peer, "_MOTIF_WM_HINTS", False);
    for (const Case& c : cases)
    {
        ::Window xwindow = WaitMapped(Make(c.style, 0, 40, 40, 80, 50, c.owner));
        ASSERT_NE(xwindow, 0u) << c.what;
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(m_peer, xwindow, &attributes));
        EXPECT_EQ(attributes.override_redirect != 0, c.overrideRedirect) << c.what;

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A missing property is still Success, with no data and a count of 0, so the windows that
        // ask for nothing pass this assertion and are told apart by the comparison below.
        ASSERT_EQ(XGetWindowProperty(m_peer, xwindow, motif, 0, 5, False, AnyPropertyType, &type, &format,
                                     &count, &after, &data),
                  Success);
        // Xlib hands out 32-bit property items as an array of long, also where long has 64 bits,
        // so the data is read as long and not as a 32-bit type.
        const long* hints = reinterpret_cast<const long*>(data);
        EXPECT_EQ(std::vector<long>(hints, hints + (data != nullptr ? count : 0)), c.motif) << c.what;
        if (data != nullptr)
            XFree(data);
    }
}

// The scroll bars are outside the client's X window, in windows of their own. The test finds the
// vertical strip by a screen point, compares geometry and pixels with the server's, then drives
// the strip with the mouse and expects the scroll messages at the top-level.
TEST_F(X11Backend, ATopLevelsScrollBarsAreStripsBesideItsClientAreaThatScrollIt)
{
    // 217 x 217 with both bars (range 0..599, page 200): the X window is the 200 x 200
    // client area, the vertical bar's strip lies at x 300..317 over y 100..317 (corner
    // included) with its 55 px thumb at 17..72 along the bar.
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 217, 217);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 599;
    info.nPage = 200;
    info.nPos = 0;
    // The bars come from these calls, not from a window style. Each takes 17 px off the 217 px
    // window, which leaves the 200 px client area.
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    ::Window client = WaitMapped(window);
    ASSERT_NE(client, 0u);
    // The point is 8 px into the strip. It must give a window other than the top-level, yet one
    // that the top-level owns.
    HWND strip = WindowFromPoint({308, 150});
    ASSERT_NE(strip, window);
    ASSERT_EQ(GetWindow(strip, GW_OWNER), window);
    ::Window xstrip = WaitMapped(strip);
    ASSERT_NE(xstrip, 0u);
    Settle();

    struct Geometry
    {
        ::Window xwindow;
        int x, y, width, height;
    } expected[] = {{client, 100, 100, 200, 200}, {xstrip, 300, 100, 17, 217}};
    for (const Geometry& g : expected)
    {
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(m_peer, g.xwindow, &attributes));
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(m_peer, g.xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
        EXPECT_EQ(x, g.x);
        EXPECT_EQ(y, g.y);
        EXPECT_EQ(attributes.width, g.width);
        EXPECT_EQ(attributes.height, g.height);
    }
    // XGetImage fails unless the window is viewable and the rectangle lies within it, so the strip
    // is mapped and settled first. Pixel positions are relative to the strip.
    XImage* image = XGetImage(m_peer, xstrip, 0, 0, 17, 217, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The bar proper is 200 px long with a 17 px arrow at both ends, which leaves 166 px of track;
    // a page of 200 in 600 values gives a thumb of 166 * 200 / 600 = 55 px. Row 40 is inside
    // 17..72, row 150 below it and still above the down arrow at 183.
    EXPECT_EQ(XGetPixel(image, 8, 40) & 0xFFFFFF, 0xCCCCCCu) << "the thumb";
    EXPECT_EQ(XGetPixel(image, 8, 150) & 0xFFFFFF, 0xF0F0F0u) << "the trough";
    XDestroyImage(image);

    // A click on the down arrow, then a thumb drag 55 px down, reach the top-level.
    seen.clear();
    // The press is 195 px down the strip, within the down arrow's 183..200.
    XTestFakeMotionEvent(m_peer, -1, 308, 295, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    XTestFakeMotionEvent(m_peer, -1, 308, 140, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    // Settling between press, move and release has the layer take the drag in steps, with the
    // thumb already held when the pointer moves.
    Settle();
    // The thumb has 166 - 55 = 111 px to travel for the positions 0..400, so 55 px down comes to
    // 55 * 400 / 111 = 198, rounded down.
    XTestFakeMotionEvent(m_peer, -1, 308, 195, 0);
    Settle();
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    std::vector<std::pair<WORD, WORD>> codes;
    for (const SBackendSeen& s : seen)
    {
        EXPECT_EQ(s.window, window);
        EXPECT_EQ(s.message, UINT(WM_VSCROLL));
        codes.push_back({LOWORD(s.wParam), HIWORD(s.wParam)});
    }
    // The comparison covers order and number too: the click gives a line and its end, and the
    // single move gives a single track message before the final position and the end. The position
    // travels in the high word for the two thumb codes and is 0 for the others.
    EXPECT_EQ(codes, (std::vector<std::pair<WORD, WORD>>{{SB_LINEDOWN, 0},
                                                         {SB_ENDSCROLL, 0},
                                                         {SB_THUMBTRACK, 198},
                                                         {SB_THUMBPOSITION, 198},
                                                         {SB_ENDSCROLL, 0}}));
}

} // namespace
