/*
 * Converts MIDI buffers and audio blocks to and from the records of a Stream message, and words
 * the reasons for refusing one. Bounds are set on a serializer before DeSerialize; afterwards its
 * refusal tells a record that is too large from one that is merely unreadable. MIDI goes straight
 * into the caller's buffer, while audio is held by the serializer until Release hands it over. The
 * remaining functions set the limits for a whole message and read its text values.
 */
#include "audioio/network/NetworkRecords.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataSerializer.h"
#include "audioio/network/NetworkLimits.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Orvel::Audio::Network
{

namespace
{

// Shifting puts the low byte first whatever the host's byte order: 1.0 becomes 00 00 00 00 00 00
// F0 3F.
void PutDouble(unsigned char* out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// Each byte is widened before its shift, since shifting an int by 32 or more is undefined. Any bit
// pattern is accepted, NaN and infinity included, so the caller must check the result.
double GetDouble(const unsigned char* in)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, 8);
    return value;
}

// A piece of a SysEx message: each of the first three bytes is a data byte or
// the start or end of a SysEx ("12 34 F7" ends one; "F0 90 01" is no piece).
bool IsSysExFragment(const unsigned char* bytes)
{
    for (int i = 0; i < 3; ++i)
        if (bytes[i] >= 0x80 && bytes[i] != 0xF0 && bytes[i] != 0xF7)
            return false;
    return true;
}

} // namespace

bool CMIDIDataSerializer::Serialize(Serialization::IWriteDataStream& out) const
{
    const auto& events = m_events.GetAllEvents();
    const int count = events.GetCount();
    bool ok = out.WriteInt("count", count);
    if (count > 0)
    {
        std::vector<unsigned char> packed(static_cast<std::size_t>(count) * kMIDIEventRecordSize);
        for (int i = 0; i < count; ++i)
        {
            const MIDI::IConstMIDIEvent& event = events.GetAt(i);
            unsigned char* record = packed.data() + static_cast<std::size_t>(i) * kMIDIEventRecordSize;
            // Four bytes go out whatever the event's size, and the size itself is not written;
            // DeSerialize works it out again from the bytes.
            std::memcpy(record, event.GetData(), 4);
            PutDouble(record + 4, event.GetTime());
        }
        // The call stands before `&& ok`, so the events are still written after a failed count,
        // and the failure is still reported.
        ok = out.WriteData("events", packed.data(), packed.size()) && ok;
    }
    return ok;
}

bool CMIDIDataSerializer::DeSerialize(const Serialization::IReadDataStream& in)
{
    // Cleared before the first read, so a failure cannot leave the previous block's events to be
    // played again.
    m_events.Clear();
    m_refusedCount = -1;
    int count = 0;
    if (!in.ReadInt("count", count))
        return false;
    if (count <= 0)
        return count == 0;
    // Tested before ReadData, so a refused record costs no copy of its events. A negative bound
    // means none is set.
    if (m_maxEvents >= 0 && count > m_maxEvents)
    {
        m_refusedCount = count;
        return false;
    }
    void* data = nullptr;
    std::size_t size = 0;
    if (!in.ReadData("events", data, size))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The stated count is not enough to go by: a count of 5 with 30 bytes received gives 30 / 12 =
    // 2 events, and the last 6 bytes are ignored.
    const std::size_t records = std::min(static_cast<std::size_t>(count), size / kMIDIEventRecordSize);
    for (std::size_t i = 0; i < records; ++i)
    {
        const unsigned char* record = bytes + i * kMIDIEventRecordSize;
        const double time = GetDouble(record + 4);
        if (!std::isfinite(time))
            continue;
        MIDI::CMIDIEvent event;
        std::memcpy(event.GetData(), record, 4);
        // The size follows from the first three bytes: 90 3C 40 is a message of 3, while F0 7E 7F
        // 09 is a SysEx piece whose fourth byte counts.
        event.SetSize(IsSysExFragment(record) ? 4 : 3);
        event.SetTime(time);
        m_events.AddEvent(event);
    }
    // The buffer from ReadData is this method's to free, and it needs its char type back, as
    // deleting through a void pointer is undefined.
    delete[] static_cast<char*>(data);
    return true;
}

CAudioDataSerializer::~CAudioDataSerializer()
{
    delete m_owned;
}

// Writes the data given at construction, not a block read by DeSerialize.
bool CAudioDataSerializer::Serialize(Serialization::IWriteDataStream& out) const
{
    return m_data != nullptr && SerializeAudioData(out, *m_data);
}

bool CAudioDataSerializer::DeSerialize(const Serialization::IReadDataStream& in)
{
    // A partial stream updates what is held (or the data written from);
    // a complete one, such as every network message, stands alone.
    const DSP::IAudioData* previous = m_owned != nullptr ? m_owned : m_data;
    m_refusal.clear();
    // A server rate of 0 still counts as bounded: channels and frames are then checked, but not
    // the resampling.
    const bool bounded = m_boundRate >= 0.0;
    DSP::IAudioData* read =
        DeSerializeAudioData(in, previous, bounded ? kMaxNetworkBlockFloats : kMaxAudioDataSamples);
    // Deleted only now because `previous` may point at it and the reading takes absent values from
    // there.
    delete m_owned;
    m_owned = read;
    if (!bounded)
        return m_owned != nullptr;
    // The reading sizes nothing beyond the largest block a receiver takes, and
    // reads each value once: what it took is held to the other bounds by its
    // own counts; only a record it refused is read again, for the reason.
    if (m_owned != nullptr)
        m_refusal = DescribeBlockOutOfBounds(m_owned->GetStreams().GetCount(),
                                             static_cast<std::int64_t>(m_owned->GetSamplesCount()),
                                             m_owned->GetSampleRate(), m_boundRate);
    else
        m_refusal = DescribeRefusal(in);
    // A block can be read and still be refused: 40 channels of 512 frames are only 20480 floats,
    // but over the 32 channels. Dropping it here makes Release return null.
    if (!m_refusal.empty())
    {
        delete m_owned;
        m_owned = nullptr;
    }
    return m_owned != nullptr;
}

std::string CAudioDataSerializer::DescribeRefusal(const Serialization::IReadDataStream& in) const
{
    // Values that are absent are not checked here: the record then fails to read.
    int channels = 0;
    std::int64_t frames = 0;
    double rate = 0.0;
    if (!in.ReadInt("channelsCount", channels) || !in.ReadInt64("samplesCount", frames) ||
        !in.ReadDouble("sampleRate", rate))
        return {};
    std::string refusal = DescribeBlockOutOfBounds(channels, frames, rate, m_boundRate);
    // Without channels or frames there is no last sample to locate, and the loop below relies on
    // at least one frame.
    if (!refusal.empty() || channels == 0 || frames == 0)
        return refusal;
    char text[160];
    std::int64_t length = 0;
    if (in.ReadInt64("interleavedDataLength", length) && (length < 0 || length > kMaxNetworkBlockFloats))
    {
        std::snprintf(text, sizeof text, "an audio block of %lld floats (at most %lld are taken)",
                      static_cast<long long>(length), static_cast<long long>(kMaxNetworkBlockFloats));
        return text;
    }
    // Each channel's last sample must lie within the largest block a receiver takes.
    for (int c = 0; c < channels; ++c)
    {
        char key[48];
        int stride = 0;
        int offset = 0;
        std::snprintf(key, sizeof key, "audioChannel%dIncrement", c);
        in.ReadInt(key, stride);
        std::snprintf(key, sizeof key, "audioChannel%dOffset", c);
        in.ReadInt(key, offset);
        // Computed in 64 bits, as a large stride times the frames would overflow an int. For the
        // second of two interleaved channels with 512 frames, stride 2 and offset 1 give 1 + 2 *
        // 511 = 1023.
        const std::int64_t last =
            static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(stride) * (frames - 1);
        // Negative values need their own tests: a negative stride makes `last` small, which would
        // pass the upper bound.
        if (stride < 0 || offset < 0 || last >= kMaxNetworkBlockFloats)
        {
            std::snprintf(text, sizeof text,
                          "channel %d of an audio block with a stride of %d and an offset of %d (its last "
                          "sample at %lld; at most %lld floats are taken)",
                          c, stride, offset, static_cast<long long>(last),
                          static_cast<long long>(kMaxNetworkBlockFloats));
            return text;
        }
    }
    // Within the bounds but unreadable: DeSerialize then fails with an empty refusal.
    return {};
}

// Forgetting the pointer keeps the destructor and the next DeSerialize from freeing the caller's
// data; a second call returns null.
DSP::IAudioData* CAudioDataSerializer::Release()
{
    DSP::IAudioData* data = m_owned;
    m_owned = nullptr;
    return data;
}

Serialization::CMemDataObject::SFlatBounds NetworkMessageFlatBounds()
{
    Serialization::CMemDataObject::SFlatBounds bounds;
    bounds.entries = kMaxMessageEntries;
    bounds.nameBytes = kMaxMessageKeyBytes;
    // The extra byte shows that a text was too long. Cut to exactly 255 bytes, it would pass
    // BoundNetworkName unchanged, perhaps ending in half a character.
    bounds.textBytes = kMaxNetworkNameBytes + 1;
    return bounds;
}

std::string DescribeFlatFault(Serialization::CMemDataObject::EFlatFault fault)
{
    using EFlatFault = Serialization::CMemDataObject::EFlatFault;
    // Faults other than the two size bounds share the last text, so a new kind of fault needs its
    // own case here to be told apart.
    if (fault == EFlatFault::TooManyEntries)
        return "a message of more than " + std::to_string(kMaxMessageEntries) + " values";
    if (fault == EFlatFault::NameTooLong)
        return "a value name longer than " + std::to_string(kMaxMessageKeyBytes) + " bytes";
    return "a message that is not a flat form";
}

std::string ReadTextValue(const Serialization::IReadDataStream& in, const char* name, bool& found)
{
    char* text = nullptr;
    found = in.ReadString(name, text);
    // A value that is present but null sets `found` and gives an empty string; building a
    // std::string from null would be undefined.
    std::string value = found && text != nullptr ? std::string(text) : std::string();
    delete[] text;
    return value;
}

} // namespace Orvel::Audio::Network
