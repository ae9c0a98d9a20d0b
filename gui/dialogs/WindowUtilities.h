#pragma once

// The window functions that widgets, windows, dialogs and the programs call. They take
// native handles or window objects and hide one decision: when a framework widget or
// window is attached to a handle, the operation goes to that object (so its state and
// events stay right); only a handle without one is acted on directly. The window
// helpers (message boxes, cursors, coordinates, key and button state) are offered
// here as they are. GUI thread only.

#include "gui/win32/messages/WindowHelpers.h"

namespace Orvel::GUI
{

class IWindow;
class IObject;
class IWidget;
class IWidgetBase;
class ILightWidget;

// The mouse position of the message the calling thread is handling: a screen point
// (physical or logical units) recorded by the input layer, null to mark none.
void RecordMousePosition(const Core::C2DPoint* screenPoint, bool physical);
// False when none is recorded; the point in logical screen units otherwise.
bool GetRecordedMousePosition(Core::C2DPoint& out);

WinUi::HCURSOR GetCurrentCursor();
// The recorded mouse position of the current message, else the cursor position
// (logical screen units); where popup menus open.
Core::C2DPoint GetMouseScreenPosition();
// 1.0 for a null handle; the window's DPI / 96 otherwise (always 1.0 at 96 DPI).
double GetWindowScaleFactor(WinUi::HWND window);
// A font size or minimum width times the system text scale, rounded half away from
// zero; unchanged (no floating-point step) at a scale of exactly 1.0.
int ApplyTextScaleFactor(int size);
bool IsFrameworkWidgetWindow(WinUi::HWND window);
// True when the focus window carries no framework widget, else that widget's
// yields-focus flag: whether auto focus may take the focus away.
bool CanTakeFocusFromFocusedWidget();
// The first window above the object's handle that is not a child is the active one;
// false for an object without a handle.
bool IsWindowActive(IObject& object);
// Logical coordinate conversions on the object's native handle.
void ClientToScreenOfObject(IObject& object, Core::C2DPoint& point);
void ScreenToClientOfObject(IObject& object, Core::C2DPoint& point);
// The top-level window that holds the native handle (itself when it is no child);
// null for a null handle.
WinUi::HWND GetTopLevelOfHandle(WinUi::HWND window);
// The widget's origin in screen coordinates: its position in the native widget that
// hosts it, converted through that widget; (0, 0) when it is in no window.
void GetWidgetScreenPosition(Core::C2DPoint& out, IWidgetBase& widget);
// A point in the light widget's own coordinates on the screen; unchanged when the
// widget has no host.
Core::C2DPoint WidgetPointToScreen(ILightWidget& widget, const Core::C2DPoint& point);

// Framework object first, then the window helper on the handle.
Core::C2DSize GetHandleSize(WinUi::HWND window);
float GetHandleOpacity(WinUi::HWND window);
void SetHandleOpacity(WinUi::HWND window, float opacity);
bool IsHandleOpaque(WinUi::HWND window);
bool IsHandleShown(WinUi::HWND window);
void SetHandleFocus(WinUi::HWND window);
// Widgets on both: the child widget is re-parented; otherwise only a child window
// (WS_CHILD) gets the new parent.
void SetHandleParent(WinUi::HWND child, WinUi::HWND parent);
// Logical units.
void SetHandleClientSize(WinUi::HWND window, const Core::C2DSize& size);

// The window's content widget; a window that has none (while it is being created, say)
// gets the widget of its own native window as its content, not owned. Null without a
// native window.
IWidget* GetOrMakeWindowContent(IWindow& window);

// Centres the window on its owner's window rectangle, or on the screen without an
// owner (a 300 x 200 window lands at (810, 440) on a 1920 x 1080 screen), keeping it
// on the virtual screen.
void CenterWindow(IWindow& window);
// CenterWindow, once more when centring changed the window's size.
void CenterWindowOnOwner(IWindow& window);

} // namespace Orvel::GUI
