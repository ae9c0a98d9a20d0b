#include "gui/win32/windows/GenericWindow.h"

namespace Orvel::GUI
{

bool CGenericWindow::CreateStep(WinUi::HWND owner)
{
    return CreateNative(owner, flags);
}

} // namespace Orvel::GUI
