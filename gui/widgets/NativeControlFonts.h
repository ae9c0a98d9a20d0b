#pragma once

// The font of a native control (edit box, button, check box, drop-down list,
// tooltip): the font chosen for it and, on a window whose display scale is not 1, a
// copy scaled for that window, which is what the control is given. Both are owned by
// the holder. GUI thread only.

#include "platform/winui/api/winui.h"

namespace Orvel::Graphics
{
class IFont;
}

namespace Orvel::GUI::Widgets
{

struct SNativeControlFonts
{
    Graphics::IFont* chosen = nullptr; // owned
    Graphics::IFont* scaled = nullptr; // owned; null at a display scale of 1
};

// Both empty.
void InitNativeControlFonts(SNativeControlFonts& fonts);
// Keeps a copy of the font as the chosen one, then applies it to the window.
void SetNativeControlFont(SNativeControlFonts& fonts, const Graphics::IFont& font, WinUi::HWND window);
// Nothing without a window. Without a chosen font the default system font becomes it;
// the scaled copy is made again for the window's scale; the control gets WM_SETFONT
// (the scaled copy, else the chosen font) without a redraw.
void ApplyNativeControlFont(SNativeControlFonts& fonts, WinUi::HWND window);
// The chosen font, after taking over a font that someone else gave the control: the
// control's handle becomes the scaled copy and its description at the unscaled size
// the chosen font. Null without a window and without a chosen font.
const Graphics::IFont* SyncNativeControlFont(SNativeControlFonts& fonts, WinUi::HWND window);
void DestroyNativeControlFonts(SNativeControlFonts& fonts);

} // namespace Orvel::GUI::Widgets
