#pragma once

// The peak follower of meters and dynamics: per channel, a level that jumps
// (or glides, with an attack time) up to each sample's magnitude, is held for
// `holdCount` samples once the input falls below it, then releases towards the
// input; plus a sticky overload flag per channel (a magnitude above 1.0).
// Times are one-pole factors: a time of T samples gives the factor
// 10^(-1/T), so that T samples bring the distance to the target down to a
// tenth (20 dB); a time of 0 gives 0 (the level follows at once).
//
// The gate and the compressor use the dynamics fields (power, threshold,
// gain), which start at 1.
//
// A plain record owned by one filter. SetChannelCount allocates; the per-frame
// operations allocate nothing and run on the audio thread.

#include <cmath>
#include <vector>

#include "dsp/FlushTiny.h"

namespace Orvel::Audio::DSP::Algorithm
{

// exp(-ln 10 / samples), or 0 for a time of 0 (or below).
inline double OnePoleFactor(double samples)
{
    return samples > 0.0 ? std::exp(-2.302585092994046 / samples) : 0.0;
}

struct SEnvelopeChannelState
{
    int holdCounter = 0;
    // Linear amplitude, never negative.
    double level = 0.0;
    // Sticky; cleared only by the owner.
    bool overload = false;
};

struct MultiChannelEnvelopeProc
{
    explicit MultiChannelEnvelopeProc(int channels = 0) { SetChannelCount(channels); }

    // Times in samples. The release length keeps the release time truncated.
    void SetTimes(double attack, int hold, double release)
    {
        holdCount = hold;
        releaseLength = static_cast<int>(release);
        releaseCoefficient = OnePoleFactor(release);
        attackCoefficient = OnePoleFactor(attack);
    }

    // Kept states keep their values, added ones start cleared; the storage is
    // trimmed to exactly `count` states.
    void SetChannelCount(int count)
    {
        channels.resize(count > 0 ? static_cast<std::size_t>(count) : 0u);
        channels.shrink_to_fit();
    }
    int GetChannelCount() const { return static_cast<int>(channels.size()); }

    // Levels and hold counters to 0; overload flags stay.
    void ClearLevels()
    {
        for (SEnvelopeChannelState& state : channels)
        {
            state.level = 0.0;
            state.holdCounter = 0;
        }
    }

    // One magnitude through one channel's follower; returns the new level.
    double Follow(SEnvelopeChannelState& state, double x) const
    {
        double level = state.level;
        if (x > level)
        {
            state.holdCounter = 0;
            level = (level - x) * attackCoefficient + x;
        }
        else if (state.holdCounter < holdCount)
            ++state.holdCounter;
        else
            level = (level - x) * releaseCoefficient + x;
        state.overload = state.overload || x > 1.0;
        state.level = FlushTiny(level);
        return state.level;
    }

    // Follow with the same arithmetic, the step chosen by selects instead of
    // branches: for loops over whole runs, where whether the signal rises or
    // falls is not predictable.
    double FollowSelect(SEnvelopeChannelState& state, double x) const
    {
        const double level = state.level;
        const bool rising = x > level;
        const bool holding = !rising && state.holdCounter < holdCount;
        const double moved = (level - x) * (rising ? attackCoefficient : releaseCoefficient) + x;
        state.holdCounter = rising ? 0 : state.holdCounter + (holding ? 1 : 0);
        state.overload = state.overload | (x > 1.0);
        state.level = FlushTiny(holding ? level : moved);
        return state.level;
    }

    // Every channel's follower on one frame (one sample per channel, in
    // channel order, at least GetChannelCount() values); returns the loudest
    // level, 0 without channels. The frame is not changed.
    double ProcessFrame(const double* frame)
    {
        double loudest = 0.0;
        const int count = GetChannelCount();
        for (int i = 0; i < count; ++i)
        {
            const double level = Follow(channels[static_cast<std::size_t>(i)], std::fabs(frame[i]));
            loudest = level > loudest ? level : loudest;
        }
        return loudest;
    }

    // The compressor's detector step: ProcessFrame, then
    // gain = (loudest / threshold)^power above the threshold, 1 otherwise.
    double ProcessCompressorFrame(const double* frame)
    {
        const double loudest = ProcessFrame(frame);
        gain = loudest > threshold ? std::pow(loudest / threshold, power) : 1.0;
        return gain;
    }

    // Share of the previous level kept per sample while releasing / attacking.
    double releaseCoefficient = 0.0;
    double attackCoefficient = 0.0;
    int holdCount = 0;
    int releaseLength = 0;
    std::vector<SEnvelopeChannelState> channels;

    // Dynamics: exponent of the gain law, its threshold (linear) and the gain
    // of the latest detector step.
    double power = 1.0;
    double threshold = 1.0;
    double gain = 1.0;
};

} // namespace Orvel::Audio::DSP::Algorithm
