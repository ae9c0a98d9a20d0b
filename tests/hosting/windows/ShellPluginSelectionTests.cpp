// The choice of one plug-in of a shell module on the memory backend: a helper
// thread waits for the dialog and answers it with the keyboard.

#include "hosting/windows/ShellPluginSelection.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/api/winui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Audio::Hosting;
namespace WinUi = Orvel::WinUi;

// Goes up in each constructor and down in each destructor, so it shows how many factories are
// alive. The thread that types the keys never touches it, so it needs no lock.
int g_liveShellFactories = 0;

class CNamedShellFactory : public IAudioPluginPropertyValueFactory
{
public:
    explicit CNamedShellFactory(std::string name) : m_name(std::move(name)) { ++g_liveShellFactories; }
    ~CNamedShellFactory() override { --g_liveShellFactories; }
    const char* GetVendor() const override { return ""; }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetId() const override { return ""; }
    const char* GetModulePath() const override { return ""; }
    // The selection needs only names, so no plug-in is ever created here.
    Orvel::Audio::PluginHost::IAudioPluginPropertyValue* CreateValue(bool) const override { return nullptr; }
    // Goes through the counting constructor, so a copy that is never deleted shows up in the
    // count. The caller owns it.
    IAudioPluginPropertyValueFactory* Clone() const override { return new CNamedShellFactory(m_name); }

private:
    std::string m_name;
};

// Owns its factories and walks them by index. GetCurrent does not check the index, so it may be
// called only while IsEnd is false; an empty list is at its end from the start.
class CShellFactoryList : public IPluginFactoryIterator
{
public:
    explicit CShellFactoryList(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            m_factories.push_back(std::make_unique<CNamedShellFactory>(name));
    }
    bool IsEnd() const override { return m_index >= m_factories.size(); }
    void End() override { m_index = m_factories.size(); }
    void First() override { m_index = 0; }
    void Next() override { ++m_index; }
    const IAudioPluginPropertyValueFactory& GetCurrent() const override { return *m_factories[m_index]; }

private:
    std::vector<std::unique_ptr<CNamedShellFactory>> m_factories;
    std::size_t m_index = 0;
};

// Answers the dialog with these keys once it shows; false when it never showed.
std::thread AnswerShellDialog(std::vector<int> keys, bool& shown)
{
    // The keys are copied into the thread but `shown` is a reference, so the caller has to join
    // before it reads `shown` or leaves its scope.
    return std::thread([keys, &shown] {
        // The limit lets the thread finish, and the join return, when no dialog ever appears.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        WinUi::HWND dialog = nullptr;
        while (dialog == nullptr && std::chrono::steady_clock::now() < deadline)
        {
            dialog = WinUi::Testing::FindWindowByTitle("VST Plug-In Shell - Select");
            if (dialog == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        shown = dialog != nullptr;
        if (!shown)
            return;
        // Keys sent before the dialog has settled could miss its list, so the thread waits up to 2
        // seconds for it to be idle.
        WinUi::Testing::WaitUntilIdle(dialog, 2000);
        for (int key : keys)
        {
            WinUi::Testing::KeyDown(key);
            WinUi::Testing::KeyUp(key);
        }
    });
}

class ShellPluginSelection : public testing::Test
{
protected:
    void SetUp() override
    {
        WinUi::Testing::UseMemoryBackend();
        g_liveShellFactories = 0;
    }
    // The locals of the test body are gone by now, so any count other than 0 means that a copy was
    // not deleted exactly once.
    void TearDown() override { EXPECT_EQ(g_liveShellFactories, 0); }
};

TEST_F(ShellPluginSelection, NoneOrOnePlugInNeedsNoDialog)
{
    CShellFactoryList none({});
    // An empty list gives null, the same answer as a cancelled dialog.
    EXPECT_EQ(SelectShellPlugin(nullptr, none, "VST"), nullptr);
    CShellFactoryList one({"Only"});
    std::unique_ptr<IAudioPluginPropertyValueFactory> chosen(SelectShellPlugin(nullptr, one, "VST"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->GetName(), "Only");
    EXPECT_EQ(g_liveShellFactories, 2); // the list's and the caller's copy
}

TEST_F(ShellPluginSelection, TheDialogOffersThePlugInsInOrder)
{
    struct SCase
    {
        std::vector<int> keys;
        const char* chosen; // null: no choice
    };
    // Return alone gives "One", so the first entry is selected when the dialog opens, and each
    // Down moves one further. The last case moves the selection before Escape, to show that a
    // moved selection is not yet a choice.
    const SCase cases[] = {{{WinUi::VK_DOWN, WinUi::VK_RETURN}, "Two"},
                           {{WinUi::VK_RETURN}, "One"},
                           {{WinUi::VK_DOWN, WinUi::VK_DOWN, WinUi::VK_RETURN}, "Three"},
                           {{WinUi::VK_DOWN, WinUi::VK_ESCAPE}, nullptr}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.chosen != nullptr ? c.chosen : "cancelled");
        CShellFactoryList three({"One", "Two", "Three"});
        bool shown = false;
        // Has to start before SelectShellPlugin, which does not return until the dialog is
        // answered.
        std::thread answer = AnswerShellDialog(c.keys, shown);
        std::unique_ptr<IAudioPluginPropertyValueFactory> chosen(SelectShellPlugin(nullptr, three, "VST"));
        // The join also makes the thread's write to `shown` visible here.
        answer.join();
        EXPECT_TRUE(shown);
        if (c.chosen == nullptr)
        {
            EXPECT_EQ(chosen, nullptr);
            EXPECT_EQ(g_liveShellFactories, 3); // only the list's own: every copy was deleted
            continue;
        }
        ASSERT_NE(chosen, nullptr);
        EXPECT_STREQ(chosen->GetName(), c.chosen);
        EXPECT_EQ(g_liveShellFactories, 4); // the list's three and the one chosen
    }
}

} // namespace
