#pragma once

// Copying, adding, clearing, comparing, ramping and cross-fading audio
// streams and vectors of streams. Every function honours each stream's stride
// and silent flag, so the same code serves owned buffers, silent streams and
// channels of interleaved device buffers.
//
// Counts: n is a sample count. No function writes past a destination stream's
// own sample count (a stride-0 destination takes one sample), and source
// samples past a source's count, a null source buffer or a missing source
// channel read as silence.
//
// Flush: where stated, a written value whose exponent bits are all zero (zero
// or subnormal) is stored as +0.0.
//
// All functions may run on the audio thread: they allocate nothing, lock
// nothing and log nothing.

#include "core/base/Collections.h"

namespace Orvel::Math
{
class IBaseFunction;
} // namespace Orvel::Math

namespace Orvel::Audio::DSP
{

class IAudioStream;

using IConstAudioStreams = Core::IConstVector<IAudioStream>;
using IAudioStreams = Core::IVector<IAudioStream>;

// Single streams -------------------------------------------------------------------

// Copies n samples. When src is silent, holds at least n samples and n is
// dst's whole length, dst is only marked silent. Nothing when src and dst are
// one object or read the same buffer with the same stride.
void CopyAudioStream(const IAudioStream& src, IAudioStream& dst, int n);
// dst += src over n samples. Nothing when src is silent or n < 1; a silent dst
// receives a copy instead.
void AddAudioStream(const IAudioStream& src, IAudioStream& dst, int n);
// Zeroes the first n samples; when n covers the whole stream, only marks it
// silent (the silent flag zeroes it).
void ClearAudioStream(IAudioStream& stream, int n);
void MarkStreamSilent(IAudioStream& stream);
// Compares n samples (n < 0: the longer stream's length). False when exactly
// one stream is shorter than n. Contiguous streams compare bytes; strided
// ones compare values, where NaN equals anything. Null buffers compare equal.
bool AudioStreamEquals(const IAudioStream& a, const IAudioStream& b, int n);
// A silent stream always passes. A stride-0 stream passes when it has no
// samples or |value| < threshold; other streams when no |sample| > threshold.
bool IsStreamBelowThreshold(const IAudioStream& stream, float threshold);
// Number of samples up to and including the last with |sample| > threshold (a
// stride-0 value counts when |value| >= threshold: the whole length); 0 for a
// silent stream.
int GetAudibleLength(const IAudioStream& stream, float threshold);
// Whether the address ranges of the two streams' samples intersect.
bool AudioStreamsOverlap(const IAudioStream& a, const IAudioStream& b);
// out := a + g * (b - a), flushed, with g starting at `gain` and moving by
// `step` per sample, clamped to [0, 1]. Leaves the final g in `gain`; true
// while it lies strictly between 0 and 1 (false for NaN).
bool CrossfadeAudioStream(const IAudioStream& a, const IAudioStream& b, IAudioStream& out, int n, float& gain,
                          float step);

// Vectors of streams ---------------------------------------------------------------

// Copies channel i to channel i for the channels both have, then the last
// source channel into every further destination channel. Nothing from an
// empty source.
void CopyAudioStreams(const IConstAudioStreams& src, IAudioStreams& dst, int n);
// As CopyAudioStreams, but clears the destination channels that have no source.
void CopyAudioStreamsTo(const IConstAudioStreams& src, IAudioStreams& dst, int n);
// Adds channel i into channel i, then the last source channel into every
// further destination channel. Nothing when n < 1 or src is empty.
void AddAudioStreams(const IConstAudioStreams& src, IAudioStreams& dst, int n);
void ClearAudioStreams(IAudioStreams& streams, int n);
void MarkStreamsSilent(IAudioStreams& streams);
// Whether every stream is marked silent (true without streams).
bool AreStreamsSilent(const IConstAudioStreams& streams);
// False when the counts differ; else every pair by AudioStreamEquals.
bool AudioStreamsEqual(const IConstAudioStreams& a, const IConstAudioStreams& b, int n);
// True for an empty vector.
bool AreAudioStreamsBelowThreshold(const IConstAudioStreams& streams, float threshold);
// The largest audible length; 0 for an empty vector.
int GetAudibleLengthOfStreams(const IConstAudioStreams& streams, float threshold);
// CrossfadeAudioStream over out's channels (at most maxChannels when it is >= 0);
// every channel starts at `gain`, and the g reached after the last channel is
// left in `gain`.
bool CrossfadeAudioStreams(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& out, int n,
                           float& gain, float step, int maxChannels);
// The wet/dry mix of a bypass transition: out := g * wet + (1 - g * g) * dry,
// flushed, over out's channels (at most maxChannels when it is >= 0); a
// missing dry or wet channel reads silence. g moves as in CrossfadeAudioStreams
// and the result is read the same way.
bool MixWetDryAudioStreams(const IConstAudioStreams& dry, const IConstAudioStreams& wet, IAudioStreams& out, int n,
                           float& gain, float step, int maxChannels);
// out := f * in for every output channel, f being g or, with a shape,
// shape(g) as a flushed float; the result is flushed. g starts at `gain` for
// every channel and moves by `step` per sample, clamped to [0, 1]. Leaves the
// final g in `gain`; true while it lies strictly between 0 and 1.
bool ApplyGainRamp(const IConstAudioStreams& in, IAudioStreams& out, int n, float& gain, float step,
                   const Math::IBaseFunction* shape);
// The same walking from the last sample of each stream towards the first.
bool ApplyGainRampBackward(const IConstAudioStreams& in, IAudioStreams& out, int n, float& gain, float step,
                           const Math::IBaseFunction* shape);
// In every stream that is not silent, sets each subnormal, infinite or NaN
// sample to 0.
void SanitizeAudioStreams(IAudioStreams& streams);

// Interleaved buffers --------------------------------------------------------------

// The lowest buffer address of the streams when every stream starts within
// one stride (the largest) of it, else null (also for an empty vector). With
// `extent`, the number of floats the block spans.
const float* GetInterleavedBlock(const IConstAudioStreams& streams, int* extent);
// The offset of a channel's buffer from the block's base, or -1 when the
// channel does not exist or the streams form no interleaved block.
int GetInterleavedChannelOffset(const IConstAudioStreams& streams, int channel);

void FillFloats(float* first, float* last, const float& value);

namespace Detail
{
// The two forms of the contiguous add (target[k] += source[k]): the scalar
// loop and the vectorised one that AddAudioStream uses; their results are equal.
void AddSamplesPlain(const float* source, float* target, int count);
void AddSamplesVectorised(const float* source, float* target, int count);
} // namespace Detail

} // namespace Orvel::Audio::DSP
