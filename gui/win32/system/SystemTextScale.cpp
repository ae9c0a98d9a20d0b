/*
 * Passes on the windowing layer's text scale, with 1.0 replacing zero, negative, infinite or NaN
 * values.
 */
#include "gui/win32/system/SystemTextScale.h"

#include "platform/winui/api/winui.h"

#include <cmath>

namespace Orvel::GUI
{

double GetSystemTextScaleFactor()
{
    double factor = WinUi::GetTextScaleFactor();
    return std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

} // namespace Orvel::GUI
