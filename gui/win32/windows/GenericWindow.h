#pragma once

// The two small top-level windows that complete CWindow: the frame window, with the
// fixed look of a closable, captioned window with a minimise box (neither resizable
// nor maximisable), and the generic window of skins, whose creation flags are set
// by its builder before the window is created. GUI thread only.

#include "gui/win32/windows/Window.h"

namespace Orvel::GUI
{

class CFrameWindow : public CWindow
{
public:
    // Closable, system menu, minimise box, title bar (0x33).
    bool CreateStep(WinUi::HWND owner) override { return CreateNative(owner, 0x33); }
};

class CGenericWindow : public CWindow
{
public:
    // The bits of EWindowCreateFlags; 0 (a bordered popup without a close box) until
    // the builder sets them. A change takes effect at the next creation.
    int flags = 0;

    // Creates the native window with the flags; whether it exists afterwards.
    bool CreateStep(WinUi::HWND owner) override;
};

} // namespace Orvel::GUI
