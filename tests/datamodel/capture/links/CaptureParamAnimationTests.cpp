#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureParamAnimation.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ManualModelClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

// A parameter of range 0 to 1 behind an animation of 250 ms on a hand-ticked
// timer and a manual clock.
struct SAnimated
{
    Orvel::Tests::CHandTickedTimerProvider timers;
    Orvel::Tests::CManualModelClock clock;
    CCaptureParam parameter;
    std::unique_ptr<CCaptureParamAnimation> animation;

    explicit SAnimated(int valueType = -1)
    {
        parameter.GetWritableInfo().SetName("Mix");
        parameter.GetWritableInfo().SetMax(1.0);
        animation = std::make_unique<CCaptureParamAnimation>(&timers, nullptr, &clock);
        animation->SetValueType(valueType);
        animation->Connect(parameter);
    }
    void TickAfter(double ms)
    {
        clock.Advance(ms);
        timers.TickAll();
    }
};

TEST(CaptureParamAnimationTests, ConnectingCopiesDescriptionAndValueWithoutMoving)
{
    SAnimated animated;
    EXPECT_STREQ(animated.animation->GetInfo().GetName(), "Mix");
    EXPECT_EQ(animated.animation->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(animated.animation->GetParameter(), &animated.parameter);

    animated.parameter.SetValue(0.3);
    EXPECT_EQ(animated.animation->GetValue(), 0.3); // direct changes follow at once
    CCaptureParam other;
    other.GetWritableInfo().SetMax(10.0);
    other.SetValue(7.0);
    animated.animation->Connect(other);
    EXPECT_EQ(animated.animation->GetValue(), 7.0);
    EXPECT_EQ(other.GetValue(), 7.0);
    animated.parameter.SetValue(0.9); // the first parameter is left
    EXPECT_EQ(animated.animation->GetValue(), 7.0);
    animated.animation->Disconnect();
}

TEST(CaptureParamAnimationTests, WrittenValueGlidesTheParameter)
{
    SAnimated animated;
    CCountingCommand changes;
    animated.animation->GetValueChangedEvent().AddListener(&changes);
    animated.animation->SetValue(1.0);
    EXPECT_EQ(animated.animation->GetValue(), 1.0);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(animated.parameter.GetValue(), 0.0);

    animated.TickAfter(50.0);
    EXPECT_DOUBLE_EQ(animated.parameter.GetValue(), 0.2);
    animated.TickAfter(100.0);
    EXPECT_DOUBLE_EQ(animated.parameter.GetValue(), 0.6);
    EXPECT_EQ(animated.animation->GetValue(), 1.0); // steps are not taken back
    animated.TickAfter(100.0);
    EXPECT_EQ(animated.parameter.GetValue(), 1.0);
    EXPECT_EQ(changes.GetCount(), 1);

    animated.animation->SetValue(1.0); // the same value: no event, no glide
    EXPECT_EQ(changes.GetCount(), 1);
    animated.animation->GetValueChangedEvent().Disconnect(&changes);
}

TEST(CaptureParamAnimationTests, DirectChangeStopsTheGlide)
{
    SAnimated animated;
    animated.animation->SetValue(1.0);
    animated.TickAfter(100.0);
    animated.parameter.SetValue(0.1);
    EXPECT_EQ(animated.animation->GetValue(), 0.1);
    animated.TickAfter(100.0);
    animated.TickAfter(100.0);
    EXPECT_EQ(animated.parameter.GetValue(), 0.1);
}

TEST(CaptureParamAnimationTests, DisablingJumpsAndDisabledMovesInOneStep)
{
    SAnimated animated;
    CCountingCommand enabledChanges;
    animated.animation->GetEnabledChangedEvent().AddListener(&enabledChanges);
    animated.animation->SetValue(1.0);
    animated.TickAfter(50.0);
    animated.animation->SetEnabled(false);
    EXPECT_EQ(animated.parameter.GetValue(), 1.0);
    EXPECT_EQ(enabledChanges.GetCount(), 1);

    animated.animation->SetDuration(500); // kept for later, no glide while off
    animated.animation->SetValue(0.4);
    EXPECT_EQ(animated.parameter.GetValue(), 0.4);

    animated.animation->SetEnabled(true);
    animated.animation->SetValue(0.9);
    animated.TickAfter(250.0);
    EXPECT_DOUBLE_EQ(animated.parameter.GetValue(), 0.65);
    animated.animation->GetEnabledChangedEvent().Disconnect(&enabledChanges);
}

TEST(CaptureParamAnimationTests, GestureCoversTheWholeGlide)
{
    SAnimated animated;
    animated.animation->Capture();
    EXPECT_TRUE(animated.parameter.IsCaptured());
    animated.animation->SetValue(1.0);
    animated.animation->Release();
    EXPECT_FALSE(animated.animation->IsCaptured());
    EXPECT_TRUE(animated.parameter.IsCaptured());
    animated.TickAfter(300.0);
    EXPECT_FALSE(animated.parameter.IsCaptured());
}

TEST(CaptureParamAnimationTests, PausedKeepsValuesAndGlidesWhenLifted)
{
    SAnimated animated;
    animated.animation->Pause(true);
    animated.animation->SetValue(0.5);
    animated.TickAfter(300.0);
    EXPECT_EQ(animated.parameter.GetValue(), 0.0);
    animated.animation->Pause(false);
    animated.TickAfter(125.0);
    EXPECT_DOUBLE_EQ(animated.parameter.GetValue(), 0.25);
}

TEST(CaptureParamAnimationTests, ForcedValueTypeSurvivesDescriptionChanges)
{
    SAnimated animated(0);
    EXPECT_EQ(animated.parameter.GetInfo().GetType(), 2);
    EXPECT_EQ(animated.animation->GetInfo().GetType(), 0);
    animated.parameter.GetWritableInfo().SetName("Wet");
    EXPECT_STREQ(animated.animation->GetInfo().GetName(), "Wet");
    EXPECT_EQ(animated.animation->GetInfo().GetType(), 0);
}

TEST(CaptureParamAnimationTests, TextsGoThroughTheDescription)
{
    SAnimated animated;
    animated.parameter.GetWritableInfo().SetUnit("dB");
    animated.animation->SetValueFromText("0.75");
    EXPECT_EQ(animated.animation->GetValue(), 0.75);
    animated.animation->SetValueFromText("5"); // clamped to the range
    EXPECT_EQ(animated.animation->GetValue(), 1.0);
    animated.animation->SetValueFromText("loud"); // unreadable: unchanged
    EXPECT_EQ(animated.animation->GetValue(), 1.0);
    std::unique_ptr<const char[]> text(animated.animation->GetValueText());
    EXPECT_STREQ(text.get(), "1.00 dB");
}

TEST(CaptureParamAnimationTests, WritesBeforeConnectingOnlyChangeTheAnimation)
{
    Orvel::Tests::CHandTickedTimerProvider timers;
    CCaptureParamAnimation animation(&timers, nullptr);
    animation.SetValue(3.0);
    EXPECT_EQ(animation.GetValue(), 3.0);
    EXPECT_EQ(animation.GetParameter(), nullptr);
    EXPECT_EQ(timers.TimerCount(), 1U);
}

} // namespace
