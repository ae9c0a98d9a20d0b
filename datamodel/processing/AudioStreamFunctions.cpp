/*
 * Works on float audio held in streams that expose a buffer, a stride, a sample count and a silent
 * flag. Copies, mixes and ramps read through a small source view and cut their writes to what the
 * destination can take, so lengths and channel counts may differ. Vector versions of copy, add,
 * clear and compare loop over channels and leave the samples to the single-stream functions. Ramps
 * restart from the caller's gain for each channel and advance by n whatever the channel's length,
 * so a single final gain can be handed back and passed in again for the next block.
 */
#include "datamodel/processing/AudioStreamFunctions.h"

#include "datamodel/processing/AudioStream.h"
#include "math/functions/Function.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvel::Audio::DSP
{

namespace
{
// Samples of a source: past its count, or without a buffer, it reads silence.
struct SSource
{
    const float* buffer = nullptr;
    // Distance in floats between neighbouring samples: 2 reads every other float, and 0 repeats
    // buffer[0] for every index below count.
    std::ptrdiff_t stride = 0;
    int count = 0;

    // The k >= 0 test matters for the backward ramp, whose source index runs below zero once the
    // source is used up.
    float At(int k) const { return buffer != nullptr && k >= 0 && k < count ? buffer[k * stride] : 0.0f; }
};

SSource SourceOf(const IAudioStream& stream)
{
    // The view owns nothing and is a snapshot, so it must not outlive the stream's buffer or a
    // change of its length.
    return {stream.GetConstBuffer(), stream.GetStride(), stream.GetSamplesCount()};
}

const SSource kSilence{};

// How many of n samples a destination takes: never past its count, one for stride 0.
int WritableCount(const IAudioStream& stream, int n)
{
    int m = std::min(n, stream.GetSamplesCount());
    // With stride 0 all indices address the same float, so only index 0 is written instead of
    // overwriting it n times.
    if (stream.GetStride() == 0 && m > 1)
        m = 1;
    // A negative n or count ends here as 0, so callers can use the result as a loop bound or a
    // size.
    return std::max(m, 0);
}

// Tests only the exponent bits: 1e-40f and -0.0f both become +0.0f, while infinities and NaN have
// all exponent bits set and pass through unchanged. Copying the bits with memcpy avoids reading a
// float through an integer pointer.
float Flush(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x7F800000u) == 0 ? 0.0f : value;
}

// Clamps to [0, 1] in the order min then max, so NaN stays NaN.
float ClampGain(float g)
{
    // The argument order matters as well: std::min and std::max return their first argument when
    // the comparison is false, as it is for a NaN.
    g = std::min(g, 1.0f);
    return std::max(g, 0.0f);
}

// Tells callers whether a ramp is still under way; exactly 0, exactly 1 and NaN all count as
// finished.
bool IsBetweenEnds(float g)
{
    return g > 0.0f && g < 1.0f;
}

// dst[k * ds] = src[k * ss], unrolled by four.
void StridedCopy(const float* src, std::ptrdiff_t ss, float* dst, std::ptrdiff_t ds, int count)
{
    int k = 0;
    // For count 10 this handles 0 to 7 in two rounds and leaves 8 and 9 to the loop below.
    for (; k + 4 <= count; k += 4)
    {
        dst[k * ds] = src[k * ss];
        dst[(k + 1) * ds] = src[(k + 1) * ss];
        dst[(k + 2) * ds] = src[(k + 2) * ss];
        dst[(k + 3) * ds] = src[(k + 3) * ss];
    }
    for (; k < count; ++k)
        dst[k * ds] = src[k * ss];
}

void StridedAdd(const float* src, std::ptrdiff_t ss, float* dst, std::ptrdiff_t ds, int count)
{
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        dst[k * ds] += src[k * ss];
        dst[(k + 1) * ds] += src[(k + 1) * ss];
        dst[(k + 2) * ds] += src[(k + 2) * ss];
        dst[(k + 3) * ds] += src[(k + 3) * ss];
    }
    for (; k < count; ++k)
        dst[k * ds] += src[k * ss];
}

void StridedFill(float* dst, std::ptrdiff_t ds, int count, float value)
{
    // Contiguous targets go to FillFloats, which can clear memory in bulk; it also accepts the
    // empty range that a count of 0 gives.
    if (ds == 1)
    {
        FillFloats(dst, dst + count, value);
        return;
    }
    for (int k = 0; k < count; ++k)
        dst[k * ds] = value;
}

// Blends with the current g, then moves g, so the first sample uses the incoming gain itself. With
// g = 0, step 0.25 and n = 4 the weights are 0, 0.25, 0.5 and 0.75; g ends at 1 and the result is
// false. Both inputs of a sample are read before its store, so out may share buffer and stride
// with either source.
bool Crossfade(const SSource& x, const SSource& y, IAudioStream& out, int n, float& g, float step)
{
    float* buffer = out.GetBuffer();
    const int m = buffer != nullptr ? WritableCount(out, n) : 0;
    const std::ptrdiff_t stride = out.GetStride();
    int k = 0;
    if (x.buffer != nullptr && y.buffer != nullptr && x.count >= m && y.count >= m)
    {
        // Both sources cover every written sample: no per-sample bounds tests.
        for (; k < m; ++k)
        {
            const float a = x.buffer[k * x.stride];
            buffer[k * stride] = Flush(a + g * (y.buffer[k * y.stride] - a));
            g = ClampGain(g + step);
        }
    }
    // Runs only when a source is short or has no buffer; after the fast loop k already equals m.
    for (; k < m; ++k)
    {
        const float a = x.At(k);
        buffer[k * stride] = Flush(a + g * (y.At(k) - a));
        g = ClampGain(g + step);
    }
    // Past the destination's end the ramp still advances by the full count.
    for (; k < n; ++k)
        g = ClampGain(g + step);
    return IsBetweenEnds(g);
}

// At g = 0 only dry is heard and at g = 1 only wet. In between the weights do not sum to one: g =
// 0.5 gives 0.5 wet plus 0.75 dry. The ramp covers n steps even when fewer samples are written.
bool MixWetDry(const SSource& dry, const SSource& wet, IAudioStream& out, int n, float& g, float step)
{
    float* buffer = out.GetBuffer();
    const int m = buffer != nullptr ? WritableCount(out, n) : 0;
    const std::ptrdiff_t stride = out.GetStride();
    for (int k = 0; k < m; ++k)
    {
        buffer[k * stride] = Flush(g * wet.At(k) + (1.0f - g * g) * dry.At(k));
        g = ClampGain(g + step);
    }
    for (int k = m; k < n; ++k)
        g = ClampGain(g + step);
    return IsBetweenEnds(g);
}

float RampFactor(float g, const Math::IBaseFunction* shape)
{
    // The shape changes only the factor applied to a sample; the ramp itself keeps running on the
    // unshaped g.
    return shape != nullptr ? Flush(static_cast<float>(shape->Evaluate(g))) : g;
}

const IAudioStream* ChannelOrNull(const IConstAudioStreams& streams, int i)
{
    // Checks the upper bound only, so i must not be negative; callers pass loop indices that start
    // at 0.
    return i < streams.GetCount() ? &streams.GetAt(i) : nullptr;
}

SSource ChannelSource(const IConstAudioStreams& streams, int i)
{
    const IAudioStream* stream = ChannelOrNull(streams, i);
    return stream != nullptr ? SourceOf(*stream) : kSilence;
}

bool IsAudible(float sample, float threshold)
{
    // The comparison is strict and false for NaN, so a sample exactly at the threshold and a NaN
    // both count as inaudible.
    return threshold < std::fabs(sample);
}

// Mixes channel i of `first` and `second` into channel i of `out` with `mix`
// (a missing channel reads as silence), over the first `maxChannels` channels
// of `out` (all when negative). Every channel starts at `gain`; `gain` ends
// where the last channel's ramp ended, and the answer says whether it stopped
// between its ends.
template <class Mix>
bool MixChannelPairs(const IConstAudioStreams& first, const IConstAudioStreams& second, IAudioStreams& out,
                     int n, float& gain, float step, int maxChannels, Mix mix)
{
    int channels = out.GetCount();
    if (maxChannels >= 0)
        channels = std::min(channels, maxChannels);
    // Initialised here so that gain keeps its value when there are no channels to mix.
    float g = gain;
    for (int i = 0; i < channels; ++i)
    {
        // Without this restart channel 1 would begin where channel 0 stopped, and the channels
        // would fade at different times.
        g = gain;
        mix(ChannelSource(first, i), ChannelSource(second, i), out.GetAt(i), n, g, step);
    }
    gain = g;
    return IsBetweenEnds(g);
}
} // namespace

namespace Detail
{
void AddSamplesPlain(const float* source, float* target, int count)
{
    for (int k = 0; k < count; ++k)
        target[k] += source[k];
}

// The unaligned loads and stores put no alignment demand on either pointer. The scalar loop
// finishes the last zero to three samples, or does all the work where SSE2 is not available.
void AddSamplesVectorised(const float* source, float* target, int count)
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= count; k += 4)
        _mm_storeu_ps(target + k, _mm_add_ps(_mm_loadu_ps(target + k), _mm_loadu_ps(source + k)));
#endif
    for (; k < count; ++k)
        target[k] += source[k];
}
} // namespace Detail

// Single streams ------------------------------------------------------------------

void CopyAudioStream(const IAudioStream& src, IAudioStream& dst, int n)
{
    if (&src == &dst)
        return;
    const SSource source = SourceOf(src);
    // Same address and same layout means the samples are already in place, even though the stream
    // objects differ.
    if (source.buffer != nullptr && source.buffer == dst.GetConstBuffer() && source.stride == dst.GetStride())
        return;
    // Marking is allowed only when the whole destination turns silent; a shorter n would wrongly
    // silence the samples after it. A source shorter than n also takes the sample path below.
    if (n <= source.count && n == dst.GetSamplesCount() && src.IsSilent())
    {
        dst.SetSilent(true);
        return;
    }

    const int m = WritableCount(dst, n);
    if (m == 0)
        return;
    float* buffer = dst.GetBuffer();
    const std::ptrdiff_t stride = dst.GetStride();
    // Repeats the earlier identity test on the writable pointer, which is requested only once
    // there is something to write.
    if (buffer == nullptr || (buffer == source.buffer && stride == source.stride))
        return;

    // Samples past the source's end (or all, without a buffer) are silence.
    const int readable = source.buffer != nullptr ? std::clamp(source.count, 0, m) : 0;
    if (readable > 0)
    {
        // Contiguous data uses memmove rather than memcpy, so the two ranges may overlap.
        if (source.stride == 1 && stride == 1)
            std::memmove(buffer, source.buffer, sizeof(float) * static_cast<std::size_t>(readable));
        else if (source.stride == 0)
            StridedFill(buffer, stride, readable, source.buffer[0]);
        else
            StridedCopy(source.buffer, source.stride, buffer, stride, readable);
    }
    // Pads the rest: if the destination takes 8 samples and the source has 5, indices 5 to 7
    // become zero.
    StridedFill(buffer + readable * stride, stride, m - readable, 0.0f);
}

void AddAudioStream(const IAudioStream& src, IAudioStream& dst, int n)
{
    if (src.IsSilent() || n < 1)
        return;
    // A silent destination counts as zero whatever its buffer holds, so adding to it reduces to a
    // copy.
    if (dst.IsSilent())
    {
        CopyAudioStream(src, dst, n);
        return;
    }
    const SSource source = SourceOf(src);
    if (source.buffer == nullptr || dst.GetConstBuffer() == nullptr)
        return;
    // Past the source's end it adds silence: nothing to do there.
    const int m = std::min(WritableCount(dst, n), std::max(source.count, 0));
    if (m == 0)
        return;
    float* buffer = dst.GetBuffer();
    const std::ptrdiff_t stride = dst.GetStride();
    // Only when both sides are contiguous can four neighbouring floats be loaded at once; any
    // other layout goes through the strided loop.
    if (source.stride == 1 && stride == 1)
        Detail::AddSamplesVectorised(source.buffer, buffer, m);
    else
        StridedAdd(source.buffer, source.stride, buffer, stride, m);
}

void ClearAudioStream(IAudioStream& stream, int n)
{
    const int m = std::min(n, stream.GetSamplesCount());
    // True for any n at or beyond the stream's length. A negative n gives a negative m, which does
    // not match the length and returns below without writing.
    if (m == stream.GetSamplesCount())
    {
        stream.SetSilent(true);
        return;
    }
    if (m <= 0)
        return;
    float* buffer = stream.GetBuffer();
    if (buffer == nullptr)
        return;
    const std::ptrdiff_t stride = stream.GetStride();
    StridedFill(buffer, stride, stride == 0 ? 1 : m, 0.0f);
}

void MarkStreamSilent(IAudioStream& stream)
{
    stream.SetSilent(true);
}

bool AudioStreamEquals(const IAudioStream& a, const IAudioStream& b, int n)
{
    const int countA = a.GetSamplesCount();
    const int countB = b.GetSamplesCount();
    if (n < 0)
        n = std::max(countA, countB);
    // For n = 8, lengths 10 and 6 are unequal at once, while 4 and 6 both fall short and only
    // their first four samples are compared. With n < 0 any difference in length ends here,
    // because n became the longer one.
    if ((countA < n) != (countB < n))
        return false;
    const int m = std::min({n, countA, countB});
    if (m <= 0)
        return true;
    const float* bufferA = a.GetConstBuffer();
    const float* bufferB = b.GetConstBuffer();
    const std::ptrdiff_t strideA = a.GetStride();
    const std::ptrdiff_t strideB = b.GetStride();
    if ((bufferA == bufferB && strideA == strideB) || bufferA == nullptr || bufferB == nullptr)
        return true;
    // Comparing bytes makes +0.0 and -0.0 different and identical NaN patterns equal, unlike the
    // value comparison below.
    if (strideA == 1 && strideB == 1)
        return std::memcmp(bufferA, bufferB, sizeof(float) * static_cast<std::size_t>(m)) == 0;
    for (int k = 0; k < m; ++k)
    {
        const float x = bufferA[k * strideA];
        const float y = bufferB[k * strideB];
        if (x < y || x > y)
            return false;
    }
    return true;
}

bool IsStreamBelowThreshold(const IAudioStream& stream, float threshold)
{
    if (stream.IsSilent())
        return true;
    const SSource source = SourceOf(stream);
    if (source.buffer == nullptr || source.count <= 0)
        return true;
    // The limit itself falls on the other side here: a constant equal to the threshold does not
    // pass, whereas such a sample in a stream with another stride does.
    if (source.stride == 0)
        return std::fabs(source.buffer[0]) < threshold;
    int k = 0;
#if defined(__SSE2__)
    if (source.stride == 1)
    {
        // Silent input is the usual answer, found only after every sample: the
        // same test (threshold < |x|, false for a NaN) four samples at a time,
        // over runs of 16 without a branch per sample, leaving after the run
        // that holds the first audible one.
        constexpr int kRun = 16;
        // Clearing the sign bit of each lane gives the absolute value.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 level = _mm_set1_ps(threshold);
        for (; k + kRun <= source.count; k += kRun)
        {
            __m128 audible = _mm_setzero_ps();
            for (int j = 0; j < kRun; j += 4)
                audible = _mm_or_ps(audible,
                                    _mm_cmplt_ps(level, _mm_and_ps(_mm_loadu_ps(source.buffer + k + j), magnitude)));
            // A lane that passed the comparison has all bits set, so any nonzero mask of sign bits
            // means an audible sample in this run.
            if (_mm_movemask_ps(audible) != 0)
                return false;
        }
    }
#endif
    // Finishes what the runs left, indices 32 to 39 of 40 samples, or covers the whole stream when
    // its stride is not 1.
    for (; k < source.count; ++k)
        if (IsAudible(source.buffer[k * source.stride], threshold))
            return false;
    return true;
}

int GetAudibleLength(const IAudioStream& stream, float threshold)
{
    const SSource source = SourceOf(stream);
    if (stream.IsSilent() || source.buffer == nullptr || source.count <= 0)
        return 0;
    if (source.stride == 0)
        return std::fabs(source.buffer[0]) >= threshold ? source.count : 0;
    // Scanning from the end lets the first hit decide: for 0, 0.5, 0, 0.2, 0 and threshold 0.1 it
    // stops at index 3 and returns 4.
    for (int k = source.count - 1; k >= 0; --k)
        if (IsAudible(source.buffer[k * source.stride], threshold))
            return k + 1;
    return 0;
}

bool AudioStreamsOverlap(const IAudioStream& a, const IAudioStream& b)
{
    if (a.GetSamplesCount() < 1 || b.GetSamplesCount() < 1)
        return false;
    if (&a == &b)
        return true;
    const auto range = [](const IAudioStream& s, std::uintptr_t& low, std::uintptr_t& high)
    {
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(s.GetConstBuffer());
        // Computed as a signed value because a negative stride puts the last sample below the
        // first; min and max then order the two ends.
        const std::intptr_t span = static_cast<std::intptr_t>(s.GetSamplesCount() - 1) * s.GetStride() *
                                   static_cast<std::intptr_t>(sizeof(float));
        const std::uintptr_t last = first + static_cast<std::uintptr_t>(span);
        low = std::min(first, last);
        high = std::max(first, last);
    };
    std::uintptr_t lowA, highA, lowB, highB;
    range(a, lowA, highA);
    range(b, lowB, highB);
    // The ends are addresses of samples, hence the inclusive tests. Two channels interleaved in
    // one buffer normally count as overlapping although they share no sample, since only the
    // ranges are compared.
    return lowA <= highB && lowB <= highA;
}

bool CrossfadeAudioStream(const IAudioStream& a, const IAudioStream& b, IAudioStream& out, int n, float& gain,
                          float step)
{
    float g = gain;
    Crossfade(SourceOf(a), SourceOf(b), out, n, g, step);
    gain = g;
    return IsBetweenEnds(g);
}

// Vectors of streams --------------------------------------------------------------

void CopyAudioStreams(const IConstAudioStreams& src, IAudioStreams& dst, int n)
{
    const int m = std::min(src.GetCount(), dst.GetCount());
    // Also protects the second loop, which would otherwise ask an empty source for channel -1.
    if (m < 1)
        return;
    for (int i = 0; i < m; ++i)
        CopyAudioStream(src.GetAt(i), dst.GetAt(i), n);
    // A mono source spreads this way: with four destination channels m is 1, and channels 1 to 3
    // receive source channel 0 too.
    for (int j = m; j < dst.GetCount(); ++j)
        CopyAudioStream(src.GetAt(m - 1), dst.GetAt(j), n);
}

void CopyAudioStreamsTo(const IConstAudioStreams& src, IAudioStreams& dst, int n)
{
    // An empty source gives m = 0, so here every destination channel is cleared, where
    // CopyAudioStreams would leave them untouched.
    const int m = std::max(std::min(src.GetCount(), dst.GetCount()), 0);
    for (int i = 0; i < m; ++i)
        CopyAudioStream(src.GetAt(i), dst.GetAt(i), n);
    for (int j = m; j < dst.GetCount(); ++j)
        ClearAudioStream(dst.GetAt(j), n);
}

void AddAudioStreams(const IConstAudioStreams& src, IAudioStreams& dst, int n)
{
    const int m = std::min(src.GetCount(), dst.GetCount());
    if (n < 1 || m < 1)
        return;
    for (int i = 0; i < m; ++i)
        AddAudioStream(src.GetAt(i), dst.GetAt(i), n);
    // Extra destination channels each receive the last source channel in full; its level is not
    // divided among them.
    for (int j = m; j < dst.GetCount(); ++j)
        AddAudioStream(src.GetAt(m - 1), dst.GetAt(j), n);
}

void ClearAudioStreams(IAudioStreams& streams, int n)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        ClearAudioStream(streams.GetAt(i), n);
}

void MarkStreamsSilent(IAudioStreams& streams)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        streams.GetAt(i).SetSilent(true);
}

bool AreStreamsSilent(const IConstAudioStreams& streams)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        if (!streams.GetAt(i).IsSilent())
            return false;
    return true;
}

bool AudioStreamsEqual(const IConstAudioStreams& a, const IConstAudioStreams& b, int n)
{
    if (a.GetCount() != b.GetCount())
        return false;
    // A negative n is resolved for each pair separately, so channels of different lengths within
    // one vector are fine.
    for (int i = 0; i < a.GetCount(); ++i)
        if (!AudioStreamEquals(a.GetAt(i), b.GetAt(i), n))
            return false;
    return true;
}

bool AreAudioStreamsBelowThreshold(const IConstAudioStreams& streams, float threshold)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        if (!IsStreamBelowThreshold(streams.GetAt(i), threshold))
            return false;
    return true;
}

int GetAudibleLengthOfStreams(const IConstAudioStreams& streams, float threshold)
{
    int longest = 0;
    for (int i = 0; i < streams.GetCount(); ++i)
        longest = std::max(longest, GetAudibleLength(streams.GetAt(i), threshold));
    return longest;
}

bool CrossfadeAudioStreams(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& out,
                           int n, float& gain, float step, int maxChannels)
{
    // A channel missing from b fades out to silence and one missing from a fades in from it.
    return MixChannelPairs(a, b, out, n, gain, step, maxChannels, Crossfade);
}

bool MixWetDryAudioStreams(const IConstAudioStreams& dry, const IConstAudioStreams& wet, IAudioStreams& out,
                           int n, float& gain, float step, int maxChannels)
{
    return MixChannelPairs(dry, wet, out, n, gain, step, maxChannels, MixWetDry);
}

bool ApplyGainRamp(const IConstAudioStreams& in, IAudioStreams& out, int n, float& gain, float step,
                   const Math::IBaseFunction* shape)
{
    float g = gain;
    for (int i = 0; i < out.GetCount(); ++i)
    {
        g = gain;
        const SSource source = ChannelSource(in, i);
        IAudioStream& stream = out.GetAt(i);
        const int m = WritableCount(stream, n);
        float* buffer = stream.GetBuffer();
        const std::ptrdiff_t stride = stream.GetStride();
        // Runs to n rather than m, so a short or bufferless channel still moves g as far as the
        // others and the last channel leaves the right gain.
        for (int k = 0; k < n; ++k)
        {
            if (k < m && buffer != nullptr)
                buffer[k * stride] = Flush(RampFactor(g, shape) * source.At(k));
            g = ClampGain(g + step);
        }
    }
    gain = g;
    return IsBetweenEnds(g);
}

// Aligns the streams at their ends and gives the starting gain to the last sample. With 5 output
// and 3 input samples, output 4 takes input 2, output 2 takes input 0, and outputs 1 and 0 read
// negative indices, which are silence.
bool ApplyGainRampBackward(const IConstAudioStreams& in, IAudioStreams& out, int n, float& gain, float step,
                           const Math::IBaseFunction* shape)
{
    float g = gain;
    for (int i = 0; i < out.GetCount(); ++i)
    {
        g = gain;
        const SSource source = ChannelSource(in, i);
        IAudioStream& stream = out.GetAt(i);
        // An empty stream yields -1, so nothing is written; a stride-0 stream yields 0, its single
        // sample.
        const int outLast = stream.GetStride() == 0 ? std::min(stream.GetSamplesCount(), 1) - 1
                                                    : stream.GetSamplesCount() - 1;
        const int inLast = source.count - 1;
        float* buffer = stream.GetBuffer();
        const std::ptrdiff_t stride = stream.GetStride();
        for (int j = 0; j < n; ++j)
        {
            if (outLast - j >= 0 && buffer != nullptr)
                buffer[(outLast - j) * stride] = Flush(RampFactor(g, shape) * source.At(inLast - j));
            g = ClampGain(g + step);
        }
    }
    gain = g;
    return IsBetweenEnds(g);
}

void SanitizeAudioStreams(IAudioStreams& streams)
{
    for (int i = 0; i < streams.GetCount(); ++i)
    {
        IAudioStream& stream = streams.GetAt(i);
        if (stream.IsSilent() || stream.GetConstBuffer() == nullptr)
            continue;
        const std::ptrdiff_t stride = stream.GetStride();
        const int count = stride == 0 ? std::min(stream.GetSamplesCount(), 1) : stream.GetSamplesCount();
        // Samples are examined through the const pointer, and the writable buffer is requested
        // only when one has to be replaced.
        const float* samples = stream.GetConstBuffer();
        for (int k = 0; k < count; ++k)
        {
            const int kind = std::fpclassify(samples[k * stride]);
            if (kind != FP_NORMAL && kind != FP_ZERO)
                stream.GetBuffer()[k * stride] = 0.0f;
        }
    }
}

// Interleaved buffers -------------------------------------------------------------

namespace
{
// Measurements gathered over all streams of a vector: the lowest start address, then the largest
// stride, start offset and sample count. Stride and offset are in floats.
struct SInterleavedBlock
{
    const float* base = nullptr;
    std::ptrdiff_t maxStride = 0;
    std::ptrdiff_t maxOffset = 0;
    int maxCount = 0;
};

// Needs two passes, because offsets mean nothing until the lowest address is known. Stereo
// channels at p and p + 1 with stride 2 have offsets 0 and 1, both below 2, and are accepted;
// separate contiguous buffers 512 floats apart fail, as 512 is not below stride 1. The block must
// arrive freshly constructed, since its values are only ever raised or lowered from there.
bool FindInterleavedBlock(const IConstAudioStreams& streams, SInterleavedBlock& block)
{
    const int count = streams.GetCount();
    if (count < 1)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const IAudioStream& stream = streams.GetAt(i);
        const float* buffer = stream.GetConstBuffer();
        if (buffer == nullptr)
            return false;
        if (block.base == nullptr || buffer < block.base)
            block.base = buffer;
        block.maxStride = std::max<std::ptrdiff_t>(block.maxStride, stream.GetStride());
        block.maxCount = std::max(block.maxCount, stream.GetSamplesCount());
    }
    for (int i = 0; i < count; ++i)
    {
        const std::ptrdiff_t offset = streams.GetAt(i).GetConstBuffer() - block.base;
        if (offset < 0 || offset >= block.maxStride)
            return false;
        block.maxOffset = std::max(block.maxOffset, offset);
    }
    return true;
}
} // namespace

const float* GetInterleavedBlock(const IConstAudioStreams& streams, int* extent)
{
    SInterleavedBlock block;
    if (!FindInterleavedBlock(streams, block))
        return nullptr;
    // Index of the last sample of the furthest channel, plus one: stereo with 512 samples each
    // gives 1 + 2 * 511 + 1 = 1024. On failure extent is left as it was.
    if (extent != nullptr)
        *extent = static_cast<int>(block.maxOffset + block.maxStride * std::max(block.maxCount - 1, 0) + 1);
    return block.base;
}

int GetInterleavedChannelOffset(const IConstAudioStreams& streams, int channel)
{
    if (channel < 0 || channel >= streams.GetCount())
        return -1;
    SInterleavedBlock block;
    if (!FindInterleavedBlock(streams, block))
        return -1;
    // Measured from the lowest address, so it follows the memory layout and not the channel order;
    // swapped stereo channels give 1 for channel 0.
    return static_cast<int>(streams.GetAt(channel).GetConstBuffer() - block.base);
}

void FillFloats(float* first, float* last, const float& value)
{
    if (first == nullptr || last <= first)
        return;
    // All-zero bytes represent +0.0 only. -0.0 also compares equal to zero, so the sign test sends
    // it to std::fill, which keeps its sign.
    if (value == 0.0f && !std::signbit(value))
        std::memset(first, 0, sizeof(float) * static_cast<std::size_t>(last - first));
    else
        std::fill(first, last, value);
}

} // namespace Orvel::Audio::DSP
