#pragma once

// What the layer's common dialogs share: the modal loop, the extended error of the
// calling thread, the test-driver check, the dialog window and its buttons, and the
// framed entry list of the file and folder dialogs.

#include "platform/winui/api/winui.h"

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <string>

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

// Registers the dialog class `name` over `proc` (double clicks on) and returns the
// name; call it once, from a function-local static.
const char* RegisterDialogClass(const char* name, WNDPROC proc, HBRUSH background = nullptr);
// A captioned popup of the given size centred on the screen; null when it cannot be made.
HWND CreateCenteredDialog(const char* className, const std::string& title, int width, int height, HWND owner);
// A push button (the layer's Button) in the dialog; the default one is drawn as such.
HWND AddPushButton(HWND dialog, const char* text, WORD id, int x, int y, int width, int height,
                   bool isDefault);

// Paths as the file and folder dialogs show them: normalised, '/'-separated.
std::string NormalisedPath(const std::string& path);
// `name` below `folder`; an absolute `name` stands on its own.
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsFolder(const std::string& path);

// The entry list of the file and folder dialogs: where it stands and how tall a row is.
constexpr int kListTop = 32;
constexpr int kListBottom = 300;
constexpr int kListRowHeight = 18;
// Paints the dialog's face, `heading` above the list, and the framed list of `count`
// entries (`label(i)` for entry i) scrolled to `top`, with `selected` highlighted.
void PaintEntryList(cairo_t* cr, const std::string& heading, int dialogWidth, std::size_t count, int top,
                    int selected, const std::function<std::string(std::size_t)>& label);

} // namespace Orvel::WinUi::Dialogs
