/*
 * Edits, stores and compares a sorted vector of MIDI connections. AddConnection settles conflicts
 * between all-channels and single-channel entries and sorts again, while RemoveConnections only
 * erases, which keeps the order. Saving and loading pass through two small helpers that borrow the
 * vector by reference, so they must not outlive the call that creates them. Loading sorts once
 * more, because entries are read by position and may change their rank.
 */
#include "pluginhost/MIDIRoutingTable.h"

#include "core/objects/StaticFactory.h"
#include "serialization/StdContainerSerializer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

namespace Orvel::Audio::MIDI
{

namespace
{

bool IsRoutingTableId(const char* interfaceId)
{
    return interfaceId != nullptr && std::strcmp(interfaceId, Runtime::TypeIdOf<CMIDIRoutingTable>()) == 0;
}

// The arguments are not interchangeable: wildcards count only in the pattern. {1, 2, -1, -1, 0}
// matches everything that leaves slot 2, on any channel, and a default-constructed connection
// matches the whole table. A pattern with channel 5 does not match an all-channels entry.
bool MatchesRoutingPattern(const CMIDIRoutingTable::MIDIConnection& pattern,
                           const CMIDIRoutingTable::MIDIConnection& c)
{
    auto field = [](int wanted, int value) { return wanted == -1 || wanted == value; };
    return field(pattern.sourceType, c.sourceType) && field(pattern.sourceIndex, c.sourceIndex) &&
           field(pattern.destinationType, c.destinationType) &&
           field(pattern.destinationIndex, c.destinationIndex) &&
           (pattern.channel == 0 || pattern.channel == c.channel);
}

class CRoutingListWriter : public Serialization::ISerialize
{
public:
    explicit CRoutingListWriter(const std::vector<CMIDIRoutingTable::MIDIConnection>& list) : m_list(list) {}
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        bool written = out.WriteInt("cCount", static_cast<int>(m_list.size()));
        // The write stands before && so that a failed entry does not stop the later ones from
        // being written.
        for (std::size_t i = 0; i < m_list.size(); ++i)
            written = out.WriteObject(Serialization::MakeStdContainerItemName("c", i).c_str(), m_list[i]) && written;
        return written;
    }

private:
    const std::vector<CMIDIRoutingTable::MIDIConnection>& m_list;
};

class CRoutingListReader : public Serialization::IDeSerialize
{
public:
    explicit CRoutingListReader(std::vector<CMIDIRoutingTable::MIDIConnection>& list) : m_list(list) {}

    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        const bool partial = in.IsPartial();
        // The current size is the default, so a partial stream without "cCount" keeps the length
        // of the list.
        int count = static_cast<int>(m_list.size());
        if (!in.ReadInt("cCount", count) && !partial)
            return false;
        if (count < 0 || count > kMaxRoutingTableCount)
        {
            malformed = true; // nothing is read, nothing changes
            return false;
        }

        bool allRead = true;
        const std::size_t wanted = static_cast<std::size_t>(count);
        // Entries that exist already are read in place, so fields absent from a stream keep their
        // values. With three entries and a count of 5, c0 to c2 are updated and c3 and c4
        // appended; with a count of 2 the third is dropped.
        const std::size_t existing = std::min(wanted, m_list.size());
        for (std::size_t i = 0; i < existing; ++i)
            allRead = in.ReadObject(Serialization::MakeStdContainerItemName("c", i).c_str(), m_list[i]) && allRead;
        if (m_list.size() > wanted)
            m_list.resize(wanted);
        for (std::size_t i = m_list.size(); i < wanted; ++i)
        {
            CMIDIRoutingTable::MIDIConnection added;
            allRead = in.ReadObject(Serialization::MakeStdContainerItemName("c", i).c_str(), added) && allRead;
            // allRead also remembers failures among the existing entries, so a full stream appends
            // nothing after any failed read. A partial stream appends the entry with defaults for
            // what was not read.
            if (!allRead && !partial)
                break;
            m_list.push_back(added);
        }
        return allRead || partial;
    }

    // Lets the table tell a refused count from an ordinary failed read, which a partial stream
    // tolerates.
    bool malformed = false;

private:
    std::vector<CMIDIRoutingTable::MIDIConnection>& m_list;
};

} // namespace

// Connections --------------------------------------------------------------------------------

bool CMIDIRoutingTable::MIDIConnection::Serialize(Serialization::IWriteDataStream& out) const
{
    bool written = out.WriteInt("sourceType", sourceType);
    written = out.WriteInt("sourceIndex", sourceIndex) && written;
    written = out.WriteInt("destinationType", destinationType) && written;
    written = out.WriteInt("destinationIndex", destinationIndex) && written;
    written = out.WriteInt("channel", channel) && written;
    return written;
}

bool CMIDIRoutingTable::MIDIConnection::DeSerialize(const Serialization::IReadDataStream& in)
{
    // Each read stands before && so that one missing field does not skip the others.
    bool allRead = in.ReadInt("sourceType", sourceType);
    allRead = in.ReadInt("sourceIndex", sourceIndex) && allRead;
    allRead = in.ReadInt("destinationType", destinationType) && allRead;
    allRead = in.ReadInt("destinationIndex", destinationIndex) && allRead;
    allRead = in.ReadInt("channel", channel) && allRead;
    return allRead || in.IsPartial();
}

bool CMIDIRoutingTable::MIDIConnection::operator==(const MIDIConnection& other) const
{
    return SameEnds(other) && channel == other.channel;
}

// Compares the same five fields as operator==, so the two agree on equality. An all-channels entry
// sorts just before the single-channel ones of the same ends.
bool CMIDIRoutingTable::MIDIConnection::operator<(const MIDIConnection& other) const
{
    return std::tie(sourceType, sourceIndex, destinationType, destinationIndex, channel) <
           std::tie(other.sourceType, other.sourceIndex, other.destinationType, other.destinationIndex,
                    other.channel);
}

bool CMIDIRoutingTable::MIDIConnection::SameEnds(const MIDIConnection& other) const
{
    return sourceType == other.sourceType && sourceIndex == other.sourceIndex &&
           destinationType == other.destinationType && destinationIndex == other.destinationIndex;
}

// Table --------------------------------------------------------------------------------------

void CMIDIRoutingTable::Sort()
{
    std::stable_sort(m_connections.begin(), m_connections.end());
}

bool CMIDIRoutingTable::AddConnection(const MIDIConnection& connection)
{
    const MIDIConnection& c = connection;
    // Keeps -1, the wildcard of RemoveConnections, from being added as a real port or slot.
    if (c.sourceType < 0 || c.sourceIndex < 0 || c.destinationType < 0 || c.destinationIndex < 0 || c.channel < 0)
        return false;
    // Also covers an argument that refers to an element of this table: it is found here, before
    // any erase could invalidate it.
    if (std::find(m_connections.begin(), m_connections.end(), c) != m_connections.end())
        return false;
    // With channel 0 stored, adding channel 5 of the same ends removes it and leaves only 5.
    // Adding 6 keeps 5, and adding 0 again removes both.
    if (c.channel != 0)
    {
        const auto all = std::find_if(m_connections.begin(), m_connections.end(),
                                      [&](const MIDIConnection& o) { return o.SameEnds(c) && o.channel == 0; });
        if (all != m_connections.end())
            m_connections.erase(all);
    }
    else
    {
        std::erase_if(m_connections, [&](const MIDIConnection& o) { return o.SameEnds(c); });
    }
    m_connections.push_back(c);
    Sort();
    return true;
}

bool CMIDIRoutingTable::RemoveConnections(const MIDIConnection& pattern)
{
    return std::erase_if(m_connections, [&](const MIDIConnection& c) { return MatchesRoutingPattern(pattern, c); }) >
           0;
}

const void* CMIDIRoutingTable::GetConstInterface(const char* interfaceId) const
{
    return IsRoutingTableId(interfaceId) ? this : nullptr;
}

void* CMIDIRoutingTable::GetInterface(const char* interfaceId)
{
    return IsRoutingTableId(interfaceId) ? this : nullptr;
}

bool CMIDIRoutingTable::Serialize(Serialization::IWriteDataStream& out) const
{
    out.WriteObject("connections", CRoutingListWriter(m_connections));
    return true;
}

bool CMIDIRoutingTable::DeSerialize(const Serialization::IReadDataStream& in)
{
    CRoutingListReader reader(m_connections);
    const bool result = in.ReadObject("connections", reader);
    if (reader.malformed)
        return false; // even on a partial stream: the stored table is damaged
    // Positions in a partial stream refer to the order before this sort, so it has to follow the
    // whole read.
    Sort();
    return result || in.IsPartial();
}

const char* CMIDIRoutingTable::GetTypeId() const
{
    return Runtime::TypeIdOf<CMIDIRoutingTable>();
}

DataModel::Objects::IDynamicPropertyValue* CMIDIRoutingTable::Clone() const
{
    return new CMIDIRoutingTable(*this);
}

bool CMIDIRoutingTable::Equals(const IDynamicPropertyValue& other) const
{
    // The cast back from void* relies on GetConstInterface returning the address as this very
    // class. Since order counts in the vector comparison, it depends on both lists being sorted.
    const auto* table = static_cast<const CMIDIRoutingTable*>(other.GetConstInterface(GetTypeId()));
    return table != nullptr && table->m_connections == m_connections;
}

} // namespace Orvel::Audio::MIDI

ORVEL_REGISTER_CLASS(Orvel::Audio::MIDI::CMIDIRoutingTable, Orvel::DataModel::Objects::IDynamicPropertyValue);
