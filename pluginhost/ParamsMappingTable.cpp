/*
 * Stores, edits and reads back the lists of plug-in parameters that follow each mapping control,
 * and computes the response curves. Writing nests three levels, table, mapping and record, with
 * each list stored as a count followed by numbered items. Reading descends the same levels and
 * passes one `malformed` flag by reference, so a count refused inside a mapping is also seen by
 * the table. The table reads into a copy of its mappings and takes it over only when no count was
 * refused, while a mapping read on its own restores a saved copy. On a partial stream, absent
 * values keep what they had and only a refused count fails.
 */
#include "pluginhost/ParamsMappingTable.h"

#include "core/objects/StaticFactory.h"
#include "serialization/StdContainerSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Orvel::Audio::PluginHost
{

namespace
{

// Writes "<prefix>Count" and "<prefix>0"...; true when all were written.
template <class Element>
bool WriteMappingVector(Serialization::IWriteDataStream& out, const std::vector<Element>& elements, const char* prefix)
{
    bool written = out.WriteInt((std::string(prefix) + "Count").c_str(), static_cast<int>(elements.size()));
    // The write stands before the && so that a failed element does not stop the ones after it.
    for (std::size_t i = 0; i < elements.size(); ++i)
        written = out.WriteObject(Serialization::MakeStdContainerItemName(prefix, i).c_str(), elements[i]) && written;
    return written;
}

// Reads a vector stored under a prefix into `elements`, in place: the stored
// count sets the size (new elements take their defaults) and each stored
// element is read into its place (a missing one keeps its value). Without a
// count, a partial stream reads the elements at the current size and a
// complete one fails, changing nothing. A count outside 0 ..
// kMaxMappingTableCount sets `malformed` and fails, changing nothing.
// `readElement`(stream, name, element) answers an element's read.
template <class Element, class ReadElement>
bool ReadMappingVector(const Serialization::IReadDataStream& in, std::vector<Element>& elements, const char* prefix,
                       bool& malformed, ReadElement readElement)
{
    const bool partial = in.IsPartial();
    int count = 0;
    if (in.ReadInt((std::string(prefix) + "Count").c_str(), count))
    {
        // Checked before the resize: a negative count would turn into a huge size in the cast.
        // 4096 is accepted, 4097 is refused.
        if (count < 0 || count > kMaxMappingTableCount)
        {
            malformed = true;
            return false;
        }
        elements.resize(static_cast<std::size_t>(count));
    }
    else if (!partial)
        return false;

    bool allRead = true;
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const std::string name = Serialization::MakeStdContainerItemName(prefix, i);
        // Read first, then combined, so the elements after a failed one are still read. A count of
        // 0 leaves nothing to read and succeeds.
        allRead = readElement(in, name.c_str(), elements[i]) && allRead;
    }
    return allRead || partial;
}

// A mapping read through ReadObject that reports refused counts to its table.
class CMappingTableReader : public Serialization::IDeSerialize
{
public:
    CMappingTableReader(CParamsMappingTable::PluginParamIndexes& mapping, bool& malformed)
        : m_mapping(mapping), m_malformed(malformed)
    {
    }
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        // The two-argument read does not restore the mapping. It does not have to, because the
        // mapping belongs to the table's working copy, which is dropped when the flag is set.
        return m_mapping.DeSerialize(in, m_malformed);
    }

private:
    CParamsMappingTable::PluginParamIndexes& m_mapping;
    bool& m_malformed;
};

// The "map" object of a table.
class CMappingListReader : public Serialization::IDeSerialize
{
public:
    explicit CMappingListReader(std::vector<CParamsMappingTable::PluginParamIndexes>& map) : m_map(map) {}
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        return ReadMappingVector(in, m_map, "m", malformed,
                                 [this](const Serialization::IReadDataStream& stream, const char* name,
                                        CParamsMappingTable::PluginParamIndexes& mapping)
                                 {
                                     CMappingTableReader reader(mapping, malformed);
                                     return stream.ReadObject(name, reader);
                                 });
    }

    // Set by this list's own count or by that of a mapping inside it; a later good mapping does
    // not clear it.
    bool malformed = false;

private:
    std::vector<CParamsMappingTable::PluginParamIndexes>& m_map;
};

bool IsMappingTableId(const char* interfaceId)
{
    // Compared by text, so equal identifiers match even when their pointers differ.
    return interfaceId != nullptr && std::strcmp(interfaceId, Runtime::TypeIdOf<CParamsMappingTable>()) == 0;
}

} // namespace

double ApplyMappingCurve(int curve, double x, double current)
{
    // Curves 5 to 7 have two answers for an x, one in each half of the travel, and the present
    // position picks the half so the control does not jump across. With curve 5, x = 0.5 gives
    // 0.25 from below and 0.75 from above; at x = 1 both halves meet at 0.5. A control exactly at
    // 0.5 counts as upper.
    const bool upper = current >= 0.5;
    // x must lie within 0 to 1, otherwise a square root may get a negative argument and answer
    // NaN.
    switch (curve)
    {
    case 1:
        return std::sqrt(x);
    case 2:
        return 1.0 - std::sqrt(1.0 - x);
    case 3:
        // Two halves that meet at 0.5: x = 0.125 gives 0.25 and x = 0.875 gives 0.75.
        return x > 0.5 ? 1.0 - std::sqrt((1.0 - x) * 0.5) : std::sqrt(x * 0.5);
    case 4:
        // The split at 0.5 also keeps both square roots' arguments from going negative: x = 0.375
        // gives 0.25, x = 0.625 gives 0.75.
        return x > 0.5 ? (std::sqrt(2.0 * x - 1.0) + 1.0) * 0.5 : (1.0 - std::sqrt(1.0 - 2.0 * x)) * 0.5;
    case 5:
        return upper ? 1.0 - x * 0.5 : x * 0.5;
    case 6:
        return upper ? (std::sqrt(1.0 - x) + 1.0) * 0.5 : (1.0 - std::sqrt(1.0 - x)) * 0.5;
    case 7:
        return upper ? 1.0 - std::sqrt(x) * 0.5 : std::sqrt(x) * 0.5;
    default:
        return x;
    }
}

// Records ------------------------------------------------------------------------------------

bool CParamsMappingTable::PluginParamIndex::Serialize(Serialization::IWriteDataStream& out) const
{
    bool written = out.WriteInt("pluginPropIndex", pluginPropIndex);
    written = out.WriteInt("paramIndex", paramIndex) && written;
    written = out.WriteDouble("min", min) && written;
    written = out.WriteDouble("max", max) && written;
    written = out.WriteInt("curve", curve) && written;
    return written;
}

bool CParamsMappingTable::PluginParamIndex::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    const bool pluginRead = in.ReadInt("pluginPropIndex", pluginPropIndex);
    const bool paramRead = in.ReadInt("paramIndex", paramIndex);
    // The range and curve are optional. A complete stream without them resets them to the
    // defaults, and their absence does not fail the read.
    if (!in.ReadDouble("min", min) && !partial)
        min = 0.0;
    if (!in.ReadDouble("max", max) && !partial)
        max = 1.0;
    // Read into a local so that an invalid number never reaches the field: a stored 9 leaves the
    // curve as it is, whereas no stored curve in a complete stream makes it 0.
    int stored = curve;
    if (in.ReadInt("curve", stored))
    {
        if (stored >= 0 && stored <= 7)
            curve = stored;
    }
    else if (!partial)
        curve = 0;
    return (pluginRead && paramRead) || partial;
}

bool CParamsMappingTable::PluginParamIndex::operator==(const PluginParamIndex& other) const
{
    // The range ends are compared exactly, with no tolerance.
    return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex && min == other.min &&
           max == other.max && curve == other.curve;
}

// Mappings -----------------------------------------------------------------------------------

void CParamsMappingTable::PluginParamIndexes::AddParam(int pluginPropIndex, int paramIndex)
{
    // A record is only ever added at the end, so refIndex keeps naming the same record; a first
    // record does not become the reference by itself.
    const bool present = std::any_of(params.begin(), params.end(),
                                     [&](const PluginParamIndex& p)
                                     { return p.pluginPropIndex == pluginPropIndex && p.paramIndex == paramIndex; });
    if (!present)
        params.emplace_back(pluginPropIndex, paramIndex);
}

// Moves the kept records down over the removed ones in a single pass. With records A, B, C, D and
// refIndex 3, removing B puts C at 1 and D at 2, and refIndex becomes 2; had it been 1, it would
// become -1.
template <class Match>
bool CParamsMappingTable::PluginParamIndexes::RemoveWhere(Match match)
{
    bool removed = false;
    std::size_t kept = 0;
    int newRef = -1;
    for (std::size_t i = 0; i < params.size(); ++i)
    {
        if (match(params[i]))
        {
            removed = true;
            continue;
        }
        // refIndex counts in the old order, so it is compared with i, and the new place is noted
        // before `kept` moves on.
        if (static_cast<int>(i) == refIndex)
            newRef = static_cast<int>(kept);
        if (kept != i)
            params[kept] = params[i];
        ++kept;
    }
    params.resize(kept);
    if (removed)
        refIndex = newRef;
    return removed;
}

bool CParamsMappingTable::PluginParamIndexes::RemoveParam(int pluginPropIndex, int paramIndex)
{
    return RemoveWhere([&](const PluginParamIndex& p)
                       { return p.pluginPropIndex == pluginPropIndex && p.paramIndex == paramIndex; });
}

bool CParamsMappingTable::PluginParamIndexes::RemovePlugin(int pluginPropIndex)
{
    // Records of other slots keep their pluginPropIndex; nothing is renumbered here.
    return RemoveWhere([&](const PluginParamIndex& p) { return p.pluginPropIndex == pluginPropIndex; });
}

bool CParamsMappingTable::PluginParamIndexes::Serialize(Serialization::IWriteDataStream& out) const
{
    const bool written = WriteMappingVector(out, params, "p");
    out.WriteInt("refIndex", refIndex);
    return written;
}

bool CParamsMappingTable::PluginParamIndexes::DeSerialize(const Serialization::IReadDataStream& in)
{
    // Saves the records and refIndex together. Only a refused count brings them back; a read that
    // fails for another reason keeps what it has read so far.
    const PluginParamIndexes before(*this);
    bool malformed = false;
    const bool result = DeSerialize(in, malformed);
    if (!malformed)
        return result;
    *this = before;
    return false;
}

bool CParamsMappingTable::PluginParamIndexes::DeSerialize(const Serialization::IReadDataStream& in, bool& malformed)
{
    const bool partial = in.IsPartial();
    // The older form is tried only on a complete stream: on a partial one a record's read always
    // succeeds, so every mapping would be taken for the older form.
    if (!partial)
    {
        // Older versions stored one record's values in the mapping itself.
        PluginParamIndex single;
        if (single.DeSerialize(in))
        {
            params.clear();
            // An older mapping with an unset index held no parameter and becomes an empty mapping.
            if (single.pluginPropIndex != -1 && single.paramIndex != -1)
                params.push_back(single);
            refIndex = -1;
            return true;
        }
    }

    const bool result = ReadMappingVector(in, params, "p", malformed,
                                          [](const Serialization::IReadDataStream& stream, const char* name,
                                             PluginParamIndex& record) { return stream.ReadObject(name, record); });
    if (malformed)
        return false;
    // Without a stored reference in a complete stream, a sole record becomes the reference; with
    // none or several there is no reference.
    if (!in.ReadInt("refIndex", refIndex) && !partial)
        refIndex = params.size() == 1 ? 0 : -1;
    // A sole record with an unset index stands for an empty mapping. If refIndex was just set to 0
    // for it, the range check below turns that into -1, since 0 is not below the new size of 0.
    if (params.size() == 1 && (params[0].pluginPropIndex == -1 || params[0].paramIndex == -1))
        params.clear();
    // refIndex names a record: a stored one that names none means none.
    if (refIndex < -1 || refIndex >= static_cast<int>(params.size()))
        refIndex = -1;
    return result || partial;
}

bool CParamsMappingTable::PluginParamIndexes::operator==(const PluginParamIndexes& other) const
{
    return refIndex == other.refIndex && params == other.params;
}

// Table --------------------------------------------------------------------------------------

CParamsMappingTable::CParamsMappingTable(int mappings) : m_map(static_cast<std::size_t>(std::max(mappings, 0)))
{
}

const void* CParamsMappingTable::GetConstInterface(const char* interfaceId) const
{
    // The void pointer comes from a CParamsMappingTable pointer and must be cast back to exactly
    // that type; through a virtual base the address may differ.
    return IsMappingTableId(interfaceId) ? this : nullptr;
}

void* CParamsMappingTable::GetInterface(const char* interfaceId)
{
    return IsMappingTableId(interfaceId) ? this : nullptr;
}

bool CParamsMappingTable::Serialize(Serialization::IWriteDataStream& out) const
{
    struct CMapWriter : Serialization::ISerialize
    {
        explicit CMapWriter(const std::vector<PluginParamIndexes>& mapping) : map(mapping) {}
        bool Serialize(Serialization::IWriteDataStream& stream) const override
        {
            return WriteMappingVector(stream, map, "m");
        }
        const std::vector<PluginParamIndexes>& map;
    };
    out.WriteObject("map", CMapWriter(m_map));
    return true;
}

bool CParamsMappingTable::DeSerialize(const Serialization::IReadDataStream& in)
{
    // Starts from the present mappings rather than empty ones, so a partial stream changes only
    // what it contains.
    std::vector<PluginParamIndexes> read(m_map);
    CMappingListReader reader(read);
    const bool result = in.ReadObject("map", reader);
    if (reader.malformed)
        return false;
    // Reached also when the read was incomplete: the mappings read are then kept although the
    // answer may be false.
    m_map = std::move(read);
    return result || in.IsPartial();
}

const char* CParamsMappingTable::GetTypeId() const
{
    return Runtime::TypeIdOf<CParamsMappingTable>();
}

DataModel::Objects::IDynamicPropertyValue* CParamsMappingTable::Clone() const
{
    return new CParamsMappingTable(*this);
}

bool CParamsMappingTable::Equals(const IDynamicPropertyValue& other) const
{
    // Asking the other value by this type's identifier gives null for a foreign type, and makes
    // the cast match what GetConstInterface hands out.
    const auto* table = static_cast<const CParamsMappingTable*>(other.GetConstInterface(GetTypeId()));
    return table != nullptr && table->m_map == m_map;
}

} // namespace Orvel::Audio::PluginHost

ORVEL_REGISTER_CLASS(Orvel::Audio::PluginHost::CParamsMappingTable,
                     Orvel::DataModel::Objects::IDynamicPropertyValue);
