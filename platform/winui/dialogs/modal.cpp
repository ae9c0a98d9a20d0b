#include "platform/winui/dialogs/dialogs_internal.h"

#include "platform/winui/queue/backend.h"

namespace Orvel::WinUi
{

namespace
{
thread_local DWORD t_extendedError = 0;
}

DWORD CommDlgExtendedError()
{
    return t_extendedError;
}

namespace Dialogs
{

void SetExtendedError(DWORD error)
{
    t_extendedError = error;
}

bool MayWaitForInput()
{
    return GetDisplayBackend().HasTestDriver();
}

namespace
{

// Enter and Escape anywhere in the dialog, as IsDialogMessage does: Escape cancels,
// Enter clicks the focused push button or answers OK.
bool HandleDialogKey(HWND dialog, const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.hwnd != dialog && !IsChild(dialog, message.hwnd)))
        return false;
    if (message.wParam == WPARAM(VK_ESCAPE))
    {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return true;
    }
    if (message.wParam != WPARAM(VK_RETURN))
        return false;
    HWND focus = GetFocus();
    if (focus != dialog && IsChild(dialog, focus) &&
        (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
        SendMessageA(focus, BM_CLICK, 0, 0);
    else if ((SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS) == 0 || focus == dialog)
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    else
        return false;
    return true;
}

} // namespace

void RunModalLoop(HWND dialog, HWND owner, const bool& done)
{
    // A menu open beside the dialog could not answer until the dialog has closed (its
    // loop lies below this one): it closes.
    EndMenu();
    bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    HWND focus = GetFocus();
    if (focus != dialog && !IsChild(dialog, focus))
        SetFocus(dialog);
    MSG message;
    bool quit = false;
    int quitCode = 0;
    while (!done && IsWindow(dialog))
    {
        if (!GetMessageA(&message, nullptr, 0, 0))
        {
            quit = true;
            quitCode = int(message.wParam);
            break;
        }
        if (HandleDialogKey(dialog, message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (owner != nullptr && IsWindow(owner))
        SetActiveWindow(owner);
    if (quit)
        PostQuitMessage(quitCode);
}

} // namespace Dialogs
} // namespace Orvel::WinUi
