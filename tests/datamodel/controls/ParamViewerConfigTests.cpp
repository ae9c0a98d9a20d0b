// The viewer configuration: positions counts from the parameter, the skin and the
// "positions_count" item, value/position conversions with steps, reverse, log scale
// and value types, response curves, the positions zoom factor, values beyond every
// position, and numbers that no integer can hold.

#include "datamodel/controls/ParamViewerConfig.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include "../CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using Orvel::DataModel::Controls::CParamViewerConfig;
using Orvel::DataModel::Objects::CMTSharedMetadata;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CCountingCommand;

// A type 1 parameter from 0 to 10 has 10 - 0 + 1 = 11 positions, and that is the upper limit for
// any count set on it.
TEST(ParamViewerConfigTest, PositionsCountsAreLimitedByTheParameter)
{
    CParamInfo integer(1, 0.0, 10.0, 0.0, "Steps");
    CParamViewerConfig config(&integer);
    struct Step
    {
        int set;
        int expected;
    };
    // A negative request selects the parameter's own 11, 20 is cut to 11, 5 is kept, and 0 is
    // raised to 1, the smallest count.
    const Step steps[] = {{-5, 11}, {20, 11}, {5, 5}, {0, 1}, {11, 11}};
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 11);
    for (const Step& step : steps)
    {
        config.SetPositionsCount(step.set);
        EXPECT_EQ(config.GetUnzoomedPositionsCount(), step.expected) << step.set;
    }

    // A real parameter takes a new default count at the next update; the default
    // alone only fires the changed event. A fixed count or a parameter's own count stays.
    CParamInfo real(2, 0.0, 1.0, 0.0, "Real");
    // A real parameter has no count of its own, which is reported as -1 until a default or an
    // explicit count applies.
    CParamViewerConfig realConfig(&real);
    EXPECT_EQ(realConfig.GetUnzoomedPositionsCount(), -1);
    int seen = 0;
    // The handler stores the count as it is during the event, which shows whether the event ran
    // before or after the new count took effect.
    CCountingCommand changes([&] { seen = realConfig.GetUnzoomedPositionsCount(); });
    realConfig.GetChangedEvent().Connect(&changes);
    // The default becomes 3 and fires, but the count read in the handler is still -1. Only
    // UpdatePositionsCount turns the default into the current count.
    realConfig.SetDefaultPositionsCount(3);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(seen, -1);
    realConfig.SetDefaultPositionsCount(3);
    EXPECT_EQ(changes.GetCount(), 1) << "the same default fires nothing";
    realConfig.UpdatePositionsCount();
    EXPECT_EQ(realConfig.GetUnzoomedPositionsCount(), 3);
    // The same delay in the other direction: the event for the new default still sees 3, and the
    // update that follows fires again, now with -1 in place.
    realConfig.SetDefaultPositionsCount(-1);
    EXPECT_EQ(seen, 3);
    realConfig.UpdatePositionsCount();
    EXPECT_EQ(seen, -1);
    // The command is declared after the configuration and is destroyed first, so it has to leave
    // the event before that.
    realConfig.GetChangedEvent().Disconnect(&changes);
    realConfig.SetFixedPositionsCount(true);
    realConfig.SetDefaultPositionsCount(6);
    EXPECT_EQ(realConfig.GetUnzoomedPositionsCount(), -1) << "fixed";
    config.SetDefaultPositionsCount(4);
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 11) << "the integer parameter's own count";
}

// The count comes from the distance between the two ends, not from maximum minus minimum, which
// would be -10 here.
TEST(ParamViewerConfigTest, AnIntegerRangeGivenFromTheTopDownHasAsManyPositions)
{
    CParamInfo downwards(1, 10.0, 0.0, 10.0, "Down");
    CParamViewerConfig config(&downwards);
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 11);
    config.SetPositionsCount(20);
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 11);
    // Position 0 belongs to the minimum, even where that is the larger number. So 10 lies at 0 and
    // 3 at (3 - 10) / (0 - 10) = 0.7, and the way back gives 3 again.
    EXPECT_DOUBLE_EQ(config.ValueToPosition(10.0, true), 0.0);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(3.0, true), 0.7);
    EXPECT_EQ(config.PositionToValue(0.7), 3.0);
}

TEST(ParamViewerConfigTest, APositionsCountItemIsReadAgainAfterItChanges)
{
    CParamInfo real(2, 0.0, 1.0, 0.0, "Real");
    auto* metadata = new CMTSharedMetadata();
    // The item is itself a real parameter, so it can hold fractions such as 6.6, which the
    // configuration has to round to a whole count.
    auto* item = metadata->AddWritableParam("positions_count", CParamInfo(2, 0.0, 100.0, 4.0, "count"));
    real.AttachUserData(metadata, true);
    // Created after the metadata is attached, so the item is found at construction and its 4
    // replaces the -1 of a plain real parameter.
    CParamViewerConfig config(&real);
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 4);
    item->SetValue(6.6); // rounds half away from zero
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 7);
    config.SetParamInfo(nullptr); // the item is let go before the metadata goes
}

TEST(ParamViewerConfigTest, ConversionsFollowStepsReverseLogScaleAndValueTypes)
{
    CParamInfo real(2, 10.0, 20.0, 15.0, "Real");
    CParamViewerConfig config(&real);
    // Five positions split the range into four intervals, so the steps lie at 0, 0.25, 0.5, 0.75
    // and 1.
    config.SetPositionsCount(5);
    // 13 lies at (13 - 10) / 10 = 0.3, and the nearest step is 0.25. Backwards, 0.3 also goes to
    // 0.25 first and then to 10 + 0.25 x 10 = 12.5.
    EXPECT_DOUBLE_EQ(config.ValueToPosition(13.0, true), 0.25);
    EXPECT_DOUBLE_EQ(config.PositionToValue(0.3), 12.5);
    // Reverse mirrors positions around 0.5: the maximum 20 moves to 0, while the default 15 stays
    // in the middle.
    config.SetReverse(true);
    EXPECT_DOUBLE_EQ(config.ValueToPosition(20.0, true), 0.0);
    EXPECT_DOUBLE_EQ(config.GetMaxEndPosition(true), 1.0);
    EXPECT_DOUBLE_EQ(config.GetDefaultPosition(true), 0.5);

    // Type 0 yields only its two ends, here 1 and 2 and not 0 and 1: position 0.4 stands for 1.4
    // and becomes 1, 0.8 stands for 1.8 and becomes 2.
    CParamInfo twoState(0, 1.0, 2.0, 1.0, "Switch");
    CParamViewerConfig switchConfig(&twoState);
    EXPECT_EQ(switchConfig.PositionToValue(0.4), 1.0);
    EXPECT_EQ(switchConfig.PositionToValue(0.8), 2.0);

    CParamInfo fromZero(2, 0.0, 100.0, 0.0, "Level");
    CParamViewerConfig logConfig(&fromZero);
    // The logarithm of the minimum 0 is not finite, so this range has no usable log scale. Every
    // clamped position is then 0, even that of the maximum.
    logConfig.SetLogScale(true);
    for (double value : {0.0, 1.0, 50.0, 100.0})
        EXPECT_EQ(logConfig.ValueToPosition(value, true), 0.0) << value;

    // From 1 to 100, the value 10 is halfway in logarithms: log 10 / log 100 = 0.5.
    CParamInfo decade(2, 1.0, 100.0, 1.0, "Decade");
    CParamViewerConfig decadeConfig(&decade);
    decadeConfig.SetLogScale(true);
    EXPECT_NEAR(decadeConfig.ValueToPosition(10.0, true), 0.5, 1e-12);
    EXPECT_NEAR(decadeConfig.PositionToValue(0.5), 10.0, 1e-9);
    EXPECT_EQ(CParamViewerConfig().PositionToValue(0.5), 0.0); // no description
}

TEST(ParamViewerConfigTest, PositionsZoomFactorAndZoomEvents)
{
    CParamInfo integer(1, 0.0, 10.0, 0.0, "Steps");
    CParamViewerConfig config(&integer);
    config.SetPositionsZoomEnabled(true);
    struct Case
    {
        double zoom;
        int base;
        int maximum;
        int zoomedCount; // (count - 1) x factor + 1 with count 11
    };
    // With 11 positions there are 10 intervals to multiply: factor 4 gives 41, a limit of 2 gives
    // 21, and base 1 with zoom 3 gives 31. A maximum of -1 means no limit, and at zoom 1 the count
    // stays 11.
    const Case cases[] = {
        {4.0, 2, -1, 41}, // factor 4
        {4.0, 2, 2, 21},  // limited to 2
        {3.0, 1, -1, 31}, // floor of the zoom
        {1.0, 2, -1, 11},
    };
    for (const Case& c : cases)
    {
        // One configuration serves all rows and keeps its settings between them, so each row sets
        // all three values before reading the count.
        config.SetZoom(c.zoom);
        config.SetPositionsZoomBaseFactor(c.base);
        config.SetMaxPositionsZoom(c.maximum);
        EXPECT_EQ(config.GetZoomedPositionsCount(), c.zoomedCount)
            << c.zoom << " " << c.base << " " << c.maximum;
    }
    config.SetZoom(4.0);
    config.SetMaxPositionsZoom(-1);
    // Zoom and factor are both 4 and cancel out, so this is 11, unlike the zoomed count of 41.
    EXPECT_DOUBLE_EQ(config.GetPositionsCount(), 4.0 * 10 / 4.0 + 1);

    CCountingCommand zoomChanges, changes;
    // Back to 1 before the listeners are attached, so this change is not counted.
    config.SetZoom(1.0);
    config.GetZoomChangedEvent().Connect(&zoomChanges);
    config.GetChangedEvent().Connect(&changes);
    // The request 0.5 differs from the stored 1, which is enough to fire although the limit brings
    // it back to 1. The later request for exactly 1 is silent.
    config.SetZoom(0.5); // stored as 1, yet both events fire
    EXPECT_EQ(config.GetZoom(), 1.0);
    EXPECT_EQ(zoomChanges.GetCount(), 1);
    EXPECT_EQ(changes.GetCount(), 1);
    config.SetZoom(1.0);
    EXPECT_EQ(zoomChanges.GetCount(), 1);
    config.GetZoomChangedEvent().Disconnect(&zoomChanges);
    config.GetChangedEvent().Disconnect(&changes);
}

TEST(ParamViewerConfigTest, EveryResponseCurveRoundTripsValuePositionValue)
{
    // The range spans zero, so each curve is tried with negative values, zero and positive values.
    CParamInfo real(2, -20.0, 60.0, 0.0, "Real");
    CParamViewerConfig config(&real);
    // Must be off so that the curve chosen with SetResponseCurve is the one being tested.
    config.SetUseParameterCurve(false);
    for (int type = 0; type <= 12; ++type)
    {
        config.SetResponseCurve(type);
        // Below every expected position, so the first strict comparison, against position 0,
        // passes too.
        double previous = -1.0;
        for (double value : {-20.0, -12.5, 0.0, 3.0, 21.7, 44.0, 60.0})
        {
            // Unclamped, so a result outside 0 to 1 would show up and not be hidden by the limits.
            double position = config.ValueToPosition(value, false);
            EXPECT_NEAR(config.PositionToValue(position), value, 1e-9) << "curve " << type << " value " << value;
            // Every curve keeps the order of the values.
            EXPECT_GT(position, previous) << "curve " << type << " value " << value;
            previous = position;
        }
        // Curves differ only between the ends: -20 stays at 0 and 60 at 1 whichever is chosen.
        EXPECT_NEAR(config.ValueToPosition(-20.0, false), 0.0, 1e-12) << "curve " << type;
        EXPECT_NEAR(config.ValueToPosition(60.0, false), 1.0, 1e-12) << "curve " << type;
    }
}

TEST(ParamViewerConfigTest, NumbersNoIntegerCanHoldNeitherPoisonNorOverflow)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    // Zoom and offset from a skin or wrapper: non-finite values are ignored, silently.
    CParamInfo real(2, 0.0, 10.0, 0.0, "Real");
    CParamViewerConfig config(&real);
    config.SetZoom(2.0);
    config.SetOffset(0.5);
    CCountingCommand changes;
    config.GetChangedEvent().Connect(&changes);
    for (double bad : {kNaN, kInf, -kInf})
    {
        config.SetZoom(bad);
        config.SetOffset(bad);
    }
    EXPECT_EQ(config.GetZoom(), 2.0);
    EXPECT_EQ(config.GetOffset(), 0.5);
    EXPECT_EQ(changes.GetCount(), 0);
    config.GetChangedEvent().Disconnect(&changes);
    // 7.5 lies at 0.75; zoom 2 and offset 0.5 give 0.75 x 2 - 0.5 = 1.0. The values set before the
    // loop are therefore still in use.
    EXPECT_DOUBLE_EQ(config.ValueToPosition(7.5, false), 0.75 * 2.0 - 0.5); // finite results unchanged

    // Values beyond every position keep their direction, values without one stay NaN;
    // clamped, +inf is the top end and the others the bottom; steps change neither.
    struct Case
    {
        const char* what;
        double minimum, maximum;
        bool logScale, reverse;
        double value;
        double unclamped; // NaN: a NaN result
        double clamped;
    };
    // Reversing turns +inf into 1 - inf = -inf. On a log scale 0 becomes -inf, while a negative
    // value has no logarithm and gives NaN. A negative minimum has none either, so even 0.5 is NaN
    // between -1 and 1.
    const Case cases[] = {
        {"NaN value", 0.0, 10.0, false, false, kNaN, kNaN, 0.0},
        {"+inf", 0.0, 10.0, false, false, kInf, kInf, 1.0},
        {"-inf", 0.0, 10.0, false, false, -kInf, -kInf, 0.0},
        {"+inf, reversed", 0.0, 10.0, false, true, kInf, -kInf, 0.0},
        {"-inf, reversed", 0.0, 10.0, false, true, -kInf, kInf, 1.0},
        {"+inf, log scale", 1.0, 100.0, true, false, kInf, kInf, 1.0},
        {"0 on a log scale", 1.0, 100.0, true, false, 0.0, -kInf, 0.0},
        {"log scale across 0", -1.0, 1.0, true, false, 0.5, kNaN, 0.0},
        {"log scale, value below 0", 1.0, 100.0, true, false, -5.0, kNaN, 0.0},
    };
    // NaN compares unequal to itself, so an expected NaN needs isnan. For infinities == also
    // checks the sign.
    const auto same = [](double a, double b) { return std::isnan(b) ? std::isnan(a) : a == b; };
    for (const Case& c : cases)
    {
        CParamInfo info(2, c.minimum, c.maximum, c.minimum, "P");
        CParamViewerConfig viewer(&info);
        viewer.SetLogScale(c.logScale);
        viewer.SetReverse(c.reverse);
        // -1 leaves the real parameter without steps, 5 adds rounding to steps, through which an
        // infinity or NaN has to pass unchanged.
        for (const int steps : {-1, 5})
        {
            viewer.SetPositionsCount(steps);
            EXPECT_PRED2(same, viewer.ValueToPosition(c.value, false), c.unclamped) << c.what << ", steps " << steps;
            EXPECT_EQ(viewer.ValueToPosition(c.value, true), c.clamped) << c.what << ", steps " << steps;
        }
    }
    CParamInfo bounded(2, 0.0, 1.0, 0.0, "P");
    CParamViewerConfig zoomed(&bounded);
    zoomed.SetZoom(4.0);
    zoomed.SetOffset(0.5);
    EXPECT_EQ(zoomed.ValueToPosition(kInf, false), kInf) << "zoom and offset keep it";
    // 1e308 fits in a double, but four times that exceeds the largest one, about 1.8e308, and
    // becomes +inf. Clamped, it ends at 1 like any value above the range.
    EXPECT_EQ(zoomed.ValueToPosition(1e308, false), kInf) << "a finite value the zoom carries beyond";
    EXPECT_EQ(zoomed.ValueToPosition(1e308, true), 1.0);
    CParamViewerConfig plain(&real);
    // In this direction any non-finite position gives the minimum, here 0. Even +inf does not lead
    // to the maximum 10.
    EXPECT_EQ(plain.PositionToValue(kNaN), 0.0);
    EXPECT_EQ(plain.PositionToValue(kInf), 0.0);

    // Counts are computed in double and saturate; an unset count stays -1.
    CParamInfo huge(1, -1e300, 1e300, 0.0, "Huge");
    CParamViewerConfig hugeConfig(&huge);
    EXPECT_EQ(hugeConfig.GetUnzoomedPositionsCount(), INT_MAX);
    hugeConfig.SetPositionsZoomEnabled(true);
    hugeConfig.SetZoom(1e12);
    EXPECT_EQ(hugeConfig.GetZoomedPositionsCount(), INT_MAX);
    EXPECT_TRUE(std::isfinite(hugeConfig.ValueToPosition(1e299, false)));
    // The -1 must not enter the zoom formula: (-1 - 1) x 1e12 + 1 would be a huge negative count.
    // Both getters pass it through as it is.
    CParamViewerConfig unset(&real);
    unset.SetPositionsZoomEnabled(true);
    unset.SetZoom(1e12);
    EXPECT_EQ(unset.GetZoomedPositionsCount(), -1);
    EXPECT_EQ(unset.GetPositionsCount(), -1.0);
}

TEST(ParamViewerConfigTest, APositionsCountItemChangedOnAnotherThreadIsSeenByTheNextConversion)
{
    CParamInfo real(2, 0.0, 1.0, 0.0, "Real");
    auto* metadata = new CMTSharedMetadata();
    auto* item = metadata->AddWritableParam("positions_count", CParamInfo(2, 0.0, 100.0, 3.0, "count"));
    // The description owns the metadata from here on, while the writer thread uses the item
    // pointer inside it. The description therefore has to outlive the thread, which is joined
    // below.
    real.AttachUserData(metadata, true);
    CParamViewerConfig config(&real);
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            // 2 + i % 9 runs through 2 to 10, the range checked in the loop below. The starting
            // value 3 lies within it too, so reading before the first write is fine.
            for (int i = 0; i < 2000; ++i)
                item->SetValue(double(2 + i % 9));
            // The final 5 is written before the flag is raised, so once the loop has ended and the
            // thread is joined the count must be 5.
            item->SetValue(5.0);
            done = true;
        });
    // The GUI thread keeps converting while the count changes under it.
    while (!done)
    {
        // The count can change between this call and the next one, so only the bounds can be
        // checked here, not an exact position.
        double position = config.ValueToPosition(0.3, true);
        EXPECT_TRUE(position >= 0.0 && position <= 1.0) << position;
        int count = config.GetUnzoomedPositionsCount();
        EXPECT_TRUE(count >= 2 && count <= 10) << count;
    }
    writer.join();
    EXPECT_EQ(config.GetUnzoomedPositionsCount(), 5);
    // With five positions 0.3 goes to the nearest step, 0.25, so the conversion uses the last
    // count written.
    EXPECT_DOUBLE_EQ(config.ValueToPosition(0.3, true), 0.25);
    config.SetParamInfo(nullptr);
}

} // namespace
