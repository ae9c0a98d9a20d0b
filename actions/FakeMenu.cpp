/*
 * Records menu items instead of showing them, so that they can be put into another menu each time
 * it is rebuilt. The Add calls append records, and ReplayInto adds these to a target and notes
 * where each one landed. Later check and enable changes go to the record and on to that place.
 * Whoever empties the target must call ForgetTargets, since the noted positions mean nothing after
 * that.
 */
#include "actions/FakeMenu.h"

#include "datamodel/capture/links/Action.h"

namespace Orvel::AppEngine
{

CFakeMenu::~CFakeMenu()
{
    RemoveAllItems(true);
}

// The position handed out is the list index; it stays valid because records are only appended or
// removed all together.
int CFakeMenu::Append(std::unique_ptr<SRecord> record)
{
    m_records.push_back(std::move(record));
    return static_cast<int>(m_records.size()) - 1;
}

int CFakeMenu::AddTextItem(const char* text, const char* shortcutText)
{
    auto record = std::make_unique<SRecord>(EKind::kItem, nullptr, nullptr, false);
    record->label = text != nullptr ? text : "";
    record->shortcut = shortcutText != nullptr ? shortcutText : "";
    return Append(std::move(record));
}

int CFakeMenu::AddActionItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcutKey)
{
    auto record = std::make_unique<SRecord>(EKind::kItem, nullptr, action, owned);
    record->shortcut = shortcutKey != nullptr ? shortcutKey : "";
    return Append(std::move(record));
}

int CFakeMenu::AddSeparator()
{
    return Append(std::make_unique<SRecord>(EKind::kSeparator, nullptr, nullptr, false));
}

int CFakeMenu::AddSubMenu(GUI::IMenu* subMenu, bool owned)
{
    return Append(std::make_unique<SRecord>(EKind::kSubMenu, subMenu, nullptr, owned));
}

// A recursive call also empties sub-menus that the records do not own. The records themselves go
// when the local list ends, after their sub-menus were emptied.
void CFakeMenu::RemoveAllItems(bool recursive)
{
    // Taken out first: a sub-menu's own removal must not meet a half-emptied list.
    std::vector<std::unique_ptr<SRecord>> records = std::move(m_records);
    m_records.clear();
    for (const std::unique_ptr<SRecord>& record : records)
        if (recursive && record->kind == EKind::kSubMenu && record->subMenu.GetObject() != nullptr)
            record->subMenu.GetObject()->RemoveAllItems(true);
}

void CFakeMenu::DisconnectItems(bool recursive)
{
    // Nothing is done for the items of this level; the call only matters for sub-menus, which it
    // reaches when it is recursive.
    if (!recursive)
        return;
    for (const std::unique_ptr<SRecord>& record : m_records)
        if (record->kind == EKind::kSubMenu && record->subMenu.GetObject() != nullptr)
            record->subMenu.GetObject()->DisconnectItems(true);
}

bool CFakeMenu::SetItemChecked(int position, bool on)
{
    if (position < 0 || position >= GetItemCount())
        return false;
    SRecord& record = *m_records[static_cast<std::size_t>(position)];
    // Kept in the record even when a target shows the item, because the next replay restores the
    // state from here.
    record.checked = on;
    if (record.target != nullptr && record.targetPosition >= 0)
        record.target->SetItemChecked(record.targetPosition, on);
    return true;
}

bool CFakeMenu::EnableItem(int position, bool enabled)
{
    if (position < 0 || position >= GetItemCount())
        return false;
    SRecord& record = *m_records[static_cast<std::size_t>(position)];
    record.enabled = enabled;
    if (record.target != nullptr && record.targetPosition >= 0)
        record.target->EnableItem(record.targetPosition, enabled);
    return true;
}

void CFakeMenu::ReplayInto(GUI::IMenu* target)
{
    for (const std::unique_ptr<SRecord>& record : m_records)
    {
        // Stays -1 without a target or for a sub-menu record that holds no menu.
        int position = -1;
        if (target != nullptr)
        {
            switch (record->kind)
            {
            case EKind::kSubMenu:
                // Passed as not owned, like the actions below: the same object is replayed at the
                // next rebuild, so the target must not delete it.
                if (record->subMenu.GetObject() != nullptr)
                    position = target->AddSubMenu(record->subMenu.GetObject(), false);
                break;
            case EKind::kSeparator:
                position = target->AddSeparator();
                break;
            case EKind::kItem:
                position =
                    record->action.GetObject() != nullptr
                        ? target->AddActionItem(record->action.GetObject(), false, record->shortcut.c_str())
                        : target->AddTextItem(record->label.c_str(), record->shortcut.c_str());
                break;
            }
        }
        if (position >= 0)
        {
            // Only a checked or disabled state is passed on; a new item is taken to be unchecked
            // and enabled.
            if (record->checked)
                target->SetItemChecked(position, true);
            if (!record->enabled)
                target->EnableItem(position, false);
        }
        // Set as a pair, so an item that could not be added forwards nothing. If the target
        // already holds 8 entries, record 1 may land at 9, and later changes to 1 go there.
        record->target = position >= 0 ? target : nullptr;
        record->targetPosition = position;
    }
}

void CFakeMenu::ForgetTargets()
{
    for (const std::unique_ptr<SRecord>& record : m_records)
    {
        record->target = nullptr;
        record->targetPosition = -1;
    }
}

} // namespace Orvel::AppEngine
