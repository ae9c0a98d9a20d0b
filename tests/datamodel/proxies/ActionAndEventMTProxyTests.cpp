/*
 * Runs an event relay and an action proxy against real owner and client loops and checks on which
 * thread each effect lands. Sources belong to the owner loop, while proxies are built, used and
 * destroyed on the client loop. A change made on the owner crosses over as a post, so a test
 * flushes the client before it looks at the results. Without a client invoker nothing is posted,
 * and the proxy keeps its old state until Update is called.
 */
#include "datamodel/capture/links/Action.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/EventProviderMTProxy.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::Flush;
using Orvel::Tests::RunOn;
using Orvel::Tests::RunWithTimeout;

TEST(ActionAndEventMTProxyTests, EventReachesProxyListenersOnTheClientThreadOnly)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        Orvel::Core::CEventProvider source;
        std::unique_ptr<CEventProviderMTProxy> proxy;
        std::vector<std::thread::id> ranOn; // client thread only
        CCountingCommand listener([&] { ranOn.push_back(std::this_thread::get_id()); });
        std::thread::id clientThread;
        RunOn(threads.client, [&] {
            clientThread = std::this_thread::get_id();
            proxy = std::make_unique<CEventProviderMTProxy>(source, &threads.client, threads.owner);
            proxy->Connect(&listener);
        });
        // The relay to the client is only queued here, so the flush below must come before the
        // listener's count is read.
        RunOn(threads.owner, [&] { source.Notify(); });
        Flush(threads.client);
        RunOn(threads.client, [&] {
            ASSERT_EQ(ranOn.size(), 1u);
            EXPECT_EQ(ranOn[0], clientThread);
            // Fired on the client thread itself: relayed at once.
            source.Notify();
            EXPECT_EQ(ranOn.size(), 2u);
            proxy->Disconnect(&listener);
            source.Notify();
            EXPECT_EQ(ranOn.size(), 2u);
            // Destroyed on the thread that created and used it, rather than by the test body's own
            // thread at scope end.
            proxy.reset();
        });
    });
}

struct SActionFixture : Orvel::Tests::SOwnerAndClient
{
    int sourceRuns = 0; // owner thread only
    std::thread::id sourceThread;
    CCountingCommand body{[this] {
        ++sourceRuns;
        sourceThread = std::this_thread::get_id();
    }};
    CAction source{&body, false};
    std::unique_ptr<CConstActionMTProxy> proxy;
    std::vector<bool> runningSeen; // the proxy's IsRunning at each running event
    // Reads the proxy from inside its own event, so the proxy must have taken the new state before
    // it notifies.
    CCountingCommand onRunning{[this] { runningSeen.push_back(proxy->IsRunning()); }};
    int enabledChanges = 0;
    CCountingCommand onEnabled{[this] { ++enabledChanges; }};

    explicit SActionFixture(bool withClientInvoker)
    {
        RunOn(client, [this, withClientInvoker] {
            // A null client invoker selects the mode in which changes wait for an explicit Update.
            proxy = std::make_unique<CConstActionMTProxy>(source, withClientInvoker ? &client : nullptr, owner);
            proxy->GetRunningChangedEvent().Connect(&onRunning);
            proxy->GetEnabledChangedEvent().Connect(&onEnabled);
        });
    }
    ~SActionFixture()
    {
        // Members die in reverse order, so the commands would go before the proxy that still has
        // them connected. Resetting here prevents that and keeps the destruction on the client
        // thread.
        RunOn(client, [this] { proxy.reset(); });
    }
};

TEST(ActionAndEventMTProxyTests, ExecuteRunsTheSourceOnTheOwnerAndSignalsRunningOnce)
{
    RunWithTimeout([] {
        SActionFixture f(true);
        RunOn(f.client, [&] { f.proxy->Execute(); });
        // The owner is flushed first because running the source there queues the running changes
        // on the client. In the opposite order the client could be drained before they arrive.
        Flush(f.owner);
        Flush(f.client);
        RunOn(f.client, [&] {
            // One start and one end: the proxy's own request and the source's report of the same
            // run must not both be signalled.
            EXPECT_EQ(f.runningSeen, (std::vector<bool>{true, false}));
            EXPECT_FALSE(f.proxy->IsRunning());
        });
        RunOn(f.owner, [&] {
            EXPECT_EQ(f.sourceRuns, 1);
            EXPECT_EQ(f.sourceThread, std::this_thread::get_id());
        });
    });
}

TEST(ActionAndEventMTProxyTests, RunningOfTheSourceStartedElsewhereIsMirrored)
{
    RunWithTimeout([] {
        SActionFixture f(true);
        RunOn(f.owner, [&] { f.source.Execute(); });
        Flush(f.client);
        // The source may have finished before the client handles the start, yet the listener must
        // still see true and then false.
        RunOn(f.client, [&] { EXPECT_EQ(f.runningSeen, (std::vector<bool>{true, false})); });
    });
}

TEST(ActionAndEventMTProxyTests, EnabledChangeIsPostedToTheClientWithoutBlockingTheOwner)
{
    RunWithTimeout([] {
        SActionFixture f(true);
        RunOn(f.owner, [&] { f.source.SetEnabled(false); });
        Flush(f.client);
        RunOn(f.client, [&] {
            EXPECT_FALSE(f.proxy->IsEnabled());
            EXPECT_EQ(f.enabledChanges, 1);
            // Execute on a disabled action must not reach the body, which the run count of 0 on
            // the owner confirms.
            f.proxy->Execute();
        });
        RunOn(f.owner, [&] { EXPECT_EQ(f.sourceRuns, 0); });
    });
}

TEST(ActionAndEventMTProxyTests, WithoutClientInvokerChangesWaitForUpdate)
{
    RunWithTimeout([] {
        SActionFixture f(false);
        RunOn(f.owner, [&] {
            f.source.SetEnabled(false);
            f.source.GetWritableActionInfo().SetName("Reset");
        });
        RunOn(f.client, [&] {
            EXPECT_TRUE(f.proxy->IsEnabled());
            f.proxy->EnableUpdate(false);
            // With updates disabled, Update copies nothing but also loses nothing: the same
            // changes arrive with the next enabled Update.
            f.proxy->Update();
            EXPECT_TRUE(f.proxy->IsEnabled());
            EXPECT_STREQ(f.proxy->GetActionInfo().GetName(), "");
            f.proxy->EnableUpdate(true);
            f.proxy->Update();
            EXPECT_FALSE(f.proxy->IsEnabled());
            EXPECT_EQ(f.enabledChanges, 1);
            EXPECT_STREQ(f.proxy->GetActionInfo().GetName(), "Reset");
        });
    });
}

} // namespace
