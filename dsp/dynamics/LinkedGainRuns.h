#pragma once

// Whole runs of the linked dynamics processors (gate, compressor, limiter):
// one peak detector over all channels drives one gain per sample that every
// channel receives. A run goes in pieces: the followers over the piece (the
// loudest level of a sample does not depend on the order in which the
// channels are followed), the gain law over the piece, then each channel's
// samples times their gains. The samples equal those of the frame path,
// which follows, decides and applies sample by sample.

#include "dsp/dynamics/MultiChannelEnvelopeProc.h"
#include "dsp/runtime/FlushTiny.h"
#include "dsp/runtime/FrameProcessor.h"

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <limits>

namespace Orvel::Audio::DSP
{

namespace Detail
{
// The loudest level of each sample of a piece over the first N channels
// (N is 1 or 2), the channels in the lanes of one follower pair; the loudest
// is picked in channel order, as the frame path does. Built twice: for the
// baseline processor and for AVX2.
template <int N, bool Hold>
__attribute__((always_inline)) inline void FollowPieceWith(Algorithm::MultiChannelEnvelopeProc& detector,
                                                           const CChannelRun* runs, int done, int piece,
                                                           double* loudest)
{
    static_assert(N == 1 || N == 2);
    using CPair = Algorithm::TEnvelopePair<Hold>;
    CPair pair(detector, &detector.channels[0], N == 2 ? &detector.channels[1] : nullptr);
    const std::ptrdiff_t stride0 = runs[0].inputStride;
    const std::ptrdiff_t stride1 = runs[N - 1].inputStride;
    const float* in0 = runs[0].input + static_cast<std::ptrdiff_t>(done) * stride0;
    const float* in1 = runs[N - 1].input + static_cast<std::ptrdiff_t>(done) * stride1;
    for (int k = 0; k < piece; ++k)
    {
        const __m128d levels = pair.Step(CPair::Magnitudes(in0[k * stride0], in1[k * stride1]));
        const double first = _mm_cvtsd_f64(levels);
        double most = first > 0.0 ? first : 0.0;
        if constexpr (N == 2)
        {
            const double second = _mm_cvtsd_f64(_mm_unpackhi_pd(levels, levels));
            most = second > most ? second : most;
        }
        loudest[k] = most;
    }
    pair.Store();
}

template <int N, bool Hold>
void FollowPiecePlain(Algorithm::MultiChannelEnvelopeProc& detector, const CChannelRun* runs, int done,
                      int piece, double* loudest)
{
    FollowPieceWith<N, Hold>(detector, runs, done, piece, loudest);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <int N, bool Hold>
__attribute__((target("avx2"))) void FollowPieceAvx2(Algorithm::MultiChannelEnvelopeProc& detector,
                                                     const CChannelRun* runs, int done, int piece,
                                                     double* loudest)
{
    FollowPieceWith<N, Hold>(detector, runs, done, piece, loudest);
}
#endif

// FollowPieceWith for a detector with or without a hold time, in the AVX2
// form where `avx2` says the processor has it.
template <int N>
void FollowPiece(Algorithm::MultiChannelEnvelopeProc& detector, const CChannelRun* runs, int done, int piece,
                 double* loudest, bool avx2)
{
    const bool hold = detector.holdCount > 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (avx2)
    {
        hold ? FollowPieceAvx2<N, true>(detector, runs, done, piece, loudest)
             : FollowPieceAvx2<N, false>(detector, runs, done, piece, loudest);
        return;
    }
#endif
    (void)avx2;
    hold ? FollowPiecePlain<N, true>(detector, runs, done, piece, loudest)
         : FollowPiecePlain<N, false>(detector, runs, done, piece, loudest);
}

// The same for any number of channels, channel by channel.
inline void FollowPieceAny(Algorithm::MultiChannelEnvelopeProc& detector, const CChannelRun* runs,
                           int followed, int done, int piece, double* loudest)
{
    for (int k = 0; k < piece; ++k)
        loudest[k] = 0.0;
    for (int c = 0; c < followed; ++c)
    {
        Algorithm::SEnvelopeChannelState& state = detector.channels[static_cast<std::size_t>(c)];
        const std::ptrdiff_t stride = runs[c].inputStride;
        const float* in = runs[c].input + static_cast<std::ptrdiff_t>(done) * stride;
        for (int k = 0; k < piece; ++k)
        {
            const double level = detector.FollowSelect(state, std::fabs(static_cast<double>(in[k * stride])));
            loudest[k] = level > loudest[k] ? level : loudest[k];
        }
    }
}
// out[k] = FlushToZero(float(FlushTiny(double(in[k]) x gains[k]))), two
// samples at a time in SSE2 lanes, each with the scalar operations.
inline void ApplyGainsPlain(const float* in, float* out, const double* gains, int count)
{
    const __m128d tinyDouble = _mm_set1_pd(0x1p-1021);
    const __m128d absoluteDouble = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128 smallestFloat = _mm_set1_ps(std::numeric_limits<float>::min());
    const __m128 absoluteFloat = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    int k = 0;
    for (; k + 2 <= count; k += 2)
    {
        const __m128 x = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + k)));
        __m128d product = _mm_mul_pd(_mm_cvtps_pd(x), _mm_loadu_pd(gains + k));
        product = _mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(product, absoluteDouble), tinyDouble), product);
        __m128 y = _mm_cvtpd_ps(product);
        y = _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(y, absoluteFloat), smallestFloat), y);
        _mm_store_sd(reinterpret_cast<double*>(out + k), _mm_castps_pd(y));
    }
    for (; k < count; ++k)
        out[k] = FlushToZero(static_cast<float>(Algorithm::FlushTiny(static_cast<double>(in[k]) * gains[k])));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same four samples at a time in AVX2 lanes (the comparisons are the
// SSE2 ones: less than, signalling on NaN); the rest as above.
__attribute__((target("avx2"))) inline void ApplyGainsAvx2(const float* in, float* out, const double* gains,
                                                           int count)
{
    const __m256d tinyDouble = _mm256_set1_pd(0x1p-1021);
    const __m256d absoluteDouble = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128 smallestFloat = _mm_set1_ps(std::numeric_limits<float>::min());
    const __m128 absoluteFloat = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        __m256d product = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(in + k)), _mm256_loadu_pd(gains + k));
        product = _mm256_andnot_pd(
            _mm256_cmp_pd(_mm256_and_pd(product, absoluteDouble), tinyDouble, _CMP_LT_OS), product);
        __m128 y = _mm256_cvtpd_ps(product);
        y = _mm_andnot_ps(_mm_cmp_ps(_mm_and_ps(y, absoluteFloat), smallestFloat, _CMP_LT_OS), y);
        _mm_storeu_ps(out + k, y);
    }
    ApplyGainsPlain(in + k, out + k, gains + k, count - k);
}
#endif

// ApplyGainsPlain, in the AVX2 form where `avx2` says the processor has it.
inline void ApplyGains(const float* in, float* out, const double* gains, int count, bool avx2)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (avx2)
    {
        ApplyGainsAvx2(in, out, gains, count);
        return;
    }
#endif
    (void)avx2;
    ApplyGainsPlain(in, out, gains, count);
}
} // namespace Detail

// `law(levels, gains, count)` gives the gains for the loudest levels of
// `count` samples; returns the gain of the last sample (`lastGain` for an
// empty run).
template <class Law>
double ProcessLinkedGainRuns(Algorithm::MultiChannelEnvelopeProc& detector, const CChannelRun* runs,
                             int channels, int count, double lastGain, Law&& law)
{
    constexpr int kPiece = 64;
    double loudest[kPiece];
    double gains[kPiece];
    const int followed = detector.GetChannelCount() < channels ? detector.GetChannelCount() : channels;
    const bool avx2 = ProcessorHasAvx2();
    for (int done = 0; done < count; done += kPiece)
    {
        const int piece = count - done < kPiece ? count - done : kPiece;
        if (followed == 1)
            Detail::FollowPiece<1>(detector, runs, done, piece, loudest, avx2);
        else if (followed == 2)
            Detail::FollowPiece<2>(detector, runs, done, piece, loudest, avx2);
        else
            Detail::FollowPieceAny(detector, runs, followed, done, piece, loudest);
        law(static_cast<const double*>(loudest), gains, piece);
        lastGain = gains[piece - 1];
        for (int c = 0; c < channels; ++c)
        {
            const CChannelRun part = Advanced(runs[c], done);
            if (part.inputStride == 1 && part.outputStride == 1 &&
                (part.input == part.output || Detail::Disjoint(part.input, part.output, piece)))
            {
                Detail::ApplyGains(part.input, part.output, gains, piece, avx2);
                continue;
            }
            int k = 0;
            MapChannelRun<double>(part, piece,
                                  [&](double x) { return Algorithm::FlushTiny(x * gains[k++]); });
        }
    }
    return lastGain;
}

} // namespace Orvel::Audio::DSP
