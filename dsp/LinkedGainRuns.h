#pragma once

// Whole runs of the linked dynamics processors (gate, compressor, limiter):
// one peak detector over all channels drives one gain per sample that every
// channel receives. A run goes in pieces: each channel's follower over the
// piece (the loudest level of a sample does not depend on the order in which
// the channels are followed), the gain law over the piece, then each
// channel's samples times their gains. The samples equal those of the frame
// path, which follows, decides and applies sample by sample.

#include "dsp/FlushTiny.h"
#include "dsp/FrameProcessor.h"
#include "dsp/MultiChannelEnvelopeProc.h"

#include <cmath>

namespace Orvel::Audio::DSP
{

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
        for (int k = 0; k < piece; ++k)
            loudest[k] = 0.0;
        for (int c = 0; c < followed; ++c)
        {
            Algorithm::SEnvelopeChannelState& state = detector.channels[static_cast<std::size_t>(c)];
            const float* in = runs[c].input + static_cast<std::ptrdiff_t>(done) * runs[c].inputStride;
            const std::ptrdiff_t stride = runs[c].inputStride;
            for (int k = 0; k < piece; ++k)
            {
                const double level = detector.Follow(state, std::fabs(static_cast<double>(in[k * stride])));
                loudest[k] = level > loudest[k] ? level : loudest[k];
            }
        }
        for (int k = 0; k < piece; ++k)
            gains[k] = law(loudest[k]);
        lastGain = gains[piece - 1];
        for (int c = 0; c < channels; ++c)
        {
            int k = 0;
            MapChannelRun<double>(Advanced(runs[c], done), piece,
                                  [&](double x) { return Algorithm::FlushTiny(x * gains[k++]); });
        }
    }
    return lastGain;
}

} // namespace Orvel::Audio::DSP
