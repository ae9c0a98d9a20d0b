#include "gui/core/events/KeyEventsManager.h"

#include "core/base/Command.h"
#include "gui/win32/messages/NativeEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;

class CKeyFilter : public IKeyEventFilter
{
public:
    explicit CKeyFilter(EKeyCode key) : m_key(key) {}
    bool IsKeyHandled(const IKeyEvent& event) const override
    {
        return const_cast<IKeyEvent&>(event).GetKey() == m_key;
    }

private:
    EKeyCode m_key;
};

class CKeyCounter : public Orvel::Core::TIArgCommand<const IKeyEvent&>
{
public:
    void Execute(const IKeyEvent&) override { ++count; }
    int count = 0;
};

struct SKey
{
    explicit SKey(unsigned virtualKey) : native(nullptr, WM_KEYDOWN, virtualKey, 1, 0), event(native) {}
    CWin32NativeEvent native;
    CWin32KeyEvent event;
};

TEST(KeyEventsManagerTest, ProvidersAreSharedPerFilterAndPrunedOnceUnheard)
{
    CKeyEventsManager manager;
    CKeyFilter enter(kKeyEnter);
    auto* first = manager.GetEvent(&enter);
    EXPECT_EQ(manager.GetEvent(&enter), first);
    CKeyCounter counter;
    first->AddListener(&counter);
    SKey key(VK_RETURN);
    EXPECT_TRUE(manager.IsKeyHandled(key.event));
    manager.Notify(key.event);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(manager.GetProviderCount(), 1u);

    // Once its last listener has gone the next key drops the provider.
    first->Disconnect(&counter);
    EXPECT_FALSE(manager.IsKeyHandled(key.event));
    EXPECT_EQ(manager.GetProviderCount(), 0u);
    auto* second = manager.GetEvent(&enter);
    second->AddListener(&counter);
    manager.Notify(key.event);
    EXPECT_EQ(counter.count, 2);
    second->Disconnect(&counter);
}

TEST(KeyEventsManagerTest, EveryAcceptingFilterFiresAndTheNullFilterTakesAll)
{
    CKeyEventsManager manager;
    CKeyFilter tabA(kKeyTab);
    CKeyFilter tabB(kKeyTab);
    CKeyFilter escape(kKeyEscape);
    CKeyCounter a, b, e, all;
    manager.GetEvent(&tabA)->AddListener(&a);
    manager.GetEvent(&tabB)->AddListener(&b);
    manager.GetEvent(&escape)->AddListener(&e);

    SKey tab(VK_TAB);
    SKey space(VK_SPACE);
    EXPECT_TRUE(manager.IsKeyHandled(tab.event));
    EXPECT_FALSE(manager.IsKeyHandled(space.event));
    manager.Notify(tab.event);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(e.count, 0);

    manager.GetEvent(nullptr)->AddListener(&all);
    EXPECT_TRUE(manager.IsKeyHandled(space.event));
    manager.Notify(space.event);
    EXPECT_EQ(all.count, 1);
    EXPECT_EQ(a.count, 1);
    for (auto [filter, listener] : {std::pair<const IKeyEventFilter*, CKeyCounter*>{&tabA, &a},
                                    {&tabB, &b},
                                    {&escape, &e},
                                    {nullptr, &all}})
        manager.GetEvent(filter)->Disconnect(listener);
}

// A listener that drops itself while it runs leaves the manager usable.
TEST(KeyEventsManagerTest, AListenerMayLeaveDuringTheNotification)
{
    CKeyEventsManager manager;
    struct CLeaver : Orvel::Core::TIArgCommand<const IKeyEvent&>
    {
        CKeyEventsManager* manager;
        int count = 0;
        void Execute(const IKeyEvent& event) override
        {
            ++count;
            manager->GetEvent(nullptr)->Disconnect(this);
            // Asking about keys now must not delete the provider that is running.
            stillHandled = manager->IsKeyHandled(event);
        }
        bool stillHandled = true;
    } leaver;
    leaver.manager = &manager;
    manager.GetEvent(nullptr)->AddListener(&leaver);
    SKey key(VK_SPACE);
    manager.Notify(key.event);
    manager.Notify(key.event);
    EXPECT_EQ(leaver.count, 1);
    EXPECT_FALSE(leaver.stillHandled);
    EXPECT_FALSE(manager.IsKeyHandled(key.event));
    EXPECT_EQ(manager.GetProviderCount(), 0u);
}

} // namespace
