#pragma once

// The menu records shared by the item functions and the pop-up tracking.

#include "platform/winui/api/winui.h"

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
// as "&" and a lone "&" dropped, and the shortcut after it. The character after the
// first lone "&" is the item's mnemonic: drawn underlined, and the key that picks the
// item (Alt+key in the menu bar, the key alone in an open menu).
struct MenuLabel
{
    std::string label;
    std::string shortcut;
    char32_t mnemonic = 0;         // folded with FoldMnemonic; 0 for none
    std::size_t mnemonicStart = 0; // the underlined character's bytes in `label`
    std::size_t mnemonicLength = 0;
};
MenuLabel SplitMenuText(const std::string& text);
// Case folding for matching keys to mnemonics: ASCII and Latin-1 letters in lower case.
char32_t FoldMnemonic(char32_t character);
// The item whose mnemonic is `character` (folded), from the one after `after` round to
// it, skipping separators and greyed items; -1 for none. `several` tells whether more
// than one item has it (a key then moves between them and picks none).
int FindMnemonicItem(const MenuRecord& record, char32_t character, int after, bool* several);

// The menu bar: each item's span along the bar (pixels from its left edge).
struct MenuBarSpan
{
    int left;
    int width;
};
std::vector<MenuBarSpan> MenuBarSpans(HMENU menu);
// The item at x in the bar window's client pixels, -1 for none.
int MenuBarItemAt(HWND bar, int x);
// The window that draws the top-level's bar, null without one.
HWND MenuBarOf(HWND topLevel);
// Makes, places, shows, hides or removes the bar window as the top-level's menu, place
// and visibility say; nothing for windows without a menu or bar.
void SyncMenuBar(HWND topLevel);
// The bar item the running menu loop shows as open, -1 when the bar is not tracked.
int MenuBarHotItem(HWND bar);
// Runs the bar modally from its item `index` (from the keyboard: the first item of its
// menu is selected); a choice is posted to the top-level as TrackPopupMenu posts it.
// With `chooseItemWithoutMenu` an item that opens no menu is chosen at once (its
// mnemonic was typed).
void TrackMenuBar(HWND topLevel, int index, bool fromKeyboard, bool chooseItemWithoutMenu = false);
// `window` lost the mouse capture to `newCapture` (WM_CAPTURECHANGED): when it is what
// the running menu loop holds the capture with (the first popup, a tracked bar), the
// menu closes without a choice, also when the loop is waiting for a message.
void MenuLoopCaptureChanged(HWND window, HWND newCapture);

} // namespace Orvel::WinUi::Detail
