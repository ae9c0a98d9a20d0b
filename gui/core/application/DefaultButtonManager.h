#pragma once

// One default push button per window: the manager follows the focus of its registered
// buttons and gives the default look to the button that last received a focus change.
// Each button knows the manager that holds it and leaves it when destroyed, so that a
// skin rebuilt inside a living window leaves no pointer to a destroyed button behind.
// GUI thread only.

#include "core/base/Command.h"
#include "gui/win32/messages/WindowInterfaces.h"

#include <memory>
#include <vector>

namespace Orvel::GUI
{

class CDefaultButtonManager;

// A push button as the manager sees it: an object with a focus-changed event that can
// take the default look and be clicked.
class IButton : public virtual IObject
{
public:
    // Sets or clears the default look (BS_DEFPUSHBUTTON).
    virtual void SetDefault(bool on) = 0;
    // Clicks the button as the user would.
    virtual void Click() = 0;
    // The manager that holds the button now (registered, or remembered as its default),
    // null when none does. The button calls CDefaultButtonManager::RemoveButton on it
    // when destroyed.
    virtual void SetDefaultButtonManager(CDefaultButtonManager* manager) = 0;
};

class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    // Removes every focus command from its button first.
    ~CDefaultButtonManager();
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    // Follows the button's focus changes; a button may be added more than once. A button
    // held by another manager leaves that one first.
    void AddButton(IButton* button);
    // Moves the default look to the button (registering it when new); null forgets the
    // default without changing any button's look.
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return m_defaultButton; }
    // Stops following every button; the default stays remembered (until it is destroyed).
    void RemoveAllButtons();
    // Stops following the button and forgets it as the default, without changing its
    // look: what a button does when it is destroyed.
    void RemoveButton(IButton* button);

private:
    bool IsRegistered(const IButton* button) const;
    // Tells the button that this manager no longer holds it, once that is so.
    void LetGoIfUnheld(IButton* button);

    class CButtonFocusCommand : public Core::ICommand
    {
    public:
        CButtonFocusCommand(CDefaultButtonManager& manager, IButton* button) : m_manager(manager), m_button(button)
        {
        }
        void Execute() override { m_manager.SetDefaultButton(m_button); }

    private:
        CDefaultButtonManager& m_manager;
        IButton* m_button;
    };

    struct SEntry
    {
        IButton* button;
        Core::ICommand* focusCommand; // owned
    };

    IButton* m_defaultButton = nullptr;
    std::vector<SEntry> m_buttons;
};

} // namespace Orvel::GUI
