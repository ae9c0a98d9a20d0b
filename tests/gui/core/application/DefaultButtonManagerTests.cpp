/*
 * Checks how CDefaultButtonManager moves the default look between buttons and when it lets go of
 * them. The test buttons write each SetDefault call into one log shared by reference, so the order
 * across buttons can be compared, and they keep the manager pointer they were last given. Focus
 * fires the focus event, which the manager follows after AddButton or SetDefaultButton. The
 * buttons are declared before the manager, so the manager ends first and can still reach them.
 */
#include "gui/core/application/DefaultButtonManager.h"

#include "core/threads/EventProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
using Orvel::Core::C2DVector;
using Orvel::Core::CEventProvider;
using Orvel::Core::IEventProvider;

// A button that records its default look and fires its focus event on demand.
class CTestButton : public IButton
{
public:
    explicit CTestButton(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void SetDefault(bool on) override
    {
        isDefault = on;
        // An entry is the name with + or -: cancel losing the look and ok gaining it gives cancel-
        // and then ok+.
        m_log.push_back(m_name + (on ? "+" : "-"));
    }
    void Click() override {}
    void SetDefaultButtonManager(CDefaultButtonManager* holder) override { manager = holder; }
    // Fires the event alone; HasFocus stays false, so the manager has to react to the event and
    // not to the button's state.
    void Focus() { m_focus.Notify(); }
    bool isDefault = false;
    // Follows what the manager reports: its address while it holds the button, null once it has
    // let go.
    CDefaultButtonManager* manager = nullptr;

    IEventProvider& GetFocusChangedEvent() override { return m_focus; }
    bool IsEnabled() const override { return true; }
    IEventProvider& GetEnabledChangedEvent() const override { return m_unused; }
    void SetEnabled(bool) override {}
    C2DSize GetSize() const override { return {}; }
    IEventProvider& GetSizeChangedEvent() const override { return m_unused; }
    void SetSize(const C2DSize&) override {}
    Orvel::WinUi::HWND GetOwnerHandle() override { return nullptr; }
    void SetVisible(bool) override {}
    bool IsVisible() override { return true; }
    bool IsShown() override { return true; }
    IEventProvider& GetVisibilityChangedEvent() override { return m_unused; }
    void SetPosition(const C2DPoint&) override {}
    void MoveBy(const C2DVector&) override {}
    C2DPoint GetPosition() override { return {}; }
    void BringToFront() override {}
    bool IsTransparent() override { return false; }
    void SetFocus(bool) override {}
    bool HasFocus() override { return false; }
    void SetOpacity(float) override {}
    float GetOpacity() override { return 1.0f; }
    IEventProvider& GetOpacityChangedEvent() override { return m_unused; }
    Orvel::Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() override { std::abort(); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    CEventProvider m_focus;
    mutable CEventProvider m_unused;
};

TEST(DefaultButtonManagerTest, TheDefaultFollowsTheFocusOfItsButtons)
{
    std::vector<std::string> log;
    CTestButton ok(log, "ok"), cancel(log, "cancel");
    {
        CDefaultButtonManager manager;
        manager.AddButton(&ok);
        manager.SetDefaultButton(&cancel); // registered on the way
        EXPECT_EQ(manager.GetDefaultButton(), &cancel);
        ok.Focus();
        EXPECT_EQ(manager.GetDefaultButton(), &ok);
        // The previous default is cleared first, even when it is the same button.
        ok.Focus();
        // cancel+ comes from SetDefaultButton, cancel- and ok+ from the first Focus, ok- and ok+
        // from the second.
        EXPECT_EQ(log, (std::vector<std::string>{"cancel+", "cancel-", "ok+", "ok-", "ok+"}));
        EXPECT_TRUE(ok.isDefault);
        EXPECT_FALSE(cancel.isDefault);

        // Null forgets the default and changes no look.
        log.clear();
        manager.SetDefaultButton(nullptr);
        EXPECT_EQ(manager.GetDefaultButton(), nullptr);
        EXPECT_TRUE(log.empty());

        // After RemoveAllButtons focus changes are no longer followed.
        manager.SetDefaultButton(&cancel);
        manager.RemoveAllButtons();
        // RemoveAllButtons stops following the buttons but keeps the remembered default.
        EXPECT_EQ(manager.GetDefaultButton(), &cancel);
        log.clear();
        ok.Focus();
        EXPECT_TRUE(log.empty());
        // Registered again so that the manager ends with a button still followed, which its
        // destructor has to detach.
        manager.AddButton(&ok);
    }
    // The manager's end detached its focus commands: focusing runs nothing that is gone.
    ok.Focus();
    cancel.Focus();
    EXPECT_TRUE(log.empty());
}

TEST(DefaultButtonManagerTest, AButtonKnowsItsManagerWhileHeldAndLeavesItWithoutATrace)
{
    std::vector<std::string> log;
    CTestButton ok(log, "ok"), cancel(log, "cancel"), help(log, "help");
    CDefaultButtonManager manager;
    manager.AddButton(&ok);
    manager.AddButton(&ok); // twice: both entries go
    manager.SetDefaultButton(&cancel);
    manager.AddButton(&help);
    EXPECT_EQ(ok.manager, &manager);
    EXPECT_EQ(cancel.manager, &manager);

    // What a destroyed default does: the manager forgets it and no look changes.
    log.clear();
    manager.RemoveButton(&cancel);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    EXPECT_EQ(cancel.manager, nullptr);
    // Neither focus makes a removed button the default again, and no cancel- is logged for the
    // lost default.
    cancel.Focus();
    manager.RemoveButton(&ok);
    ok.Focus();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    // A button still registered is followed even while there is no default.
    help.Focus();
    EXPECT_EQ(manager.GetDefaultButton(), &help);

    // After RemoveAllButtons only the remembered default is still held, so that its end
    // still clears the pointer; a default replaced after that is let go.
    manager.AddButton(&ok);
    manager.RemoveAllButtons();
    EXPECT_EQ(help.manager, &manager);
    EXPECT_EQ(ok.manager, nullptr);
    // help was held only as the remembered default, so replacing it sets its manager to null.
    manager.SetDefaultButton(&ok);
    EXPECT_EQ(help.manager, nullptr);
    manager.RemoveButton(&ok);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    // Leaves ok as the remembered default, so the manager ends here while it still holds a button.
    manager.SetDefaultButton(&ok);
    manager.RemoveAllButtons();
}

TEST(DefaultButtonManagerTest, TheManagersEndLetsGoOfEveryButtonItHeld)
{
    std::vector<std::string> log;
    CTestButton ok(log, "ok"), cancel(log, "cancel");
    {
        CDefaultButtonManager manager;
        manager.AddButton(&ok);
        manager.SetDefaultButton(&cancel);
        // Lets go of ok at once, while cancel stays held as the default until the manager's
        // destructor runs.
        manager.RemoveAllButtons();
    }
    EXPECT_EQ(ok.manager, nullptr);
    EXPECT_EQ(cancel.manager, nullptr);
}

TEST(DefaultButtonManagerTest, ARemovedButtonIsNeitherFollowedNorTheDefault)
{
    std::vector<std::string> log;
    CTestButton ok(log, "ok"), cancel(log, "cancel");
    CDefaultButtonManager manager;
    manager.AddButton(&ok);
    manager.SetDefaultButton(&cancel);
    // One call undoes both roles, the followed button and the default.
    manager.RemoveButton(&cancel);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    log.clear();
    cancel.Focus();
    EXPECT_TRUE(log.empty()) << "the removed button's focus is not followed";
    ok.Focus();
    EXPECT_EQ(manager.GetDefaultButton(), &ok);
    // Removing another button keeps the default.
    manager.RemoveButton(&cancel);
    // ok stays the default although cancel, removed again here, was no longer registered.
    EXPECT_EQ(manager.GetDefaultButton(), &ok);
}

} // namespace
