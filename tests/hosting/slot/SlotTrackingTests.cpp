// How the plug-in slot tells its host about the hosted plug-in's own edits: one
// notification per reported change and one more, under the host lock, at the end
// of the outermost gesture; changes reported off the GUI thread reach the host
// through the slot's timer; the tracking parameter silences the gesture ends; the
// processor's bypass is mirrored into the skin's bypass parameter both ways.

#include "tests/gui/MemoryHostFixture.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/slot/SlotTestSupport.h"

#include "core/threads/EventProvider.h"
#include "hosting/slot/LoadAudioPluginAction.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CLoadAudioPluginConfig;

// The host's lock, counting how deep it is held.
class CTrackingLock : public Core::ILock
{
public:
    void Lock() override { ++depth; }
    void Unlock() override { --depth; }
    int depth = 0;
};

// The host's change notifier: the lock depth at each notification.
class CTrackingNotifier : public Core::INotify
{
public:
    explicit CTrackingNotifier(const CTrackingLock& lock) : m_lock(lock) {}
    void Notify() const override { depths.push_back(m_lock.depth); }
    mutable std::vector<int> depths;

private:
    const CTrackingLock& m_lock;
};

// The slot's test model with the GUI thread's invoker and timers.
class CInvokingSlotModel : public CSlotTestModel
{
public:
    System::IThreadInvoker* GetThreadInvoker() override { return invoker; }
    System::ITimerProvider* GetTimerProvider() override { return timers; }
    System::IThreadInvoker* invoker = nullptr;
    System::ITimerProvider* timers = nullptr;
};

class SlotTracking : public Orvel::Tests::WidgetTests::CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CMemoryHostTest::SetUp();
        if (HasFatalFailure())
            return;
        model.invoker = &host.GetThreadInvoker();
        model.timers = &host.GetTimerProvider();
        track = &model.Param("track", 0.0, 1.0, 1.0);
        bypass = &model.Param("bypass", 0.0, 1.0, 0.0);
        CLoadAudioPluginConfig config;
        config.pluginPropertyId = "slot.plugin";
        config.trackUndoParamId = "track";
        config.bypassParamId = "bypass";
        slot.Configure(config);
        SSlotPluginSpec spec;
        spec.params = 3;
        model.Property("slot.plugin").SetValue(CSlotTestValue(spec));
        ASSERT_TRUE(slot.Connect(model));
        ASSERT_NE(slot.GetPlugin(), nullptr);
    }
    void TearDown() override { slot.Disconnect(); }

    DataModel::Objects::CCaptureParam& PluginParam(int index)
    {
        auto& processor = dynamic_cast<CSlotTestProcessor&>(*slot.GetPlugin()->GetAudioProcessor());
        return processor.Param(index);
    }
    // Runs the timers and posts until `done` or a generous deadline.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        for (const Orvel::Tests::CDeadline limit; !done() && !limit.Passed();)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

    CTrackingLock lock;
    CTrackingNotifier notifier{lock};
    DataModel::Objects::CCaptureParam* track = nullptr;
    DataModel::Objects::CCaptureParam* bypass = nullptr;
    CInvokingSlotModel model;
    CLoadAudioPluginAction slot{&lock, &notifier};
};

TEST_F(SlotTracking, NestedGesturesGiveOneNotificationForTheChangeAndOneUnderTheLockAtTheOutermostEnd)
{
    PluginParam(0).Capture();
    PluginParam(1).Capture();
    PluginParam(2).Capture();
    PluginParam(1).SetValue(0.5);
    EXPECT_EQ(notifier.depths, (std::vector<int>{0})) << "on the GUI thread the change goes out at once";
    PluginParam(2).Release();
    PluginParam(1).Release();
    EXPECT_EQ(notifier.depths, (std::vector<int>{0})) << "inner gesture ends commit nothing";
    PluginParam(0).Release();
    EXPECT_EQ(notifier.depths, (std::vector<int>{0, 1}));
    EXPECT_EQ(lock.depth, 0);

    // A gesture without a change commits nothing.
    PluginParam(0).Capture();
    PluginParam(0).Release();
    Pump();
    EXPECT_EQ(notifier.depths, (std::vector<int>{0, 1}));
}

TEST_F(SlotTracking, ABurstOfChangesOffTheGUIThreadReachesTheHostOnceThroughTheTimer)
{
    std::thread audio(
        [this]
        {
            for (int i = 0; i < 5; ++i)
                PluginParam(2).SetValue(0.1 * (i + 1));
        });
    audio.join();
    EXPECT_TRUE(notifier.depths.empty()) << "nothing is sent from the plug-in's thread";
    EXPECT_TRUE(PumpUntil([this] { return !notifier.depths.empty(); }));
    // Later timer ticks have nothing more to pass on.
    for (int i = 0; i < 8; ++i)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(notifier.depths, (std::vector<int>{0}));
}

TEST_F(SlotTracking, TheTrackingParameterAtZeroSilencesGestureEndsButNotTheChanges)
{
    track->SetValue(0.0);
    PluginParam(0).Capture();
    PluginParam(0).SetValue(0.7);
    PluginParam(0).Release();
    Pump();
    EXPECT_EQ(notifier.depths, (std::vector<int>{0}));

    track->SetValue(1.0);
    PluginParam(0).Capture();
    PluginParam(0).SetValue(0.2);
    PluginParam(0).Release();
    EXPECT_EQ(notifier.depths, (std::vector<int>{0, 0, 1}));
}

TEST_F(SlotTracking, TheBypassFollowsTheProcessorByPollingAndTheParameterSetsIt)
{
    Audio::Plugin::IAudioProcessor& processor = *slot.GetPlugin()->GetAudioProcessor();
    EXPECT_EQ(bypass->GetValue(), 0.0);
    processor.SetBypass(true);
    EXPECT_TRUE(PumpUntil([&] { return bypass->GetValue() == 1.0; })) << "a processor without a bypass event is polled";
    processor.SetBypass(false);
    EXPECT_TRUE(PumpUntil([&] { return bypass->GetValue() == 0.0; }));

    bypass->SetValue(1.0);
    EXPECT_TRUE(processor.IsBypassed());
    bypass->SetValue(0.0);
    EXPECT_FALSE(processor.IsBypassed());
}

} // namespace
} // namespace Orvel::Tests
