#pragma once

// The Win32-shaped windowing layer: window handles, classes, procedures, per-thread
// message queues with cross-thread send and post, timers on an injectable clock,
// update regions and painting into 32-bit back buffers, keyboard state and
// accelerators, cursors and message boxes. It is our own layer, written from what the
// framework's GUI code expects of the Win32 user interface; it has no X headers.
// Backends (backend.h) only deliver raw events and present pixels.
//
// Choices where Win32 leaves room, or where this layer differs:
// - Text: every "A" function and every text-carrying message (WM_SETTEXT, WM_GETTEXT,
//   CREATESTRUCT names) takes UTF-8. The "W" functions take UTF-16 (char16_t) and
//   convert at the boundary. WM_CHAR carries one whole code point in wParam, never a
//   UTF-16 unit, so characters outside the BMP arrive in one message.
// - Threads: IsWindow, PostMessage, SendMessage and GetWindowThreadProcessId may be
//   called from any thread; every other window operation belongs to the thread that
//   created the window (as in Win32, other threads get FALSE or 0). Thread ids come
//   from a counter and are never reused. When a thread ends, its windows become
//   invalid without any message, its pending sends are answered 0 and its posts
//   dropped.
// - Handles hold a slot and a generation: a destroyed window's handle never names a
//   later window. Menus, accelerator tables and cursors share the same table.
// - Posts are bounded at 10000 per queue (PostMessage then fails); posts to windows
//   destroyed meanwhile are dropped when read. WM_QUIT is returned after posted and
//   input messages, WM_PAINT after that and WM_TIMER last, so timers and paints come
//   only when the queue is otherwise idle. A timer has at most one WM_TIMER pending:
//   it is made when read. Periods below 10 ms (0 included) are raised to 10.
// - Geometry: top-levels have no frame (the window manager's lies outside); a menu bar
//   takes 20 px above the client area; children lose 1 px per side to WS_BORDER and 2
//   to WS_EX_CLIENTEDGE. DPI is 96 everywhere.
// - The global tables (handles, classes, atoms) are never destroyed, so static
//   teardown may still call into the layer.

#include "platform/wingdi/wingdi.h"

#include <cstddef>
#include <cstdint>

namespace Orvel::WinUi
{

// Handles and basic types ----------------------------------------------------------

using WinGdi::BOOL;
using WinGdi::BYTE;
using WinGdi::COLORREF;
using WinGdi::DWORD;
using WinGdi::CreateSolidBrush;
using WinGdi::FALSE;
using WinGdi::FillRect;
using WinGdi::HBRUSH;
using WinGdi::HBITMAP;
using WinGdi::HCURSOR;
using WinGdi::HDC;
using WinGdi::HFONT;
using WinGdi::HGDIOBJ;
using WinGdi::HRGN;
using WinGdi::HWND;
using WinGdi::LONG;
using WinGdi::POINT;
using WinGdi::RECT;
using WinGdi::TRUE;
using WinGdi::UINT;
using WinGdi::WORD;

struct HMENU__;
struct HACCEL__;
struct HICON__;
struct HGLOBAL__;
struct HIMAGELIST__;
struct HINSTANCE__;
using HMENU = HMENU__*;
using HACCEL = HACCEL__*;
using HICON = HICON__*;
using HGLOBAL = HGLOBAL__*;
using HIMAGELIST = HIMAGELIST__*;
using HINSTANCE = HINSTANCE__*; // the base address of a loaded module
using HMODULE = HINSTANCE;
using HANDLE = void*;
using ATOM = WORD;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(std::intptr_t{1});
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(std::intptr_t{-1});
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(std::intptr_t{-2});
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(std::intptr_t{-3});

constexpr WORD LOWORD(std::uintptr_t value) { return WORD(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return WORD((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t value) { return BYTE(value & 0xFF); }
// Points travel as signed 16-bit words.
constexpr int GET_X_LPARAM(LPARAM value) { return std::int16_t(LOWORD(std::uintptr_t(value))); }
constexpr int GET_Y_LPARAM(LPARAM value) { return std::int16_t(HIWORD(std::uintptr_t(value))); }
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(std::int32_t(DWORD(WORD(low)) | DWORD(WORD(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) { return WPARAM(DWORD(WORD(low)) | DWORD(WORD(high)) << 16); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM value) { return std::int16_t(HIWORD(value)); }
// An integer atom or resource id in a name argument.
inline const char* MAKEINTATOM(ATOM atom) { return reinterpret_cast<const char*>(std::uintptr_t(atom)); }
inline bool IS_INTRESOURCE(const void* name) { return (std::uintptr_t(name) >> 16) == 0; }

// Messages -------------------------------------------------------------------------

constexpr UINT WM_NULL = 0x00;
constexpr UINT WM_CREATE = 0x01;
constexpr UINT WM_DESTROY = 0x02;
constexpr UINT WM_MOVE = 0x03;
constexpr UINT WM_SIZE = 0x05;
constexpr UINT WM_ACTIVATE = 0x06;
constexpr UINT WM_SETFOCUS = 0x07;
constexpr UINT WM_KILLFOCUS = 0x08;
constexpr UINT WM_ENABLE = 0x0A;
constexpr UINT WM_SETTEXT = 0x0C;
constexpr UINT WM_GETTEXT = 0x0D;
constexpr UINT WM_GETTEXTLENGTH = 0x0E;
constexpr UINT WM_PAINT = 0x0F;
constexpr UINT WM_CLOSE = 0x10;
constexpr UINT WM_QUIT = 0x12;
constexpr UINT WM_ERASEBKGND = 0x14;
constexpr UINT WM_SHOWWINDOW = 0x18;
constexpr UINT WM_SETCURSOR = 0x20;
constexpr UINT WM_SETFONT = 0x30;
constexpr UINT WM_GETFONT = 0x31;
constexpr UINT WM_NOTIFY = 0x4E;
constexpr UINT WM_NCCREATE = 0x81;
constexpr UINT WM_NCDESTROY = 0x82;
constexpr UINT WM_NCHITTEST = 0x84;
constexpr UINT WM_GETDLGCODE = 0x87;
constexpr UINT WM_NCMOUSEMOVE = 0xA0;
constexpr UINT WM_KEYDOWN = 0x100;
constexpr UINT WM_KEYUP = 0x101;
constexpr UINT WM_CHAR = 0x102;
constexpr UINT WM_SYSKEYDOWN = 0x104;
constexpr UINT WM_SYSKEYUP = 0x105;
constexpr UINT WM_SYSCHAR = 0x106;
constexpr UINT WM_INITDIALOG = 0x110;
constexpr UINT WM_COMMAND = 0x111;
constexpr UINT WM_SYSCOMMAND = 0x112;
constexpr UINT WM_TIMER = 0x113;
constexpr UINT WM_HSCROLL = 0x114;
constexpr UINT WM_VSCROLL = 0x115;
constexpr UINT WM_MENUCOMMAND = 0x126;
constexpr UINT WM_CTLCOLOREDIT = 0x133;
constexpr UINT WM_CTLCOLORBTN = 0x135;
constexpr UINT WM_CTLCOLORSTATIC = 0x138;
constexpr UINT WM_MOUSEFIRST = 0x200;
constexpr UINT WM_MOUSEMOVE = 0x200;
constexpr UINT WM_LBUTTONDOWN = 0x201;
constexpr UINT WM_LBUTTONUP = 0x202;
constexpr UINT WM_LBUTTONDBLCLK = 0x203;
constexpr UINT WM_RBUTTONDOWN = 0x204;
constexpr UINT WM_RBUTTONUP = 0x205;
constexpr UINT WM_RBUTTONDBLCLK = 0x206;
constexpr UINT WM_MBUTTONDOWN = 0x207;
constexpr UINT WM_MBUTTONUP = 0x208;
constexpr UINT WM_MBUTTONDBLCLK = 0x209;
constexpr UINT WM_MOUSEWHEEL = 0x20A;
constexpr UINT WM_MOUSELAST = 0x20A;
constexpr UINT WM_CAPTURECHANGED = 0x215;
constexpr UINT WM_MOUSEHOVER = 0x2A1;
constexpr UINT WM_MOUSELEAVE = 0x2A3;
constexpr UINT WM_NCPOINTERUPDATE = 0x241;
constexpr UINT WM_NCPOINTERDOWN = 0x242;
constexpr UINT WM_NCPOINTERUP = 0x243;
constexpr UINT WM_POINTERUPDATE = 0x245;
constexpr UINT WM_POINTERDOWN = 0x246;
constexpr UINT WM_POINTERUP = 0x247;
constexpr UINT WM_POINTERCAPTURECHANGED = 0x24C;
constexpr UINT WM_HOTKEY = 0x312;
constexpr UINT WM_PRINT = 0x317;
constexpr UINT WM_PRINTCLIENT = 0x318;
constexpr UINT WM_APP = 0x8000;
constexpr UINT WM_USER = 0x400;

constexpr WPARAM SC_CLOSE = 0xF060;

// WM_NCHITTEST answers.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x1;
constexpr LRESULT DLGC_WANTTAB = 0x2;
constexpr LRESULT DLGC_WANTALLKEYS = 0x4;
constexpr LRESULT DLGC_WANTMESSAGE = 0x4;
constexpr LRESULT DLGC_HASSETSEL = 0x8;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x10;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x20;
constexpr LRESULT DLGC_RADIOBUTTON = 0x40;
constexpr LRESULT DLGC_WANTCHARS = 0x80;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// WM_PRINT flags.
constexpr LPARAM PRF_CHECKVISIBLE = 0x1;
constexpr LPARAM PRF_NONCLIENT = 0x2;
constexpr LPARAM PRF_CLIENT = 0x4;
constexpr LPARAM PRF_ERASEBKGND = 0x8;
constexpr LPARAM PRF_CHILDREN = 0x10;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;

// Mouse-message key state (wParam).
constexpr WPARAM MK_LBUTTON = 0x1;
constexpr WPARAM MK_RBUTTON = 0x2;
constexpr WPARAM MK_SHIFT = 0x4;
constexpr WPARAM MK_CONTROL = 0x8;
constexpr WPARAM MK_MBUTTON = 0x10;
constexpr WPARAM MK_XBUTTON1 = 0x20;
constexpr WPARAM MK_XBUTTON2 = 0x40;
constexpr WPARAM MK_ALT = 0x20; // drag and drop key state only
constexpr int WHEEL_DELTA = 120;

// Styles ---------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000; // on a top-level
constexpr DWORD WS_TABSTOP = 0x00010000;     // on a child
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_TOPMOST = 0x8;
constexpr DWORD WS_EX_TRANSPARENT = 0x20;
constexpr DWORD WS_EX_TOOLWINDOW = 0x80;
constexpr DWORD WS_EX_CLIENTEDGE = 0x200;
constexpr DWORD WS_EX_LAYERED = 0x80000;

constexpr UINT CS_DBLCLKS = 0x8;
constexpr UINT CS_NOCLOSE = 0x200;
constexpr UINT CS_GLOBALCLASS = 0x4000;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HBRBACKGROUND = -10;

constexpr int CW_USEDEFAULT = int(0x80000000u);

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

// RedrawWindow flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;

// Layered windows.
constexpr DWORD LWA_COLORKEY = 0x1;
constexpr DWORD LWA_ALPHA = 0x2;

// Structures -----------------------------------------------------------------------

struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct CREATESTRUCT
{
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;  // UTF-8
    const char* lpszClass = nullptr; // UTF-8, or an integer atom
    DWORD dwExStyle = 0;
};

// cbSize is not checked.
struct WNDCLASSEXA
{
    UINT cbSize = sizeof(WNDCLASSEXA);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr; // a brush, or a system colour index + 1
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr; // UTF-8
    HICON hIconSm = nullptr;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
static_assert(sizeof(ACCEL) == 6);

struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

constexpr DWORD TME_HOVER = 0x1;
constexpr DWORD TME_LEAVE = 0x2;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT
{
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

struct NMHDR
{
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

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
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter);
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

// Keyboard -------------------------------------------------------------------------

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F20 = 0x83;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// The state of the keys as of the input message the calling thread read last: bit
// 0x8000 down, bit 1 toggled.
short GetKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state); // 256 bytes
// The state now, whichever thread asks: negative when down.
short GetAsyncKeyState(int virtualKey);
// Low byte: the virtual key; high byte: 1 Shift, 2 Ctrl, 4 Alt. -1 (0xFFFF) when the
// US layout this layer uses has no key for the character (non-ASCII included).
short VkKeyScanA(char character);
short VkKeyScanW(char16_t character);
// The code point a key types under the state (256 bytes), written to out[0] (and a
// surrogate pair for characters outside the BMP); returns the units, 0 for none.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, char16_t* out, int size, UINT flags);

// The table keeps a copy of the entries.
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Key messages match FVIRTKEY entries whose Shift, Ctrl and Alt flags equal the key
// state exactly; WM_CHAR matches the other entries by character. On a match, sends
// WM_COMMAND (id, 1) to the window and answers nonzero.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message);
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message);

// Painting -------------------------------------------------------------------------

// Rectangles are in client coordinates; null means the whole client area. Children
// are invalidated with their parent unless it has WS_CLIPCHILDREN.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
// Copies the update region (client coordinates) into `region`; its complexity.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Paints the window and its children at once when they need it, then presents.
BOOL UpdateWindow(HWND window);
// Moves the pixels of the client area (or of scrollRect) by (dx, dy) within clipRect,
// moves the update region with them and invalidates the strip left uncovered; without
// a scroll rectangle the child windows move too.
BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);

// Validates the update region, sends WM_ERASEBKGND when asked for and returns a
// window DC whose device space is the client space, clipped to the update region
// and the visible region (WS_CLIPCHILDREN / WS_CLIPSIBLINGS). The DC draws into the
// top-level's 32-bit back buffer.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Releases the DC and presents the painted area (at the end of the paint batch).
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A window DC over the whole client area (clipped to the visible region); give it
// back with ReleaseDC.
HDC GetDC(HWND window);
using WinGdi::ReleaseDC;

// Brushes are the drawing seam's (CreateSolidBrush, FillRect). A class background
// may also be a system colour index + 1, as in Win32.
// The brush of a system colour; made once, never deleted.
HBRUSH GetSysColorBrush(int index);
BOOL DeleteBrush(HBRUSH brush);
// The brush a class background value stands for (a brush, or a colour index + 1).
HBRUSH ResolveClassBrush(HBRUSH background);

// System information ---------------------------------------------------------------

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_GRAYTEXT = 17;
COLORREF GetSysColor(int index);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXDRAG = 68; // the rectangle a press may move in before a drag starts
constexpr int SM_CYDRAG = 69;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
int GetSystemMetrics(int index);
UINT GetDoubleClickTime();
// The user's text size on top of the display scale (the accessibility text size):
// 1.0 unless set, as no desktop setting is read here. Values that are not finite or
// not above 0 are refused (false) and change nothing. Any thread.
double GetTextScaleFactor();
bool SetTextScaleFactor(double factor);

// Cursors --------------------------------------------------------------------------

inline const char* const IDC_ARROW = MAKEINTATOM(32512);
inline const char* const IDC_IBEAM = MAKEINTATOM(32513);
inline const char* const IDC_WAIT = MAKEINTATOM(32514);
inline const char* const IDC_CROSS = MAKEINTATOM(32515);
inline const char* const IDC_UPARROW = MAKEINTATOM(32516);
inline const char* const IDC_SIZENWSE = MAKEINTATOM(32642);
inline const char* const IDC_SIZENESW = MAKEINTATOM(32643);
inline const char* const IDC_SIZEWE = MAKEINTATOM(32644);
inline const char* const IDC_SIZENS = MAKEINTATOM(32645);
inline const char* const IDC_SIZEALL = MAKEINTATOM(32646);
inline const char* const IDC_NO = MAKEINTATOM(32648);
inline const char* const IDC_HAND = MAKEINTATOM(32649);
inline const char* const IDC_APPSTARTING = MAKEINTATOM(32650);

// Standard cursors (module null, an IDC_ id); the same handle on every call; null
// for other names.
HCURSOR LoadCursorA(HINSTANCE module, const char* name);
// A cursor from the bytes of a .cur file (the first image), decoded in memory. Null
// for anything malformed; nothing is read past `size`.
HCURSOR CreateCursorFromCurData(const unsigned char* data, std::size_t size);
HCURSOR LoadCursorFromFileA(const char* path);
// The built-in open-hand cursor (32 × 32, hot spot (15, 15)), made once per process
// from data kept in the program; it lives until the process ends.
HCURSOR LoadBuiltInOpenHandCursor();
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// The pixels of a cursor made from image data: width × height premultiplied ARGB
// words, row by row, and the hot spot. False for standard cursors and bad handles.
struct CursorImage
{
    int width = 0;
    int height = 0;
    POINT hotSpot;
    const std::uint32_t* pixels = nullptr; // lives as long as the cursor
};
bool GetCursorImage(HCURSOR cursor, CursorImage* image);
// The IDC_ id of a standard cursor, 0 for others.
int GetStandardCursorId(HCURSOR cursor);

// Synthesised input ----------------------------------------------------------------

constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
constexpr DWORD MOUSEEVENTF_VIRTUALDESK = 0x4000;
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

struct MOUSEINPUT
{
    LONG dx = 0;
    LONG dy = 0;
    DWORD mouseData = 0;
    DWORD dwFlags = 0;
    DWORD time = 0;
    std::uintptr_t dwExtraInfo = 0;
};

struct INPUT
{
    DWORD type = INPUT_MOUSE;
    MOUSEINPUT mi;
};

// Mouse input routed as if it came from the pointer: a move first (absolute positions
// are 0..65535 across the screen, relative ones pixels), then the button changes in
// the order left, right, middle. Inputs that are not mouse input, or a wrong size,
// stop the run; returns how many were inserted. Any thread.
UINT SendInput(UINT count, INPUT* inputs, int size);

// Mouse tracking -------------------------------------------------------------------

// TME_LEAVE posts WM_MOUSELEAVE once the pointer leaves the window; TME_HOVER posts
// WM_MOUSEHOVER after 400 ms within 4 × 4 px. Both end after one message.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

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
// The bar's part of the client area, for drawing and hit testing (client coordinates
// of the window, outside its client rectangle): empty when the bar is hidden.
BOOL GetScrollBarRect(HWND window, int bar, RECT* rect);

} // namespace Orvel::WinUi

// The rest of the layer's interface, by area.
#include "platform/winui/winui_clipboard.h"
#include "platform/winui/winui_controls.h"
#include "platform/winui/winui_menus.h"
