#pragma once

// What the layer's common dialogs share: the modal loop, the extended error of the
// calling thread and the test-driver check.

#include "platform/winui/winui.h"

namespace Orvel::WinUi::Dialogs
{

// Disables the owner, focuses the dialog and dispatches the thread's messages until
// `done` is set or the dialog is gone; then re-enables and reactivates the owner and
// destroys the dialog. A WM_QUIT read meanwhile ends the loop and is posted again for
// the main loop.
void RunModalLoop(HWND dialog, HWND owner, const bool& done);
void SetExtendedError(DWORD error);
// False in a headless run (memory backend without a test driver): dialogs then give
// their cancel answer at once.
bool MayWaitForInput();

} // namespace Orvel::WinUi::Dialogs
