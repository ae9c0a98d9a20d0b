/*
 * Holds a sample counter and a period derived from two rates, and reports a synchronisation as due
 * once the counter reaches the period. Both rate setters recompute the period through
 * UpdatePeriod, but only SetSampleRate also restarts the counter.
 */
#include "plugin/bridge/OutputDataSync.h"

#include "core/base/NumericCast.h"
#include "core/base/Random.h"

#include <algorithm>
#include <limits>

namespace Orvel::Audio::DSP
{

namespace
{

// One generator per thread, seeded from the system's random source on first use.
Core::RandomGenerator& ThreadGenerator()
{
    thread_local Core::RandomGenerator generator;
    thread_local bool seeded = false;
    if (!seeded)
    {
        Core::SeedRandomGenerator(generator);
        seeded = true;
    }
    return generator;
}

} // namespace

bool COutputDataSync::IsSyncDue() const
{
    // With a period of 0 any counter from 0 up counts as due, so there is no pacing until the two
    // rates give at least one sample.
    return m_counter.load(std::memory_order_relaxed) >= m_period.load(std::memory_order_relaxed);
}

void COutputDataSync::ResetCounter(bool clear)
{
    const std::int32_t period = m_period.load(std::memory_order_relaxed);
    // With counter 1100 and period 480, 140 samples stay counted and the next synchronisation is
    // due after 340 more. The test on the period also keeps the modulo from dividing by zero.
    if (clear || period <= 0)
        m_counter.store(0, std::memory_order_relaxed);
    else
        m_counter.store(m_counter.load(std::memory_order_relaxed) % period, std::memory_order_relaxed);
}

void COutputDataSync::SetRefreshRate(double rate)
{
    m_refreshRate.store(rate, std::memory_order_relaxed);
    UpdatePeriod();
}

void COutputDataSync::AddSamples(std::int32_t count)
{
    // Added in 64 bits, so the sum cannot overflow before it is clamped.
    const std::int64_t sum = std::int64_t{m_counter.load(std::memory_order_relaxed)} + count;
    m_counter.store(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max())),
        std::memory_order_relaxed);
}

void COutputDataSync::SetSampleRate(double sampleRate, bool randomPhase)
{
    m_sampleRate.store(sampleRate, std::memory_order_relaxed);
    UpdatePeriod();
    const std::int32_t period = GetPeriod();
    std::int32_t counter = period;
    // A period of 480 starts the counter at 480 to 958.
    if (randomPhase && period > 1)
        counter += static_cast<std::int32_t>(Core::NextRandom(ThreadGenerator()) %
                                             static_cast<std::uint32_t>(period - 1));
    m_counter.store(counter, std::memory_order_relaxed);
}

void COutputDataSync::UpdatePeriod()
{
    const double refreshRate = m_refreshRate.load(std::memory_order_relaxed);
    const double sampleRate = m_sampleRate.load(std::memory_order_relaxed);
    // 44100 Hz at a refresh rate of 60 gives 735 samples.
    m_period.store(refreshRate == 0.0 ? 0 : Core::SaturatingCast<std::int32_t>(sampleRate / refreshRate),
                   std::memory_order_relaxed);
}

} // namespace Orvel::Audio::DSP
