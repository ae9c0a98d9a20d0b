#pragma once

// Input of the windowing layer: virtual keys and the keyboard state, accelerator
// tables, cursors and the pointer, synthesised mouse input and mouse tracking.
// Included by winui.h; include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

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

// The table keeps a copy of the entries.
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Key messages match FVIRTKEY entries whose Shift, Ctrl and Alt flags equal the key
// state exactly; WM_CHAR matches the other entries by character. On a match, sends
// WM_COMMAND (id, 1) to the window and answers nonzero.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message);
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message);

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

// Pointer types --------------------------------------------------------------------

constexpr DWORD PT_POINTER = 1;
constexpr DWORD PT_TOUCH = 2;
constexpr DWORD PT_PEN = 3;
constexpr DWORD PT_MOUSE = 4;
// The pointer id that the mouse has.
constexpr UINT kMousePointerId = 1;

// The kind of device behind a pointer id (the low word of a WM_POINTER* wParam):
// PT_TOUCH for touches of the memory backend's pointer API (X has no touch input
// here), PT_MOUSE for the mouse's id; FALSE for ids the layer never gave out.
BOOL GetPointerType(UINT pointerId, DWORD* type);

// Mouse tracking -------------------------------------------------------------------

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

// TME_LEAVE posts WM_MOUSELEAVE once the pointer leaves the window; TME_HOVER posts
// WM_MOUSEHOVER after 400 ms within 4 × 4 px. Both end after one message.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

} // namespace Orvel::WinUi
