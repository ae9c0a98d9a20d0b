#pragma once

// Regions made from many rectangles in one step, for the window layer's clipping.

#include "platform/wingdi/wingdi.h"

namespace Orvel::WinGdi
{

// The union of `count` rectangles in any order, overlapping or not (empty ones add
// nothing): cheaper than combining them one by one, each step on a more complex region.
HRGN CreateRectsRgn(const RECT* rects, int count);

} // namespace Orvel::WinGdi
