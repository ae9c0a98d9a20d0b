/*
 * Checks the proxies that let a client thread read, write and gesture on a capture object owned by
 * another thread. Writes made through a proxy reach the source and notify at once, while changes
 * made at the source are collapsed into one pending update on the client. Several tests hold the
 * client loop on a promise to fix the order of queued work, which must be released before the loop
 * is flushed. Others run without a listener invoker, where delivery happens inline on the writing
 * side, and stress readers and writers against each other to expose deadlocks.
 */
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::Flush;
using Orvel::Tests::RunOn;
using Orvel::Tests::RunWithTimeout;

// Takes ownership of an array allocated with new[] and frees it after copying. The pointer must
// not be null, since std::string cannot be built from one.
std::string MTProxyTextOf(const char* text)
{
    std::string copy(text);
    delete[] text;
    return copy;
}

// A parameter owned by the owner loop and a proxy of it used on the client
// loop, with a value listener on the proxy that records where it ran.
struct SParamFixture : Orvel::Tests::SOwnerAndClient
{
    CCaptureParam source;
    std::unique_ptr<CCaptureParamMTProxy> proxy;
    int notifications = 0; // client thread only
    std::thread::id lastThread;
    CCountingCommand onChanged{[this] {
        ++notifications;
        lastThread = std::this_thread::get_id();
    }};
    std::thread::id clientThread;

    explicit SParamFixture(bool withClientInvoker = true)
    {
        // Widens the range before the proxy exists, so that the values the tests write, such as
        // 5.0, are not clamped.
        RunOn(owner, [this] { source.GetWritableInfo().SetMax(10.0); });
        RunOn(client, [this, withClientInvoker] {
            clientThread = std::this_thread::get_id();
            proxy = std::make_unique<CCaptureParamMTProxy>(source, withClientInvoker ? &client : nullptr, owner);
            proxy->GetValueChangedEvent().Connect(&onChanged);
        });
    }
    ~SParamFixture()
    {
        // The listener command is declared after the proxy and would die first, so the proxy is
        // dropped here, on its own client thread.
        RunOn(client, [this] { proxy.reset(); });
    }
};

TEST(CaptureObjectMTProxyTests, TwoSourceChangesGiveOneNotificationOnTheClientThread)
{
    RunWithTimeout([] {
        SParamFixture f;
        std::promise<void> release;
        // Keep the client busy so that both changes are pending before it runs.
        f.client.Post(new Orvel::Tests::CCallCommand([future = release.get_future().share()] { future.wait(); }), true);
        // The client is still waiting on the promise, so the second change finds the first one
        // undelivered and joins it. The client later sees only 3.0.
        RunOn(f.owner, [&] {
            f.source.SetValue(2.0);
            f.source.SetValue(3.0);
        });
        // Must follow both writes, or the client could deliver 2.0 separately, and must precede
        // the flush, which would otherwise wait behind the blocked command.
        release.set_value();
        Flush(f.client);
        RunOn(f.client, [&] {
            EXPECT_EQ(f.notifications, 1);
            EXPECT_EQ(f.lastThread, f.clientThread);
            EXPECT_EQ(f.proxy->GetValue(), 3.0);
            EXPECT_EQ(MTProxyTextOf(f.proxy->GetValueText()), "3.00");
        });
    });
}

TEST(CaptureObjectMTProxyTests, OwnSetValueNotifiesOnceWithoutEcho)
{
    // The rule of one notification and no echo must hold both when updates are posted and when
    // they wait for Update.
    for (const bool withClientInvoker : {true, false})
    {
        RunWithTimeout([withClientInvoker] {
            SParamFixture f(withClientInvoker);
            // Counts writes arriving at the source, as opposed to the proxy's notifications, which
            // count changes.
            CCountingCommand sourceSets;
            RunOn(f.owner, [&] { f.source.GetSetEvent().Connect(&sourceSets); });
            RunOn(f.client, [&] {
                f.proxy->SetValue(4.0);
                // Checked without a flush: the listener has already run when SetValue returns.
                EXPECT_EQ(f.notifications, 1);
                // The thread is only pinned down when there is a client invoker to deliver on.
                if (withClientInvoker)
                {
                    EXPECT_EQ(f.lastThread, f.clientThread);
                }
                // The value the proxy holds already: written again, notified nowhere.
                f.proxy->SetValue(4.0);
            });
            // If the source's report of the proxy's own write came back as a change, it would be
            // delivered here and raise the count to 2.
            Flush(f.client);
            RunOn(f.client, [&] {
                EXPECT_EQ(f.proxy->GetValue(), 4.0);
                // Without a client invoker an echo would stay pending instead, so Update is what
                // would bring it out.
                f.proxy->Update();
                EXPECT_EQ(f.notifications, 1) << withClientInvoker;
            });
            RunOn(f.owner, [&] {
                EXPECT_EQ(f.source.GetValue(), 4.0);
                // Both writes of 4.0 reach the source, although the second changed nothing and
                // notified nobody.
                EXPECT_EQ(sourceSets.GetCount(), 2);
                // The counter is destroyed before the fixture that holds the source, so it has to
                // be disconnected first.
                f.source.GetSetEvent().Disconnect(&sourceSets);
            });
        });
    }
}

TEST(CaptureObjectMTProxyTests, DisabledUpdatesFreezeTheCopyUntilEnabledAgain)
{
    RunWithTimeout([] {
        SParamFixture f;
        RunOn(f.client, [&] { f.proxy->EnableUpdate(false); });
        RunOn(f.owner, [&] { f.source.SetValue(5.0); });
        Flush(f.client);
        RunOn(f.client, [&] {
            // The copy still holds the initial value, although the source has been at 5.0 since
            // before the flush.
            EXPECT_EQ(f.proxy->GetValue(), 0.0);
            // An explicit Update does not get past the disabled state. The change stays pending
            // and is delivered by the Update after enabling.
            f.proxy->Update();
            EXPECT_EQ(f.notifications, 0);
            f.proxy->EnableUpdate(true);
            f.proxy->Update();
            EXPECT_EQ(f.notifications, 1);
            EXPECT_EQ(f.proxy->GetValue(), 5.0);
        });
    });
}

TEST(CaptureObjectMTProxyTests, GesturesThroughTheProxyFireOncePerChange)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureParam source;
        // Captured before the proxy exists, so the proxy has to read the gesture state when it is
        // built instead of learning it from an event.
        RunOn(threads.owner, [&] { source.Capture(); });
        RunOn(threads.client, [&] {
            // Lives on the client's stack, so it is also destroyed on the client thread before the
            // command returns.
            CCaptureParamMTProxy proxy(source, &threads.client, threads.owner);
            EXPECT_TRUE(proxy.IsCaptured());
            CCountingCommand captures;
            CCountingCommand releases;
            proxy.GetCaptureEvent().Connect(&captures);
            proxy.GetReleaseEvent().Connect(&releases);

            proxy.Release();
            // The proxy is already released, so the repeat fires no second event.
            proxy.Release();
            EXPECT_EQ(releases.GetCount(), 1);
            EXPECT_FALSE(proxy.IsCaptured());
            // Run from inside a client command without flushing: the gesture has reached the
            // source by the time Release returns.
            RunOn(threads.owner, [&] { EXPECT_FALSE(source.IsCaptured()); });

            proxy.Capture();
            proxy.Capture();
            EXPECT_EQ(captures.GetCount(), 1);
            RunOn(threads.owner, [&] { EXPECT_TRUE(source.IsCaptured()); });
        });
    });
}

TEST(CaptureObjectMTProxyTests, SourceGestureReachesTheClientThroughAPost)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureParam source;
        std::unique_ptr<CConstCaptureParamMTProxy> proxy;
        std::atomic<int> releases{0};
        CCountingCommand onRelease([&] { ++releases; });
        RunOn(threads.owner, [&] { source.Capture(); });
        RunOn(threads.client, [&] {
            proxy = std::make_unique<CConstCaptureParamMTProxy>(source, &threads.client, threads.owner);
            EXPECT_TRUE(proxy->IsCaptured());
            proxy->GetReleaseEvent().Connect(&onRelease);
        });
        // The gesture starts at the source this time, so the client learns of it only through its
        // queue and has to be flushed.
        RunOn(threads.owner, [&] { source.Release(); });
        Flush(threads.client);
        RunOn(threads.client, [&] {
            EXPECT_EQ(releases.load(), 1);
            EXPECT_FALSE(proxy->IsCaptured());
            proxy.reset();
        });
    });
}

TEST(CaptureObjectMTProxyTests, DescriptionChangeRefreshesTheCopyAndNotifiesOnce)
{
    RunWithTimeout([] {
        SParamFixture f;
        int descriptionChanges = 0;
        CCountingCommand onDescription([&] { ++descriptionChanges; });
        RunOn(f.client, [&] { f.proxy->GetInfo().GetChangedEvent().Connect(&onDescription); });
        // Holding the client until both edits are made forces them into one pending refresh. A
        // free client could notify once for the name and again for the unit.
        std::promise<void> release;
        f.client.Post(new Orvel::Tests::CCallCommand([future = release.get_future().share()] { future.wait(); }), true);
        RunOn(f.owner, [&] {
            f.source.GetWritableInfo().SetName("Drive");
            f.source.GetWritableInfo().SetUnit("dB");
        });
        release.set_value();
        Flush(f.client);
        RunOn(f.client, [&] {
            EXPECT_EQ(descriptionChanges, 1);
            EXPECT_STREQ(f.proxy->GetInfo().GetName(), "Drive");
            EXPECT_STREQ(f.proxy->GetInfo().GetUnit(), "dB");
            // The command is a local that dies before the fixture's proxy, so it must not stay
            // connected to the proxy's description.
            f.proxy->GetInfo().GetChangedEvent().Disconnect(&onDescription);
        });
    });
}

// Destroyed while its update is still queued on the client: the queued command
// must not reach the proxy (an address-sanitizer failure otherwise).
TEST(CaptureObjectMTProxyTests, UpdateQueuedAtDestructionNeverRuns)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureParam source;
        source.GetWritableInfo().SetMax(1.0);
        std::unique_ptr<CCaptureParamMTProxy> proxy;
        int notifications = 0;
        CCountingCommand onChanged([&] { ++notifications; });
        RunOn(threads.client, [&] {
            proxy = std::make_unique<CCaptureParamMTProxy>(source, &threads.client, threads.owner);
            proxy->GetValueChangedEvent().Connect(&onChanged);
        });
        std::promise<void> changed;
        // Queued ahead of the update: this command occupies the client until the change has been
        // made, then destroys the proxy. The update therefore sits behind it in the queue and
        // finds its target gone.
        threads.client.Post(new Orvel::Tests::CCallCommand([&, future = changed.get_future().share()] {
                                future.wait();
                                proxy.reset();
                            }),
                            true);
        RunOn(threads.owner, [&] { source.SetValue(1.0); });
        // Signalled only after SetValue has run on the owner, so that the update is already queued
        // when the proxy is destroyed.
        changed.set_value();
        Flush(threads.client);
        // The update was pending but never delivered, so the listener has not run even once.
        RunOn(threads.client, [&] { EXPECT_EQ(notifications, 0); });
    });
}

// Without a client invoker, over an item of a shared store: readers refresh
// under the store's lock while a writer delivers inline; neither may wait for
// the other (the thread sanitizer reports a lock-order inversion otherwise).
TEST(CaptureObjectMTProxyTests, InlineOwnerAndInlineDeliveryDoNotDeadlock)
{
    RunWithTimeout([] {
        CMTSharedMetadata store;
        CMTCaptureParam* item = store.AddWritableParam("p", CParamInfo(2, 0.0, 1000.0, 0.0));
        // The store's own invoker plays the owner and there is no listener invoker, so no separate
        // loop takes part and all work runs on the calling threads.
        CCaptureParamMTProxy proxy(*item, nullptr, store.GetInvoker());
        std::atomic<int> seen{0};
        // Reading the proxy from inside its notification is the critical part: the writer's
        // delivery comes back into the proxy while the reader thread may be refreshing it.
        CCountingCommand onChanged([&] {
            proxy.GetValue();
            ++seen;
        });
        proxy.GetValueChangedEvent().Connect(&onChanged);

        constexpr int kWrites = 300;
        std::thread writer([&] {
            for (int i = 1; i <= kWrites; ++i)
                item->SetValue(i);
        });
        std::thread reader([&] {
            for (int i = 0; i < kWrites; ++i)
                delete[] proxy.GetValueText();
        });
        writer.join();
        reader.join();
        // With both threads joined the last write, 300, must be visible without a call to Update.
        EXPECT_EQ(proxy.GetValue(), kWrites);
        // Changes may be merged, so the number of notifications is not fixed. At least one must
        // have arrived.
        EXPECT_GT(seen.load(), 0);
        // The proxy outlives the command, which was declared after it.
        proxy.GetValueChangedEvent().Disconnect(&onChanged);
    });
}

// The description's metadata can announce that the value text changed without
// a value change ("display_changed"): the proxy re-reads its text.
TEST(CaptureObjectMTProxyTests, DisplayChangeRefetchesTheValueText)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureParam source;
        auto* metadata = new CMTSharedMetadata();
        CMTCaptureString* unit = metadata->AddWritableString("unit", CStringInfo("Unit", nullptr, "dB"));
        Orvel::Core::INotify* displayChanged = metadata->AddEvent("display_changed");
        RunOn(threads.owner, [&] {
            source.GetWritableInfo().SetMax(1.0);
            // The store is attached with its unit before the proxy is built, so the first text the
            // proxy hands out already carries "dB". The test does not delete the store itself.
            source.GetWritableInfo().AttachUserData(metadata, true);
            source.SetValue(0.5);
        });
        std::unique_ptr<CConstCaptureParamMTProxy> proxy;
        CCountingCommand valueChanges;
        RunOn(threads.client, [&] {
            proxy = std::make_unique<CConstCaptureParamMTProxy>(source, &threads.client, threads.owner);
            // The value 0.5 is printed with two decimals, followed by the unit held in the
            // attached store.
            EXPECT_EQ(MTProxyTextOf(proxy->GetValueText()), "0.50 dB");
            proxy->GetValueChangedEvent().Connect(&valueChanges);
        });
        RunOn(threads.owner, [&] {
            // Changes what the text shows while the value stays at 0.5. The event that follows
            // tells the proxy to drop its old text.
            unit->SetValue("Hz");
            displayChanged->Notify();
        });
        Flush(threads.client);
        RunOn(threads.client, [&] {
            EXPECT_EQ(MTProxyTextOf(proxy->GetValueText()), "0.50 Hz");
            EXPECT_EQ(proxy->GetValue(), 0.5);
            EXPECT_EQ(valueChanges.GetCount(), 0); // the text only
            // Destroys the proxy on the client thread and before the counter that is still
            // connected to it.
            proxy.reset();
        });
    });
}

TEST(CaptureObjectMTProxyTests, ValueKindsRoundTripThroughTheOwnerThread)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureString text;
        CCaptureCurve curve;
        RunOn(threads.client, [&] {
            CCaptureStringMTProxy textProxy(text, &threads.client, threads.owner);
            textProxy.SetValue("abc");
            // The proxy returns its own write immediately, with no flush in between.
            EXPECT_STREQ(textProxy.GetValue(), "abc");
            textProxy.SetValueFromText("xyz");
            EXPECT_EQ(MTProxyTextOf(textProxy.GetValueText()), "xyz");

            CCaptureCurveMTProxy curveProxy(curve, &threads.client, threads.owner);
            // A new curve gives 2.0 back for 2.0. After the linear function with factor 3 is
            // written, the same input gives 6.0.
            EXPECT_EQ(curveProxy.GetValue().Evaluate(2.0), 2.0);
            Orvel::Tests::CLinearFunction triple(3.0);
            curveProxy.SetValue(triple);
            EXPECT_EQ(curveProxy.GetValue().Evaluate(2.0), 6.0);
        });
        RunOn(threads.owner, [&] {
            EXPECT_STREQ(text.GetValue(), "xyz");
            // The function object was local to the client command and is gone by now, so the
            // source must be holding a copy.
            EXPECT_EQ(curve.GetValue().Evaluate(2.0), 6.0);
        });
    });
}

// Without a listener invoker, over an owner with a thread of its own: the
// proxy's listener reads the proxy from the owner thread while another thread
// reads it too; a reader must never wait for the owner while holding what the
// owner's delivery needs.
TEST(CaptureObjectMTProxyTests, ListenerLessProxyOverAnOwnerThreadDoesNotDeadlock)
{
    RunWithTimeout([] {
        Orvel::System::CMessageLoopThread owner;
        CCaptureParam source;
        // The limit lies above the 200 writes below, so the final value is not clamped.
        RunOn(owner, [&] { source.GetWritableInfo().SetMax(1000.0); });
        CCaptureParamMTProxy proxy(source, nullptr, owner);
        std::atomic<int> seen{0};
        // Runs during delivery on the owner thread and asks for both value and text, so either
        // read would hang if it waited for the owner to become free.
        CCountingCommand onChanged([&] {
            proxy.GetValue();
            delete[] proxy.GetValueText();
            ++seen;
        });
        proxy.GetValueChangedEvent().Connect(&onChanged);

        constexpr int kWrites = 200;
        std::thread writer([&] {
            // Each write waits for the owner loop to finish it, so the source takes the values in
            // order and ends at 200.
            for (int i = 1; i <= kWrites; ++i)
                RunOn(owner, [&source, i] { source.SetValue(i); });
        });
        // Keeps reading value text and gesture state from a third thread, so that refreshes
        // overlap with deliveries on the owner.
        std::thread reader([&] {
            for (int i = 0; i < kWrites; ++i)
            {
                delete[] proxy.GetValueText();
                proxy.IsCaptured();
            }
        });
        writer.join();
        reader.join();
        EXPECT_EQ(proxy.GetValue(), kWrites);
        EXPECT_GT(seen.load(), 0);
        proxy.GetValueChangedEvent().Disconnect(&onChanged);
    });
}

TEST(CaptureObjectMTProxyTests, TextInputAnswersWhatTheSourceDidWithIt)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureParam param;
        CCaptureCurve curve;
        RunOn(threads.owner, [&] { param.GetWritableInfo().SetMax(10.0); });
        RunOn(threads.client, [&] {
            CCaptureParamMTProxy paramProxy(param, &threads.client, threads.owner);
            // The text is not a number, so the source rejects it and the proxy passes that answer
            // back.
            EXPECT_FALSE(paramProxy.TrySetValueFromText("loud"));
            // True means that the text was accepted, not that it was stored unchanged: 25 is
            // clamped to the maximum of 10.
            EXPECT_TRUE(paramProxy.TrySetValueFromText("25"));
            EXPECT_EQ(paramProxy.GetValue(), 10.0);
            CCaptureCurveMTProxy curveProxy(curve, &threads.client, threads.owner);
            // A curve cannot be set from text, so the answer is false whatever the input.
            EXPECT_FALSE(curveProxy.TrySetValueFromText("x"));
        });
    });
}

} // namespace
