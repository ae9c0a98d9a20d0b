#pragma once

// Menus of the windowing layer: handles, the menu bar and menu items, and tracked
// pop-up menus. Included by winui.h; include winui.h.

#include "platform/winui/api/winui.h"

namespace Orvel::WinUi
{

// Menus (the handle and the window's menu bar; items belong to the menu layer).
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// The menu bar takes 20 px of the window: the client area shrinks by that much.
// A top-level's menu bar is drawn over the strip above its client area: a press on an
// item, F10 or a lone Alt (through DefWindowProc) opens its menus; the arrow keys move
// between them.
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
// Draws the bar again after its items changed.
BOOL DrawMenuBar(HWND window);

// Menu items. Texts are UTF-16; "\t" starts the right-aligned shortcut column and
// "&&" shows one "&" (a single "&" marks a mnemonic and is not drawn).
constexpr UINT MIIM_STATE = 0x001;
constexpr UINT MIIM_ID = 0x002;
constexpr UINT MIIM_SUBMENU = 0x004;
constexpr UINT MIIM_DATA = 0x020;
constexpr UINT MIIM_STRING = 0x040;
constexpr UINT MIIM_BITMAP = 0x080;
constexpr UINT MIIM_FTYPE = 0x100;
constexpr UINT MFT_STRING = 0x000;
constexpr UINT MFT_SEPARATOR = 0x800;
constexpr UINT MFS_GRAYED = 0x003;
constexpr UINT MFS_CHECKED = 0x008;
constexpr UINT MF_BYCOMMAND = 0x000;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr DWORD MIM_STYLE = 0x10;
constexpr DWORD MNS_NOTIFYBYPOS = 0x08000000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

struct MENUINFO
{
    DWORD cbSize = 0;
    DWORD fMask = 0;
    DWORD dwStyle = 0;
};

struct MENUITEMINFOW
{
    UINT cbSize = 0;
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpItem = nullptr;
    UINT_PTR dwItemData = 0;
    // In: the text. Out (MIIM_STRING): filled up to cch units with a NUL; cch gets the
    // text's length. A null buffer asks only for the length.
    char16_t* dwTypeData = nullptr;
    UINT cch = 0;
};

BOOL SetMenuInfo(HMENU menu, const MENUINFO* info);
BOOL GetMenuInfo(HMENU menu, MENUINFO* info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// Takes the item out; its sub-menu is detached, not destroyed.
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
// -1 for a bad handle.
int GetMenuItemCount(HMENU menu);
// Runs the menu modally at the screen point (its top-left corner there): arrow keys,
// Enter and Escape, hover opens sub-menus, a click outside dismisses. A choice posts
// WM_MENUCOMMAND (position, the HMENU holding the item) to the owner when the menu has
// MNS_NOTIFYBYPOS, else WM_COMMAND with the item's id; with TPM_RETURNCMD nothing is
// posted and the id (0 when dismissed) is the result.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// Ends the calling thread's open menu (a tracked popup or the menu bar's) at once: its
// windows close and the tracking returns without a choice once control is back in its
// loop. FALSE when no menu is open. Message boxes and dialogs call it as they open.
BOOL EndMenu();

} // namespace Orvel::WinUi
