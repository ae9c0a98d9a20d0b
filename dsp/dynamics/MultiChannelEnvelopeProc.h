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

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/runtime/CpuFeatures.h"
#include "dsp/runtime/FlushTiny.h"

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

// Two channels' followers stepping side by side, one in each lane of an SSE2
// register, for loops over whole runs. Each lane does FollowSelect's
// arithmetic in its order, so its levels, hold counters and overload flag
// are the bits of FollowSelect on that channel alone. The step is shorter,
// though: the comparison that picks the coefficient runs beside the
// subtraction, and the flush of tiny levels is a branch the processor
// predicts as not taken, beside the recursion rather than in it. `Hold`
// false leaves out the hold test, for followers whose hold count is 0 (or
// below), which never hold. Its functions are always inlined, so that in a
// loop built for AVX2 the compiler picks the coefficient with a blend.
template <bool Hold>
class TEnvelopePair
{
public:
    // Lane 0 follows `first`, lane 1 `second`; without a second state lane 1
    // repeats lane 0's state and its results are dropped.
    __attribute__((always_inline)) TEnvelopePair(const MultiChannelEnvelopeProc& follower,
                                                 SEnvelopeChannelState* first, SEnvelopeChannelState* second)
        : m_states{first, second}
    {
        const SEnvelopeChannelState& other = second != nullptr ? *second : *first;
        m_level = _mm_set_pd(other.level, first->level);
        m_counter =
            _mm_set_epi32(other.holdCounter, other.holdCounter, first->holdCounter, first->holdCounter);
        m_holdCount = _mm_set1_epi32(follower.holdCount);
        m_attack = _mm_set1_pd(follower.attackCoefficient);
        m_release = _mm_set1_pd(follower.releaseCoefficient);
    }

    // Writes the lanes back to their states.
    __attribute__((always_inline)) void Store() const
    {
        alignas(16) double levels[2];
        alignas(16) std::int32_t counters[4];
        _mm_store_pd(levels, m_level);
        _mm_store_si128(reinterpret_cast<__m128i*>(counters), m_counter);
        const int overloads = _mm_movemask_pd(_mm_cmpgt_pd(m_largest, _mm_set1_pd(1.0)));
        for (int lane = 0; lane < 2; ++lane)
        {
            SEnvelopeChannelState* state = m_states[lane];
            if (state == nullptr)
                continue;
            state->level = levels[lane];
            state->holdCounter = counters[2 * lane];
            state->overload = state->overload || ((overloads >> lane) & 1) != 0;
        }
    }

    // One magnitude per lane (never negative, as FollowSelect takes them);
    // returns the new levels.
    __attribute__((always_inline)) __m128d Step(__m128d x)
    {
        const __m128d level = m_level;
        // Written with vector comparisons and a vector select, so that the
        // compiler sees a mask and picks the fastest select of the target.
        using CLanes = double __attribute__((vector_size(16)));
        using CMask = std::int64_t __attribute__((vector_size(16)));
        const CMask risingMask = reinterpret_cast<CLanes>(x) > reinterpret_cast<CLanes>(level);
        const __m128d coefficient = reinterpret_cast<__m128d>(
            risingMask ? reinterpret_cast<CLanes>(m_attack) : reinterpret_cast<CLanes>(m_release));
        const __m128d rising = reinterpret_cast<__m128d>(risingMask);
        __m128d next = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(level, x), coefficient), x);
        const __m128i risingBits = _mm_castpd_si128(rising);
        if constexpr (Hold)
        {
            // The counter sits in both halves of its lane, so that 32-bit
            // compares give whole-lane masks.
            const __m128d holding =
                _mm_andnot_pd(rising, _mm_castsi128_pd(_mm_cmplt_epi32(m_counter, m_holdCount)));
            m_counter = _mm_andnot_si128(risingBits, _mm_sub_epi32(m_counter, _mm_castpd_si128(holding)));
            next = _mm_or_pd(_mm_and_pd(holding, level), _mm_andnot_pd(holding, next));
        }
        else
            m_counter = _mm_andnot_si128(risingBits, m_counter);
        // The overload flags come from the largest input (NaN never counts).
        m_largest = _mm_max_pd(x, m_largest);
        const __m128d tiny = _mm_cmplt_pd(_mm_and_pd(next, AbsoluteMask()), _mm_set1_pd(0x1p-1021));
        if (_mm_movemask_pd(tiny) != 0) [[unlikely]]
        {
#if defined(__GNUC__)
            __asm__ volatile("");
#endif
            next = _mm_andnot_pd(tiny, next);
        }
        m_level = next;
        return next;
    }

    // The magnitudes of two float samples as the lanes' inputs.
    __attribute__((always_inline)) static __m128d Magnitudes(float first, float second)
    {
        return _mm_and_pd(_mm_set_pd(static_cast<double>(second), static_cast<double>(first)),
                          AbsoluteMask());
    }

private:
    __attribute__((always_inline)) static __m128d AbsoluteMask()
    {
        return _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    }

    SEnvelopeChannelState* m_states[2];
    __m128d m_level;
    __m128i m_counter;
    __m128i m_holdCount;
    __m128d m_attack;
    __m128d m_release;
    __m128d m_largest = _mm_setzero_pd();
};

} // namespace Orvel::Audio::DSP::Algorithm
