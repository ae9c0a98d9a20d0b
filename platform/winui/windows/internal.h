#pragma once

// Shared state of the layer's sources. Not part of the API.
//
// Locking: one recursive layer lock guards the handle table and every window and
// class record. A queue's own mutex guards its message lists; it may be taken while
// the layer lock is held, never the other way round. No lock is held while a window
// procedure, a timer procedure or a backend call runs.

#include "platform/wingdi/ZeroedPixels.h"
#include "platform/winui/api/winui.h"

#include <poll.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace Orvel::WinUi::Detail
{

std::recursive_mutex& LayerLock();
using LayerGuard = std::lock_guard<std::recursive_mutex>;

// Handle table -----------------------------------------------------------------------

enum class EHandleKind : std::uint8_t
{
    Free,
    Window,
    Menu,
    Accel,
    Cursor
};

// Adds an object; returns its handle value (never 0 or a special HWND value).
std::uintptr_t AddHandle(EHandleKind kind, void* object);
// The object behind a live handle of that kind, else null. Layer lock held.
void* LookupHandle(std::uintptr_t handle, EHandleKind kind);
// Frees the slot; its generation moves on so the handle never names anything again.
void RemoveHandle(std::uintptr_t handle);
// Every live object of a kind (layer lock held).
std::vector<void*> ListHandles(EHandleKind kind);

// Classes ----------------------------------------------------------------------------

struct WindowClass
{
    std::string name;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    int windowCount = 0;
};

// The class a new window of (name, instance) uses: that module's class, else a
// CS_GLOBALCLASS one, else a built-in one. Layer lock held.
std::shared_ptr<WindowClass> FindClassForCreation(const char* name, HINSTANCE instance);
bool SameName(const std::string& a, const char* b);

// Queues -----------------------------------------------------------------------------

struct ThreadQueue;

struct SendRecord
{
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;                   // guarded by the sender's mutex
    std::shared_ptr<ThreadQueue> sender; // where the answer goes
};

struct InputMessage
{
    MSG msg;
    std::array<BYTE, 256> keys; // key state that comes with the message
};

struct Timer
{
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT period = 10;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
};

struct FdWatch
{
    UINT_PTR id = 0;
    int fd = -1;
    FDWATCHPROC proc = nullptr;
    void* context = nullptr;
    bool running = false; // its procedure is on the stack
    bool invalid = false; // poll found the descriptor closed: no longer polled
};

struct ThreadQueue
{
    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    void Wake();

    const DWORD threadId;
    const int eventFd;

    std::mutex mutex; // guards the fields up to `timers`
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<InputMessage> input;
    std::deque<SendRecord*> sends;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    bool needsPaint = false;
    // Set while the owner found nothing to do and is about to wait: only then does a
    // post need to write the eventfd.
    bool waiting = false;

    // Owner thread only.
    DWORD messageTime = 0;
    POINT messagePos;
    std::array<BYTE, 256> keys{};
    int sendDepth = 0; // > 0 while serving a send from another thread
    // The thread's windows that needed painting when the paint order last changed,
    // parents first, and how far the front of that list is painted (under the layer
    // lock): a frame of many invalidated windows then finds each next one without
    // walking the whole tree again.
    std::vector<HWND> paintOrder;
    std::size_t paintNext = 0;
    std::uint64_t paintEpoch = 0;
    // Descriptor watches.
    std::vector<FdWatch> fdWatches;
};

// Focus, activation, capture and the cursor: one set for the process (the backend
// has one pointer and one keyboard), guarded by the layer lock. GetFocus and the
// others answer only the calling thread's windows.
struct InputFocus
{
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HCURSOR cursor = nullptr;
    POINT pointer;
};
InputFocus& Focus();
// A menu or a drop-down list: while `window` holds the mouse capture, the backend takes
// the pointer and the keyboard of the whole desktop for it, so that a press anywhere
// (another program's window, the desktop) and the keys reach the process, the events
// over its own windows as usual; the grab ends as the capture does, on every path
// (ReleaseCapture, another SetCapture, the window's end). A backend that cannot grab
// (the memory backend, another program holding the grab) leaves the popup to close as
// its program loses the keyboard (RouteKeyboardToOtherProgram).
void SetGrabsWhileCapturing(HWND window, bool grabs);
// The window that holds the capture and asked for the grab, null when none does. Layer
// lock held.
HWND DesktopGrabHolder();

// What a desktop is told an owned pop-up is: a menu level or a drop-down list carries
// the desktop's type for it and the program's name (compositors and tools read them; no
// window manager manages a pop-up).
enum class EPopupKind : std::uint8_t
{
    Plain,
    Menu,
    DropDown
};
void SetPopupKind(HWND window, EPopupKind kind);

// The program's name as its windows carry it ("Gritbox"), from its file name; "" when
// it cannot be read.
const std::string& ProgramTitle();

// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueuePtr();
// Whether `queue` is the calling thread's (makes no queue for a thread that has none).
bool IsCurrentQueue(const ThreadQueue& queue);
// Every live queue (for waking them).
void WakeAllQueues();
// Appends an input message to the queue of the window's thread; false when gone.
bool PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint,
               const std::array<BYTE, 256>& keys);
// Drops the window's timers from its queue (owner thread).
void RemoveWindowTimers(ThreadQueue& queue, HWND window);
// Serves every send waiting for the calling thread.
void ServeIncomingSends();
// Calls the procedures of the calling thread's readable descriptor watches (one poll
// without waiting, only on threads that have watches).
void ServeFdWatches(ThreadQueue& queue);
// The watches a waiting thread polls (not invalid, not running), appended to `fds`
// as (descriptor, POLLIN) entries.
void AppendWatchedFds(const ThreadQueue& queue, std::vector<pollfd>& fds);
// Answers 0 to the sends still queued for a window that is going away.
void DropSendsTo(ThreadQueue& queue, HWND window);

// Windows ----------------------------------------------------------------------------

struct Property
{
    ATOM atom = 0;
    HANDLE value = nullptr;
};

struct Window
{
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // children only
    HWND owner = nullptr;  // top-levels only
    std::vector<HWND> children; // z-order, front first
    // Parents: each child's rectangle and visibility in z-order, as of childBoxesEpoch;
    // clipping a child against the siblings in front reads these instead of each
    // sibling's record.
    struct SChildBox
    {
        HWND handle;
        RECT rect;
        bool visible;
    };
    std::vector<SChildBox> childBoxes;
    std::uint64_t childBoxesEpoch = 0;
    // Children: the boxes of the visible siblings in front of this window that reach
    // into its rectangle (parent's client coordinates), as of frontSiblingsEpoch. Read
    // from the parent's child boxes, so that clipping each of many children does not
    // walk all the siblings before it on every paint.
    std::vector<RECT> frontSiblings;
    std::uint64_t frontSiblingsEpoch = 0;
    RECT rect;                  // parent's client coordinates (children) or screen
    std::string text;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extra;
    std::vector<Property> properties;
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    bool messageOnly = false;
    bool destroying = false;
    HMENU menu = nullptr;
    HWND lastActivePopup = nullptr;
    // While it holds the mouse capture, the backend grabs the desktop's pointer and
    // keyboard for it (SetGrabsWhileCapturing).
    bool grabsDesktop = false;
    EPopupKind popupKind = EPopupKind::Plain;

    // Painting.
    HRGN update = nullptr; // client coordinates; null when nothing to paint
    // The update region is not empty: kept with it, so that looking for a window to
    // paint reads a flag instead of a region.
    bool updatePending = false;
    bool erase = false;
    bool internalPaint = false;
    BYTE alpha = 255;
    DWORD layeredFlags = 0;
    COLORREF colourKey = 0;
    WinGdi::TZeroedPixels<std::uint32_t> backBuffer; // top-levels: client-sized ARGB
    int bufferWidth = 0;
    int bufferHeight = 0;
    RECT dirty; // top-levels: painted and not yet presented (client coordinates)

    // Mouse tracking.
    DWORD trackFlags = 0;
};

// Layer lock held for every function below.
Window* FindWindow(HWND handle);
// The window if it lives and belongs to the calling thread.
Window* FindOwnWindow(HWND handle);
// The top-level windows, front first.
std::vector<HWND>& TopLevelOrder();
HWND TopLevelOf(HWND handle);
// Client rectangle in the window's own client coordinates and the client origin in
// screen coordinates.
RECT ClientRectOf(const Window& window);
// Neither a child nor a message-only window.
inline bool IsTopLevel(const Window& w)
{
    return (w.style & WS_CHILD) == 0 && !w.messageOnly;
}
// WM_SIZE's lParam: the client area's width and height.
inline LPARAM ClientSizeParam(const Window& w)
{
    RECT client = ClientRectOf(w);
    return MAKELPARAM(client.right, client.bottom);
}
POINT ClientOriginOnScreen(const Window& window);
bool IsVisibleChain(const Window& window);

// Calls the window's procedure (no lock held) and answers its result.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The thread's windows (for thread exit and paint scans), top-levels first.
std::vector<HWND> WindowsOfThread(DWORD threadId);
// Frees the window records of a thread that ended, without messages.
void ForgetThreadWindows(DWORD threadId);

// Painting ---------------------------------------------------------------------------

// A window of the thread that needs WM_PAINT and matches the filter, parents first.
HWND FindWindowToPaint(ThreadQueue& queue, HWND filter);
// Called under the layer lock whenever a window may have become due for painting or
// the window tree's order changed: the queues' lists of windows to paint are stale.
void PaintOrderChanged();
// Called under the layer lock whenever a window moves, resizes, changes its style or
// place in the z-order, or joins or leaves a parent: the parents' child boxes are stale.
void ChildGeometryChanged();
// Presents the dirty areas of every top-level of the thread.
void PresentDirty(DWORD threadId);
void FreePaintState(Window& window);
void ResizeBackBuffer(Window& window);
// The window's standard scroll bars, drawn into its top-level's back buffer where they
// fall inside it (a child's bars; a top-level's lie outside its client-sized buffer).
void PaintScrollBars(Window& window);
// Whether the region (client coordinates; null: everything) reaches a shown bar.
bool ScrollBarsTouched(const Window& window, HRGN region);
// Draws the window's shown bar `bar` with the bar's top-left corner at the context's
// origin (the thumb dark while held); nothing for a hidden bar. Takes the layer lock.
void DrawScrollBar(cairo_t* cr, HWND window, int bar);
// A top-level's shown bars lie outside its back buffer and X window: each is shown by
// an owned, borderless strip window laid over its place (scrollstrips.cpp). Places,
// shows, hides and redraws the strips after the top-level's place, size, visibility,
// menu or bars changed; nothing for other windows. Called without the lock.
void SyncScrollStrips(HWND topLevel);
// Has the top-level's strip windows draw its bars again (called without the lock).
void RefreshScrollStrips(HWND topLevel);
// The top-level whose bar a strip window shows, else null.
HWND ScrollStripOwner(HWND window);

// Input ------------------------------------------------------------------------------

// True for the id of a touch of the memory backend's pointer API (the only touch
// input the layer has).
bool IsTouchPointer(int pointerId);

// Key state of the backend, shared by every thread (GetAsyncKeyState).
std::array<BYTE, 256> AsyncKeyState();
void ResetInputStateFor(HWND window);
// Looks at the tracked windows on each pump (hover deadlines).
std::uint64_t NextHoverDeadline();
void CheckHover();
// Clicks on the standard scroll bars, called without the lock: a left button going
// down on a bar, or going up after that, is the bar's (true) and posts
// WM_VSCROLL/WM_HSCROLL; while its thumb is dragged the pointer's moves are too.
// A held arrow or trough repeats its code on the window's thread, on the layer's
// clock: first after kScrollRepeatDelayMs, then every kScrollRepeatPeriodMs, while the
// pointer stays on the part pressed (for the trough: until the thumb reaches it).
bool ScrollBarButton(HWND target, POINT screen, bool down);
bool ScrollBarPointerMove(POINT screen);
constexpr UINT kScrollRepeatDelayMs = 200;
constexpr UINT kScrollRepeatPeriodMs = 50;
// Arms (or re-arms) a timer with a procedure in the queue of the window's own thread,
// whichever thread calls. False for a window that is gone.
bool SetWindowQueueTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure);

// A cursor of the layer's own drawing: width x height premultiplied ARGB words, rows
// top-down; null for sizes outside 1..256. A permanent one (shared by the layer for the
// whole process) is refused by DestroyCursor; others are destroyable like file cursors.
HCURSOR CreateCursorFromPixels(int width, int height, POINT hotSpot, const std::uint32_t* pixels,
                               bool permanent);

// Misc -------------------------------------------------------------------------------

std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(const char16_t* text);
// Appends a code point to UTF-8 text.
void AppendUtf8(std::string& text, char32_t codePoint);

} // namespace Orvel::WinUi::Detail
