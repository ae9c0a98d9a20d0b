#pragma once

// Paces the copying of a DSP core's output values (meters, output parameters,
// curves) to the plug-in model and its GUI: the audio thread counts processed
// samples, and once per refresh period a synchronisation is due. Resetting
// without clearing keeps the remainder, so synchronisations follow every
// period samples whatever the block length.
//
// No lock: the audio thread counts, tests and resets; the model's idle timer
// counts while no block runs and the model sets the rates. The fields are
// atomics so that these threads never race on them.

#include "datamodel/processing/OutputDataSync.h"

#include <atomic>
#include <cstdint>

namespace Orvel::Audio::DSP
{

class COutputDataSync : public virtual IOutputDataSync
{
public:
    COutputDataSync() = default;
    ~COutputDataSync() override = default;

    bool IsSyncDue() const override;
    void ResetCounter(bool clear) override;
    void SetRefreshRate(double rate) override;
    double GetRefreshRate() const override { return m_refreshRate.load(std::memory_order_relaxed); }

    // Counts processed samples (saturates instead of overflowing).
    void AddSamples(std::int32_t count);
    // Stores the rate (Hz) and makes the next IsSyncDue true. With randomPhase
    // and a period above 1, the count also starts a random 0..period-2 samples
    // further, so instances initialised together synchronise at different
    // points of the rhythm.
    void SetSampleRate(double sampleRate, bool randomPhase);

    // Samples between synchronisations: the integer part of sample rate over
    // refresh rate, 0 while either is unknown.
    std::int32_t GetPeriod() const { return m_period.load(std::memory_order_relaxed); }
    std::int32_t GetCounter() const { return m_counter.load(std::memory_order_relaxed); }

private:
    void UpdatePeriod();

    std::atomic<std::int32_t> m_counter{0};
    std::atomic<std::int32_t> m_period{0};
    std::atomic<double> m_refreshRate{0.0};
    std::atomic<double> m_sampleRate{0.0};
};

} // namespace Orvel::Audio::DSP
