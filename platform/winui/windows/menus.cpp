// Menu handles and their items. An item is found by position or by id (searching
// sub-menus too, as the command id form does).

#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/menus_internal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// The layer lock must be held, and the record is only good while it stays held, since DestroyMenu
// deletes it under that lock. Null for a stale handle or one of another kind.
MenuRecord* FindMenu(HMENU menu)
{
    return static_cast<MenuRecord*>(LookupHandle(reinterpret_cast<std::uintptr_t>(menu), EHandleKind::Menu));
}

// By position only the menu itself is looked at. By id the search goes depth first: a sub-menu's
// items are tried before the items that follow it. The result points into the holder's `items`, so
// inserting or erasing there invalidates it. `holder` is set only when an item is found.
MenuItem* FindItem(HMENU menu, UINT item, bool byPosition, MenuRecord** holder = nullptr)
{
    MenuRecord* record = FindMenu(menu);
    if (record == nullptr)
        return nullptr;
    if (byPosition)
    {
        if (item >= record->items.size())
            return nullptr;
        if (holder != nullptr)
            *holder = record;
        return &record->items[item];
    }
    for (MenuItem& candidate : record->items)
    {
        // An item that opens a sub-menu is never matched by its own id; its sub-menu is searched
        // instead. Such an item can be reached by position.
        if (candidate.type != MFT_SEPARATOR && candidate.id == item && candidate.subMenu == nullptr)
        {
            if (holder != nullptr)
                *holder = record;
            return &candidate;
        }
        if (candidate.subMenu != nullptr && candidate.subMenu != menu)
            if (MenuItem* found = FindItem(candidate.subMenu, item, false, holder))
                return found;
    }
    return nullptr;
}

// Fields whose mask bit is clear keep their value, which lets one routine serve both a new item
// and a partial change. The sub-menu handle is stored unchecked, so both callers validate it.
void WriteItem(MenuItem& item, const MENUITEMINFOW& info)
{
    if (info.fMask & MIIM_FTYPE)
        item.type = info.fType;
    if (info.fMask & MIIM_STATE)
        item.state = info.fState;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        item.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    // The text is read up to its terminator; `cch` is not consulted. A null pointer clears the
    // text.
    if (info.fMask & MIIM_STRING)
        item.text = info.dwTypeData != nullptr ? Utf16ToUtf8(info.dwTypeData) : std::string();
}

} // namespace

namespace Detail
{

bool SnapshotMenu(HMENU menu, MenuRecord& out)
{
    LayerGuard layer(LayerLock());
    MenuRecord* record = FindMenu(menu);
    if (record == nullptr)
        return false;
    // Sub-menus are copied as handles, not as records, so a caller needs another snapshot to see
    // inside one, and that can fail if the sub-menu has been destroyed since.
    out = *record;
    return true;
}

MenuLabel SplitMenuText(const std::string& text)
{
    MenuLabel result;
    std::size_t tab = text.find('\t');
    // Without a tab `tab` is npos, and the label is the whole text.
    std::string_view label = std::string_view(text).substr(0, tab);
    for (std::size_t i = 0; i < label.size(); ++i)
    {
        if (label[i] != '&')
        {
            result.label += label[i];
            continue;
        }
        if (i + 1 < label.size() && label[i + 1] == '&')
        {
            result.label += label[++i];
            continue;
        }
        // A second lone mark, or one that ends the label, is dropped without changing the
        // mnemonic.
        if (result.mnemonic != 0 || i + 1 >= label.size())
            continue;
        // The whole UTF-8 sequence after the mark is the mnemonic.
        auto lead = static_cast<unsigned char>(label[i + 1]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut short by the label's end must not reach past it.
        length = std::min(length, label.size() - (i + 1));
        std::u16string unit = Utf8ToUtf16(std::string(label.substr(i + 1, length)).c_str());
        if (!unit.empty())
        {
            result.mnemonic = FoldMnemonic(char32_t(unit[0]));
            // The marked character is appended by the next pass, so the label's present size is
            // its offset. "A&&B &C" gives the label "A&B C", mnemonic 'c', start 4, length 1.
            result.mnemonicStart = result.label.size();
            result.mnemonicLength = length;
        }
    }
    if (tab != std::string::npos)
        result.shortcut = text.substr(tab + 1);
    return result;
}

// Other characters come back unchanged, small letters included, so folding twice gives the same
// result as folding once.
char32_t FoldMnemonic(char32_t character)
{
    if (character >= U'A' && character <= U'Z')
        return character + 32;
    // Latin-1 capitals (not the multiplication sign) have their small letter 32 above.
    if (character >= 0xC0 && character <= 0xDE && character != 0xD7)
        return character + 32;
    return character;
}

int FindMnemonicItem(const MenuRecord& record, char32_t character, int after, bool* several)
{
    const int count = int(record.items.size());
    int found = -1;
    int matches = 0;
    character = FoldMnemonic(character);
    // Items without a mnemonic carry 0, so a zero character must not be searched for. Counting
    // steps up to `count` makes the item at `after` the last one tried.
    for (int step = 1; character != 0 && step <= count; ++step)
    {
        // The second modulo keeps the index from going negative. With 4 items, `after` 2 visits 3,
        // 0, 1, 2, and `after` -1 starts at 0.
        int index = ((after + step) % count + count) % count;
        const MenuItem& item = record.items[std::size_t(index)];
        if ((item.type & MFT_SEPARATOR) != 0 || (item.state & MFS_GRAYED) != 0)
            continue;
        if (SplitMenuText(item.text).mnemonic != character)
            continue;
        if (found < 0)
            found = index;
        // The scan goes on past the first match because `several` needs to know about a second
        // one.
        ++matches;
    }
    if (several != nullptr)
        *several = matches > 1;
    return found;
}

} // namespace Detail

HMENU CreateMenu()
{
    // The record is owned through its handle from here on; DestroyMenu deletes it.
    return reinterpret_cast<HMENU>(AddHandle(EHandleKind::Menu, new MenuRecord()));
}

HMENU CreatePopupMenu()
{
    auto* record = new MenuRecord();
    record->popup = true;
    return reinterpret_cast<HMENU>(AddHandle(EHandleKind::Menu, record));
}

BOOL DestroyMenu(HMENU menu)
{
    LayerGuard layer(LayerLock());
    MenuRecord* record = FindMenu(menu);
    if (record == nullptr)
        return FALSE;
    // Top-level windows showing this menu let go of it first, so none keeps a dead handle.
    for (void* object : ListHandles(EHandleKind::Window))
        if (auto* w = static_cast<Window*>(object); w->menu == menu && (w->style & WS_CHILD) == 0)
            w->menu = nullptr;
    RemoveHandle(reinterpret_cast<std::uintptr_t>(menu));
    delete record;
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    LayerGuard layer(LayerLock());
    return FindMenu(menu) != nullptr ? TRUE : FALSE;
}

BOOL SetMenuInfo(HMENU menu, const MENUINFO* info)
{
    LayerGuard layer(LayerLock());
    MenuRecord* record = FindMenu(menu);
    if (record == nullptr || info == nullptr)
        return FALSE;
    if (info->fMask & MIM_STYLE)
        record->style = info->dwStyle;
    return TRUE;
}

BOOL GetMenuInfo(HMENU menu, MENUINFO* info)
{
    LayerGuard layer(LayerLock());
    MenuRecord* record = FindMenu(menu);
    if (record == nullptr || info == nullptr)
        return FALSE;
    // The style is the only field handled; other mask bits are ignored and the call still
    // succeeds.
    if (info->fMask & MIM_STYLE)
        info->dwStyle = record->style;
    return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    LayerGuard layer(LayerLock());
    MenuRecord* record = FindMenu(menu);
    if (record == nullptr || info == nullptr)
        return FALSE;
    auto at = record->items.size();
    // A position past the end appends: 0xFFFFFFFF in a menu of 3 items becomes 3.
    if (byPosition)
        at = std::min<std::size_t>(item, at);
    else
    {
        // Unlike FindItem, this looks at this menu's own items only, and separators and sub-menu
        // items match too. With no match, `found` is the end and the item is appended.
        auto found = std::find_if(record->items.begin(), record->items.end(),
                                  [&](const MenuItem& candidate) { return candidate.id == item; });
        at = std::size_t(found - record->items.begin());
    }
    MenuItem created;
    WriteItem(created, *info);
    // Checked on the local item, so a bad sub-menu handle leaves the menu untouched.
    if (created.subMenu != nullptr && FindMenu(created.subMenu) == nullptr)
        return FALSE;
    record->items.insert(record->items.begin() + std::ptrdiff_t(at), std::move(created));
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    LayerGuard layer(LayerLock());
    MenuItem* found = FindItem(menu, item, byPosition != FALSE);
    if (found == nullptr || info == nullptr)
        return FALSE;
    if (info->fMask & MIIM_FTYPE)
        info->fType = found->type;
    if (info->fMask & MIIM_STATE)
        info->fState = found->state;
    if (info->fMask & MIIM_ID)
        info->wID = found->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = found->subMenu;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = found->data;
    if (info->fMask & MIIM_STRING)
    {
        std::u16string text = Utf8ToUtf16(found->text.c_str());
        if (info->dwTypeData != nullptr && info->cch > 0)
        {
            // `cch` counts the terminator on the way in: with 5, "Options" is cut to "Opti".
            std::size_t copied = std::min<std::size_t>(text.size(), info->cch - 1);
            std::memcpy(info->dwTypeData, text.data(), copied * sizeof(char16_t));
            info->dwTypeData[copied] = u'\0';
        }
        // On the way out it is the full length without the terminator, 7 for "Options", even when
        // the text was cut or no buffer was given. A caller can thus ask for the size first.
        info->cch = UINT(text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    LayerGuard layer(LayerLock());
    MenuItem* found = FindItem(menu, item, byPosition != FALSE);
    if (found == nullptr || info == nullptr)
        return FALSE;
    // Tested before anything is written, so a refused call changes no field. A null handle is
    // allowed and detaches the sub-menu.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu != nullptr && FindMenu(info->hSubMenu) == nullptr)
        return FALSE;
    WriteItem(*found, *info);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags)
{
    LayerGuard layer(LayerLock());
    MenuRecord* holder = nullptr;
    MenuItem* found = FindItem(menu, item, (flags & MF_BYPOSITION) != 0, &holder);
    if (found == nullptr)
        return FALSE;
    // By id the item may sit in a nested sub-menu, so it is erased from the holder, not from
    // `menu`. A sub-menu it opened is not destroyed.
    holder->items.erase(holder->items.begin() + (found - holder->items.data()));
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    LayerGuard layer(LayerLock());
    MenuRecord* record = FindMenu(menu);
    // -1 tells a bad handle from an empty menu, which gives 0.
    return record != nullptr ? int(record->items.size()) : -1;
}

} // namespace Orvel::WinUi
