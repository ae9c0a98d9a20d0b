#pragma once

// What the widgets over native controls (button, check box, edit box) share: their
// default size, the messages that ask them to give their font again, and painting
// with the parent drawing what lies behind them. GUI thread only.

#include "gui/core/native/Widget.h"

#include "core/base/Geometry.h"

namespace Orvel::GUI::Widgets
{

// The window moved to a monitor of another scale, or its parent did: the control
// gets its font again, scaled for the window.
constexpr WinUi::UINT kDpiChanged = 0x2E0;
constexpr WinUi::UINT kDpiChangedAfterParent = 0x2E3;

// 75 x 23 at the user's text scale, rounded half away from zero.
Core::C2DSize DefaultNativeControlSize();

// The widget's own translation of the message, while its parent (when it has one)
// paints what lies behind it: for the paint messages of controls with a face that
// does not fill their rectangle.
void TranslateWithParentErasing(CWidget& control, INativeEvent& message);

} // namespace Orvel::GUI::Widgets
