#pragma once

// Free functions over the windowing layer that windows, widgets, dialogs and menus
// use instead of calling it directly: the tie from a window handle back to its
// framework object, z-order and move flag sets, logical (96 DPI) and physical
// coordinates, opacity, key and button state, the standard cursors and message boxes.
// GUI thread only. DPI is 96 on this platform, so logical and physical units agree.

#include "core/base/Geometry.h"
#include "platform/winui/api/winui.h"

#include <string>

namespace Orvel::GUI
{

class CWidgetBase;
class CWindowBase;
class INativeEvent;

// Object lookup through window properties named after the module ("%p::_CWidgetBase::Ptr_").
CWidgetBase* GetWidgetFromWindow(WinUi::HWND window);
CWindowBase* GetWindowBaseFromWindow(WinUi::HWND window);
// Null removes the property.
void SetWidgetOfWindow(WinUi::HWND window, CWidgetBase* widget);
void SetWindowBaseOfWindow(WinUi::HWND window, CWindowBase* base);
// The window carries the "_Orvel::GUI::IWindow::IsNullWindow_" property.
bool IsNullWindow(WinUi::HWND window);
// The window's class is "Message".
bool IsMessageWindowClass(WinUi::HWND window);
// The property names (made once per process).
const char* GetWidgetPropertyName();
const char* GetWindowBasePropertyName();

// Z-order, without moving, sizing or activating.
void Win32PlaceWindowBefore(WinUi::HWND window, WinUi::HWND sibling);
void Win32PlaceWindowAfter(WinUi::HWND window, WinUi::HWND sibling);
void Win32SendWindowToBack(WinUi::HWND window);
void Win32BringWindowToFront(WinUi::HWND window);
void Win32MakeWindowTopmost(WinUi::HWND window);

void Win32DestroyWindow(WinUi::HWND window);
void Win32EnableWindow(WinUi::HWND window, bool enable);
void Win32ShowWindow(WinUi::HWND window, bool show);
// A window object's stored enabled or visible flag takes the new value, which then
// goes to the window when there is one (null: stored only, applied at creation).
// False, with nothing done, when the flag already had that value.
bool StoreAndEnableWindow(WinUi::HWND window, bool& stored, bool enable);
bool StoreAndShowWindow(WinUi::HWND window, bool& stored, bool show);
bool Win32IsWindowVisible(WinUi::HWND window);
bool Win32HasFocus(WinUi::HWND window);
// Focuses the window, or unfocuses it when it has the focus; nothing for null.
void Win32SetFocus(WinUi::HWND window, bool focus);
// The owner for message boxes and modal dialogs: the active window's last active popup.
WinUi::HWND GetActivePopupWindow();
WinUi::HWND GetTopLevelWindowHandle(WinUi::HWND window);
WinUi::HWND GetParentIfChild(WinUi::HWND window);
WinUi::HWND Win32GetOwnerWindow(WinUi::HWND window);
void SetParentIfChild(WinUi::HWND window, WinUi::HWND parent);
std::string Win32GetWindowText(WinUi::HWND window);
void Win32SetWindowText(WinUi::HWND window, const char* text);
void SetCursorIfChanged(WinUi::HCURSOR cursor);
bool IsNotLayeredWindow(WinUi::HWND window);
// 1.0 unless the window is layered with an alpha.
float GetWindowOpacity(WinUi::HWND window);
// Callers clamp to [0, 1]; an alpha of 255 removes the layered style.
void SetWindowOpacity(WinUi::HWND window, float opacity);
struct SRgb
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    friend bool operator==(const SRgb&, const SRgb&) = default;
};
// Kind 0 window text, 1-3 window background, others black.
SRgb GetSystemColor(int kind);
// 0 Alt, 1 Shift, 3 Ctrl; other values are never down.
bool IsModifierDown(int key);
// 0 primary, 1 secondary, 2 middle, 3 and 4 extra buttons.
bool IsMouseButtonDown(int button);
void SendNativeEventToWindow(WinUi::HWND window, INativeEvent& event);

// Standard cursors 0-15 ("normal", "hand", ... "Ibeam", 13 the built-in open hand,
// 14 and 15 none).
WinUi::HCURSOR GetStandardCursor(int index);
WinUi::HCURSOR LoadCursorFile(const char* path);

// Message boxes (UTF-8), topmost, with their icon; they answer the box's answer.
int ShowErrorMessageBox(WinUi::HWND owner, const char* text, const char* caption);
int ShowInfoMessageBox(WinUi::HWND owner, const char* text, const char* caption);
int ShowWarningMessageBox(WinUi::HWND owner, const char* text, const char* caption);
// The error box about a file (core/files/FileMessages.h), with the same text on one line
// of standard error after the program's name ("Gritbox: Could not load the preset file
// ..."), written before the box opens: every box about a file is in the program's log too.
int ShowFileErrorMessageBox(WinUi::HWND owner, const char* program, const char* text, const char* caption);

struct SCustomMessageBoxDescription
{
    WinUi::HWND owner = nullptr;
    const char* text = nullptr;
    const char* caption = nullptr;
    const char* buttons[4] = {};
    int buttonCount = 0;
    int timeoutSeconds = 0; // used when positive
    int icon = 0;           // 1 information, 2 error, 3 warning
};
// The index of the button chosen (0-3), -1 when the box was closed or timed out.
// Captions reach the box whole (a line break inside one becomes a space).
int ShowCustomMessageBox(const SCustomMessageBoxDescription& description);

// Coordinates (logical units).
Core::C2DPoint GetLogicalWindowScreenPosition(WinUi::HWND window);
// (0, 0) unless the window is a child.
Core::C2DPoint GetLogicalChildPosition(WinUi::HWND window);
Core::C2DPoint GetLogicalWindowOffsetInParent(WinUi::HWND window);
// A child's window rectangle, another window's client rectangle (physical).
Core::C2DSize Win32GetWindowSize(WinUi::HWND window);
Core::C2DSize GetLogicalWindowSize(WinUi::HWND window);
Core::C2DSize GetLogicalWindowRectSize(WinUi::HWND window);
Core::C2DSize GetLogicalClientSize(WinUi::HWND window);
Core::C2DRectangle GetLogicalClientAreaInWindow(WinUi::HWND window);
Core::C2DRectangle GetClientRectForWindowSize(WinUi::HWND window, const Core::C2DSize& outer);
Core::C2DSize GetClientSizeForWindowSize(WinUi::HWND window, const Core::C2DSize& outer);
void ScreenToClientLogical(WinUi::HWND window, Core::C2DPoint& point);
void ClientToScreenLogical(WinUi::HWND window, Core::C2DPoint& point);
Core::C2DPoint GetCursorPosUnaware();
// Keeps the rectangle on the virtual screen; the left and top edges win.
Core::C2DPoint FitPositionToVirtualScreen(const Core::C2DRectangle& rectangle);
// Keeps the rectangle on the work area of the monitor it overlaps most (or the nearest
// one): moved in as far as it fits, its left and top edges kept inside when it does not.
Core::C2DPoint FitPositionToWorkArea(const Core::C2DRectangle& rectangle);
// Moves a top-level window onto its monitor's work area when part of it lies outside;
// true when it moved.
bool KeepWindowOnWorkArea(WinUi::HWND window);
// The size `window` (a top-level or a child of one) may grow to while its top-level
// stays wholly on its monitor's work area, the rest of the top-level (frame, menu bar,
// other children) keeping its size; empty for no window.
Core::C2DSize GetWorkAreaRoom(WinUi::HWND window);
// True unless the window answers HTTRANSPARENT at that client point.
bool Win32WindowHitTest(WinUi::HWND window, const Core::C2DPoint& clientPoint);
void SetLogicalChildPosition(WinUi::HWND window, const Core::C2DPoint& position);
void MoveChildWindowBy(WinUi::HWND window, const Core::C2DVector& delta);
void MoveTopLevelWindowBy(WinUi::HWND window, const Core::C2DVector& delta);
void SetLogicalScreenPosition(WinUi::HWND window, const Core::C2DPoint& position);
// A child gets exactly that size; a top-level the size whose client area it is.
void SetWindowClientSize(WinUi::HWND window, const Core::C2DSize& clientSize);
void SetLogicalWindowClientSize(WinUi::HWND window, const Core::C2DSize& clientSize);
void SetLogicalWindowSize(WinUi::HWND window, const Core::C2DSize& size);

} // namespace Orvel::GUI
