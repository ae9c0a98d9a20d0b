#pragma once

// Foresees the next trigger of work that comes at a steady pace, such as the
// hand-off of a convolver's tail once per tail block, from the times of the
// triggers so far: one interval after the last trigger, give or take what
// recent triggers strayed from their forecasts. A trigger far off its
// forecast (a stalled block) leaves the pace as it was, so the one after it
// is still foreseen; two in a row set a new pace. What a pool task's
// ExpectTriggerAt takes. Plain arithmetic: safe on the audio thread.

#include <cstdint>

namespace Orvel::System
{

class CTriggerForecast
{
public:
    // The smallest tolerance (nanoseconds), for triggers that come exactly on time.
    static constexpr std::int64_t kMinTolerance = 100'000;
    // The largest: the jitter of a block's start does not grow with the
    // interval, and a window is watched through at the cost of wake-ups,
    // while a trigger outside it only costs the wake-up of a pool thread.
    static constexpr std::int64_t kMaxTolerance = 1'000'000;

    // Notes a trigger at `now` (monotonic nanoseconds). A time that does not
    // move forward starts afresh.
    void NoteTrigger(std::int64_t now);
    // Forgets the triggers noted.
    void Reset();

    // False until two triggers have been noted; else the expected time of
    // the next one and the tolerance (at most kMaxTolerance and a quarter of
    // the interval).
    bool Forecast(std::int64_t& time, std::int64_t& tolerance) const;

private:
    std::int64_t m_last = 0;
    std::int64_t m_interval = 0;
    std::int64_t m_next = 0;
    // The largest recent stray of a trigger from its forecast, decaying.
    std::int64_t m_stray = 0;
    int m_farMisses = 0;
};

} // namespace Orvel::System
