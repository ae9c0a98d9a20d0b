#pragma once

// Menus of the windowing layer read back as the tests compare them: one line per item,
//
//   the caption in UTF-8, or "---" for a separator,
//   then " [x]" when checked and " (off)" when greyed,
//
// and the items of a sub-menu on the lines after its own, indented by two blanks per
// level. Captions are converted from the menu's UTF-16, so a label outside ASCII reads
// as the user sees it; text that is not valid UTF-16 reads as "<invalid UTF-16>".

#include "core/strings/Utf8Converter.h"
#include "platform/winui/api/winui.h"

#include <string>
#include <vector>

namespace Orvel::Tests
{

// For MenuLines' `levels`: every sub-menu, however deep.
inline constexpr int kEveryMenuLevel = 1 << 16;

// The caption of the item at `position`, "" for one without text or past the end.
inline std::string MenuItemCaption(WinUi::HMENU menu, int position)
{
    WinUi::MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = WinUi::MIIM_STRING;
    if (!WinUi::GetMenuItemInfoW(menu, WinUi::UINT(position), 1, &info) || info.cch == 0)
        return {};
    std::u16string wide(info.cch + 1, u'\0');
    info.dwTypeData = wide.data();
    info.cch = WinUi::UINT(wide.size());
    WinUi::GetMenuItemInfoW(menu, WinUi::UINT(position), 1, &info);
    System::Utf8Converter converter;
    const char* text = System::Utf8ConverterWideToUtf8(&converter, wide.c_str());
    return text != nullptr ? text : "<invalid UTF-16>";
}

// The sub-menu of the item at `position`, or null.
inline WinUi::HMENU SubMenuAt(WinUi::HMENU menu, int position)
{
    WinUi::MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = WinUi::MIIM_SUBMENU;
    return WinUi::GetMenuItemInfoW(menu, WinUi::UINT(position), 1, &info) ? info.hSubMenu : nullptr;
}

// The sub-menu of the first item whose caption begins with `caption`, or null.
inline WinUi::HMENU FindSubMenu(WinUi::HMENU menu, const std::string& caption)
{
    for (int i = 0; i < WinUi::GetMenuItemCount(menu); ++i)
        if (MenuItemCaption(menu, i).rfind(caption, 0) == 0)
            return SubMenuAt(menu, i);
    return nullptr;
}

// The menu's lines as above, with the sub-menus `levels` deep (0: this menu's items only).
inline void AppendMenuLines(WinUi::HMENU menu, int levels, const std::string& indent,
                            std::vector<std::string>& lines)
{
    for (int i = 0; i < WinUi::GetMenuItemCount(menu); ++i)
    {
        WinUi::MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = WinUi::MIIM_STATE | WinUi::MIIM_FTYPE | WinUi::MIIM_SUBMENU;
        WinUi::GetMenuItemInfoW(menu, WinUi::UINT(i), 1, &info);
        std::string line =
            indent + ((info.fType & WinUi::MFT_SEPARATOR) != 0 ? "---" : MenuItemCaption(menu, i));
        if ((info.fState & WinUi::MFS_CHECKED) != 0)
            line += " [x]";
        if ((info.fState & WinUi::MFS_GRAYED) == WinUi::MFS_GRAYED)
            line += " (off)";
        lines.push_back(line);
        if (info.hSubMenu != nullptr && levels > 0)
            AppendMenuLines(info.hSubMenu, levels - 1, indent + "  ", lines);
    }
}

inline std::vector<std::string> MenuLines(WinUi::HMENU menu, int levels = kEveryMenuLevel)
{
    std::vector<std::string> lines;
    AppendMenuLines(menu, levels, "", lines);
    return lines;
}

} // namespace Orvel::Tests
