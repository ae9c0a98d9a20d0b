#pragma once

// One-shot sample-rate conversion of whole audio data with libsamplerate, and
// the quality codes shared with the streaming resampler.
//
// Quality codes: 0 the fastest sinc converter, 1 the medium-quality sinc
// converter, 2 the best sinc converter; any other value counts as 1.
//
// Runs on the caller's thread; allocates the result.

namespace Orvel::Audio
{

namespace DSP
{
class IAudioData;
}
class CAudioData;

// The libsamplerate converter type of a quality code.
int GetSampleRateConverterType(int quality);

// A new CAudioData (owned by the caller) at `newSampleRate` holding every
// channel of `source` converted, or null when the source has no channel, either
// rate is not above 0, the ratio lies outside libsamplerate's limits (1/256 to
// 256) or the converter fails. The result has round(count * new / old) frames
// at most, fewer when the converter produced fewer. Channels that form one
// interleaved block (channel c at offset c, stride = the channel count) are
// converted in one pass into one block that channel 0 owns; any other layout
// gives one owned buffer per channel (converted through an interleaved copy).
CAudioData* ConvertSampleRate(const DSP::IAudioData& source, double newSampleRate, int quality);

} // namespace Orvel::Audio
