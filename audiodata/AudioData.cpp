/*
 * Builds, copies and resizes in-memory audio whose channels own their samples or view a sibling's
 * block. Copy construction goes through assignment, which copies the streams first and then moves
 * sibling views onto the new blocks. Construction from the interface instead gives each channel a
 * buffer of its own, so a strided or viewed source comes out as separate contiguous channels.
 */
#include "audiodata/AudioData.h"

#include "datamodel/processing/AudioStreamFunctions.h"

#include <algorithm>
#include <climits>

namespace Orvel::Audio
{

CAudioData::CAudioData(int channels, double sampleRate, std::uint64_t samplesCount)
    : m_sampleRate(sampleRate), m_samplesCount(samplesCount)
{
    SetChannelsCount(channels);
}

// m_view is not copied: it is built on this object's own m_streams before the assignment fills
// them.
CAudioData::CAudioData(const CAudioData& other)
{
    *this = other;
}

CAudioData& CAudioData::operator=(const CAudioData& other)
{
    if (this == &other)
        return *this;
    m_sampleRate = other.m_sampleRate;
    m_samplesCount = other.m_samplesCount;
    m_streams = other.m_streams;
    // Views of a sibling's owned buffer follow that buffer's copy.
    for (DSP::CAudioStream& stream : m_streams)
    {
        if (stream.OwnsBuffer() || stream.GetSamplePointer() == nullptr)
            continue;
        const float* viewed = stream.GetSamplePointer();
        for (std::size_t owner = 0; owner < other.m_streams.size(); ++owner)
        {
            const DSP::CAudioStream& source = other.m_streams[owner];
            const float* first = source.GetSamplePointer();
            if (!source.OwnsBuffer() || first == nullptr || viewed < first ||
                viewed >= first + source.GetBufferLength())
                continue;
            const bool silent = stream.IsSilent();
            // The index `owner` is the same in both lists, so the distance into the source block
            // carries over. In interleaved stereo, channel 1 views first + 1 and ends up at the
            // copied block + 1.
            stream.Set(m_streams[owner].GetSamplePointer() + (viewed - first), stream.GetOffset(),
                       stream.GetSamplesCount(), stream.GetStride(), false);
            // The copied block already holds this channel's zeros.
            if (silent)
                stream.SetSilent(true);
            break;
        }
    }
    return *this;
}

CAudioData::CAudioData(const DSP::IAudioData& other)
    : m_sampleRate(other.GetSampleRate()), m_samplesCount(other.GetSamplesCount())
{
    const Core::IVector<DSP::IAudioStream>& sources = other.GetConstStreams();
    const int channels = sources.GetCount();
    // Stream counts are int, so a longer count is capped for the buffers; m_samplesCount keeps the
    // full value.
    const int count = static_cast<int>(std::min<std::uint64_t>(m_samplesCount, INT_MAX));
    SetChannelsCount(channels);
    for (int c = 0; c < channels; ++c)
    {
        DSP::CAudioStream& stream = m_streams[static_cast<std::size_t>(c)];
        if (!stream.Allocate(static_cast<std::size_t>(count), 0, count, 1))
            continue;
        const DSP::IAudioStream& source = sources.GetAt(c);
        if (source.IsSilent())
            stream.SetSilent(true);
        else
            DSP::CopyAudioStream(source, stream, std::min(count, source.GetSamplesCount()));
    }
}

void CAudioData::SetChannelsCount(int channels)
{
    m_streams.resize(static_cast<std::size_t>(std::max(channels, 0)));
}

} // namespace Orvel::Audio
