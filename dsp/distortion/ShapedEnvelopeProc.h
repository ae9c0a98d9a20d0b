#pragma once

// The side-chain follower of the distortion core: a level that rises towards
// each input magnitude by the attack coefficient and falls back by the release
// coefficient, each step bent by a power ("shape"):
//     attack:  level += attack  * (x - level)^attackPower   (never past x)
//     release: level -= release * (level - x)^releasePower  (never below 0)
// A power of 1 is the usual one-pole follower; 0 moves by the coefficient
// itself per sample (a fixed step); powers up to 2 bend the curve the other
// way. After a rise the level is held for `holdCount` samples (0 by default).
//
// The coefficients are shared; the state (level, hold counter, overload flag)
// lives with the user, one per follower. Processing allocates nothing (audio
// thread).

#include <cmath>

#include "dsp/dynamics/MultiChannelEnvelopeProc.h"
#include "dsp/runtime/FlushTiny.h"

namespace Orvel::Audio::DSP::Algorithm
{

// 1 - exp(-ln 10 / samples): the share of a step covered per sample, so that
// a time of T samples covers 90 % of it at power 1; 1 (immediate) for a time
// of 0 or below.
inline double ShapedEnvelopeCoefficient(double samples)
{
    return samples > 0.0 ? 1.0 - OnePoleFactor(samples) : 1.0;
}

template <class T>
class ShapedEnvelopeProc
{
public:
    struct CState
    {
        int holdCounter = 0;
        T level = 0;
        // Sticky: set by an input magnitude above 1, cleared only by the user.
        bool overload = false;
    };

    ShapedEnvelopeProc() = default;
    ShapedEnvelopeProc(const ShapedEnvelopeProc&) = default;
    ShapedEnvelopeProc& operator=(const ShapedEnvelopeProc&) = default;
    virtual ~ShapedEnvelopeProc() = default;

    // Time in samples; power 0 to 2.
    void SetAttack(double samples, double power)
    {
        attackCoefficient = ShapedEnvelopeCoefficient(samples);
        attackPower = power;
    }
    void SetRelease(double samples, double power)
    {
        releaseCoefficient = ShapedEnvelopeCoefficient(samples);
        releasePower = power;
    }

    // One input value through the follower of `state`; returns the new level.
    T Process(CState& state, T input) const
    {
        const T x = std::fabs(input);
        T level = state.level;
        if (x > level)
        {
            state.holdCounter = 0;
            const T moved = static_cast<T>(level + attackCoefficient * Bend(x - level, attackPower));
            level = x >= moved ? moved : x;
        }
        else if (state.holdCounter < holdCount)
            ++state.holdCounter;
        else
        {
            level = static_cast<T>(level - releaseCoefficient * Bend(level - x, releasePower));
            level = level < T(0) ? T(0) : level;
        }
        state.overload = state.overload || x > T(1);
        state.level = static_cast<T>(FlushTiny(level));
        return state.level;
    }

    // distance^power; the common power 1 skips the costly pow (same result).
    static double Bend(double distance, double power)
    {
        return power == 1.0 ? distance : std::pow(distance, power);
    }

    double releaseCoefficient = 0.0;
    double attackCoefficient = 0.0;
    double attackPower = 1.0;
    double releasePower = 1.0;
    int holdCount = 0;
};

} // namespace Orvel::Audio::DSP::Algorithm
