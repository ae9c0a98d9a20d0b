#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureParamTimeLink.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/ManualModelClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace Orvel::DataModel::Objects;

// A parameter that keeps only whole numbers.
class CWholeNumberParam : public CCaptureParam
{
protected:
    void ApplyValue(double value) override { CCaptureParam::ApplyValue(std::round(value)); }
};

// Source and target of range 0 to 10, joined by an enabled time link of
// 250 ms on a hand-ticked timer and a manual clock.
template <typename Target = CCaptureParam>
struct STimeLinked
{
    Orvel::Tests::CHandTickedTimerProvider timers;
    Orvel::Tests::CManualModelClock clock;
    CCaptureParam source;
    Target target;
    CCaptureParamTimeLink link{&timers, nullptr, nullptr, &clock};

    STimeLinked()
    {
        for (CCaptureParam* param : {static_cast<CCaptureParam*>(&source), static_cast<CCaptureParam*>(&target)})
            param->GetWritableInfo().SetMax(10.0);
        link.SetSource(&source);
        link.SetTarget(&target);
        link.SetEnabled(true);
    }
    Orvel::Core::ICommand* TickCommand() const { return timers.Commands().front(); }
    // Advances the clock, then ticks once.
    void TickAfter(double ms)
    {
        clock.Advance(ms);
        timers.Tick(TickCommand());
    }
};

TEST(CaptureParamTimeLinkTests, RegistersOneTimerForItsWholeLife)
{
    Orvel::Tests::CHandTickedTimerProvider timers;
    {
        CCaptureParamTimeLink link(&timers, nullptr, nullptr);
        ASSERT_EQ(timers.TimerCount(), 1U);
        EXPECT_EQ(timers.PeriodOf(timers.Commands().front()), 50.0);
        EXPECT_EQ(link.GetRefreshTime(), 50);

        const int additions = timers.additions;
        const int removals = timers.removals;
        link.SetRefreshTime(50); // equal period: the timer is left alone
        EXPECT_EQ(timers.additions, additions);
        EXPECT_EQ(timers.removals, removals);

        link.SetRefreshTime(20);
        ASSERT_EQ(timers.TimerCount(), 1U);
        EXPECT_EQ(timers.PeriodOf(timers.Commands().front()), 20.0);
        EXPECT_EQ(link.GetRefreshTime(), 20);
    }
    EXPECT_EQ(timers.TimerCount(), 0U);
}

TEST(CaptureParamTimeLinkTests, TargetMovesLinearlyAndEndsAtTheFirstTickPastTheDuration)
{
    STimeLinked<> linked;
    linked.source.SetValue(10.0);
    EXPECT_EQ(linked.target.GetValue(), 0.0);
    EXPECT_TRUE(linked.link.IsRunning());

    const double expected[] = {2.0, 4.0, 6.0, 8.0};
    for (double value : expected)
    {
        linked.TickAfter(50.0);
        EXPECT_DOUBLE_EQ(linked.target.GetValue(), value);
    }
    linked.TickAfter(60.0); // 260 ms: past the end
    EXPECT_EQ(linked.target.GetValue(), 10.0);
    EXPECT_FALSE(linked.link.IsRunning());

    linked.TickAfter(50.0); // idle ticks change nothing
    EXPECT_EQ(linked.target.GetValue(), 10.0);
}

TEST(CaptureParamTimeLinkTests, NewValueMidTransitionRestartsFromTheCurrentValue)
{
    STimeLinked<> linked;
    linked.source.SetValue(10.0);
    linked.TickAfter(50.0);
    linked.TickAfter(50.0);
    ASSERT_DOUBLE_EQ(linked.target.GetValue(), 4.0);

    linked.source.SetValue(0.0); // 100 ms in: a full 250 ms from 4 down to 0
    linked.TickAfter(125.0);
    EXPECT_DOUBLE_EQ(linked.target.GetValue(), 2.0);
    linked.TickAfter(100.0);
    EXPECT_NEAR(linked.target.GetValue(), 0.4, 1e-12);
    EXPECT_TRUE(linked.link.IsRunning());
    linked.TickAfter(25.0);
    EXPECT_EQ(linked.target.GetValue(), 0.0);
    EXPECT_FALSE(linked.link.IsRunning());
}

TEST(CaptureParamTimeLinkTests, DurationZeroOrLessMovesAtOnce)
{
    for (int duration : {0, -5})
    {
        STimeLinked<> linked;
        linked.link.SetDuration(duration);
        linked.source.SetValue(7.0);
        EXPECT_EQ(linked.target.GetValue(), 7.0) << duration;
        EXPECT_FALSE(linked.link.IsRunning()) << duration;
    }
}

TEST(CaptureParamTimeLinkTests, SettingDurationToZeroFinishesARunningTransition)
{
    STimeLinked<> linked;
    linked.source.SetValue(10.0);
    linked.TickAfter(50.0);
    linked.link.SetDuration(0);
    EXPECT_EQ(linked.target.GetValue(), 10.0);

    // On a paused link the jump waits for the next tick.
    STimeLinked<> paused;
    paused.source.SetValue(10.0);
    paused.TickAfter(50.0);
    paused.link.Pause(true);
    paused.link.SetDuration(0);
    EXPECT_DOUBLE_EQ(paused.target.GetValue(), 2.0);
    paused.TickAfter(1.0);
    EXPECT_EQ(paused.target.GetValue(), 10.0);
}

TEST(CaptureParamTimeLinkTests, QuantisingTargetEndsEarly)
{
    STimeLinked<CWholeNumberParam> whole;
    STimeLinked<> real;
    for (CCaptureParam* source : {&whole.source, &real.source})
        source->SetValue(3.0);
    whole.TickAfter(150.0); // 1.8 is taken as 2
    EXPECT_EQ(whole.target.GetValue(), 2.0);
    EXPECT_TRUE(whole.link.IsRunning());

    whole.TickAfter(70.0); // 2.64 is taken as 3: done before the 250 ms
    real.TickAfter(220.0);
    EXPECT_EQ(whole.target.GetValue(), 3.0);
    EXPECT_FALSE(whole.link.IsRunning());
    EXPECT_TRUE(real.link.IsRunning());
}

TEST(CaptureParamTimeLinkTests, ReleaseDuringTransitionWaitsForItsEnd)
{
    STimeLinked<> linked;
    linked.source.Capture();
    EXPECT_TRUE(linked.target.IsCaptured());
    linked.source.SetValue(10.0);
    linked.source.Release();
    EXPECT_TRUE(linked.target.IsCaptured());

    linked.source.Capture(); // a pending release stays pending
    linked.TickAfter(100.0);
    EXPECT_TRUE(linked.target.IsCaptured());
    linked.TickAfter(200.0);
    EXPECT_EQ(linked.target.GetValue(), 10.0);
    EXPECT_FALSE(linked.target.IsCaptured());
}

TEST(CaptureParamTimeLinkTests, EqualValueSendsAPendingReleaseAtOnce)
{
    STimeLinked<> linked;
    linked.source.Capture();
    linked.source.SetValue(10.0);
    linked.TickAfter(50.0);
    linked.source.Release();
    ASSERT_TRUE(linked.target.IsCaptured());

    linked.target.SetValue(5.0);
    linked.source.SetValue(5.0); // target already there: nothing to move
    EXPECT_FALSE(linked.link.IsRunning());
    EXPECT_FALSE(linked.target.IsCaptured());
}

TEST(CaptureParamTimeLinkTests, ReleaseWhileIdleIsForwardedAtOnce)
{
    STimeLinked<> linked;
    linked.link.SetForwardCapture(false);
    linked.source.Capture();
    EXPECT_FALSE(linked.target.IsCaptured());
    linked.link.SetForwardCapture(true);
    linked.source.Release();
    EXPECT_FALSE(linked.link.HoldsTargetCapture());

    linked.source.Capture();
    ASSERT_TRUE(linked.target.IsCaptured());
    linked.link.SetEnabled(false); // switching off lets go of the target
    EXPECT_FALSE(linked.target.IsCaptured());
}

TEST(CaptureParamTimeLinkTests, UnboundTargetLetsTheTransitionRunOut)
{
    STimeLinked<> linked;
    linked.source.SetValue(10.0);
    linked.link.SetTarget(nullptr);
    linked.TickAfter(100.0);
    EXPECT_TRUE(linked.link.IsRunning());
    linked.TickAfter(200.0);
    EXPECT_FALSE(linked.link.IsRunning());
    EXPECT_EQ(linked.target.GetValue(), 0.0);
}

} // namespace
