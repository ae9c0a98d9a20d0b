#include "gui/win32/system/ThreadInvokers.h"

#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "gui/core/application/WindowClassRegistry.h"

#include <cstdio>
#include <string>

namespace Orvel::GUI
{

using namespace WinUi;

struct CWin32ThreadInvokerBase::CInvokeRecord
{
    CInvokeRecord(Core::ICommand* command, bool owned, std::atomic<bool>* ran)
        : command(command, owned), ran(ran)
    {
    }

    void Run()
    {
        if (ran != nullptr)
            ran->store(true);
        if (command.GetObject() != nullptr)
            command.GetObject()->Execute();
    }

    const std::int32_t tag = kInvokerTag;
    Core::TOwnership<Core::ICommand> command;
    // The waiting caller's flag (Invoke only); written under the run lock.
    std::atomic<bool>* const ran;
};

CWin32ThreadInvokerBase::CWin32ThreadInvokerBase(HWND window) : m_window(window) {}

CWin32ThreadInvokerBase::~CWin32ThreadInvokerBase()
{
    DiscardPending();
}

void CWin32ThreadInvokerBase::SetWindow(HWND window)
{
    Core::CLockGuard guard(m_setLock);
    m_window.store(window);
}

bool CWin32ThreadInvokerBase::IsTargetThread()
{
    HWND window = m_window.load();
    return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

bool CWin32ThreadInvokerBase::Invoke(Core::ICommand* command, bool deleteWhenDone)
{
    return Send(command, deleteWhenDone, true);
}

bool CWin32ThreadInvokerBase::Post(Core::ICommand* command, bool deleteWhenDone)
{
    return Send(command, deleteWhenDone, false);
}

bool CWin32ThreadInvokerBase::Withdraw(CInvokeRecord* record)
{
    Core::CLockGuard guard(m_setLock);
    return m_pending.erase(record) != 0;
}

bool CWin32ThreadInvokerBase::Send(Core::ICommand* command, bool deleteWhenDone, bool wait)
{
    HWND window = m_window.load();
    if (window == nullptr || !IsWindow(window))
    {
        if (deleteWhenDone)
            delete command;
        return false;
    }
    std::atomic<bool> ran{false};
    auto* record = new CInvokeRecord(command, deleteWhenDone, wait ? &ran : nullptr);
    {
        Core::CLockGuard guard(m_setLock);
        m_pending.insert(record);
    }
    auto address = reinterpret_cast<WPARAM>(record);
    if (!wait)
    {
        if (PostMessageW(window, kInvokerMessage, address, kInvokerTag))
            return true;
        // Refused (the window went, or its queue is full): the record never left.
        if (Withdraw(record))
            delete record; // deletes an owned command
        return false;
    }
    SendMessageW(window, kInvokerMessage, address, kInvokerTag);
    if (Withdraw(record))
    {
        // The window vanished before the send: nobody ran the record and nobody may.
        delete record;
        return false;
    }
    // Another party removed the record; it runs or frees it under the run lock, so
    // once we hold that lock the command is finished with.
    Core::CLockGuard done(m_runLock);
    return ran.load();
}

bool CWin32ThreadInvokerBase::OnInvokeMessage(WPARAM address, LPARAM tag)
{
    if (std::int32_t(std::uint32_t(std::uintptr_t(tag))) != kInvokerTag || address == 0)
        return false;
    auto* record = reinterpret_cast<CInvokeRecord*>(address);
    Core::CLockGuard run(m_runLock);
    bool pending = false;
    {
        Core::CLockGuard guard(m_setLock);
        pending = m_pending.erase(record) != 0;
    }
    // A record that is no longer pending was run or freed already; it is not read.
    if (pending)
    {
        record->Run();
        delete record;
    }
    return true;
}

void CWin32ThreadInvokerBase::FlushPending()
{
    SetWindow(nullptr);
    Core::CLockGuard run(m_runLock);
    Core::CLockGuard guard(m_setLock);
    for (CInvokeRecord* record : m_pending)
    {
        record->Run();
        delete record;
    }
    m_pending.clear();
}

void CWin32ThreadInvokerBase::DiscardPending()
{
    Core::CLockGuard run(m_runLock);
    Core::CLockGuard guard(m_setLock);
    for (CInvokeRecord* record : m_pending)
        delete record;
    m_pending.clear();
}

// Hidden windows ------------------------------------------------------------------------

namespace
{

std::string ModuleClassName(const char* suffix)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void*>(GetFrameworkModuleHandle()));
    return std::string(prefix) + "::" + suffix;
}

const std::string& InvokerClass(bool main)
{
    static const std::string hidden = ModuleClassName("_Orvel_GUI_ThreadInvokerWindow64_");
    static const std::string message = ModuleClassName("_Orvel_GUI_MainThreadInvokerWindow_");
    const std::string& name = main ? message : hidden;
    WNDCLASSEXA description;
    description.cbSize = 80;
    description.lpfnWndProc = &InvokerWindowProc;
    description.hInstance = GetFrameworkModuleHandle();
    description.lpszClassName = name.c_str();
    // A second registration is refused and changes nothing.
    GetWindowClassRegistry().RegisterClass(description);
    return name;
}

// The window's procedure must no longer reach an invoker that is going away, even
// when the window itself (owned by another thread) cannot be destroyed from here.
void ReleaseInvokerWindow(HWND window)
{
    if (window == nullptr)
        return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

} // namespace

LRESULT InvokerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    else if (message == kInvokerMessage)
    {
        auto* invoker = reinterpret_cast<CWin32ThreadInvokerBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (invoker != nullptr)
            invoker->OnInvokeMessage(wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

CWin32ThreadInvoker::CWin32ThreadInvoker(HWND owner) : CWin32ThreadInvokerBase(nullptr)
{
    CreateInvokerWindow(owner);
}

CWin32ThreadInvoker::~CWin32ThreadInvoker()
{
    ReleaseInvokerWindow(GetWindow());
    SetWindow(nullptr);
}

void CWin32ThreadInvoker::SetOwnerWindow(HWND owner)
{
    if (GetWindow() == nullptr || owner == nullptr)
        CreateInvokerWindow(owner);
}

void CWin32ThreadInvoker::CreateInvokerWindow(HWND owner)
{
    if (owner == nullptr)
    {
        ReleaseInvokerWindow(GetWindow());
        SetWindow(nullptr);
        return;
    }
    const std::string& name = InvokerClass(false);
    HWND window = CreateWindowExA(0, name.c_str(), nullptr, WS_DISABLED, 0, 0, 0, 0, owner, nullptr,
                                  GetFrameworkModuleHandle(), static_cast<CWin32ThreadInvokerBase*>(this));
    SetWindow(window);
}

CMainThreadInvoker::CMainThreadInvoker() : CWin32ThreadInvokerBase(nullptr) {}

CMainThreadInvoker::~CMainThreadInvoker()
{
    ReleaseInvokerWindow(GetWindow());
    SetWindow(nullptr);
}

void CMainThreadInvoker::CreateInvokerWindow()
{
    const std::string& name = InvokerClass(true);
    HWND window = CreateWindowExA(0, name.c_str(), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetFrameworkModuleHandle(), static_cast<CWin32ThreadInvokerBase*>(this));
    SetWindow(window);
}

void CMainThreadInvoker::AttachToCurrentThread()
{
    if (!IsTargetThread())
    {
        ReleaseInvokerWindow(GetWindow());
        SetWindow(nullptr);
    }
    if (GetWindow() != nullptr)
        return;
    CreateInvokerWindow();
    HWND window = GetWindow();
    // Whatever was pending for the old window (its queued messages died with it) runs now.
    FlushPending();
    SetWindow(window);
}

} // namespace Orvel::GUI
