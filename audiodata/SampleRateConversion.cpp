#include "audiodata/SampleRateConversion.h"

#include "audiodata/AudioData.h"
#include "core/base/NumericCast.h"
#include "datamodel/processing/AudioStreamFunctions.h"

#include <samplerate.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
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
    if (block == nullptr || channels < 2 ||
        static_cast<long long>(extent) < static_cast<long long>(frames) * channels)
        return nullptr;
    for (int c = 0; c < channels; ++c)
    {
        const IAudioStream& stream = streams.GetAt(c);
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
    SRC_DATA data = {};
    data.data_in = input;
    data.input_frames = frames;
    data.data_out = output;
    data.output_frames = capacity;
    data.src_ratio = ratio;
    return src_simple(&data, type, channels) == 0 ? data.output_frames_gen : -1;
}

// Segments converted side by side, each on its own thread.
constexpr int kMaxSegments = 8;
// Inputs shorter than this many frames per segment are converted in one pass.
constexpr long kMinSegmentFrames = 1L << 17;
// Input frames on each side of a segment that the converter's filter reads
// (the best sinc reaches about 150 input frames at ratios of 1 and above).
constexpr double kSegmentContextFrames = 512.0;

// Where one segment's samples lie: its input run (with context on both sides),
// and the output frames it contributes, skipping those of the leading context.
struct SSegment
{
    long runStart = 0;
    long runEnd = 0;
    long skip = 0;
    long outputStart = 0;
    long outputCount = 0; // -1: up to what the converter produces (the last segment)
};

// Splits the conversion into segments whose boundaries fall where an input
// frame and an output frame coincide (a whole number of rate periods), so that
// each segment's output lands on the grid of a single pass. Empty when the
// rates are not whole numbers or the input is too short to split.
std::vector<SSegment> PlanSegments(long frames, long capacity, double sourceRate, double newRate,
                                   int maxSegments)
{
    const long long in = std::llround(sourceRate);
    const long long out = std::llround(newRate);
    if (static_cast<double>(in) != sourceRate || static_cast<double>(out) != newRate || in <= 0 || out <= 0)
        return {};
    const long long divisor = std::gcd(in, out);
    const long long periodIn = in / divisor;
    const long long periodOut = out / divisor;
    const long segments = std::min<long>(maxSegments, frames / kMinSegmentFrames);
    if (segments < 2 || periodIn > frames / (2 * segments))
        return {};
    const long long length = frames / segments / periodIn * periodIn;
    const long long reach =
        static_cast<long long>(std::ceil(kSegmentContextFrames / std::min(newRate / sourceRate, 1.0)));
    const long long context = (reach + periodIn - 1) / periodIn * periodIn;

    std::vector<SSegment> plan(static_cast<std::size_t>(segments));
    for (long i = 0; i < segments; ++i)
    {
        const bool last = i == segments - 1;
        const long long start = i * length;
        const long long end = last ? frames : start + length;
        SSegment& segment = plan[static_cast<std::size_t>(i)];
        segment.runStart = static_cast<long>(std::max(start - context, 0LL));
        segment.runEnd =
            static_cast<long>(last ? frames : std::min(end + context, static_cast<long long>(frames)));
        segment.skip = static_cast<long>((start - segment.runStart) / periodIn * periodOut);
        segment.outputStart = static_cast<long>(start / periodIn * periodOut);
        segment.outputCount = last ? -1 : static_cast<long>((end - start) / periodIn * periodOut);
        if (segment.outputStart > capacity)
            return {};
    }
    return plan;
}

// Converts one segment's run into scratch and copies the frames it owns into
// the output; `produced` receives their count, or -1 on a failure.
void RunSegment(const SSegment& segment, const float* input, float* output, long capacity, int channels,
                double ratio, int type, long& produced)
{
    const long wanted = segment.outputCount >= 0 ? segment.outputCount : capacity - segment.outputStart;
    std::vector<float> scratch(static_cast<std::size_t>(segment.skip + wanted) *
                               static_cast<std::size_t>(channels));
    const long generated = Convert(input + static_cast<std::ptrdiff_t>(segment.runStart) * channels,
                                   segment.runEnd - segment.runStart, scratch.data(), segment.skip + wanted,
                                   channels, ratio, type);
    if (generated < segment.skip || (segment.outputCount >= 0 && generated < segment.skip + wanted))
        return;
    const long own = generated - segment.skip;
    std::copy_n(scratch.data() + static_cast<std::ptrdiff_t>(segment.skip) * channels,
                static_cast<std::ptrdiff_t>(own) * channels,
                output + static_cast<std::ptrdiff_t>(segment.outputStart) * channels);
    produced = own;
}

} // namespace

namespace Detail
{

long ConvertInterleaved(const float* input, long frames, float* output, long capacity, int channels,
                        double sourceRate, double newRate, int type, int maxSegments)
{
    const double ratio = newRate / sourceRate;
    const std::vector<SSegment> plan = PlanSegments(frames, capacity, sourceRate, newRate, maxSegments);
    if (plan.empty())
        return Convert(input, frames, output, capacity, channels, ratio, type);

    // Each segment converts its run into its own scratch and copies the frames it owns.
    std::vector<long> produced(plan.size(), -1);
    auto run = [&](std::size_t i) noexcept
    {
        try
        {
            RunSegment(plan[i], input, output, capacity, channels, ratio, type, produced[i]);
        }
        catch (const std::bad_alloc&)
        {
            produced[i] = -1;
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < plan.size(); ++i)
    {
        try
        {
            workers.emplace_back(run, i);
        }
        catch (const std::system_error&)
        {
            run(i); // no thread to spare: this one converts the segment
        }
    }
    run(0);
    for (std::thread& worker : workers)
        worker.join();

    if (std::find(produced.begin(), produced.end(), -1) != produced.end())
        return -1;
    return plan.back().outputStart + produced.back();
}

} // namespace Detail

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
    if (!(sampleRate > 0.0) || !(newSampleRate > 0.0) || channels < 1)
        return nullptr;
    const double ratio = newSampleRate / sampleRate;
    if (src_is_valid_ratio(ratio) == 0)
        return nullptr;
    if (newSampleRate == sampleRate)
    {
        // Nothing to convert: a copy, cut to what every channel holds.
        auto copy = std::make_unique<CAudioData>(source);
        const int frames = ReadableFrames(source);
        copy->SetSamplesCount(static_cast<std::uint64_t>(frames));
        for (int c = 0; c < channels; ++c)
            copy->GetStream(c).SetSamplesCount(frames);
        return copy.release();
    }

    const int type = GetSampleRateConverterType(quality);
    const int frames = ReadableFrames(source);
    const long long expected = Core::SaturatingCast<long long>(
        static_cast<double>(source.GetSamplesCount()) * newSampleRate / sampleRate + 0.5);
    if (expected > INT_MAX || expected * channels > INT_MAX)
        return nullptr;
    const int length = static_cast<int>(expected);

    auto result = std::make_unique<CAudioData>(channels, newSampleRate, static_cast<std::uint64_t>(length));
    const int segments = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxSegments);
    auto convert = [&](const float* input, float* output)
    {
        return Detail::ConvertInterleaved(input, frames, output, length, channels, sampleRate, newSampleRate,
                                          type, segments);
    };
    long produced = -1;

    if (const float* block = OrderedInterleavedBlock(streams, frames))
    {
        const std::size_t blockLength = static_cast<std::size_t>(length) * static_cast<std::size_t>(channels);
        DSP::CAudioStream& owner = result->GetStream(0);
        if (!owner.Allocate(blockLength, 0, length, channels))
            return nullptr;
        float* output = owner.GetSamplePointer();
        produced = convert(block, output);
        for (int c = 1; c < channels; ++c)
            result->GetStream(c).Set(output, c, length, channels, false);
    }
    else
    {
        // Separate channels: one pass over an interleaved copy, which lets the
        // converter share its filter work between the channels, then one owned
        // buffer per channel (a single contiguous channel is read in place).
        const IAudioStream& first = streams.GetAt(0);
        const float* input = channels == 1 && first.GetStride() == 1 ? first.GetConstBuffer() : nullptr;
        std::vector<float> copy;
        if (input == nullptr)
        {
            copy.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
            for (int c = 0; c < channels; ++c)
            {
                DSP::CAudioStream view(copy.data(), c, frames, channels, false);
                DSP::CopyAudioStream(streams.GetAt(c), view, frames);
            }
            input = copy.data();
        }
        for (int c = 0; c < channels; ++c)
            if (!result->GetStream(c).Allocate(static_cast<std::size_t>(length), 0, length, 1))
                return nullptr;
        if (channels == 1)
        {
            produced = convert(input, result->GetStream(0).GetSamplePointer());
        }
        else
        {
            std::vector<float> output(static_cast<std::size_t>(length) * static_cast<std::size_t>(channels));
            produced = convert(input, output.data());
            for (int c = 0; c < channels && produced >= 0; ++c)
            {
                float* target = result->GetStream(c).GetSamplePointer();
                for (long k = 0; k < produced; ++k)
                    target[k] = output[static_cast<std::size_t>(k * channels + c)];
            }
        }
    }
    if (produced < 0)
        return nullptr;

    result->SetSamplesCount(static_cast<std::uint64_t>(produced));
    for (int c = 0; c < channels; ++c)
        result->GetStream(c).SetSamplesCount(static_cast<int>(produced));
    return result.release();
}

} // namespace Orvel::Audio
