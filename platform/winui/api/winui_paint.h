#pragma once

// Painting in the windowing layer: update regions, BeginPaint and window DCs, brushes,
// and the system colours and metrics the drawing code asks for. Included by winui.h;
// include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

// Painting -------------------------------------------------------------------------

struct PAINTSTRUCT
{
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};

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

// Monitors: the one a rectangle (screen pixels) overlaps most, or the nearest one,
// and its area with the part the desktop keeps for itself (panels, docks) left out.
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO
{
    DWORD cbSize = 0; // not checked
    RECT rcMonitor{};
    RECT rcWork{};
    DWORD dwFlags = 0;
};
HMONITOR MonitorFromRect(const RECT* rectangle, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
UINT GetDoubleClickTime();
// The user's text size on top of the display scale (the accessibility text size):
// 1.0 unless set; the X11 backend sets it from the desktop's "Xft.dpi" when the display
// opens. Values that are not finite or not above 0 are refused (false) and change
// nothing. Any thread.
double GetTextScaleFactor();
bool SetTextScaleFactor(double factor);
// The text scale that an "Xft.dpi" resource value gives: the number over 96; 1.0 for
// null, text that is not one number, or a value that is not finite and positive.
double TextScaleOfXftDpi(const char* value);

} // namespace Orvel::WinUi
