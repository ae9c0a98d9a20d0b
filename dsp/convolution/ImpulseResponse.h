#pragma once

// Preparation of an impulse response for convolution: resampling ("IR Shift"),
// normalisation, gain, crop, reverse, fades and dry/wet mix, and the partition
// sizes of its convolvers. Everything here allocates and runs off the audio
// thread, on the preparation job.

#include "audiodata/AudioData.h"

#include <cstdint>
#include <memory>

namespace Orvel::Audio::DSP::Filters
{

// How the response is scaled before the gain.
enum class EIRNormalization : std::int32_t
{
    None = 0,
    // By the largest channel energy (at least 1), so responses of any length sound alike.
    Energy = 1,
    // By the peak magnitude.
    Amplitude = 2,
};

// What to make of a loaded response; the fields are ratios, not percentages.
struct CIRSettings
{
    // The response is played at this ratio of its rate: 2^(-octaves).
    double rateRatio = 1.0;
    // 1: wet only; 0: a unit impulse (output = input).
    double mix = 1.0;
    // Start and length as fractions of the sample count.
    double start = 0.0;
    double length = 1.0;
    // Fade lengths as fractions of the (cropped) length; rates from -9 to 9
    // bend the fade curves (exponent 4 at 0, 0.4 at -9, 40 at 9).
    double fadeIn = 0.0;
    double fadeInRate = 0.0;
    double fadeOutRate = 0.0;
    double fadeOut = 0.0;
    float gain = 1.0f;
    EIRNormalization normalization = EIRNormalization::None;
    bool reverse = false;
};

// The largest per-channel sum of squared samples (stride honoured, summed in
// float); 1 without channels; a channel without a buffer counts 0.
float GetMaxChannelEnergy(const Core::IVector<IAudioStream>& streams, int sampleCount);
// The largest absolute sample over all channels; 0 without any.
float GetPeakMagnitude(const Core::IVector<IAudioStream>& streams, int sampleCount);
// The exponent of a fade curve for a rate (see CIRSettings).
double GetFadeExponent(double rate);

// The prepared response.
struct CPreparedIR
{
    // This run's copy when the response was resampled or edited; null when
    // the source is used as it is.
    std::unique_ptr<CAudioData> copy;
    // The response to convolve with: the copy, or the source.
    const IAudioData* data = nullptr;
    // Samples per channel after editing.
    int sampleCount = 0;
    // Peak of the (resampled) response before editing, times the scale factor.
    double maximum = 0.0;
    // Normalisation x gain.
    float factor = 1.0f;
};

// Resamples to rateRatio x sampleRate (when that differs from the source's
// rate and neither is 0), then normalises and edits a copy when the settings
// ask for it. The dry part is added to sample 0 of every channel. False when
// resampling fails (out is then left with no data).
bool PrepareImpulseResponse(const IAudioData& source, const CIRSettings& settings, double sampleRate,
                            CPreparedIR& out);

// Block sizes of one channel's convolver.
struct CPartitionPlan
{
    // The head block, as the processing block size (not rounded).
    std::int32_t headBlock = 0;
    std::int32_t tailBlock = 0;
    // True: the tail stage is long enough to run on the DSP pool.
    bool background = false;
};

// For a processing block size (512 when below 1) and an effective response
// length: the tail block grows with the head block (h = the block size rounded
// up to a power of two): 8 h, or 16 h for h < 32, up to 32000 samples; beyond,
// 32 h, 64 h for h < 128 or 128 h for h < 32; at most 16384. The tail runs in
// the background only when at least max(1024, 2 T) samples lie beyond 2 T;
// otherwise T is raised to the power of two that leaves no tail stage (2 T at
// least the length), beyond 16384 where the length needs it.
CPartitionPlan PlanPartitions(int blockSize, int length);

} // namespace Orvel::Audio::DSP::Filters
