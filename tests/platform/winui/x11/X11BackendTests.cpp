// The X11 backend on a real server, its connection and its windows' life: the KeySym
// table, a display that does not open, windows mapped at their rectangles with their
// pixels, the text scale, the close box, the server's geometry and exposures reaching
// the layer and each window presenting its own buffer. Windows are created through the
// layer's API, input is injected with XTest on a second connection, and pixels and
// properties are read back from the server. The suites named X11* need DISPLAY (the
// test script runs them under Xvfb with the label "x11") and skip without it.

#include "platform/winui/x11/x11_errors.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/winui/x11/X11BackendFixture.h"

namespace
{
using namespace Orvel::Tests::WinUiTest;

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
} // namespace
