#pragma once

// Whole runs of the linked dynamics processors (gate, compressor, limiter):
// one peak detector over all channels drives one gain per sample that every
// channel receives. A run goes in pieces: the followers over the piece (the
// loudest level of a sample does not depend on the order in which the
// channels are followed), the gain law over the piece, then each channel's
// samples times their gains. The samples equal those of the frame path,
// which follows, decides and applies sample by sample.

#include "dsp/FlushTiny.h"
#include "dsp/FrameProcessor.h"
#include "dsp/MultiChannelEnvelopeProc.h"

#include <cmath>

namespace Orvel::Audio::DSP
{

namespace Detail
{
// The loudest level of each sample of a piece over the first N channels
// (N > 0), sample by sample so that the channels' recursions overlap; their
// states live in locals for the piece.
template <int N>
void FollowPiece(Algorithm::MultiChannelEnvelopeProc& detector, const CChannelRun* runs, int done, int piece,
                 double* loudest)
{
    Algorithm::SEnvelopeChannelState states[N];
    const float* in[N];
    std::ptrdiff_t stride[N];
    for (int c = 0; c < N; ++c)
    {
        states[c] = detector.channels[static_cast<std::size_t>(c)];
        stride[c] = runs[c].inputStride;
        in[c] = runs[c].input + static_cast<std::ptrdiff_t>(done) * stride[c];
    }
    for (int k = 0; k < piece; ++k)
    {
        double most = 0.0;
        for (int c = 0; c < N; ++c)
        {
            const double level =
                detector.FollowSelect(states[c], std::fabs(static_cast<double>(in[c][k * stride[c]])));
            most = level > most ? level : most;
        }
        loudest[k] = most;
    }
    for (int c = 0; c < N; ++c)
        detector.channels[static_cast<std::size_t>(c)] = states[c];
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
} // namespace Detail

// `law(level)` gives the gain for the loudest level of a sample; returns the
// gain of the last sample (`lastGain` for an empty run).
template <class Law>
double ProcessLinkedGainRuns(Algorithm::MultiChannelEnvelopeProc& detector, const CChannelRun* runs,
                             int channels, int count, double lastGain, Law&& law)
{
    constexpr int kPiece = 64;
    double loudest[kPiece];
    double gains[kPiece];
    const int followed = detector.GetChannelCount() < channels ? detector.GetChannelCount() : channels;
    for (int done = 0; done < count; done += kPiece)
    {
        const int piece = count - done < kPiece ? count - done : kPiece;
        if (followed == 1)
            Detail::FollowPiece<1>(detector, runs, done, piece, loudest);
        else if (followed == 2)
            Detail::FollowPiece<2>(detector, runs, done, piece, loudest);
        else
            Detail::FollowPieceAny(detector, runs, followed, done, piece, loudest);
        for (int k = 0; k < piece; ++k)
            gains[k] = law(loudest[k]);
        lastGain = gains[piece - 1];
        for (int c = 0; c < channels; ++c)
        {
            const CChannelRun part = Advanced(runs[c], done);
            if (part.inputStride == 1 && part.outputStride == 1)
            {
                // Indexed, so that the compiler makes vector code of it.
                for (int k = 0; k < piece; ++k)
                    part.output[k] = Detail::FlushToZero(static_cast<float>(
                        Algorithm::FlushTiny(static_cast<double>(part.input[k]) * gains[k])));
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
