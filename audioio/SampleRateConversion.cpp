/*
 * Turns a whole clip into a new one with a single src_simple call, so no converter state outlives
 * the call. ConvertSampleRate checks the rates and sizes, then picks one of two paths: a source
 * already laid out as one ordered block is read in place, and anything else is gathered into a
 * temporary interleaved buffer and split up again afterwards. Both paths leave the converter's
 * frame count, or -1 on error, in `produced`, which finally trims the result.
 */
#include "audioio/SampleRateConversion.h"

#include "audioio/AudioData.h"
#include "core/NumericCast.h"
#include "datamodel/processing/AudioStreamFunctions.h"

#include <samplerate.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace Orvel::Audio
{

namespace
{

using DSP::IAudioStream;
using IStreams = Core::IConstVector<IAudioStream>;

// Frames every channel can supply: the data's count, cut to the shortest channel.
int ReadableFrames(const DSP::IAudioData& source)
{
    const IStreams& streams = source.GetConstStreams();
    // Stream counts are ints, so the 64-bit count is capped before it is narrowed on return; a
    // negative stream count reads as 0 frames.
    std::uint64_t frames = std::min<std::uint64_t>(source.GetSamplesCount(), INT_MAX);
    for (int c = 0; c < streams.GetCount(); ++c)
        frames = std::min<std::uint64_t>(
            frames, static_cast<std::uint64_t>(std::max(streams.GetAt(c).GetSamplesCount(), 0)));
    return static_cast<int>(frames);
}

// The block start when channel c starts at offset c with stride = the channel
// count, so that the block holds frames * channels floats in channel order.
const float* OrderedInterleavedBlock(const IStreams& streams, int frames)
{
    const int channels = streams.GetCount();
    int extent = 0;
    const float* block = DSP::GetInterleavedBlock(streams, &extent);
    // Widened to long long because frames * channels can exceed an int. Mono gains nothing from
    // this path and goes through the copy.
    if (block == nullptr || channels < 2 ||
        static_cast<long long>(extent) < static_cast<long long>(frames) * channels)
        return nullptr;
    for (int c = 0; c < channels; ++c)
    {
        const IAudioStream& stream = streams.GetAt(c);
        // Stride alone is not enough: two channels stored in swapped order share the stride, but
        // the converted block is handed out by position, so channel c must start at exactly block
        // + c.
        if (stream.GetStride() != channels || stream.GetConstBuffer() != block + c)
            return nullptr;
    }
    return block;
}

// Converts `frames` frames of `channels` interleaved channels into `output`
// (room for `capacity` frames); the frames produced, or -1 on a converter error.
long Convert(const float* input, long frames, float* output, long capacity, int channels, double ratio,
             int type)
{
    // Frame counts here are per channel, not floats. src_simple takes the input as complete, so
    // the filter's tail is flushed within this call.
    SRC_DATA data = {};
    data.data_in = input;
    data.input_frames = frames;
    data.data_out = output;
    data.output_frames = capacity;
    data.src_ratio = ratio;
    return src_simple(&data, type, channels) == 0 ? data.output_frames_gen : -1;
}

} // namespace

int GetSampleRateConverterType(int quality)
{
    switch (quality)
    {
    case 0:
        return SRC_SINC_FASTEST;
    case 2:
        return SRC_SINC_BEST_QUALITY;
    default:
        return SRC_SINC_MEDIUM_QUALITY;
    }
}

CAudioData* ConvertSampleRate(const DSP::IAudioData& source, double newSampleRate, int quality)
{
    const double sampleRate = source.GetSampleRate();
    const IStreams& streams = source.GetConstStreams();
    const int channels = streams.GetCount();
    // Written as negated comparisons so that a NaN rate is rejected too.
    if (!(sampleRate > 0.0) || !(newSampleRate > 0.0) || channels < 1)
        return nullptr;
    const double ratio = newSampleRate / sampleRate;
    if (src_is_valid_ratio(ratio) == 0)
        return nullptr;

    const int type = GetSampleRateConverterType(quality);
    const int frames = ReadableFrames(source);
    // Adding 0.5 before truncation rounds to nearest: 1000 frames from 44100 to 48000 give
    // 1088.44, so 1088. The source's full count is used, not `frames`, so this is an upper bound
    // when a channel is shorter.
    const long long expected = Core::SaturatingCast<long long>(
        static_cast<double>(source.GetSamplesCount()) * newSampleRate / sampleRate + 0.5);
    // The first test bounds `expected`, so the product in the second cannot overflow long long.
    if (expected > INT_MAX || expected * channels > INT_MAX)
        return nullptr;
    const int length = static_cast<int>(expected);

    auto result = std::make_unique<CAudioData>(channels, newSampleRate, static_cast<std::uint64_t>(length));
    long produced = length;

    if (const float* block = OrderedInterleavedBlock(streams, frames))
    {
        const std::size_t blockLength = static_cast<std::size_t>(length) * static_cast<std::size_t>(channels);
        DSP::CAudioStream& owner = result->GetStream(0);
        if (!owner.Allocate(blockLength, 0, length, channels))
            return nullptr;
        float* output = owner.GetSamplePointer();
        // The minimum lets -1 through, so an error is still seen below.
        produced = std::min<long>(produced, Convert(block, frames, output, length, channels, ratio, type));
        // These channels only point into channel 0's buffer, each at its own offset, and do not
        // own it.
        for (int c = 1; c < channels; ++c)
            result->GetStream(c).Set(output, c, length, channels, false);
    }
    else
    {
        // Separate channels: one pass over an interleaved copy, which lets the
        // converter share its filter work between the channels, then one owned
        // buffer per channel.
        std::vector<float> input(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            DSP::CAudioStream view(input.data(), c, frames, channels, false);
            DSP::CopyAudioStream(streams.GetAt(c), view, frames);
        }
        std::vector<float> output(static_cast<std::size_t>(length) * static_cast<std::size_t>(channels));
        produced = Convert(input.data(), frames, output.data(), length, channels, ratio, type);
        // Assigning an empty vector gives the memory back before the per-channel buffers are
        // allocated; clear() would keep the capacity.
        input = std::vector<float>();
        for (int c = 0; c < channels && produced >= 0; ++c)
        {
            DSP::CAudioStream& stream = result->GetStream(c);
            if (!stream.Allocate(static_cast<std::size_t>(length), 0, length, 1))
                return nullptr;
            float* target = stream.GetSamplePointer();
            // Picks channel c out of each frame: in stereo, frame 3 of channel 1 is at index 7.
            for (long k = 0; k < produced; ++k)
                target[k] = output[static_cast<std::size_t>(k * channels + c)];
        }
    }
    if (produced < 0)
        return nullptr;

    // The buffers were sized for `length`; the data and every stream must agree on the shorter
    // count, so that nothing past the converted frames is read.
    result->SetSamplesCount(static_cast<std::uint64_t>(produced));
    for (int c = 0; c < channels; ++c)
        result->GetStream(c).SetSamplesCount(static_cast<int>(produced));
    return result.release();
}

} // namespace Orvel::Audio
