#pragma once

// The message queue of the windowing layer: sending, posting and reading messages,
// the default window procedure, timers and the layer's clock. Included by winui.h;
// include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

// Messages -------------------------------------------------------------------------

// Same thread: a direct call. Other thread: waits, serving the sends addressed to the
// calling thread meanwhile. 0 when the window or its thread is gone.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE for an invalid window or a full queue (10000 posts). A null window posts to
// the calling thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// filter: a window (and its children), null for every message of the thread, or
// (HWND)-1 for thread messages only. first/last: 0, 0 for every message.
// GetMessage answers 0 for WM_QUIT, -1 on error, else nonzero.
BOOL GetMessageA(MSG* message, HWND filter, UINT first, UINT last);
BOOL GetMessageW(MSG* message, HWND filter, UINT first, UINT last);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessageA(MSG* message, HWND filter, UINT first, UINT last, UINT removeFlags);
BOOL PeekMessageW(MSG* message, HWND filter, UINT first, UINT last, UINT removeFlags);
// Serves sends and returns once a message is waiting.
BOOL WaitMessage();
// WM_KEYDOWN gives WM_CHAR (WM_SYSKEYDOWN gives WM_SYSCHAR) for keys that type a
// character under the key state that came with it.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
// Monotonic milliseconds of the message last read; subtract with unsigned arithmetic.
LONG GetMessageTime();
// The pointer's screen position for the message last read (signed x in the low word,
// signed y in the high word): an input message's own point; for posted messages the
// pointer when they were posted, for timers the pointer when they fired. Sent
// messages leave it as it was.
DWORD GetMessagePos();
DWORD GetTickCount();
BOOL InSendMessage();

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timers ---------------------------------------------------------------------------

// Any pointer-sized id; a window's id is re-armed with the new period when set again.
// Without a window a new id is made (returned). Periods below 10 ms become 10. The
// timer belongs to the calling thread's queue. With a procedure, DispatchMessage calls
// it instead of the window procedure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Descriptor watches ---------------------------------------------------------------

// Not a Win32 call: a run loop of our own for code that brings descriptors of its own
// (a hosted plug-in's editor serves its sockets and pipes through it). The watch
// belongs to the calling thread's queue, which polls the descriptor beside its eventfd
// and the display connection; while the descriptor is readable (or reports an error
// or a hang-up) the procedure is called on that thread from its message reads
// (GetMessage, PeekMessage, WaitMessage), before a message is taken. Level-triggered:
// a procedure that leaves data unread is called again. A procedure is not called again
// while it runs (a modal loop inside it) and may remove its own watch or others. Not
// called while the thread waits for the answer to a cross-thread send. A descriptor
// closed while watched (poll finds it invalid) is no longer polled; its watch stays
// until removed.
using FDWATCHPROC = void (*)(int fd, void* context);
// The watch's id (never 0); 0 for a negative descriptor or no procedure.
UINT_PTR AddFdWatch(int fd, FDWATCHPROC procedure, void* context);
// Only the calling thread's own watches; FALSE when the id is not (any more) one.
BOOL RemoveFdWatch(UINT_PTR id);

// The layer's clock (monotonic milliseconds). Tests install a manual clock.
class IClock
{
public:
    virtual std::uint64_t NowMs() = 0;
    virtual ~IClock() = default;
};
// A clock that moves only when told; Advance wakes every waiting queue so that due
// timers are seen.
class CManualClock : public IClock
{
public:
    explicit CManualClock(std::uint64_t startMs = 1000) : m_now(startMs) {}
    std::uint64_t NowMs() override;
    void Advance(std::uint64_t ms);

private:
    std::uint64_t m_now;
};
// Installs a clock (not owned; null restores the system clock). Meant for tests, set
// while no timer runs.
void SetLayerClock(IClock* clock);
std::uint64_t LayerNowMs();

} // namespace Orvel::WinUi
