/*
 * Exercises timer-driven proxies that mirror a capture parameter for a reader on another schedule.
 * A change in the source marks the proxy; a tick of the hand-driven timer then copies the value
 * into the proxy's cache and fires the proxy's own events. Writes made through the proxy take the
 * opposite path: they reach the source and notify at once, without a tick. The tests therefore
 * alternate changes, ticks and checks of the logged events, and the position of each tick is part
 * of what is tested. The last tests put the source on a second thread and let the timer go to
 * sleep.
 */
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/capture/wrappers/CaptureValueWrapperBodies.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "datamodel/proxies/ParamTimerProxy.h"
#include "core/timers/TimerSerializer.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CHandTickedTimerProvider;
using Orvel::Tests::CCountingCommand;

// Records the order in which a proxy's three events fire.
struct STimerProxyEventLog
{
    std::vector<std::string> entries;
    // The lambdas hold this object's address, so a log has to stay where it was built for as long
    // as its commands are connected.
    CCountingCommand onValue{[this] { entries.push_back("value"); }};
    CCountingCommand onCapture{[this] { entries.push_back("capture"); }};
    CCountingCommand onRelease{[this] { entries.push_back("release"); }};

    void Listen(const IConstCaptureParam& proxy)
    {
        proxy.GetValueChangedEvent().Connect(&onValue);
        proxy.GetCaptureEvent().Connect(&onCapture);
        proxy.GetReleaseEvent().Connect(&onRelease);
    }
    // Hands over what was logged and leaves an empty list, so the next check sees just the events
    // fired since this call.
    std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

using Log = std::vector<std::string>;

// Fires the source's change event while its value stays the same, which separates "was signalled"
// from "has a different value". The cast to a reference throws std::bad_cast if the event provider
// does not implement INotify.
void NotifyWithoutChange(const IConstCaptureParam& source)
{
    dynamic_cast<Orvel::Core::INotify&>(source.GetValueChangedEvent()).Notify();
}

// Members are destroyed in reverse order, so the source and the timers, declared first, outlive
// the proxy, which takes its timer out of the provider when it is destroyed.
struct SParamProxyFixture
{
    CCaptureParam source;
    CHandTickedTimerProvider timers;
    std::unique_ptr<CCaptureParamTimerProxy> proxy;
    STimerProxyEventLog log;

    SParamProxyFixture()
    {
        // The low maximum gives the write test something to clamp: 50.0 written through the proxy
        // comes back as 10.0.
        source.GetWritableInfo().SetMax(10.0);
        proxy = std::make_unique<CCaptureParamTimerProxy>(source, timers);
        log.Listen(*proxy);
    }
    void Tick() { timers.TickAll(); }
};

TEST(ParamTimerProxyTests, SignalledChangesAreRelayedOncePerTick)
{
    SParamProxyFixture f;
    f.source.SetValue(1.0);
    f.source.SetValue(2.0);
    f.source.SetValue(3.0);
    EXPECT_EQ(f.proxy->GetValue(), 0.0); // the cache, until the tick
    EXPECT_TRUE(f.log.entries.empty());
    f.Tick();
    // Three changes before the tick give one event, and the cache takes the last value, 3.0; 1.0
    // and 2.0 are never seen by a listener.
    EXPECT_EQ(f.log.Take(), Log{"value"});
    EXPECT_EQ(f.proxy->GetValue(), 3.0);
    f.Tick();
    EXPECT_TRUE(f.log.entries.empty());
    // The text is the source's, not the cache's.
    f.source.SetValue(4.0);
    // No tick has run since 4.0 was set, so the cache still holds 3.0 and "4.00" can come from the
    // source alone. The caller owns the returned array and frees it with delete[].
    const char* text = f.proxy->GetValueText();
    EXPECT_STREQ(text, "4.00");
    delete[] text;
}

// A source without change event: a plain field behind a wrapper; its SetValue
// notifies the wrapper's own event without comparing.
TEST(ParamTimerProxyTests, PollingComparesEveryTickAndSignalsOnlyDifferences)
{
    struct SField
    {
        double value = 0.0;
        double Get() const { return value; }
        void Set(double v) { value = v; }
    };
    struct SCase
    {
        const char* name;
        bool polling;
        bool silentChange; // the field is written without event
        double silentValue;
        bool signalSameValue;
        int notifications;
        double cached;
    };
    const double nan = std::nan("");
    // Without polling the event decides: a silent 2.0 is missed and the cache stays 0.0, while a
    // signalled 0.0 is relayed though nothing differs. With polling the comparison decides: 2.0
    // against 0.0 signals on the first tick and is equal on the second, and a signalled 0.0 is
    // dropped. A plain != would report NaN on every tick, since NaN differs even from itself; the
    // last row expects no event.
    const SCase cases[] = {
        {"silent change, no polling", false, true, 2.0, false, 0, 0.0},
        {"silent change, polling", true, true, 2.0, false, 1, 2.0},
        {"signal without change, no polling", false, false, 0.0, true, 1, 0.0},
        {"signal without change, polling", true, false, 0.0, true, 0, 0.0},
        {"NaN is no change, polling", true, true, nan, false, 0, nan},
    };
    for (const SCase& c : cases)
    {
        SField field;
        TCaptureValueWrapper<SField, IConstParamInfo, CParamInfo, double, double> source(&field, &SField::Get,
                                                                                          &SField::Set);
        CHandTickedTimerProvider timers;
        CConstCaptureParamTimerProxy proxy(source, timers);
        proxy.SetPolling(c.polling);
        STimerProxyEventLog log;
        log.Listen(proxy);
        if (c.silentChange)
            field.value = c.silentValue;
        if (c.signalSameValue)
            source.SetValue(field.value);
        timers.TickAll();
        // The second tick shows that a relayed change is not reported again, neither from a
        // leftover mark nor from a repeated comparison.
        timers.TickAll();
        EXPECT_EQ(static_cast<int>(log.entries.size()), c.notifications) << c.name;
        // NaN never equals NaN, so EXPECT_EQ would fail on a correctly stored value.
        if (std::isnan(c.cached))
        {
            EXPECT_TRUE(std::isnan(proxy.GetValue())) << c.name; // stored, yet not signalled
        }
        else
        {
            EXPECT_EQ(proxy.GetValue(), c.cached) << c.name;
        }
    }
}

TEST(ParamTimerProxyTests, GesturesFrameTheValueStepOfTheirTick)
{
    SParamProxyFixture f;
    f.source.Capture();
    f.source.SetValue(1.0);
    f.Tick();
    // Capture comes before the value and, in the next step, release after it, so a listener that
    // records a gesture finds each value step inside it.
    EXPECT_EQ(f.log.Take(), (Log{"capture", "value"}));
    EXPECT_TRUE(f.proxy->IsCaptured());
    f.source.SetValue(2.0);
    f.source.Release();
    f.Tick();
    EXPECT_EQ(f.log.Take(), (Log{"value", "release"}));
    // Begun and ended within one period: not seen.
    f.source.Capture();
    f.source.Release();
    f.Tick();
    EXPECT_TRUE(f.log.entries.empty());
    EXPECT_FALSE(f.proxy->IsCaptured());
}

TEST(ParamTimerProxyTests, WritesNotifyAtOnceAndTheEchoAddsNothing)
{
    SParamProxyFixture f;
    f.proxy->SetValue(0.5);
    EXPECT_EQ(f.log.Take(), Log{"value"});
    f.proxy->SetValue(0.5);
    // Writing 0.5 over 0.5 is no change and fires nothing, without waiting for a tick to find out.
    EXPECT_TRUE(f.log.entries.empty());
    f.proxy->SetValue(0.6);
    EXPECT_EQ(f.log.Take(), Log{"value"});
    // Both writes changed the source as well; this tick must not report them a second time to
    // listeners that were already told.
    f.Tick();
    EXPECT_TRUE(f.log.entries.empty());
    EXPECT_EQ(f.source.GetValue(), 0.6);
    // The cache holds the value as the source took it.
    f.proxy->SetValue(50.0);
    EXPECT_EQ(f.proxy->GetValue(), 10.0);
    // Discards the event of the clamped write, so the next check sees the gesture alone.
    f.log.Take();

    f.proxy->Capture();
    f.proxy->Capture();
    // The second Capture of a gesture already begun adds no event.
    EXPECT_EQ(f.log.Take(), Log{"capture"});
    EXPECT_TRUE(f.source.IsCaptured());
    f.Tick();
    EXPECT_TRUE(f.log.entries.empty());
    f.proxy->Release();
    EXPECT_EQ(f.log.Take(), Log{"release"});

    // Text that does not parse returns false and leaves source and listeners alone; "7" parses, is
    // written through and notifies at once like SetValue.
    EXPECT_FALSE(f.proxy->TrySetValueFromText("loud"));
    EXPECT_EQ(f.source.GetValue(), 10.0);
    EXPECT_TRUE(f.log.entries.empty());
    EXPECT_TRUE(f.proxy->TrySetValueFromText("7"));
    EXPECT_EQ(f.proxy->GetValue(), 7.0);
    EXPECT_EQ(f.log.Take(), Log{"value"});
}

TEST(ParamTimerProxyTests, PausedOrDisabledProxiesHoldTheirChangesBack)
{
    SParamProxyFixture f;
    f.proxy->SetPaused(true);
    EXPECT_TRUE(f.proxy->IsPaused());
    f.source.Capture();
    f.source.SetValue(1.0);
    f.Tick();
    EXPECT_TRUE(f.log.entries.empty());
    f.proxy->SetPaused(false);
    EXPECT_TRUE(f.log.entries.empty()); // resuming waits for the next tick
    f.Tick();
    // The pause kept both the gesture and the value, and they arrive in their usual order.
    EXPECT_EQ(f.log.Take(), (Log{"capture", "value"}));

    // Disabled updates stop gesture mirroring too.
    f.proxy->EnableUpdate(false);
    f.source.SetValue(2.0);
    f.source.Release();
    f.Tick();
    EXPECT_TRUE(f.log.entries.empty());
    // The source already holds 2.0, but with updates off the tick leaves the cache at 1.0.
    EXPECT_EQ(f.proxy->GetValue(), 1.0);
    f.proxy->EnableUpdate(true);
    f.Tick();
    EXPECT_EQ(f.log.Take(), (Log{"value", "release"}));
}

TEST(ParamTimerProxyTests, RefreshTimeReplacesTheTimer)
{
    CCaptureParam source;
    CHandTickedTimerProvider timers;
    {
        CConstCaptureParamTimerProxy proxy(source, timers);
        ASSERT_EQ(timers.TimerCount(), 1u);
        // This pointer is good only until SetRefreshTime is called; the new timer's command is
        // fetched afresh below.
        Orvel::Core::ICommand* first = timers.Commands().front();
        EXPECT_EQ(timers.PeriodOf(first), 50.0);
        EXPECT_EQ(proxy.GetRefreshTime(), 50);

        proxy.SetRefreshTime(100);
        EXPECT_EQ(proxy.GetRefreshTime(), 100);
        ASSERT_EQ(timers.TimerCount(), 1u);
        Orvel::Core::ICommand* second = timers.Commands().front();
        EXPECT_EQ(timers.PeriodOf(second), 100.0);
        // The old command was removed and deleted: one timer, at the new period.
        EXPECT_EQ(timers.removals.load(), 1);
        EXPECT_EQ(timers.additions.load(), 2);

        STimerProxyEventLog log;
        log.Listen(proxy);
        // The value still equals the cache, so the logged "value" can come from this signal alone
        // and proves that the new timer serves the proxy.
        NotifyWithoutChange(source);
        EXPECT_TRUE(timers.Tick(second));
        EXPECT_EQ(log.Take(), Log{"value"});
    }
    // Destruction removes the timer and leaves the source's events.
    EXPECT_EQ(timers.TimerCount(), 0u);
    // With a connection left behind, this change would call into the destroyed proxy.
    source.SetValue(1.0);
}

// A level that an audio thread sets: an atomic number whose change event
// fires on the setting thread.
class CAtomicLevel : public virtual IConstCaptureParam
{
public:
    void Set(double value)
    {
        // The store has to come before the notification. In the other order a tick in between
        // could use up the mark while reading the old number, and the last change would stay
        // unseen.
        m_value.store(value);
        m_changed.Notify();
    }

    Orvel::Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    double GetValue() const override { return m_value.load(); }
    // Capture and release share one provider that this class never notifies, in keeping with
    // IsCaptured, which answers false.
    Orvel::Core::IEventProvider& GetCaptureEvent() const override { return m_gesture; }
    Orvel::Core::IEventProvider& GetReleaseEvent() const override { return m_gesture; }
    bool IsCaptured() const override { return false; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetObjectInfo() const override { return m_info; }
    const char* GetValueText() const override { return Orvel::DataModel::Detail::MakeParamValueText(m_info, GetValue()); }

private:
    std::atomic<double> m_value{0.0};
    // Mutable because the const getters hand out non-const providers.
    mutable Orvel::System::CMTEventProvider m_changed;
    mutable Orvel::System::CMTEventProvider m_gesture;
    CParamInfo m_info{2, 0.0, 1000.0, 0.0};
};

// The source changes on its own thread while the GUI thread ticks and reads:
// the source's thread only marks the proxy, and the last change is never lost.
TEST(ParamTimerProxyTests, SourceThreadOnlyMarksTheProxy)
{
    Orvel::Tests::RunWithTimeout([] {
        CAtomicLevel source;
        CHandTickedTimerProvider timers;
        CConstCaptureParamTimerProxy proxy(source, timers);
        std::atomic<bool> done{false};
        // A plain int is enough as long as the proxy fires on the ticking thread; a relay on the
        // audio thread would make this counter a data race.
        int notifications = 0;
        CCountingCommand onValue([&] { ++notifications; });
        proxy.GetValueChangedEvent().Connect(&onValue);

        constexpr int kWrites = 2000;
        std::thread audio([&] {
            for (int i = 1; i <= kWrites; ++i)
                source.Set(i);
            done = true;
        });
        while (!done.load())
        {
            timers.TickAll();
            EXPECT_LE(proxy.GetValue(), kWrites);
        }
        audio.join();
        // The last Set may fall after the loop's last tick. Once the thread is joined, one more
        // tick must bring the cache to 2000.
        timers.TickAll();
        // Writes between two ticks merge, so the number of events depends on scheduling; at least
        // one is certain.
        EXPECT_GE(notifications, 1);
        EXPECT_EQ(proxy.GetValue(), kWrites);
    });
}

// Counts the requests to wake and does not resume anything itself; the test calls Resume in the
// place of the GUI thread. The count is atomic because Signal can run on the thread that changes
// the source.
struct SCountingWake : Orvel::System::IThreadWakeSignal
{
    void Signal() override { ++signals; }
    std::atomic<int> signals{0};
};

// At rest the proxies' timer stops; a change on the source's thread brings it back
// for one relay, and a polling proxy keeps it running.
TEST(ParamTimerProxyTests, AQuietSourceLetsTheTimerRestAndAChangeOnAnotherThreadWakesIt)
{
    CAtomicLevel source;
    CHandTickedTimerProvider provider;
    Orvel::System::CTimerSerializer serializer(&provider, true);
    SCountingWake wake;
    serializer.SetWakeSignal(&wake);
    CConstCaptureParamTimerProxy proxy(source, serializer);
    int notifications = 0;
    CCountingCommand onValue([&] { ++notifications; });
    proxy.GetValueChangedEvent().Connect(&onValue);

    // The proxy's timer lives in the serializer, which is itself one command of the provider.
    // Ticking that command with nothing marked puts the serializer to sleep and removes its timer.
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_TRUE(serializer.IsSleeping()) << "nothing was marked";
    EXPECT_EQ(provider.TimerCount(), 0u);

    std::thread([&] { source.Set(5.0); }).join();
    // The change on the other thread asks for a wake-up once; the timer comes back with Resume.
    EXPECT_EQ(wake.signals, 1);
    serializer.Resume();
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(proxy.GetValue(), 5.0);
    EXPECT_TRUE(serializer.IsSleeping()) << "the relay left nothing marked";

    // Paused, a change waits and keeps the timer going; unpaused, it is relayed.
    proxy.SetPaused(true);
    std::thread([&] { source.Set(6.0); }).join();
    serializer.Resume();
    for (int tick = 0; tick < 3; ++tick)
        ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_EQ(notifications, 1);
    // The held change is still marked after three ticks, and that mark keeps the serializer awake.
    EXPECT_FALSE(serializer.IsSleeping());
    proxy.SetPaused(false);
    ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(proxy.GetValue(), 6.0);
    EXPECT_TRUE(serializer.IsSleeping());

    const int signals = wake.signals;
    proxy.SetPolling(true);
    // Turning polling on has to wake a sleeping timer by itself, since a source that changes
    // silently would never do so. The count is compared with its former value because earlier
    // steps signalled too.
    EXPECT_EQ(wake.signals, signals + 1);
    serializer.Resume();
    for (int tick = 0; tick < 3; ++tick)
        ASSERT_TRUE(provider.Tick(&serializer));
    EXPECT_FALSE(serializer.IsSleeping()) << "a polling proxy reads its source every tick";
    serializer.SetEnabled(false);
}

} // namespace
