#pragma once

// Helpers that window creation and window geometry share (window.cpp and
// window_geometry.cpp). Callers hold the layer lock unless a helper says otherwise.

#include "platform/winui/windows/internal.h"

namespace Orvel::WinUi::Detail
{

// What a menu bar adds above a top-level's client area.
constexpr int kMenuBarHeight = 20;

// A child's border (WS_BORDER 1 px, WS_EX_CLIENTEDGE 2 px); 0 for top-levels.
int ChildInset(const Window& w);
// Where the client area starts inside the window rectangle.
POINT ClientOffsetInWindow(const Window& w);
// Puts the window at its place in its sibling list: front, back or behind a sibling
// (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a sibling); topmost
// top-levels stay in front of the others.
void PlaceInZOrder(Window& w, HWND insertAfter);
// Invalidates the part of a window's parent that the window covers, after it moved,
// resized, appeared or went; called without the lock.
void InvalidateCovered(HWND parent, const RECT& area);
// The client origin in the parent's client coordinates, as WM_MOVE carries it.
LPARAM ClientOriginParam(const Window& w);

} // namespace Orvel::WinUi::Detail
