#include "audiodata/AudioDataSerializer.h"

#include "audiodata/AudioData.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "serialization/DataStream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace Orvel::Audio
{

// The stored samples are little-endian floats, which is the memory layout here.
static_assert(std::endian::native == std::endian::little,
              "the audio-data record stores little-endian floats");

namespace
{

using DSP::IAudioStream;
using Serialization::IReadDataStream;
using Serialization::IWriteDataStream;
using IStreams = Core::IConstVector<IAudioStream>;

// Holds "audioChannel<i><suffix>" (three per channel of every block: built
// by hand, a formatted print cost more than the rest of the record).
class CChannelName
{
public:
    CChannelName(int channel, const char* suffix)
    {
        constexpr char kPrefix[] = "audioChannel";
        constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
        std::memcpy(m_text, kPrefix, kPrefixLength);
        char* const last = m_text + sizeof m_text - 1;
        char* end = std::to_chars(m_text + kPrefixLength, last, channel).ptr;
        const std::size_t length = std::min(std::strlen(suffix), static_cast<std::size_t>(last - end));
        std::memcpy(end, suffix, length);
        end[length] = 0;
    }
    operator const char*() const { return m_text; }

private:
    char m_text[48];
};

// Floats from a stream's first sample up to and including its last one.
std::int64_t SpannedFloats(int stride, int count)
{
    if (count <= 0)
        return 0;
    if (stride <= 0)
        return 1;
    return static_cast<std::int64_t>(stride) * (count - 1) + 1;
}

// The streams' interleaved block (DSP::GetInterleavedBlock, `length` floats)
// when they view one buffer. Buffers that streams own are separate arrays:
// two of them are no block however close the allocator put them (a stride
// above their distance made two one-float channels look like one block read
// past both), and one never holds a block that reaches past its end.
const float* SharedInterleavedBlock(const IStreams& streams, int& length)
{
    const float* block = DSP::GetInterleavedBlock(streams, &length);
    if (block == nullptr)
        return nullptr;
    const DSP::CAudioStream* owner = nullptr;
    for (int i = 0; i < streams.GetCount(); ++i)
    {
        const auto* stream = dynamic_cast<const DSP::CAudioStream*>(&streams.GetAt(i));
        if (stream == nullptr || !stream->OwnsBuffer())
            continue;
        if (owner != nullptr)
            return nullptr;
        owner = stream;
    }
    if (owner != nullptr && owner->GetBufferLength() > 0)
    {
        const float* start = owner->GetSamplePointer();
        const float* end = start + owner->GetBufferLength();
        if (block < start || length < 0 || length > end - block)
            return nullptr;
    }
    return block;
}

bool AllSilent(const IStreams& streams)
{
    for (int i = 0; i < streams.GetCount(); ++i)
        if (!streams.GetAt(i).IsSilent())
            return false;
    return true;
}

// A channel of `count` samples at offset with stride lies inside a block of `length` floats.
bool ViewFits(std::int64_t offset, std::int64_t stride, std::int64_t count, std::int64_t length)
{
    if (offset < 0 || stride < 0 || count < 0)
        return false;
    if (count == 0)
        return true;
    return offset + stride * (count - 1) < length;
}

// A zeroed buffer of `length` floats (at least one), or null when the
// length is negative, beyond the remaining budget, or cannot be allocated.
std::unique_ptr<float[]> AllocateZeros(std::int64_t length, std::int64_t& budget)
{
    if (length < 0 || length > budget)
        return nullptr;
    budget -= length;
    return std::unique_ptr<float[]>(
        new (std::nothrow) float[static_cast<std::size_t>(std::max<std::int64_t>(length, 1))]());
}

// Copies a data value into `target` (`capacity` floats), at most its capacity;
// the rest keeps its zeros. False when the value is absent.
bool ReadSamplesInto(const IReadDataStream& in, const char* name, float* target, std::int64_t capacity)
{
    const std::size_t capacityBytes = static_cast<std::size_t>(capacity) * sizeof(float);
    std::size_t size = 0;
    if (!in.ReadStringToBuffer(name, nullptr, size))
        return false;
    if (size <= capacityBytes)
    {
        size = capacityBytes;
        return in.ReadStringToBuffer(name, target, size);
    }
    void* data = nullptr;
    if (!in.ReadData(name, data, size))
        return false;
    std::memcpy(target, data, std::min(size, capacityBytes));
    delete[] static_cast<char*>(data);
    return true;
}

// What a partial stream falls back on.
struct SPrevious
{
    const IStreams* streams = nullptr;
    const float* block = nullptr;
    int blockLength = 0;
    bool allSilent = false;

    const IAudioStream* Channel(int i) const
    {
        return streams != nullptr && i < streams->GetCount() ? &streams->GetAt(i) : nullptr;
    }
};

template <class T, class Read>
std::optional<T> ReadValue(Read read, std::optional<T> fallback)
{
    T value{};
    if (read(value))
        return value;
    return fallback;
}

// The interleaved block of a record, owned until channel 0 takes it.
struct SBlock
{
    std::unique_ptr<float[]> samples;
    std::int64_t length = 0;
};

bool ReadInterleavedBlock(const IReadDataStream& in, const SPrevious* previous, std::int64_t& budget,
                          SBlock& block)
{
    bool silent = previous != nullptr && previous->allSilent;
    in.ReadBool("silent", silent);
    if (silent)
    {
        std::int64_t length = previous != nullptr ? previous->blockLength : 0;
        if (!in.ReadInt64("interleavedDataLength", length) && previous == nullptr)
            return false;
        block.length = length;
        block.samples = AllocateZeros(length, budget);
        return block.samples != nullptr;
    }
    std::size_t size = 0;
    if (in.ReadStringToBuffer("samples", nullptr, size))
    {
        block.length = static_cast<std::int64_t>(size / sizeof(float));
        block.samples = AllocateZeros(block.length, budget);
        return block.samples != nullptr && ReadSamplesInto(in, "samples", block.samples.get(), block.length);
    }
    if (previous == nullptr)
        return false;
    block.length = previous->block != nullptr ? previous->blockLength : 0;
    block.samples = AllocateZeros(block.length, budget);
    if (block.samples == nullptr)
        return false;
    if (block.length > 0)
        std::memcpy(block.samples.get(), previous->block,
                    static_cast<std::size_t>(block.length) * sizeof(float));
    return true;
}

// A channel's buffer takes no more floats than the samples count or the
// floats the record holds for it: a stride above 1 must find floats (a stored
// value, or in a partial update the previous channel's buffer) up to its last
// sample, else the channel is refused (a stride of millions over three stored
// floats would otherwise zero a buffer of millions). A silent channel holds
// zeros whatever its stride; it is read with stride 1 when its stride is above
// 1, so that it takes the samples count.
// `partial`: absent samples come from `previous` (when it exists) instead of failing the read.
bool ReadSeparateChannel(const IReadDataStream& in, int channel, int count, int stride, bool silent,
                         bool partial, const IAudioStream* previous, std::int64_t& budget,
                         DSP::CAudioStream& stream)
{
    const CChannelName name(channel, "Samples");
    bool stored = false;
    const float* previousFloats = nullptr;
    std::int64_t available = 0;
    if (silent)
    {
        stride = std::min(stride, 1);
    }
    else
    {
        std::size_t size = 0;
        stored = in.ReadStringToBuffer(name, nullptr, size);
        if (stored)
            available = static_cast<std::int64_t>(size / sizeof(float));
        else if (!partial)
            return false;
        else if (previous != nullptr && (previousFloats = previous->GetConstBuffer()) != nullptr)
            available = SpannedFloats(previous->GetStride(), previous->GetSamplesCount());
    }
    const std::int64_t spanned = SpannedFloats(stride, count);
    if (stride > 1 && available < spanned)
        return false;
    const std::int64_t length = std::max<std::int64_t>(spanned, 1);
    std::unique_ptr<float[]> samples = AllocateZeros(length, budget);
    if (samples == nullptr)
        return false;
    if (stored && !ReadSamplesInto(in, name, samples.get(), length))
        return false;
    if (previousFloats != nullptr && available > 0)
        std::memcpy(samples.get(), previousFloats,
                    static_cast<std::size_t>(std::min(length, available)) * sizeof(float));
    stream.Set(samples.release(), 0, count, stride, true, static_cast<std::size_t>(length));
    if (silent)
        stream.SetSilent(true);
    return true;
}

} // namespace

bool SerializeAudioData(IWriteDataStream& out, const DSP::IAudioData& data)
{
    const IStreams& streams = data.GetConstStreams();
    const int channels = streams.GetCount();
    int blockLength = 0;
    const float* block = SharedInterleavedBlock(streams, blockLength);
    const bool interleaved = block != nullptr;
    const std::int64_t samplesCount =
        static_cast<std::int64_t>(std::min<std::uint64_t>(data.GetSamplesCount(), INT64_MAX));

    bool ok = out.WriteInt("channelsCount", channels);
    ok &= out.WriteInt64("samplesCount", samplesCount);
    ok &= out.WriteDouble("sampleRate", data.GetSampleRate());
    ok &= out.WriteBool("interleaved", interleaved);
    if (interleaved)
    {
        const bool silent = AllSilent(streams);
        ok &= out.WriteBool("silent", silent);
        if (silent)
            ok &= out.WriteInt64("interleavedDataLength", blockLength);
        else
            ok &= out.WriteData("samples", block, static_cast<std::size_t>(blockLength) * sizeof(float));
    }
    for (int i = 0; i < channels; ++i)
    {
        const IAudioStream& stream = streams.GetAt(i);
        ok &= out.WriteBool(CChannelName(i, "Silent"), stream.IsSilent());
        ok &= out.WriteInt(CChannelName(i, "Increment"), stream.GetStride());
        if (interleaved)
        {
            ok &= out.WriteInt(CChannelName(i, "Offset"), DSP::GetInterleavedChannelOffset(streams, i));
        }
        else if (!stream.IsSilent())
        {
            const float* samples = stream.GetConstBuffer();
            const std::int64_t floats =
                samples != nullptr ? SpannedFloats(stream.GetStride(), stream.GetSamplesCount()) : 0;
            ok &= out.WriteData(CChannelName(i, "Samples"), samples,
                                static_cast<std::size_t>(floats) * sizeof(float));
        }
    }
    return ok;
}

CAudioData* DeSerializeAudioData(const IReadDataStream& in, const DSP::IAudioData* previousData,
                                 std::int64_t maxFloats)
{
    maxFloats = std::clamp<std::int64_t>(maxFloats, 0, kMaxAudioDataSamples);
    const bool usePrevious = previousData != nullptr && in.IsPartial();
    SPrevious previousValues;
    const SPrevious* previous = nullptr;
    std::optional<int> channels;
    std::optional<std::int64_t> samplesCount;
    std::optional<double> sampleRate;
    std::optional<bool> interleaved;
    if (usePrevious)
    {
        previousValues.streams = &previousData->GetConstStreams();
        previousValues.block = SharedInterleavedBlock(*previousValues.streams, previousValues.blockLength);
        previousValues.allSilent = AllSilent(*previousValues.streams);
        previous = &previousValues;
        channels = previousValues.streams->GetCount();
        samplesCount =
            static_cast<std::int64_t>(std::min<std::uint64_t>(previousData->GetSamplesCount(), INT64_MAX));
        sampleRate = previousData->GetSampleRate();
        interleaved = previousValues.block != nullptr;
    }

    channels = ReadValue<int>([&](int& v) { return in.ReadInt("channelsCount", v); }, channels);
    samplesCount = ReadValue<std::int64_t>([&](std::int64_t& v) { return in.ReadInt64("samplesCount", v); },
                                           samplesCount);
    sampleRate = ReadValue<double>([&](double& v) { return in.ReadDouble("sampleRate", v); }, sampleRate);
    if (!channels || !samplesCount || !sampleRate)
        return nullptr;
    if (*channels < 0 || *channels > kMaxAudioDataChannels || *samplesCount < 0 || *samplesCount > INT_MAX)
        return nullptr;
    // Whoever uses the data walks every sample of every channel, whatever few
    // floats a stride of 0 lets the record store.
    if (static_cast<std::int64_t>(*channels) * *samplesCount > maxFloats)
        return nullptr;

    auto result =
        std::make_unique<CAudioData>(*channels, *sampleRate, static_cast<std::uint64_t>(*samplesCount));
    if (*channels == 0 || *samplesCount == 0)
        return result.release();

    interleaved = ReadValue<bool>([&](bool& v) { return in.ReadBool("interleaved", v); }, interleaved);
    if (!interleaved)
        return nullptr;

    std::int64_t budget = maxFloats;
    SBlock block;
    if (*interleaved && !ReadInterleavedBlock(in, previous, budget, block))
        return nullptr;

    const int count = static_cast<int>(*samplesCount);
    float* blockSamples = block.samples.get();
    for (int i = 0; i < *channels; ++i)
    {
        const IAudioStream* previousChannel = previous != nullptr ? previous->Channel(i) : nullptr;
        bool silent = previousChannel != nullptr && previousChannel->IsSilent();
        in.ReadBool(CChannelName(i, "Silent"), silent);
        std::optional<int> stride;
        if (previousChannel != nullptr)
            stride = previousChannel->GetStride();
        stride = ReadValue<int>([&](int& v) { return in.ReadInt(CChannelName(i, "Increment"), v); }, stride);
        if (!stride || *stride < 0)
            return nullptr;

        DSP::CAudioStream& stream = result->GetStream(i);
        if (*interleaved)
        {
            std::optional<int> offset;
            if (previousChannel != nullptr)
                offset = DSP::GetInterleavedChannelOffset(*previous->streams, i);
            offset = ReadValue<int>([&](int& v) { return in.ReadInt(CChannelName(i, "Offset"), v); }, offset);
            if (!offset || !ViewFits(*offset, *stride, count, block.length))
                return nullptr;
            const bool owner = block.samples != nullptr;
            stream.Set(blockSamples, *offset, count, *stride, owner, static_cast<std::size_t>(block.length));
            if (owner)
                block.samples.release();
            if (silent)
                stream.SetSilent(true);
        }
        else if (!ReadSeparateChannel(in, i, count, *stride, silent, usePrevious, previousChannel, budget,
                                      stream))
        {
            return nullptr;
        }
    }
    return result.release();
}

} // namespace Orvel::Audio
