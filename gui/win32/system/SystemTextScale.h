#pragma once

// The user's text size (the accessibility text scale) that dialogs, settings panes and
// native controls multiply their font sizes by.

namespace Orvel::GUI
{

// 1.0 = normal size; asked again at every call, and 1.0 whenever it cannot be read.
// The windowing layer holds the setting here (no desktop runtime to ask).
double GetSystemTextScaleFactor();

} // namespace Orvel::GUI
