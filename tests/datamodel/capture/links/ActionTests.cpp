#include "datamodel/capture/links/Action.h"

#include "tests/datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Orvel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

namespace
{

// Counts its own deletions.
class CTrackedCommand : public Core::ICommand
{
public:
    explicit CTrackedCommand(int& deletions) : m_deletions(deletions) {}
    ~CTrackedCommand() override { ++m_deletions; }
    void Execute() override { ++runs; }
    int runs = 0;

private:
    int& m_deletions;
};

int g_graphicsDeletions = 0;
void CountGraphicsDeletion(Graphics::I2DGraphics*)
{
    ++g_graphicsDeletions;
}

} // namespace

TEST(Action, RunningChangedFiresTwicePerOutermostExecution)
{
    CCountingCommand work;
    CAction action(&work, false);
    EXPECT_TRUE(action.IsEnabled());
    EXPECT_FALSE(action.IsRunning());

    std::vector<bool> seen;
    CCountingCommand running([&] { seen.push_back(action.IsRunning()); });
    action.GetRunningChangedEvent().AddListener(&running);
    action.Execute();
    EXPECT_EQ(work.GetCount(), 1);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    action.GetRunningChangedEvent().Disconnect(&running);
}

TEST(Action, NestedExecutionAddsNoRunningNotification)
{
    CAction action;
    int runs = 0;
    CCountingCommand reentering([&] {
        if (++runs == 1)
            action.Execute();
    });
    action.SetCommand(&reentering, false);
    CCountingCommand running;
    action.GetRunningChangedEvent().AddListener(&running);
    action.Execute();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(running.GetCount(), 2);
    action.GetRunningChangedEvent().Disconnect(&running);
}

TEST(Action, DisabledOrDisconnectedActionDoesNotRun)
{
    int deletions = 0;
    auto* command = new CTrackedCommand(deletions);
    CAction action(command, true);
    CCountingCommand enabledChanged([&] { EXPECT_FALSE(action.IsEnabled()); });
    action.GetEnabledChangedEvent().AddListener(&enabledChanged);
    action.SetEnabled(false);
    action.SetEnabled(false);
    EXPECT_EQ(enabledChanged.GetCount(), 1);
    action.Execute();
    EXPECT_EQ(command->runs, 0);
    action.GetEnabledChangedEvent().Disconnect(&enabledChanged);

    action.SetEnabled(true);
    action.Execute();
    EXPECT_EQ(command->runs, 1);

    action.Disconnect();
    EXPECT_EQ(deletions, 1);
    action.Disconnect();
    action.Execute();
    EXPECT_EQ(deletions, 1);
}

TEST(Action, OwnedCommandIsDeletedExactlyOnce)
{
    int deletions = 0;
    auto* command = new CTrackedCommand(deletions);
    {
        CAction action(command, true);
        action.SetCommand(command, true); // the held command is kept
        EXPECT_EQ(deletions, 0);
        auto* next = new CTrackedCommand(deletions);
        action.SetCommand(next, true);
        EXPECT_EQ(deletions, 1);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(ActionInfo, OwnedGraphicsIsDeletedOnlyWhenReplacedOrWithTheDescription)
{
    SetActionGraphicsDeleter(&CountGraphicsDeletion);
    alignas(8) static char first[8];
    alignas(8) static char second[8];
    auto* a = reinterpret_cast<Graphics::I2DGraphics*>(first);
    auto* b = reinterpret_cast<Graphics::I2DGraphics*>(second);
    g_graphicsDeletions = 0;
    {
        CActionInfo info("Play", nullptr, a, true);
        info.SetGraphics(a, true);
        EXPECT_EQ(g_graphicsDeletions, 0);
        info.SetGraphics(b, false);
        EXPECT_EQ(g_graphicsDeletions, 1);
        EXPECT_EQ(info.GetGraphics(), b);
    }
    EXPECT_EQ(g_graphicsDeletions, 1);
    SetActionGraphicsDeleter(nullptr);
}

TEST(CallbackHelper, ListenerRunsOnlyWhileTheHelperLives)
{
    Core::CEventProvider event;
    CCountingCommand listener;
    {
        CoreUtilities::CCallbackHelper helper(event, &listener);
        event.Notify();
    }
    event.Notify();
    EXPECT_EQ(listener.GetCount(), 1);
}
