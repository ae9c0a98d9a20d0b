#pragma once

// The application object of a GUI process: its arguments, main window and main menu,
// the keyboard accelerators of the menus and the commands they run, and the GUI
// thread's message loop; with the runner that drives a program's whole life.
// Everything here runs on the GUI thread.

#include "core/base/CollectionViews.h"
#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "gui/core/application/Menu.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "platform/winui/api/winui.h"

#include <cstdint>
#include <vector>

namespace Orvel::GUI
{

class IWindow;
class IApplication;

// Implemented by the program.
class IApplicationHandler
{
public:
    // False skips the documents and the message loop.
    virtual bool Init(IApplication& application) = 0;
    // The process's exit code; called whether or not Init succeeded.
    virtual int Exit() = 0;
    // Not called by the application object.
    virtual void Reserved() = 0;
    virtual void OpenDocument(const char* path) = 0;
    virtual ~IApplicationHandler() = default;
};

class IApplication
{
public:
    // The window is not owned. While quitting on its close is on, destroying its
    // native window quits the application.
    virtual void SetMainWindow(IWindow* window) = 0;
    // The menu is not owned; on a window that exists, the client area keeps its size.
    virtual void SetMainMenu(IMenu* menu) = 0;
    virtual void SetQuitOnMainWindowClose(bool quit) = 0;
    // Removes the menu bar from the main window, then posts WM_QUIT 0.
    virtual void Quit() = 0;
    // The caller's argument strings, not copied.
    virtual Core::IConstValueVector<const char*>& GetArguments() = 0;
    // A new menu-bar menu "MainMenu" that the caller owns (null while no menu classes
    // are linked in). With ownership 1 the two commands are deleted; they are not used.
    virtual IMenu* CreateMenu(Core::ICommand* first, Core::ICommand* second, int ownership) = 0;
    virtual ~IApplication() = default;
};

class CApplicationBase : public virtual IApplication
{
public:
    CApplicationBase() = default;
    ~CApplicationBase() override = default;
    CApplicationBase(const CApplicationBase&) = delete;
    CApplicationBase& operator=(const CApplicationBase&) = delete;

    virtual IApplicationHandler* GetHandler() = 0;

    Core::IConstValueVector<const char*>& GetArguments() override { return m_arguments; }
    // Points the arguments at values[0 .. count-1], which must outlive the application.
    void SetArguments(int count, char** values);
    // Hands the path to the handler's OpenDocument.
    void OpenDocument(const char* path);

private:
    Core::TPointersValueVector<const char*, const char*> m_arguments;
};

class CApplication : public CApplicationBase, public virtual IApplication
{
public:
    // Becomes the process's current application.
    explicit CApplication(IApplicationHandler* handler);
    // Destroys the accelerator table; deletes neither the main window nor the menu.
    ~CApplication() override;

    IApplicationHandler* GetHandler() override { return m_handler; }

    void SetMainWindow(IWindow* window) override;
    void SetMainMenu(IMenu* menu) override;
    void SetQuitOnMainWindowClose(bool quit) override;
    void Quit() override;
    IMenu* CreateMenu(Core::ICommand* first, Core::ICommand* second, int ownership) override;

    // Binds Ctrl+key (Ctrl+Shift+key for an upper-case letter) to the command, which
    // stays the caller's; answers the command id (16200 and up). Keys outside ASCII
    // are refused (answer 0): they have no key of their own to bind.
    std::uint16_t AddAccelerator(char key, Core::ICommand* command);
    // Runs the command of an accelerator id; false for ids without one.
    bool HandleCommand(int id);
    // The id no longer runs its command; the other ids keep theirs.
    void RemoveAccelerator(int id);
    // Runs the GUI thread's loop until WM_QUIT; true when its exit code is 0. False
    // at once without a main window that has a native window.
    bool RunMessageLoop();

    static constexpr int kFirstCommandId = 16200;

private:
    void ConnectQuitListener(bool connect);
    void RebuildAcceleratorTable();
    void ReplaceNativeMenu(WinUi::HWND window, IMenu* menu);

    IApplicationHandler* const m_handler;
    Core::TOwnership<IMenu> m_mainMenu{nullptr, false};
    Core::TOwnership<IWindow> m_mainWindow{nullptr, false};
    Core::TCommand<CApplication> m_quitListener{this, &CApplication::Quit};
    bool m_quitOnMainWindowClose = true;
    std::vector<Core::ICommand*> m_commands;
    std::vector<WinUi::ACCEL> m_accelerators;
    WinUi::HACCEL m_acceleratorTable = nullptr;
};

// The current application, null when there is none.
CApplication* GetApplication();

using ApplicationHandlerFactory = IApplicationHandler* (*)();
using ApplicationHandlerDestroyer = void (*)(IApplicationHandler* handler);
// Makes the handler, the application around it, runs Init, the documents given as
// arguments 1.. and the loop, then Exit; destroys both; answers Exit's code (0 when
// the factory gives no handler).
int RunApplication(ApplicationHandlerFactory factory, ApplicationHandlerDestroyer destroyer, int argc,
                   char** argv);

// The optional DPI functions of the system's user32 and SHCore modules, found only
// in modules already loaded: null unless every one of them (SetProcessDpiAwarenessContext
// aside) is there, which on this platform is never the case; the first answer stays.
struct User32DpiFunctions
{
    void* setProcessDpiAwarenessContext = nullptr;
    void* setThreadDpiAwarenessContext = nullptr;
    void* getDpiForWindow = nullptr;
    void* getWindowDpiAwarenessContext = nullptr;
    void* getThreadDpiAwarenessContext = nullptr;
    void* getAwarenessFromDpiAwarenessContext = nullptr;
    void* adjustWindowRectExForDpi = nullptr;
    void* areDpiAwarenessContextsEqual = nullptr;
    void* enableNonClientDpiScaling = nullptr;
    void* getSystemMetricsForDpi = nullptr;
    void* setProcessDpiAwareness = nullptr;
    void* getProcessDpiAwareness = nullptr;
    void* getDpiForMonitor = nullptr;
};
const User32DpiFunctions* GetUser32DpiFunctions();

} // namespace Orvel::GUI
