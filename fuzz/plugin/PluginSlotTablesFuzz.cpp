// The plug-in slots' parameter-mapping and MIDI-routing tables read from a
// stored preset document (any bytes, as XML whose root holds "paramsMapping"
// and "midiRouting"), completely and partially, over tables that already hold
// entries. A read that fails on a refused count leaves its table as it was;
// no read grows a table past the accepted counts; what a table of up to 256
// records writes reads back the same.

#include "pluginhost/MIDIRoutingTable.h"
#include "pluginhost/ParamsMappingTable.h"
#include "serialization/XmlDataObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

using Orvel::Audio::MIDI::CMIDIRoutingTable;
using Orvel::Audio::PluginHost::CParamsMappingTable;

// Reads the named child of the stream into the value (the child's own read result).
class CTablesFuzzChild : public Orvel::Serialization::IDeSerialize
{
public:
    explicit CTablesFuzzChild(Orvel::Serialization::IDeSerialize& value) : m_value(value) {}
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override { return m_value.DeSerialize(in); }

private:
    Orvel::Serialization::IDeSerialize& m_value;
};

// Reads the int `name` inside object `inner` inside object `outer`; 0 when any is missing.
class CTablesFuzzInt : public Orvel::Serialization::IDeSerialize
{
public:
    CTablesFuzzInt(const char* inner, const char* name) : m_inner(inner), m_name(name) {}
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        if (m_inner == nullptr)
            return in.ReadInt(m_name, value);
        CTablesFuzzInt nested(nullptr, m_name);
        const bool read = in.ReadObject(m_inner, nested);
        value = nested.value;
        return read;
    }
    int value = 0;

private:
    const char* m_inner;
    const char* m_name;
};

int TablesFuzzStoredCount(const Orvel::Serialization::IReadDataStream& document, const char* outer,
                          const char* inner, const char* name)
{
    CTablesFuzzInt reader(inner, name);
    document.ReadObject(outer, reader);
    return reader.value;
}

std::string TablesFuzzText(const Orvel::Serialization::ISerialize& value)
{
    Orvel::Serialization::CXmlDataObject data("Root");
    value.Serialize(data);
    char* text = nullptr;
    data.SaveToText(text);
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

bool TablesFuzzRead(Orvel::Serialization::IDeSerialize& value, const std::string& text)
{
    Orvel::Serialization::CXmlDataObject data("Root");
    if (!data.LoadFromText(text.c_str()))
        __builtin_trap(); // what a table writes must load
    return value.DeSerialize(data);
}

CParamsMappingTable FilledMappingTable()
{
    CParamsMappingTable table(2);
    table.GetMap()[0].AddParam(0, 3);
    table.GetMap()[0].AddParam(1, 2);
    table.GetMap()[0].refIndex = 1;
    table.GetMap()[1].AddParam(2, 0);
    return table;
}

CMIDIRoutingTable FilledRoutingTable()
{
    CMIDIRoutingTable table;
    table.AddConnection(CMIDIRoutingTable::MIDIConnection(0, 1, 1, 0, 0));
    table.AddConnection(CMIDIRoutingTable::MIDIConnection(1, 0, 0, 2, 0));
    return table;
}

// Records in all tables above which the round trip is not checked: a stored
// count of thousands costs a mutation a few bytes, and under the sanitizers
// each written record some 50 microseconds, so such tables set the pace of a
// run while their round trip goes through the same code as a small table's.
constexpr std::size_t kRoundTripRecords = 256;

// Returns the text of the table read (empty when its round trip was not
// checked). A table whose text is `checked` (the one the complete read gave)
// has had its round trip and clone checked.
std::string CheckMappingTable(const Orvel::Serialization::IReadDataStream& document, const std::string& checked)
{
    const CParamsMappingTable before = FilledMappingTable();
    CParamsMappingTable table = before;
    CTablesFuzzChild child(table);
    document.ReadObject("paramsMapping", child);
    const int count = TablesFuzzStoredCount(document, "paramsMapping", "map", "mCount");
    if ((count < 0 || count > Orvel::Audio::PluginHost::kMaxMappingTableCount) &&
        TablesFuzzText(table) != TablesFuzzText(before))
        __builtin_trap(); // a refused count changes nothing
    if (table.GetMap().size() > static_cast<std::size_t>(Orvel::Audio::PluginHost::kMaxMappingTableCount))
        __builtin_trap();
    std::size_t records = table.GetMap().size();
    for (const auto& mapping : table.GetMap())
    {
        if (mapping.params.size() > static_cast<std::size_t>(Orvel::Audio::PluginHost::kMaxMappingTableCount))
            __builtin_trap();
        if (mapping.refIndex < -1 || mapping.refIndex >= static_cast<int>(mapping.params.size()))
            __builtin_trap();
        for (const auto& record : mapping.params)
            if (record.curve < 0 || record.curve > 7)
                __builtin_trap();
        records += mapping.params.size();
    }
    if (records > kRoundTripRecords)
        return std::string();
    const std::string text = TablesFuzzText(table);
    if (text == checked)
        return text;
    // One write and read settles the stored form; from then on it stays.
    CParamsMappingTable once;
    TablesFuzzRead(once, text);
    const std::string onceText = TablesFuzzText(once);
    CParamsMappingTable twice;
    TablesFuzzRead(twice, onceText);
    if (TablesFuzzText(twice) != onceText)
        __builtin_trap();
    const std::unique_ptr<Orvel::DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
    if (TablesFuzzText(*clone) != text)
        __builtin_trap();
    return text;
}

void CheckRoutingTable(const Orvel::Serialization::IReadDataStream& document)
{
    const CMIDIRoutingTable before = FilledRoutingTable();
    CMIDIRoutingTable table = before;
    CTablesFuzzChild child(table);
    document.ReadObject("midiRouting", child);
    const int count = TablesFuzzStoredCount(document, "midiRouting", "connections", "cCount");
    if ((count < 0 || count > Orvel::Audio::MIDI::kMaxRoutingTableCount) && !table.Equals(before))
        __builtin_trap(); // a refused count changes nothing
    const auto& list = table.GetConnections();
    if (list.size() > static_cast<std::size_t>(Orvel::Audio::MIDI::kMaxRoutingTableCount))
        __builtin_trap();
    if (!std::is_sorted(list.begin(), list.end()))
        __builtin_trap();
    if (list.size() > kRoundTripRecords)
        return;
    CMIDIRoutingTable reread;
    TablesFuzzRead(reread, TablesFuzzText(table));
    if (!reread.Equals(table))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orvel::Serialization::CXmlDataObject document("Preset");
    if (!document.LoadFromText(text.c_str(), static_cast<std::ptrdiff_t>(text.size())))
        return 0;
    const std::string complete = CheckMappingTable(document, std::string());
    CheckRoutingTable(document);
    Orvel::Serialization::CXmlBaseDataObject partial(document.GetElement(),
                                                     Orvel::Serialization::kValuesAsAttributes, nullptr, true);
    CheckMappingTable(partial, complete);
    CheckRoutingTable(partial);
    return 0;
}
