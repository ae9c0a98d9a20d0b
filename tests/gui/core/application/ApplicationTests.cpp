/*
 * Exercises the application object on the window layer's memory backend: accelerators, the message
 * loop's answer, quitting with the main window, the handler's call order, and menu bars.
 * CTestMainWindow is a native window whose procedure offers accelerator commands to the current
 * application and turns WM_DESTROY into the destroyed event. The tests queue keys, closes or quits
 * first and then run the loop, which works through them until WM_QUIT. A main window has to be set
 * before that, or the loop returns false at once. CHandler logs into statics, since the runner
 * creates and destroys the handler itself.
 */
#include "gui/core/application/Application.h"

#include "gui/core/application/Menu.h"
#include "gui/win32/windows/Menus.h"

#include "core/threads/EventProvider.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
using Orvel::Core::C2DVector;
using Orvel::Core::CEventProvider;
using Orvel::Core::ICommand;
using Orvel::Core::IEventProvider;

// A main window for the application: a native top-level whose destruction fires the
// destroyed event, as the framework's windows do. Only what the application uses
// does anything.
class CTestMainWindow : public IWindow
{
public:
    // Passes this as the creation parameter, which Procedure stores in the window's user data when
    // WM_CREATE arrives. m_handle is set only when CreateWindowExA returns, so it is still null
    // while WM_CREATE is handled.
    CTestMainWindow()
    {
        // The initializer of a function-local static runs once, so the class is registered for the
        // first window and later windows reuse its name.
        static const char* cls = [] {
            WNDCLASSEXA description;
            description.lpfnWndProc = &Procedure;
            description.lpszClassName = "ApplicationTestMain";
            RegisterClassExA(&description);
            return "ApplicationTestMain";
        }();
        m_handle = CreateWindowExA(0, cls, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                   nullptr, nullptr, this);
    }
    ~CTestMainWindow() override
    {
        // Null once WM_DESTROY has been seen, so a window closed during a test is not destroyed a
        // second time. Otherwise DestroyWindow sends WM_DESTROY here, while m_destroyed is still
        // alive to notify its listeners.
        if (m_handle != nullptr)
            DestroyWindow(m_handle);
    }
    static LRESULT Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_CREATE)
            SetWindowLongPtrA(w, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<CTestMainWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        // A high word of 1 with a zero lp is the form an accelerator's WM_COMMAND has; a menu
        // choice has a high word of 0. Commands the application refuses fall through and are noted
        // below.
        if (self != nullptr && m == WM_COMMAND && HIWORD(wp) == 1 && lp == 0 && GetApplication() != nullptr &&
            GetApplication()->HandleCommand(LOWORD(wp)))
            return 0;
        if (self != nullptr && m == WM_COMMAND)
            self->unhandledCommands.push_back(LOWORD(wp));
        if (self != nullptr && m == WM_DESTROY)
        {
            // Cleared before the notification, so a listener that asks IsCreated or GetHandle
            // already finds the window gone.
            self->m_handle = nullptr;
            self->m_destroyed.Notify();
        }
        return DefWindowProcA(w, m, wp, lp);
    }

    std::vector<int> unhandledCommands;

    HWND GetHandle() override { return m_handle; }
    IEventProvider& GetDestroyedEvent() override { return m_destroyed; }
    C2DSize GetClientSize() override
    {
        RECT r{};
        GetClientRect(m_handle, &r);
        return {r.right, r.bottom};
    }

    // The rest of the window is not used by the application object.
    bool IsEnabled() const override { return true; }
    IEventProvider& GetEnabledChangedEvent() const override { return m_unused; }
    void SetEnabled(bool) override {}
    C2DSize GetSize() const override { return {}; }
    IEventProvider& GetSizeChangedEvent() const override { return m_unused; }
    void SetSize(const C2DSize&) override {}
    HWND GetOwnerHandle() override { return nullptr; }
    void SetVisible(bool) override {}
    bool IsVisible() override { return true; }
    bool IsShown() override { return true; }
    IEventProvider& GetVisibilityChangedEvent() override { return m_unused; }
    void SetPosition(const C2DPoint&) override {}
    void MoveBy(const C2DVector&) override {}
    C2DPoint GetPosition() override { return {}; }
    void BringToFront() override {}
    bool IsTransparent() override { return false; }
    void SetFocus(bool) override {}
    bool HasFocus() override { return false; }
    IEventProvider& GetFocusChangedEvent() override { return m_unused; }
    void SetOpacity(float) override {}
    float GetOpacity() override { return 1.0f; }
    IEventProvider& GetOpacityChangedEvent() override { return m_unused; }
    Orvel::Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() override { std::abort(); }
    void DestroyNative() override { DestroyWindow(m_handle); }
    IEventProvider& GetCreatedEvent() override { return m_unused; }
    bool IsCreated() override { return m_handle != nullptr; }
    void UpdateNow() override {}
    C2DRectangle GetClientArea() override { return {}; }
    Orvel::System::ITimerProvider& GetTimerProvider() override { std::abort(); }
    Orvel::System::IThreadInvoker& GetThreadInvoker() override { std::abort(); }
    double GetScale() override { return 1.0; }
    void SendNativeMessage(INativeEvent&) override {}
    void MakeTopMost() override {}
    IEventProvider& GetClosedByUserEvent() override { return m_unused; }
    IEventProvider& GetMovedEvent() override { return m_unused; }
    void SetTitle(const char*) override {}
    const char* GetTitle() override { return ""; }
    IWidget* GetContent() override { return nullptr; }
    void SetContent(IWidget*, bool) override {}
    CDefaultButtonManager& GetDefaultButtonManager() override { std::abort(); }
    void SetCloseOnEscape(bool) override {}
    void SetOwner(HWND) override {}
    void RunModal(bool) override {}
    void EndModal() override {}
    void SetOwnerDisabled(bool) override {}

private:
    HWND m_handle = nullptr;
    CEventProvider m_destroyed;
    mutable CEventProvider m_unused;
};

struct CCount : ICommand
{
    int runs = 0;
    void Execute() override { ++runs; }
};

struct CHandler : IApplicationHandler
{
    // Static, because the runner deletes the handler before the test can look at it. The values
    // carry over from run to run, so a test clears calls and sets initResult before it starts one.
    static std::vector<std::string> calls;
    static bool initResult;
    bool Init(IApplication& application) override
    {
        // The count includes the program name: an argv of a program and two documents logs init:3.
        calls.push_back("init:" + std::to_string(application.GetArguments().GetCount()));
        PostQuitMessage(0);
        return initResult;
    }
    int Exit() override
    {
        calls.push_back("exit");
        return 5;
    }
    void Reserved() override {}
    void OpenDocument(const char* path) override { calls.push_back(std::string("open:") + path); }
};

std::vector<std::string> CHandler::calls;
bool CHandler::initResult = true;

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override { Testing::UseMemoryBackend(); }
};

TEST_F(ApplicationTest, ShortcutLettersBecomeCtrlAndCtrlShiftAccelerators)
{
    CApplication application(nullptr);
    CTestMainWindow window;
    application.SetMainWindow(&window);
    CCount undo, redo;
    // Ids are given out upwards from 16200. The letter's case picks the keys: z means Ctrl+Z and Z
    // means Ctrl+Shift+Z.
    EXPECT_EQ(application.AddAccelerator('z', &undo), 16200);
    EXPECT_EQ(application.AddAccelerator('Z', &redo), 16201);
    // A UTF-8 byte has no key: refused, and the ids of the others do not move.
    EXPECT_EQ(application.AddAccelerator('\xC3', &redo), 0);
    SetFocus(window.GetHandle());
    Testing::KeyDown(VK_CONTROL);
    Testing::KeyDown('Z');
    Testing::KeyUp('Z');
    Testing::KeyDown(VK_SHIFT);
    Testing::KeyDown('Z');
    Testing::KeyUp('Z');
    Testing::KeyUp(VK_SHIFT);
    Testing::KeyUp(VK_CONTROL);
    // Posted after the keys: the loop handles the queued key messages before it takes the quit,
    // and code 0 makes it answer true.
    PostQuitMessage(0);
    EXPECT_TRUE(application.RunMessageLoop());
    EXPECT_EQ(undo.runs, 1);
    EXPECT_EQ(redo.runs, 1);

    // A removed accelerator runs nothing; the ids around it keep their commands.
    application.RemoveAccelerator(16200);
    EXPECT_FALSE(application.HandleCommand(16200));
    EXPECT_TRUE(application.HandleCommand(16201));
    EXPECT_EQ(redo.runs, 2);
}

TEST_F(ApplicationTest, CommandIdsOutsideTheTableTakeTheirOrdinaryCourse)
{
    CApplication application(nullptr);
    CTestMainWindow window;
    CCount command;
    // The sole accelerator gets 16200, which makes 16199 and 16201 the ids just below and just
    // above the table.
    application.AddAccelerator('p', &command);
    // Sent in the accelerator form, high word 1 and lp 0, so Procedure does ask the application,
    // which refuses both. SendMessageA returns after handling, so no loop is needed.
    for (int id : {16199, 16201})
        SendMessageA(window.GetHandle(), WM_COMMAND, MAKEWPARAM(id, 1), 0);
    EXPECT_EQ(window.unhandledCommands, (std::vector<int>{16199, 16201}));
    EXPECT_EQ(command.runs, 0);
}

TEST_F(ApplicationTest, QuitCodeDecidesTheLoopsAnswer)
{
    CApplication application(nullptr);
    EXPECT_FALSE(application.RunMessageLoop()); // no main window
    CTestMainWindow window;
    application.SetMainWindow(&window);
    PostQuitMessage(0);
    EXPECT_TRUE(application.RunMessageLoop());
    PostQuitMessage(3);
    EXPECT_FALSE(application.RunMessageLoop());
}

TEST_F(ApplicationTest, DestroyingTheMainWindowQuitsUnlessTurnedOff)
{
    CApplication application(nullptr);
    {
        CTestMainWindow window;
        application.SetMainWindow(&window);
        // DefWindowProcA answers WM_CLOSE with DestroyWindow; WM_DESTROY then fires the destroyed
        // event, on which the application quits with code 0 and the loop answers true.
        PostMessageA(window.GetHandle(), WM_CLOSE, 0, 0);
        HWND handle = window.GetHandle();
        EXPECT_TRUE(application.RunMessageLoop());
        EXPECT_FALSE(IsWindow(handle));
        application.SetMainWindow(nullptr); // the window object goes next
    }
    CTestMainWindow window;
    application.SetMainWindow(&window);
    application.SetQuitOnMainWindowClose(false);
    HWND handle = window.GetHandle();
    PostMessageA(handle, WM_CLOSE, 0, 0);
    // The window goes but the loop goes on until something else quits it.
    static HWND watched = nullptr;
    // A timer callback is a plain function pointer, so the lambda cannot capture the handle and
    // reads it from a static.
    watched = handle;
    // A timer without a window: its callback runs from this thread's loop and gets the timer's id,
    // which it needs to stop itself.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (!IsWindow(watched))
        {
            KillTimer(nullptr, id);
            // A code other than 0 makes the loop answer false. Had the closing window ended the
            // loop, the answer would be true as above, so the false shows that the timer did it.
            PostQuitMessage(7);
        }
    });
    EXPECT_FALSE(application.RunMessageLoop());
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(ApplicationTest, RunnerCallsTheHandlerInOrderAndReturnsItsExitCode)
{
    CHandler::calls.clear();
    CHandler::initResult = true;
    char program[] = "prog";
    char first[] = "a.preset";
    char second[] = "b.preset";
    char* argv[] = {program, first, second};
    auto factory = []() -> IApplicationHandler* { return new CHandler; };
    auto destroyer = [](IApplicationHandler* handler) {
        CHandler::calls.push_back("destroyed");
        delete handler;
    };
    // The two arguments after the program name are opened one by one after Init, and Exit's 5
    // comes back as the result.
    EXPECT_EQ(RunApplication(factory, destroyer, 3, argv), 5);
    // No main window: the loop returns at once; the quit stays queued.
    EXPECT_EQ(CHandler::calls, (std::vector<std::string>{"init:3", "open:a.preset", "open:b.preset", "exit",
                                                          "destroyed"}));
    EXPECT_EQ(GetApplication(), nullptr);
    CHandler::calls.clear();
    // When Init refuses, no document is opened, but Exit still runs and still decides the result.
    CHandler::initResult = false;
    EXPECT_EQ(RunApplication(factory, destroyer, 3, argv), 5);
    EXPECT_EQ(CHandler::calls, (std::vector<std::string>{"init:3", "exit", "destroyed"}));
    EXPECT_EQ(RunApplication([]() -> IApplicationHandler* { return nullptr; }, destroyer, 3, argv), 0);
    MSG message;
    // Init posted a quit in both runs and no loop took it; the queue is drained so that it cannot
    // end a later loop on this thread.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        ;
    EXPECT_EQ(GetUser32DpiFunctions(), nullptr);
}

TEST_F(ApplicationTest, AMainMenuKeepsTheClientAreaAndTheWindowGrows)
{
    struct CBarMenu : IMenu
    {
        HMENU handle = CreateMenu();
        const char* GetTitle() override { return "MainMenu"; }
        int AddTextItem(const char*, const char*) override { return 0; }
        int AddActionItem(Orvel::DataModel::Objects::IConstAction*, bool, const char*) override { return 0; }
        int AddSeparator() override { return 0; }
        int AddSubMenu(IMenu*, bool) override { return 0; }
        void RemoveAllItems(bool) override {}
        void DisconnectItems(bool) override {}
        int GetItemCount() override { return 0; }
        bool SetItemChecked(int, bool) override { return false; }
        bool EnableItem(int, bool) override { return false; }
        IEventProvider& GetItemChosenEvent() override { return chosen; }
        HMENU GetHandle() override { return handle; }
        CEventProvider chosen;
    } menu;
    CApplication application(nullptr);
    CTestMainWindow window;
    application.SetMainWindow(&window);
    RECT before{};
    GetWindowRect(window.GetHandle(), &before);
    C2DSize client = window.GetClientSize();
    application.SetMainMenu(&menu);
    EXPECT_EQ(GetMenu(window.GetHandle()), menu.handle);
    EXPECT_EQ(window.GetClientSize(), client);
    RECT after{};
    GetWindowRect(window.GetHandle(), &after);
    // The bar adds 20 pixels to the frame: an outer height of 200 becomes 220 while the client
    // size stays as it was.
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 20);
    application.Quit(); // takes the menu bar away and posts WM_QUIT 0
    EXPECT_EQ(GetMenu(window.GetHandle()), nullptr);
    EXPECT_TRUE(application.RunMessageLoop());
    // A menu attached to a window is destroyed along with it. Quit has detached this one, so the
    // test has to destroy it.
    DestroyMenu(menu.handle);
}

// The menu classes install themselves when linked in: the application then makes
// a "MainMenu" menu bar that the caller owns, deleting the two commands when asked.
TEST_F(ApplicationTest, CreateMenuMakesTheMainMenuBarThroughTheLinkedMenuClasses)
{
    struct CDeletedCommand : ICommand
    {
        explicit CDeletedCommand(int& deleted) : deleted(deleted) {}
        ~CDeletedCommand() override { ++deleted; }
        void Execute() override {}
        int& deleted;
    };
    CApplication application(nullptr);
    for (const int ownership : {0, 1})
    {
        SCOPED_TRACE(ownership);
        int deleted = 0;
        // Passed in round 0, where the commands stay the caller's. In round 1 the commands handed
        // over get deleted, so both have to come from new.
        CDeletedCommand first(deleted);
        auto* owned = new CDeletedCommand(deleted);
        auto* second = new CDeletedCommand(deleted);
        std::unique_ptr<IMenu> menu(
            application.CreateMenu(ownership == 1 ? owned : &first, second, ownership));
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(dynamic_cast<CMenu*>(menu.get()), nullptr);
        EXPECT_STREQ(menu->GetTitle(), "MainMenu");
        EXPECT_NE(menu->GetHandle(), nullptr);
        // Checked while the menu is still alive: with ownership 1 both commands are gone by now,
        // not just at the menu's end.
        EXPECT_EQ(deleted, ownership == 1 ? 2 : 0);
        if (ownership == 0)
        {
            delete owned;
            delete second;
        }
    }
}

} // namespace
