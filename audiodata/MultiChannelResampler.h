#pragma once

// Streaming sample-rate conversion of several channels, one libsamplerate
// converter per channel: the network receiver converts each received block to
// the server's rate (with drift compensation), and the plug-in wrapper runs a
// hosted plug-in oversampled between an up and a down converter.
//
// Quality codes are those of ConvertSampleRate (audiodata/SampleRateConversion.h).
// The ratio is output rate / input rate; a ratio that changes between calls is
// followed smoothly by the converters. Process may run on the audio thread: it
// allocates only when a stream is strided or when the scratch has to grow.
// One thread at a time.

#include "core/Collections.h"

#include <vector>

struct SRC_STATE_tag;

namespace Orvel::Audio
{

namespace DSP
{
class IAudioStream;
}

class CMultiChannelResampler
{
public:
    // `channels` converters (negative counts as 0). A converter that libsamplerate
    // cannot create leaves that channel failing in Process.
    CMultiChannelResampler(int channels, int quality);
    CMultiChannelResampler(const CMultiChannelResampler&) = delete;
    CMultiChannelResampler& operator=(const CMultiChannelResampler&) = delete;
    ~CMultiChannelResampler();

    int GetQuality() const { return m_quality; }
    int GetChannelsCount() const { return static_cast<int>(m_states.size()); }

    // Converts `frames` input frames of each of the first min(own, inputs,
    // outputs) channels from input stream i into output stream i, with room for
    // ceil(frames * ratio) output frames, cut to the input's and the output's
    // own sample counts. Returns the frames produced by the last channel whose
    // conversion succeeded (0 when none did); a failing channel leaves its output
    // as it was. With no channel to convert it only advances a fractional frame
    // counter by frames * ratio and returns its whole part, carrying the rest.
    int Process(const Core::IConstVector<DSP::IAudioStream>& inputs,
                Core::IVector<DSP::IAudioStream>& outputs, int frames, double ratio);

    // Feeds silence through each converter, min(round(max(ratio, 1 / ratio)),
    // 256) frames at a time with room for min(round(k * ratio), 1024) output
    // frames, until it produces output, and returns (input frames consumed) *
    // ratio - (frames produced) of the last channel, in output-rate samples; -1
    // when a conversion fails. Resets the fractional counter; 0 without channels.
    // The silence stays in the converters, so the value is the delay that the
    // following Process calls see.
    double MeasureLatency(double ratio);
    // The same measurement, under the name the network receiver uses.
    double GetLatency(double ratio) { return MeasureLatency(ratio); }

    // Clears every converter's history and the fractional counter.
    void Reset();

private:
    // Runs one converter; the frames produced, or -1 on an error.
    long Run(int channel, const float* input, long frames, float* output, long capacity, double ratio);

    std::vector<SRC_STATE_tag*> m_states;
    int m_quality = 1;
    double m_remainder = 0.0;
    // Contiguous copies of strided or missing streams.
    std::vector<float> m_inputScratch;
    std::vector<float> m_outputScratch;
};

} // namespace Orvel::Audio
