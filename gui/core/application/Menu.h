#pragma once

// The menu interface that the application object and the menus share, and the hooks
// through which the menu classes reach the application's message loop.

#include "platform/winui/api/winui.h"

namespace Orvel::Core
{
class IEventProvider;
}

namespace Orvel::DataModel::Objects
{
class IConstAction;
}

namespace Orvel::GUI
{

class IMenu
{
public:
    virtual const char* GetTitle() = 0;
    // Each Add answers the new item's position.
    virtual int AddTextItem(const char* text, const char* shortcutText) = 0;
    virtual int AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcutKey) = 0;
    virtual int AddSeparator() = 0;
    virtual int AddSubMenu(IMenu* subMenu, bool owned) = 0;
    virtual void RemoveAllItems(bool recursive) = 0;
    virtual void DisconnectItems(bool recursive) = 0;
    virtual int GetItemCount() = 0;
    virtual bool SetItemChecked(int position, bool on) = 0;
    virtual bool EnableItem(int position, bool enabled) = 0;
    virtual Core::IEventProvider& GetItemChosenEvent() = 0;
    virtual WinUi::HMENU GetHandle() = 0;
    virtual ~IMenu() = default;
};

// The menu classes install these when they are linked in: a maker of menu-bar menus
// with a title, and the handler of WM_MENUCOMMAND for a menu (answers -1 when the
// message should be dispatched as usual). Until then the application makes no menus
// and dispatches every WM_MENUCOMMAND.
using MenuBarFactory = IMenu* (*)(const char* title);
using MenuCommandHandler = int (*)(IMenu& menu, const WinUi::MSG& message);
void SetMenuClassHooks(MenuBarFactory factory, MenuCommandHandler handler);

} // namespace Orvel::GUI
