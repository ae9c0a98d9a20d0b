#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/links/CaptureValuesOverTime.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ManualModelClock.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Math::CSweptCurvesFunction;
using Orvel::Math::CSweptValues;
using Orvel::Tests::CCountingCommand;

const CSweptValues& HistoryOf(const CCurveFromParamOverTime& recorder)
{
    return dynamic_cast<const CSweptValues&>(recorder.GetValue());
}

const CSweptCurvesFunction& HistoryOf(const CCaptureSurfaceFromCurveOverTime& recorder)
{
    return dynamic_cast<const CSweptCurvesFunction&>(recorder.GetValue());
}

// A parameter (range 0 to 100, default 5) recorded on a hand-ticked timer and
// a manual clock.
struct SRecorded
{
    Orvel::Tests::CHandTickedTimerProvider timers;
    Orvel::Tests::CManualModelClock clock;
    CCaptureParam source;
    std::unique_ptr<CCurveFromParamOverTime> recorder;

    SRecorded()
    {
        source.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 100.0, 5.0, "Level"));
        recorder = std::make_unique<CCurveFromParamOverTime>(&source, &timers, &clock);
    }
    // Sets the source, advances the clock, then ticks once.
    void Record(double value, double afterMs)
    {
        source.SetValue(value);
        clock.Advance(afterMs);
        timers.TickAll();
    }
    double At(double x) const { return recorder->GetValue().Evaluate(x); }
};

TEST(CaptureValuesOverTimeTests, HistorySizeAndTimeAxis)
{
    struct SCase
    {
        int historyMs;
        int periodMs;
        int pointsHeld;
        double axisMin;
    };
    const SCase cases[] = {
        {10000, 50, 256, -10.0}, // the defaults: 200 asked
        {5000, 50, 128, -5.0},   // the skin element's default: 100 asked
        {1000, 100, 16, -1.0},
    };
    for (const SCase& c : cases)
    {
        SRecorded recorded;
        recorded.recorder->SetRefreshTime(c.periodMs);
        recorded.recorder->SetHistoryLength(c.historyMs);
        EXPECT_EQ(HistoryOf(*recorded.recorder).GetSize(), c.pointsHeld) << c.historyMs;
        EXPECT_DOUBLE_EQ(recorded.recorder->GetInfo().GetXInfo().GetMin(), c.axisMin) << c.historyMs;
        EXPECT_EQ(recorded.recorder->GetInfo().GetXInfo().GetMax(), 0.0);
        EXPECT_STREQ(recorded.recorder->GetInfo().GetXInfo().GetName(), "time");
        EXPECT_STREQ(recorded.recorder->GetInfo().GetXInfo().GetUnit(), "s");
    }
    SRecorded recorded;
    EXPECT_STREQ(recorded.recorder->GetInfo().GetYInfo().GetName(), "Level");
}

TEST(CaptureValuesOverTimeTests, RefreshPeriodRenewsTheTimerAndClearsTheHistory)
{
    SRecorded recorded;
    ASSERT_EQ(recorded.timers.TimerCount(), 1U);
    EXPECT_EQ(recorded.timers.PeriodOf(recorded.timers.Commands().front()), 50.0);
    recorded.Record(1.0, 50.0);
    recorded.Record(2.0, 50.0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 2);

    recorded.recorder->SetRefreshTime(0);
    ASSERT_EQ(recorded.timers.TimerCount(), 1U);
    EXPECT_EQ(recorded.timers.PeriodOf(recorded.timers.Commands().front()), 0.0);
    EXPECT_EQ(recorded.recorder->GetRefreshTime(), 1);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetSize(), 16384); // 10000 asked at 1 ms
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 0);

    recorded.recorder.reset();
    EXPECT_EQ(recorded.timers.TimerCount(), 0U);
}

TEST(CaptureValuesOverTimeTests, RecordsAndInterpolatesBackInTime)
{
    SRecorded recorded;
    CCountingCommand changes;
    recorded.recorder->GetValueChangedEvent().AddListener(&changes);
    EXPECT_EQ(recorded.At(-0.1), 5.0); // nothing yet: the default
    recorded.Record(10.0, 50.0);
    EXPECT_EQ(recorded.At(0.0), 10.0);
    EXPECT_EQ(recorded.At(-0.01), 5.0); // a single sample has no past

    recorded.Record(20.0, 50.0);
    recorded.Record(40.0, 50.0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 3);
    EXPECT_EQ(recorded.At(0.0), 40.0);
    EXPECT_DOUBLE_EQ(recorded.At(-0.025), 30.0);
    EXPECT_DOUBLE_EQ(recorded.At(-0.075), 15.0);

    recorded.timers.TickAll(); // same time: the sample is refused, the event fires
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 3);
    EXPECT_EQ(changes.GetCount(), 4);
    recorded.recorder->GetValueChangedEvent().Disconnect(&changes);
}

TEST(CaptureValuesOverTimeTests, PauseLeavesAGapThatInterpolationBridges)
{
    SRecorded recorded;
    recorded.Record(0.0, 50.0);
    recorded.recorder->SetPaused(true);
    EXPECT_TRUE(recorded.recorder->IsPaused());
    for (int i = 0; i < 60; ++i)
        recorded.Record(50.0, 50.0); // 3 s paused
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 1);

    recorded.recorder->SetPaused(false);
    recorded.Record(60.0, 50.0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 2);
    EXPECT_NEAR(recorded.At(-1.525), 30.0, 1e-9); // halfway across the 3.05 s gap
}

TEST(CaptureValuesOverTimeTests, KeepsRecordingAfterDaysOfRunning)
{
    SRecorded recorded;
    recorded.clock.Advance(7.0 * 24 * 3600 * 1000.0);
    recorded.Record(10.0, 0.0);
    recorded.Record(20.0, 50.0);
    recorded.Record(30.0, 50.0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 3);
    EXPECT_NEAR(recorded.At(-0.025), 25.0, 1e-6);
}

TEST(CaptureValuesOverTimeTests, UnboundRecorderDoesNothing)
{
    SRecorded recorded;
    recorded.recorder->Disconnect();
    recorded.Record(10.0, 50.0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetDefaultValue(), 0.0);

    recorded.recorder->SetSource(&recorded.source);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetDefaultValue(), 5.0);
    recorded.source.GetWritableInfo().SetDefault(7.0); // description changes are followed
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetDefaultValue(), 7.0);
}

// A curve y = slope * x whose y axis has the default 2.
struct SRecordedCurve
{
    Orvel::Tests::CHandTickedTimerProvider timers;
    Orvel::Tests::CManualModelClock clock;
    CCaptureCurve source{new Orvel::Tests::CLinearFunction(1.0), true};
    std::unique_ptr<CCaptureSurfaceFromCurveOverTime> recorder;

    SRecordedCurve()
    {
        source.GetWritableInfo().SetXInfo(CParamInfo(2, 0.0, 10.0, 0.0, "Frequency"));
        source.GetWritableInfo().SetYInfo(CParamInfo(2, 0.0, 100.0, 2.0, "Gain"));
        recorder = std::make_unique<CCaptureSurfaceFromCurveOverTime>(&source, &timers, &clock);
    }
    void Record(double slope, double afterMs)
    {
        source.SetValue(Orvel::Tests::CLinearFunction(slope));
        clock.Advance(afterMs);
        timers.TickAll();
    }
    double At(double t, double x) const { return recorder->GetValue().Evaluate(t, x); }
};

TEST(CaptureValuesOverTimeTests, SurfaceRecordsCurvesOverTime)
{
    SRecordedCurve recorded;
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetSize(), 128);
    EXPECT_EQ(recorded.recorder->GetRefreshTime(), 100);
    EXPECT_STREQ(recorded.recorder->GetInfo().GetYInfo().GetName(), "Frequency");
    EXPECT_STREQ(recorded.recorder->GetInfo().GetZInfo().GetName(), "Gain");
    EXPECT_DOUBLE_EQ(recorded.recorder->GetInfo().GetXInfo().GetMin(), -10.0);
    EXPECT_EQ(recorded.At(-1.0, 3.0), 2.0); // nothing yet: the default curve

    recorded.Record(1.0, 100.0);
    recorded.Record(3.0, 100.0);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 2);
    EXPECT_EQ(recorded.At(0.0, 2.0), 6.0);
    EXPECT_DOUBLE_EQ(recorded.At(-0.05, 2.0), 4.0);
    EXPECT_EQ(recorded.At(-0.5, 2.0), 2.0);

    CCountingCommand changes;
    recorded.recorder->GetValueChangedEvent().AddListener(&changes);
    recorded.recorder->SetHistoryLength(5000);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(HistoryOf(*recorded.recorder).GetPointsCount(), 0);
    recorded.recorder->Disconnect();
    EXPECT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(recorded.At(0.0, 1.0), 0.0);
    recorded.recorder->GetValueChangedEvent().Disconnect(&changes);
}

} // namespace
