#pragma once

// The objects of a skin's pop-up and file menus (MenuElements.cpp builds them
// from POPUP_MENU, MENU_ITEM, MENU_SEPARATOR and FILE_SELECT_MENU).
//
// CPopupMenuWidget: a native pop-up menu that the skin's open list attaches
// to an owner (a light container, a native widget or a window); Popup shows it
// at the pointer over that owner's native window, as one gesture of the skin:
// the chosen item runs inside it.
//
// CSkinUIElementsHandler::CMenuItemConnect: one menu item, added when the
// skin's objects are linked, when the action and parameter it names exist.
// The link queue deletes a command once it has run, while the items nested in
// it run later and the menu stack still points at it during the parse; so
// what they share (the submenu, whether it has sub-items) is a SMenuItemNode
// that the skin model owns.
//
// CMenuItemCheckListener: keeps an item's check mark equal to whether a
// parameter's value differs from 0 (NaN counts as 0), until disconnected.
//
// GUI thread only.

#include <memory>
#include <string>

#include "core/Command.h"
#include "core/Ownership.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/WidgetInterfaces.h"
#include "gui/win32/Menus.h"
#include "skinui/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

class CPopupMenuWidget : public virtual GUI::IChildCreate, public virtual Core::IDisconnect
{
public:
    CPopupMenuWidget() = default;
    CPopupMenuWidget(const CPopupMenuWidget&) = delete;
    CPopupMenuWidget& operator=(const CPopupMenuWidget&) = delete;

    // Each records its owner and forgets the owners of the two other kinds;
    // nothing native is made and the answer is always true.
    bool CreateInHost(GUI::IWindow& host) override;
    bool Create(const GUI::IWidget& parent) override;
    bool CreateInLightWidget(GUI::IWidgetBase& lightParent) override;

    // Shows the menu at the pointer over the owner's native window (a light
    // container's host widget) while the capture is held; nothing without an
    // owner or a native window. The chosen item's action runs before it returns.
    void Popup();
    // Lets go of the items' actions.
    void Disconnect() override { m_menu.DisconnectItems(true); }

    GUI::CPopupMenu& GetMenu() { return m_menu; }
    DataModel::CCapture& GetCapture() { return m_capture; }
    GUI::IWindow* GetParentWindow() const { return m_parentWindow; }
    GUI::IWidget* GetParentWidget() const { return m_parentWidget; }
    GUI::IWidgetBase* GetParentLightWidget() const { return m_parentLightWidget; }

private:
    GUI::CPopupMenu m_menu;
    DataModel::CCapture m_capture;
    GUI::IWindow* m_parentWindow = nullptr;
    GUI::IWidget* m_parentWidget = nullptr;
    GUI::IWidgetBase* m_parentLightWidget = nullptr;
};

class CMenuItemCheckListener : public virtual Core::ICommand, public virtual Core::IDisconnect
{
public:
    // Neither is owned; listens to the parameter at once and sets the mark.
    CMenuItemCheckListener(DataModel::Objects::IConstCaptureParam* param, GUI::IMenu* menu, int position);
    CMenuItemCheckListener(const CMenuItemCheckListener&) = delete;
    CMenuItemCheckListener& operator=(const CMenuItemCheckListener&) = delete;
    ~CMenuItemCheckListener() override { Disconnect(); }

    void Execute() override;
    // Stops listening and forgets the parameter and the menu.
    void Disconnect() override;

private:
    DataModel::Objects::IConstCaptureParam* m_param;
    GUI::IMenu* m_menu;
    const int m_position;
};

// What a menu item shares with the items inside it.
struct SMenuItemNode
{
    bool hasSubItems = false;
    // The menu its children go into: made when the item runs, or given in
    // advance (a file menu's); `ownedSubMenu` holds it until a menu takes it.
    GUI::IMenu* subMenu = nullptr;
    std::unique_ptr<GUI::IMenu> ownedSubMenu;
};

class CSkinUIElementsHandler::CMenuItemConnect : public virtual Core::TIReturnCommand<bool>
{
public:
    // The item goes into the parent's submenu when there is a parent node, else
    // into the popup menu; with neither it adds nothing. Nothing is owned: the
    // nodes and the menu belong to the skin model.
    CMenuItemConnect(GUI::IMenu* popupMenu, SMenuItemNode* parent, SMenuItemNode* node,
                     CSkinModelFactory* factory);

    // "name", "action_id" and "checked_param_id".
    void ReadAttributes(const Core::IConstNamedAttributes& attributes);
    void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    void SetSeparator(bool separator) { m_separator = separator; }
    SMenuItemNode* GetNode() const { return m_node; }

    bool Execute() override;

private:
    std::string m_name;
    std::string m_actionId;
    std::string m_checkedParamId;
    bool m_separator = false;
    GUI::IMenu* const m_popupMenu;
    SMenuItemNode* const m_parent;
    SMenuItemNode* const m_node;
    CSkinModelFactory* const m_factory;
};

} // namespace Orvel::AppEngine
