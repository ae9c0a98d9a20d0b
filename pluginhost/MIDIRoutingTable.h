#pragma once

// The MIDI connections between the host's MIDI ports and the hosted plug-in
// slots of a skin, kept unique and sorted; several slots share one table
// through a custom property, and each slot's menu shows and edits its own
// connections. The table is only edited, stored, copied and compared here.
//
// Stored form: "connections" { "cCount", "c0", ... }, each connection
// { "sourceType", "sourceIndex", "destinationType", "destinationIndex",
// "channel" }. A stored count outside 0 .. kMaxRoutingTableCount fails the read
// and leaves the table as it was.

#include "datamodel/description/DynamicPropertyValue.h"

#include <vector>

namespace Orvel::Audio::MIDI
{

// Largest count of connections that a read accepts.
constexpr int kMaxRoutingTableCount = 4096;

class CMIDIRoutingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    class MIDIConnection : public virtual Serialization::ISerializable
    {
    public:
        MIDIConnection() = default;
        MIDIConnection(int srcType, int srcIndex, int dstType, int dstIndex, int midiChannel)
            : sourceType(srcType), sourceIndex(srcIndex), destinationType(dstType), destinationIndex(dstIndex),
              channel(midiChannel)
        {
        }
        MIDIConnection(const MIDIConnection&) = default;
        MIDIConnection& operator=(const MIDIConnection&) = default;

        bool Serialize(Serialization::IWriteDataStream& out) const override;
        // A missing field keeps its value; true when all five were read (always on a partial stream).
        bool DeSerialize(const Serialization::IReadDataStream& in) override;

        bool operator==(const MIDIConnection& other) const;
        // Ascending by source type, source index, destination type, destination index, channel.
        bool operator<(const MIDIConnection& other) const;
        // Same ports and slots (channel not compared).
        bool SameEnds(const MIDIConnection& other) const;

        // 0 = a host MIDI input port, 1 = a plug-in slot.
        int sourceType = -1;
        // The port's index in the slot's input ports, or the slot's plug-in index.
        int sourceIndex = -1;
        // 0 = a host MIDI output port, 1 = a plug-in slot.
        int destinationType = -1;
        int destinationIndex = -1;
        // 0 = all channels, n = channel n only.
        int channel = 0;
    };

    CMIDIRoutingTable() = default;
    CMIDIRoutingTable(const CMIDIRoutingTable&) = default;
    CMIDIRoutingTable& operator=(const CMIDIRoutingTable&) = default;

    // Refuses (false) a connection with a negative field or one already
    // present. A specific channel replaces the all-channels connection of the
    // same ends; an all-channels connection replaces every specific one.
    bool AddConnection(const MIDIConnection& connection);
    // Removes every connection that the pattern matches: -1 in a port or slot
    // field and 0 as channel match anything. True when one was removed.
    bool RemoveConnections(const MIDIConnection& pattern);
    // In ascending order.
    const std::vector<MIDIConnection>& GetConnections() const { return m_connections; }

    // The table itself for its class identifier; null otherwise.
    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;
    // Always true.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Reads the stored connections over the current ones and sorts them;
    // true when every connection read, or on a partial stream; false (even
    // partial) for a refused count, which changes nothing.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;
    const char* GetTypeId() const override;
    IDynamicPropertyValue* Clone() const override;
    // False for a value of another type; otherwise equal lists.
    bool Equals(const IDynamicPropertyValue& other) const override;

private:
    void Sort();

    std::vector<MIDIConnection> m_connections;
};

} // namespace Orvel::Audio::MIDI

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::MIDI::CMIDIRoutingTable, "CMIDIRoutingTable",
                        "{8AEA2701-2745-4DF5-A676-A38410DC2723}");
