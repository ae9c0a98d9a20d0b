#pragma once

// A menu without a native menu: it records the items added to it (commands,
// text items, separators, sub-menus) and replays them into a real menu, as
// often as that menu is rebuilt. The directory menu keeps a skin's own items
// this way. A check or enable change reaches the item last replayed too.

#include <memory>
#include <string>
#include <vector>

#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/links/Action.h"
#include "gui/core/application/Menu.h"

namespace Orvel::AppEngine
{

class CFakeMenu : public virtual GUI::IMenu
{
public:
    CFakeMenu() = default;
    CFakeMenu(const CFakeMenu&) = delete;
    CFakeMenu& operator=(const CFakeMenu&) = delete;
    // Empties owned sub-menus and deletes what it owns.
    ~CFakeMenu() override;

    const char* GetTitle() override { return nullptr; }
    // Each answers the record's position: the number of records before it.
    int AddTextItem(const char* text, const char* shortcutText) override;
    int AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcutKey) override;
    int AddSeparator() override;
    int AddSubMenu(GUI::IMenu* subMenu, bool owned) override;
    void RemoveAllItems(bool recursive) override;
    // Passes a recursive call on to the sub-menus; the records hold no listeners.
    void DisconnectItems(bool recursive) override;
    int GetItemCount() override { return static_cast<int>(m_records.size()); }
    // Stores the state and forwards it to the replayed item; false past the end.
    bool SetItemChecked(int position, bool on) override;
    bool EnableItem(int position, bool enabled) override;
    // Never fires.
    Core::IEventProvider& GetItemChosenEvent() override { return m_itemChosenEvent; }
    WinUi::HMENU GetHandle() override { return nullptr; }

    // Adds every record to `target` (null: nowhere) without giving ownership
    // away, with its checked and disabled states, and remembers where each went.
    void ReplayInto(GUI::IMenu* target);
    // Forgets where the records were replayed (the target was emptied).
    void ForgetTargets();

private:
    enum class EKind
    {
        kSubMenu,
        kSeparator,
        kItem,
    };
    struct SRecord
    {
        SRecord(EKind recordKind, GUI::IMenu* menu, DataModel::Objects::IConstAction* command, bool owned)
            : kind(recordKind), subMenu(menu, owned), action(command, owned)
        {
        }
        EKind kind;
        bool checked = false;
        bool enabled = true;
        Core::TOwnership<GUI::IMenu> subMenu;
        Core::TOwnership<DataModel::Objects::IConstAction> action;
        std::string label;
        std::string shortcut;
        GUI::IMenu* target = nullptr;
        int targetPosition = -1;
    };

    int Append(std::unique_ptr<SRecord> record);

    Core::CEventProvider m_itemChosenEvent;
    std::vector<std::unique_ptr<SRecord>> m_records;
};

} // namespace Orvel::AppEngine
