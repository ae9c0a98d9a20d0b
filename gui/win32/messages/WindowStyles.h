#pragma once

// Small window utilities of the windowing code: positions, style bits, pointer
// properties, the module-scoped class name and the recorded cursor position.
// (The window text in UTF-8 is Win32GetWindowText/Win32SetWindowText of
// WindowHelpers.h.) GUI thread of the window unless said otherwise.

#include "core/base/Geometry.h"
#include "platform/winui/api/winui.h"

#include <string>

namespace Orvel::GUI
{

// The window's top-left corner relative to its parent's window rectangle for a
// child window; (0, 0) otherwise.
Core::C2DPoint& GetWindowOffsetInParent(Core::C2DPoint& out, WinUi::HWND window);
// The top-left corner of the window rectangle in screen coordinates.
Core::C2DPoint& GetWindowScreenOrigin(Core::C2DPoint& out, WinUi::HWND window);

bool IsChildWindow(WinUi::HWND window);
bool HasTabStop(WinUi::HWND window);
// Any of `bits` set.
bool HasWindowStyle(WinUi::HWND window, WinUi::DWORD bits);
bool HasWindowExStyle(WinUi::HWND window, WinUi::DWORD bits);
// Sets (set true) or clears the bits, leaving the others.
void Win32SetWindowStyle(WinUi::HWND window, WinUi::DWORD bits, bool set);
void SetWindowExStyleBits(WinUi::HWND window, WinUi::DWORD bits, bool set);

// Stores a pointer in a zeroed 8-byte block attached as the property named by
// the atom; a null pointer removes the property and frees its block. False when
// the window is not valid or the block cannot be made.
bool SetWindowPropPointer(WinUi::HWND window, WinUi::ATOM atom, void* pointer);
// The stored pointer; null for an invalid window or a missing property.
void* GetWindowPropPointer(WinUi::HWND window, WinUi::ATOM atom);

WinUi::HWND GetCaptureWindow();
unsigned GetDoubleClickTimeMs();

// "<module handle as %p>::<name>": class names unique to this program module.
std::string& MakeModuleScopedClassName(std::string& out, const char* name);

// The cursor position recorded by the window procedure for this thread, in
// place of the system's; false when none was recorded. `physical` points are
// converted to logical ones on the way out.
bool GetThreadCursorPositionOverride(Core::C2DPoint& out);
void SetThreadCursorPositionOverride(const Core::C2DPoint& point, bool physical);
// Forgets this thread's recorded position.
void ClearThreadCursorPositionOverride();

} // namespace Orvel::GUI
