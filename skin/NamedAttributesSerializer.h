#pragma once

// Named attribute sets (the attributes of a skin element, a template's
// parameters) in the framework's data streams: an object "namedValues" holding
// "itemCount" and one object "item<i>" per attribute with the strings "name"
// and "value", ordered by the bytes of the names so that a set always writes
// the same text whatever order it was filled in.

#include "serialization/DataStream.h"

namespace Orvel::Core
{
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Orvel::Core

namespace Orvel::Serialization
{

// Writes an attribute set that it does not own; the set must outlive it.
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(const Core::IConstNamedAttributes& attributes)
        : m_attributes(&attributes)
    {
    }

    // The stream's result for "namedValues" (every write and-ed).
    bool Serialize(IWriteDataStream& out) const override;

private:
    const Core::IConstNamedAttributes* m_attributes;
};

// Reads an attribute set back into a set that it does not own.
//  - The stored pairs replace the set's pairs position by position in name
//    order; a stored pair that lacks "name" or "value" keeps that field of the
//    set's pair at the same position; surplus pairs of the set are dropped.
//  - A partial stream without "namedValues" gives the set back unchanged
//    (true); a partial stream always succeeds.
//  - A complete stream that lacks a value fails and leaves the set as it was.
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Core::INamedAttributes& attributes) : m_attributes(&attributes) {}

    bool DeSerialize(const IReadDataStream& in) override;

private:
    Core::INamedAttributes* m_attributes;
};

// Lets a table store an attribute set that it does not own as a serialisable
// object (the definitions of a skin, for instance).
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
    explicit CSerializableNamedAttributes(Core::INamedAttributes& attributes) : m_attributes(&attributes) {}

    bool Serialize(IWriteDataStream& out) const override;
    bool DeSerialize(const IReadDataStream& in) override;

private:
    Core::INamedAttributes* m_attributes;
};

} // namespace Orvel::Serialization
