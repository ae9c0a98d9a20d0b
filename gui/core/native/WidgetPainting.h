#pragma once

// The region test the widget's message translation and its painting share: a region
// that is missing or encloses no pixel counts as empty.

#include "platform/winui/api/winui.h"

namespace Orvel::GUI::Private
{

bool IsEmptyRegion(WinUi::HRGN region);

} // namespace Orvel::GUI::Private
