#pragma once

// The two records a Stream message carries beside its plain values:
//
// - the MIDI record: "count" (int) and "events" (data, absent for 0 events),
//   n packed 12-byte records: the event's four message bytes as held, then its
//   time in samples from the block start as a little-endian double;
// - the audio record: the stored form of audio data (audiodata/AudioDataSerializer.h).
//
// Both come from the network, so their readers check sizes against what they
// actually received. Beside them, the one reading of a text value that the
// protocol's messages and the stored device settings share.

#include "serialization/DataStream.h"
#include "serialization/MemDataObject.h"

#include <cstdint>
#include <string>

namespace Orvel::Audio
{
namespace DSP
{
class IAudioData;
}
namespace MIDI
{
class CBufferMIDITarget;
}
} // namespace Orvel::Audio

namespace Orvel::Audio::Network
{

inline constexpr int kMIDIEventRecordSize = 12;

// Writes and reads the events of a MIDI buffer (not owned).
class CMIDIDataSerializer : public virtual Serialization::ISerializable
{
public:
    explicit CMIDIDataSerializer(MIDI::CBufferMIDITarget& events) : m_events(events) {}

    // "count", then "events" when there is at least one; every event of the buffer, in order.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Empties the buffer, then reads. A missing "count" fails with no events; a
    // count of 0 succeeds. Otherwise "events" is required and min(count, bytes /
    // 12) events are added: 3-byte messages, or 4 bytes for a SysEx fragment
    // (first three bytes all below 0x80, or 0xF0 or 0xF7 first). Events whose
    // time is not finite are dropped. A count above the bound (SetMaxEvents)
    // fails with no events and nothing read past the count (IsRefused).
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // The most events a record may state; none by default.
    void SetMaxEvents(int count) { m_maxEvents = count; }
    // Whether the last DeSerialize failed on a count above the bound, and that count.
    bool IsRefused() const { return m_refusedCount >= 0; }
    int GetRefusedCount() const { return m_refusedCount; }

private:
    MIDI::CBufferMIDITarget& m_events;
    int m_maxEvents = -1;
    int m_refusedCount = -1;
};

// Carries one audio block as the "audio" object: Serialize writes the data it
// points at (not owned); DeSerialize replaces what it holds by a new CAudioData
// read from the record, which the caller takes with Release.
class CAudioDataSerializer : public virtual Serialization::ISerializable
{
public:
    explicit CAudioDataSerializer(const DSP::IAudioData* data = nullptr) : m_data(data) {}
    CAudioDataSerializer(const CAudioDataSerializer&) = delete;
    CAudioDataSerializer& operator=(const CAudioDataSerializer&) = delete;
    ~CAudioDataSerializer() override;

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // False (holding nothing) when the record is missing values or unsound.
    // From a partial stream the absent values come from the data held, or
    // else from the data the holder was made with. With receiver bounds
    // (BoundFor) nothing is sized beyond the largest block a receiver takes
    // (audioio/network/NetworkLimits.h), and the record's counts, rate, block
    // length and each channel's stride and offset are held to those bounds; a
    // record beyond them fails with the reason in GetRefusal.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Reads only records that a receiver at `serverRate` can take.
    void BoundFor(double serverRate) { m_boundRate = serverRate; }
    // Why the last DeSerialize refused the record; empty when it did not.
    const std::string& GetRefusal() const { return m_refusal; }

    // The data read by the last DeSerialize, now owned by the caller; null when none.
    DSP::IAudioData* Release();

private:
    // Why the reading refused the record, when it is beyond the receiver's
    // bounds; empty when it is only unsound. Reads the record's values again.
    std::string DescribeRefusal(const Serialization::IReadDataStream& in) const;

    const DSP::IAudioData* m_data = nullptr;
    DSP::IAudioData* m_owned = nullptr;
    double m_boundRate = -1.0;
    std::string m_refusal;
};

// What a message's flat form may hold (audioio/network/NetworkLimits.h): its
// entries at every level, its keys' length, and text values cut to one byte
// past a name's bound (enough for BoundNetworkName to cut as it would the
// whole text) before they are copied.
Serialization::CMemDataObject::SFlatBounds NetworkMessageFlatBounds();
// The refusal of a flat form beyond those bounds, for the line that closes its connection.
std::string DescribeFlatFault(Serialization::CMemDataObject::EFlatFault fault);

// The text value `name` of a message or stored record; `found` tells whether
// the value was there. Empty when absent or null.
std::string ReadTextValue(const Serialization::IReadDataStream& in, const char* name, bool& found);

} // namespace Orvel::Audio::Network
