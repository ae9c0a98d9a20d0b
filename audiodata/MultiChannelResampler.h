#pragma once

// Streaming sample-rate conversion of several channels through one interleaved
// libsamplerate converter for all of them (its filter coefficients are then
// worked out once per output frame instead of once per channel, which is most
// of the cost at high ratios): the network receiver converts each received
// block to the server's rate (with drift compensation), and the plug-in wrapper
// runs a hosted plug-in oversampled between an up and a down converter.
//
// Quality codes are those of ConvertSampleRate (audiodata/SampleRateConversion.h).
// The ratio is output rate / input rate; a ratio that changes between calls is
// followed smoothly by the converter. Process may run on the audio thread: it
// allocates only when its interleaving scratch has to grow (Reserve grows it
// ahead). One thread at a time.

#include "core/base/Collections.h"

#include <cstddef>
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
    // A converter of `channels` channels (negative counts as 0). A converter that
    // libsamplerate cannot create leaves every channel failing in Process.
    CMultiChannelResampler(int channels, int quality);
    CMultiChannelResampler(const CMultiChannelResampler&) = delete;
    CMultiChannelResampler& operator=(const CMultiChannelResampler&) = delete;
    ~CMultiChannelResampler();

    int GetQuality() const { return m_quality; }
    int GetChannelsCount() const { return m_channels; }

    // Converts `frames` input frames of each of the first min(own, inputs,
    // outputs) channels from input stream i into output stream i, with room for
    // ceil(frames * ratio) output frames, cut to the input's and the output's
    // own sample counts. All channels advance together: a channel whose input
    // is shorter than the longest one is padded with silence, and channels
    // beyond the given streams are fed silence and their output dropped. Returns
    // the frames written to the last converted channel (0 when the conversion
    // fails, leaving every output as it was). With no channel to convert it only
    // advances a fractional frame counter by frames * ratio and returns its whole
    // part, carrying the rest.
    int Process(const Core::IConstVector<DSP::IAudioStream>& inputs,
                Core::IVector<DSP::IAudioStream>& outputs, int frames, double ratio);

    // Grows the interleaving scratch for blocks of up to `frames` input frames at
    // `ratio`, so that Process does not allocate for them.
    void Reserve(int frames, double ratio);
    // Gives back interleaving scratch held beyond four times what blocks of
    // `frames` input frames at `ratio` need (after a larger block). Allocates
    // when it shrinks: not on the audio thread.
    void TrimScratch(int frames, double ratio);
    // Bytes the interleaving scratch holds.
    std::size_t GetScratchBytes() const
    {
        return (m_inputScratch.capacity() + m_outputScratch.capacity()) * sizeof(float);
    }

    // Feeds silence through the converter, min(round(max(ratio, 1 / ratio)),
    // 256) frames at a time with room for min(round(k * ratio), 1024) output
    // frames, until it produces output, and returns (input frames consumed) *
    // ratio - (frames produced), in output-rate samples; -1 when a conversion
    // fails. Resets the fractional counter; 0 without channels.
    // The silence stays in the converter, so the value is the delay that the
    // following Process calls see.
    double MeasureLatency(double ratio);
    // The same measurement, under the name the network receiver uses.
    double GetLatency(double ratio) { return MeasureLatency(ratio); }

    // Clears the converter's history and the fractional counter.
    void Reset();

private:
    // Runs the converter over interleaved frames; the frames produced, or -1 on
    // an error.
    long Run(const float* input, long frames, float* output, long capacity, double ratio);
    // Grows the scratch to at least `size` samples; never shrinks it.
    static float* GrowResamplerScratch(std::vector<float>& scratch, std::size_t size);

    SRC_STATE_tag* m_state = nullptr;
    int m_channels = 0;
    int m_quality = 1;
    double m_remainder = 0.0;
    // The channels interleaved, on the way in and out of the converter.
    std::vector<float> m_inputScratch;
    std::vector<float> m_outputScratch;
};

} // namespace Orvel::Audio
