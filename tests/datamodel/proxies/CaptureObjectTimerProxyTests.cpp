/*
 * Checks proxies that collect changes of a capture object and pass them on when a timer ticks. The
 * timers are ticked by hand, so a test decides exactly when pending changes become notifications.
 * Between ticks the proxy serves a cached value and only marks that the source has changed; the
 * tick notifies, and the next read fetches the new value. Writes and gestures made through the
 * proxy skip the wait, notify at once and must not be repeated by the following tick.
 */
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/proxies/CaptureObjectTimerProxy.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CHandTickedTimerProvider;
using Orvel::Tests::CCountingCommand;
using Log = std::vector<std::string>;

// A string that counts how often its value is read.
class CCountedString : public CCaptureString
{
public:
    const char* GetInnerValue() const override
    {
        // Mutable because the override is const. The count shows whether the proxy answered from
        // its cache or went to the source.
        ++reads;
        return CCaptureString::GetInnerValue();
    }
    mutable int reads = 0;
};

// Frees the array it is given. A null text is allowed and becomes a visible marker, so that a
// failed comparison prints something readable.
std::string TakeTimerProxyText(const char* text)
{
    std::string copy = text != nullptr ? text : "<null>";
    delete[] text;
    return copy;
}

struct SStringProxyFixture
{
    CCountedString source;
    CHandTickedTimerProvider timers;
    std::unique_ptr<CCaptureStringTimerProxy> proxy;
    Log log;
    CCountingCommand onValue{[this] { log.push_back("value"); }};
    CCountingCommand onCapture{[this] { log.push_back("capture"); }};
    CCountingCommand onRelease{[this] { log.push_back("release"); }};

    SStringProxyFixture()
    {
        // Set before the proxy exists, so the fixture starts with no pending change and an empty
        // log.
        source.SetValue("a");
        proxy = std::make_unique<CCaptureStringTimerProxy>(source, timers);
        proxy->GetValueChangedEvent().Connect(&onValue);
        proxy->GetCaptureEvent().Connect(&onCapture);
        proxy->GetReleaseEvent().Connect(&onRelease);
    }
    void Tick() { timers.TickAll(); }
    // Empties the log while returning it, so each check covers only the events since the previous
    // one.
    Log Take() { return std::exchange(log, {}); }
};

TEST(CaptureObjectTimerProxyTests, ReadsTheSourceLazilyOncePerChange)
{
    SStringProxyFixture f;
    // Discards reads made while the fixture was set up, so only those caused by the calls below
    // are counted.
    f.source.reads = 0;
    EXPECT_STREQ(f.proxy->GetValue(), "a");
    EXPECT_STREQ(f.proxy->GetValue(), "a");
    EXPECT_EQ(f.source.reads, 1);

    f.source.SetValue("b");
    f.source.SetValue("c");
    f.source.SetValue("d");
    EXPECT_STREQ(f.proxy->GetValue(), "a"); // until the tick
    f.Tick();
    // Three changes before one tick give a single notification, and the value read afterwards is
    // the last one, "d".
    EXPECT_EQ(f.Take(), Log{"value"});
    EXPECT_STREQ(f.proxy->GetValue(), "d");
    f.Tick();
    EXPECT_TRUE(f.log.empty());

    // Values are not compared: a round trip to the same text is a change.
    f.source.SetValue("e");
    f.source.SetValue("d");
    f.Tick();
    EXPECT_EQ(f.Take(), Log{"value"});
}

TEST(CaptureObjectTimerProxyTests, GesturesFrameTheValueStepOfTheirTick)
{
    SStringProxyFixture f;
    f.source.Capture();
    f.source.SetValue("b");
    f.Tick();
    // Capture comes before the value and release after it, so listeners see the value change
    // inside the gesture.
    EXPECT_EQ(f.Take(), (Log{"capture", "value"}));
    f.source.SetValue("c");
    f.source.Release();
    f.Tick();
    EXPECT_EQ(f.Take(), (Log{"value", "release"}));
    // A capture and release within one tick leave the state as it was, so neither is reported.
    f.source.Capture();
    f.source.Release();
    f.Tick();
    EXPECT_TRUE(f.log.empty());
}

TEST(CaptureObjectTimerProxyTests, PauseHoldsChangesAndGesturesUntilTheNextTick)
{
    SStringProxyFixture f;
    f.proxy->SetPaused(true);
    f.source.SetValue("b");
    f.source.SetValue("c");
    // Made after the value changes, yet reported before them below: the order within a tick is
    // fixed and does not follow the order of the calls.
    f.source.Capture();
    f.Tick();
    f.Tick();
    EXPECT_TRUE(f.log.empty());
    EXPECT_FALSE(f.proxy->IsCaptured());
    f.proxy->SetPaused(false);
    // Ending the pause delivers nothing by itself; the held changes wait for the next tick.
    EXPECT_TRUE(f.log.empty());
    f.Tick();
    EXPECT_EQ(f.Take(), (Log{"capture", "value"}));
    EXPECT_STREQ(f.proxy->GetValue(), "c");
}

TEST(CaptureObjectTimerProxyTests, DisabledUpdatesPassGesturesAndServeTheCache)
{
    SStringProxyFixture f;
    // Fills the cache while updates are still enabled, so there is an "a" to serve later.
    EXPECT_STREQ(f.proxy->GetValue(), "a");
    f.proxy->EnableUpdate(false);
    f.source.SetValue("b");
    f.source.Capture();
    f.Tick();
    // The gesture passes although updates are off, while the value change made before it stays
    // pending.
    EXPECT_EQ(f.Take(), Log{"capture"});
    EXPECT_STREQ(f.proxy->GetValue(), "a");
    EXPECT_EQ(TakeTimerProxyText(f.proxy->GetValueText()), "a");
    // With updates disabled, writes are dropped as well: the source keeps "b", the text input
    // answers false and no event fires.
    f.proxy->SetValue("x");
    EXPECT_FALSE(f.proxy->TrySetValueFromText("y"));
    EXPECT_STREQ(f.source.GetValue(), "b");
    EXPECT_STREQ(f.proxy->GetValue(), "a");
    EXPECT_TRUE(f.log.empty());

    f.proxy->EnableUpdate(true);
    f.Tick();
    // The change to "b" was held rather than lost, so the first tick after enabling reports it.
    EXPECT_EQ(f.Take(), Log{"value"});
    EXPECT_EQ(TakeTimerProxyText(f.proxy->GetValueText()), "b");

    // Other kinds show their description's name; an empty cache shows nothing.
    CCaptureCurve curve;
    curve.GetWritableInfo().SetName("Response");
    CConstCaptureCurveTimerProxy curveProxy(curve, f.timers);
    curveProxy.EnableUpdate(false);
    EXPECT_EQ(curveProxy.GetValueText(), nullptr);
    // An empty cache is filled on the first read even with updates disabled, which is why the text
    // below is no longer null.
    EXPECT_EQ(curveProxy.GetValue().Evaluate(2.0), 2.0);
    EXPECT_EQ(TakeTimerProxyText(curveProxy.GetValueText()), "Response");
}

TEST(CaptureObjectTimerProxyTests, WritesNotifyOnceAtOnceAndTakeThePendingChange)
{
    SStringProxyFixture f;
    f.source.SetValue("pending");
    f.proxy->SetValue("b");
    // The write also covers the change to "pending" that was waiting for a tick, so the tick below
    // has nothing left to report.
    EXPECT_EQ(f.Take(), Log{"value"});
    EXPECT_STREQ(f.source.GetValue(), "b");
    f.Tick();
    EXPECT_TRUE(f.log.empty());
    f.source.reads = 0;
    EXPECT_STREQ(f.proxy->GetValue(), "b");
    EXPECT_EQ(f.source.reads, 0); // the cache holds what the source read back

    EXPECT_TRUE(f.proxy->TrySetValueFromText("typed"));
    EXPECT_EQ(f.Take(), Log{"value"});
    EXPECT_STREQ(f.source.GetValue(), "typed");

    // Curves have no text form: the source ignores the text.
    CCaptureCurve curve;
    CCaptureCurveTimerProxy curveProxy(curve, f.timers);
    EXPECT_FALSE(curveProxy.TrySetValueFromText("2x"));
    Orvel::Tests::CLinearFunction triple(3.0);
    curveProxy.SetValue(triple);
    EXPECT_EQ(curve.GetValue().Evaluate(1.0), 3.0);
    EXPECT_NE(&curveProxy.GetValue(), &curve.GetValue()); // a clone of its own
    EXPECT_EQ(curveProxy.GetValue().Evaluate(1.0), 3.0);
}

TEST(CaptureObjectTimerProxyTests, OwnGesturesFireOnceAndTheEchoAddsNothing)
{
    SStringProxyFixture f;
    CCountingCommand sourceCaptures;
    f.source.GetCaptureEvent().Connect(&sourceCaptures);
    f.proxy->Capture();
    f.proxy->Capture();
    EXPECT_EQ(f.Take(), Log{"capture"});
    EXPECT_TRUE(f.source.IsCaptured());
    // The source reports the proxy's own capture back. The proxy already has that state, so the
    // tick adds no second event.
    f.Tick();
    EXPECT_TRUE(f.log.empty());
    f.proxy->Release();
    f.proxy->Release();
    EXPECT_EQ(f.Take(), Log{"release"});
    f.Tick();
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(sourceCaptures.GetCount(), 1);
    // The counter is destroyed before the fixture's source, so it must not remain connected.
    f.source.GetCaptureEvent().Disconnect(&sourceCaptures);
}

TEST(CaptureObjectTimerProxyTests, RefreshTimeReplacesTheTimer)
{
    CCaptureString source;
    CHandTickedTimerProvider timers;
    {
        CConstCaptureStringTimerProxy proxy(source, timers);
        Orvel::Core::ICommand* first = timers.Commands().front();
        EXPECT_EQ(timers.PeriodOf(first), 50.0);
        proxy.SetRefreshTime(100);
        EXPECT_EQ(proxy.GetRefreshTime(), 100);
        ASSERT_EQ(timers.TimerCount(), 1u);
        // The old command was removed and deleted: one timer, at the new period.
        EXPECT_EQ(timers.removals.load(), 1);
        EXPECT_EQ(timers.additions.load(), 2);
        EXPECT_EQ(timers.PeriodOf(timers.Commands().front()), 100.0);
    }
    // Leaving the scope destroyed the proxy, which must also remove the replacement timer from the
    // provider.
    EXPECT_EQ(timers.TimerCount(), 0u);
    source.SetValue("after"); // the proxy's listeners are gone
}

// A custom property changed on another thread while the GUI thread ticks: the
// other thread only marks the proxy.
TEST(CaptureObjectTimerProxyTests, ChangesFromAnotherThreadOnlyMarkTheProxy)
{
    Orvel::Tests::RunWithTimeout([] {
        // The source is given a pointer to this lock, so it is declared first and outlives the
        // source.
        Orvel::System::CCriticalSection storeLock;
        CMTCaptureCustomProperty source(&storeLock);
        CHandTickedTimerProvider timers;
        CConstCaptureCustomPropertyTimerProxy proxy(source, timers);
        std::atomic<int> notifications{0};
        CCountingCommand onValue([&] { ++notifications; });
        proxy.GetValueChangedEvent().Connect(&onValue);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 1; i <= 500; ++i)
                source.SetValue(Orvel::Tests::CIntPropertyValue(i));
            done = true;
        });
        // Ticks run while the worker is still writing, so marking and delivering overlap. The flag
        // is set only after the last write.
        while (!done.load())
            timers.TickAll();
        worker.join();
        // The last write may come after the loop's final tick, so one more tick is needed to
        // deliver it.
        timers.TickAll();
        // Ticks merge however many writes fell between them, so only a lower bound is certain. The
        // value must still be the last one written, 500.
        EXPECT_GE(notifications.load(), 1);
        EXPECT_EQ(dynamic_cast<const Orvel::Tests::CIntPropertyValue&>(proxy.GetValue()).GetValue(), 500);
    });
}

} // namespace
