// The forecast of steady triggers: which triggers fall inside the window
// forecast before them, for a steady pace with jitter, a stalled block and a
// change of pace.

#include "dsp/runtime/TriggerForecast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using Orvel::System::CTriggerForecast;

constexpr std::int64_t kUs = 1000;
constexpr std::int64_t kStart = 5'000'000 * kUs;

// For each trigger, whether the forecast made before it covered it; the
// first two have none and count as covered.
std::vector<bool> Covered(const std::vector<std::int64_t>& times)
{
    CTriggerForecast forecast;
    std::vector<bool> covered;
    for (std::int64_t time : times)
    {
        std::int64_t expected = 0;
        std::int64_t tolerance = 0;
        covered.push_back(!forecast.Forecast(expected, tolerance) || std::abs(time - expected) <= tolerance);
        forecast.NoteTrigger(time);
    }
    return covered;
}

// `count` triggers `interval` apart (µs) from kStart, each off by the jitter in turn.
std::vector<std::int64_t> Steady(int count, std::int64_t interval, const std::vector<std::int64_t>& jitter)
{
    std::vector<std::int64_t> times;
    for (int k = 0; k < count; ++k)
        times.push_back(kStart + (k * interval + jitter[static_cast<std::size_t>(k) % jitter.size()]) * kUs);
    return times;
}

TEST(TriggerForecast, CoversSteadyTriggersAndRecoversFromStallsAndNewPaces)
{
    const std::vector<std::int64_t> jitter = {0, 300, -200, 150, -300, 0, 250, -100};
    std::vector<std::int64_t> stalled = Steady(20, 10'000, {0, 100, -70, 50, -100, 0, 80, -30});
    stalled[10] += 4'000 * kUs;
    std::vector<std::int64_t> newPace = Steady(8, 10'000, {0});
    for (int k = 1; k <= 8; ++k)
        newPace.push_back(newPace[7] + k * 20'000 * kUs);
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> times;
        // Triggers from the third on that may fall outside their forecast:
        // while the jitter is learnt, a stalled block, the first two at a new pace.
        std::vector<std::size_t> misses;
    };
    const Case cases[] = {
        {"steady with jitter", Steady(40, 10'000, jitter), {2}},
        {"one stalled block", stalled, {2, 10}},
        {"a new pace", newPace, {8, 9}},
    };
    for (const Case& c : cases)
    {
        const std::vector<bool> covered = Covered(c.times);
        for (std::size_t i = 0; i < covered.size(); ++i)
        {
            bool mayMiss = false;
            for (std::size_t miss : c.misses)
                mayMiss = mayMiss || miss == i;
            if (!mayMiss)
            {
                EXPECT_TRUE(covered[i]) << c.name << ", trigger " << i;
            }
        }
    }
}

TEST(TriggerForecast, NeedsTwoTriggersAndStartsAfreshWhenTimeGoesBack)
{
    CTriggerForecast forecast;
    std::int64_t expected = 0;
    std::int64_t tolerance = 0;
    EXPECT_FALSE(forecast.Forecast(expected, tolerance));
    forecast.NoteTrigger(kStart);
    EXPECT_FALSE(forecast.Forecast(expected, tolerance));
    forecast.NoteTrigger(kStart + 10'000 * kUs);
    ASSERT_TRUE(forecast.Forecast(expected, tolerance));
    EXPECT_EQ(expected, kStart + 20'000 * kUs);
    EXPECT_EQ(tolerance, CTriggerForecast::kMinTolerance);
    // A trigger 0.3 ms late widens the window to twice that; one 0.9 ms late
    // would make 1.8 ms, beyond the largest tolerance.
    forecast.NoteTrigger(kStart + 20'300 * kUs);
    ASSERT_TRUE(forecast.Forecast(expected, tolerance));
    EXPECT_EQ(tolerance, 600 * kUs);
    forecast.NoteTrigger(expected + 900 * kUs);
    ASSERT_TRUE(forecast.Forecast(expected, tolerance));
    EXPECT_EQ(tolerance, CTriggerForecast::kMaxTolerance);

    forecast.NoteTrigger(kStart);
    EXPECT_FALSE(forecast.Forecast(expected, tolerance));
    // At a 2 ms pace a window never spans more than a quarter of the interval.
    forecast.NoteTrigger(kStart + 2'000 * kUs);
    forecast.NoteTrigger(kStart + 4'400 * kUs);
    ASSERT_TRUE(forecast.Forecast(expected, tolerance));
    EXPECT_GE(tolerance, 500 * kUs);
    EXPECT_LT(tolerance, 600 * kUs);
    forecast.Reset();
    forecast.NoteTrigger(kStart + 1'000 * kUs);
    EXPECT_FALSE(forecast.Forecast(expected, tolerance));
}

} // namespace
