// The plug-in slot's command run from its popup: the chosen command runs inside
// the host lock, and neither the popup nor the lock outlives the run.

#include "tests/hosting/slot/SlotTestSupport.h"

#include "core/objects/DynamicObject.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "platform/winui/queue/testing.h"
#include "tests/gui/MemoryHostFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace Orvel::Tests
{
namespace
{

namespace T = Orvel::WinUi::Testing;

// The host lock: how deep it is held, and the depth each probe run saw.
class CSlotCountingLock : public Orvel::Core::ILock
{
public:
    void Lock() override { ++depth; }
    void Unlock() override { --depth; }
    int depth = 0;
};

class SlotExecuteTest : public Orvel::Tests::WidgetTests::CMemoryHostTest
{
protected:
    void SetUp() override
    {
        Orvel::Tests::WidgetTests::CMemoryHostTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* widget = new Orvel::Runtime::CDynamicObject;
        widget->AddTypedInterface<Orvel::GUI::IWidget>(hostWidget, false);
        model.Adopt("orvelUI.widget", widget);
        Orvel::DataModel::Objects::CAction& probe = model.Action("probe", "Probe");
        probe.SetCommand(&m_probe, false);
        CLoadAudioPluginConfig config;
        config.pluginPropertyId = "slot.plugin";
        config.extraMenuActionsIds = "probe";
        slot.Configure(config);
        slot.Connect(model);
    }
    void TearDown() override { slot.Disconnect(); }

    // Runs the slot's command while a helper thread types the keys into its popup.
    bool ExecuteWithKeys(const std::vector<int>& keys)
    {
        auto driver = std::async(std::launch::async,
                                 [keys]
                                 {
                                     Orvel::WinUi::HWND level = AwaitSlotWindow("#OrvelMenu:0");
                                     if (level == nullptr)
                                         return false;
                                     T::WaitUntilIdle(level, 2000);
                                     for (int key : keys)
                                         PressSlotKey(key);
                                     return true;
                                 });
        slot.Execute();
        return driver.get();
    }

    CSlotTestModel model;
    CSlotCountingLock lock;
    CLoadAudioPluginAction slot{&lock, nullptr};
    std::vector<int> probeDepths;
    Orvel::Core::TCommand<SlotExecuteTest> m_probe{this, &SlotExecuteTest::Probe};

private:
    void Probe() { probeDepths.push_back(lock.depth); }
};

TEST_F(SlotExecuteTest, TheChosenCommandRunsInsideTheHostLockAndNothingOutlivesTheRun)
{
    using namespace Orvel::WinUi;
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        std::vector<int> probeDepths;
        bool tracking;
    };
    // The empty slot's popup: "Load VST...", "Load VST3...", "Paste" (off), a
    // separator, "Track Undo", then the extra "Probe".
    const Case cases[] = {
        {"dismissed", {VK_ESCAPE}, {}, true},
        {"the extra action", {VK_UP, VK_RETURN}, {1}, true},
        {"Track Undo", {VK_UP, VK_UP, VK_RETURN}, {1}, false},
        {"Track Undo again", {VK_UP, VK_UP, VK_RETURN}, {1}, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(ExecuteWithKeys(c.keys)) << c.name;
        EXPECT_EQ(probeDepths, c.probeDepths) << c.name;
        EXPECT_EQ(slot.IsTrackingUndo(), c.tracking) << c.name;
        EXPECT_EQ(lock.depth, 0) << c.name;
        EXPECT_EQ(T::FindWindowByTitle("#OrvelMenu:0"), nullptr) << c.name;
    }
}

} // namespace
} // namespace Orvel::Tests
