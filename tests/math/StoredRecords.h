#pragma once

// Helpers of the restore tests of functions: a stored object in an XML document
// whose operand records can be dropped, nulled or replaced, read back as a
// complete or a partial stream; a function through the XML document's text.
#include <gtest/gtest.h>

#include <memory>

#include "math/functions/Function.h"
#include "serialization/DataStream.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

namespace Orvel::Tests
{

enum class EEdit
{
    Keep,       // the record as stored
    Drop,       // the operand's record is missing
    Null,       // "isNull" true
    Unknown,    // a class identifier that no factory answers
    OtherClass, // a record of another class
};

// A typed record whose class no factory answers.
class CUnknownTypeRecord : public Serialization::ISerialize
{
public:
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        return out.WriteBool("isNull", false) &&
               out.WriteString("type", "{00000000-0000-4000-8000-000000000000}");
    }
};

// The stored form of `object` with the record `name` edited; `other` is the
// object stored for EEdit::OtherClass.
inline std::unique_ptr<Serialization::CXmlDataObject>
MakeRecord(const Serialization::ISerialize& object, const char* name, EEdit edit,
           const Serialization::ITypeSerializable* other)
{
    auto document = std::make_unique<Serialization::CXmlDataObject>("Record");
    object.Serialize(*document);
    switch (edit)
    {
    case EEdit::Keep:
        break;
    case EEdit::Drop:
        document->RemoveValue(name);
        break;
    case EEdit::Null:
        document->WriteObject(name, Serialization::CTypeSerializer(nullptr));
        break;
    case EEdit::Unknown:
        document->WriteObject(name, CUnknownTypeRecord());
        break;
    case EEdit::OtherClass:
        document->WriteObject(name, Serialization::CTypeSerializer(other));
        break;
    }
    return document;
}

// A stream over the document's root, partial or complete.
inline Serialization::CXmlBaseDataObject ReadView(const Serialization::CXmlDataObject& document, bool partial)
{
    return Serialization::CXmlBaseDataObject(document.GetElement(), Serialization::kValuesAsAttributes,
                                             nullptr, partial);
}

// `original` stored by its class identifier, saved as XML text, loaded and
// recreated by the factories; null when it could not be read back.
inline std::unique_ptr<Math::IFunction> ThroughXml(const Math::IFunction& original)
{
    Serialization::CXmlDataObject written("Curve");
    EXPECT_TRUE(written.WriteObject("curve", Serialization::CTypeSerializer(&original)));
    char* text = nullptr;
    EXPECT_TRUE(written.SaveToText(text));
    const std::unique_ptr<char[]> ownedText(text);
    Serialization::CXmlDataObject loaded("Curve");
    EXPECT_TRUE(loaded.LoadFromText(text));
    Math::IFunction* read = nullptr;
    Serialization::TRuntimeDeSerializer<Math::IFunction> reader(read);
    EXPECT_TRUE(loaded.ReadObject("curve", reader));
    return std::unique_ptr<Math::IFunction>(read);
}

} // namespace Orvel::Tests
