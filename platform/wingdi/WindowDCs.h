#pragma once

// What the windowing layer needs to hand its window DCs out again (as Win32 hands out
// its common DCs) instead of making a DC and a bitmap object for every paint.

#include "platform/wingdi/wingdi.h"

namespace Orvel::WinGdi
{

// Points a bitmap made by CreateBitmapOverMemory at other memory, under the same rules;
// FALSE, with nothing changed, for any other bitmap or bad arguments. No surface may be
// drawing through it meanwhile.
BOOL RetargetBitmapOverMemory(HBITMAP bitmap, int width, int height, int stride, void* bits);

// Puts a memory DC back into a fresh one's state but for its selected bitmap: origin,
// clip, saved states, font, colours, system region and window are all dropped. FALSE for
// an unknown or display DC.
BOOL ResetDCState(HDC dc);

} // namespace Orvel::WinGdi
