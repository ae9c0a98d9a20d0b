// Framework top-level windows on the memory backend: classes, creation flags, the
// message pipeline (closing, modal loops, hide-on-close, keys, Tab, default button),
// timers, content sizing and the background colour.

#include "gui/win32/windows/Window.h"

#include "../../WidgetTestWindows.h"
#include "gui/core/application/Application.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/application/WindowClassRegistry.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/system/TimerCommandAdapter.h"
#include "gui/win32/windows/WidgetBase.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::GUI;
constexpr int kF5 = 0x74;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;

// A window whose creation flags are fixed at construction and whose keyboard target a test can
// swap while it runs.
class CTestWindow : public CWindow
{
public:
    explicit CTestWindow(int flags = kWindowClosable | kWindowOverlapped) : m_flags(flags) {}
    bool CreateStep(HWND owner) override { return CreateNative(owner, m_flags); }
    IKeyboardTarget& GetKeyboardTarget() override
    {
        // With no target set, the window's own keyboard handling applies, so tests that leave the
        // pointer null see the framework's behaviour.
        return keyboard != nullptr ? *keyboard : CWindow::GetKeyboardTarget();
    }
    IKeyboardTarget* keyboard = nullptr;

private:
    int m_flags;
};

// Takes characters only (key code 0), recording what reaches it.
class CCharacterTarget : public CKeyboardTarget
{
public:
    CCharacterTarget() : CKeyboardTarget(nullptr) {}
    bool IsKeyHandled(const IKeyEvent& event) override
    {
        // Accepts the character but not the raw key press before it. The cast is there because
        // GetKey is not a const method.
        return const_cast<IKeyEvent&>(event).GetKey() == kKeyCharacter;
    }
    void OnKeyDown(const IKeyEvent&) override { ++keyDowns; }
    int keyDowns = 0;
};

// The log is a function-local static because OwnerProc is a plain function with no object to write
// to. It lasts for the whole process, so SetUp clears it before each test.
std::vector<std::pair<HWND, UINT>>& OwnerLog()
{
    static std::vector<std::pair<HWND, UINT>> log;
    return log;
}

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CHAR is recorded too, so a character that leaks to the owner shows up as an extra entry.
    // The messages still go on to default processing.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR)
        OwnerLog().emplace_back(window, message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes a visible top-level window that logs its keys. Tests store the result in the fixture's
// owner, which TearDown destroys.
HWND CreateOwner()
{
    static const char* cls = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &OwnerProc;
        description.lpszClassName = "WindowTestsOwner";
        RegisterClassExA(&description);
        return "WindowTestsOwner";
    }();
    return CreateWindowExA(0, cls, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                           nullptr, nullptr, nullptr);
}

struct CLog : Orvel::Core::ICommand
{
    // Keeps a reference to the log and the bare text pointer, so both must outlive the command.
    // Several commands may share one log, which then shows the order of their events.
    CLog(std::vector<std::string>& log, const char* text) : m_log(log), m_text(text) {}
    void Execute() override { m_log.push_back(m_text); }
    std::vector<std::string>& m_log;
    const char* m_text;
};

// A command run from inside a modal loop.
template <typename F>
struct CLambda : Orvel::Core::ICommand
{
    explicit CLambda(F f) : m_f(f) {}
    void Execute() override { m_f(); }
    F m_f;
};
// Deduces the lambda's type so that callers need not name it. The result is a raw heap object,
// which the tests pass straight to Post.
template <typename F>
CLambda<F>* MakeCommand(F f)
{
    return new CLambda<F>(f);
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        OwnerLog().clear();
    }
    void TearDown() override
    {
        // IsWindow is false for null as well as for a destroyed handle, so tests that made no
        // owner need nothing extra. The test's own windows are locals of its body and are gone by
        // now, so the owner outlives them.
        if (IsWindow(owner))
            DestroyWindow(owner);
    }
    // Passes a time two seconds ahead on the layer's clock. The timer test passes the current time
    // instead, because it moves the clock by hand.
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }

    HWND owner = nullptr;
};

TEST_F(WindowTest, DialogsWithAndWithoutACloseBoxRegisterTheirOwnClasses)
{
    // The two windows differ only in the close flag, so any difference in their classes comes from
    // it.
    CTestWindow closable(kWindowDialog | kWindowClosable | kWindowOverlapped);
    CTestWindow fixed(kWindowDialog | kWindowOverlapped);
    closable.SetSize({200, 100});
    fixed.SetSize({200, 100});
    ASSERT_TRUE(closable.Create(HWND(nullptr)));
    ASSERT_TRUE(fixed.Create(HWND(nullptr)));

    char prefix[32];
    // The class name begins with the module handle printed as a pointer. That value changes from
    // run to run, so the expected text has to be built here.
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void*>(GetFrameworkModuleHandle()));
    std::string dialogClass = std::string(prefix) + "::_Orvel_GUI_GenericDialogClass_";
    EXPECT_EQ(CWindow::ClassNameFor(kWindowDialog | kWindowClosable), dialogClass);
    EXPECT_EQ(CWindow::ClassNameFor(kWindowDialog), dialogClass + "NoClose");
    // Without the dialog and close flags the name carries both suffixes, the background one first.
    EXPECT_EQ(CWindow::ClassNameFor(kWindowCustomBackground),
              std::string(prefix) + "::_Orvel_GUI_GenericWindowClass_Cus_NoClose");
    EXPECT_TRUE(GetWindowClassRegistry().HasClass(dialogClass.c_str()));
    EXPECT_TRUE(GetWindowClassRegistry().HasClass((dialogClass + "NoClose").c_str()));

    WNDCLASSEXA withClose, withoutClose;
    ASSERT_TRUE(GetClassInfoExA(GetFrameworkModuleHandle(), dialogClass.c_str(), &withClose));
    ASSERT_TRUE(
        GetClassInfoExA(GetFrameworkModuleHandle(), (dialogClass + "NoClose").c_str(), &withoutClose));
    // CS_NOCLOSE is a class style and so is shared by all windows of the class. This is why
    // windows with and without a close box cannot use the same class.
    EXPECT_EQ(withClose.style & CS_NOCLOSE, 0u);
    EXPECT_EQ(withoutClose.style & CS_NOCLOSE, CS_NOCLOSE);
    EXPECT_EQ(GetWindowBaseFromWindow(closable.GetHandle()), &closable);
    // The native window runs the framework's common procedure, and the check before this one shows
    // that its handle leads back to the C++ object.
    EXPECT_EQ(GetWindowLongPtrW(closable.GetHandle(), GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&CWindowBase::WindowProcedure));
}

TEST_F(WindowTest, CreationAppliesFlagsAndStoredState)
{
    struct Case
    {
        int flags;
        bool enabled;
        // All bits of present must be set and none of absent; a zero in absent checks nothing.
        DWORD present;
        DWORD absent;
        DWORD exStyle;
    } cases[] = {
        {0x33, true, WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION | WS_BORDER | WS_CLIPCHILDREN,
         WS_POPUP | WS_DISABLED, 0},
        {0x71, true, WS_SYSMENU | WS_CAPTION, WS_POPUP, WS_EX_TOOLWINDOW},
        {kWindowNoBorder, false, WS_POPUP | WS_DISABLED, WS_BORDER | WS_SYSMENU, 0},
        {kWindowResizable | kWindowMaximizeBox, true, WS_THICKFRAME | WS_MAXIMIZEBOX | WS_SYSMENU | WS_POPUP,
         0, 0},
    };
    for (const Case& c : cases)
    {
        CTestWindow window(c.flags);
        window.SetSize({320, 200});
        window.SetPosition({40, 60});
        window.SetTitle("Settings");
        // Set before Create, so WS_DISABLED in the third row can only come from the stored state.
        window.SetEnabled(c.enabled);
        ASSERT_TRUE(window.Create(HWND(nullptr))) << c.flags;
        // The cast drops the upper half of LONG_PTR: WS_POPUP is the top bit of 32, so the value
        // may arrive sign-extended.
        auto style = DWORD(GetWindowLongPtrW(window.GetHandle(), GWL_STYLE));
        // Compares with the whole mask and not with zero. WS_CAPTION is made of two bits, one of
        // them WS_BORDER, so a border alone would pass a test for non-zero.
        EXPECT_EQ(style & c.present, c.present) << std::hex << c.flags;
        EXPECT_EQ(style & c.absent, 0u) << std::hex << c.flags;
        EXPECT_EQ(DWORD(GetWindowLongPtrW(window.GetHandle(), GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, c.exStyle);
        EXPECT_EQ(window.GetPosition(), (C2DPoint{40, 60}));
        EXPECT_EQ(window.GetSize(), (C2DSize{320, 200}));
        EXPECT_STREQ(window.GetTitle(), "Settings");
        // No row asks for visibility, so this also shows that a window is visible unless told
        // otherwise.
        EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
    }
}

TEST_F(WindowTest, ANullWindowOwnerOrARefusedCreateGivesNoWindow)
{
    owner = CreateOwner();
    // The property marks the owner as a null window; Create must then fail before it leaves a
    // native window behind.
    SetPropA(owner, "_Orvel::GUI::IWindow::IsNullWindow_", HANDLE(1));
    CTestWindow window;
    EXPECT_FALSE(window.Create(owner));
    EXPECT_FALSE(window.IsCreated());

    struct CRefuse : CNativeWidgetEventsHandler
    {
        CRefuse() : CNativeWidgetEventsHandler(nullptr) {}
        // Answering false while the window is being created makes the whole Create fail.
        bool OnCreate(const IWindowCreateEvent&) override { return false; }
    } refuse;
    struct CRefusing : CTestWindow
    {
        // Must be set before Create, since GetEventsTarget dereferences it without a check. The
        // handler is declared before this window and so outlives it.
        IWidgetEventsTarget* target = nullptr;
        IWidgetEventsTarget& GetEventsTarget() override { return *target; }
    } refused;
    refused.target = &refuse;
    EXPECT_FALSE(refused.Create(HWND(nullptr)));
    EXPECT_FALSE(refused.IsCreated());
}

TEST_F(WindowTest, TheCloseBoxAndEscapeCloseByUserThenDestroy)
{
    // Both ways of closing must leave the same log, so they share one body: the first round uses
    // the close box and the second the Escape key.
    for (bool byEscape : {false, true})
    {
        CTestWindow window;
        std::vector<std::string> log;
        CLog closed(log, "closed by user"), destroyed(log, "destroyed");
        // Both commands write to one log, so the comparison below checks the order of the events
        // as well as their number.
        window.GetClosedByUserEvent().Connect(&closed);
        window.GetDestroyedEvent().Connect(&destroyed);
        window.SetSize({200, 100});
        window.SetCloseOnEscape(true);
        ASSERT_TRUE(window.Create(HWND(nullptr)));
        // Kept aside because the window object no longer counts as created after the close, while
        // the test still has to ask about the old handle.
        HWND handle = window.GetHandle();
        // Simulated keys go to the focused window; without this Escape would not reach it.
        SetFocus(handle);
        if (byEscape)
        {
            Testing::KeyDown(VK_ESCAPE);
            Testing::KeyUp(VK_ESCAPE);
        }
        else
        {
            Testing::RequestClose(handle);
        }
        // The close is carried out by the message loop, so nothing can be checked before it has
        // run.
        Pump();
        EXPECT_EQ(log, (std::vector<std::string>{"closed by user", "destroyed"})) << byEscape;
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_FALSE(window.IsCreated());
        // The commands are destroyed before the window, so they leave its events first.
        window.GetClosedByUserEvent().Disconnect(&closed);
        window.GetDestroyedEvent().Disconnect(&destroyed);
    }

    // A close by the program is not the user's.
    CTestWindow window;
    std::vector<std::string> log;
    CLog closed(log, "closed by user");
    window.GetClosedByUserEvent().Connect(&closed);
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    // A WM_CLOSE that is merely sent still destroys the window but does not count as the user's.
    // SendMessageW returns after the message is handled, so no pumping is needed.
    SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_TRUE(log.empty());
    window.GetClosedByUserEvent().Disconnect(&closed);
}

TEST_F(WindowTest, AModalLoopDisablesItsOwnerAndGivesItBackEnabledAndFocused)
{
    owner = CreateOwner();
    // Each round leaves the loop in another way: 0 by EndModal, 1 by a close that only hides the
    // window, 2 by destroying the native window. The owner must come back the same way after each.
    for (int ending = 0; ending < 3; ++ending)
    {
        CTestWindow dialog;
        dialog.SetSize({200, 100});
        dialog.SetHideOnClose(ending == 1);
        ASSERT_TRUE(dialog.Create(owner));
        bool ownerDisabledInside = false;
        // Posted before RunModal, because that call does not return until the loop ends. The
        // command therefore runs inside the loop, where the owner should be disabled, and the
        // locals it captures by reference are still alive.
        dialog.GetThreadInvoker().Post(MakeCommand(
                                           [&]
                                           {
                                               ownerDisabledInside = !IsWindowEnabled(owner);
                                               if (ending == 0)
                                                   dialog.EndModal();
                                               else if (ending == 1)
                                                   PostMessageW(dialog.GetHandle(), WM_CLOSE, 0, 0);
                                               else
                                                   dialog.DestroyNative();
                                           }),
                                       true);
        dialog.RunModal(true);
        EXPECT_TRUE(ownerDisabledInside) << ending;
        EXPECT_FALSE(dialog.IsModal());
        EXPECT_TRUE(IsWindowEnabled(owner)) << ending;
        // Being enabled is not enough: the owner must also have the keyboard focus again.
        EXPECT_EQ(GetFocus(), owner) << ending;
        // Only the hiding round still has a native window; it is created but not visible.
        if (ending == 1)
        {
            EXPECT_TRUE(dialog.IsCreated()) << "hide-on-close keeps the window";
            EXPECT_FALSE(IsWindowVisible(dialog.GetHandle()));
            EXPECT_FALSE(dialog.IsVisible());
        }
    }
}

// The application quits while a modal window runs (a termination signal's quit, run
// by the modal loop): the loop ends, the owner is given back, and the quit reaches
// the loop below with its code.
TEST_F(WindowTest, AQuitInsideAModalLoopEndsItAndReachesTheLoopBelow)
{
    owner = CreateOwner();
    CTestWindow dialog;
    dialog.SetSize({200, 100});
    ASSERT_TRUE(dialog.Create(owner));
    // A loop that lost the quit would run for ever: the helper ends it, and says so.
    std::atomic<bool> returned{false};
    std::atomic<bool> rescued{false};
    std::thread helper(
        [&]
        {
            // WaitFor reports whether the condition came true in time. In the good case the modal
            // loop has returned and there is nothing to rescue.
            if (Orvel::Tests::WaitFor([&] { return returned.load(); }))
                return;
            rescued = true;
            // Posted and not called directly, so that EndModal runs on the window's own thread,
            // inside the loop that is stuck.
            dialog.GetThreadInvoker().Post(MakeCommand([&] { dialog.EndModal(); }), true);
        });
    // The quit is requested from a command that the modal loop itself runs, so that loop is the
    // first to meet it.
    dialog.GetThreadInvoker().Post(MakeCommand([] { PostQuitMessage(5); }), true);
    dialog.RunModal(true);
    // Has to come before the join; otherwise the helper would wait out its full time and report a
    // rescue that was not needed.
    returned = true;
    helper.join();
    EXPECT_FALSE(rescued) << "the modal loop lost the quit";
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG message{};
    // PeekMessageW returns true for WM_QUIT as well, unlike GetMessageW, so the loop has to look
    // for that message itself. If the queue runs empty first, message holds something else and the
    // checks below fail.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT)
        DispatchMessageW(&message);
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(5));
}

TEST_F(WindowTest, OwnerDisabledIsGivenBackAtDestruction)
{
    // The inner scope ends the dialog's life while the owner still exists, so the owner can be
    // checked after the destructor.
    owner = CreateOwner();
    {
        CTestWindow dialog;
        ASSERT_TRUE(dialog.Create(owner));
        dialog.SetOwnerDisabled(true);
        EXPECT_FALSE(IsWindowEnabled(owner));
        // The second call finds the owner already disabled. If it saved that as the state to
        // restore, the owner would stay disabled after the dialog is gone.
        dialog.SetOwnerDisabled(true);
        EXPECT_FALSE(IsWindowEnabled(owner));
    }
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(WindowTest, KeysNobodyHandlesArePostedToTheOwner)
{
    owner = CreateOwner();
    CTestWindow dialog;
    CCharacterTarget characters;
    ASSERT_TRUE(dialog.Create(owner));
    SetFocus(dialog.GetHandle());

    Testing::KeyDown(kF5);
    Testing::KeyUp(kF5);
    Pump();
    // Exactly two entries: F5 produces no character, so there is no WM_CHAR between press and
    // release.
    EXPECT_EQ(OwnerLog(), (std::vector<std::pair<HWND, UINT>>{{owner, WM_KEYDOWN}, {owner, WM_KEYUP}}));

    // A printable key whose character the target takes stays in the dialog.
    OwnerLog().clear();
    dialog.keyboard = &characters;
    // The target refuses the raw press of A but takes its character. The press must therefore not
    // be posted to the owner just because nobody handled it as a key.
    Testing::KeyDown('A');
    Pump();
    EXPECT_TRUE(OwnerLog().empty());
    EXPECT_GE(characters.keyDowns, 1) << "the character reached the target";
    Testing::KeyUp('A');
    Pump();
    // The target is destroyed before the dialog, so the dialog must stop using it. What the
    // release of A did is not judged: the log is cleared again below.
    dialog.keyboard = nullptr;

    // Without an owner nothing is posted anywhere.
    OwnerLog().clear();
    // The owner window from above still exists and still logs, so a key posted to it by mistake
    // would be seen.
    CTestWindow alone;
    ASSERT_TRUE(alone.Create(HWND(nullptr)));
    SetFocus(alone.GetHandle());
    Testing::KeyDown(kF5);
    Testing::KeyUp(kF5);
    Pump();
    EXPECT_TRUE(OwnerLog().empty());
}

TEST_F(WindowTest, TabWalksEnabledTabStopsAndWraps)
{
    CTestWindow window;
    window.SetSize({300, 200});
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    HWND parent = window.GetHandle();
    static const char* cls = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &DefWindowProcA;
        description.lpszClassName = "WindowTestsChild";
        RegisterClassExA(&description);
        return "WindowTestsChild";
    }();
    // Makes a visible 20 by 20 child of the window; the caller adds only the style bits that
    // matter to the Tab order.
    auto child = [&](DWORD style)
    {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 20, 20, parent, nullptr,
                               nullptr, nullptr);
    };
    // Created in this order, the z-order from the top is c, b, a; the first child is c.
    HWND a = child(WS_TABSTOP);
    // Never used by name: it is there to sit between a and c as a tab stop that has to be skipped.
    [[maybe_unused]] HWND b = child(WS_TABSTOP | WS_DISABLED);
    HWND c = child(WS_TABSTOP);
    // The steps below rely on this order, so the test stops here if the backend stacks children
    // differently.
    ASSERT_EQ(GetWindow(parent, GW_CHILD), c);

    SetFocus(parent);
    // Sent and not posted, so the focus has already moved when the call returns.
    SendMessageW(parent, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), c) << "from the window itself, its first qualifying child";
    // From c the step goes up the z-order (GW_HWNDPREV), which wraps to the last child.
    SendMessageW(parent, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), a);
    // Going up from a, the next window is b, which is disabled, so the step goes on to c.
    SendMessageW(parent, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), c) << "the disabled one is skipped";

    // With b disabled from the start, no child qualifies any more.
    EnableWindow(a, FALSE);
    EnableWindow(c, FALSE);
    // Puts the walk back at the window itself, so that the search begins with its first child.
    SetFocus(parent);
    SendMessageW(parent, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), c) << "with no qualifying child the focus lands on the first candidate";
}

TEST_F(WindowTest, EnterPressesTheDefaultButton)
{
    // A stub for the button interface in which only Click does anything; the other members return
    // fixed values or ignore the call.
    struct CButton : IButton
    {
        int clicks = 0;
        void SetDefault(bool) override {}
        void Click() override { ++clicks; }
        // Declared before the window, the button outlives the window's manager.
        void SetDefaultButtonManager(Orvel::GUI::CDefaultButtonManager*) override {}
        // The rest of the object face is not used by the manager here.
        bool IsEnabled() const override { return true; }
        Orvel::Core::IEventProvider& GetEnabledChangedEvent() const override { return m_event; }
        void SetEnabled(bool) override {}
        C2DSize GetSize() const override { return {}; }
        Orvel::Core::IEventProvider& GetSizeChangedEvent() const override { return m_event; }
        void SetSize(const C2DSize&) override {}
        HWND GetOwnerHandle() override { return nullptr; }
        void SetVisible(bool) override {}
        bool IsVisible() override { return true; }
        bool IsShown() override { return true; }
        Orvel::Core::IEventProvider& GetVisibilityChangedEvent() override { return m_event; }
        void SetPosition(const C2DPoint&) override {}
        void MoveBy(const Orvel::Core::C2DVector&) override {}
        C2DPoint GetPosition() override { return {}; }
        void BringToFront() override {}
        bool IsTransparent() override { return false; }
        void SetFocus(bool) override {}
        bool HasFocus() override { return false; }
        Orvel::Core::IEventProvider& GetFocusChangedEvent() override { return m_event; }
        void SetOpacity(float) override {}
        float GetOpacity() override { return 1; }
        Orvel::Core::IEventProvider& GetOpacityChangedEvent() override { return m_event; }
        Orvel::Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() override { return m_events; }
        // Mutable because some of the const getters above hand out a non-const reference to it.
        mutable Orvel::Core::CEventProvider m_event;
        Orvel::Core::TArgEventProvider<const IEvent&> m_events;
    } button;

    CTestWindow window;
    CCharacterTarget target;
    // With a target in place, a key that got past the default button could be noticed.
    window.keyboard = &target;
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    window.GetDefaultButtonManager().SetDefaultButton(&button);
    SendMessageW(window.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(target.keyDowns, 0) << "the key does not reach the handler";
    // Clears the default button, so the manager no longer refers to it when the test ends.
    window.GetDefaultButtonManager().SetDefaultButton(nullptr);
}

TEST_F(WindowTest, WindowTimersRunFromTheLoopAndCoalesceAdapterRequests)
{
    CManualClock clock;
    // The clock is shared by the whole layer, so it must be put back before this local one goes
    // out of scope. The inner block makes sure that the window and its timers are gone by then.
    SetLayerClock(&clock);
    {
        CTestWindow window;
        struct CCount : Orvel::Core::ICommand
        {
            int runs = 0;
            void Execute() override { ++runs; }
        } wrapped;
        // Registered before the window exists: armed at creation.
        Orvel::System::CTimerCommandAdapter adapter(&window.GetTimerProvider(), &wrapped, false);
        ASSERT_TRUE(window.Create(HWND(nullptr)));
        // Ten requests between two ticks must end in a single run of the wrapped command.
        for (int i = 0; i < 10; ++i)
            adapter.Execute();
        // The manual clock has not moved, so no tick is due however long the loop is pumped.
        Testing::PumpUntilIdle(LayerNowMs());
        EXPECT_EQ(wrapped.runs, 0) << "nothing runs before the tick";
        clock.Advance(50);
        Testing::PumpUntilIdle(LayerNowMs());
        EXPECT_EQ(wrapped.runs, 1);
        // The first tick used up the request. The timer may tick again here, but nothing has been
        // asked for since.
        clock.Advance(50);
        Testing::PumpUntilIdle(LayerNowMs());
        EXPECT_EQ(wrapped.runs, 1) << "a tick without a request does nothing";
    }
    SetLayerClock(nullptr);
}

TEST_F(WindowTest, TheClientAreaFollowsTheContentSize)
{
    Orvel::Tests::WidgetTests::CTestWidget content;
    CTestWindow window;
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    ASSERT_TRUE(content.Create(window.GetHandle(), 0, 0, 10, 10));
    // The size is changed before the content is attached, so the first check shows that attaching
    // alone fits the window; the next change shows that it keeps following.
    content.SetSize({250, 130});
    // The content is a local of this test, so ownership is not given to the window.
    window.SetContent(&content, false);
    EXPECT_EQ(window.GetClientSize(), (C2DSize{250, 130}));
    content.SetSize({300, 90});
    EXPECT_EQ(window.GetClientSize(), (C2DSize{300, 90}));
    // Once detached, the content may shrink to 10 by 10 and the window keeps the last size, 300 by
    // 90.
    window.SetContent(nullptr, false);
    content.SetSize({10, 10});
    EXPECT_EQ(window.GetClientSize(), (C2DSize{300, 90}));
}

TEST_F(WindowTest, ACustomBackgroundIsPaintedAndFollowsItsColour)
{
    CTestWindow custom(kWindowCustomBackground | kWindowClosable);
    custom.SetSize({80, 60});
    custom.SetBackgroundColour({10, 200, 30});
    ASSERT_TRUE(custom.Create(HWND(nullptr)));
    Pump();
    std::uint32_t pixel = 0;
    // The point 40, 30 is the middle of the 80 by 60 window.
    ASSERT_TRUE(Testing::ReadPixel(custom.GetHandle(), 40, 30, &pixel));
    // The pixel is read as red, green, blue from the high byte down: 10, 200, 30 is 0A, C8, 1E.
    // The mask drops the top byte.
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0AC81Eu);
    custom.SetBackgroundColour({250, 0, 0});
    // The new colour reaches the pixels only when the window repaints, and that happens in the
    // loop. The next read is near a corner, to show that the background covers more than the
    // middle.
    Pump();
    ASSERT_TRUE(Testing::ReadPixel(custom.GetHandle(), 5, 5, &pixel));
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFA0000u);

    // Without the flag the colour is only stored.
    CTestWindow plain(kWindowClosable);
    plain.SetSize({80, 60});
    ASSERT_TRUE(plain.Create(HWND(nullptr)));
    plain.SetBackgroundColour({250, 0, 0});
    Pump();
    ASSERT_TRUE(Testing::ReadPixel(plain.GetHandle(), 5, 5, &pixel));
    EXPECT_NE(pixel & 0xFFFFFF, 0xFA0000u);
    EXPECT_EQ(plain.GetBackgroundColour().red, 250);
}

TEST_F(WindowTest, AThirdNestedDpiChangeIsLeftAlone)
{
    // Each resize asks for the next change from inside the previous one.
    struct CNesting : CNativeWidgetEventsHandler
    {
        explicit CNesting(IWindowProc* procedure) : CNativeWidgetEventsHandler(procedure) {}
        void OnSize(const ISizeEvent& event) override
        {
            CNativeWidgetEventsHandler::OnSize(event);
            // Three levels are enough to reach the change under test; without this limit a window
            // that applied every change would recurse on and on.
            if (window == nullptr || level >= 3)
                return;
            // The level goes up before it is used: from 1 it becomes 2 and the suggested place is
            // 200, 200; from 2 it becomes 3 and the place is 300, 300. The suggested size also
            // grows by one with each level, so no two rectangles are the same size.
            int at = 100 * ++level;
            RECT suggested{at, at, at + 300 + level, at + 200 + level};
            SendMessageW(window, kDpiChangedMessage, 0, reinterpret_cast<LPARAM>(&suggested));
        }
        HWND window = nullptr;
        int level = 0;
    };
    struct CNestingWindow : CTestWindow
    {
        CNesting nesting{this};
        IWidgetEventsTarget& GetEventsTarget() override { return nesting; }
    } window;
    window.SetSize({400, 300});
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    window.nesting.window = window.GetHandle();
    window.nesting.level = 0;
    RECT first{100, 100, 400, 300};
    // The message sent next is the first change, so counting starts at 1 and the handler makes the
    // second and third.
    window.nesting.level = 1;
    SendMessageW(window.GetHandle(), kDpiChangedMessage, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(window.nesting.level, 3) << "the third change was asked for";
    // The second change asked for 200, 200 and the third for 300, 300, so this position shows that
    // the second was the last one applied.
    EXPECT_EQ(window.GetPosition(), (C2DPoint{200, 200})) << "and not applied";
    EXPECT_EQ(window.GetClientSize(), (C2DSize{400, 300}));
}

TEST_F(WindowTest, ADpiChangeKeepsTheClientSize)
{
    CTestWindow window;
    window.SetSize({400, 300});
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    // The suggested rectangle is 600 by 450, which is 400 by 300 scaled by 144 / 96 = 1.5. Only
    // its position is used: the client area stays 400 by 300.
    RECT suggested{100, 100, 700, 550};
    SendMessageW(window.GetHandle(), kDpiChangedMessage, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.GetClientSize(), (C2DSize{400, 300}));
    EXPECT_EQ(window.GetPosition(), (C2DPoint{100, 100})) << "the window moves to the suggested place";
}

} // namespace

namespace
{

TEST_F(WindowTest, AnAdapterOverTheWindowStillSeesItsEndWhenTheWindowObjectGoes)
{
    // The count covers the whole process and earlier tests may have left adapters, so only the
    // difference is compared.
    std::size_t before = GetWidgetAdapterCount();
    {
        CTestWindow window;
        ASSERT_TRUE(window.Create(HWND(nullptr)));
        // Asks for an adapter by native handle, so the window object itself is not told about it.
        // The adapter must still end when the object's destructor takes the native window away.
        ASSERT_NE(GetOrCreateWidgetAdapter(window.GetHandle()), nullptr);
        EXPECT_EQ(GetWidgetAdapterCount(), before + 1);
    }
    EXPECT_EQ(GetWidgetAdapterCount(), before) << "the adapter died with the window";
}

} // namespace

namespace
{

TEST_F(WindowTest, AcceleratorCommandsGoToTheApplicationBeforeTheWindow)
{
    struct CCount : Orvel::Core::ICommand
    {
        int runs = 0;
        void Execute() override { ++runs; }
    } command;
    struct CSeen : Orvel::Core::TIArgCommand<const IEvent&>
    {
        std::vector<UINT> messages;
        void Execute(const IEvent& event) override
        {
            // The cast is needed because GetNativeEvent is not a const method.
            messages.push_back(UINT(const_cast<IEvent&>(event).GetNativeEvent()->GetMessageCode()));
        }
    } seen;
    CApplication application(nullptr);
    std::uint16_t id = application.AddAccelerator('k', &command);
    // An id of 0 means that the accelerator was not added, and the messages below would then prove
    // nothing.
    ASSERT_NE(id, 0);
    CTestWindow window;
    ASSERT_TRUE(window.Create(HWND(nullptr)));
    window.GetEventsProvider().Connect(&seen);

    // The high word 1 marks the command as coming from an accelerator and the low word carries its
    // id. The result 0 says that it was handled.
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_COMMAND, MAKEWPARAM(id, 1), 0), 0);
    EXPECT_EQ(command.runs, 1);
    EXPECT_TRUE(std::find(seen.messages.begin(), seen.messages.end(), WM_COMMAND) == seen.messages.end())
        << "an accelerator the application takes never reaches the window";

    // A menu command (high word 0) and an id without a command go through the window.
    SendMessageW(window.GetHandle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    // This one is marked as an accelerator, but no command belongs to the id, so the application
    // does not take it.
    SendMessageW(window.GetHandle(), WM_COMMAND, MAKEWPARAM(id + 1, 1), 0);
    EXPECT_EQ(command.runs, 1);
    // Exactly the two messages just sent; the accelerator the application took is not among them.
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), WM_COMMAND), 2);
    window.GetEventsProvider().Disconnect(&seen);
}

} // namespace
