/*
 * Tracks a group of buttons and which of them is the default. Each registration pairs a button
 * with a command listening for its focus changes, and the button points back to this manager. That
 * back pointer is cleared once the button is neither registered nor the default.
 */
#include "gui/core/application/DefaultButtonManager.h"

#include "core/threads/EventProvider.h"

#include <algorithm>

namespace Orvel::GUI
{

CDefaultButtonManager::~CDefaultButtonManager()
{
    // The default button keeps its back pointer through this call, so it is released separately
    // below.
    RemoveAllButtons();
    IButton* remembered = m_defaultButton;
    m_defaultButton = nullptr;
    if (remembered != nullptr)
        remembered->SetDefaultButtonManager(nullptr);
}

bool CDefaultButtonManager::IsRegistered(const IButton* button) const
{
    return std::any_of(m_buttons.begin(), m_buttons.end(),
                       [&](const SEntry& entry) { return entry.button == button; });
}

void CDefaultButtonManager::LetGoIfUnheld(IButton* button)
{
    if (button != nullptr && button != m_defaultButton && !IsRegistered(button))
        button->SetDefaultButtonManager(nullptr);
}

void CDefaultButtonManager::AddButton(IButton* button)
{
    if (button == nullptr)
        return;
    button->SetDefaultButtonManager(this);
    // Adding a button twice makes two entries, each with its own listener.
    auto* command = new CButtonFocusCommand(*this, button);
    button->GetFocusChangedEvent().AddListener(command);
    m_buttons.push_back({button, command});
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    IButton* previous = m_defaultButton;
    if (button != nullptr)
    {
        if (!IsRegistered(button))
            AddButton(button);
        // The old default is cleared before the new one is set, so choosing the same button again
        // leaves it the default.
        if (previous != nullptr)
            previous->SetDefault(false);
        button->SetDefault(true);
    }
    m_defaultButton = button;
    // LetGoIfUnheld compares with m_defaultButton, so the field must already hold the new button.
    if (previous != button)
        LetGoIfUnheld(previous);
}

void CDefaultButtonManager::RemoveAllButtons()
{
    std::vector<SEntry> entries;
    // Emptying the member list first makes IsRegistered answer false in the second loop, so the
    // buttons can be let go.
    entries.swap(m_buttons);
    for (SEntry& entry : entries)
        entry.button->GetFocusChangedEvent().RemoveListener(entry.focusCommand, true);
    for (SEntry& entry : entries)
        LetGoIfUnheld(entry.button);
}

void CDefaultButtonManager::RemoveButton(IButton* button)
{
    if (button == nullptr)
        return;
    // Moves every entry of this button to the end, duplicates included, and keeps the others in
    // order.
    auto unheld = std::stable_partition(m_buttons.begin(), m_buttons.end(),
                                        [&](const SEntry& entry) { return entry.button != button; });
    for (auto entry = unheld; entry != m_buttons.end(); ++entry)
        button->GetFocusChangedEvent().RemoveListener(entry->focusCommand, true);
    m_buttons.erase(unheld, m_buttons.end());
    if (m_defaultButton == button)
        m_defaultButton = nullptr;
    button->SetDefaultButtonManager(nullptr);
}

} // namespace Orvel::GUI
