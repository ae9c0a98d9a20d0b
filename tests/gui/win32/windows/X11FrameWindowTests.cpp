// Frame and generic windows on a real X server: each window-kind flag read back as
// the properties a window manager acts on (window type, fixed size hints, Motif
// decorations, transient-for), the close box ignored without the close bit, and flags
// changed after creation taking effect only at the next creation. Also the focus: a
// window is focused once the server maps it, and losing the X focus to another
// program's window takes the focus from the child and deactivates the window.

#include "../../NativeWidgetFixtures.h"
#include "gui/win32/windows/GenericWindow.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/common/WaitFor.h"
#include "tests/common/X11PeerFixture.h"
#include "tests/common/XProperties.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
using namespace Orvel::GUI;
namespace W = Orvel::WinUi;

// Shared by the window procedure, which has no object of its own, and the focus test, which clears
// it before use.
std::vector<std::pair<W::HWND, W::UINT>>& FocusLog()
{
    static std::vector<std::pair<W::HWND, W::UINT>> log;
    return log;
}

W::LRESULT X11FocusChildProc(W::HWND window, W::UINT message, W::WPARAM wParam, W::LPARAM lParam)
{
    if (message == W::WM_KILLFOCUS || message == W::WM_SETFOCUS)
        FocusLog().emplace_back(window, message);
    return W::DefWindowProcA(window, message, wParam, lParam);
}

// Reads and sends through the m_peer connection, so the tests see the properties as another X
// client such as a window manager would, not as the framework remembers them.
class X11FrameWindow : public Orvel::Tests::X11PeerFixture
{
public:
    std::string WindowType(::Window xwindow)
    {
        std::vector<long> values = Longs(xwindow, "_NET_WM_WINDOW_TYPE");
        // A window without the property gives an empty name. Where there are several types, only
        // the first, the preferred one, is compared.
        if (values.empty())
            return "";
        char* name = XGetAtomName(m_peer, Atom(values[0]));
        std::string text = name != nullptr ? name : "";
        // The name was allocated by Xlib and has to be released with XFree, so it is copied into a
        // string first.
        XFree(name);
        return text;
    }
    std::vector<long> Longs(::Window xwindow, const char* property)
    {
        return Orvel::Tests::ItemsOf(m_peer, xwindow, property);
    }
    // min == max as the window manager reads them.
    bool FixedSize(::Window xwindow, int width, int height)
    {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(m_peer, xwindow, &hints, &supplied))
            return false;
        // The flags are tested first because a size in the structure means nothing unless its flag
        // is set.
        return (hints.flags & PMinSize) != 0 && (hints.flags & PMaxSize) != 0 && hints.min_width == width &&
               hints.max_width == width && hints.min_height == height && hints.max_height == height;
    }
    // Tells a resizable window, which has no upper limit, from a fixed one without needing to know
    // the size.
    bool HasMaxSize(::Window xwindow)
    {
        XSizeHints hints{};
        long supplied = 0;
        return XGetWMNormalHints(m_peer, xwindow, &hints, &supplied) && (hints.flags & PMaxSize) != 0;
    }
    ::Window TransientFor(::Window xwindow)
    {
        ::Window owner = 0;
        return XGetTransientForHint(m_peer, xwindow, &owner) ? owner : 0;
    }
    // Does what a window manager does when the close box is pressed: it sends a WM_PROTOCOLS
    // client message with WM_DELETE_WINDOW as its first item. The window's program decides whether
    // to close.
    void SendDelete(::Window xwindow)
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = xwindow;
        message.xclient.message_type = XInternAtom(m_peer, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(m_peer, "WM_DELETE_WINDOW", False));
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client has selected.
        XSendEvent(m_peer, xwindow, False, NoEventMask, &message);
    }
};

TEST_F(X11FrameWindow, EachFlagReadsBackAsTheWindowManagersProperties)
{
    CFrameWindow owner;
    owner.SetSize({300, 200});
    owner.SetPosition({40, 40});
    ASSERT_TRUE(owner.Create(W::HWND(nullptr)));
    ::Window ownerX = WaitMapped(owner.GetHandle());
    ASSERT_NE(ownerX, 0u);
    EXPECT_EQ(WindowType(ownerX), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_TRUE(FixedSize(ownerX, 300, 200)); // 0x33 has no sizing frame
    EXPECT_EQ(TransientFor(ownerX), 0u);

    struct Case
    {
        const char* what;
        int flags;
        bool owned;
        const char* type;
        bool fixed;
        bool motifNoDecorations;
        bool closes;
    };
    // The last row has the dialog flag but no owner and reads back as a normal window, while the
    // owned dialog reads back as a dialog. The window class follows the flag alone, as the class
    // name check in the loop shows.
    const Case cases[] = {
        {"no flags: a bordered popup without a close box", 0, false, "_NET_WM_WINDOW_TYPE_NORMAL", true, true,
         false},
        {"floating captioned: a utility window", kWindowOverlapped | kWindowToolWindow | kWindowClosable, true,
         "_NET_WM_WINDOW_TYPE_UTILITY", true, false, true},
        {"resizable dialog", kWindowOverlapped | kWindowResizable | kWindowClosable | kWindowDialog, true,
         "_NET_WM_WINDOW_TYPE_DIALOG", false, false, true},
        {"captioned without the close bit", kWindowOverlapped | kWindowMinimizeBox, false,
         "_NET_WM_WINDOW_TYPE_NORMAL", true, false, false},
        {"a skin window without attributes (0x137): closable dialog class, not resizable",
         kWindowClosable | kWindowMinimizeBox | kWindowMaximizeBox | kWindowSystemMenu | kWindowOverlapped |
             kWindowDialog,
         false, "_NET_WM_WINDOW_TYPE_NORMAL", true, false, true},
    };
    for (const Case& c : cases)
    {
        CGenericWindow window;
        // The flags are a plain member that is read at creation, so they have to be set before
        // Create.
        window.flags = c.flags;
        window.SetSize({160, 90});
        window.SetPosition({400, 300});
        bool closedByUser = false;
        struct CFlag : Orvel::Core::ICommand
        {
            bool* flag;
            void Execute() override { *flag = true; }
        } onClose;
        onClose.flag = &closedByUser;
        window.GetClosedByUserEvent().Connect(&onClose);
        ASSERT_TRUE(window.Create(c.owned ? owner.GetHandle() : W::HWND(nullptr))) << c.what;
        ::Window xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u) << c.what;
        char className[256] = {};
        W::GetClassNameA(window.GetHandle(), className, int(sizeof className));
        const std::string name = className;
        EXPECT_EQ(name.find("DialogClass") != std::string::npos, (c.flags & kWindowDialog) != 0) << c.what;
        // The close bit is checked twice: here in the class name, and further down by what the
        // window does when asked to close.
        EXPECT_EQ(name.find("NoClose") != std::string::npos, !c.closes) << c.what;
        EXPECT_EQ(WindowType(xwindow), c.type) << c.what;
        EXPECT_EQ(FixedSize(xwindow, 160, 90), c.fixed) << c.what;
        // Checked apart from the exact size, so a resizable window must have no maximum at all and
        // not merely a different one.
        EXPECT_EQ(HasMaxSize(xwindow), c.fixed) << c.what;
        std::vector<long> motif = Longs(xwindow, "_MOTIF_WM_HINTS");
        // The Motif hints are five items: bit 2 of the first says that the third is valid, and a
        // third item of 0 asks for no decorations. The size is tested first, so a window without
        // the property counts as decorated and no missing item is read.
        EXPECT_EQ(motif.size() == 5 && (motif[0] & 2) != 0 && motif[2] == 0, c.motifNoDecorations) << c.what;
        EXPECT_EQ(TransientFor(xwindow), c.owned ? ownerX : 0u) << c.what;
        SendDelete(xwindow);
        // The request travels through the X server, so the window needs time to receive and handle
        // it.
        Settle();
        EXPECT_EQ(closedByUser, c.closes) << c.what;
        EXPECT_EQ(window.IsCreated(), !c.closes) << c.what;
        // The rows without the close bit ignored the request, so their windows are still there and
        // are destroyed by hand.
        if (window.IsCreated())
            window.DestroyNative();
        // The command is destroyed before the window, so it must not stay connected.
        window.GetClosedByUserEvent().Disconnect(&onClose);
        Pump();
    }
    owner.DestroyNative();
    Pump();
}

TEST_F(X11FrameWindow, FlagsChangedAfterCreationWaitForTheNextCreation)
{
    CGenericWindow window;
    window.flags = kWindowOverlapped | kWindowClosable;
    window.SetSize({160, 90});
    window.SetPosition({100, 100});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    ::Window first = WaitMapped(window.GetHandle());
    ASSERT_NE(first, 0u);
    window.flags = kWindowOverlapped | kWindowClosable | kWindowResizable | kWindowToolWindow;
    // Gives the window a chance to react, so the checks that follow show that the assignment
    // changed nothing and not merely that it was too early to tell.
    Pump();
    EXPECT_EQ(WindowType(first), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_TRUE(HasMaxSize(first));
    W::LONG_PTR style = W::GetWindowLongPtrA(window.GetHandle(), W::GWL_STYLE);
    EXPECT_EQ(style & W::WS_THICKFRAME, 0);

    ASSERT_TRUE(window.Create(W::HWND(nullptr))); // made again with the new flags
    ::Window second = WaitMapped(window.GetHandle());
    ASSERT_NE(second, 0u);
    EXPECT_EQ(WindowType(second), "_NET_WM_WINDOW_TYPE_UTILITY");
    // The resizable flag now counts, so the upper limit that the first window had is gone.
    EXPECT_FALSE(HasMaxSize(second));
    window.DestroyNative();
    Pump();
}

TEST_F(X11FrameWindow, FocusComesAfterMappingAndLeavesWithTheXFocus)
{
    static const char* childClass = []
    {
        W::WNDCLASSEXA description;
        description.lpfnWndProc = &X11FocusChildProc;
        description.lpszClassName = "X11FrameWindowFocusChild";
        W::RegisterClassExA(&description);
        return "X11FrameWindowFocusChild";
    }();
    FocusLog().clear();
    CFrameWindow window;
    window.SetSize({200, 120});
    window.SetPosition({120, 120});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    W::HWND child = W::CreateWindowExA(0, childClass, "", W::WS_CHILD | W::WS_VISIBLE, 10, 10, 50, 20,
                                       window.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // Activation and focus are asked for without waiting for the server to map the window. X
    // refuses the focus to a window that is not viewable, so the request has to be held until it
    // is.
    W::SetActiveWindow(window.GetHandle());
    W::SetFocus(child);
    ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Settle();
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(m_peer, &focused, &revert);
    // The X focus goes to the top-level window, although the focus was set on the child.
    EXPECT_EQ(focused, xwindow); // focused once viewable, not before

    // Another program's window takes the X focus.
    ::Window other = XCreateSimpleWindow(m_peer, DefaultRootWindow(m_peer), 500, 500, 50, 50, 0, 0, 0);
    XMapWindow(m_peer, other);
    XSync(m_peer, False);
    // The window has to be viewable before it can take the focus: XSetInputFocus fails with
    // BadMatch on one that is not. The loop asks every 10 ms and gives up at the deadline.
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_peer, other, &attributes);
        if (attributes.map_state == IsViewable)
            break;
        usleep(10000);
    }
    XSetInputFocus(m_peer, other, RevertToParent, CurrentTime);
    XSync(m_peer, False);
    Settle();
    EXPECT_EQ(W::GetActiveWindow(), nullptr);
    EXPECT_EQ(W::GetFocus(), nullptr);
    // Stops the test if nothing was logged, since back() on an empty vector is undefined.
    ASSERT_FALSE(FocusLog().empty());
    // The child's loss must be the last entry: a WM_SETFOCUS after it would mean that the focus
    // had been taken back.
    EXPECT_EQ(FocusLog().back(), std::make_pair(child, W::UINT(W::WM_KILLFOCUS)));
    XGetInputFocus(m_peer, &focused, &revert);
    EXPECT_EQ(focused, other); // the window does not take it back

    // This window was made on the peer connection and no framework object knows it, so it is
    // destroyed there.
    XDestroyWindow(m_peer, other);
    XSync(m_peer, False);
    window.DestroyNative();
    Pump();
}

} // namespace
