// The curve-over-time colour map on a hand-moved clock and a hand-ticked timer: steps
// per tick, interpolated steps, ticks with nothing due, resizes, stalls, pauses, zero
// durations, the zoomed history's size and the painted picture.

#include "PlotTestSupport.h"
#include "gui/plots/CurveOverTimeColorMap.h"

#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using namespace Orvel;
using namespace Orvel::DataModel::GUIWidgets;
using Orvel::Tests::OrvelPlotTests::CTestFunction;
using Orvel::Tests::OrvelPlotTests::SPlotCanvas;

// Runs the curve-over-time widget on a clock and a timer that move only when a test says so, and
// checks which history steps a tick writes and how they are painted. The fixture connects a curve
// whose value ignores its input and comes from a shared level, so a sampled step has one shade
// along the whole input axis. Tests change the level, call Step, then read the write position, the
// history bitmap or a painted canvas. At the fixture's 250 pixels for 5 seconds a step lasts 20
// ms, which the expected positions rest on.
class CurveOverTimeTest : public ::testing::Test
{
public:
    CurveOverTimeTest()
    {
        // The lambda holds its own copies of the two shared pointers, so it sees later changes of
        // the level and adds to the same count that the tests read and reset.
        Orvel::Tests::OrvelPlotTests::DescribeCurve(curve, CTestFunction([level = level, calls = calls](double) {
                                          ++*calls;
                                          return *level;
                                      }));
        widget->GetBinding().Connect(curve);
        drawer().SetSize({250, 10});
        Step(0.0); // the first tick sizes the history and starts the time base
    }
    ~CurveOverTimeTest() override
    {
        // Destroying the widget here, ahead of the members' own destruction, lets the timer count
        // be checked while the provider still exists.
        widget.reset();
        EXPECT_EQ(timers.TimerCount(), 0u) << "the widget removes its timer";
    }
    CGUICurveOverTimeColorMapDrawer& drawer() { return widget->GetDrawer(); }
    // Moves the clock on, then fires the 50 ms timer.
    void Step(double ms)
    {
        // The clock must move before the timer fires, since the tick takes the elapsed time from
        // it.
        clock.Advance(ms);
        timers.TickAll();
    }
    // The history pixel of a step and a position (orientation 0).
    std::uint32_t At(int step, int position)
    {
        // The row stride is the bitmap's width, while the row comes from the history height,
        // because a zoomed bitmap has more rows than are visible. Position 0 is the last history
        // row: with 10 rows, position 5 is row 4.
        const Graphics::CDIBBitmap* bitmap = drawer().GetHistoryBitmap();
        Core::C2DSize size;
        bitmap->GetSize(&size);
        const int row = drawer().GetHistorySize().height - 1 - position;
        return static_cast<const std::uint32_t*>(bitmap->GetBits())[row * size.width + step];
    }
    // Returns a copy of the pixels, 4 bytes each, so a snapshot stays as it was while later ticks
    // write to the bitmap.
    std::vector<std::uint8_t> Bytes()
    {
        const Graphics::CDIBBitmap* bitmap = drawer().GetHistoryBitmap();
        Core::C2DSize size;
        bitmap->GetSize(&size);
        const auto* bits = static_cast<const std::uint8_t*>(bitmap->GetBits());
        return {bits, bits + std::size_t(size.width) * std::size_t(size.height) * 4};
    }

    std::shared_ptr<double> level = std::make_shared<double>(0.0);
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    DataModel::Objects::CCaptureCurve curve;
    Orvel::Tests::CHandTickedTimerProvider timers;
    System::CManualPreciseCounter clock;
    // Declared after the timers and the clock, so it is destroyed before them; its destruction
    // still removes a timer from the provider.
    std::unique_ptr<CGUICurveOverTimeColorMap> widget =
        std::make_unique<CGUICurveOverTimeColorMap>(&timers, &clock);
};

TEST_F(CurveOverTimeTest, FiveSecondsOver250PixelsAddTwoOrThreeStepsPerTick)
{
    ASSERT_EQ(timers.TimerCount(), 1u);
    EXPECT_EQ(timers.PeriodOf(timers.Commands()[0]), 50.0);
    EXPECT_EQ(drawer().GetWritePosition(), -1);
    int total = 0;
    // Starts at 0, not at the -1 reported before the first write, so the total equals the final
    // position: 1000 ms / 20 ms = 50, well before the sweep wraps at 250.
    int previous = 0;
    for (int tick = 0; tick < 20; ++tick)
    {
        Step(50.0);
        const int now = drawer().GetWritePosition();
        const int added = now - previous;
        EXPECT_TRUE(added == 2 || added == 3) << "tick " << tick << " added " << added;
        total += added;
        previous = now;
    }
    EXPECT_EQ(total, 50) << "one step every 20 ms";
}

TEST_F(CurveOverTimeTest, SkippedStepsAreInterpolatedBetweenThePreviousAndTheNewestSample)
{
    Step(50.0); // black steps up to 3
    const int p = drawer().GetWritePosition();
    *level = 1.0;
    Step(50.0);
    const int t = drawer().GetWritePosition();
    ASSERT_EQ(t - p, 2);
    EXPECT_EQ(At(t, 5), 0xFFFFFFFFu) << "the newest sample: white";
    // Half of 255 is 127.5, stored as 127 or 0x7F.
    EXPECT_EQ(At(t - 1, 5), 0xFF7F7F7Fu) << "halfway between black and white";
    EXPECT_EQ(At(p, 5), 0xFF000000u) << "the previous step is kept";
}

TEST_F(CurveOverTimeTest, ATickWithNoStepDueWritesNothing)
{
    Step(50.0);
    const std::vector<std::uint8_t> before = Bytes();
    const int position = drawer().GetWritePosition();
    *calls = 0;
    // The total is now 55 ms or 2.75 steps, which still belongs to position 3, reached at 50 ms.
    Step(5.0); // a quarter of a step
    EXPECT_EQ(drawer().GetWritePosition(), position);
    EXPECT_EQ(*calls, 0) << "the curve is not sampled";
    EXPECT_EQ(Bytes(), before);
}

TEST_F(CurveOverTimeTest, AResizeKeepsThePictureAndTheRelativeWritePosition)
{
    for (int i = 0; i < 8; ++i)
        Step(50.0); // 20 black steps
    *level = 1.0;
    for (int i = 0; i < 8; ++i)
        Step(50.0); // 20 white steps, up to 40
    ASSERT_EQ(drawer().GetWritePosition(), 40);
    drawer().SetSize({500, 20});
    SPlotCanvas canvas(500, 20);
    drawer().Draw(*canvas.surface);
    // No time has passed since position 40, so the move comes from the resize alone: 40 / 250
    // equals 80 / 500.
    EXPECT_EQ(drawer().GetWritePosition(), 80);
    EXPECT_EQ(drawer().GetHistorySize(), Core::C2DSize(500, 20));
    EXPECT_EQ(At(70, 10) & 0xFFFFFF, 0xFFFFFFu) << "the white part, stretched";
    EXPECT_EQ(At(20, 10) & 0xFFFFFF, 0x000000u) << "the black part, stretched";

    // The added positions start from their resampled newest value: the steps that the
    // next tick interpolates stay white.
    Step(50.0);
    const int t = drawer().GetWritePosition();
    // A step now lasts 5000 / 500 = 10 ms, so 50 ms brings about five.
    ASSERT_GE(t - 80, 4);
    for (int step = 81; step <= t; ++step)
        for (int position : {0, 7, 19})
            EXPECT_EQ(At(step, position), 0xFFFFFFFFu) << step << ", " << position;
}

TEST_F(CurveOverTimeTest, AStallRewritesOneSweepAtMost)
{
    *level = 1.0;
    *calls = 0;
    Step(60000.0); // 3000 steps due
    EXPECT_EQ(*calls, 10) << "one sample per position";
    const int newest = drawer().GetWritePosition();
    EXPECT_EQ(newest, 3000 % 250);
    EXPECT_EQ(At(newest, 5), 0xFFFFFFFFu);
    // Every other step is written, interpolated over the 3000 steps from black: the
    // last sweep is all but white.
    for (int step = 0; step < 250; ++step)
    {
        EXPECT_EQ(At(step, 5) >> 24, 0xFFu) << step;
        // The oldest step left is number 2751 of 3000: 2751 / 3000 of 255 is 233.8, stored as 233
        // or 0xE9.
        EXPECT_GE(At(step, 5) & 0xFF, 0xE9u) << step;
    }
}

TEST_F(CurveOverTimeTest, ZeroDurationStopsRenderingButNotTheTimer)
{
    drawer().SetDuration(0);
    Step(100.0);
    EXPECT_EQ(drawer().GetWritePosition(), -1);
    EXPECT_EQ(timers.TimerCount(), 1u);
    drawer().SetDuration(5000);
    // A tick without elapsed time restarts the time base, so only the next 100 ms count: five
    // steps.
    Step(0.0);
    Step(100.0);
    EXPECT_EQ(drawer().GetWritePosition(), 5);
}

TEST_F(CurveOverTimeTest, PausingKeepsThePictureAndResumingStartsEmpty)
{
    Step(100.0);
    const std::vector<std::uint8_t> before = Bytes();
    drawer().SetPaused(true);
    EXPECT_TRUE(drawer().IsPaused());
    Step(100.0);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(drawer().GetWritePosition(), 5);
    drawer().SetPaused(false);
    // Resuming resets the position and clears the pixels at once, before another tick.
    EXPECT_EQ(drawer().GetWritePosition(), -1);
    const std::vector<std::uint8_t> empty = Bytes();
    for (const std::uint8_t byte : empty)
        ASSERT_EQ(byte, 0);
}

TEST_F(CurveOverTimeTest, AZoomedInputAxisSizesTheHistoryByTheLargerCount)
{
    widget->GetBinding().GetXConfig().SetPositionsCount(11);
    widget->GetBinding().GetXConfig().SetZoom(2.0);
    Step(50.0);
    EXPECT_EQ(drawer().GetHistorySize(), Core::C2DSize(250, 6)) << "6 visible positions";
    Core::C2DSize bitmap;
    drawer().GetHistoryBitmap()->GetSize(&bitmap);
    EXPECT_EQ(bitmap, Core::C2DSize(250, 11)) << "the whole zoomed range";
    EXPECT_EQ(drawer().GetXExtraPixels(), 250.0);
}

TEST_F(CurveOverTimeTest, EmptyAndOneStepSizesRenderNothing)
{
    for (const Core::C2DSize size : {Core::C2DSize(0, 0), Core::C2DSize(1, 10), Core::C2DSize(250, 1)})
    {
        drawer().SetSize(size);
        *calls = 0;
        Step(100.0);
        EXPECT_EQ(*calls, 0) << size.width << " x " << size.height;
        SPlotCanvas canvas(10, 10);
        // Nothing is expected of the canvas; the draw only has to return at these sizes.
        drawer().Draw(*canvas.surface);
    }
}

TEST_F(CurveOverTimeTest, TheNewestStepIsPaintedAtTheRightOrAtTheBottom)
{
    SPlotCanvas before(250, 10);
    drawer().Draw(*before.surface);
    EXPECT_EQ(before.InkCount(), 0) << "nothing written yet";

    Step(500.0); // 25 black steps
    *level = 1.0;
    Step(20.0); // one white step
    SPlotCanvas canvas(250, 10);
    drawer().Draw(*canvas.surface);
    EXPECT_EQ(canvas.Rgb(249, 5), 0xFFFFFFu);
    // Column 240 lies nine steps before the newest at 249, among the 25 black ones. The picture is
    // painted relative to the write position, not at the bitmap's own columns.
    EXPECT_EQ(canvas.Rgb(240, 5), 0x000000u);

    drawer().SetOrientation(1);
    drawer().SetSize({10, 250});
    // The turned and resized history gets its own starting tick, as in the fixture's constructor,
    // before time is counted again.
    Step(0.0);
    *level = 0.0;
    Step(500.0);
    *level = 1.0;
    Step(20.0);
    SPlotCanvas vertical(10, 250);
    drawer().Draw(*vertical.surface);
    EXPECT_EQ(vertical.Rgb(5, 249), 0xFFFFFFu);
    EXPECT_EQ(vertical.Rgb(5, 240), 0x000000u);
}

} // namespace
