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
using WinGdi::CreateSolidBrush;
using WinGdi::DWORD;
using WinGdi::FALSE;
using WinGdi::FillRect;
using WinGdi::HBITMAP;
using WinGdi::HBRUSH;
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

constexpr WORD LOWORD(std::uintptr_t value)
{
    return WORD(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value)
{
    return WORD((value >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(std::uintptr_t value)
{
    return BYTE(value & 0xFF);
}
// Points travel as signed 16-bit words.
constexpr int GET_X_LPARAM(LPARAM value)
{
    return std::int16_t(LOWORD(std::uintptr_t(value)));
}
constexpr int GET_Y_LPARAM(LPARAM value)
{
    return std::int16_t(HIWORD(std::uintptr_t(value)));
}
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(std::int32_t(DWORD(WORD(low)) | DWORD(WORD(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return WPARAM(DWORD(WORD(low)) | DWORD(WORD(high)) << 16);
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM value)
{
    return std::int16_t(HIWORD(value));
}
// An integer atom or resource id in a name argument.
inline const char* MAKEINTATOM(ATOM atom)
{
    return reinterpret_cast<const char*>(std::uintptr_t(atom));
}
inline bool IS_INTRESOURCE(const void* name)
{
    return (std::uintptr_t(name) >> 16) == 0;
}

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
constexpr UINT WM_CANCELMODE = 0x1F;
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
// The extra (back and forward) buttons: the high word of wParam says which one
// (XBUTTON1 or XBUTTON2), the low word holds the MK_ state.
constexpr UINT WM_XBUTTONDOWN = 0x20B;
constexpr UINT WM_XBUTTONUP = 0x20C;
constexpr UINT WM_XBUTTONDBLCLK = 0x20D;
constexpr UINT WM_MOUSELAST = 0x20D;
constexpr WORD XBUTTON1 = 0x1;
constexpr WORD XBUTTON2 = 0x2;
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
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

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

struct NMHDR
{
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

} // namespace Orvel::WinUi

// The layer's functions, by area: first the core (windows, the queue, input,
// painting), then what is built on it.
#include "platform/winui/api/winui_input.h"
#include "platform/winui/api/winui_paint.h"
#include "platform/winui/api/winui_queue.h"
#include "platform/winui/api/winui_windows.h"

#include "platform/winui/api/winui_clipboard.h"
#include "platform/winui/api/winui_controls.h"
#include "platform/winui/api/winui_menus.h"
