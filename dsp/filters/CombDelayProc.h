#pragma once

// The per-channel delay state of a feed-forward comb: each channel's input
// mixed with a copy of itself delayed by delay + fraction samples,
//     y[n] = directGain x[n] + delayedGain x[n - delay - fraction],
// the delayed value interpolated linearly between the two stored inputs
// around it. Delays beyond a ring wrap through its mask and read newer
// inputs; they never leave the storage.
//
// A ring without storage (count 0, before its owner sized the rings) passes
// its channel as directGain x: nothing can be read from it.
//
// A plain record owned by one comb filter, which sets the gains and the delay
// and hands it one frame at a time, or one sample at a time with a delay of
// its own per sample where the delay glides (CCombFilter). Sizing allocates;
// ProcessFrame, ProcessSample and Clear allocate nothing and take no lock
// (audio thread).

#include <cstddef>
#include <vector>

#include "dsp/runtime/CircularBuffer.h"

namespace Orvel::Audio::DSP::Algorithm
{

struct CombDelayProc
{
    // `channels` rings without storage; gains 1 (direct) and 0 (delayed), no delay.
    explicit CombDelayProc(int channels = 0) { SetChannelCount(channels); }
    // Copies gains, delay and every ring (contents, position and count), so
    // that a copy continues exactly like its source.
    CombDelayProc(const CombDelayProc&) = default;
    CombDelayProc& operator=(const CombDelayProc&) = default;

    // Rings kept keep their contents, rings added have no storage; the
    // storage is trimmed to exactly `count` rings.
    void SetChannelCount(int count);
    int GetChannelCount() const { return static_cast<int>(lines.size()); }
    // Every ring gets at least `elements` entries (a power of two); a ring
    // whose size changes loses its contents.
    void SetLineSize(int elements);

    // One value per ring, in channel order, processed in place.
    void ProcessFrame(double* frame);
    // Input `x` of ring `channel`, which must have storage, at a delay of
    // `whole` + `fraction` samples instead of the record's own: the step of
    // ProcessFrame for one channel.
    double ProcessSample(std::size_t channel, double x, int whole, double fraction)
    {
        Core::TCircularBuffer<double>& line = lines[channel];
        // The newest input is written first, so that a delay of 0 reads it.
        line.Write(x);
        const double a = line.Read(whole);
        const double b = line.Read(whole + 1);
        return ((b - a) * fraction + a) * delayedGain + directGain * x;
    }
    // Every ring's storage to 0.0 and its position to 0; gains and delay kept.
    void Clear();

    double directGain = 1.0;
    double delayedGain = 0.0;
    // Fractional part of the delay, 0 <= fraction < 1.
    double fraction = 0.0;
    // Whole part of the delay, in samples.
    int delay = 0;
    std::vector<Core::TCircularBuffer<double>> lines;
};

} // namespace Orvel::Audio::DSP::Algorithm
