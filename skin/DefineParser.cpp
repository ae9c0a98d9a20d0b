#include "skin/DefineParser.h"

#include <algorithm>

#include "core/objects/MessageLog.h"
#include "serialization/StdContainerSerializer.h"
#include "skin/NamedAttributesSerializer.h"
#include "skin/SerializableNamedPointer.h"

namespace Orvel::Skin
{
namespace
{
constexpr const char* kBaseType = "base_type";
}

CDefineParser::CDefineParser(Core::IMessageLog* log) : m_log(log) {}

CDefineParser::~CDefineParser() = default;

bool CDefineParser::Define(const char* name, const Core::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return false;
    if (Find(name) == nullptr)
        return AddDefinition(name, attributes);

    Undefine(name);
    const bool added = AddDefinition(name, attributes);
    if (m_log != nullptr)
    {
        const std::string line =
            std::string(name) +
            ": this element has already been defined. The new definition overrides the previous one.";
        m_log->LogMessage(1, line.c_str(), 0);
    }
    return added;
}

bool CDefineParser::AddDefinition(const char* name, const Core::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return false;
    const char* baseType = attributes.GetValue(kBaseType);
    if (baseType == nullptr)
    {
        if (m_log == nullptr)
            return false;
        const std::string line =
            std::string(name) + ": invalid definition, the mandatory 'base_type' attribute is not defined";
        m_log->LogMessage(0, line.c_str(), 0);
        return false;
    }
    if (std::string_view(baseType) == name)
    {
        if (m_log == nullptr)
            return false;
        const std::string line =
            std::string(name) + ": base_type cannot be the same as the defined element name.";
        m_log->LogMessage(0, line.c_str(), 0);
        return false;
    }
    if (baseType[0] == 0)
        return true;
    if (Find(name) == nullptr)
        Insert(name, attributes);
    return true;
}

const char* CDefineParser::ApplyDefinition(const char* name, Core::INamedAttributes& attributes) const
{
    const CDefinition* definition = Find(name);
    if (definition == nullptr)
        return nullptr;
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(
        definition->attributes.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(
        definition->attributes.CreateValuesIterator());
    if (names && values)
    {
        names->First();
        values->First();
        for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        {
            if (attributes.GetValue(names->GetCurrent()) == nullptr)
                attributes.SetValue(names->GetCurrent(), values->GetCurrent());
        }
    }
    return definition->attributes.GetValue(kBaseType);
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    const CDefinition* definition = Find(name);
    return definition != nullptr ? definition->attributes.GetValue(kBaseType) : nullptr;
}

bool CDefineParser::Undefine(const char* name)
{
    if (name == nullptr)
        return false;
    const auto found = m_definitions.find(std::string_view(name));
    if (found == m_definitions.end())
        return false;
    std::erase(m_order, found->second.get());
    m_definitions.erase(found);
    return true;
}

void CDefineParser::Clear()
{
    m_order.clear();
    m_definitions.clear();
}

void CDefineParser::CopyDefinitionsFrom(const CDefineParser& other)
{
    if (&other == this)
        return;
    Clear();
    for (const CDefinition* definition : other.m_order)
        Insert(definition->name.c_str(), definition->attributes);
}

const CDefineParser::CDefinition* CDefineParser::Find(const char* name) const
{
    if (name == nullptr || m_definitions.empty())
        return nullptr;
    const auto found = m_definitions.find(std::string_view(name));
    return found != m_definitions.end() ? found->second.get() : nullptr;
}

void CDefineParser::Insert(const char* name, const Core::IConstNamedAttributes& attributes)
{
    auto definition = std::make_unique<CDefinition>();
    definition->name = name;
    definition->attributes.CopyAttributes(attributes);
    const auto [position, inserted] = m_definitions.try_emplace(definition->name);
    if (!inserted)
        return;
    m_order.push_back(definition.get());
    position->second = std::move(definition);
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& out) const
{
    const int count = static_cast<int>(m_order.size());
    if (!out.WriteInt("itemsCount", count))
        return false;
    for (int index = 0; index < count; ++index)
    {
        Serialization::CSerializableNamedAttributes attributes(m_order[index]->attributes);
        const TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(
            m_order[index]->name, &attributes);
        if (!out.WriteObject(Serialization::MakeStdContainerItemName("item", index).c_str(), item))
            return false;
    }
    return true;
}

bool CDefineParser::DeSerialize(const Serialization::IReadDataStream& in)
{
    int count = 0;
    if (!in.ReadInt("itemsCount", count) || count < 0 || count > Serialization::kMaxStdContainerCount)
        return false;
    for (int index = 0; index < count; ++index)
    {
        Core::CNamedAttributes attributes;
        Serialization::CSerializableNamedAttributes value(attributes);
        TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item("", &value);
        if (!in.ReadObject(Serialization::MakeStdContainerItemName("item", index).c_str(), item))
            return false;
        if (!item.name.empty() && Find(item.name.c_str()) == nullptr)
            Insert(item.name.c_str(), attributes);
    }
    return true;
}

} // namespace Orvel::Skin
