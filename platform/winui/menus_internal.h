#pragma once

// The menu records shared by the item functions and the pop-up tracking.

#include "platform/winui/winui.h"

#include <string>
#include <vector>

namespace Orvel::WinUi::Detail
{

struct MenuItem
{
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    std::string text; // UTF-8
    HMENU subMenu = nullptr;
    UINT_PTR data = 0;
};

struct MenuRecord
{
    bool popup = false;
    DWORD style = 0;
    std::vector<MenuItem> items;
};

// A copy of the menu's items and style, taken under the layer lock; false for a bad
// handle.
bool SnapshotMenu(HMENU menu, MenuRecord& out);

// The two columns of an item's text: the label before the first tab, with "&&" shown
// as "&" and a lone "&" (a mnemonic mark) dropped, and the shortcut after it.
struct MenuLabel
{
    std::string label;
    std::string shortcut;
};
MenuLabel SplitMenuText(const std::string& text);

} // namespace Orvel::WinUi::Detail
