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
// Equal rates need no converter: the result is a copy with one owned buffer
// per channel. Long inputs between whole-number rates are cut into segments
// converted side by side on worker threads (see Detail::ConvertInterleaved).
CAudioData* ConvertSampleRate(const DSP::IAudioData& source, double newSampleRate, int quality);

namespace Detail
{
// Converts `frames` interleaved frames of `channels` channels into `output`
// (room for `capacity` frames) with the libsamplerate converter `type`; the
// frames produced, or -1 on a converter error. With both rates whole numbers
// and at least 2^17 input frames per segment, the input is cut into up to
// `maxSegments` segments at frames where the input and output grids meet,
// each converted on its own thread with 512 input frames of context (more when
// down-sampling) on either side, of which only its own output is kept, so the
// result is that of a single pass.
long ConvertInterleaved(const float* input, long frames, float* output, long capacity, int channels,
                        double sourceRate, double newRate, int type, int maxSegments);
} // namespace Detail

} // namespace Orvel::Audio
