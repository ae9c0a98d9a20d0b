#pragma once

// Stored forms for the skin tables' tests: a value written to XML text, and
// XML text read into a value, as a complete or a partial stream.

#include "serialization/DataStream.h"
#include "serialization/XmlDataObject.h"

#include <memory>
#include <string>

namespace Orvel::Tests
{

inline std::string WrittenXml(const Orvel::Serialization::ISerialize& value)
{
    Orvel::Serialization::CXmlDataObject data("Root");
    value.Serialize(data);
    char* text = nullptr;
    data.SaveToText(text);
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

// Reads `xml` (a document whose root holds the value's values) into `value`.
inline bool ReadXml(Orvel::Serialization::IDeSerialize& value, const std::string& xml, bool partial = false)
{
    Orvel::Serialization::CXmlDataObject document("Root");
    if (!document.LoadFromText(xml.c_str()))
        return false;
    if (!partial)
        return value.DeSerialize(document);
    Orvel::Serialization::CXmlBaseDataObject view(document.GetElement(), Orvel::Serialization::kValuesAsAttributes,
                                                  nullptr, true);
    return value.DeSerialize(view);
}

} // namespace Orvel::Tests
