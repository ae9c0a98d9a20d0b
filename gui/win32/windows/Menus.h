#pragma once

// Menus over the windowing layer's native menus: menu-bar menus (CMenu) and pop-up
// menus tracked at a screen point (CPopupMenu). Items are appended and only ever
// removed all together, so an item's position stays fixed for its life. A choice
// arrives by position (MNS_NOTIFYBYPOS) and is told to the item's menu and, through
// the sub-menu links, to every menu above it. GUI thread only.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "core/base/Ownership.h"
#include "gui/core/application/Menu.h"

#include <cstdint>
#include <string>

namespace Orvel::GUI
{

class IWindow;
class IWidget;

class CMenuBase : public virtual IMenu
{
public:
    // Marks an item record of these menus; a record is also looked up among the live
    // ones before its tag is read, since another menu's item data may be any value.
    static constexpr std::uint32_t kItemTag = 0x49746D44;

    explicit CMenuBase(const char* title);
    // Destroys the item records from the last to the first, then the native menu.
    ~CMenuBase() override;
    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;

    const char* GetTitle() override { return m_title.c_str(); }
    int AddTextItem(const char* text, const char* shortcutText) override;
    int AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcutKey) override;
    int AddSeparator() override;
    int AddSubMenu(IMenu* subMenu, bool owned) override;
    void RemoveAllItems(bool recursive) override;
    void DisconnectItems(bool recursive) override;
    int GetItemCount() override;
    bool SetItemChecked(int position, bool on) override;
    bool EnableItem(int position, bool enabled) override;
    Core::IEventProvider& GetItemChosenEvent() override { return m_itemChosenEvent; }
    WinUi::HMENU GetHandle() override { return m_handle; }

    // A WM_MENUCOMMAND for an item of one of these menus: runs the item's action,
    // fires the item-chosen events up the menu chain and answers the position; -1 for
    // any other message or item (the caller dispatches those).
    static int HandleMenuCommand(const WinUi::MSG& message);

protected:
    // Makes the native menu with MNS_NOTIFYBYPOS.
    void CreateNativeMenu(bool popup);

private:
    class CItemData;

    void NotifyItemChosen() { m_itemChosenEvent.Notify(); }
    int InsertItem(const std::string& text, bool hasText, CItemData* record, WinUi::HMENU subMenu,
                   bool separator, bool withBitmap);
    static CItemData* RecordOf(WinUi::HMENU menu, int position);

    Core::CEventProvider m_itemChosenEvent;
    WinUi::HMENU m_handle = nullptr;
    std::string m_title;
    Core::TCommand<CMenuBase> m_notifyCommand{this, &CMenuBase::NotifyItemChosen};
};

class CMenu : public CMenuBase, public virtual IMenu
{
public:
    explicit CMenu(const char* title);
};

class CPopupMenu : public CMenuBase, public virtual IMenu
{
public:
    CPopupMenu();

    // Runs the menu at the logical screen point for the owner window; the chosen
    // item's position, or -1 when the menu was dismissed.
    virtual int Track(WinUi::HWND owner, const Core::C2DPoint& screenPosition);
    virtual int TrackForOwner(IWidget& owner, const Core::C2DPoint& screenPosition);
    int TrackForOwner(IWindow& owner, const Core::C2DPoint& screenPosition);
};

} // namespace Orvel::GUI
