#include "skin/NamedAttributesSerializer.h"

#include <algorithm>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "core/objects/NamedAttributes.h"
#include "serialization/StdContainerSerializer.h"

namespace Orvel::Serialization
{
namespace
{

// One name/value pair as stored: the strings "name" and "value". A null value
// is written as a null string and comes back as null.
struct CNamedTextPair : public virtual ISerializable
{
    std::string name;
    std::optional<std::string> value;

    CNamedTextPair() = default;
    CNamedTextPair(const char* pairName, const char* pairValue) : name(pairName ? pairName : "")
    {
        if (pairValue != nullptr)
            value = pairValue;
    }
    CNamedTextPair(const CNamedTextPair& other) : name(other.name), value(other.value) {}
    CNamedTextPair& operator=(const CNamedTextPair& other)
    {
        name = other.name;
        value = other.value;
        return *this;
    }

    bool Serialize(IWriteDataStream& out) const override
    {
        const bool nameWritten = out.WriteString("name", name.c_str());
        const bool valueWritten = out.WriteString("value", value ? value->c_str() : nullptr);
        return nameWritten && valueWritten;
    }

    // Each field is replaced when present; both must be present unless the
    // stream is partial.
    bool DeSerialize(const IReadDataStream& in) override
    {
        char* text = nullptr;
        const bool nameRead = in.ReadString("name", text);
        if (nameRead)
        {
            name = text ? text : "";
            delete[] text;
            text = nullptr;
        }
        const bool valueRead = in.ReadString("value", text);
        if (valueRead)
        {
            value.reset();
            if (text != nullptr)
                value = text;
            delete[] text;
        }
        return (nameRead && valueRead) || in.IsPartial();
    }
};

using CPairList = std::list<CNamedTextPair>;

// The set's pairs, names and values walked side by side, in byte order of the
// names (stable: equal names keep their order).
CPairList CollectSortedPairs(const Core::IConstNamedAttributes& attributes)
{
    CPairList pairs;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    if (names && values)
    {
        names->First();
        values->First();
        for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
            pairs.emplace_back(names->GetCurrent(), values->GetCurrent());
    }
    // std::string compares bytes as unsigned characters, a shorter prefix first.
    pairs.sort([](const CNamedTextPair& a, const CNamedTextPair& b) { return a.name < b.name; });
    return pairs;
}

constexpr const char* kObjectName = "namedValues";
constexpr const char* kItemPrefix = "item";

} // namespace

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& out) const
{
    const CPairList pairs = CollectSortedPairs(*m_attributes);
    const TStdContainerSerializer<CPairList> container(pairs, kItemPrefix);
    return out.WriteObject(kObjectName, container);
}

bool CNamedAttributesDeSerializer::DeSerialize(const IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    CPairList pairs;
    if (partial)
        pairs = CollectSortedPairs(*m_attributes);

    TStdContainerDeSerializer<CNamedTextPair, CPairList> container(pairs, kItemPrefix);
    const bool read = in.ReadObject(kObjectName, container);
    // A failed read from a complete stream leaves the set as it was: clearing it
    // first would lose the caller's data for nothing.
    if (!read && !partial)
        return false;

    m_attributes->Clear();
    for (const CNamedTextPair& pair : pairs)
        m_attributes->SetValue(pair.name.c_str(), pair.value ? pair.value->c_str() : nullptr);
    return read || partial;
}

bool CSerializableNamedAttributes::Serialize(IWriteDataStream& out) const
{
    return CNamedAttributesSerializer(*m_attributes).Serialize(out);
}

bool CSerializableNamedAttributes::DeSerialize(const IReadDataStream& in)
{
    return CNamedAttributesDeSerializer(*m_attributes).DeSerialize(in);
}

} // namespace Orvel::Serialization
