#include "gui/widgets/NativeControlFonts.h"

#include "gui/dialogs/WindowUtilities.h"

#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"

#include <cmath>

namespace Orvel::GUI::Widgets
{

using namespace WinUi;

namespace
{

void DeleteFont(Graphics::IFont*& font)
{
    delete font;
    font = nullptr;
}

// The description with its height multiplied by the scale, rounded half away from zero.
Graphics::CFontDescription ScaledDescription(const Graphics::IFontDescription& description, double scale)
{
    Graphics::CFontDescription scaled(description);
    scaled.SetHeight(int(std::lround(description.GetHeight() * scale)), description.GetHeightUnit());
    return scaled;
}

} // namespace

void InitNativeControlFonts(SNativeControlFonts& fonts)
{
    fonts.chosen = nullptr;
    fonts.scaled = nullptr;
}

void SetNativeControlFont(SNativeControlFonts& fonts, const Graphics::IFont& font, HWND window)
{
    DeleteFont(fonts.chosen);
    fonts.chosen = font.Clone();
    ApplyNativeControlFont(fonts, window);
}

void ApplyNativeControlFont(SNativeControlFonts& fonts, HWND window)
{
    if (window == nullptr)
        return;
    if (fonts.chosen == nullptr)
        fonts.chosen = Graphics::GetDefaultSystemFont().Clone();
    DeleteFont(fonts.scaled);
    double scale = GetWindowScaleFactor(window);
    if (scale != 1.0)
        fonts.scaled = new Graphics::CFont(ScaledDescription(fonts.chosen->GetDescription(), scale));
    Graphics::IFont* given = fonts.scaled != nullptr ? fonts.scaled : fonts.chosen;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(given->GetHandle()), FALSE);
}

const Graphics::IFont* SyncNativeControlFont(SNativeControlFonts& fonts, HWND window)
{
    if (window == nullptr)
        return fonts.chosen;
    auto current = reinterpret_cast<WinGdi::HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (current == nullptr)
        return fonts.chosen;
    if ((fonts.scaled != nullptr && current == fonts.scaled->GetHandle()) ||
        (fonts.chosen != nullptr && current == fonts.chosen->GetHandle()))
        return fonts.chosen;
    DestroyNativeControlFonts(fonts);
    // The handle stays its giver's: only its description is taken over, and our copy
    // makes a handle of its own.
    Graphics::CFont reader(current);
    reader.DetachHandle();
    double scale = GetWindowScaleFactor(window);
    if (scale != 1.0 && scale > 0.0)
    {
        fonts.scaled = new Graphics::CFont(reader.GetDescription());
        fonts.chosen = new Graphics::CFont(ScaledDescription(reader.GetDescription(), 1.0 / scale));
    }
    else
        fonts.chosen = new Graphics::CFont(reader.GetDescription());
    return fonts.chosen;
}

void DestroyNativeControlFonts(SNativeControlFonts& fonts)
{
    DeleteFont(fonts.chosen);
    DeleteFont(fonts.scaled);
}

} // namespace Orvel::GUI::Widgets
