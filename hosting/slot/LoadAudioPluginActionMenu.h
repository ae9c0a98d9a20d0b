#pragma once

// One run of the plug-in slot's context menu: the popup built from the slot's
// state and the fixed actions its items point to. Everything here lives for one
// Execute; the shared "Select" folder menu is only lent to the popup.

#include "gui/win32/windows/Menus.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "skin/factory/ActionWrappers.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::PluginHost
{

class CLoadAudioPluginAction::CContextMenu
{
public:
    using CFixedAction = AppEngine::TActionWrapper<CLoadAudioPluginAction>;

    explicit CContextMenu(CLoadAudioPluginAction& slot);
    CContextMenu(const CContextMenu&) = delete;
    CContextMenu& operator=(const CContextMenu&) = delete;
    // Gives the lent folder menu back before the popup goes.
    ~CContextMenu();

    GUI::CPopupMenu& GetPopup() { return *m_popup; }

    // The fixed action of a member command, made once per run with its caption.
    CFixedAction& Fixed(void (CLoadAudioPluginAction::*command)(), const char* caption);
    // Appends the slot's shared "Select" folder menu (not owned), bound to the slot
    // for this run; enabled when it lists anything.
    void LendFolderMenu(GUI::IMenu* menu);

private:
    CLoadAudioPluginAction& m_slot;
    std::vector<std::unique_ptr<CFixedAction>> m_fixed;
    bool m_folderLent = false;
    // Declared last: the popup and its items go before the actions they point to.
    std::unique_ptr<GUI::CPopupMenu> m_popup;
};

// Appends items to a menu, in group sub-menus of `groupSize` when it is above 0:
// a group is opened by the first item that does not fit the current one and is
// captioned with that item's caption and " ...".
class CSlotMenuGroups
{
public:
    CSlotMenuGroups(GUI::IMenu& menu, int groupSize) : m_menu(menu), m_groupSize(groupSize) {}
    // Adds the owned action; the answer is its position in the menu that got it.
    int Add(DataModel::Objects::IConstAction* action);
    // The group that received the last item (null without groups) and its position.
    GUI::IMenu* GetGroup() const { return m_group; }
    int GetGroupPosition() const { return m_groupPosition; }

private:
    GUI::IMenu& m_menu;
    const int m_groupSize;
    GUI::IMenu* m_group = nullptr;
    int m_groupPosition = -1;
    int m_inGroup = 0;
};

} // namespace Orvel::Audio::PluginHost
