#pragma once

// Regions made from many rectangles in one step, for the window layer's clipping.

#include "platform/wingdi/wingdi.h"

namespace Orvel::WinGdi
{

// The union of `count` rectangles in any order, overlapping or not (empty ones add
// nothing): cheaper than combining them one by one, each step on a more complex region.
HRGN CreateRectsRgn(const RECT* rects, int count);

// `region` combined in place with one rectangle (corners in any order), without a second
// region object: the window layer does this for every child of a frame it invalidates
// and paints. The result's complexity, or ERROR for an unknown region.
int CombineRgnWithRect(HRGN region, const RECT& rect, int mode);

} // namespace Orvel::WinGdi
