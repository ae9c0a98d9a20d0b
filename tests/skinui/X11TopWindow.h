#pragma once

// A closable, overlapped top-level window for the X11 skin tests to host a skin
// widget in.

#include "gui/win32/Window.h"

namespace OrvelTests::SkinUI
{

class CTopWindow : public Orvel::GUI::CWindow
{
public:
    bool CreateStep(Orvel::WinUi::HWND owner) override
    {
        return CreateNative(owner, Orvel::GUI::kWindowClosable | Orvel::GUI::kWindowOverlapped);
    }
};

} // namespace OrvelTests::SkinUI
