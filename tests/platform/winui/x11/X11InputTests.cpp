// The X11 backend's input on a real server: buttons, the wheel and keys injected with
// XTest arrive as the layer's messages, the extra buttons, the cursor the layer set,
// clicks through a layered transparent window, keys outside the KeySym table and held
// keys. Needs DISPLAY, as the other X11* suites.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/platform/winui/x11/X11BackendFixture.h"
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

namespace
{
using namespace Orvel::Tests::WinUiTest;

TEST_F(X11Backend, InjectedButtonsWheelAndKeysArriveAsTheLayersMessages)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 150);
    ASSERT_NE(WaitMapped(window), 0u);
    SetFocus(window);
    Pump();
    seen.clear();

    XTestFakeMotionEvent(m_peer, -1, 130, 150, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    XTestFakeButtonEvent(m_peer, 3, True, 0);
    XTestFakeButtonEvent(m_peer, 3, False, 0);
    XTestFakeButtonEvent(m_peer, 5, True, 0);
    XTestFakeButtonEvent(m_peer, 5, False, 0);
    KeyCode a = XKeysymToKeycode(m_peer, XK_a);
    XTestFakeKeyEvent(m_peer, a, True, 0);
    XTestFakeKeyEvent(m_peer, a, False, 0);
    Settle();

    EXPECT_EQ(Messages(window), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                                                   WM_MOUSEWHEEL, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].lParam, MAKELPARAM(30, 50)) << "client coordinates of the press";
    for (const SBackendSeen& s : seen)
    {
        if (s.message == WM_MOUSEWHEEL)
        {
            EXPECT_EQ(short(HIWORD(s.wParam)), -120) << "button 5 turns the wheel towards the user";
        }
        if (s.message == WM_CHAR)
        {
            EXPECT_EQ(s.wParam, WPARAM('a'));
        }
    }
}

TEST_F(X11Backend, Buttons8And9AreTheExtraButtons)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 150);
    ASSERT_NE(WaitMapped(window), 0u);
    Pump();
    seen.clear();

    XTestFakeMotionEvent(m_peer, -1, 130, 150, 0);
    for (unsigned button : {8u, 9u})
    {
        XTestFakeButtonEvent(m_peer, button, True, 0);
        XTestFakeButtonEvent(m_peer, button, False, 0);
    }
    Settle();

    ASSERT_EQ(Messages(window),
              (std::vector<UINT>{WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDOWN, WM_XBUTTONUP}));
    const WORD which[] = {XBUTTON1, XBUTTON1, XBUTTON2, XBUTTON2};
    const WPARAM held[] = {MK_XBUTTON1, 0, MK_XBUTTON2, 0};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(HIWORD(seen[i].wParam), which[i]) << i;
        EXPECT_EQ(LOWORD(seen[i].wParam) & (MK_XBUTTON1 | MK_XBUTTON2), held[i]) << i;
        EXPECT_EQ(seen[i].lParam, MAKELPARAM(30, 50)) << i;
    }
}

TEST_F(X11Backend, ThePointerShowsTheCursorTheLayerSet)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 200, 200, 120, 120);
    ::Window xwindow = WaitMapped(window);
    ASSERT_NE(xwindow, 0u);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 60, 60, &x, &y, &child);
    XTestFakeMotionEvent(m_peer, -1, x, y, 0);
    Settle();

    struct Shown
    {
        int width = 0, height = 0, xhot = -1, yhot = -1;
        std::vector<unsigned long> pixels;
    };
    auto show = [&](HCURSOR cursor)
    {
        // Each cursor here differs from the one before it.
        const unsigned long before = ShownCursorSerial();
        SetCursor(cursor);
        WaitForCursorOtherThan(before);
        Shown shown;
        if (XFixesCursorImage* image = XFixesGetCursorImage(m_peer))
        {
            shown = {image->width, image->height, image->xhot, image->yhot,
                     std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
            XFree(image);
        }
        return shown;
    };

    // The built-in open hand: a two-colour cursor with its own hot spot.
    Shown hand = show(LoadBuiltInOpenHandCursor());
    ASSERT_EQ(hand.width, 32);
    EXPECT_EQ(hand.xhot, 15);
    EXPECT_EQ(hand.yhot, 15);
    EXPECT_EQ(hand.pixels[20 * 32 + 15] & 0xFFFFFFFF, 0xFFFFFFFFu) << "white palm";
    EXPECT_EQ(hand.pixels[20 * 32 + 8] & 0xFFFFFFFF, 0xFF000000u) << "black outline";
    EXPECT_EQ(hand.pixels[0] >> 24 & 0xFF, 0u) << "transparent corner";

    // A full-colour cursor read from .cur bytes: 2 x 2 opaque red, hot spot (1, 1).
    std::vector<unsigned char> cur = {0, 0, 2, 0, 1, 0, 2, 2, 0, 0, 1, 0, 1, 0, 64, 0, 0, 0, 22, 0, 0, 0};
    unsigned char header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    cur.insert(cur.end(), header, header + 40);
    for (int i = 0; i < 4; ++i)
        cur.insert(cur.end(), {0, 0, 255, 255}); // BGRA
    cur.insert(cur.end(), 8, 0);                 // AND mask: two rows of four bytes
    HCURSOR red = CreateCursorFromCurData(cur.data(), cur.size());
    ASSERT_NE(red, nullptr);
    Shown colour = show(red);
    ASSERT_EQ(colour.width, 2);
    EXPECT_EQ(colour.xhot, 1);
    EXPECT_EQ(colour.pixels[0] & 0xFFFFFFFF, 0xFFFF0000u);

    // Standard cursors are the server's own, each its own image; null hides the pointer.
    Shown cross = show(LoadCursorA(nullptr, IDC_CROSS));
    Shown arrow = show(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_GT(cross.width, 0);
    EXPECT_NE(cross.pixels, arrow.pixels);
    EXPECT_NE(cross.pixels, hand.pixels);
    Shown hidden = show(nullptr);
    EXPECT_TRUE(std::all_of(hidden.pixels.begin(), hidden.pixels.end(),
                            [](unsigned long p) { return (p >> 24 & 0xFF) == 0; }));
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(DestroyCursor(red));
}

TEST_F(X11Backend, ALayeredTransparentWindowLetsClicksThroughAndCarriesItsOpacity)
{
    HWND below = Make(WS_POPUP | WS_VISIBLE, 0, 300, 300, 200, 200);
    ASSERT_NE(WaitMapped(below), 0u);
    HWND glass =
        Make(WS_POPUP | WS_VISIBLE, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST, 350, 350, 100, 100);
    SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA);
    ::Window glassX = WaitMapped(glass);
    ASSERT_NE(glassX, 0u);
    Pump();

    int count = -1, ordering = 0;
    XRectangle* input = XShapeGetRectangles(m_peer, glassX, ShapeInput, &count, &ordering);
    EXPECT_EQ(count, 0) << "an empty input shape";
    if (input != nullptr)
        XFree(input);
    std::vector<Atom> opacity = AtomsOf(glassX, "_NET_WM_WINDOW_OPACITY");
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_EQ(opacity[0] & 0xFFFFFFFF, (0xFFFFFFFFul / 255ul) * 128ul);

    seen.clear();
    XTestFakeMotionEvent(m_peer, -1, 400, 400, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    EXPECT_EQ(Messages(below), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(Messages(glass).empty());

    // Opaque again: the property goes, clicks stop at the window.
    SetWindowLongPtrA(glass, GWL_EXSTYLE, WS_EX_TOPMOST);
    Pump();
    EXPECT_TRUE(AtomsOf(glassX, "_NET_WM_WINDOW_OPACITY").empty());
    input = XShapeGetRectangles(m_peer, glassX, ShapeInput, &count, &ordering);
    EXPECT_EQ(count, 1);
    if (input != nullptr)
        XFree(input);
}

TEST_F(X11Backend, KeysOutsideTheTableTypeTheirTextAndAHeldKeyRepeatsWithOneRelease)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 150);
    ASSERT_NE(WaitMapped(window), 0u);
    SetFocus(window);
    XTestFakeMotionEvent(m_peer, -1, 150, 150, 0);
    Settle();

    // A keyboard layout with an accented letter on a key that had nothing: the layer
    // follows the new mapping and the letter arrives as one character.
    int low = 0, high = 0;
    XDisplayKeycodes(m_peer, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(m_peer, KeyCode(low), high - low + 1, &perCode);
    ASSERT_NE(map, nullptr);
    KeyCode spare = 0;
    for (int code = high; code >= low && spare == 0; --code)
        if (std::all_of(map + (code - low) * perCode, map + (code - low + 1) * perCode,
                        [](KeySym k) { return k == NoSymbol; }))
            spare = KeyCode(code);
    XFree(map);
    ASSERT_NE(spare, 0) << "no free key code to map";
    KeySym eacute[] = {XK_eacute, XK_Eacute};
    XChangeKeyboardMapping(m_peer, spare, 2, eacute, 1);
    Settle();
    seen.clear();
    XTestFakeKeyEvent(m_peer, spare, True, 0);
    XTestFakeKeyEvent(m_peer, spare, False, 0);
    Settle();
    KeySym nothing[] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(m_peer, spare, 2, nothing, 1);
    XSync(m_peer, False);
    // Its release still arrives, under the code of keys the layer does not name.
    ASSERT_EQ(Messages(window), (std::vector<UINT>{WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(seen[0].wParam, WPARAM(0xE9));
    EXPECT_EQ(seen[1].wParam, WPARAM(kUnnamedKeyRelease));

    // Held past the server's repeat delay: repeated downs and a single up at the end.
    seen.clear();
    KeyCode a = XKeysymToKeycode(m_peer, XK_a);
    XTestFakeKeyEvent(m_peer, a, True, 0);
    XSync(m_peer, False);
    std::uint64_t until = LayerNowMs() + 1000;
    while (LayerNowMs() < until)
    {
        T::PumpUntilIdle(LayerNowMs() + 20);
        usleep(5000);
    }
    XTestFakeKeyEvent(m_peer, a, False, 0);
    Settle();
    std::vector<UINT> messages = Messages(window);
    EXPECT_GE(std::count(messages.begin(), messages.end(), UINT(WM_KEYDOWN)), 2);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), UINT(WM_KEYUP)), 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), UINT(WM_KEYUP));
}

// Automation tools type into a box with the server's keyboard and send the release to
// the box, which the press closed: the server holds the key and repeats it into the
// window that has the focus now, where none of the repeats is a key press (each would
// close the menus opened there). A press sent to a window whose release never came
// leaves the key up once another window gets the keyboard, and the next press arrives.
TEST_F(X11Backend, AKeyHeldPastTheWindowItsPressClosedRepeatsIntoNoOtherWindow)
{
    HWND owner = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 150);
    HWND box = Make(WS_POPUP | WS_VISIBLE, 0, 400, 100, 120, 80, owner);
    const ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);
    ASSERT_NE(WaitMapped(box), 0u);
    const auto focusedOn = [&](HWND window)
    {
        SetFocus(window);
        const ::Window xwindow = X11WindowOf(window);
        for (const Orvel::Tests::CDeadline limit; !limit.Passed(); usleep(5000))
        {
            Pump();
            ::Window now = 0;
            int revert = 0;
            XGetInputFocus(m_peer, &now, &revert);
            if (now == xwindow)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(focusedOn(box));
    const KeyCode escape = XKeysymToKeycode(m_peer, XK_Escape);
    XTestFakeKeyEvent(m_peer, escape, True, 0);
    Settle();
    DestroyWindow(box);
    const bool ownerFocused = focusedOn(owner);
    seen.clear();
    // The server's repeats, as the peer sees them reach the owner too.
    XSelectInput(m_peer, ownerX, KeyPressMask);
    int repeats = 0;
    for (const Orvel::Tests::CDeadline limit; repeats < 3 && !limit.Passed(); usleep(5000))
    {
        for (XEvent event; XPending(m_peer) > 0;)
            if (XNextEvent(m_peer, &event) == 0 && event.type == KeyPress && event.xkey.keycode == escape)
                ++repeats;
        Pump();
    }
    XSelectInput(m_peer, ownerX, NoEventMask);
    const bool heldMeanwhile = GetAsyncKeyState(VK_ESCAPE) < 0;
    XTestFakeKeyEvent(m_peer, escape, False, 0);
    Settle();
    EXPECT_TRUE(ownerFocused);
    EXPECT_GE(repeats, 3) << "the server did not repeat the held key";
    EXPECT_TRUE(heldMeanwhile);
    EXPECT_EQ(Messages(owner), std::vector<UINT>{WM_KEYUP}) << "repeats of the press the box took";

    XKeyEvent sent{};
    sent.type = KeyPress;
    sent.display = m_peer;
    sent.window = ownerX;
    sent.root = DefaultRootWindow(m_peer);
    sent.time = CurrentTime;
    sent.same_screen = True;
    sent.keycode = escape;
    XSendEvent(m_peer, ownerX, True, KeyPressMask, reinterpret_cast<XEvent*>(&sent));
    Settle();
    EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0) << "the sent press holds the key";
    HWND other = Make(WS_POPUP | WS_VISIBLE, 0, 400, 300, 120, 80);
    ASSERT_NE(WaitMapped(other), 0u);
    ASSERT_TRUE(focusedOn(other));
    Settle();
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0) << "the server has the key up";
    seen.clear();
    XTestFakeKeyEvent(m_peer, escape, True, 0);
    XTestFakeKeyEvent(m_peer, escape, False, 0);
    Settle();
    ASSERT_EQ(Messages(other), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(seen[0].lParam & (1 << 30), 0) << "a fresh press";
}

} // namespace
