// A hosted VST 3 plug-in's edit reports turned into one capture of the host
// model: nesting, the automatic gesture of lone changes, and reports from
// several threads at once.

#include "core/base/Command.h"
#include "hosting/vst3/VST3EditGestures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Orvel::Audio::VST3Host::CVST3EditGestures;

// Atomic, because the last test raises these events from four plug-in threads and the ticker.
class CCountingListener : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    std::atomic<int> count{0};
};

class VST3EditGestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gestures.GetCapture().GetCaptureEvent().AddListener(&captures);
        gestures.GetCapture().GetReleaseEvent().AddListener(&releases);
        gestures.GetStateChangedEvent().AddListener(&changes);
    }
    void TearDown() override
    {
        // The listeners are declared after gestures and so are destroyed before it; without this
        // step its events would be left holding pointers to dead objects.
        gestures.GetCapture().GetCaptureEvent().Disconnect(&captures);
        gestures.GetCapture().GetReleaseEvent().Disconnect(&releases);
        gestures.GetStateChangedEvent().Disconnect(&changes);
    }
    // Captured state, capture events, release events.
    void ExpectState(bool captured, int captureCount, int releaseCount, const char* when)
    {
        // The expected counts are totals since the start of the test, not since the previous
        // check.
        EXPECT_EQ(gestures.GetCapture().IsCaptured(), captured) << when;
        EXPECT_EQ(captures.count.load(), captureCount) << when;
        EXPECT_EQ(releases.count.load(), releaseCount) << when;
    }

    CVST3EditGestures gestures;
    CCountingListener captures;
    CCountingListener releases;
    CCountingListener changes;
};

TEST_F(VST3EditGestures, NestedBeginsCaptureOnceAndTheLastEndReleases)
{
    gestures.BeginGesture();
    gestures.BeginGesture();
    ExpectState(true, 1, 0, "two begins");
    // The open gestures go from 2 to 1 here and to 0 at the next end; only that last step
    // releases.
    gestures.EndGesture();
    ExpectState(true, 1, 0, "first end");
    gestures.EndGesture();
    ExpectState(false, 1, 1, "second end");
    // A surplus end (a plug-in's unbalanced endEdit) changes nothing, and the next
    // gesture still captures.
    gestures.EndGesture();
    // The count must stop at zero. At -1 the next begin would only bring it back to 0, and the
    // host would miss the capture.
    EXPECT_EQ(gestures.GetGestureCount(), 0);
    gestures.BeginGesture();
    ExpectState(true, 2, 1, "begin after a surplus end");
    gestures.EndGesture();
    ExpectState(false, 2, 2, "its end");
}

TEST_F(VST3EditGestures, ALoneChangeOpensAGestureThatTheFirstQuietTickCloses)
{
    gestures.NotifyStateChanged();
    ExpectState(true, 1, 0, "lone change");
    EXPECT_EQ(changes.count.load(), 1);
    gestures.OnTick(); // the tick right after the change sees it
    ExpectState(true, 1, 0, "tick after the change");
    // Several changes between two ticks count the same as one: the next tick sees that something
    // changed and keeps the gesture open.
    gestures.NotifyStateChanged();
    gestures.NotifyStateChanged();
    gestures.OnTick();
    ExpectState(true, 1, 0, "tick after more changes");
    EXPECT_EQ(changes.count.load(), 3);
    // No change has come since the previous tick, so this one closes the gesture.
    gestures.OnTick();
    ExpectState(false, 1, 1, "first quiet tick");
    gestures.OnTick();
    ExpectState(false, 1, 1, "later ticks");
    EXPECT_EQ(gestures.GetGestureCount(), 0);
}

TEST_F(VST3EditGestures, ChangesInsideAnOpenGestureOpenNoSecondOne)
{
    gestures.BeginGesture();
    gestures.NotifyStateChanged();
    gestures.OnTick();
    gestures.OnTick();
    ExpectState(true, 1, 0, "changes and ticks inside a gesture");
    gestures.EndGesture();
    ExpectState(false, 1, 1, "end");
    // These ticks would close an automatic gesture left over from the change above, and a second
    // release would show it.
    gestures.OnTick();
    gestures.OnTick();
    ExpectState(false, 1, 1, "ticks after the end");

    // An explicit gesture begun while the automatic one is open keeps the capture
    // until its own end, whichever closes first.
    gestures.NotifyStateChanged();
    gestures.BeginGesture();
    // Two gestures are open now. The first tick still sees the change, the second closes the
    // automatic one, and the count goes from 2 to 1, so the capture stays until the explicit end.
    gestures.OnTick();
    gestures.OnTick();
    ExpectState(true, 2, 1, "automatic gesture closed under an explicit one");
    gestures.EndGesture();
    ExpectState(false, 2, 2, "explicit end");
}

TEST_F(VST3EditGestures, ReportsFromManyThreadsBalanceCapturesAndReleases)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<bool> ticking{true};
    // It ticks without a pause, to meet the other threads in as many states as possible.
    std::thread ticker([&] {
        while (ticking.load())
            gestures.OnTick();
    });
    std::vector<std::thread> plugins;
    for (int t = 0; t < kThreads; ++t)
        plugins.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i)
            {
                // A third of the rounds report a lone change and the rest a full gesture. Adding t
                // shifts the pattern between threads: in round 0 threads 0 and 3 send a lone
                // change while 1 and 2 open a gesture.
                if ((i + t) % 3 == 0)
                {
                    gestures.NotifyStateChanged();
                    continue;
                }
                gestures.BeginGesture();
                gestures.NotifyStateChanged();
                gestures.EndGesture();
            }
        });
    for (std::thread& plugin : plugins)
        plugin.join();
    // The ticker stops only after the plug-in threads are joined, so nothing runs beside the two
    // ticks below.
    ticking.store(false);
    ticker.join();
    // Two quiet ticks close whatever automatic gesture is left.
    gestures.OnTick();
    gestures.OnTick();
    EXPECT_EQ(gestures.GetGestureCount(), 0);
    EXPECT_FALSE(gestures.GetCapture().IsCaptured());
    // Gestures that overlap share one capture, so the exact number varies from run to run; what
    // must hold is that captures and releases are equal.
    EXPECT_GE(captures.count.load(), 1);
    EXPECT_EQ(captures.count.load(), releases.count.load());
    // Both branches report one change per round, so 4 * 2000 = 8000 changes must arrive and none
    // may be lost or doubled.
    EXPECT_EQ(changes.count.load(), kThreads * kRounds);
}

} // namespace
