#pragma once

// Invokers that run commands on the thread that owns a window, through message
// 0x8001 (wParam: the call record, lParam: the tag 1234567).
//
// A record is pending from its insertion until exactly one party removes it: the
// window procedure that runs it, FlushPending (runs it), DiscardPending (frees it) or
// the caller withdrawing it after a failed send or post. Only the party that removed
// a record frees it. Every removal happens under the run lock, and a caller of Invoke
// whose record was removed by someone else takes the run lock before returning, so
// no command that lived on the caller's stack runs after Invoke has returned.
//
// Lock order: run lock before set lock. Both are re-entrant, so a command may call
// Invoke or Post on its own invoker.

#include "core/threads/CriticalSection.h"
#include "core/threads/ThreadInvoker.h"
#include "platform/winui/api/winui.h"

#include <atomic>
#include <set>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::GUI
{

constexpr WinUi::UINT kInvokerMessage = 0x8001;
constexpr std::int32_t kInvokerTag = 1234567;

class CWin32ThreadInvokerBase : public virtual System::IThreadInvoker
{
public:
    explicit CWin32ThreadInvokerBase(WinUi::HWND window);
    // Discards what is pending; destroys no window.
    ~CWin32ThreadInvokerBase() override;
    CWin32ThreadInvokerBase(const CWin32ThreadInvokerBase&) = delete;
    CWin32ThreadInvokerBase& operator=(const CWin32ThreadInvokerBase&) = delete;

    // Sends the record and waits. True once the command ran; false, without running
    // it, when there is no live window or the record was discarded or withdrawn
    // (an owned command is then deleted).
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override;
    // Posts the record; false when there is no live window or the queue is full
    // (an owned command is then deleted at once).
    bool Post(Core::ICommand* command, bool deleteWhenDone) override;
    // The calling thread owns the window; false without one.
    bool IsTargetThread() override;

    // Binds the invoker to a window (null unbinds); pending records stay.
    void SetWindow(WinUi::HWND window);
    WinUi::HWND GetWindow() const { return m_window.load(); }

    // Called by the window's procedure for message 0x8001: true when the message was
    // the invoker's (the right tag and a record) and is finished.
    bool OnInvokeMessage(WinUi::WPARAM record, WinUi::LPARAM tag);
    // Unbinds the window, then runs every pending command on the calling thread.
    void FlushPending();
    // Frees every pending record without running it (owned commands deleted).
    void DiscardPending();

private:
    struct CInvokeRecord;

    bool Send(Core::ICommand* command, bool deleteWhenDone, bool wait);
    // Removes the record when it is still pending; true when this call removed it.
    bool Withdraw(CInvokeRecord* record);

    std::atomic<WinUi::HWND> m_window;
    std::set<CInvokeRecord*> m_pending; // guarded by m_setLock
    System::CCriticalSection m_setLock;
    System::CCriticalSection m_runLock;
};

// The invoker of a framework window or native widget: the window's own message
// handler feeds OnInvokeMessage.
class CWin32WindowThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    CWin32WindowThreadInvoker() : CWin32ThreadInvokerBase(nullptr) {}
};

// An invoker with a hidden window of its own, owned by a given window.
class CWin32ThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    explicit CWin32ThreadInvoker(WinUi::HWND owner);
    ~CWin32ThreadInvoker() override;

    // Creates the hidden window when there is none, or destroys it for a null owner;
    // an existing window stays otherwise.
    void SetOwnerWindow(WinUi::HWND owner);

private:
    void CreateInvokerWindow(WinUi::HWND owner);
};

// An invoker with a message-only window that can be bound to whichever thread calls
// AttachToCurrentThread.
class CMainThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    CMainThreadInvoker();
    ~CMainThreadInvoker() override;

    // Makes the calling thread the target: a new window there (unless the thread has
    // it already), and the commands pending for the previous window run now.
    void AttachToCurrentThread();

private:
    void CreateInvokerWindow();
};

// The procedure of the hidden invoker windows.
WinUi::LRESULT InvokerWindowProc(WinUi::HWND window, WinUi::UINT message, WinUi::WPARAM wParam,
                                 WinUi::LPARAM lParam);

} // namespace Orvel::GUI
