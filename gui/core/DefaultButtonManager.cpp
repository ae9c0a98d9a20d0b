/*
 * Moves the default look between buttons as their focus changes. Each registration pairs a button
 * with its own command, which calls SetDefaultButton for that button when the focus event fires.
 * The same path serves direct calls, which register an unknown button first.
 */
#include "gui/core/DefaultButtonManager.h"

#include "core/EventProvider.h"

#include <algorithm>

namespace Orvel::GUI
{

CDefaultButtonManager::~CDefaultButtonManager()
{
    RemoveAllButtons();
}

void CDefaultButtonManager::AddButton(IButton* button)
{
    if (button == nullptr)
        return;
    auto* command = new CButtonFocusCommand(*this, button);
    button->GetFocusChangedEvent().AddListener(command);
    m_buttons.push_back({button, command});
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (button != nullptr)
    {
        bool known = std::any_of(m_buttons.begin(), m_buttons.end(),
                                 [&](const SEntry& entry) { return entry.button == button; });
        if (!known)
            AddButton(button);
        // Clearing comes before setting, so a button that is already the default ends up with the
        // look still on.
        if (m_defaultButton != nullptr)
            m_defaultButton->SetDefault(false);
        button->SetDefault(true);
    }
    m_defaultButton = button;
}

void CDefaultButtonManager::RemoveAllButtons()
{
    for (SEntry& entry : m_buttons)
        entry.button->GetFocusChangedEvent().RemoveListener(entry.focusCommand, true);
    m_buttons.clear();
}

void CDefaultButtonManager::RemoveButton(IButton* button)
{
    // Walks the whole list, since a button added twice has two entries and two commands.
    for (auto it = m_buttons.begin(); it != m_buttons.end();)
    {
        if (it->button == button)
        {
            button->GetFocusChangedEvent().RemoveListener(it->focusCommand, true);
            it = m_buttons.erase(it);
        }
        else
            ++it;
    }
    if (m_defaultButton == button)
        m_defaultButton = nullptr;
}

} // namespace Orvel::GUI
