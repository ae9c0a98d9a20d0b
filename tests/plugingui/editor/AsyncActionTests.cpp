/*
 * Tests actions that queue their work on an invoker instead of doing it in Execute, and an event
 * that calls its listeners on the invoker's thread. Execute posts a command and marks the action
 * as running; the owner's method is called only when the test empties the queue with RunAll, which
 * also ends the running state. Between these two steps the tests look at the running state, the
 * number of notifications and the capture held on the skin data.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <thread>

#include "core/threads/ThreadInvoker.h"
#include "plugingui/editor/AsyncActionWrapper.h"
#include "plugingui/editor/ThreadSafeEventProvider.h"
#include "skinui/handler/GUISkinData.h"
#include "tests/plugingui/PluginGUIFixture.h"

namespace Orvel::Tests
{
namespace
{

// An invoker whose queue the test runs by hand; it may refuse posts and
// may claim that the caller is not on its thread.
class CQueueInvoker : public System::IThreadInvoker
{
public:
    // Runs the command at once on the caller's thread, whatever accepting and onTarget say.
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override
    {
        command->Execute();
        if (deleteWhenDone)
            delete command;
        return true;
    }
    bool Post(Core::ICommand* command, bool deleteWhenDone) override
    {
        if (!accepting)
        {
            // A refused command is deleted too when it was handed over, so the caller gives up
            // ownership whether or not the post succeeds.
            if (deleteWhenDone)
                delete command;
            return false;
        }
        queue.push_back({command, deleteWhenDone});
        return true;
    }
    bool IsTargetThread() override { return onTarget; }
    void RunAll()
    {
        while (!queue.empty())
        {
            auto [command, owned] = queue.front();
            // The entry leaves the queue before it runs, so a command may post another one; the
            // loop then runs that as well.
            queue.pop_front();
            command->Execute();
            if (owned)
                delete command;
        }
    }

    bool accepting = true;
    bool onTarget = false;
    std::deque<std::pair<Core::ICommand*, bool>> queue;
};

// The object the actions work on. It starts disabled, and changing enabled tells nobody until the
// test raises enabledEvent itself.
struct COwner
{
    void Run() { ++runs; }
    bool Enabled() const { return enabled; }
    Core::IEventProvider& EnabledEvent() { return enabledEvent; }
    int runs = 0;
    bool enabled = false;
    Core::CEventProvider enabledEvent;
};

using CAction = DataModel::Objects::TConstAsyncActionWrapper<COwner>;

TEST(AsyncAction, RunningStateSpansEveryQueuedRun)
{
    CQueueInvoker invoker;
    COwner owner;
    CAction action(&invoker, &owner, &COwner::Run);
    CCounter running;
    action.GetRunningChangedEvent().AddListener(&running);

    action.Execute();
    action.Execute();
    EXPECT_TRUE(action.IsRunning());
    // Two requests give one notification, because only the step from no pending run to one changes
    // the state. The second notification comes when the last of the two runs has ended, and both
    // runs do take place.
    EXPECT_EQ(running.count, 1);
    EXPECT_EQ(owner.runs, 0);

    invoker.RunAll();
    EXPECT_EQ(owner.runs, 2);
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(running.count, 2);
}

TEST(AsyncAction, EnabledStateComesFromTheGetterOrIsOn)
{
    CQueueInvoker invoker;
    COwner owner;
    CAction plain(&invoker, &owner, &COwner::Run);
    // Without a getter the action counts as enabled, although the owner's own flag is false here.
    EXPECT_TRUE(plain.IsEnabled());

    CAction guarded(&invoker, &owner, &COwner::Run, &COwner::Enabled, &COwner::EnabledEvent);
    CCounter changed;
    guarded.GetEnabledChangedEvent().AddListener(&changed);
    EXPECT_FALSE(guarded.IsEnabled());
    owner.enabled = true;
    owner.enabledEvent.Notify();
    EXPECT_TRUE(guarded.IsEnabled());
    EXPECT_EQ(changed.count, 1);
}

// The capture of a gesture in progress is held until the queued run ends.
TEST(AsyncAction, GestureInProgressStaysOpenUntilTheRun)
{
    CQueueInvoker invoker;
    COwner owner;
    AppEngine::CGUISkinData skin(nullptr, nullptr, nullptr, nullptr, nullptr);
    CAction action(&invoker, &owner, &COwner::Run, nullptr, nullptr, &skin);

    action.Execute(); // no gesture: nothing captured
    EXPECT_EQ(skin.GetCaptureCount(), 0);
    invoker.RunAll();

    skin.Capture();
    action.Execute();
    // The test's own capture ends here, so what still holds the skin data is the one the action
    // took in Execute; it is released by the queued run.
    skin.Release();
    EXPECT_TRUE(skin.IsCaptured());
    invoker.RunAll();
    EXPECT_FALSE(skin.IsCaptured());
    EXPECT_EQ(action.GetCaptureCount(), 0);
}

// A refused post would leave the action running for ever and the gesture open.
TEST(AsyncAction, RefusedPostGivesBackTheCountAndTheCapture)
{
    CQueueInvoker invoker;
    invoker.accepting = false;
    COwner owner;
    AppEngine::CGUISkinData skin(nullptr, nullptr, nullptr, nullptr, nullptr);
    CAction action(&invoker, &owner, &COwner::Run, nullptr, nullptr, &skin);
    CCounter running;
    action.GetRunningChangedEvent().AddListener(&running);

    skin.Capture();
    action.Execute();
    EXPECT_FALSE(action.IsRunning());
    // The action turns to running and back within the one Execute call, so listeners hear two
    // changes although nothing ran.
    EXPECT_EQ(running.count, 2);
    EXPECT_EQ(action.GetCaptureCount(), 0);
    skin.Release();
    // Once the test has released its own capture none may remain; one kept by the refused action
    // would show here.
    EXPECT_FALSE(skin.IsCaptured());
    EXPECT_EQ(owner.runs, 0);
}

// Goes through the three outcomes of Notify: on the target thread the listener is called directly,
// elsewhere the call waits in the queue until RunAll, and a refused post is not made up for later.
// The count goes 1, 1, 2 and stays at 2.
TEST(ThreadSafeEvent, ListenersRunOnTheInvokersThreadOrNotAtAll)
{
    CQueueInvoker invoker;
    DataModel::CThreadSafeEventProvider event(&invoker);
    CCounter listener;
    event.AddListener(&listener);

    invoker.onTarget = true;
    event.Notify();
    EXPECT_EQ(listener.count, 1);

    invoker.onTarget = false;
    event.Notify();
    EXPECT_EQ(listener.count, 1);
    invoker.RunAll();
    EXPECT_EQ(listener.count, 2);

    invoker.accepting = false; // no thread to post to: lost
    event.Notify();
    invoker.RunAll();
    EXPECT_EQ(listener.count, 2);
}

} // namespace
} // namespace Orvel::Tests
