#pragma once

// What the layer's controls share: the font they draw with, the paint context over a
// window DC, the parent's background behind a control and the notifications to the
// parent.

#include "platform/winui/api/winui.h"

#include <cairo.h>

#include <string>

namespace Orvel::WinUi::Controls
{

// A cairo context over the window's paint DC, clipped to its client area; null when
// the DC gives no surface. Give it back with EndCairo.
cairo_t* BeginCairo(HWND window, HDC dc);
void EndCairo(cairo_t* cr);
// The control's font (WM_SETFONT) or the layer's default face at 12 px times the text
// scale factor.
void SelectControlFont(cairo_t* cr, HFONT font);
// Shows `label` at the current point, the `length` bytes from `start` (a menu item's
// mnemonic) underlined; length 0 underlines nothing.
void ShowUnderlinedText(cairo_t* cr, const std::string& label, std::size_t start, std::size_t length);
// Has the parent paint what lies behind the control into the DC (WM_ERASEBKGND, then
// WM_PRINTCLIENT, with the DC's origin moved to the parent's client origin).
void PaintParentBackground(HWND control, HDC dc);
// WM_COMMAND (id, code) from the control to its parent.
void NotifyParent(HWND control, WORD code);
std::string WindowText(HWND window);
// What a window that paints all of its area on WM_PAINT answers to the rest: the
// background is not erased, WM_PRINTCLIENT draws nothing, anything else goes to
// DefWindowProcA.
LRESULT DefSelfPaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a control's global class over `proc` with the given cursor and class style.
void RegisterControlClass(const char* name, WNDPROC proc, const char* cursor, UINT style);
void RegisterButtonClass();
void RegisterComboBoxClass();
void RegisterTabControlClass();
void RegisterEditClass();
void RegisterTooltipClass();
// Draws image `index` of the list with its top-left corner at (x, y); nothing for a
// bad list or index.
void DrawImageListImage(cairo_t* cr, HIMAGELIST list, int index, double x, double y);
// 0 for a bad list.
int ImageListWidth(HIMAGELIST list);

} // namespace Orvel::WinUi::Controls
