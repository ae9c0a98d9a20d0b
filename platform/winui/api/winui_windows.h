#pragma once

// Window classes and windows of the windowing layer: registration, creation and
// destruction, relations, long values and properties, text, visibility, geometry,
// focus, activation and capture, and the standard scroll bars. Included by winui.h;
// include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

// Classes --------------------------------------------------------------------------

// Classes are registered per (name, module); names compare without case for ASCII.
// Returns the class atom, 0 when the class exists already for that module or the
// description has no procedure or name.
ATOM RegisterClassExA(const WNDCLASSEXA* description);
// FALSE while windows of the class exist or when there is no such class.
BOOL UnregisterClassA(const char* name, HINSTANCE instance);
BOOL GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* out);
// Copies at most size - 1 bytes and a NUL; returns the bytes copied, 0 on failure.
int GetClassNameA(HWND window, char* out, int size);
std::uintptr_t GetClassLongPtrA(HWND window, int index);
std::uintptr_t SetClassLongPtrA(HWND window, int index, LONG_PTR value);

// The module (its base address) that contains `address`; the program when null.
HINSTANCE GetModuleHandleForAddress(const void* address);

// Windows --------------------------------------------------------------------------

// Sends WM_NCCREATE, then WM_CREATE (-1 fails the creation, which then destroys the
// window), then WM_SIZE and WM_MOVE; shows the window when WS_VISIBLE is given. The
// parent HWND_MESSAGE makes a message-only window (never shown, no pixels). `menu` is
// the child id for WS_CHILD windows.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter);
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* parameter);
// In order: owned windows are destroyed; WM_DESTROY goes to the window, then to its
// children top-down; WM_NCDESTROY to the children bottom-up, then to the window.
// Timers, properties and posts go with the window; capture and focus are released.
// FALSE from another thread, for an invalid handle, or while the window is already
// being destroyed.
BOOL DestroyWindow(HWND window);
// Any thread.
BOOL IsWindow(HWND window);
// Any thread; 0 for an invalid window. The process id is always our own pid.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
// The layer's id of the calling thread (never 0, never reused).
DWORD GetCurrentThreadId();

BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window); // the parent of a child, the owner of an owned top-level
HWND SetParent(HWND window, HWND parent);
HWND GetWindow(HWND window, UINT relation);
HWND GetDesktopWindow();

LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);

// Properties by name or by integer atom (MAKEINTATOM).
BOOL SetPropA(HWND window, const char* name, HANDLE value);
HANDLE GetPropA(HWND window, const char* name);
HANDLE RemovePropA(HWND window, const char* name);

BOOL SetWindowTextA(HWND window, const char* text);
BOOL SetWindowTextW(HWND window, const char16_t* text);
// Copies at most size - 1 units and a NUL (never cutting a UTF-8 sequence for A);
// returns the units copied.
int GetWindowTextA(HWND window, char* out, int size);
int GetWindowTextW(HWND window, char16_t* out, int size);
int GetWindowTextLengthA(HWND window);
int GetWindowTextLengthW(HWND window);

BOOL ShowWindow(HWND window, int command);
// The window and all its ancestors are visible.
BOOL IsWindowVisible(HWND window);
// Shows the window (activated with AW_ACTIVATE) or, with AW_HIDE, hides it. The layer
// draws no transition: the window changes at once and `time` (ms) is not waited.
// FALSE for a window that is already shown (or hidden) or is not a window.
constexpr DWORD AW_CENTER = 0x10;
constexpr DWORD AW_HIDE = 0x10000;
constexpr DWORD AW_ACTIVATE = 0x20000;
constexpr DWORD AW_BLEND = 0x80000;
BOOL AnimateWindow(HWND window, DWORD time, DWORD flags);
// Returns nonzero when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND window, RECT* rect); // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect); // (0, 0) at the client origin
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The rectangle grows by what the layer draws around the client area (see above).
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// Visible, enabled windows only; HTTRANSPARENT passes the point to the window below.
HWND WindowFromPoint(POINT screenPoint);

// Focus, activation and capture belong to the calling thread.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND GetForegroundWindow();
HWND GetLastActivePopup(HWND window);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

// Scroll bars ----------------------------------------------------------------------

// The standard bars of a window with WS_HSCROLL / WS_VSCROLL. A bar shows while its
// range exceeds its page (nPage < nMax - nMin) and hides otherwise, which takes its
// style bit away and gives the client area its 17 px back (WM_SIZE follows).
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_TRACKPOS = 0x10;
constexpr UINT SIF_ALL = 0x17;
constexpr int kScrollBarSize = 17;

struct SCROLLINFO
{
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// Stores the masked fields; the page is kept within 0..range + 1 and the position
// within nMin..nMax - max(nPage - 1, 0). Returns the new position (0 for a bad window).
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
// Fills the fields of fMask; FALSE for a bad window or bar.
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
// Shows or hides SB_HORZ, SB_VERT or SB_BOTH whatever the range (the next
// SetScrollInfo shows or hides the bar by its range again); the client area follows
// with WM_SIZE. FALSE for a bad window or bar.
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// The bar's part of the client area, for drawing and hit testing (client coordinates
// of the window, outside its client rectangle): empty when the bar is hidden.
BOOL GetScrollBarRect(HWND window, int bar, RECT* rect);

} // namespace Orvel::WinUi
