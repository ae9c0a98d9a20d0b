#pragma once

// Element definitions of OVML: new element names that stand for a base type
// (another element, a defined name or a template) with default attributes.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/objects/NamedAttributes.h"
#include "serialization/DataStream.h"

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Skin
{

class CDefineParser : public virtual Serialization::ISerializable
{
public:
    // The log is not owned and may be null (nothing is reported then).
    explicit CDefineParser(Core::IMessageLog* log = nullptr);
    CDefineParser(const CDefineParser&) = delete;
    CDefineParser& operator=(const CDefineParser&) = delete;
    ~CDefineParser() override;

    // Enters or replaces the definition of `name`. Replacing logs a warning
    // (level 1) and removes the earlier definition even when the new one is
    // refused. False when the new definition was refused with an error line.
    virtual bool Define(const char* name, const Core::IConstNamedAttributes& attributes);
    // Stores a definition holding every attribute ("base_type" included). A
    // missing "base_type", or one equal to the name, is refused with a level-0
    // line (false); an empty one is refused silently (true). A name that is
    // already defined keeps its definition.
    virtual bool AddDefinition(const char* name, const Core::IConstNamedAttributes& attributes);

    // For a defined name: sets each default that the element does not set
    // itself and returns the base type; null (attributes untouched) otherwise.
    // The text stays valid until the definition is replaced or removed.
    const char* ApplyDefinition(const char* name, Core::INamedAttributes& attributes) const;
    // The "base_type" of the definition, or null.
    const char* GetBaseType(const char* name) const;
    // False when the name was not defined.
    bool Undefine(const char* name);
    void Clear();
    // Replaces every definition by copies of other's.
    void CopyDefinitionsFrom(const CDefineParser& other);
    int GetCount() const { return static_cast<int>(m_order.size()); }

    // "itemsCount", then "item<i>" records of "name" and "value" (the
    // attribute set). Definitions read before a failing item stay; a name
    // already present keeps its definition.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    struct CDefinition
    {
        std::string name;
        Core::CNamedAttributes attributes;
    };
    struct CHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    const CDefinition* Find(const char* name) const;
    void Insert(const char* name, const Core::IConstNamedAttributes& attributes);

    Core::IMessageLog* const m_log;
    std::unordered_map<std::string, std::unique_ptr<CDefinition>, CHash, std::equal_to<>> m_definitions;
    // Insertion order, the order in which the table is written.
    std::vector<CDefinition*> m_order;
};

} // namespace Orvel::Skin
