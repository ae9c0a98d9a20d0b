/*
 * Turns a loaded response into the one to convolve with, and picks the block sizes for it.
 * Preparation runs in a fixed order: the source's energy is measured, the response is resampled if
 * its rate must change, the peak is taken from the result, one scale factor is derived, and the
 * edits are made in a private copy. The source is never written to; when nothing needs changing
 * the result points straight at it, so it must outlive the result. Partition planning is separate
 * arithmetic on the block size and response length.
 */
#include "dsp/convolution/ImpulseResponse.h"

#include "audiodata/SampleRateConversion.h"
#include "core/base/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

// Samples of a stream to read, or null for a silent one or one without a buffer.
const float* ReadableSamples(const IAudioStream& stream)
{
    return stream.IsSilent() ? nullptr : stream.GetConstBuffer();
}

int CountOf(const IAudioData& data)
{
    // Clamped before narrowing, so a 64-bit count beyond the int range cannot turn negative.
    return static_cast<int>(std::min<std::uint64_t>(data.GetSamplesCount(), std::numeric_limits<int>::max()));
}

// Zero for subnormal (and zero) values, so that no denormal reaches the convolution.
float FlushSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL ? 0.0f : x;
}

// Multiplies sample `index(i)` by min(1, i x step)^exponent for i = 0 .. n - 1.
template <class Index>
void ApplyFade(float* samples, int stride, int n, double fade, double rate, Index index)
{
    const double exponent = GetFadeExponent(rate);
    // With n = 1000 and fade = 0.25 the step is 1/250: index 0 becomes 0, and index 125 is at 0.5,
    // which exponent 4 turns into a gain of 0.0625.
    const float step = 1.0f / static_cast<float>(static_cast<double>(n) * fade);
    for (int i = 0; i < n; ++i)
    {
        const double position = std::min(1.0, static_cast<double>(static_cast<float>(i) * step));
        // Positions only grow with i, so the rest of the samples keep full level.
        if (position >= 1.0)
            break;
        float& x = samples[static_cast<std::ptrdiff_t>(index(i)) * stride];
        x = static_cast<float>(x * std::pow(position, exponent));
    }
}

// Crops, reverses, scales, fades and adds the dry impulse to every channel of `data`.
int Edit(CAudioData& data, int count, const CIRSettings& settings, float factor)
{
    int n = count;
    const int offset = Core::SaturatingCast<int>(static_cast<double>(n) * settings.start);
    if (offset != 0)
        n = std::max(0, n - offset);
    // The length is a fraction of what the start crop left: 1000 samples with start 0.25 and
    // length 0.5 become 750, then 375.
    if (settings.length < 1.0)
        n = Core::SaturatingCast<int>(static_cast<double>(n) * settings.length);

    // Only the wet part is scaled here. The dry impulse is added last, so that neither the
    // reversal moves it nor a fade-in zeroes it.
    const float scale = static_cast<float>(factor * settings.mix);
    for (int c = 0; c < data.GetChannelsCount(); ++c)
    {
        CAudioStream& stream = data.GetStream(c);
        if (stream.IsSilent() || stream.GetConstBuffer() == nullptr)
            continue;
        float* x = stream.GetBuffer();
        const std::ptrdiff_t stride = std::max(stream.GetStride(), 1);
        // Ascending order lets the move overlap itself: each sample is read before a later step
        // overwrites it.
        if (offset != 0)
            for (int i = 0; i < n; ++i)
                x[i * stride] = x[(i + offset) * stride];
        if (settings.reverse)
            for (int i = 0; i < n / 2; ++i)
                std::swap(x[i * stride], x[(n - 1 - i) * stride]);
        for (int i = 0; i < n; ++i)
            x[i * stride] = FlushSubnormal(x[i * stride] * scale);
        if (settings.fadeIn != 0.0 && n > 0)
            ApplyFade(x, static_cast<int>(stride), n, settings.fadeIn, settings.fadeInRate,
                      [](int i) { return i; });
        // The index runs backwards from the last sample, so the same rising curve becomes a fade
        // to zero at the end.
        if (settings.fadeOut != 0.0 && n > 0)
            ApplyFade(x, static_cast<int>(stride), n, settings.fadeOut, settings.fadeOutRate,
                      [n](int j) { return n - 1 - j; });
        // One convolution then gives the wet and the dry signal.
        if (n > 0)
            x[0] += static_cast<float>(1.0 - settings.mix);
    }
    data.SetSamplesCount(static_cast<std::uint64_t>(n));
    return n;
}

} // namespace

float GetMaxChannelEnergy(const Core::IVector<IAudioStream>& streams, int sampleCount)
{
    if (streams.GetCount() == 0)
        return 1.0f;
    float largest = 0.0f;
    for (int c = 0; c < streams.GetCount(); ++c)
    {
        const IAudioStream& stream = streams.GetAt(c);
        const float* x = ReadableSamples(stream);
        if (x == nullptr)
            continue;
        const int n = std::min(sampleCount, stream.GetSamplesCount());
        const std::ptrdiff_t stride = stream.GetStride();
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += x[i * stride] * x[i * stride];
        largest = std::max(largest, sum);
    }
    // Can be 0 when all channels are silent; the caller raises it to 1 before dividing.
    return largest;
}

float GetPeakMagnitude(const Core::IVector<IAudioStream>& streams, int sampleCount)
{
    float peak = 0.0f;
    for (int c = 0; c < streams.GetCount(); ++c)
    {
        const IAudioStream& stream = streams.GetAt(c);
        const float* x = ReadableSamples(stream);
        if (x == nullptr)
            continue;
        const int n = std::min(sampleCount, stream.GetSamplesCount());
        const std::ptrdiff_t stride = stream.GetStride();
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(x[i * stride]));
    }
    return peak;
}

double GetFadeExponent(double rate)
{
    // The two branches meet at 4 for rate 0, and the divisor is at least 1 there: rate 1 gives 8,
    // rate -1 gives 2.
    return rate > 0.0 ? 4.0 * (1.0 + rate) : 4.0 / (1.0 - rate);
}

bool PrepareImpulseResponse(const IAudioData& source, const CIRSettings& settings, double sampleRate,
                            CPreparedIR& out)
{
    out = CPreparedIR();
    const float energy = GetMaxChannelEnergy(source.GetConstStreams(), CountOf(source));
    double ratio = 1.0;
    const IAudioData* data = &source;
    const double targetRate = settings.rateRatio * sampleRate;
    if (targetRate != 0.0 && targetRate != source.GetSampleRate())
    {
        ratio = targetRate / source.GetSampleRate();
        out.copy.reset(ConvertSampleRate(source, targetRate, 1));
        if (out.copy == nullptr)
            return false;
        data = out.copy.get();
    }

    const int count = CountOf(*data);
    const float peak = GetPeakMagnitude(data->GetConstStreams(), count);
    float factor = 1.0f;
    if (settings.normalization != EIRNormalization::None)
    {
        // The energy is that of the source before resampling, so the rate ratio accounts for the
        // changed number of samples: energy 4 at ratio 0.5 gives 1 / (0.5 x 4) = 0.5. A silent
        // response keeps factor 1 under peak scaling.
        if (settings.normalization == EIRNormalization::Energy)
            factor = static_cast<float>(1.0 / (ratio * std::max(static_cast<double>(energy), 1.0)));
        else if (peak != 0.0f)
            factor = 1.0f / peak;
        factor = FlushSubnormal(factor);
    }
    factor *= settings.gain;

    out.sampleCount = count;
    const bool edit = factor != 1.0f || settings.start != 0.0 || settings.fadeIn != 0.0 ||
                      settings.length != 1.0 || settings.fadeOut != 0.0 || settings.mix != 1.0 ||
                      settings.reverse;
    if (edit)
    {
        // A resampled response is already a private copy and is edited in place.
        if (out.copy == nullptr)
            out.copy = std::make_unique<CAudioData>(source);
        out.sampleCount = Edit(*out.copy, count, settings, factor);
        data = out.copy.get();
    }
    out.data = data;
    out.factor = factor;
    out.maximum = static_cast<double>(peak) * factor;
    return true;
}

CPartitionPlan PlanPartitions(int blockSize, int length)
{
    CPartitionPlan plan;
    plan.headBlock = blockSize < 1 ? 512 : blockSize;
    int h = 2;
    while (h < plan.headBlock && h < (1 << 30))
        h <<= 1;
    long long tail = 0;
    if (length > 32000)
        tail = h < 32 ? 128LL * h : (h < 128 ? 64LL * h : 32LL * h);
    else
        tail = h < 32 ? 16LL * h : 8LL * h;
    plan.tailBlock = static_cast<std::int32_t>(std::min<long long>(tail, 16384));
    // Zero or negative when two tail blocks cover the response; the tail block then stays as
    // chosen.
    const long long beyond = static_cast<long long>(length) - 2LL * plan.tailBlock;
    plan.background = beyond >= std::max<long long>(1024, 2LL * plan.tailBlock);
    // A tail stage too short for the pool would run on the audio thread, one
    // transform of twice the tail block every tail block: that block costs
    // several times the others. The head and middle stages take the whole
    // rest of such a response instead, spread evenly over the blocks.
    if (!plan.background && beyond > 0)
    {
        // Doubling keeps a power of two. Block 512 and length 12000 start from a tail of 4096,
        // leaving 3808 samples beyond 8192, too few for the background; one doubling gives 8192,
        // and 2 x 8192 covers the length.
        long long whole = plan.tailBlock;
        while (2 * whole < length)
            whole <<= 1;
        plan.tailBlock = static_cast<std::int32_t>(whole);
    }
    return plan;
}

} // namespace Orvel::Audio::DSP::Filters
