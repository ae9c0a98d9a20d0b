// The X11 backend on a real server: windows are created through the layer's API, input
// is injected with XTest on a second connection, and pixels and properties are read
// back from the server. The suites named X11* need DISPLAY (the test script runs them
// under Xvfb with the label "x11") and skip without it.

#include "tests/platform/winui/WindowTestSupport.h"

#include "core/files/ProgramPaths.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/x11/x11_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its templates.
#include "tests/common/WaitFor.h"
#include "tests/common/X11PeerFixture.h"
#include "tests/common/XProperties.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace
{
using namespace WinUiTest;
namespace T = Orvel::WinUi::Testing;

TEST(KeySymTable, NamedKeysMapToTheirVirtualKeys)
{
    struct Case
    {
        unsigned long keySym;
        int vk;
    } cases[] = {
        {XK_Return, 0x0D},  {XK_KP_Enter, 0x0D},  {XK_space, 0x20},     {XK_ISO_Left_Tab, 0x09},
        {XK_Escape, 0x1B},  {XK_Shift_R, 0xA1},   {XK_Control_L, 0xA2}, {XK_Meta_L, 0x12},
        {XK_Super_R, 0x5C}, {XK_Left, 0x25},      {XK_Down, 0x28},      {XK_Next, 0x22},
        {XK_Delete, 0x2E},  {XK_BackSpace, 0x08}, {XK_F1, 0x70},        {XK_F20, 0x83},
        {XK_a, 0x41},       {XK_Z, 0x5A},         {XK_0, 0x30},         {XK_9, 0x39},
        {XK_KP_0, 0x60},    {XK_KP_9, 0x69},      {XK_eacute, 0},       {XK_dead_acute, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOfKeySym(c.keySym), c.vk) << "KeySym 0x" << std::hex << c.keySym;
}

TEST(KeySymTable, CharacterKeysReleaseWithTheirWindowsCodes)
{
    // Keys without a virtual key press as characters; their releases carry these codes.
    struct Case
    {
        unsigned long keySym;
        int vk;
    } cases[] = {
        {XK_KP_Add, 0x6B}, {XK_KP_Subtract, 0x6D}, {XK_plus, 0xBB},   {XK_equal, 0xBB},
        {XK_minus, 0xBD},  {XK_comma, 0xBC},       {XK_period, 0xBE}, {XK_eacute, kUnnamedKeyRelease},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(VirtualKeyOfKeySym(c.keySym), 0) << "KeySym 0x" << std::hex << c.keySym;
        EXPECT_EQ(ReleaseKeyOfCharacterKeySym(c.keySym), c.vk) << "KeySym 0x" << std::hex << c.keySym;
    }
}

TEST(X11Connection, WithoutADisplayTheReasonIsOneLineAndTheBackendIsRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":9999", 1);
            std::string error;
            bool opened = UseX11Backend(&error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(opened || error.find('\n') != std::string::npos ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "cannot open the X display \":9999\"");
}

struct SBackendSeen
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class X11Backend : public Orvel::Tests::X11PeerFixture
{
public:
    // Keys reach the layer through any of its windows: the pointer goes over `xwindow`
    // and Return is pressed.
    void PressReturnOver(::Window xwindow)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 5, 5, &x, &y, &child);
        XTestFakeMotionEvent(m_peer, -1, x, y, 0);
        const KeyCode enter = XKeysymToKeycode(m_peer, XK_Return);
        XTestFakeKeyEvent(m_peer, enter, True, 0);
        XTestFakeKeyEvent(m_peer, enter, False, 0);
        XSync(m_peer, False);
    }

    // The X window of the layer's top-level titled `title` once the server shows it
    // mapped (0 when it never does), and the top-level in `handle`.
    ::Window WaitForViewable(const char* title, HWND* handle = nullptr)
    {
        ::Window xwindow = 0;
        for (const Orvel::Tests::CDeadline limit; xwindow == 0 && !limit.Passed();)
        {
            HWND window = T::FindWindowByTitle(title);
            xwindow = window != nullptr ? X11WindowOf(window) : 0;
            XWindowAttributes attributes{};
            if (xwindow != 0 &&
                (!XGetWindowAttributes(m_peer, xwindow, &attributes) || attributes.map_state != IsViewable))
                xwindow = 0;
            if (xwindow == 0)
                usleep(1000);
            else if (handle != nullptr)
                *handle = window;
        }
        return xwindow;
    }

    void SetUp() override
    {
        X11PeerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CurrentRecorder().handler = [this](HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT* result)
        {
            bool recorded = (m >= WM_MOUSEMOVE && m <= WM_MOUSELAST && m != WM_MOUSEMOVE) ||
                            (m >= WM_KEYDOWN && m <= WM_CHAR) || m == WM_CLOSE || m == WM_DESTROY ||
                            m == WM_VSCROLL || m == WM_HSCROLL;
            if (recorded)
                seen.push_back({w, m, wp, lp});
            if (m == WM_PAINT)
            {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(w, &paint);
                HBRUSH brush = CreateSolidBrush(Orvel::WinGdi::RGB(200, 40, 90));
                RECT client;
                GetClientRect(w, &client);
                FillRect(dc, &client, brush);
                DeleteObject(brush);
                EndPaint(w, &paint);
                *result = 0;
                return true;
            }
            return false;
        };
    }

    void TearDown() override
    {
        CurrentRecorder().handler = nullptr;
        for (HWND window : m_windows)
            if (IsWindow(window))
                DestroyWindow(window);
        X11PeerFixture::TearDown(); // its pump lets the backend forget the destroyed windows' X windows
    }

    HWND Make(DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND owner = nullptr)
    {
        HWND window = CreateWindowExA(exStyle, RecordingClass(), "x11 test", style, x, y, w, h, owner,
                                      nullptr, nullptr, nullptr);
        m_windows.push_back(window);
        return window;
    }

    std::vector<UINT> Messages(HWND window) const
    {
        std::vector<UINT> messages;
        for (const SBackendSeen& s : seen)
            if (s.window == window)
                messages.push_back(s.message);
        return messages;
    }

    std::vector<Atom> AtomsOf(::Window xwindow, const char* property)
    {
        return Orvel::Tests::AtomsOf(m_peer, xwindow, property);
    }

    std::vector<HWND> m_windows;
    std::vector<SBackendSeen> seen;
};

TEST_F(X11Backend, AShownWindowIsMappedAtItsClientRectangleWithItsPixels)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 300, 200, 120, 80);
    ::Window xwindow = WaitMapped(window);
    ASSERT_NE(xwindow, 0u);
    Pump();

    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, xwindow, &attributes));
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 80);

    XImage* image = XGetImage(m_peer, xwindow, 0, 0, 120, 80, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    for (auto [px, py] : {std::pair{0, 0}, std::pair{119, 79}, std::pair{60, 40}})
        EXPECT_EQ(XGetPixel(image, px, py) & 0xFFFFFF, 0xC8285Au) << px << "," << py;
    XDestroyImage(image);

    ShowWindow(window, SW_HIDE);
    Pump();
    EXPECT_EQ(X11WindowOf(window), 0u) << "a hidden window is unmapped";
}

TEST_F(X11Backend, AWindowIsMappedAtItsSizeBeforeItsFirstPaint)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 300, 200, 120, 80);
    // A look at the queue for messages that are not there: the window is mirrored, and
    // nothing is painted yet.
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    ::Window xwindow = X11WindowOf(window);
    ASSERT_NE(xwindow, 0u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_peer, xwindow, &attributes));
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 80);
}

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

TEST_F(X11Backend, TheTextScaleIsTheDesktopsXftDpiOverNinetySix)
{
    ::Window root = DefaultRootWindow(m_peer);
    auto setResources = [&](const std::string& text)
    {
        XChangeProperty(m_peer, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        XSync(m_peer, False);
    };
    struct Case
    {
        const char* resources;
        double scale;
    };
    const Case cases[] = {{"Xft.antialias:\t1\nXft.dpi:\t120\n", 1.25},
                          {"Xft.dpi: 144\n", 1.5},
                          {"Xft.hinting:\t1\n", 1.0},
                          {"Xft.dpi:\tlarge\n", 1.0}};
    for (const Case& c : cases)
    {
        setResources(c.resources);
        EXPECT_DOUBLE_EQ(ReadX11TextScale(), c.scale) << c.resources;
    }
    XDeleteProperty(m_peer, root, XA_RESOURCE_MANAGER);
    XSync(m_peer, False);
    EXPECT_DOUBLE_EQ(ReadX11TextScale(), 1.0) << "no resources at all";
}

TEST_F(X11Backend, TheCloseBoxClosesUnlessTheClassForbidsIt)
{
    // The recording procedure under a class that has no close box.
    WNDCLASSEXA noClose;
    ASSERT_TRUE(GetClassInfoExA(nullptr, RecordingClass(), &noClose));
    noClose.style |= CS_NOCLOSE;
    noClose.lpszClassName = "X11NoCloseBox";
    WNDCLASSEXA existing;
    if (!GetClassInfoExA(nullptr, noClose.lpszClassName, &existing))
    {
        ASSERT_NE(RegisterClassExA(&noClose), 0);
    }

    HWND closable = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 200, 100);
    HWND kept = CreateWindowExA(0, "X11NoCloseBox", "kept", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 50, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
    m_windows.push_back(kept);
    seen.clear();
    for (HWND window : {closable, kept})
    {
        ::Window xwindow = WaitMapped(window);
        ASSERT_NE(xwindow, 0u);
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = xwindow;
        message.xclient.message_type = XInternAtom(m_peer, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(m_peer, "WM_DELETE_WINDOW", False));
        XSendEvent(m_peer, xwindow, False, NoEventMask, &message);
    }
    Settle();

    EXPECT_EQ(Messages(closable), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(closable));
    EXPECT_TRUE(Messages(kept).empty());
    EXPECT_TRUE(IsWindow(kept));
}

TEST_F(X11Backend, OwnedTopmostWindowsCarryTheirHints)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 10, 10, 300, 200);
    ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOPMOST, 40, 40, 100, 60, owner);
    ::Window dialogX = WaitMapped(dialog);
    ASSERT_NE(dialogX, 0u);

    ::Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(m_peer, dialogX, &transientFor));
    EXPECT_EQ(transientFor, ownerX);
    Atom above = XInternAtom(m_peer, "_NET_WM_STATE_ABOVE", False);
    std::vector<Atom> state = AtomsOf(dialogX, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), above), state.end());
    EXPECT_EQ(AtomsOf(dialogX, "_NET_WM_WINDOW_TYPE"),
              std::vector<Atom>{XInternAtom(m_peer, "_NET_WM_WINDOW_TYPE_DIALOG", False)});
    EXPECT_TRUE(AtomsOf(ownerX, "_NET_WM_STATE").empty());

    // Turning topmost off is mirrored too.
    SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    state = AtomsOf(dialogX, "_NET_WM_STATE");
    EXPECT_EQ(std::find(state.begin(), state.end(), above), state.end());
}

TEST_F(X11Backend, AMessageBoxIsAModalDialogOfItsOwnerUntilAnswered)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 400, 300);
    ::Window ownerX = WaitMapped(owner);
    ASSERT_NE(ownerX, 0u);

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
                                 seenByPeer.ownerDisabled = !IsWindowEnabled(owner);
                                 std::vector<Atom> state = AtomsOf(boxX, "_NET_WM_STATE");
                                 Atom modal = XInternAtom(m_peer, "_NET_WM_STATE_MODAL", False);
                                 seenByPeer.modal =
                                     std::find(state.begin(), state.end(), modal) != state.end();
                                 XGetTransientForHint(m_peer, boxX, &seenByPeer.transientFor);
                                 PressReturnOver(boxX);
                                 return seenByPeer;
                             });
    int answer = MessageBoxA(owner, "text", "Modal on X", MB_OKCANCEL);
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
    if (!AtomsOf(DefaultRootWindow(m_peer), "_NET_SUPPORTING_WM_CHECK").empty())
        GTEST_SKIP() << "a window manager runs on this display";
    char* title = nullptr;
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
        DestroyWindow(owner);
        ASSERT_TRUE(box.found) << "the box never reached the server";
        EXPECT_EQ(box.view.heading, program + " - Lost on X");
        if (c.centred)
        {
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
        ASSERT_EQ(box.motif.size(), 5u);
        EXPECT_EQ(box.motif[1] & (8 | 16), 0) << "minimise or maximise offered";
        EXPECT_EQ(box.motif[2] & (32 | 64), 0) << "minimise or maximise buttons asked for";
        EXPECT_NE(box.motif[2] & 8, 0) << "no title asked for";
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
        ASSERT_EQ(XGetWindowProperty(m_peer, xwindow, motif, 0, 5, False, AnyPropertyType, &type, &format,
                                     &count, &after, &data),
                  Success);
        const long* hints = reinterpret_cast<const long*>(data);
        EXPECT_EQ(std::vector<long>(hints, hints + (data != nullptr ? count : 0)), c.motif) << c.what;
        if (data != nullptr)
            XFree(data);
    }
}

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
    SetScrollInfo(window, SB_VERT, &info, TRUE);
    SetScrollInfo(window, SB_HORZ, &info, TRUE);
    ::Window client = WaitMapped(window);
    ASSERT_NE(client, 0u);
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
    XImage* image = XGetImage(m_peer, xstrip, 0, 0, 17, 217, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 8, 40) & 0xFFFFFF, 0xCCCCCCu) << "the thumb";
    EXPECT_EQ(XGetPixel(image, 8, 150) & 0xFFFFFF, 0xF0F0F0u) << "the trough";
    XDestroyImage(image);

    // A click on the down arrow, then a thumb drag 55 px down, reach the top-level.
    seen.clear();
    XTestFakeMotionEvent(m_peer, -1, 308, 295, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    XTestFakeMotionEvent(m_peer, -1, 308, 140, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    Settle();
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
    EXPECT_EQ(codes, (std::vector<std::pair<WORD, WORD>>{{SB_LINEDOWN, 0},
                                                         {SB_ENDSCROLL, 0},
                                                         {SB_THUMBTRACK, 198},
                                                         {SB_THUMBPOSITION, 198},
                                                         {SB_ENDSCROLL, 0}}));
}

TEST_F(X11Backend, TheServersGeometryAndExposuresReachTheLayer)
{
    HWND window = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 120, 80);
    ::Window xwindow = WaitMapped(window);
    ASSERT_NE(xwindow, 0u);
    Pump();
    auto pixel = [&](int x, int y) { return PixelAt(xwindow, x, y); };

    // Another client draws over the window and exposes it: the back buffer comes back.
    GC gc = XCreateGC(m_peer, xwindow, 0, nullptr);
    XSetForeground(m_peer, gc, 0x00FF00);
    XFillRectangle(m_peer, xwindow, gc, 0, 0, 120, 80);
    XFreeGC(m_peer, gc);
    XSync(m_peer, False);
    ASSERT_EQ(pixel(60, 40), 0x00FF00u);
    XClearArea(m_peer, xwindow, 0, 0, 0, 0, True);
    Settle();
    EXPECT_EQ(pixel(60, 40), 0xC8285Au) << "the exposed part is presented again";

    // The server resizes the window (as a window manager does): the layer takes the new
    // size, makes a back buffer for it and paints it whole.
    XResizeWindow(m_peer, xwindow, 200, 150);
    Settle();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 150);
    EXPECT_EQ(pixel(199, 149), 0xC8285Au) << "the grown part is painted";

    // A window manager reports a move of a framed window in a synthetic event in root
    // coordinates.
    XEvent moved{};
    moved.xconfigure.type = ConfigureNotify;
    moved.xconfigure.event = xwindow;
    moved.xconfigure.window = xwindow;
    moved.xconfigure.x = 320;
    moved.xconfigure.y = 240;
    moved.xconfigure.width = 200;
    moved.xconfigure.height = 150;
    XSendEvent(m_peer, xwindow, False, StructureNotifyMask, &moved);
    Settle();
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 320);
    EXPECT_EQ(origin.y, 240);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 200);
}

TEST_F(X11Backend, EachWindowPresentsItsOwnBufferInPlaceThroughResizesWithoutErrors)
{
    // A local Xvfb takes shared images: frames are then put from the back buffers
    // themselves, not copied first.
    EXPECT_TRUE(GetDisplayBackend().PresentsFromSharedMemory());
    const unsigned long errorsBefore = Detail::X11ErrorCount();
    HWND small = Make(WS_POPUP | WS_VISIBLE, 0, 100, 100, 40, 30);
    // Apart from the small one at its largest: the later window stacks above it.
    HWND large = Make(WS_POPUP | WS_VISIBLE, 0, 400, 150, 120, 80);
    ::Window xsmall = WaitMapped(small);
    ::Window xlarge = WaitMapped(large);
    ASSERT_NE(xsmall, 0u);
    ASSERT_NE(xlarge, 0u);
    // Each resize gives the window a new buffer, which the server must take in place of
    // the old one; the other window keeps its own.
    for (auto [w, h] : {std::pair{90, 70}, std::pair{30, 20}, std::pair{150, 110}})
    {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        SetWindowPos(small, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(small);
        Settle();
        XClearArea(m_peer, xlarge, 0, 0, 0, 0, True); // an exposure of the untouched one
        Settle();
        EXPECT_EQ(PixelAt(xsmall, 0, 0), 0xC8285Au);
        EXPECT_EQ(PixelAt(xsmall, w - 1, h - 1), 0xC8285Au) << "the whole new buffer is shown";
        EXPECT_EQ(PixelAt(xlarge, 119, 79), 0xC8285Au);
    }
    EXPECT_EQ(Detail::X11ErrorCount(), errorsBefore) << Detail::LastUnexpectedX11Error();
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
