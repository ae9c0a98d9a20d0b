/*
 * Runs a GUI program from handler creation to exit code. RunApplication wraps an application
 * around the handler, and the message loop offers each message to the accelerators, then to the
 * menu hook, then to the window. Destroying the main window reaches Quit through the quit
 * listener, and the WM_QUIT posted there ends the loop. Accelerators live in two parallel vectors
 * whose shared index, added to kFirstCommandId, is the command id, so entries must stay in place
 * once added.
 */
#include "gui/core/application/Application.h"

#include "core/threads/EventProvider.h"
#include "gui/core/application/Menu.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowInterfaces.h"

#include <dlfcn.h>

#include <algorithm>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

// Not owned. A newly built application takes the place of an earlier one, and a destructor clears
// the pointer only if it still names that object.
CApplication* g_application = nullptr;
MenuBarFactory g_menuFactory = nullptr;
MenuCommandHandler g_menuCommandHandler = nullptr;

} // namespace

// Either hook may be null: CreateMenu then answers null, and the loop dispatches WM_MENUCOMMAND
// like other messages.
void SetMenuClassHooks(MenuBarFactory factory, MenuCommandHandler handler)
{
    g_menuFactory = factory;
    g_menuCommandHandler = handler;
}

void CApplicationBase::SetArguments(int count, char** values)
{
    auto& vector = m_arguments.GetVector();
    // A negative count gives an empty argument list.
    count = std::max(count, 0);
    vector.SetCount(count, false);
    for (int i = 0; i < count; ++i)
        vector[i] = const_cast<const char**>(&values[i]);
}

void CApplicationBase::OpenDocument(const char* path)
{
    if (IApplicationHandler* handler = GetHandler())
        handler->OpenDocument(path);
}

CApplication::CApplication(IApplicationHandler* handler) : m_handler(handler)
{
    g_application = this;
}

CApplication::~CApplication()
{
    if (m_acceleratorTable != nullptr)
        DestroyAcceleratorTable(m_acceleratorTable);
    if (g_application == this)
        g_application = nullptr;
}

CApplication* GetApplication()
{
    return g_application;
}

void CApplication::ConnectQuitListener(bool connect)
{
    // Without a main window there is nothing to connect; SetMainWindow connects the listener once
    // a window is given.
    IWindow* window = m_mainWindow.GetObject();
    if (window == nullptr)
        return;
    if (connect)
        window->GetDestroyedEvent().Connect(&m_quitListener);
    else
        window->GetDestroyedEvent().Disconnect(&m_quitListener);
}

void CApplication::SetMainWindow(IWindow* window)
{
    // This must come before the window is replaced, because ConnectQuitListener acts on the
    // current one. Otherwise destroying the former main window would still quit the application.
    if (m_quitOnMainWindowClose)
        ConnectQuitListener(false);
    m_mainWindow.Set(window, false);
    if (m_quitOnMainWindowClose)
        ConnectQuitListener(true);
}

void CApplication::SetQuitOnMainWindowClose(bool quit)
{
    // An unchanged setting returns early, so the listener is not connected a second time.
    if (quit == m_quitOnMainWindowClose)
        return;
    m_quitOnMainWindowClose = quit;
    ConnectQuitListener(quit);
}

void CApplication::ReplaceNativeMenu(HWND window, IMenu* menu)
{
    // The old handle is read first because SetMenu replaces it without destroying it. The equality
    // check matters when the loop installs a menu that SetMainMenu has already attached:
    // destroying it would leave the window with a dead handle.
    HMENU previous = GetMenu(window);
    HMENU next = menu != nullptr ? menu->GetHandle() : nullptr;
    SetMenu(window, next);
    if (previous != nullptr && previous != next)
        DestroyMenu(previous);
}

void CApplication::SetMainMenu(IMenu* menu)
{
    // The menu is kept even when there is no native window yet; RunMessageLoop attaches it later.
    m_mainMenu.Set(menu, false);
    IWindow* window = m_mainWindow.GetObject();
    if (window == nullptr || window->GetHandle() == nullptr)
        return;
    // The menu bar grows or shrinks the window; the client area keeps its size.
    Core::C2DSize client = window->GetClientSize();
    ReplaceNativeMenu(window->GetHandle(), menu);
    SetLogicalWindowClientSize(window->GetHandle(), client);
}

void CApplication::Quit()
{
    IWindow* window = m_mainWindow.GetObject();
    // Win32 destroys a menu that is still attached when its window goes, so it is detached first
    // and its handle survives the window.
    if (window != nullptr && window->GetHandle() != nullptr)
        SetMenu(window->GetHandle(), nullptr);
    PostQuitMessage(0);
}

IMenu* CApplication::CreateMenu(Core::ICommand* first, Core::ICommand* second, int ownership)
{
    // With other ownership values both commands stay with the caller.
    if (ownership == 1)
    {
        delete first;
        delete second;
    }
    return g_menuFactory != nullptr ? g_menuFactory("MainMenu") : nullptr;
}

void CApplication::RebuildAcceleratorTable()
{
    // The table is rebuilt whole from the live entries. With ids 16200 to 16202 and 16201 removed,
    // the new table holds 16200 and 16202, while m_accelerators keeps all three entries.
    if (m_acceleratorTable != nullptr)
        DestroyAcceleratorTable(m_acceleratorTable);
    m_acceleratorTable = nullptr;
    std::vector<ACCEL> live;
    for (std::size_t i = 0; i < m_accelerators.size(); ++i)
        if (m_commands[i] != nullptr)
            live.push_back(m_accelerators[i]);
    // A failed table leaves shortcuts inactive while the menus still work.
    if (!live.empty())
        m_acceleratorTable = CreateAcceleratorTableA(live.data(), int(live.size()));
}

std::uint16_t CApplication::AddAccelerator(char key, Core::ICommand* command)
{
    // Where char is signed, codes from 0x80 up would be negative; the unsigned value makes the
    // range test work.
    auto byte = static_cast<unsigned char>(key);
    if (byte == 0 || byte >= 0x80)
        return 0;
    bool upper = byte >= 'A' && byte <= 'Z';
    unsigned char lower = upper ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
    // The low byte of the result is the virtual key and the high byte the shift state, which is
    // dropped: only the letter's case decides on Shift. For 'S', 's' is looked up, giving key 0x53
    // with Ctrl and Shift.
    short scan = VkKeyScanA(static_cast<char>(lower));
    ACCEL entry;
    entry.fVirt = upper ? BYTE(FVIRTKEY | FSHIFT | FCONTROL) : BYTE(FVIRTKEY | FCONTROL);
    // VkKeyScanA answers -1 when the layout has no key for the character; the character code is
    // then used as the key.
    entry.key = LOBYTE(WORD(scan)) == 0xFF ? WORD(lower) : WORD(LOBYTE(WORD(scan)));
    // The id comes from the count before the push, so the third accelerator gets 16202. The
    // vectors never shrink, so a removed id is not handed out again.
    entry.cmd = WORD(kFirstCommandId + int(m_accelerators.size()));
    m_accelerators.push_back(entry);
    m_commands.push_back(command);
    RebuildAcceleratorTable();
    return entry.cmd;
}

bool CApplication::HandleCommand(int id)
{
    int index = id - kFirstCommandId;
    // With two accelerators, 16199 gives index -1 and 16202 gives index 2, and both are refused. A
    // removed accelerator has a null command.
    if (index < 0 || index >= int(m_commands.size()) || m_commands[std::size_t(index)] == nullptr)
        return false;
    m_commands[std::size_t(index)]->Execute();
    return true;
}

void CApplication::RemoveAccelerator(int id)
{
    int index = id - kFirstCommandId;
    if (index < 0 || index >= int(m_commands.size()))
        return;
    // The slot is emptied, not erased, since erasing would shift the ids after it. The command
    // itself is not deleted.
    m_commands[std::size_t(index)] = nullptr;
    RebuildAcceleratorTable();
}

bool CApplication::RunMessageLoop()
{
    IWindow* window = m_mainWindow.GetObject();
    if (window == nullptr || window->GetHandle() == nullptr)
        return false;
    HWND handle = window->GetHandle();
    // Covers a menu that was set before the native window existed.
    if (IMenu* menu = m_mainMenu.GetObject())
        ReplaceNativeMenu(handle, menu);
    UpdateWindow(handle);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0))
    {
        // Accelerators come first, so a matched keystroke is used up before it can become a
        // character message. The command goes to the main window, whichever window the key was
        // meant for.
        if (TranslateAcceleratorW(handle, m_acceleratorTable, &message))
            continue;
        TranslateMessage(&message);
        // Read again for each message, because a handler may change the main menu while the loop
        // runs.
        IMenu* menu = m_mainMenu.GetObject();
        // Only menu commands of the main window go to the hook; its answer -1 passes the message
        // on to normal dispatch.
        if (message.message == WM_MENUCOMMAND && message.hwnd == handle && menu != nullptr &&
            g_menuCommandHandler != nullptr && g_menuCommandHandler(*menu, message) != -1)
            continue;
        DispatchMessageW(&message);
    }
    // The listener is a member of this application, so a window destroyed after it must no longer
    // hold the listener.
    if (m_quitOnMainWindowClose)
        ConnectQuitListener(false);
    // For WM_QUIT, wParam is the code given to PostQuitMessage; Quit posts 0, which gives true.
    return message.wParam == 0;
}

int RunApplication(ApplicationHandlerFactory factory, ApplicationHandlerDestroyer destroyer, int argc,
                   char** argv)
{
    // DPI awareness: the layer works at 96 DPI throughout, so there is nothing to switch.
    IApplicationHandler* handler = factory != nullptr ? factory() : nullptr;
    if (handler == nullptr)
        return 0;
    auto* application = new CApplication(handler);
    application->SetArguments(argc, argv);
    if (handler->Init(*application))
    {
        // Element 0 is by convention the program's name, so documents start at 1.
        for (int i = 1; i < argc; ++i)
            application->OpenDocument(argv[i]);
        application->RunMessageLoop();
    }
    // Exit runs while the application still exists, and the handler goes last because the
    // application points to it.
    int code = handler->Exit();
    delete application;
    if (destroyer != nullptr)
        destroyer(handler);
    return code;
}

const User32DpiFunctions* GetUser32DpiFunctions()
{
    static const User32DpiFunctions* table = []() -> const User32DpiFunctions* {
        // Only modules that are loaded already are asked; none is loaded for this.
        auto lookup = [](const char* module, const char* name) -> void* {
            // RTLD_NOLOAD yields a handle only for a module already loaded and adds a reference to
            // it; dlclose drops just that reference.
            void* handle = dlopen(module, RTLD_LAZY | RTLD_NOLOAD);
            if (handle == nullptr)
                return nullptr;
            void* address = dlsym(handle, name);
            dlclose(handle);
            return address;
        };
        // Static because the returned pointer outlives the lambda.
        static User32DpiFunctions functions;
        functions.setProcessDpiAwarenessContext = lookup("user32.dll", "SetProcessDpiAwarenessContext");
        functions.setThreadDpiAwarenessContext = lookup("user32.dll", "SetThreadDpiAwarenessContext");
        functions.getDpiForWindow = lookup("user32.dll", "GetDpiForWindow");
        functions.getWindowDpiAwarenessContext = lookup("user32.dll", "GetWindowDpiAwarenessContext");
        functions.getThreadDpiAwarenessContext = lookup("user32.dll", "GetThreadDpiAwarenessContext");
        functions.getAwarenessFromDpiAwarenessContext =
            lookup("user32.dll", "GetAwarenessFromDpiAwarenessContext");
        functions.adjustWindowRectExForDpi = lookup("user32.dll", "AdjustWindowRectExForDpi");
        functions.areDpiAwarenessContextsEqual = lookup("user32.dll", "AreDpiAwarenessContextsEqual");
        functions.enableNonClientDpiScaling = lookup("user32.dll", "EnableNonClientDpiScaling");
        functions.getSystemMetricsForDpi = lookup("user32.dll", "GetSystemMetricsForDpi");
        functions.setProcessDpiAwareness = lookup("SHCore.dll", "SetProcessDpiAwareness");
        functions.getProcessDpiAwareness = lookup("SHCore.dll", "GetProcessDpiAwareness");
        functions.getDpiForMonitor = lookup("SHCore.dll", "GetDpiForMonitor");
        // One missing entry makes the whole answer null, so a caller with a table need not check
        // these one by one.
        void* required[] = {functions.setThreadDpiAwarenessContext, functions.getDpiForWindow,
                            functions.getWindowDpiAwarenessContext, functions.getThreadDpiAwarenessContext,
                            functions.getAwarenessFromDpiAwarenessContext, functions.adjustWindowRectExForDpi,
                            functions.areDpiAwarenessContextsEqual, functions.enableNonClientDpiScaling,
                            functions.getSystemMetricsForDpi, functions.setProcessDpiAwareness,
                            functions.getProcessDpiAwareness, functions.getDpiForMonitor};
        for (void* address : required)
            if (address == nullptr)
                return nullptr;
        return &functions;
    }();
    return table;
}

} // namespace Orvel::GUI
