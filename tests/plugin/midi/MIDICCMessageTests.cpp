/*
 * Tests a MIDI message object that reports writes through two events, and a timer-driven proxy
 * that republishes such a message. Small listener types count or log the events, and the watcher
 * structs connect them on construction and disconnect them on destruction. The proxy tests write
 * to a source message, let a timer tick, and then read the proxy's own copy. They do this with a
 * timer ticked by hand, with a second thread writing, and with a running message loop.
 */
#include "plugin/midi/MIDICCMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/timers/MessageLoop.h"
#include "plugin/midi/MIDIMessage.h"
#include "tests/core/HandDrivenDoubles.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;

struct CCounts : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

struct CWatchedMessage
{
    CWatchedMessage()
    {
        message.GetSetEvent().AddListener(&set);
        message.GetChangedEvent().AddListener(&changed);
    }
    // The counters are declared after the message and so are destroyed before it. They must come
    // off its events here, while all three members still exist.
    ~CWatchedMessage()
    {
        message.GetSetEvent().Disconnect(&set);
        message.GetChangedEvent().Disconnect(&changed);
    }
    CMIDICCMessage message;
    CCounts set;
    CCounts changed;
};

// Channels count from 1 but the status byte counts from 0, so channel 10 gives 0xB0 + 10 - 1 =
// 0xB9. The arguments are not checked: callers keep the channel within 1 to 16 and the other two
// within 0 to 127.
CMIDIEvent ControlChange(int channel, int controller, int value)
{
    CMIDIEvent event;
    event.SetSize(3);
    event.GetData()[0] = static_cast<unsigned char>(0xB0 + channel - 1);
    event.GetData()[1] = static_cast<unsigned char>(controller);
    event.GetData()[2] = static_cast<unsigned char>(value);
    return event;
}

TEST(MIDICCMessage, SettersFireChangedOnlyOnChange)
{
    CWatchedMessage w;
    // This first write fires both events, so the counts below start from one each.
    w.message.SetMessage(ControlChange(10, 7, 100));
    EXPECT_EQ(w.message.GetType(), Audio::MIDI::kMIDIControlChange);
    EXPECT_EQ(w.message.GetChannel(), 10);
    EXPECT_EQ(w.message.GetNumber(), 7);
    EXPECT_EQ(w.changed.count, 1);

    w.message.SetChannel(10);
    EXPECT_EQ(w.set.count, 2);
    EXPECT_EQ(w.changed.count, 1) << "the same channel fires only the set event";
    // Three real changes add three to both counts. The status byte ends as 0x90 for note on plus 3
    // - 1 for the channel, which shows that SetType leaves the channel alone.
    w.message.SetChannel(3);
    w.message.SetType(Audio::MIDI::kMIDINoteOn);
    w.message.SetNumber(60);
    EXPECT_EQ(w.message.GetMessage().GetData()[0], 0x92);
    EXPECT_EQ(w.message.GetNumber(), 60);
    EXPECT_EQ(w.changed.count, 4);
    EXPECT_EQ(w.set.count, 5);
}

TEST(MIDICCMessage, CopyFromWithForceAlwaysFires)
{
    CMIDICCMessage source;
    source.SetMessage(ControlChange(1, 1, 1));
    CWatchedMessage w;
    // The first copy differs from the fresh message and counts as a change. The second is equal
    // and fires the set event alone, while force makes the equal third copy count as a change
    // again.
    w.message.CopyFrom(source, false);
    w.message.CopyFrom(source, false);
    EXPECT_EQ(w.changed.count, 1);
    w.message.CopyFrom(source, true);
    EXPECT_EQ(w.changed.count, 2);
    EXPECT_EQ(w.set.count, 3);

    CMIDIEvent shortEvent;
    shortEvent.SetSize(1);
    // A one-byte system message carries neither a channel nor a number, so the getters answer 0
    // and -1, both outside the valid ranges.
    shortEvent.GetData()[0] = 0xF8;
    w.message.SetMessage(shortEvent);
    EXPECT_EQ(w.message.GetNumber(), -1);
    EXPECT_EQ(w.message.GetChannel(), 0);
    w.message.SetNumber(5);
    EXPECT_EQ(w.message.GetMessage().GetSize(), 1) << "nothing to write into";
}

// The proxy's own events, counted.
struct CWatchedProxy
{
    explicit CWatchedProxy(const IConstMIDICCMessage& source) : proxy(source, timers)
    {
        proxy.GetSetEvent().AddListener(&set);
        proxy.GetChangedEvent().AddListener(&changed);
    }
    ~CWatchedProxy()
    {
        proxy.GetSetEvent().Disconnect(&set);
        proxy.GetChangedEvent().Disconnect(&changed);
    }
    // The proxy's constructor takes the timer provider, so the provider is declared first. It is
    // then built before the proxy and destroyed after it.
    Orvel::Tests::CHandTickedTimerProvider timers;
    CConstMIDICCMessageTimerProxy proxy;
    CCounts set;
    CCounts changed;
};

TEST(MIDICCMessageTimerProxy, ABurstOfWritesIsPublishedOncePerTickWithTheNewestContent)
{
    CMIDICCMessage source;
    source.SetMessage(ControlChange(2, 1, 0));
    CWatchedProxy w(source);
    ASSERT_EQ(w.timers.TimerCount(), 1u);
    EXPECT_EQ(w.timers.PeriodOf(w.timers.Commands()[0]), 50.0);
    EXPECT_EQ(w.proxy.GetChannel(), 0) << "nothing is copied before the source changes";

    // Both writes are forced, yet one tick yields a single event of each kind. The message for
    // channel 3 is replaced before the tick, so the proxy's listeners do not see it.
    source.SetMessage(ControlChange(3, 7, 1), true);
    source.SetMessage(ControlChange(4, 9, 2), true);
    EXPECT_EQ(w.proxy.GetChannel(), 0) << "published on the timer only";
    w.timers.TickAll();
    EXPECT_EQ(w.set.count, 1);
    EXPECT_EQ(w.changed.count, 1);
    EXPECT_EQ(w.proxy.GetChannel(), 4);
    EXPECT_EQ(w.proxy.GetNumber(), 9);

    // An equal write is an update without a change.
    source.SetMessage(ControlChange(4, 9, 2));
    w.timers.TickAll();
    EXPECT_EQ(w.set.count, 2);
    EXPECT_EQ(w.changed.count, 1);
    // No write came since the last tick, so this one publishes nothing.
    w.timers.TickAll();
    EXPECT_EQ(w.set.count, 2);

    // Writing the copy fires none of the proxy's events; the next source change wins.
    w.proxy.SetChannel(9);
    EXPECT_EQ(w.proxy.GetChannel(), 9);
    // These are still the two updates and the one change counted before the copy was written.
    EXPECT_EQ(w.set.count + w.changed.count, 3);
    source.SetChannel(5);
    w.timers.TickAll();
    EXPECT_EQ(w.proxy.GetChannel(), 5);
}

TEST(MIDICCMessageTimerProxy, TheRefreshTimeRestartsTheTimerAndDestructionDisconnects)
{
    CMIDICCMessage source;
    Orvel::Tests::CHandTickedTimerProvider timers;
    auto proxy = std::make_unique<CConstMIDICCMessageTimerProxy>(source, timers);
    System::IRefreshTime& refresh = *proxy;
    // The new time replaces the running timer and does not add a second one: the count stays at 1
    // while the period becomes 20.
    refresh.SetRefreshTime(20);
    EXPECT_EQ(refresh.GetRefreshTime(), 20);
    ASSERT_EQ(timers.TimerCount(), 1u);
    EXPECT_EQ(timers.PeriodOf(timers.Commands()[0]), 20.0);
    source.SetMessage(ControlChange(1, 1, 1));
    timers.TickAll();
    EXPECT_EQ(proxy->GetChannel(), 1);

    proxy.reset();
    EXPECT_EQ(timers.TimerCount(), 0u);
    // Nothing listens any more (a listener left behind would run on a freed proxy).
    source.SetMessage(ControlChange(2, 2, 2));
}

TEST(MIDICCMessageTimerProxy, WritesFromAnotherThreadArriveWhole)
{
    CMIDICCMessage source;
    CWatchedProxy w(source);
    std::thread writer(
        [&]
        {
            // Controller and value carry the same number, so a copy mixed from two different
            // writes shows up as two unequal data bytes.
            for (int i = 1; i <= 2000; ++i)
                source.SetMessage(ControlChange(1 + i % 16, i % 128, i % 128), true);
        });
    for (int i = 0; i < 200; ++i)
    {
        w.timers.TickAll();
        // A copy is never torn: controller and value were written together.
        const auto& message = w.proxy.GetMessage();
        // Ticks may come before the writer's first message, when the copy need not hold three
        // bytes to compare.
        if (message.GetSize() == 3)
        {
            EXPECT_EQ(message.GetData()[1], message.GetData()[2]);
        }
    }
    writer.join();
    // The writer may finish after the loop's last tick, so one more tick fetches the final write.
    // For i = 2000 that is channel 1 + 0 = 1 and number 80.
    w.timers.TickAll();
    EXPECT_EQ(w.proxy.GetChannel(), 1 + 2000 % 16);
    EXPECT_EQ(w.proxy.GetNumber(), 2000 % 128);
}

// Records the order in which the proxy's two events fire.
struct COrderRecorder : Core::ICommand
{
    COrderRecorder(std::string& log, char mark) : log(log), mark(mark) {}
    void Execute() override { log.push_back(mark); }
    // Recorders share one string, so the marks of different events line up in firing order. The
    // string must outlive them.
    std::string& log;
    char mark;
};

TEST(MIDICCMessageTimerProxy, StartsUnknownAndPublishesUpdateBeforeChange)
{
    CMIDICCMessage source;
    source.SetMessage(ControlChange(2, 1, 0));
    Orvel::Tests::CHandTickedTimerProvider timers;
    CConstMIDICCMessageTimerProxy proxy(source, timers);
    EXPECT_EQ(proxy.GetType(), Audio::MIDI::kMIDIUnknown)
        << "the source's message is not copied at construction";
    timers.TickAll();
    EXPECT_EQ(proxy.GetType(), Audio::MIDI::kMIDIUnknown) << "nor on a tick without a change";

    std::string log;
    COrderRecorder updated(log, 'u');
    COrderRecorder changed(log, 'c');
    proxy.GetSetEvent().AddListener(&updated);
    proxy.GetChangedEvent().AddListener(&changed);
    // The source already holds this message, so these writes are no change. The proxy reports an
    // update but takes no copy, and its type stays unknown although the source holds a control
    // change.
    for (int i = 0; i < 5; ++i)
        source.SetMessage(ControlChange(2, 1, 0));
    timers.TickAll();
    EXPECT_EQ(log, "u") << "equal writes without force: one update, no change";
    EXPECT_EQ(proxy.GetType(), Audio::MIDI::kMIDIUnknown);

    // The log keeps its earlier u, so this refresh adds only "uc".
    source.SetMessage(ControlChange(2, 1, 0), true);
    timers.TickAll();
    EXPECT_EQ(log, "uuc") << "a forced write: update, then change, in one refresh";
    EXPECT_EQ(proxy.GetType(), Audio::MIDI::kMIDIControlChange);
    proxy.GetSetEvent().Disconnect(&updated);
    proxy.GetChangedEvent().Disconnect(&changed);
}

// Runs a function: work handed to the loop thread.
struct CRun : Core::ICommand
{
    explicit CRun(std::function<void()> f) : function(std::move(f)) {}
    void Execute() override { function(); }
    std::function<void()> function;
};

struct CAtomicCounts : Core::ICommand
{
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

// A writer thread feeds the source while a real message loop (the GUI's
// role) runs the proxy's timer: no torn copy, no race, the newest content wins.
TEST(MIDICCMessageTimerProxy, AWriterThreadFeedsTheProxyWhileTheLoopPumps)
{
    CMIDICCMessage source;
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    std::unique_ptr<CConstMIDICCMessageTimerProxy> proxy;
    CAtomicCounts updated;
    CAtomicCounts changed;
    std::atomic<bool> torn{false};
    struct CCheck : Core::ICommand
    {
        void Execute() override
        {
            const auto& message = proxy->GetMessage();
            if (message.GetSize() == 3 && message.GetData()[1] != message.GetData()[2])
                torn->store(true);
        }
        // Both pointers stay null until the make step fills them in, which has to happen before
        // this listener is added to the event.
        CConstMIDICCMessageTimerProxy* proxy = nullptr;
        std::atomic<bool>* torn = nullptr;
    } check;
    // Creating, connecting and destroying the proxy all run as work on the loop, so these steps do
    // not overlap with its timer callbacks.
    CRun make(
        [&]
        {
            proxy = std::make_unique<CConstMIDICCMessageTimerProxy>(source, loop);
            proxy->SetRefreshTime(5);
            proxy->GetSetEvent().AddListener(&updated);
            proxy->GetChangedEvent().AddListener(&changed);
            check.proxy = proxy.get();
            check.torn = &torn;
            proxy->GetChangedEvent().AddListener(&check);
        });
    ASSERT_TRUE(loop.Invoke(&make, false));

    std::thread writer(
        [&]
        {
            for (int i = 1; i <= 3000; ++i)
            {
                source.SetMessage(ControlChange(1 + i % 16, i % 128, i % 128), true);
                // The pauses spread the writes over many timer periods, so writing and publishing
                // overlap.
                if (i % 100 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    writer.join();
    // This gives the timer time to run again after the last write; without it the final checks
    // could read an older message.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    int channel = 0;
    int number = 0;
    CRun finish(
        [&]
        {
            channel = proxy->GetChannel();
            number = proxy->GetNumber();
            proxy->GetSetEvent().Disconnect(&updated);
            proxy->GetChangedEvent().Disconnect(&changed);
            proxy->GetChangedEvent().Disconnect(&check);
            proxy.reset();
        });
    ASSERT_TRUE(loop.Invoke(&finish, false));
    loop.Stop();
    EXPECT_FALSE(torn.load());
    // The last write has i = 3000, which gives channel 1 + 8 = 9 and number 56.
    EXPECT_EQ(channel, 1 + 3000 % 16);
    EXPECT_EQ(number, 3000 % 128);
    // A published change comes with an update, so updates cannot be the smaller count.
    EXPECT_GE(updated.count.load(), changed.count.load());
    EXPECT_GE(changed.count.load(), 1);
    EXPECT_LT(changed.count.load(), 3000) << "bursts are published once per period";
}

} // namespace
