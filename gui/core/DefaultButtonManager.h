#pragma once

// One default push button per window: the manager follows the focus of its registered
// buttons and gives the default look to the button that last received a focus change.
// GUI thread only.

#include "core/Command.h"
#include "gui/win32/WindowInterfaces.h"

#include <memory>
#include <vector>

namespace Orvel::GUI
{

// A push button as the manager sees it: an object with a focus-changed event that can
// take the default look and be clicked.
class IButton : public virtual IObject
{
public:
    // Sets or clears the default look (BS_DEFPUSHBUTTON).
    virtual void SetDefault(bool on) = 0;
    // Clicks the button as the user would.
    virtual void Click() = 0;
};

class CDefaultButtonManager
{
public:
    CDefaultButtonManager() = default;
    // Removes every focus command from its button first.
    ~CDefaultButtonManager();
    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    // Follows the button's focus changes; a button may be added more than once. The
    // button must stay alive until RemoveAllButtons or the manager's end.
    void AddButton(IButton* button);
    // Moves the default look to the button (registering it when new); null forgets the
    // default without changing any button's look.
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return m_defaultButton; }
    // Stops following every button; the default stays remembered.
    void RemoveAllButtons();
    // Forgets one button (before it dies); when it is the default, there is none.
    void RemoveButton(IButton* button);

private:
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
