// Framework windows and native widgets on a real X server: input is injected with
// XTest on a second connection, pixels and properties are read back from the server.
// The suites named X11* need DISPLAY (the test script runs them under Xvfb with the
// label "x11") and skip without it.

#include "../../NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/application/WindowClassRegistry.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/system/TimerCommandAdapter.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

// After GoogleTest and the layer: Xlib's macros (None, Bool, Status) would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/XProperties.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
namespace W = Orvel::WinUi;
namespace T = Orvel::WinUi::Testing;

// Appends its text to a log kept by the test. Several of these can share one vector, so the order
// of different events shows up as the order of its entries. The vector is held by reference and
// has to outlive the command.
struct CX11Log : Orvel::Core::ICommand
{
    CX11Log(std::vector<std::string>& log, const char* text) : m_log(log), m_text(text) {}
    void Execute() override { m_log.push_back(m_text); }
    std::vector<std::string>& m_log;
    const char* m_text;
};

// The window procedure is a plain function with no way to reach the fixture, so the keys it sees
// go into this static list. It outlives a single test, which is why SetUp empties it.
std::vector<std::pair<W::HWND, W::UINT>>& OwnerKeys()
{
    static std::vector<std::pair<W::HWND, W::UINT>> keys;
    return keys;
}

// Records key messages and still passes them on to the default procedure, so the owner otherwise
// behaves like an ordinary window.
W::LRESULT X11OwnerProc(W::HWND window, W::UINT message, W::WPARAM wParam, W::LPARAM lParam)
{
    if (message == W::WM_KEYDOWN || message == W::WM_KEYUP)
        OwnerKeys().emplace_back(window, message);
    return W::DefWindowProcA(window, message, wParam, lParam);
}

class X11Window : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        OwnerKeys().clear();
    }

    ::Window RootPosition(::Window xwindow, int* x, int* y)
    {
        ::Window child = 0;
        // Translates the window's own (0, 0) into root coordinates. XTest moves the pointer in
        // screen coordinates, so the tests add this offset to a point inside the window.
        XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, x, y, &child);
        return child;
    }

    // Sends the client message a window manager sends when the close box is pressed. The request
    // may stay in the peer connection's output buffer, so a caller has to flush or sync that
    // connection before it waits for the result.
    void SendDelete(::Window xwindow)
    {
        XEvent message{};
        // WM_PROTOCOLS messages use format 32 with the protocol atom in the first long. The rest
        // of the event stays zero from the initialisation above.
        message.xclient.type = ClientMessage;
        message.xclient.window = xwindow;
        message.xclient.message_type = XInternAtom(m_peer, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(m_peer, "WM_DELETE_WINDOW", False));
        // With an empty event mask and no propagation, the server delivers the event to the client
        // that created the window.
        XSendEvent(m_peer, xwindow, False, NoEventMask, &message);
    }

    std::vector<Atom> AtomsOf(::Window xwindow, const char* property)
    {
        return Orvel::Tests::AtomsOf(m_peer, xwindow, property);
    }

    W::HWND CreateOwner()
    {
        // The initialiser of the static runs once per process, so the class is registered on the
        // first call and later tests reuse it.
        static const char* cls = []
        {
            W::WNDCLASSEXA description;
            description.lpfnWndProc = &X11OwnerProc;
            description.lpszClassName = "X11WindowTestsOwner";
            W::RegisterClassExA(&description);
            return "X11WindowTestsOwner";
        }();
        return W::CreateWindowExA(0, cls, "owner", W::WS_OVERLAPPEDWINDOW | W::WS_VISIBLE, 200, 150, 500, 400,
                                  nullptr, nullptr, nullptr, nullptr);
    }
};

// The button covers x 50 to 149 and y 40 to 99 of the host. The point (100, 70) is therefore on
// its face, and (10, 10) is on the bare background.
TEST_F(X11Window, AClickOnAWidgetGivesDownUpAndClickAndTheServerShowsItsFace)
{
    CHostWindow host;
    host.SetSize({300, 200});
    host.SetPosition({400, 300});
    host.SetBackgroundColour({20, 160, 60});
    ASSERT_TRUE(host.Create(W::HWND(nullptr)));
    CFaceWidget button;
    CRecordingMouse mouse;
    button.mouse = &mouse;
    button.SetPosition({50, 40});
    button.SetSize({100, 60});
    ASSERT_TRUE(button.Create(*GetOrCreateWidgetAdapter(host.GetHandle())));
    ::Window xwindow = WaitMapped(host.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Pump();

    // The host colour {20, 160, 60} is 14, A0 and 3C in hexadecimal, which gives the pixel
    // 0x14A03C.
    EXPECT_EQ(PixelAt(xwindow, 10, 10), 0x14A03Cu) << "the window's own background";
    EXPECT_EQ(PixelAt(xwindow, 100, 70), 0x1E78DCu) << "the button face";

    int x = 0, y = 0;
    RootPosition(xwindow, &x, &y);
    // Screen -1 means the screen the pointer is on. The motion comes first, so the button has the
    // pointer before it is pressed, and this motion accounts for the "enter" entry.
    XTestFakeMotionEvent(m_peer, -1, x + 100, y + 70, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    EXPECT_EQ(mouse.log, (std::vector<std::string>{"enter", "down", "up", "click"}));

    // Pressed on the background, released on the button: no click.
    mouse.log.clear();
    // The press now lands on the host, and the button sees at most the pointer's arrival and the
    // release. Just "click" and "down" are counted, so other entries may appear in the log without
    // failing the test.
    XTestFakeMotionEvent(m_peer, -1, x + 10, y + 10, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeMotionEvent(m_peer, -1, x + 100, y + 70, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    EXPECT_EQ(std::count(mouse.log.begin(), mouse.log.end(), "click"), 0);
    EXPECT_EQ(std::count(mouse.log.begin(), mouse.log.end(), "down"), 0);

    // Locals are destroyed in reverse order, so the mouse recorder would go before the button that
    // points to it. Taking the native widget down here happens while the recorder and the host
    // still exist.
    button.DestroyNative();
}

TEST_F(X11Window, TheCloseBoxClosesByUserThenDestroysAndTopmostIsMirrored)
{
    CHostWindow window;
    window.SetSize({200, 120});
    window.SetPosition({100, 100});
    std::vector<std::string> log;
    CX11Log closed(log, "closed by user"), destroyed(log, "destroyed");
    window.GetClosedByUserEvent().Connect(&closed);
    window.GetDestroyedEvent().Connect(&destroyed);
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);

    Atom above = XInternAtom(m_peer, "_NET_WM_STATE_ABOVE", False);
    std::vector<Atom> state = AtomsOf(xwindow, "_NET_WM_STATE");
    // Checked before the call as well, so that finding the atom afterwards proves that MakeTopMost
    // put it there.
    EXPECT_EQ(std::find(state.begin(), state.end(), above), state.end());
    window.MakeTopMost();
    Pump();
    state = AtomsOf(xwindow, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), above), state.end());

    SendDelete(xwindow);
    Settle();
    // Both commands write to the same log, so this comparison checks the order as well as the fact
    // that each event fired once.
    EXPECT_EQ(log, (std::vector<std::string>{"closed by user", "destroyed"}));
    EXPECT_FALSE(window.IsCreated());
    // The commands were declared after the window and are destroyed before it. They are
    // disconnected first, so the window's events are not left pointing at dead listeners.
    window.GetClosedByUserEvent().Disconnect(&closed);
    window.GetDestroyedEvent().Disconnect(&destroyed);
}

// Two dialogs differ in the closable flag. Their window classes must differ in name and in the
// no-close style, and the same close message must end one dialog and leave the other alone.
TEST_F(X11Window, GenericDialogsWithAndWithoutACloseBoxHaveTheirClassesAndOnlyOneCloses)
{
    CHostWindow closable(kWindowDialog | kWindowClosable | kWindowOverlapped);
    CHostWindow fixed(kWindowDialog | kWindowOverlapped);
    std::vector<std::string> log;
    CX11Log closed(log, "closed by user"), destroyed(log, "destroyed");
    CX11Log fixedClosed(log, "fixed closed by user"), fixedDestroyed(log, "fixed destroyed");
    closable.GetClosedByUserEvent().Connect(&closed);
    closable.GetDestroyedEvent().Connect(&destroyed);
    fixed.GetClosedByUserEvent().Connect(&fixedClosed);
    fixed.GetDestroyedEvent().Connect(&fixedDestroyed);
    closable.SetSize({200, 100});
    closable.SetPosition({60, 60});
    fixed.SetSize({200, 100});
    fixed.SetPosition({300, 60});
    ASSERT_TRUE(closable.Create(W::HWND(nullptr)));
    ASSERT_TRUE(fixed.Create(W::HWND(nullptr)));

    // One row per dialog: the window, the class name expected for its flags, and the value
    // expected for the no-close bit once the style is masked.
    struct Case
    {
        CHostWindow* window;
        std::string className;
        W::UINT noCloseStyle;
    } cases[] = {
        {&closable, CWindow::ClassNameFor(kWindowDialog | kWindowClosable), 0},
        {&fixed, CWindow::ClassNameFor(kWindowDialog), W::CS_NOCLOSE},
    };
    EXPECT_EQ(cases[1].className, cases[0].className + "NoClose");
    std::vector<::Window> xwindows;
    for (const Case& c : cases)
    {
        char name[256] = {};
        W::GetClassNameA(c.window->GetHandle(), name, int(sizeof name));
        EXPECT_EQ(std::string(name), c.className);
        W::WNDCLASSEXA description;
        ASSERT_TRUE(W::GetClassInfoExA(GetFrameworkModuleHandle(), c.className.c_str(), &description))
            << c.className;
        EXPECT_EQ(description.style & W::CS_NOCLOSE, c.noCloseStyle) << c.className;
        ::Window xwindow = WaitMapped(c.window->GetHandle());
        ASSERT_NE(xwindow, 0u) << c.className;
        // Both windows are mapped and collected before any close message goes out, so each message
        // has a living target.
        xwindows.push_back(xwindow);
    }

    // The window manager's close box: the class without one ignores it.
    for (::Window xwindow : xwindows)
        SendDelete(xwindow);
    Settle();
    // The four commands share this log. An entry beginning with "fixed" would break the equality,
    // so the comparison also proves that the second dialog reported nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"closed by user", "destroyed"}));
    EXPECT_FALSE(closable.IsCreated());
    EXPECT_TRUE(fixed.IsCreated());

    fixed.DestroyNative();
    closable.GetClosedByUserEvent().Disconnect(&closed);
    closable.GetDestroyedEvent().Disconnect(&destroyed);
    fixed.GetClosedByUserEvent().Disconnect(&fixedClosed);
    fixed.GetDestroyedEvent().Disconnect(&fixedDestroyed);
}

// RunModal does not return until the dialog is closed, so what holds during the modal state has to
// be observed by a command that runs inside its loop.
TEST_F(X11Window, AModalDialogDisablesItsOwnerUntilItsCloseBoxHidesIt)
{
    W::HWND owner = CreateOwner();
    ASSERT_NE(WaitMapped(owner), 0u);
    CHostWindow dialog(kWindowDialog | kWindowClosable | kWindowOverlapped);
    dialog.SetSize({240, 160});
    dialog.SetHideOnClose(true);
    ASSERT_TRUE(dialog.Create(owner));
    CenterWindowOnOwner(dialog);
    ::Window dialogX = WaitMapped(dialog.GetHandle());
    ASSERT_NE(dialogX, 0u);

    // Both flags start false, so the expectations below also fail if the posted command never
    // runs.
    bool ownerDisabled = false;
    bool modalState = false;
    // Runs inside the modal loop. It notes whether the owner is disabled, reads the dialog's state
    // from the server, and then asks the dialog to close, which lets RunModal return.
    struct CClose : Orvel::Core::ICommand
    {
        X11Window* test;
        ::Window xwindow;
        W::HWND owner;
        bool* ownerDisabled;
        bool* modalState;
        void Execute() override
        {
            *ownerDisabled = !W::IsWindowEnabled(owner);
            // Lets pending work finish, with a limit of 500 ms, before the property is read back
            // over the other connection.
            T::PumpUntilIdle(W::LayerNowMs() + 500);
            std::vector<Atom> state = test->AtomsOf(xwindow, "_NET_WM_STATE");
            Atom modal = XInternAtom(test->m_peer, "_NET_WM_STATE_MODAL", False);
            *modalState = std::find(state.begin(), state.end(), modal) != state.end();
            test->SendDelete(xwindow);
            // Control now returns to the modal loop, which does not flush the peer's connection.
            // Without this sync the close message could stay in the buffer and the loop would keep
            // waiting.
            XSync(test->m_peer, False);
        }
    } close;
    close.test = this;
    close.xwindow = dialogX;
    close.owner = owner;
    close.ownerDisabled = &ownerDisabled;
    close.modalState = &modalState;
    // Posted before RunModal, because the call after it blocks. The command is a local object,
    // which stays alive while the modal loop runs it.
    dialog.GetThreadInvoker().Post(&close, false);
    dialog.RunModal(true);

    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(modalState) << "the server sees a modal dialog while its owner is disabled";
    EXPECT_TRUE(W::IsWindowEnabled(owner));
    EXPECT_EQ(W::GetFocus(), owner);
    EXPECT_TRUE(dialog.IsCreated()) << "hide-on-close keeps the window";
    Pump();
    EXPECT_EQ(W::X11WindowOf(dialog.GetHandle()), 0u) << "the hidden dialog is unmapped";

    // The close box merely hid the dialog, so its native window still exists and is destroyed
    // here, before its owner.
    dialog.DestroyNative();
    W::DestroyWindow(owner);
}

// The dialog has the focus and no handler for F5, so both the press and the release must turn up
// in the owner's window procedure.
TEST_F(X11Window, AKeyTheDialogDoesNotTakeReachesTheOwner)
{
    W::HWND owner = CreateOwner();
    ASSERT_NE(WaitMapped(owner), 0u);
    CHostWindow dialog(kWindowDialog | kWindowClosable | kWindowOverlapped);
    dialog.SetSize({200, 100});
    dialog.SetPosition({250, 200});
    ASSERT_TRUE(dialog.Create(owner));
    ::Window dialogX = WaitMapped(dialog.GetHandle());
    ASSERT_NE(dialogX, 0u);
    W::SetFocus(dialog.GetHandle());
    Pump();

    int x = 0, y = 0;
    RootPosition(dialogX, &x, &y);
    // The pointer is moved into the dialog because, when X focus follows the pointer root, keys go
    // to the window beneath it.
    XTestFakeMotionEvent(m_peer, -1, x + 20, y + 20, 0);
    // XTest injects key codes, which depend on the server's keyboard mapping, so the symbol is
    // translated first.
    KeyCode f5 = XKeysymToKeycode(m_peer, XK_F5);
    XTestFakeKeyEvent(m_peer, f5, True, 0);
    XTestFakeKeyEvent(m_peer, f5, False, 0);
    Settle();
    // The handle is part of each entry, so this also shows that the messages were addressed to the
    // owner and not to the dialog.
    EXPECT_EQ(OwnerKeys(),
              (std::vector<std::pair<W::HWND, W::UINT>>{{owner, W::WM_KEYDOWN}, {owner, W::WM_KEYUP}}));

    dialog.DestroyNative();
    W::DestroyWindow(owner);
}

TEST_F(X11Window, AWindowWithoutOwnerIsCentredOnTheScreen)
{
    CHostWindow dialog(kWindowDialog | kWindowOverlapped);
    dialog.SetSize({300, 200});
    ASSERT_TRUE(dialog.Create(W::HWND(nullptr)));
    CenterWindowOnOwner(dialog);
    ::Window xwindow = WaitMapped(dialog.GetHandle());
    ASSERT_NE(xwindow, 0u);
    int x = 0, y = 0;
    RootPosition(xwindow, &x, &y);
    EXPECT_EQ(DisplayWidth(m_peer, DefaultScreen(m_peer)), 1920) << "the test script's Xvfb screen";
    // Half of what the 300 pixel width leaves of 1920 is (1920 - 300) / 2 = 810. In the same way
    // 440 is (1080 - 200) / 2, for a screen height of 1080.
    EXPECT_EQ(x, 810);
    EXPECT_EQ(y, 440);
}

// Ten calls made before the loop is pumped must end in a single run of the wrapped command, and
// later ticks must not repeat it.
TEST_F(X11Window, TheTimerAdapterRunsABurstOnceFromTheLoop)
{
    CHostWindow window;
    window.SetSize({50, 50});
    struct CCount : Orvel::Core::ICommand
    {
        int runs = 0;
        void Execute() override { ++runs; }
    } wrapped;
    // The adapter is bound to the window's timer provider before the native window exists, so the
    // provider has to be usable at that point.
    Orvel::System::CTimerCommandAdapter adapter(&window.GetTimerProvider(), &wrapped, false);
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    for (int i = 0; i < 10; ++i)
        adapter.Execute();
    // One tick of the real clock runs the burst (however late a busy machine
    // brings it); the ticks of three more periods find nothing.
    const auto pumpAWhile = []
    {
        T::PumpUntilIdle(W::LayerNowMs() + 20);
        // A short sleep between pumps gives the processor away, so that the waiting loops do not
        // spin.
        usleep(2000);
    };
    // Ends at the first run or at the deadline. A run that never comes therefore fails the
    // assertion below and does not hang the test.
    for (const Orvel::Tests::CDeadline limit; wrapped.runs == 0 && !limit.Passed();)
        pumpAWhile();
    ASSERT_EQ(wrapped.runs, 1);
    const std::uint64_t until = W::LayerNowMs() + 160;
    while (W::LayerNowMs() < until)
        pumpAWhile();
    EXPECT_EQ(wrapped.runs, 1);
}

} // namespace
